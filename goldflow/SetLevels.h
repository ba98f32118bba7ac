// The tile-list level builder: 54 fixed tiles, a level line of tile numbers (start, taken-away
// tiles, hole), and the camera shifted to keep what is left of the board centred.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene.h"
#include "tools/board.h"

class SetLevels : public tb::Component {
  public:
    static inline SetLevels* instance = nullptr;  // the first builder created

    // Index 0 is the builder's own object; 1..54 the tiles below it, in scene order.
    std::vector<tb::Transform*> Grounds;
    tb::GameObject* PassLevelTrigger = nullptr;  // the hole marker
    tb::Transform* WallRoot = nullptr;
    // What was found below WallRoot at the last removal (gone since; a count, not to be used).
    std::vector<tb::Transform*> NewWalls;
    tb::GameObject* Player = nullptr;     // the block
    std::string LevelsText;               // the level text
    std::vector<std::string> Levels;      // LevelsText cut into lines
    tb::Transform* MainCamera = nullptr;  // the camera's carrier

    // Tile numbers of the board's outer rows and columns.
    const std::vector<int> Top1Line{1, 2, 3, 4, 5, 6};
    const std::vector<int> Top2Line{7, 8, 9, 10, 11, 12};
    const std::vector<int> Top3Line{13, 14, 15, 16, 17, 18};
    const std::vector<int> Bottom1Line{49, 50, 51, 52, 53, 54};
    const std::vector<int> Bottom2Line{43, 44, 45, 46, 47, 48};
    const std::vector<int> Bottom3Line{37, 38, 39, 40, 41, 42};
    const std::vector<int> Left1Line{1, 7, 13, 19, 25, 31, 37, 43, 49};
    const std::vector<int> Left2Line{2, 8, 14, 20, 26, 32, 38, 44, 50};
    const std::vector<int> Right1Line{6, 12, 18, 24, 30, 36, 42, 48, 54};
    const std::vector<int> Right2Line{5, 11, 17, 23, 29, 35, 41, 47, 53};

    float CameraPosZOffset = 0;
    float CameraPosXOffset = 0;

    static constexpr int kTileCount = tb::levels::kCells;

    void onCreate() override;
    void onDestroy() override;

    // Builds the line MyData::CurrentLevelCount.
    void SettingLevels();
    void DestroyNewWalls();
    // Every number of Lines is among Walls' entries from the second to the second-to-last.
    static bool isSubset(const std::vector<int>& Walls, const std::vector<int>& Lines);

    // The tile numbers of one line, in order. Entries that are no tile number of the board
    // (not a whole number, or outside 1..54) are left out; `dropped` counts them.
    static std::vector<int> ReadLine(std::string_view line, int* dropped = nullptr);

  private:
    void NameTiles();
    // The entries of line k, or of the first playable line when k has none (logged).
    std::vector<int> EntriesFor(int k);
};
