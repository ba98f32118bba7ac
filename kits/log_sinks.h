// Where log lines go besides the in-memory ring: stderr and tipbox.log in the data folder.
#pragma once

#include <string>

#include "platform/log.h"

namespace tb {

// Lines at `minLevel` and above go to stderr, one per line.
void addStderrSink(Log& log, LogLevel minLevel = LogLevel::Info);

// Appends every line at `minLevel` and above to `folder`/tipbox.log, with a UTC time stamp.
// The file is rotated to tipbox.log.1 when it grows past `maxBytes`. Returns false (and
// logs a warning) when the file cannot be opened; the log goes on without it.
bool addFileSink(Log& log, const std::string& folder, LogLevel minLevel = LogLevel::Debug,
                 long long maxBytes = 2 * 1024 * 1024);

// One entry on one line: control characters (a newline in a message, escapes) are shown as
// \n, \r, \t or \xNN so a message cannot forge further lines.
std::string oneLine(std::string_view text);

}  // namespace tb
