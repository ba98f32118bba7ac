// Keys over the UI: the focus ring's order, its moves and presses, and keys' names.
#include "platform/gestures.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/web.h"  // webAsciiEqualNoCase

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tb {

namespace {

struct Named {
    const char* name;
    Key key;
};
constexpr Named kKeyNames[] = {
    {"Up", Key::Up},
    {"Down", Key::Down},
    {"Left", Key::Left},
    {"Right", Key::Right},
    {"Enter", Key::Press},
    {"Space", Key::Press},
    {"Press", Key::Press},
    {"A", Key::Press},
    {"Escape", Key::Back},
    {"Back", Key::Back},
    {"B", Key::Back},
    {"Tab", Key::Tab},
    {"ShiftTab", Key::BackTab},
    {"BackTab", Key::BackTab},
};

struct Place {
    Button* button;
    Rect box;  // on the canvas
};

// Rows from the top of the canvas (y grows upward), each from the left. Two buttons share a
// row when their centres lie within half the lower of the two heights of each other.
std::vector<std::vector<Place>> rowsOf(std::vector<Place> places) {
    std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
        return a.box.center().y > b.box.center().y;
    });
    std::vector<std::vector<Place>> rows;
    for (const Place& p : places) {
        if (!rows.empty()) {
            const Place& first = rows.back().front();
            float reach = 0.5f * std::min(first.box.height, p.box.height);
            if (std::fabs(first.box.center().y - p.box.center().y) <= reach) {
                rows.back().push_back(p);
                continue;
            }
        }
        rows.push_back({p});
    }
    for (auto& row : rows)
        std::stable_sort(row.begin(), row.end(), [](const Place& a, const Place& b) {
            return a.box.center().x < b.box.center().x;
        });
    return rows;
}

std::vector<std::vector<Place>> focusRows(World& world) {
    std::vector<Place> places;
    ui::walk(world, [&](const ui::Element& e) {
        for (Button* b : e.object->getComponents<Button>()) {
            if (!b->interactable) continue;
            places.push_back({b, e.object->getComponent<RectTransform>()->screenRect()});
            break;
        }
    });
    // Only what a tap at the centre reaches: nothing under a panel, nothing covered.
    std::vector<Place> reachable;
    for (const Place& p : places) {
        const Rect& r = p.box;
        if (!(r.width > 0 && r.height > 0) || !std::isfinite(r.x) || !std::isfinite(r.y)) continue;
        if (ui::hitTest(world, r.center()).button == p.button) reachable.push_back(p);
    }
    return rowsOf(std::move(reachable));
}

// The focused button's row and column in `rows`; the first when it is gone.
std::pair<std::size_t, std::size_t> focusAt(const std::vector<std::vector<Place>>& rows,
                                            std::uint64_t id) {
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            if (rows[r][c].button->gameObject().id() == id) return {r, c};
    return {0, 0};
}

}  // namespace

std::optional<Key> keyFromName(std::string_view name) {
    for (const Named& n : kKeyNames)
        if (webAsciiEqualNoCase(name, n.name)) return n.key;
    return std::nullopt;
}

const char* keyName(Key key) {
    switch (key) {
        case Key::Up:
            return "Up";
        case Key::Down:
            return "Down";
        case Key::Left:
            return "Left";
        case Key::Right:
            return "Right";
        case Key::Press:
            return "Press";
        case Key::Back:
            return "Back";
        case Key::Tab:
            return "Tab";
        case Key::BackTab:
            return "BackTab";
    }
    return "?";
}

namespace ui {

std::vector<Button*> focusOrder(World& world) {
    std::vector<Button*> out;
    for (const auto& row : focusRows(world))
        for (const Place& p : row) out.push_back(p.button);
    return out;
}

bool panelShown(World& world) {
    bool any = false;
    walk(world, [&](const Element& e) {
        if (any) return;
        for (Image* image : e.object->getComponents<Image>())
            if (image->blocksInput) any = true;
    });
    return any;
}

bool keysOnButtons(World& world) {
    return world.input().focus().onBoard || panelShown(world);
}

Button* focusedButton(World& world) {
    const KeyFocus& f = world.input().focus();
    if (!f.shown || !keysOnButtons(world)) return nullptr;
    auto rows = focusRows(world);
    if (rows.empty()) return nullptr;
    auto [r, c] = focusAt(rows, f.object);
    return rows[r][c].button;
}

void pressKey(World& world, Key key) {
    KeyFocus& f = world.input().focus();
    const bool panel = panelShown(world);
    if (key == Key::Back) {
        // On the board with the ring on its buttons, back gives the arrows to the block.
        if (f.onBoard && !panel) {
            f = {};
            return;
        }
        if (Button* b = backTarget(world)) b->onClick.invoke();
        return;
    }
    if ((key == Key::Tab || key == Key::BackTab) && !panel) f.onBoard = true;
    if (!panel && !f.onBoard) {
        // The board: arrows tip the block as a swipe would; a press means nothing.
        switch (key) {
            case Key::Up:
                world.input().swipe(SwipeDirection::Up);
                break;
            case Key::Down:
                world.input().swipe(SwipeDirection::Down);
                break;
            case Key::Left:
                world.input().swipe(SwipeDirection::Left);
                break;
            case Key::Right:
                world.input().swipe(SwipeDirection::Right);
                break;
            default:
                break;
        }
        return;
    }
    auto rows = focusRows(world);
    if (rows.empty()) return;
    // The ring drawn is what moves or presses, also when it stands in for a button gone.
    const bool wasShown = f.shown;
    auto [r, c] = focusAt(rows, f.object);
    f.shown = true;
    auto focus = [&](std::size_t row, std::size_t col) {
        f.object = rows[row][col].button->gameObject().id();
    };
    if (!wasShown) {
        // The first key shows the ring where it stands (and presses nothing); it moves from
        // the next.
        focus(r, c);
        return;
    }
    // Reading order, wrapping round: the nth button of all rows.
    std::vector<std::pair<std::size_t, std::size_t>> order;
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows[i].size(); ++j) order.push_back({i, j});
    std::size_t at = 0;
    while (at < order.size() && order[at] != std::make_pair(r, c)) ++at;
    switch (key) {
        case Key::Right:
        case Key::Tab: {
            auto next = order[(at + 1) % order.size()];
            focus(next.first, next.second);
            break;
        }
        case Key::Left:
        case Key::BackTab: {
            auto prev = order[(at + order.size() - 1) % order.size()];
            focus(prev.first, prev.second);
            break;
        }
        case Key::Up:
        case Key::Down: {
            std::size_t row =
                key == Key::Down ? (r + 1) % rows.size() : (r + rows.size() - 1) % rows.size();
            // The nearest button across of that row.
            const float x = rows[r][c].box.center().x;
            std::size_t best = 0;
            for (std::size_t j = 1; j < rows[row].size(); ++j)
                if (std::fabs(rows[row][j].box.center().x - x) <
                    std::fabs(rows[row][best].box.center().x - x))
                    best = j;
            focus(row, best);
            break;
        }
        case Key::Press: {
            focus(r, c);
            rows[r][c].button->onClick.invoke();
            break;
        }
        case Key::Back:
            break;
    }
}

}  // namespace ui
}  // namespace tb
