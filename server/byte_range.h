// The Range header of a video request: one byte range, or the whole file, or unsatisfiable.
#pragma once

#include <cstdint>
#include <string_view>

namespace tb::server {

struct ByteRange {
    enum class Kind {
        Whole,          // no range, a form we do not serve (several ranges, other units): 200
        Part,           // bytes first..last, both inside the file: 206
        Unsatisfiable,  // a well-formed range that misses the file: 416
    };
    Kind kind = Kind::Whole;
    std::uint64_t first = 0;
    std::uint64_t last = 0;  // inclusive
};

// `header` is the Range value ("bytes=0-99", "bytes=100-", "bytes=-20"); `size` the file's.
// Never throws; anything malformed is Whole, as a server may ignore Range.
ByteRange parseByteRange(std::string_view header, std::uint64_t size);

}  // namespace tb::server
