// The shared level's play: the controller's guest line, the HUD's title, the small pass panel.
#include "content/aids/SharedLevel.h"

#include "content/SceneHelpers.h"
#include "content/aids/MoveCounter.h"
#include "flow/Game.h"
#include "tools/level_code.h"
#include "tools/level_text.h"

namespace tb::content {

SharedLevel& SharedLevel::build(World& world, GameObject& canvas, Game& game,
                                MoveCounter& counter) {
    auto& root = element(world, "SharedLevelRoot", &canvas, kCentre, {0, 0}, {10, 10});
    auto& shared = root.addComponent<SharedLevel>();
    shared.game_ = &game;
    shared.counter_ = &counter;

    // The pass panel of a shared level: no stars, the moves and par, and the way back.
    auto& panel = fullScreen(world, "SharedLevelUI", &canvas);
    image(panel, kDim).blocksInput = true;
    auto& card = ui::builders::panel(world, "Card", &panel, kCentre, {0, 40}, {880, 700}, kCard, 64)
                     .gameObject();
    auto& ribbon =
        ui::builders::panel(world, "Ribbon", &card, kTop, {0, -20}, {960, 170}, kBlue, 85);
    shared.title_ = &caption(world, ribbon.gameObject(), "Shared level won!", 72);
    shared.result_ =
        &label(world, "SharedResultText", &card, kCentre, {0, 60}, {780, 90}, "", 56, kInk, true);
    Button& back = button(world, "BackToLevelBtn", &card, kBottom, {0, 150}, {640, 170}, kGreen,
                          "Back to level 1", 56);
    back.gameObject().addComponent<BackButton>();
    shared.backText_ = back.gameObject().getComponentInChildren<Text>();
    back.onClick.add([&shared] { shared.BackToOwnLevel(); }, &shared);
    shared.panel_ = &panel;
    panel.hide();

    // The notice of a refused code, over everything for a few seconds.
    auto& notice = ui::builders::panel(world, "SharedLevelNotice", &canvas, kCentre, {0, 300},
                                       {960, 220}, kDim, 40);
    shared.noticeText_ = &label(world, "SharedLevelNoticeText", &notice.gameObject(), kCentre,
                                {0, 0}, {920, 200}, "", 44, Color::white(), true);
    shared.notice_ = &notice.gameObject();
    shared.notice_->hide();

    shared.passes_ = game.GuestPassEvent.subscribe([&shared] { shared.OnGuestPass(); });
    shared.loads_ = game.LevelLoadedEvent.subscribe([&shared] { shared.OnLoaded(); });
    return shared;
}

bool SharedLevel::playing() const {
    return game_ && !game_->guestLevelLine.empty();
}

bool SharedLevel::PlayCode(std::string_view code) {
    const levels::LevelCodeResult r = levels::decodeWinnableLevelCode(code);
    if (!r) {
        refusal_ = r.error;
        noticeText_->text = r.error;
        noticeHide_.kill();
        notice_->show();
        noticeHide_ = tween::delayedCall(*notice_, kNoticeSeconds, [this] { notice_->hide(); });
        PlayedEvent.invoke(std::string(code), refusal_);
        return false;
    }
    refusal_.clear();
    replayLevel_ = 0;
    counter_->SetGuestLevel(0);
    panel_->hide();
    game_->guestLevelLine = levels::writeLevelLine(*r.board);
    game_->LoadLevel(game_->UIShowLevelCount);
    PlayedEvent.invoke(std::string(code), refusal_);
    return true;
}

bool SharedLevel::Replay(int level) {
    if (!game_ || level < 1 || level > static_cast<int>(game_->Levels.size())) return false;
    refusal_.clear();
    replayLevel_ = level;
    counter_->SetGuestLevel(level);
    panel_->hide();
    game_->guestLevelLine = game_->Levels[static_cast<std::size_t>(level - 1)];
    game_->LoadLevel(game_->UIShowLevelCount);
    return true;
}

void SharedLevel::OnLoaded() {
    if (!playing()) return;
    // The HUD's caption, found by its name as the other aids find theirs.
    GameObject* caption = game_->world().findAny("LevelCount");
    Text* text = caption ? caption->getComponent<Text>() : nullptr;
    if (!text) return;
    text->text = replayLevel_ > 0 ? "Level " + std::to_string(replayLevel_) : std::string("Shared");
}

void SharedLevel::OnGuestPass() {
    std::string line;
    if (const auto& pass = counter_->lastPass()) {
        line = std::to_string(pass->moves) + (pass->moves == 1 ? " move" : " moves");
        if (pass->par > 0) line += "  \xC2\xB7  par " + std::to_string(pass->par);
    }
    result_->text = line;
    if (title_)
        title_->text = replayLevel_ > 0 ? "Level " + std::to_string(replayLevel_) + " won again!"
                                        : std::string("Shared level won!");
    if (backText_) backText_->text = "Back to level " + std::to_string(game_->UIShowLevelCount);
    panel_->show();
}

void SharedLevel::BackToOwnLevel() {
    panel_->hide();
    game_->guestLevelLine.clear();
    replayLevel_ = 0;
    game_->LoadLevel(game_->UIShowLevelCount);
}

}  // namespace tb::content
