// The gold mode through the tipbox binary: a headless run of gold levels 1 to 5 by their
// solutions with a tap on Next after each, then home to the main game, whose level stays.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_tipbox.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<nlohmann::json> Events(const std::string& out, const std::string& kind) {
    std::vector<nlohmann::json> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded() && j.value("event", "") == kind) found.push_back(j);
    }
    return found;
}

}  // namespace

TEST(GoldApp, LevelsOneToFiveThenHomeLeaveTheMainLevelWhereItWas) {
    tb::TempDir dir("tipbox-gold-app");
    const std::string data = dir.file("data");
    // The main game is on level 3.
    ASSERT_EQ(
        tb::runTipbox(dir, {"--headless", "--data-dir", data, "--level", "3", "--frames", "2"})
            .exitCode,
        0);
    // The solutions the tools' solver gives for tile-list levels 1 to 5.
    std::string script;
    for (const char* moves : {"RR", "RRDD", "RDDR", "DRRD", "RRDDLL"})
        script += std::string(moves) + "; wait 3; tap NextLevelBtn; wait 2.5; ";
    script += "tap BackToMainBtn; wait 1";
    tb::TipboxRun r = tb::runTipbox(
        dir, {"--headless", "--scene", "gold", "--data-dir", data, "--trace", "--script", script});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    auto passes = Events(r.out, "pass");
    ASSERT_EQ(passes.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(passes[static_cast<std::size_t>(i)]["level"], i + 1);

    auto loads = Events(r.out, "level_loaded");
    ASSERT_EQ(loads.size(), 7u);  // gold 1 to 6, then the main game's
    EXPECT_EQ(loads[5]["level"], 6);
    EXPECT_EQ(loads[6]["level"], 3);
    auto scenes = Events(r.out, "scene_loaded");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0]["scene"], "Main");

    // Gold is paid five times and the main game's level is never written.
    int paid = 0;
    for (const auto& w : Events(r.out, "store_write")) {
        EXPECT_NE(w["key"], "UIShowLevelCount");
        if (w["key"] == "GoldCount") paid = w["value"];
    }
    EXPECT_GE(paid, 500);
    EXPECT_LE(paid, 950);
}

TEST(GoldApp, TheSceneOptionTakesMainOrGoldOnly) {
    tb::TempDir dir("tipbox-gold-app");
    tb::TipboxRun r = tb::runTipbox(dir, {"--headless", "--scene", "silver"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--scene"), std::string::npos) << r.err;
}
