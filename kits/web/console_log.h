// Log lines to the browser console at their level (errors as console.error).
#pragma once

#include "platform/log.h"

namespace tb {

void addConsoleSink(Log& log, LogLevel minLevel = LogLevel::Info);

}  // namespace tb
