// Generates boards on the 6 x 9 grid, orders them by difficulty, lays out the level texts.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/board.h"
#include "tools/level_text.h"
#include "tools/solver.h"

namespace tb::levels {

// A board drawn as rows, top row first: '#' tile, 'S' start (on a tile), 'H' hole, '.' empty.
Board boardFromPicture(const std::array<std::string_view, kRows>& rows);

// The same puzzle moved about the grid or mirrored has the same key.
std::string canonicalKey(const Board& board);

// Levels 1 to 10, placed by hand: right swipes only, the scripted R R D D, then lying down,
// rolling while lying, standing up and the refused move.
std::vector<Board> tutorialLevels();

struct GeneratedLevel {
    Board board;
    Analysis analysis;
};

// Distinct boards with a clear solution of at least kMinPoolLength moves, easiest first.
// The same seed gives the same pool on every platform.
inline constexpr int kMinPoolLength = 7;
std::vector<GeneratedLevel> generatePool(std::uint64_t seed, int size);

// The same pool made a little at a time, for a caller that must not wait for all of it at
// once (a frame's slice): the same seed and size give generatePool's pool.
class PoolMaker {
  public:
    PoolMaker(std::uint64_t seed, int size);
    ~PoolMaker();
    PoolMaker(PoolMaker&&) noexcept;
    PoolMaker& operator=(PoolMaker&&) noexcept;

    // Goes on for about `budget` units of work (a unit: one board judged by the solver);
    // true once the pool is complete.
    bool work(long budget);
    bool done() const;
    // Once done: the pool, easiest first.
    std::vector<GeneratedLevel> take();

  private:
    struct State;
    std::unique_ptr<State> state_;
    int size_ = 0;
};

// A whole level list of `count` levels: the tutorial, then generated levels rising in
// difficulty; in the main text every sixth level is special and kept short.
std::vector<Board> generateCampaign(int count, std::uint64_t seed, LevelFormat format);

// The campaign written in its format, ready to ship.
std::string generateText(int count, std::uint64_t seed, LevelFormat format);

}  // namespace tb::levels
