// The more-games panel, the review sequence and the desktop's review card, and the native
// share bridge, in the main scene.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "flow/shared/MyData.h"
#include "kits/review_card.h"
#include "platform/ui.h"
#include "services/MyAds.h"
#include "services/MyMoreGames.h"
#include "services/MyReviewManager.h"
#include "services/VeskNativeShare.h"
#include "tests/support/kits_rig.h"

using namespace tb;

namespace {

// The component sits on the same object as MyAds, so a scene must have been built and settled
// before this is called: MyAds::instance is read at once.
MyMoreGames& moreGames() {
    auto* m = MyAds::instance->gameObject().getComponent<MyMoreGames>();
    EXPECT_NE(m, nullptr);
    return *m;
}

// A slot's tile on the panel, by the app's name ("Ambrel": "AmbrelBtn").
GameObject& slotOf(WorldRig& sw, const std::string& name) {
    // The lookup is by full object name, so "Ambrel" becomes "AmbrelBtn". A missing tile throws,
    // which ends the test with the slot's name in the message.
    GameObject* tile = sw.world().findAny(name + "Btn");
    if (!tile) throw std::runtime_error("no slot " + name);
    return *tile;
}

}  // namespace

TEST(MoreGames, OpensOnlyWhenTheRemoteSettingsAllowIt) {
    ServiceKits kits;
    WorldRig sw(kits.options());
    ASSERT_TRUE(kits.settle(sw));
    MyMoreGames& more = moreGames();
    ASSERT_NE(sw.world().findAny("MyMoreGamesUI"), nullptr);
    EXPECT_FALSE(more.PanelShown());
    // The flag is written after settle, when the run's own settings have already been applied and
    // cannot overwrite it. The panel is tried with the flag off first, because once it is open a
    // refused call could not be told from an accepted one.
    MyAds::instance->showMore = false;
    more.ShowMoreGamesUI();
    EXPECT_FALSE(more.PanelShown());
    MyAds::instance->showMore = true;
    more.ShowMoreGamesUI();
    EXPECT_TRUE(more.PanelShown());
}

TEST(MoreGames, SlotTapsOpenTheStorePageAndKeepThePanelOpen) {
    ServiceKits kits;
    WorldRig sw(kits.options());
    ASSERT_TRUE(kits.settle(sw));
    MyMoreGames& more = moreGames();
    MyAds::instance->showMore = true;
    MyData::CanTouch = false;  // the home screen's button blocks touches before opening
    more.ShowMoreGamesUI();
    sw.frames(1);

    // Labels count the slot's place in the list from 1.
    GameObject* list = slotOf(sw, "Ambrel").parent();
    ASSERT_NE(list, nullptr);
    // Asserted rather than expected, since the loop below indexes the children up to 8.
    ASSERT_EQ(list->children().size(), 9u);
    const char* names[9] = {"Ambrel", "Brisko", "Cadrel", "Dunmo", "Elvot",
                            "Fennic", "Gorvin", "Hestle", "Iskar"};
    // The order of the children is part of the check: index 0 must be "AmbrelBtn" with "NO.1",
    // index 8 "IskarBtn" with "NO.9".
    for (int i = 0; i < 9; ++i) {
        GameObject* slot = list->children()[static_cast<std::size_t>(i)];
        EXPECT_EQ(slot->name(), std::string(names[i]) + "Btn");
        auto* label = slot->findChild("IDText")->getComponent<Text>();
        EXPECT_EQ(label->text, "NO." + std::to_string(i + 1));
    }
    EXPECT_EQ(list->children()[3]->findChild("IDText")->getComponent<Text>()->text, "NO.4");
    // A slot moved in the list gets its new number the next time its label is set up.
    slotOf(sw, "Iskar").setSiblingIndex(0);
    auto* iskarLabel = slotOf(sw, "Iskar").findChild("IDText")->getComponent<MoreGamesIDValue>();
    // Moving the tile is followed by an explicit call that stands for the next set-up of the
    // label. Iskar goes from index 8 to index 0, so its text goes from "NO.9" to "NO.1".
    iskarLabel->SettingID();
    EXPECT_EQ(iskarLabel->idText->text, "NO.1");

    // Each slot opens its own app's page.
    struct Case {
        // The slot is given without "Btn", which slotOf adds. Elvot is left out of the table
        // because its identifier is changed and checked separately below.
        const char* slot;
        std::string id;
    } cases[] = {
        {"Ambrel", "com.tipbox.ambrel"},
        {"Brisko", "com.tipbox.brisko"},
        {"Cadrel", "com.tipbox.cadrel"},
        {"Dunmo", "com.tipbox.dunmo"},
        // The run's fetch failed: the defaults' own identifier is in place for Fennic.
        {"Fennic", "com.tipbox.fennicgo"},
        {"Gorvin", "com.tipbox.gorvin"},
        {"Hestle", "com.tipbox.hestle"},
        {"Iskar", "com.tipbox.iskar"},
    };
    for (const auto& c : cases) {
        // Both recorders are emptied for each slot, so the comparisons below mean exactly one page
        // and one click sound per tap, not a running total.
        sw.device().clearUrls();
        sw.audio().clear();
        ASSERT_TRUE(sw.tapButton(slotOf(sw, c.slot))) << c.id;
        EXPECT_EQ(
            sw.device().openedUrls(),
            std::vector<std::string>{"https://play.google.com/store/apps/details?id=" + c.id});
        EXPECT_EQ(sw.audio().count("button"), 1);
        EXPECT_TRUE(more.PanelShown());
    }
    // The identifier current at the tap is used: a remote value with its own query stays inside it.
    more.elvotID = "x&y=z";
    sw.device().clearUrls();
    ASSERT_TRUE(sw.tapButton(slotOf(sw, "Elvot")));
    // The "&" is written as %26 and the "=" as %3D. Left as they are, they would end the id
    // parameter and start a second one.
    EXPECT_EQ(sw.device().openedUrls().back(),
              "https://play.google.com/store/apps/details?id=x%26y%3Dz");

    // Touches are still blocked after nine slot taps, so the true value read after the next tap
    // can only come from closing the panel.
    EXPECT_FALSE(MyData::CanTouch);
    sw.audio().clear();
    ASSERT_TRUE(sw.tapButton(*sw.world().findAny("CloseMoreGamesBtn")));
    EXPECT_FALSE(more.PanelShown());
    EXPECT_TRUE(MyData::CanTouch);
    EXPECT_EQ(sw.audio().count("button"), 1);
}

TEST(Review, AFailedCardRequestNeverLaunchesTheFlow) {
    ServiceKits kits;
    WorldRig sw(kits.options());
    ASSERT_TRUE(kits.settle(sw));
    auto* review = MyAds::instance->gameObject().getComponent<MyReviewManager>();
    ASSERT_NE(review, nullptr);
    // Each error gets a fresh request and three frames, by which time the sequence must have ended
    // by itself. The kit's counters are not reset between the passes.
    for (ReviewErrorCode error :
         {ReviewErrorCode::ErrorRequestingFlow, ReviewErrorCode::PlayStoreNotFound}) {
        kits.review().cardError = error;
        review->RequestReviews();
        sw.frames(3);
        EXPECT_FALSE(review->isSequenceRunning("StartRequestReviews"));
    }
    // One card request for each of the two errors. A launch count of zero shows that the sequence
    // stops at the failed card instead of going on without one.
    EXPECT_EQ(kits.review().cardRequests, 2);
    EXPECT_EQ(kits.review().launches, 0);
    EXPECT_EQ(review->_playReviewInfo, nullptr);

    // A card that comes: the flow is launched with it, and the card is let go when it ends.
    kits.review().cardError = ReviewErrorCode::NoError;
    review->RequestReviews();
    sw.frames(2);
    // After two frames the card has arrived and the launch has been made, but the launch stays
    // open until the test completes it. That is why the sequence is still running and still holds
    // the card.
    EXPECT_EQ(kits.review().launches, 1);
    EXPECT_NE(review->_playReviewInfo, nullptr);
    EXPECT_TRUE(review->isSequenceRunning("StartRequestReviews"));
    kits.review().lastLaunch->complete(ReviewErrorCode::ErrorLaunchingFlow);  // not looked at
    sw.frames(1);
    EXPECT_FALSE(review->isSequenceRunning("StartRequestReviews"));
    EXPECT_EQ(review->_playReviewInfo, nullptr);

    // Two requests in a row are two sequences, each with its own client.
    const int clients = kits.review().clients;
    // The counter already includes the requests made above, so only its growth is checked. No
    // frame is run after these two calls, which lets both sequences be counted before either can
    // end.
    review->RequestReviews();
    review->RequestReviews();
    EXPECT_EQ(review->runningSequenceCount("StartRequestReviews"), 2);
    EXPECT_EQ(kits.review().clients, clients + 2);
}

TEST(Review, TheDesktopCardOpensTheStoreFromAStarAndClosesOnNotNow) {
    // Declared before the rig and so destroyed after it, because the rig's services hold a plain
    // pointer to this object.
    CardReview card;
    WorldRig::Options o;
    o.scene = buildMainScene;
    o.sceneName = kMainSceneName;
    o.services = [&card](Services& s) { s.review = &card; };
    WorldRig hw(o);
    hw.frames(1);
    auto* review = MyAds::instance->gameObject().getComponent<MyReviewManager>();

    // The first pass leaves through a star and must open the store; the second leaves through "Not
    // now" and must open nothing.
    for (bool rate : {true, false}) {
        hw.device().clearUrls();
        review->RequestReviews();
        // The card does not have to be there as soon as the request returns, so frames are run
        // until it appears, within a limit. The pointer is dereferenced only after this has
        // succeeded.
        ASSERT_TRUE(hw.runUntil([&] { return card.card() != nullptr; }, 5));
        GameObject& root = *card.card();
        EXPECT_EQ(root.findInTree("Title")->getComponent<Text>()->text, "Enjoying Tipbox?");
        EXPECT_TRUE(hw->paused());  // the game waits beneath the card
        for (int i = 1; i <= 5; ++i)
            EXPECT_NE(root.findInTree("Star" + std::to_string(i))->getComponent<Button>(), nullptr);
        EXPECT_EQ(root.findInTree("NotNowBtn")->findChild("Caption")->getComponent<Text>()->text,
                  "Not now");
        // Taps beneath the card do not reach the game.
        EXPECT_EQ(ui::hitTest(hw.world(), {540, 1800}).button, nullptr);

        GameObject& target = rate ? *root.findInTree("Star4") : *root.findInTree("NotNowBtn");
        ASSERT_TRUE(hw.tapButton(target));
        // The card's pointer and the pause are checked straight after the tap, before another
        // frame. The sequence, the review info and the root object's removal are checked two
        // frames later.
        EXPECT_EQ(card.card(), nullptr);
        EXPECT_FALSE(hw->paused());
        hw.frames(2);
        EXPECT_FALSE(review->isSequenceRunning("StartRequestReviews"));
        EXPECT_EQ(review->_playReviewInfo, nullptr);
        EXPECT_EQ(hw.world().findAny(CardReview::kRootName), nullptr);
        if (rate) {
            EXPECT_EQ(hw.device().openedUrls(),
                      std::vector<std::string>{
                          "https://play.google.com/store/apps/details?id=com.tipbox.game"});
        } else {
            EXPECT_TRUE(hw.device().openedUrls().empty());
        }
    }
}

TEST(NativeShare, EntryPointsLogAndNotifyTheirWord) {
    WorldRig::Options o;
    o.scene = buildMainScene;
    o.sceneName = kMainSceneName;
    WorldRig hw(o);
    hw.frames(1);
    VeskNativeShare* share = VeskNativeShare::Instance;
    ASSERT_NE(share, nullptr);
    // This flag is what the reload at the end of the test relies on.
    EXPECT_TRUE(share->gameObject().keepAcrossLoads());

    std::vector<std::string> store, review, shared, cancelled;
    // Several entry points share one event: four report through onOpenAppStore and three through
    // onShowReview, so listeners tell the outcomes apart by the word alone. The vectors are
    // captured by reference and collect what each event sends.
    share->onOpenAppStore.add([&](const std::string& w) { store.push_back(w); });
    share->onShowReview.add([&](const std::string& w) { review.push_back(w); });
    share->onShareSuccess.add([&](const std::string& w) { shared.push_back(w); });
    share->onShareCancel.add([&](const std::string& w) { cancelled.push_back(w); });

    using Entry = void (VeskNativeShare::*)(const std::string&);
    struct Case {
        // Pointers to members let one loop drive all nine entry points. With the argument "x",
        // OnOpenAppStoreSuccessURL logs "Success: x" but notifies "Success on url": the argument
        // goes to the log and the listeners get a fixed word. The two share results log nothing,
        // and their expected word equals the argument.
        Entry entry;
        const char* log;  // nullptr: no line
        std::vector<std::string>* notified;
        const char* word;
    } cases[] = {
        {&VeskNativeShare::OnNativeShareSuccess, nullptr, &shared, "x"},
        {&VeskNativeShare::OnNativeShareCancel, nullptr, &cancelled, "x"},
        {&VeskNativeShare::OnOpenAppStoreSuccess, "Success: x", &store, "Success"},
        {&VeskNativeShare::OnOpenAppStoreFinished, "Finished: x", &store, "Finished"},
        {&VeskNativeShare::OnOpenAppStoreSuccessURL, "Success: x", &store, "Success on url"},
        {&VeskNativeShare::OnOpenAppStoreFailed, "Failed: x", &store, "Failed"},
        {&VeskNativeShare::OnShowReviewSuccess, "Success: x", &review, "Success"},
        {&VeskNativeShare::OnShowReviewFailed, "Failed: x", &review, "Failed"},
        {&VeskNativeShare::OnShowReviewReject, "Reject: x", &review, "Reject"},
    };
    for (const auto& c : cases) {
        hw.log().clear();
        c.notified->clear();
        (share->*c.entry)("x");
        // The whole vector is compared, so an entry point that notified twice would fail here too.
        EXPECT_EQ(*c.notified, std::vector<std::string>{c.word}) << c.word;
        auto lines = hw.log().lines();
        if (c.log)
            EXPECT_EQ(lines, std::vector<std::string>{c.log});
        else
            EXPECT_TRUE(lines.empty());
    }
    // Without listeners only the line is written.
    hw.log().clear();
    share->onOpenAppStore.clear();
    share->OnOpenAppStoreSuccessURL("y");
    EXPECT_TRUE(hw.log().contains("Success: y"));

    hw.log().clear();
    // Three calls leave two lines, and the full list is compared, so ShowAppStoreReview has to
    // stay silent. The store line does not carry the identifier that was passed in.
    share->NativeShare("hello", nullptr);
    share->ShowAppStoreReview();
    share->OpenAppStore("123");
    EXPECT_EQ(hw.log().lines(), (std::vector<std::string>{"NativeShare", "Native Open AppStore"}));

    // A second bridge removes its own object; the first stays the one.
    auto& second = hw.world().createObject("SecondShare");
    second.addComponent<VeskNativeShare>();
    hw.frames(1);
    // A frame has been run since the second component was added, so its object is gone by now.
    // Instance must still be the first bridge, not the latest one.
    EXPECT_EQ(VeskNativeShare::Instance, share);
    EXPECT_EQ(hw.world().findAny("SecondShare"), nullptr);
    // Reloading the scene keeps the one bridge.
    hw->loadScene(kMainSceneName);
    hw.frames(1);
    // The pointer is compared with the one taken before the load, so a new bridge put in its place
    // would fail the test.
    EXPECT_EQ(VeskNativeShare::Instance, share);
}
