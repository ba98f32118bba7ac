// The social kit of the desktop: starts at once, and a shared link goes to the clipboard with
// a short "Link copied" notice of the kit's own.
#pragma once

#include <functional>
#include <string>

#include "platform/social.h"

namespace tb {

class GameObject;

class ClipboardSocial : public Social {
  public:
    // Puts text on the system clipboard; false when it could not. None: sharing is cancelled.
    using CopyText = std::function<bool(const std::string&)>;
    static constexpr float kNoticeSeconds = 1.5f;

    explicit ClipboardSocial(CopyText copy = {}) : copy_(std::move(copy)) {}
    void setCopyText(CopyText copy) { copy_ = std::move(copy); }

    void detach() override;
    bool isInitialized() const override { return initialized_; }
    void init(std::function<void()> onInit, std::function<void(bool)> onHideGame) override;
    void activateApp() override { ++activations_; }
    void shareLink(const std::string& url, const std::string& title, const std::string& description,
                   const std::string& photoUrl,
                   std::function<void(const ShareResult&)> done) override;

    int activations() const { return activations_; }
    const std::string& lastShared() const { return lastShared_; }
    // The notice while it shows.
    GameObject* notice() const { return notice_; }

  private:
    void showNotice();

    CopyText copy_;
    bool initialized_ = false;
    int activations_ = 0;
    std::string lastShared_;
    GameObject* notice_ = nullptr;
};

}  // namespace tb
