// Level generator: seeded hill-climbing over boards, judged by the solver.
//
// The shipped texts are made from a fixed seed each (run from the repository root):
//   tipbox-levels generate --count 200 --seed 20240601 -o content/Resources/LevelData.txt
//   tipbox-levels generate --tiles --count 100 --seed 20240602 -o content/Resources/TileLevels.txt
// (tipbox-levels is build/default/app/tipbox-levels/tipbox-levels; tools/README.md has more.)
#include "tools/generator.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <random>
#include <set>

#include "tools/check.h"

namespace tb::levels {

namespace {

// Own draws on top of the standard engine: the distributions of the standard library differ
// between libraries, the engine's output does not.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : engine(seed) {}
    int below(int n) { return static_cast<int>(engine() % static_cast<std::uint64_t>(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }

  private:
    std::mt19937_64 engine;
};

// The part of the grid a board is drawn in, so boards differ in shape and size.
struct Box {
    int row = 0;
    int column = 0;
    int rows = kRows;
    int columns = kColumns;

    int cell(Rng& rng) const {
        // Two statements: the order of draws inside one call's arguments is up to the compiler.
        const int r = row + rng.below(rows);
        const int c = column + rng.below(columns);
        return cellIndex(r, c);
    }
};

std::size_t at(int cell) {
    return static_cast<std::size_t>(cell);
}

Board randomBoard(Rng& rng, const Box& box, int density) {
    Board b;
    for (int r = 0; r < box.rows; ++r)
        for (int c = 0; c < box.columns; ++c)
            b.tiles[at(cellIndex(box.row + r, box.column + c))] = rng.chance(density);
    b.start = box.cell(rng);
    do {
        b.hole = box.cell(rng);
    } while (b.hole == b.start);
    b.tiles[at(b.start)] = true;
    b.tiles[at(b.hole)] = false;
    return b;
}

Board mutate(Board b, Rng& rng, const Box& box) {
    const int kind = rng.below(100);
    if (kind < 70) {
        const int c = box.cell(rng);
        if (c != b.start && c != b.hole) b.tiles[at(c)] = !b.tiles[at(c)];
    } else if (kind < 85) {
        const int c = box.cell(rng);
        if (c != b.start) {
            b.tiles[at(b.hole)] = rng.chance(50);
            b.hole = c;
            b.tiles[at(c)] = false;
        }
    } else {
        const int c = box.cell(rng);
        if (c != b.hole) {
            b.start = c;
            b.tiles[at(c)] = true;
        }
    }
    return b;
}

int bitsOf(int n) {
    int bits = 0;
    for (; n > 1; n >>= 1) ++bits;
    return bits;
}

// What the climb aims at: a solution near the target length that has to go round (not the
// open-board way), with few equally short ways and some traps beside it.
int objective(const Analysis& a, int target) {
    if (!a.solution.solvable) return INT_MIN / 2;
    const int length = a.solution.length;
    const int detour = a.directLength >= 0 ? length - a.directLength : 0;
    return -200 * std::abs(length - target) + 60 * std::min(detour, 8) +
           10 * std::min(a.trapsNearPath, 20) - 80 * bitsOf(a.optimalPaths) - 3 * a.tiles +
           2 * a.solution.states;
}

// Tiles no reachable pose ever rests on only clutter the board.
Board pruned(Board b) {
    const auto used = cellsInReach(b);
    for (int c = 0; c < kCells; ++c)
        if (c != b.start && !used[at(c)]) b.tiles[at(c)] = false;
    return b;
}

// The same board moved to the middle of the grid, where the framing can centre it on screen.
Board centred(const Board& b) {
    int top = kRows, bottom = -1, left = kColumns, right = -1;
    for (int c = 0; c < kCells; ++c) {
        if (!b.tiles[at(c)] && c != b.hole) continue;
        top = std::min(top, rowOf(c));
        bottom = std::max(bottom, rowOf(c));
        left = std::min(left, columnOf(c));
        right = std::max(right, columnOf(c));
    }
    const int down = (kRows - 1 - bottom - top) / 2;
    const int across = (kColumns - 1 - right - left) / 2;
    Board out;
    auto move = [&](int c) { return cellIndex(rowOf(c) + down, columnOf(c) + across); };
    for (int c = 0; c < kCells; ++c)
        if (b.tiles[at(c)]) out.tiles[at(move(c))] = true;
    out.start = move(b.start);
    out.hole = move(b.hole);
    return out;
}

bool keep(const Analysis& a) {
    const Solution& s = a.solution;
    return s.solvable && s.length >= kMinPoolLength && a.optimalPaths <= 4 && a.directLength >= 0 &&
           s.length - a.directLength >= 2 && a.tiles >= 8;
}

// One hill climb, a step at a time, so the pool can be made in slices. The draws come in the
// order of a climb made in one go.
class Climb {
  public:
    explicit Climb(Rng& rng) : rng_(rng) {
        // A quarter of the climbs aim short, for the special levels and the gentle start.
        target_ = rng.chance(25) ? rng.between(kMinPoolLength, 12) : rng.between(10, 44);
        // Long ways need room; short ones read better on a small board.
        box_.rows = rng.between(target_ > 24 ? 7 : 5, kRows);
        box_.columns = rng.between(target_ > 24 ? 5 : 4, kColumns);
        box_.row = rng.below(kRows - box_.rows + 1);
        box_.column = rng.below(kColumns - box_.columns + 1);
        const int density = rng.between(45, 80);
        // Long solutions are rare among boards, so the climb gets longer with its aim.
        steps_ = 150 + target_ * target_;
        best_ = randomBoard(rng, box_, density);
        bestScore_ = objective(analyse(best_), target_);
    }

    // One step of the climb; false once it has taken them all.
    bool step() {
        if (done_ >= steps_) return false;
        ++done_;
        Board next = mutate(best_, rng_, box_);
        if (rng_.chance(30)) next = mutate(next, rng_, box_);
        const int score = objective(analyse(next), target_);
        // Equal scores are taken too, so the climb wanders across plateaus.
        if (score >= bestScore_) {
            best_ = next;
            bestScore_ = score;
        }
        return true;
    }

    GeneratedLevel result() const {
        GeneratedLevel level;
        level.board = centred(pruned(best_));
        level.analysis = analyse(level.board);
        return level;
    }

  private:
    Rng& rng_;
    int target_ = 0;
    Box box_;
    int steps_ = 0;
    int done_ = 0;
    Board best_;
    int bestScore_ = 0;
};

Board transformed(const Board& b, bool flipColumns, bool flipRows, int rowShift, int columnShift) {
    Board out;
    auto move = [&](int cell) {
        int r = rowOf(cell);
        int c = columnOf(cell);
        if (flipColumns) c = kColumns - 1 - c;
        if (flipRows) r = kRows - 1 - r;
        return cellIndex(r - rowShift, c - columnShift);
    };
    for (int c = 0; c < kCells; ++c)
        if (b.tiles[at(c)]) out.tiles[at(move(c))] = true;
    out.start = move(b.start);
    out.hole = move(b.hole);
    return out;
}

// Picks k entries spread evenly over a list that is sorted easiest first.
std::vector<std::size_t> spread(std::size_t size, std::size_t k) {
    std::vector<std::size_t> picks;
    if (k == 0 || size == 0) return picks;
    for (std::size_t j = 0; j < k; ++j)
        picks.push_back(k == 1 ? 0 : (j * (size - 1) + (k - 1) / 2) / (k - 1));
    return picks;
}

std::vector<std::size_t> all(std::size_t n) {
    std::vector<std::size_t> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = i;
    return out;
}

bool easierFirst(const GeneratedLevel& a, const GeneratedLevel& b) {
    if (a.analysis.difficulty != b.analysis.difficulty)
        return a.analysis.difficulty < b.analysis.difficulty;
    return writeLevelLine(a.board) < writeLevelLine(b.board);
}

}  // namespace

Board boardFromPicture(const std::array<std::string_view, kRows>& rows) {
    Board b;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns && c < static_cast<int>(rows[at(r)].size()); ++c) {
            const char ch = rows[at(r)][at(c)];
            const int cell = cellIndex(r, c);
            b.tiles[at(cell)] = ch == '#' || ch == 'S';
            if (ch == 'S') b.start = cell;
            if (ch == 'H') b.hole = cell;
        }
    }
    return b;
}

std::string canonicalKey(const Board& b) {
    std::string best;
    for (int flips = 0; flips < 4; ++flips) {
        const Board f = transformed(b, (flips & 1) != 0, (flips & 2) != 0, 0, 0);
        // Move the used cells to the top-left corner.
        int top = kRows;
        int left = kColumns;
        for (int c = 0; c < kCells; ++c) {
            if (f.tiles[at(c)] || c == f.hole) {
                top = std::min(top, rowOf(c));
                left = std::min(left, columnOf(c));
            }
        }
        const std::string key = writeLevelLine(transformed(f, false, false, top, left));
        if (best.empty() || key < best) best = key;
    }
    return best;
}

std::vector<Board> tutorialLevels() {
    // Each picture is 9 rows of 6 cells, the top row first.
    static constexpr std::array<std::array<std::string_view, kRows>, 10> kPictures{{
        // 1: right, right.
        {"......", "......", "......", "######", "S##H##", "######", "......", "......", "......"},
        // 2: right, right, down, down.
        {"......", "......", ".S###.", "....#.", "....#.", "....H.", "......", "......", "......"},
        // 3: a lying block rolls sideways and stays lying.
        {"......", "......", "......", ".S##..", "..##..", "..##H.", "......", "......", "......"},
        // 4: lying along the other way, rolling sideways, standing up on the hole.
        {"......", "......", ".S....", ".###..", ".###..", "...H..", "......", "......", "......"},
        // 5: stand, lie, stand again round two corners.
        {"......", "......", "..S###", ".....#", ".....#", "..H###", "......", "......", "......"},
        // 6 (special, stars on every tile or a countdown): a hook round the corner.
        {"......", "......", "#####H", "##....", "##....", "##S...", "......", "......", "......"},
        // 7: the refused move: one tile of two does not hold a lying block.
        {"......", "......", "..#H..", ".##S..", ".####.", ".####.", "......", "......", "......"},
        // 8: lying away from the hole to come back standing.
        {"......", "....H.", "....S.", "....#.", ".####.", "..###.", "......", "......", "......"},
        // 9: a small loop to turn the block round.
        {"......", ".###..", ".S##..", "H###..", "......", "......", "......", "......", "......"},
        // 10: a first real detour.
        {"......", ".#####", "..##S#", "..H###", "......", "......", "......", "......", "......"},
    }};
    std::vector<Board> out;
    for (const auto& p : kPictures) out.push_back(boardFromPicture(p));
    return out;
}

struct PoolMaker::State {
    explicit State(std::uint64_t seed) : rng(seed) {}
    Rng rng;
    std::optional<Climb> climb;
    std::vector<GeneratedLevel> pool;
    std::set<std::string> keys;
    int attempt = 0;
    bool done = false;
};

PoolMaker::PoolMaker(std::uint64_t seed, int size)
    : state_(std::make_unique<State>(seed)), size_(size) {}
PoolMaker::~PoolMaker() = default;
PoolMaker::PoolMaker(PoolMaker&&) noexcept = default;
PoolMaker& PoolMaker::operator=(PoolMaker&&) noexcept = default;

bool PoolMaker::done() const {
    return state_->done;
}

bool PoolMaker::work(long budget) {
    State& s = *state_;
    while (!s.done && budget > 0) {
        // Every climb draws from the one engine, so the pool is fixed by the seed; the attempt
        // bound only guards against a pool that cannot fill.
        if (!s.climb) {
            if (static_cast<int>(s.pool.size()) >= size_ || s.attempt >= 40 * size_ + 100) {
                std::sort(s.pool.begin(), s.pool.end(), easierFirst);
                s.done = true;
                break;
            }
            ++s.attempt;
            s.climb.emplace(s.rng);
            --budget;
            continue;
        }
        if (s.climb->step()) {
            --budget;
            continue;
        }
        GeneratedLevel level = s.climb->result();
        s.climb.reset();
        --budget;
        if (!keep(level.analysis)) continue;
        if (!s.keys.insert(canonicalKey(level.board)).second) continue;
        s.pool.push_back(std::move(level));
    }
    return s.done;
}

std::vector<GeneratedLevel> PoolMaker::take() {
    return std::move(state_->pool);
}

std::vector<GeneratedLevel> generatePool(std::uint64_t seed, int size) {
    PoolMaker maker(seed, size);
    maker.work(LONG_MAX);
    return maker.take();
}

std::vector<Board> generateCampaign(int count, std::uint64_t seed, LevelFormat format) {
    std::vector<Board> levels = tutorialLevels();
    if (count <= static_cast<int>(levels.size())) {
        levels.resize(static_cast<std::size_t>(std::max(count, 0)));
        return levels;
    }
    const int fresh = count - static_cast<int>(levels.size());
    std::vector<int> specials;  // level numbers
    if (format == LevelFormat::LevelText)
        for (int n = static_cast<int>(levels.size()) + 1; n <= count; ++n)
            if (n % 6 == 0) specials.push_back(n);

    // Twice as many boards as slots, so the picks can spread over the whole range.
    std::vector<GeneratedLevel> pool = generatePool(seed, 2 * fresh + 20);
    std::set<std::string> taken;
    for (const Board& b : levels) taken.insert(canonicalKey(b));
    std::vector<bool> used(pool.size(), false);
    for (std::size_t i = 0; i < pool.size(); ++i)
        if (taken.count(canonicalKey(pool[i].board)) != 0) used[i] = true;

    // Walks forward from a spread position to the next unused entry that fits.
    auto take = [&](const std::vector<std::size_t>& list, std::size_t from) -> int {
        for (std::size_t j = from; j < list.size(); ++j)
            if (!used[list[j]]) {
                used[list[j]] = true;
                return static_cast<int>(list[j]);
            }
        for (std::size_t j = from; j-- > 0;)
            if (!used[list[j]]) {
                used[list[j]] = true;
                return static_cast<int>(list[j]);
            }
        return -1;
    };

    std::vector<std::size_t> shortOnes;
    for (std::size_t i = 0; i < pool.size(); ++i)
        if (pool[i].analysis.solution.length <= kSpecialLevelMaxMoves) shortOnes.push_back(i);
    // Should the short boards run out, the shortest board left stands in (and the check
    // will say so if it is too long).
    std::vector<std::size_t> byLength = all(pool.size());
    std::stable_sort(byLength.begin(), byLength.end(), [&](std::size_t a, std::size_t b) {
        return pool[a].analysis.solution.length < pool[b].analysis.solution.length;
    });
    const std::vector<std::size_t> spreadShort = spread(shortOnes.size(), specials.size());
    std::vector<int> specialPick;
    for (std::size_t j = 0; j < specials.size(); ++j) {
        int pick = j < spreadShort.size() ? take(shortOnes, spreadShort[j]) : -1;
        if (pick < 0) pick = take(byLength, 0);
        specialPick.push_back(pick);
    }

    const std::vector<std::size_t> everyOne = all(pool.size());
    const std::size_t regular = static_cast<std::size_t>(fresh) - specials.size();
    std::vector<int> regularPick;
    for (std::size_t p : spread(everyOne.size(), regular)) regularPick.push_back(take(everyOne, p));
    std::sort(regularPick.begin(), regularPick.end());

    std::size_t s = 0;
    std::size_t r = 0;
    for (int n = static_cast<int>(levels.size()) + 1; n <= count; ++n) {
        const bool special = s < specials.size() && specials[s] == n;
        const int pick = special ? specialPick[s++] : regularPick[r++];
        if (pick >= 0) levels.push_back(pool[static_cast<std::size_t>(pick)].board);
    }
    return levels;
}

std::string generateText(int count, std::uint64_t seed, LevelFormat format) {
    const auto levels = generateCampaign(count, seed, format);
    return format == LevelFormat::LevelText ? writeLevelText(levels) : writeTileListText(levels);
}

}  // namespace tb::levels
