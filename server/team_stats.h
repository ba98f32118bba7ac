// What the team's plots show, worked out by the store from the stored analytics lines.
#pragma once

#include <cstdint>
#include <string>

#include "server/store.h"

namespace tb::server {

// A JSON object: "days" (YYYY-MM-DD, the last `days` days up to `now`), "players" (installs
// seen each day), "ads" (ad events each day by action), "funnel" (installs that reached each
// level and those whose furthest level it is) and "moves" (the median moves of the passes of
// each level beside its par). Level lines are {"kind":"level","action":"start"|"pass"|"fail",
// "level":N,"moves":M}.
std::string teamStats(Store& store, std::int64_t now, int days);

}  // namespace tb::server
