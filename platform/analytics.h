// The game analytics service: design and ad events, and its remote configuration values.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/event.h"
#include "platform/kit.h"

namespace tb {

enum class AdAction { Request, Loaded, Show, FailedShow, RewardReceived };
enum class AdType { Interstitial, RewardedVideo, Banner };

inline const char* adActionName(AdAction action) {
    switch (action) {
        case AdAction::Request:
            return "Request";
        case AdAction::Loaded:
            return "Loaded";
        case AdAction::Show:
            return "Show";
        case AdAction::FailedShow:
            return "FailedShow";
        case AdAction::RewardReceived:
            return "RewardReceived";
    }
    return "Unknown";
}

inline const char* adTypeName(AdType type) {
    switch (type) {
        case AdType::Interstitial:
            return "Interstitial";
        case AdType::RewardedVideo:
            return "RewardedVideo";
        case AdType::Banner:
            return "Banner";
    }
    return "Unknown";
}

// What happened to a level of the player's own progress: the team's funnel and moves plots.
enum class LevelAction { Start, Pass, Fail };

inline const char* levelActionName(LevelAction action) {
    switch (action) {
        case LevelAction::Start:
            return "start";
        case LevelAction::Pass:
            return "pass";
        case LevelAction::Fail:
            return "fail";
    }
    return "unknown";
}

class GameAnalytics : public WorldKit {
  public:
    virtual void initialize() = 0;
    virtual void designEvent(const std::string& name) = 0;
    virtual void adEvent(AdAction action, AdType type, const std::string& network,
                         const std::string& placement) = 0;
    // A level started, passed (with its moves) or failed; analytics without level lines
    // leave it out.
    virtual void levelEvent(LevelAction /*action*/, int /*level*/, int /*moves*/) {}
    // Raised on the game loop each time fresh remote values have been taken in.
    virtual Event<>& remoteConfigsUpdated() = 0;
    // A remote value as text; none when the key is missing.
    virtual std::optional<std::string> remoteConfigValue(std::string_view key) const = 0;
};

}  // namespace tb
