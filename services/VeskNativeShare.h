// The bridge to the native share and store-review layer: its requests are placeholders, and
// each result the native layer reports becomes a log line and a notification.
#pragma once

#include <memory>
#include <string>

#include "platform/event.h"
#include "platform/graphics.h"
#include "platform/scene.h"

class VeskNativeShare : public tb::Component {
  public:
    // Multicast notifications with one text argument.
    using OnShareSuccess = tb::Event<const std::string&>;  // argument: the platform shared to
    using OnShareCancel = tb::Event<const std::string&>;
    using OnNativeEvent = tb::Event<const std::string&>;  // argument: the outcome's word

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
