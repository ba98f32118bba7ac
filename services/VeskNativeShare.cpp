// The native bridge's single instance, its placeholder requests and its entry points.
#include "services/VeskNativeShare.h"

#include "platform/log.h"

using namespace tb;

// Keeps one bridge object alive across scene loads and turns each reported result into an event.
// Share results pass their text on to the subscribers unchanged, while store and review results
// put the text in the log and send a fixed word instead. The request methods at most write a log
// line, so they raise no event themselves.
void VeskNativeShare::onCreate() {
    if (Instance && Instance != this) {
        // The first instance wins. Returning here stops the duplicate from replacing it or being
        // kept across loads.
        world().destroy(gameObject());
        return;
    }
    Instance = this;
    gameObject().setKeepAcrossLoads(true);
}

void VeskNativeShare::onDestroy() {
    // A destroyed duplicate must not clear the pointer to the survivor.
    if (Instance == this) Instance = nullptr;
}

void VeskNativeShare::NativeShare(const std::string&, const std::shared_ptr<Texture>&) {
    world().log().info("NativeShare");
}

void VeskNativeShare::ShowAppStoreReview() {
    world().log().info("Native Open AppStore");
}

void VeskNativeShare::OpenAppStore(const std::string&) {}

void VeskNativeShare::OnNativeShareSuccess(const std::string& result) {
    onShareSuccess.invoke(result);
}

void VeskNativeShare::OnNativeShareCancel(const std::string& result) {
    onShareCancel.invoke(result);
}

void VeskNativeShare::OnOpenAppStoreSuccess(const std::string& result) {
    world().log().info("Success: " + result);
    onOpenAppStore.invoke("Success");
}

void VeskNativeShare::OnOpenAppStoreFinished(const std::string& result) {
    world().log().info("Finished: " + result);
    onOpenAppStore.invoke("Finished");
}

void VeskNativeShare::OnOpenAppStoreSuccessURL(const std::string& result) {
    world().log().info("Success: " + result);
    // A word of its own lets subscribers tell this from the plain "Success" above.
    onOpenAppStore.invoke("Success on url");
}

void VeskNativeShare::OnOpenAppStoreFailed(const std::string& result) {
    world().log().info("Failed: " + result);
    onOpenAppStore.invoke("Failed");
}

void VeskNativeShare::OnShowReviewSuccess(const std::string& result) {
    world().log().info("Success: " + result);
    onShowReview.invoke("Success");
}

void VeskNativeShare::OnShowReviewFailed(const std::string& result) {
    world().log().info("Failed: " + result);
    onShowReview.invoke("Failed");
}

void VeskNativeShare::OnShowReviewReject(const std::string& result) {
    world().log().info("Reject: " + result);
    onShowReview.invoke("Reject");
}
