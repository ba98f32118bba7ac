// Every screen of the real scenes played by keys alone: the ring reaches every button a tap
// could reach on the board (after Tab), on each panel of the main game and the gold mode, on
// the level editor and on the kits' screens, and Escape presses the panel's close.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/EditorScene.h"
#include "content/GoldScene.h"
#include "content/MainScene.h"
#include "kits/local_game_services.h"
#include "kits/review_card.h"
#include "kits/test_ad_network.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "tests/support/world_rig.h"

using namespace tb;

namespace {

void collect(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (GameObject* c : o.children()) collect(*c, out);
}

std::vector<GameObject*> everything(World& w) {
    std::vector<GameObject*> all;
    for (GameObject* root : w.roots()) collect(*root, all);
    return all;
}

bool isPanel(const GameObject& o) {
    for (const Image* i : o.getComponents<Image>())
        if (i->blocksInput) return true;
    return false;
}

// The buttons a player sees and can tap under `top` (shown, interactable, with a size on the
// canvas), found from the tree, not from the ring's own order.
std::map<std::uint64_t, std::string> tappable(GameObject& top) {
    std::vector<GameObject*> all;
    collect(top, all);
    std::map<std::uint64_t, std::string> out;
    for (GameObject* o : all) {
        const Button* b = o->getComponent<Button>();
        const RectTransform* rt = o->getComponent<RectTransform>();
        if (!b || !rt || !b->interactable || !o->shownInTree()) continue;
        const Rect r = rt->screenRect();
        if (r.width > 1 && r.height > 1) out.emplace(o->id(), o->name());
    }
    return out;
}

void key(WorldRig& hw, Key k) {
    hw.world().input().key(k);
    hw.frames(1);
}

// Shows the ring with `first`, then goes round with Right: the ids the ring stood on.
std::set<std::uint64_t> walkByKeys(WorldRig& hw, Key first, std::size_t steps) {
    std::set<std::uint64_t> reached;
    key(hw, first);
    for (std::size_t i = 0; i <= steps; ++i) {
        if (Button* b = ui::focusedButton(hw.world())) reached.insert(b->gameObject().id());
        key(hw, Key::Right);
    }
    return reached;
}

void expectAllReached(const std::map<std::uint64_t, std::string>& want,
                      const std::set<std::uint64_t>& reached) {
    for (const auto& [id, name] : want)
        EXPECT_TRUE(reached.count(id)) << "the ring never reached " << name;
}

struct Scene {
    const char* name;
    SceneBuilder build;
};

WorldRig::Options optionsFor(const Scene& scene, LocalGameServices& services, CardReview& review) {
    WorldRig::Options o;
    o.kits.gameServices = &services;
    o.services = [&review](Services& s) { s.review = &review; };
    o.scene = scene.build;
    o.sceneName = scene.name;
    o.beforeScene = [](WorldRig& h) { registerScenes(h.world()); };
    return o;
}

const Scene kScenes[] = {
    {kMainSceneName, buildMainScene},
    {kGoldSceneName, buildGoldScene},
    {kEditorSceneName, [](World& w) { buildEditorScene(w, EditorSceneOptions{}); }},
};

}  // namespace

// On the board the arrows tip the block; Tab gives them the board's buttons (the HUD, the
// editor's tiles and buttons), and every one is reached; Escape gives them back.
TEST(Keys, TabOnTheBoardReachesEveryButton) {
    for (const Scene& scene : kScenes) {
        SCOPED_TRACE(scene.name);
        LocalGameServices services;
        CardReview review;
        WorldRig hw(optionsFor(scene, services, review));
        hw.frames(3);
        World& w = hw.world();
        ASSERT_FALSE(ui::panelShown(w));
        std::map<std::uint64_t, std::string> want;
        for (Canvas* c : ui::canvasesInDrawOrder(w)) want.merge(tappable(c->gameObject()));
        ASSERT_FALSE(want.empty());
        expectAllReached(want, walkByKeys(hw, Key::Tab, want.size()));
        EXPECT_TRUE(ui::keysOnButtons(w));
        key(hw, Key::Back);
        EXPECT_FALSE(ui::keysOnButtons(w)) << "Escape gives the arrows back to the block";
        EXPECT_EQ(ui::focusedButton(w), nullptr);
    }
}

// Each panel of the main game and the gold mode, shown alone: every button on it is reached
// by the arrows, none beneath it, and Escape presses its back button where it has one.
TEST(Keys, EveryPanelIsPlayedByKeysAlone) {
    int panels = 0;
    for (const Scene& scene : {kScenes[0], kScenes[1]}) {
        std::vector<std::string> names;
        {
            LocalGameServices services;
            CardReview review;
            WorldRig hw(optionsFor(scene, services, review));
            hw.frames(3);
            for (GameObject* o : everything(hw.world()))
                if (isPanel(*o) && o->getComponent<RectTransform>()) names.push_back(o->name());
        }
        for (const std::string& name : names) {
            SCOPED_TRACE(std::string(scene.name) + " / " + name);
            LocalGameServices services;
            CardReview review;
            WorldRig hw(optionsFor(scene, services, review));
            hw.frames(3);
            World& w = hw.world();
            GameObject* panel = nullptr;
            for (GameObject* o : everything(w)) {
                if (!isPanel(*o)) continue;
                if (o->name() == name && !panel) panel = o;
                o->hide();
            }
            ASSERT_NE(panel, nullptr);
            for (GameObject* up = panel; up; up = up->parent()) up->show();
            hw.frames(2);
            ++panels;
            const auto want = tappable(*panel);
            if (want.empty()) continue;  // a panel that only shows (a notice)
            const auto reached = walkByKeys(hw, Key::Down, want.size());
            expectAllReached(want, reached);
            for (std::uint64_t id : reached)
                EXPECT_TRUE(want.count(id)) << "the ring left the panel";

            Button* back = ui::backTarget(w);
            if (!back) continue;
            int pressed = 0;
            back->onClick.add([&] { ++pressed; });
            key(hw, Key::Back);
            EXPECT_EQ(pressed, 1) << "Escape presses " << back->gameObject().name();
        }
    }
    EXPECT_GT(panels, 8);
}

// The kits' own screens (the leaderboard, the achievements, the review card, the test ad
// network's ad once its close shows) over the main scene: every button reached, and Escape
// closes them.
TEST(Keys, TheKitsScreensArePlayedByKeysAlone) {
    LocalGameServices services;
    CardReview review;
    TestAdNetworkSettings adSettings;
    adSettings.loadDelaySeconds = 0;
    TestAdNetwork ads(adSettings);
    auto options = optionsFor(kScenes[0], services, review);
    options.kits.ads = &ads;
    WorldRig hw(std::move(options));
    hw.frames(3);
    World& w = hw.world();
    auto client = review.createClient();
    std::shared_ptr<InterstitialAd> interstitial;
    const std::function<GameObject*()> screens[] = {
        [&] {
            w.gameServices().showLeaderboardUI("tipbox_iq");
            return static_cast<GameObject*>(nullptr);
        },
        [&] {
            w.gameServices().showAchievementsUI();
            return static_cast<GameObject*>(nullptr);
        },
        [&] {
            auto request = client->requestReviewFlow();
            hw.frames(2);
            if (request->done() && request->result()) client->launchReviewFlow(request->result());
            return static_cast<GameObject*>(nullptr);
        },
        [&] {
            interstitial = ads.createInterstitial("unit");
            interstitial->loadAd({});
            hw.frames(2);
            interstitial->show();
            hw.seconds(adSettings.interstitialCloseAfter + 0.5);
            return static_cast<GameObject*>(nullptr);
        },
    };
    int index = 0;
    for (const auto& open : screens) {
        SCOPED_TRACE("kit screen " + std::to_string(index++));
        open();
        hw.frames(3);
        ASSERT_TRUE(ui::panelShown(w));
        std::map<std::uint64_t, std::string> want;
        // The topmost panel's buttons: the last panel met in draw order.
        GameObject* top = nullptr;
        ui::walk(w, [&](const ui::Element& e) {
            if (isPanel(*e.object)) top = e.object;
        });
        ASSERT_NE(top, nullptr);
        want = tappable(*top);
        ASSERT_FALSE(want.empty());
        expectAllReached(want, walkByKeys(hw, Key::Down, want.size()));
        key(hw, Key::Back);
        hw.frames(3);
        EXPECT_FALSE(ui::panelShown(w)) << "Escape closes the kit's screen";
    }
}

// The success panel of a challenge, reached by playing: its buttons show after their delays,
// and the keys reach each of them; Enter on the ring presses what it is on.
TEST(Keys, TheChallengeSuccessPanelIsPlayedByKeys) {
    tb::WorldRig w(WorldRig::mainScene(tb::StoreSeed{{{"UIShowLevelCount", 12},
                                                      {"specialLevelIsReward", 0},
                                                      {"hasSciBox", 1},
                                                      {"hasIQ", 2},
                                                      {"hasSkin", 2}}}));
    ASSERT_TRUE(w.playCurrentLevel());
    w.seconds(4.0);
    GameObject* panel = w.shown("ChallengeSuccessUI");
    ASSERT_NE(panel, nullptr);
    const auto want = tappable(*panel);
    ASSERT_FALSE(want.empty());
    expectAllReached(want, walkByKeys(w, Key::Down, want.size()));
    Button* focused = ui::focusedButton(w.world());
    ASSERT_NE(focused, nullptr);
    int pressed = 0;
    focused->onClick.add([&] { ++pressed; });
    key(w, Key::Press);
    EXPECT_EQ(pressed, 1);
}
