// The bridge to the native share and store-review layer: its requests are placeholders, and
// each result the native layer reports becomes a log line and a notification.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics.h"
#include "platform/scene.h"

// A multicast notification with one text argument.
class VeskTextEvent {
  public:
    using Handler = std::function<void(const std::string&)>;
    std::uint64_t add(Handler handler) {
        handlers_.emplace_back(++last_, std::move(handler));
        return last_;
    }
    void remove(std::uint64_t token) {
        std::erase_if(handlers_, [token](const auto& h) { return h.first == token; });
    }
    bool empty() const { return handlers_.empty(); }
    void invoke(const std::string& text) {
        auto handlers = handlers_;  // a listener may remove itself
        for (auto& h : handlers) h.second(text);
    }

  private:
    std::vector<std::pair<std::uint64_t, Handler>> handlers_;
    std::uint64_t last_ = 0;
};

class VeskNativeShare : public tb::Component {
  public:
    using OnShareSuccess = VeskTextEvent;  // argument: the platform shared to
    using OnShareCancel = VeskTextEvent;
    using OnNativeEvent = VeskTextEvent;  // argument: the outcome's word

    static inline VeskNativeShare* Instance = nullptr;

    OnShareSuccess onShareSuccess;
    OnShareCancel onShareCancel;
    OnNativeEvent onOpenAppStore;
    OnNativeEvent onShowReview;

    void onCreate() override;
    void onDestroy() override;

    void NativeShare(const std::string& text, const std::shared_ptr<tb::Texture>& texture);
    void ShowAppStoreReview();
    void OpenAppStore(const std::string& appStoreID);

    void OnNativeShareSuccess(const std::string& result);
    void OnNativeShareCancel(const std::string& result);
    void OnOpenAppStoreSuccess(const std::string& result);
    void OnOpenAppStoreFinished(const std::string& result);
    void OnOpenAppStoreSuccessURL(const std::string& result);
    void OnOpenAppStoreFailed(const std::string& result);
    void OnShowReviewSuccess(const std::string& result);
    void OnShowReviewFailed(const std::string& result);
    void OnShowReviewReject(const std::string& result);
};
