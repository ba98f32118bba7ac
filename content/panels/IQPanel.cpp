// The IQ panel's layout, and what the controller's figures do to its widgets.
#include "content/panels/IQPanel.h"

#include <string>

#include "content/SceneHelpers.h"
#include "content/panels/HomePanels.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace tb::content {

namespace {

// Builds the IQ panel once, hidden, and afterwards updates its widgets in place: a score disc, a
// ranking button and two task sections made by one helper, whose widget pointers are copied into
// the view's fields. Taps leave as closeTapped, rankTapped and claimTapped with the task number;
// figures come back through the Show, Paint and Pulse methods. PaintStrips colours whole strips
// and ShowTask then marks today's card, so they must run in that order. These methods do not
// colour the claim buttons: a small component derives that from interactable on each frame.
const Color kDeepPurple = Color(0.36f, 0.22f, 0.7f);
const Color kSoftPurple = Color(0.6f, 0.4f, 0.95f, 0.28f);
const Color kSection = Color(0.95f, 0.94f, 1.0f, 1);

// The claim button looks pressable only while it is: green, or grey while it waits for the
// goal or once the day's reward is received.
class ClaimButtonLook : public Component {
  public:
    Button* button = nullptr;
    Image* face = nullptr;
    Color on = kGreen;
    Color off = kGrey;

    // Polling the flag lets ShowTask and ShowClaimed set interactable and leave the face alone.
    // Nothing is painted until both pointers are set.
    void onFrame() override {
        if (button && face) face->color = button->interactable ? on : off;
    }
};

struct TaskParts {
    Button* claim = nullptr;
    Text* claimText = nullptr;
    Text* progress = nullptr;
    // Both are indexed by day from zero, so a[0] and b[0] belong to "Day 1".
    std::vector<Image*> a, b;
};

// Builds one task section and hands back the widgets that change later. The given top is lowered
// by 220, so -520 becomes -740 and -980 becomes -1200: 460 apart for a height of 430, which leaves
// a gap of 30.
TaskParts buildTask(World& world, GameObject& card, const std::string& name, float top,
                    const std::string& title, const std::string& hint) {
    TaskParts parts;
    auto& section =
        panel(world, name, &card, kTop, {0, top - 220}, {900, 430}, kSection, 40).gameObject();
    auto& heading =
        label(world, "Title", &section, kTopLeft, {300, -52}, {540, 70}, title, 46, kInk, true);
    heading.align = TextAlign::Left;
    auto& sub = label(world, "Hint", &section, kTopLeft, {300, -104}, {540, 50}, hint, 30, kGrey);
    sub.align = TextAlign::Left;
    parts.progress = &label(world, "Progress", &section, kTopRight, {-180, -60}, {340, 70},
                            "( 0/12 )", 42, kDeepPurple, true);

    // Seven days: card A (the one that turns on a claim) shows the day's reward, plate B
    // under it the day.
    for (int k = 0; k < 7; ++k) {
        // Centred on the fourth day: k = 0 gives -366, k = 3 gives 0 and k = 6 gives 366. Cards
        // 106 wide at a step of 122 leave 16 between them.
        const float x = (static_cast<float>(k) - 3.0f) * 122.0f;
        auto& a = panel(world, "DayA" + std::to_string(k + 1), &section, kTop, {x, -190},
                        {106, 120}, kGrey, 20);
        // Fixed text, +10 on day 1 up to +70 on day 7; no method of the panel rewrites it.
        caption(world, a.gameObject(), "+" + std::to_string(10 * (k + 1)), 34, kInk);
        auto& b = panel(world, "DayB" + std::to_string(k + 1), &section, kTop, {x, -278}, {106, 44},
                        kGrey, 22);
        caption(world, b.gameObject(), "Day " + std::to_string(k + 1), 24, kInk);
        parts.a.push_back(&a);
        parts.b.push_back(&b);
    }

    auto& claim = button(world, name + "ClaimBtn", &section, kBottom, {0, 58}, {380, 96}, kGreen,
                         "Claim", 46);
    auto& look = claim.gameObject().addComponent<ClaimButtonLook>();
    look.button = &claim;
    look.face = claim.gameObject().getComponent<Image>();
    parts.claim = &claim;
    // The label is found by the child name "Caption", so this must stay in step with the name
    // button() uses.
    parts.claimText = claim.gameObject().findChild("Caption")->getComponent<Text>();
    return parts;
}

// An index outside the strip or a null entry is ignored, so ShowTask can pass today on without a
// check of its own.
void SetColor(std::vector<Image*>& strip, int k, const Color& color) {
    if (k >= 0 && k < static_cast<int>(strip.size()) && strip[static_cast<std::size_t>(k)])
        strip[static_cast<std::size_t>(k)]->color = color;
}

}  // namespace

IQPanelView& IQPanelView::build(World& world, GameObject& canvas) {
    const HomeIcons& icons = homeIcons();
    auto& root = fullScreen(world, "IQUI", &canvas);
    image(root, kDim).blocksInput = true;
    // Here game is the view itself, not the Game class. The click handlers below refer to this
    // component after build has returned, so it must live as long as the buttons can be tapped.
    auto& game = root.addComponent<IQPanelView>();
    auto& card =
        panel(world, "Card", &root, kCentre, {0, -10}, {980, 1540}, kCard, 60).gameObject();

    // The header and the score in its glow, with the way to the leaderboard beside it.
    auto& header = panel(world, "Header", &card, kTop, {0, -20}, {1040, 150}, kPurple, 75);
    caption(world, header.gameObject(), "Your IQ", 70);
    Button& close =
        iconButton(world, "CloseIQUIBtn", &card, kTopRight, {-30, -20}, 120, kRed, icons.close);
    close.gameObject().addComponent<BackButton>();
    close.onClick.add([&game] { game.closeTapped.invoke(); }, &game);

    // The radius is half the side, 165 of 330 here and 130 of 260 for the disc, which makes both
    // round.
    panel(world, "Glow", &card, kTop, {-150, -330}, {330, 330}, kSoftPurple, 165);
    auto& disc =
        panel(world, "ScoreDisc", &card, kTop, {-150, -330}, {260, 260}, kPurple, 130).gameObject();
    picture(world, "Bulb", &disc, kTop, {0, -48}, {64, 64}, icons.bulb);
    game.IQCountText = &label(world, "IQCountText", &disc, kCentre, {0, -22}, {250, 140}, "10", 104,
                              Color::white(), true);

    // The caption is left empty because the podium picture and a label shifted to the right take
    // its place.
    auto& rank = button(world, "IQRankBtn", &card, kTop, {230, -290}, {340, 110}, kGold, "", 40);
    picture(world, "Podium", &rank.gameObject(), kLeft, {60, 0}, {66, 66}, icons.podium, kInk);
    label(world, "RankCaption", &rank.gameObject(), kCentre, {40, 0}, {240, 90}, "Ranking", 44,
          kInk, true);
    game.IQRankBtn = &rank;
    rank.onClick.add([&game] { game.rankTapped.invoke(); }, &game);
    label(world, "RankHint", &card, kTop, {230, -390}, {380, 60}, "See where you stand", 32, kGrey);

    TaskParts t1 = buildTask(world, card, "IQTask1", -520, "Pass 12 levels",
                             "Each day of your streak pays more");
    TaskParts t2 =
        buildTask(world, card, "IQTask2", -980, "Make 500 moves", "Every legal tip counts");
    game.IQTask1ClaimBtn = t1.claim;
    game.IQTask1ClaimText = t1.claimText;
    game.Task1ProgressText = t1.progress;
    game.Task1DaysImageA = t1.a;
    game.Task1DaysImageB = t1.b;
    game.IQTask2ClaimBtn = t2.claim;
    game.IQTask2ClaimText = t2.claimText;
    game.Task2ProgressText = t2.progress;
    game.Task2DaysImageA = t2.a;
    game.Task2DaysImageB = t2.b;
    // These numbers are the ones ShowTask and ShowClaimed take; both treat anything other than 1
    // as the second task.
    t1.claim->onClick.add([&game] { game.claimTapped.invoke(1); }, &game);
    t2.claim->onClick.add([&game] { game.claimTapped.invoke(2); }, &game);
    // buildTask writes the first task's "( 0/12 )" into either section, so the second needs its
    // own starting text.
    t2.progress->text = "( 0/500 )";
    label(world, "Footer", &card, kBottom, {0, 62}, {900, 60}, "Come back tomorrow for more IQ!",
          34, kDeepPurple, true);

    // PaintStrips, ShowTask and ShowClaimed read these colours, so they are set before the view is
    // handed out.
    game.PassedColor = kGreen;
    game.NotPassedColor = Color(0.82f, 0.84f, 0.9f);
    game.TodayColor = kGold;
    root.hide();
    return game;
}

// Paints both tasks alike, today's card included. With daysDone = 3, indices 0 to 2 get the passed
// colour and 3 to 6 the other.
void IQPanelView::PaintStrips(int daysDone) {
    for (int k = 0; k < StripDays(); ++k) {
        const Color& c = k + 1 <= daysDone ? PassedColor : NotPassedColor;
        SetColor(Task1DaysImageA, k, c);
        SetColor(Task1DaysImageB, k, c);
        SetColor(Task2DaysImageA, k, c);
        SetColor(Task2DaysImageB, k, c);
    }
}

// Today is a zero-based index. A reached, unclaimed task can be claimed; a reached and claimed one
// is green and reads "Received"; an unreached one keeps "Claim" but disabled, whatever claimed
// says.
void IQPanelView::ShowTask(int task, int today, bool reached, bool claimed,
                           const std::string& progress) {
    const Color& c = reached && claimed ? PassedColor : TodayColor;
    SetColor(task == 1 ? Task1DaysImageA : Task2DaysImageA, today, c);
    SetColor(task == 1 ? Task1DaysImageB : Task2DaysImageB, today, c);
    (task == 1 ? IQTask1ClaimBtn : IQTask2ClaimBtn)->interactable = reached && !claimed;
    (task == 1 ? IQTask1ClaimText : IQTask2ClaimText)->text =
        reached && claimed ? "Received" : "Claim";
    (task == 1 ? Task1ProgressText : Task2ProgressText)->text = progress;
}

// Ends in the same state as ShowTask for a claimed task, but gets there by an animation. The
// button and its text change at once, while the card is still turning.
void IQPanelView::ShowClaimed(int task, int today) {
    std::vector<Image*>& a = task == 1 ? Task1DaysImageA : Task2DaysImageA;
    std::vector<Image*>& b = task == 1 ? Task1DaysImageB : Task2DaysImageB;
    // The day's card turns to its edge, takes the done colour and turns on to a full turn.
    if (today >= 0 && today < static_cast<int>(a.size()) && a[static_cast<std::size_t>(today)]) {
        Image* cardA = a[static_cast<std::size_t>(today)];
        Image* cardB = b.size() > static_cast<std::size_t>(today)
                           ? b[static_cast<std::size_t>(today)]
                           : nullptr;
        // Copied so that the callback, which runs later, need not reach back into the view.
        Color passed = PassedColor;
        // The colour is swapped at -90 degrees, when the card is edge-on and the change cannot be
        // seen; the further -270 completes -360, so the card ends as it began.
        tween::rotateLocalBy(cardA->transform(), {0, -90, 0}, 0.2f)
            .setName("IQDayCardTurn")
            .onComplete([cardA, cardB, passed] {
                cardA->color = passed;
                if (cardB) cardB->color = passed;
                tween::rotateLocalBy(cardA->transform(), {0, -270, 0}, 0.6f)
                    .setName("IQDayCardTurn");
            });
    }
    (task == 1 ? IQTask1ClaimBtn : IQTask2ClaimBtn)->interactable = false;
    (task == 1 ? IQTask1ClaimText : IQTask2ClaimText)->text = "Received";
}

// The new number is written before the swell. Both scales are absolute targets, so the text
// settles at 1.0 and does not grow from pulse to pulse.
void IQPanelView::PulseIQ(int iq) {
    IQCountText->text = std::to_string(iq);
    Transform& pulse = IQCountText->transform();
    tween::scaleTo(pulse, 1.5f, 0.2f).onComplete([&pulse] { tween::scaleTo(pulse, 1.0f, 0.1f); });
}

void IQPanelView::PulseRank() {
    Transform& rank = IQRankBtn->transform();
    tween::scaleTo(rank, 2.0f, 0.2f).onComplete([&rank] { tween::scaleTo(rank, 1.0f, 0.2f); });
}

}  // namespace tb::content
