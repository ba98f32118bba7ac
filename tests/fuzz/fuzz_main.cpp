// libFuzzer entry for one parser, chosen at build time (TIPBOX_FUZZ_TARGET is its index).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tests/fuzz/parsers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tb::fuzz::parsers()[TIPBOX_FUZZ_TARGET].run(
        std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
