// The console sink: one console call per line, the level picking log, warn or error.
#include "kits/web/console_log.h"

#include <emscripten.h>

#include <string>

namespace {

// clang-format off
EM_JS(void, tb_console, (int level, const char* text), {
    var s = UTF8ToString(text);
    if (level >= 3)
        console.error(s);
    else if (level == 2)
        console.warn(s);
    else
        console.log(s);
});
// clang-format on

}  // namespace

namespace tb {

void addConsoleSink(Log& log, LogLevel minLevel) {
    log.addSink([minLevel](LogLevel level, std::string_view text) {
        if (level < minLevel) return;
        std::string line(text);
        tb_console(static_cast<int>(level), line.c_str());
    });
}

}  // namespace tb
