// The tile-list level builder: restores the board, applies a line of tile numbers and shifts
// the camera for empty outer rows and columns.
#include "goldflow/SetLevels.h"

#include <algorithm>
#include <string>

#include "core/PlayerControl.h"
#include "flow/levels/LevelText.h"
#include "flow/shared/MyData.h"
#include "platform/log.h"

using namespace tb;

namespace {

void collectBelow(GameObject& object, std::vector<Transform*>& out, bool shownOnly) {
    for (GameObject* child : object.children()) {
        if (child->isDestroyed() || (shownOnly && !child->shownInTree())) continue;
        out.push_back(&child->transform());
        collectBelow(*child, out, shownOnly);
    }
}

}  // namespace

void SetLevels::onCreate() {
    if (!instance) instance = this;
    Levels = LevelText::SplitAt(LevelsText, '\n');
    // A line feed after the last level (a common slip when the text is edited) would make an
    // empty last level; blank pieces at the end are no levels.
    while (Levels.size() > 1 && Levels.back().find_first_not_of(" \t\r") == std::string::npos)
        Levels.pop_back();
    MyData::AllLevelsCount = static_cast<int>(Levels.size()) - 1;
    NameTiles();
}

void SetLevels::onDestroy() {
    if (instance == this) instance = nullptr;
}

void SetLevels::NameTiles() {
    Grounds.clear();
    Grounds.push_back(&transform());
    collectBelow(gameObject(), Grounds, false);
    for (std::size_t i = 1; i < Grounds.size(); ++i)
        Grounds[i]->gameObject().setName(std::to_string(i));
    if (Grounds.size() != static_cast<std::size_t>(kTileCount) + 1)
        world().log().warn("SetLevels: " + std::to_string(Grounds.size() - 1) +
                           " tiles below the builder, not 54; tile numbers will not match");
}

std::vector<int> SetLevels::ReadLine(std::string_view line, int* dropped) {
    std::vector<int> entries;
    int bad = 0;
    for (const std::string& piece : LevelText::SplitAt(line, ',')) {
        const auto n = LevelText::ParseWholeNumber(piece);
        if (n && *n >= 1 && *n <= kTileCount)
            entries.push_back(*n);
        else
            ++bad;
    }
    if (dropped) *dropped = bad;
    return entries;
}

std::vector<int> SetLevels::EntriesFor(int k) {
    const int count = static_cast<int>(Levels.size());
    if (k >= 0 && k < count) {
        int dropped = 0;
        std::vector<int> entries = ReadLine(Levels[static_cast<std::size_t>(k)], &dropped);
        if (dropped > 0)
            world().log().warn("SetLevels: line " + std::to_string(k) + " has " +
                               std::to_string(dropped) + " entries that are no tile 1..54");
        if (!entries.empty()) return entries;
    }
    // Nothing to build on this line: the first line that has a start tile stands in, so the
    // player gets a board rather than an empty screen.
    world().log().warn("SetLevels: no level on line " + std::to_string(k) +
                       "; building the first playable line instead");
    for (int j = 1; j < count; ++j) {
        std::vector<int> entries = ReadLine(Levels[static_cast<std::size_t>(j)]);
        if (entries.size() >= 2) return entries;
    }
    return {};
}

void SetLevels::SettingLevels() {
    DestroyNewWalls();
    for (std::size_t i = 1; i < Grounds.size(); ++i)
        if (!Grounds[i]->gameObject().shown()) Grounds[i]->gameObject().show();

    const std::vector<int> entries = EntriesFor(MyData::CurrentLevelCount);
    const int last = static_cast<int>(entries.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        const std::size_t n = static_cast<std::size_t>(entries[static_cast<std::size_t>(i)]);
        if (n >= Grounds.size()) continue;  // a board with fewer tiles than the text names
        Transform& tile = *Grounds[n];
        if (i == 0) {
            if (Player) {
                Player->transform().setEulerAngles(Vec3(0, 0, 0));
                if (auto* pc = Player->getComponent<PlayerControl>())
                    pc->currentPlayState = PlayerControl::PlayerState::Stand;
                Player->transform().setPosition(tile.position() + Vec3(0, 1.5f, 0));
            }
            MyData::isMovingUp = false;
            MyData::isPassing = false;
        } else {
            tile.gameObject().hide();
            if (i == last && PassLevelTrigger) {
                PassLevelTrigger->transform().setPosition(tile.position());
                PassLevelTrigger->show();
            }
        }
    }

    CameraPosZOffset = 0;
    CameraPosXOffset = 0;
    if (MainCamera) MainCamera->setPosition(Vec3(0, 0, 0));
    // Each outer line counts only when the one outside it is empty too.
    if (isSubset(entries, Top1Line)) {
        CameraPosZOffset += -0.5f;
        if (isSubset(entries, Top2Line)) {
            CameraPosZOffset += -0.5f;
            if (isSubset(entries, Top3Line)) CameraPosZOffset += -0.5f;
        }
    }
    if (isSubset(entries, Bottom1Line)) {
        CameraPosZOffset += 0.5f;
        if (isSubset(entries, Bottom2Line)) {
            CameraPosZOffset += 0.5f;
            if (isSubset(entries, Bottom3Line)) CameraPosZOffset += 0.5f;
        }
    }
    if (isSubset(entries, Left1Line)) {
        CameraPosXOffset += 0.5f;
        if (isSubset(entries, Left2Line)) CameraPosXOffset += 0.5f;
    }
    if (isSubset(entries, Right1Line)) {
        CameraPosXOffset += -0.5f;
        if (isSubset(entries, Right2Line)) CameraPosXOffset += -0.5f;
    }
    if (MainCamera)
        MainCamera->setPosition(MainCamera->position() +
                                Vec3(CameraPosXOffset, 0, CameraPosZOffset));
}

void SetLevels::DestroyNewWalls() {
    NewWalls.clear();
    if (!WallRoot) return;
    collectBelow(WallRoot->gameObject(), NewWalls, true);
    // Deepest first: outside a frame a destroyed object goes at once with all below it, so a
    // parent must not go before the children listed after it.
    for (auto it = NewWalls.rbegin(); it != NewWalls.rend(); ++it)
        if (!(*it)->gameObject().isDestroyed()) world().destroy((*it)->gameObject());
}

bool SetLevels::isSubset(const std::vector<int>& Walls, const std::vector<int>& Lines) {
    // The start tile (first) and the hole (last) never count as taken away.
    const auto begin = Walls.size() > 2 ? Walls.begin() + 1 : Walls.end();
    const auto end = Walls.size() > 2 ? Walls.end() - 1 : Walls.end();
    for (int n : Lines)
        if (std::find(begin, end, n) == end) return false;
    return true;
}
