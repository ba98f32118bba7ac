// The level map: every level passed so far as a grid of cards (number, best, par mark), the
// current level marked, a page of 20 at a time; a tap replays a passed level outside the
// player's progress (no level forward, no stars paid again).
#pragma once

#include <vector>

#include "platform/scene.h"
#include "platform/ui.h"

class Game;

namespace tb::content {

class MoveCounter;
class SharedLevel;

class LevelMap : public Component {
  public:
    static constexpr int kColumns = 4;
    static constexpr int kRowsPerPage = 5;
    static constexpr int kPerPage = kColumns * kRowsPerPage;

    static LevelMap& build(World& world, GameObject& hud, GameObject& canvas, Game& game,
                           MoveCounter& counter, SharedLevel& shared);

    void Open();
    void Close();
    void ShowPage(int page);
    int page() const { return page_; }
    // Levels on the map: the passed ones and the current one.
    int LevelsShown() const;
    // A card's tap: replay a passed level (the current one just closes the map).
    void OnCard(int slot);

  private:
    struct Card {
        GameObject* object = nullptr;
        Image* face = nullptr;
        Text* number = nullptr;
        Text* best = nullptr;
        GameObject* parMark = nullptr;
    };
    Game* game_ = nullptr;
    MoveCounter* counter_ = nullptr;
    SharedLevel* shared_ = nullptr;
    GameObject* panel_ = nullptr;
    Text* pageText_ = nullptr;
    GameObject* prev_ = nullptr;
    GameObject* next_ = nullptr;
    std::vector<Card> cards_;
    int page_ = 0;
};

}  // namespace tb::content
