// The app-analytics and push-messaging service: dependency check, topics, notification
// permission, message handlers and the analytics settings.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/kit.h"

namespace tb {

// Whether the service's dependencies are in place on this device; 0 means available.
enum class DependencyStatus : int {
    Available = 0,
    UnavailableDisabled = 1,
    UnavailableInvalid = 2,
    UnavailableMissing = 3,
    UnavailablePermission = 4,
    UnavailableUpdateRequired = 5,
    UnavailableUpdating = 6,
    UnavailableOther = 7,
};

inline const char* dependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdateRequired:
            return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    return "Unknown";
}

// One error inside a faulted task; serviceError marks the service's own error type.
struct TaskError {
    bool serviceError = false;
    std::string codeName;
    std::string message;
};

// How an asynchronous request of the service ended.
struct ServiceTask {
    bool cancelled = false;
    bool faulted = false;
    bool completed = false;
    std::vector<TaskError> errors;  // flattened inner errors of a faulted task
};

struct MessageNotification {
    std::string title;
    std::string body;
};

struct CloudMessage {
    MessageNotification notification;
    std::string from;
    std::string link;
    std::map<std::string, std::string> data;
};

// Push messages. The message and token handlers may be called from the kit's own thread;
// everything else arrives on the game loop.
class CloudMessaging : public WorldKit {
  public:
    virtual void checkAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
    virtual void setMessageReceived(std::function<void(const CloudMessage&)> handler) = 0;
    virtual void setTokenReceived(std::function<void(const std::string& token)> handler) = 0;
    virtual void subscribe(const std::string& topic,
                           std::function<void(const ServiceTask&)> done) = 0;
    virtual void requestPermission(std::function<void(const ServiceTask&)> done) = 0;
    virtual bool tokenRegistrationOnInitEnabled() const = 0;
    virtual void setTokenRegistrationOnInitEnabled(bool enabled) = 0;
};

// App analytics settings.
class AppAnalytics : public WorldKit {
  public:
    static constexpr const char* kUserPropertySignUpMethod = "sign_up_method";

    virtual void setAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual void setUserProperty(const std::string& name, const std::string& value) = 0;
    virtual void setUserId(const std::string& id) = 0;
    virtual void setSessionTimeoutSeconds(std::int64_t seconds) = 0;
};

}  // namespace tb
