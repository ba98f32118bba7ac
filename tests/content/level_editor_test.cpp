// The level editor on the real scene: taps on its tile targets cycle the codes, the verdict
// follows every change, the hint wins the level, a fall brings the edit back, and the save
// refuses a level without start or hole and otherwise lands in the level file; the share
// button offers only a level the solver can win.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "content/EditorScene.h"
#include "content/LevelEditor.h"
#include "content/aids/EditorShare.h"
#include "content/aids/ShareLevelButton.h"
#include "core/CubeSet.h"
#include "core/PlayerControl.h"
#include "flow/Game.h"
#include "flow/levels/LevelText.h"
#include "kits/sqlite_store.h"
#include "tests/support/temp_dir.h"
#include "tests/support/world_rig.h"
#include "tools/level_code.h"

using namespace tb;

namespace {

// Three levels of a full row each: start, two tiles, hole.
std::string ThreeLevels() {
    std::string text;
    for (int row = 1; row <= 3; ++row) {
        for (int i = 0; i < 54; ++i) {
            char code = '0';
            if (i == row * 6) code = '2';
            if (i == row * 6 + 1 || i == row * 6 + 2) code = '1';
            if (i == row * 6 + 3) code = '3';
            text += (i ? "," : "") + std::string(1, code);
        }
        text += "\n";
    }
    return text;
}

class LevelEditorTest : public ::testing::Test {
  protected:
    void open(int level) {
        std::ofstream(file_) << ThreeLevels();
        EditorSceneOptions options;
        options.level = level;
        options.levelFile = file_;
        WorldRig::Options o;
        o.scene = [options](World& w) { buildEditorScene(w, options); };
        o.sceneName = kEditorSceneName;
        hw_ = std::make_unique<WorldRig>(std::move(o));
        hw_->frames(1);
        GameObject* g = hw_->world().findAny("Game");
        ASSERT_NE(g, nullptr);
        editor_ = g->getComponent<content::LevelEditor>();
        ASSERT_NE(editor_, nullptr);
    }

    // Taps tile k (1..54) through the editor's own tap target, as a player does.
    void tile(int k, int times = 1) {
        for (int i = 0; i < times; ++i) {
            GameObject* target = hw_->world().findAny(editorTileName(k));
            ASSERT_NE(target, nullptr);
            ASSERT_TRUE(hw_->tapButton(*target)) << "tile " << k << " is covered";
        }
    }
    void tap(const char* name) {
        GameObject* b = hw_->world().findAny(name);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(hw_->tapButton(*b)) << name;
    }
    // A text of the panel, by its object's name, and whether a verdict mark is shown.
    std::string text(const char* name) {
        GameObject* o = hw_->world().findAny(name);
        Text* t = o ? o->getComponent<Text>() : nullptr;
        return t ? t->text : std::string("(no text ") + name + ")";
    }
    bool shown(const char* name) {
        GameObject* o = hw_->world().findAny(name);
        return o && o->shown();
    }
    std::string status() { return text("EditorStatusText"); }

    TempDir dir_{"tipbox-editor"};
    std::string file_ = dir_.file("LevelData.txt");
    std::unique_ptr<WorldRig> hw_;
    content::LevelEditor* editor_ = nullptr;
};

}  // namespace

TEST_F(LevelEditorTest, OpensInEditingModeWithoutTouchingProgress) {
    open(2);
    Game& game = *Game::instance;
    EXPECT_TRUE(game.isInEditorMode);
    EXPECT_EQ(text("EditorLevelText"), "Level 2 of 3");
    EXPECT_EQ(status(), "Solvable");
    EXPECT_EQ(editor_->optimalMoves(), 2);
    EXPECT_FALSE(hw_->store().hasKey("UIShowLevelCount"));
    EXPECT_FALSE(hw_->world().findAny("HUD")->shown());
}

TEST_F(LevelEditorTest, TheVerdictFollowsEveryTile) {
    open(4);  // one past the last: a blank board
    EXPECT_EQ(text("EditorLevelText"), "New level 4");
    EXPECT_EQ(status(), "Not playable yet");
    EXPECT_TRUE(shown("UnfinishedMark"));
    tile(25, 2);  // start
    EXPECT_EQ(text("EditorDetailText"), "Place a hole");
    tile(28, 3);  // through shown and start (which returns to 25) to the hole
    EXPECT_EQ(editor_->codes()[24], "2");
    EXPECT_EQ(editor_->codes()[27], "3");
    EXPECT_EQ(status(), "Unsolvable");
    EXPECT_TRUE(shown("UnsolvableMark"));
    tile(26);
    EXPECT_EQ(status(), "Unsolvable");  // one tile between: the block falls or is refused
    tile(27);
    EXPECT_EQ(status(), "Solvable");
    EXPECT_TRUE(shown("SolvableMark"));
    EXPECT_FALSE(shown("UnsolvableMark"));
    EXPECT_EQ(text("EditorDetailText"), "Best way: 2 moves");
    // A second start moves the start: the old one becomes a shown tile.
    tile(20, 2);
    EXPECT_EQ(editor_->codes()[19], "2");
    EXPECT_EQ(editor_->codes()[24], "1");
    // The block stands on the start, the hole marker sits on the hole.
    Game& game = *Game::instance;
    const Vec3 block = editor_->block->transform().position();
    const Vec3 start = game.Grounds[19]->transform().position();
    EXPECT_NEAR(block.x, start.x, 1e-4f);
    EXPECT_NEAR(block.z, start.z, 1e-4f);
    EXPECT_NEAR(game.passLevelTriggerObj->position().x, game.Grounds[27]->transform().position().x,
                1e-4f);
    // The hole stepped on again: hidden, and no hole any more.
    tile(28);
    EXPECT_EQ(editor_->codes()[27], "0");
    EXPECT_EQ(text("EditorDetailText"), "Place a hole");
    EXPECT_FALSE(game.passLevelTriggerObj->gameObject().shown());
}

TEST_F(LevelEditorTest, TheHintPlaysTheBestWayIntoTheHole) {
    open(1);
    tap("HintBtn");
    EXPECT_EQ(text("EditorMessage"), "Hint: RR");
    hw_->seconds(3);
    EXPECT_EQ(text("EditorMessage"), "In the hole: the level is won!");
    // In editing mode the block does not fly off.
    EXPECT_EQ(editor_->block->currentPlayState, PlayerControl::PlayerState::Stand);
    EXPECT_FALSE(editor_->block->isSequenceRunning("MovingUp"));
}

TEST_F(LevelEditorTest, AFallInAPlayTestBringsTheEditedLevelBack) {
    open(1);
    tile(13);  // a new tile under the block's row: the level differs from the file's line
    const std::vector<std::string> edited = editor_->codes();
    hw_->swipe("L");  // off the board
    hw_->seconds(3);
    Game& game = *Game::instance;
    EXPECT_FALSE(editor_->block->isPlayerDie);
    EXPECT_EQ(game.GroundIDs, edited);
    EXPECT_TRUE(game.Grounds[12]->gameObject().shown());
}

TEST_F(LevelEditorTest, SavesOnlyAPlayableLevelIntoTheFile) {
    open(4);
    tile(25, 2);
    tap("SaveBtn");
    EXPECT_EQ(text("EditorMessage"), "Not saved: place a hole first");
    EXPECT_EQ(tb::readWholeFile(file_), ThreeLevels());

    tile(26);
    tile(27);
    tile(28, 3);
    tap("SaveBtn");
    EXPECT_EQ(text("EditorMessage"), "Saved as level 4");
    Game& game = *Game::instance;
    EXPECT_EQ(game.maxLevelCount, 4);
    EXPECT_EQ(game.Levels[3], LevelText::SplitAt(tb::readWholeFile(file_), '\n')[3]);
    EXPECT_EQ(game.Levels[3].substr(48, 7), "2,1,1,3");
    EXPECT_EQ(text("EditorLevelText"), "Level 4 of 4");

    // Saving an existing level inserts it before the old one.
    tap("EditorPrevBtn");
    EXPECT_EQ(text("EditorLevelText"), "Level 3 of 4");
    tile(1);
    tap("SaveBtn");
    EXPECT_EQ(game.maxLevelCount, 5);
    EXPECT_EQ(text("EditorMessage"), "Saved as level 3; the old one is 4");
    EXPECT_EQ(game.Levels[2].substr(0, 1), "1");
    EXPECT_EQ(game.Levels[3].substr(0, 1), "0");
}

// The share button: a level the solver cannot win, or one not playable yet, is refused with a
// message and nothing is shared; a winnable one is shared as the code of the board edited.
TEST_F(LevelEditorTest, TheShareButtonOffersOnlyALevelTheSolverCanWin) {
    open(4);  // a blank board
    hw_->settings().set(content::ShareLevelButton::kLinkBaseSetting, "https://example.org/t/");
    auto* share = hw_->world().findAny("Canvas")->getComponent<content::EditorShare>();
    ASSERT_NE(share, nullptr);
    struct Step {
        const char* what;
        std::vector<std::pair<int, int>> taps;  // tile, times
        bool shared;
        const char* says;
    };
    const Step steps[] = {
        {"a blank board", {}, false, "not playable yet"},
        {"a start alone", {{25, 2}}, false, "not playable yet"},
        {"a hole with nothing between", {{28, 3}}, false, "no way to win"},
        {"two tiles between: R R", {{26, 1}, {27, 1}}, true, "Shared as code"},
    };
    for (const Step& s : steps) {
        for (auto [k, times] : s.taps) tile(k, times);
        hw_->frames(1);
        tap("EditorShareBtn");
        const std::string message = text("EditorMessage");
        EXPECT_NE(message.find(s.says), std::string::npos) << s.what << ": " << message;
        EXPECT_EQ(share->Text().empty(), !s.shared) << s.what;
        if (!s.shared) continue;
        const std::string code = levels::encodeLevelCode(editor_->board());
        EXPECT_NE(message.find(code), std::string::npos) << message;
        EXPECT_NE(share->Text().find(code), std::string::npos) << share->Text();
        EXPECT_EQ(share->Link(), "https://example.org/t/#level=" + code);
        EXPECT_EQ(*levels::decodeWinnableLevelCode(code).board, editor_->board());
    }
}
