// Shares the level on the board as its code and link (tools/level_code.h).
#include "content/aids/ShareLevelButton.h"

#include "content/SceneHelpers.h"
#include "content/aids/AidIcons.h"
#include "content/aids/BlockPose.h"
#include "flow/Game.h"
#include "platform/settings.h"
#include "platform/share.h"
#include "tools/level_code.h"

namespace tb::content {

// Puts a share button on a panel's card and, when tapped, sends the board's level as text and
// link. Nothing is cached: Text and Link each encode the board afresh through Code, so a tap
// shares whatever level is on the board at that moment. An empty string stands for "nothing to
// share" all the way up from Code.
ShareLevelButton& ShareLevelButton::build(World& world, GameObject& passPanel, Game& game,
                                          const std::string& buttonName, Vec2 anchor,
                                          Vec2 position) {
    GameObject* card = &passPanel;
    for (GameObject* child : passPanel.children())
        if (child->name() == "Card") card = child;
    auto& share = passPanel.addComponent<ShareLevelButton>();
    share.game_ = &game;
    // At the card's top right, under its ribbon, clear of the reward and the next button.
    Button& b = iconButton(world, buttonName, card, anchor, position, 120, kBlue, aidIcons().share);
    b.onClick.add([&share] { share.Share(); }, &share);
    return share;
}

std::string ShareLevelButton::Code() const {
    const auto board = game_ ? boardOnScreen(*game_) : std::nullopt;
    return board ? levels::encodeLevelCode(*board) : std::string();
}

std::string ShareLevelButton::Text() const {
    const std::string code = Code();
    return code.empty() ? std::string() : "Can you win this Tipbox level? Code " + code;
}

std::string ShareLevelButton::Link() const {
    const std::string code = Code();
    const std::string base = world().settings().getString(kLinkBaseSetting);
    // Without a base address the link stays empty while Text still carries the code, so sharing
    // goes ahead with the text alone.
    return code.empty() || base.empty() ? std::string() : levels::levelLink(base, code);
}

void ShareLevelButton::Share() {
    const std::string text = Text();
    // Empty text means no board could be encoded, so the share sheet is not opened.
    if (text.empty()) return;
    (void)world().share().share(text, Link());
}

}  // namespace tb::content
