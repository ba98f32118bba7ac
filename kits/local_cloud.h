// The push-messaging and app-analytics kit of this build: dependencies are always in place,
// topic subscriptions and the notification permission are kept, and the analytics settings
// are remembered for the run (nothing leaves the device).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "platform/cloud_messaging.h"

namespace tb {

class LocalCloudMessaging : public CloudMessaging {
  public:
    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override;
    void setMessageReceived(std::function<void(const CloudMessage&)> handler) override {
        messageReceived_ = std::move(handler);
    }
    void setTokenReceived(std::function<void(const std::string&)> handler) override {
        tokenReceived_ = std::move(handler);
    }
    void subscribe(const std::string& topic, std::function<void(const ServiceTask&)> done) override;
    void requestPermission(std::function<void(const ServiceTask&)> done) override;
    bool tokenRegistrationOnInitEnabled() const override { return tokenOnInit_; }
    void setTokenRegistrationOnInitEnabled(bool enabled) override { tokenOnInit_ = enabled; }

    const std::set<std::string>& topics() const { return topics_; }
    bool permissionGranted() const { return permission_; }
    bool hasMessageHandler() const { return static_cast<bool>(messageReceived_); }
    // Hands a message to the game's handler as a push would (tests, tools).
    void deliver(const CloudMessage& message);

  private:
    void finish(std::function<void(const ServiceTask&)> done);

    std::function<void(const CloudMessage&)> messageReceived_;
    std::function<void(const std::string&)> tokenReceived_;
    std::set<std::string> topics_;
    bool permission_ = false;
    bool tokenOnInit_ = true;
};

class LocalAppAnalytics : public AppAnalytics {
  public:
    void setAnalyticsCollectionEnabled(bool enabled) override { collection_ = enabled; }
    void setUserProperty(const std::string& name, const std::string& value) override {
        properties_[name] = value;
    }
    void setUserId(const std::string& id) override { userId_ = id; }
    void setSessionTimeoutSeconds(std::int64_t seconds) override { sessionTimeout_ = seconds; }

    bool collectionEnabled() const { return collection_; }
    const std::map<std::string, std::string>& userProperties() const { return properties_; }
    const std::string& userId() const { return userId_; }
    std::int64_t sessionTimeoutSeconds() const { return sessionTimeout_; }

  private:
    bool collection_ = false;
    std::map<std::string, std::string> properties_;
    std::string userId_;
    std::int64_t sessionTimeout_ = 0;
};

}  // namespace tb
