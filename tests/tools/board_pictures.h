// Boards for the tools' tests, drawn as pictures.
#pragma once

#include <array>
#include <string_view>

#include "tools/board.h"
#include "tools/generator.h"

namespace tb::levels::testing {

// Rows from the top; missing rows are empty. '#' tile, 'S' start, 'H' hole, '.' empty.
inline Board picture(std::initializer_list<std::string_view> rows) {
    std::array<std::string_view, kRows> all;
    all.fill("......");
    std::size_t i = 0;
    for (std::string_view r : rows) all[i++] = r;
    return boardFromPicture(all);
}

}  // namespace tb::levels::testing
