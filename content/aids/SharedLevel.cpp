// The shared level's play: the controller's guest line, the HUD's title, the small pass panel.
#include "content/aids/SharedLevel.h"

#include "content/SceneHelpers.h"
#include "content/aids/MoveCounter.h"
#include "content/aids/ShareLevelButton.h"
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
    shared.extra_ =
        &label(world, "SharedExtraText", &card, kCentre, {0, -30}, {780, 70}, "", 44, kInk);
    Button& back = button(world, "BackToLevelBtn", &card, kBottom, {-70, 150}, {600, 170}, kGreen,
                          "Back to level 1", 56);
    back.gameObject().addComponent<BackButton>();
    shared.backText_ = back.gameObject().getComponentInChildren<Text>();
    back.onClick.add([&shared] { shared.BackToOwnLevel(); }, &shared);
    shared.panel_ = &panel;
    // The level on the board can be passed on from here too (a shared one, a replay, the day's).
    ShareLevelButton::build(world, panel, game, "SharedShareBtn", kBottom, {335, 150});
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
    onDailyPass_ = nullptr;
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
    onDailyPass_ = nullptr;
    counter_->SetGuestLevel(level);
    panel_->hide();
    game_->guestLevelLine = game_->Levels[static_cast<std::size_t>(level - 1)];
    game_->LoadLevel(game_->UIShowLevelCount);
    return true;
}

bool SharedLevel::PlayDaily(const levels::Board& board, std::string title,
                            std::function<std::string()> onPass) {
    if (!game_ || !onPass) return false;
    refusal_.clear();
    replayLevel_ = 0;
    dailyTitle_ = std::move(title);
    onDailyPass_ = std::move(onPass);
    counter_->SetGuestLevel(0);  // the day's best is the card's, not a level's
    panel_->hide();
    game_->guestLevelLine = levels::writeLevelLine(board);
    game_->LoadLevel(game_->UIShowLevelCount);
    return true;
}

void SharedLevel::OnLoaded() {
    if (!playing()) return;
    // The six-level row is the road through the player's own levels to the next special one;
    // a guest level is not on it and its pass moves nothing there, so the row stays away.
    World& world = game_->world();
    for (const char* row : {"NormalLevelRootObj", "SpecialLevelRootObj"})
        if (GameObject* o = world.findAny(row)) o->hide();
    // The HUD's caption, found by its name as the other aids find theirs.
    GameObject* caption = world.findAny("LevelCount");
    Text* text = caption ? caption->getComponent<Text>() : nullptr;
    if (!text) return;
    text->text = onDailyPass_       ? std::string("Daily")
                 : replayLevel_ > 0 ? "Level " + std::to_string(replayLevel_)
                                    : std::string("Shared");
}

void SharedLevel::OnGuestPass() {
    std::string line;
    if (const auto& pass = counter_->lastPass()) {
        line = std::to_string(pass->moves) + (pass->moves == 1 ? " move" : " moves");
        if (pass->par > 0) line += "  \xC2\xB7  par " + std::to_string(pass->par);
    }
    result_->text = line;
    extra_->text = onDailyPass_ ? onDailyPass_() : std::string();
    if (title_)
        title_->text = onDailyPass_       ? dailyTitle_
                       : replayLevel_ > 0 ? "Level " + std::to_string(replayLevel_) + " won again!"
                                          : std::string("Shared level won!");
    if (backText_) backText_->text = "Back to level " + std::to_string(game_->UIShowLevelCount);
    panel_->show();
}

void SharedLevel::BackToOwnLevel() {
    panel_->hide();
    game_->guestLevelLine.clear();
    replayLevel_ = 0;
    onDailyPass_ = nullptr;
    game_->LoadLevel(game_->UIShowLevelCount);
}

}  // namespace tb::content
