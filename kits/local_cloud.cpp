// The local push-messaging kit: answers and task ends on the game loop.
#include "kits/local_cloud.h"

#include "platform/scene.h"

namespace tb {

// Answers requests on the device itself: a subscription or the permission is recorded at once, and
// the result reaches the caller's callback through the world's post instead of a direct call.
// Messages take another path, straight from deliver to the stored handler.
void LocalCloudMessaging::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
    if (done && world_) world_->post([done] { done(DependencyStatus::Available); });
}

void LocalCloudMessaging::finish(std::function<void(const ServiceTask&)> done) {
    if (!done || !world_) return;
    // Captures the callback but not this, so the queued answer uses no state of the kit.
    world_->post([done] {
        ServiceTask task;
        task.completed = true;
        done(task);
    });
}

void LocalCloudMessaging::subscribe(const std::string& topic,
                                    std::function<void(const ServiceTask&)> done) {
    // A set, so subscribing twice keeps one topic and still answers.
    topics_.insert(topic);
    finish(std::move(done));
}

void LocalCloudMessaging::requestPermission(std::function<void(const ServiceTask&)> done) {
    permission_ = true;
    finish(std::move(done));
}

void LocalCloudMessaging::deliver(const CloudMessage& message) {
    if (messageReceived_) messageReceived_(message);
}

}  // namespace tb
