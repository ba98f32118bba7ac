// The more-games panel's taps, its banner handling and the slot labels.
#include "services/MyMoreGames.h"

#include "flow/shared/MyData.h"
#include "platform/device.h"
#include "platform/settings.h"
#include "presentation/SoundManager.h"
#include "services/Ads.h"
#include "services/MyAds.h"

using namespace tb;

namespace {

// Turns taps on a panel of promoted apps into store links and keeps the panel and the ad banner
// from showing together. The panel's events arrive through the subscriptions made in AttachPanel;
// a slot number is mapped to its own click method, which hands that slot's identifier to OpenSlot.
// The identifiers are filled at creation and can be replaced as a set later, and both passes walk
// one table pairing each setting name with its field. A separate label component numbers the
// slots.
struct SlotField {
    const char* name;
    std::string MyMoreGames::*id;
};

// Each entry carries its own field, so the order here is free and need not match the panel's slot
// numbers.
constexpr SlotField kSlots[9] = {
    {"cadrelID", &MyMoreGames::cadrelID}, {"dunmoID", &MyMoreGames::dunmoID},
    {"elvotID", &MyMoreGames::elvotID},   {"fennicID", &MyMoreGames::fennicID},
    {"gorvinID", &MyMoreGames::gorvinID}, {"hestleID", &MyMoreGames::hestleID},
    {"iskarID", &MyMoreGames::iskarID},   {"ambrelID", &MyMoreGames::ambrelID},
    {"briskoID", &MyMoreGames::briskoID},
};

void playButtonSound() {
    if (SoundManager::instance) SoundManager::instance->PlayBtnSound();
}

}  // namespace

// Only a lowercase ASCII first letter is raised; any other first character is kept, and an empty
// field gives plain "defaults".
std::string MyMoreGames::DefaultsKey(const char* field) {
    std::string f = field;
    if (!f.empty() && f[0] >= 'a' && f[0] <= 'z') f[0] = static_cast<char>(f[0] - 'a' + 'A');
    return "defaults" + f;
}

// The panel is kept by pointer and not owned, so it must outlive its use here.
void MyMoreGames::AttachPanel(MoreGamesPanel& panel) {
    panel_ = &panel;
    close_ = panel.closeTapped.subscribe([this] { OnClickCloseMoreGamesBtn(); });
    slot_ = panel.slotTapped.subscribe([this](int slot) { OnClickSlot(slot); });
}

void MyMoreGames::OnClickSlot(int slot) {
    switch (slot) {
        case MoreGamesPanel::Ambrel:
            OnClickAmbrelBtn();
            break;
        case MoreGamesPanel::Brisko:
            OnClickBriskoBtn();
            break;
        case MoreGamesPanel::Cadrel:
            OnClickCadrelBtn();
            break;
        case MoreGamesPanel::Dunmo:
            OnClickDunmoBtn();
            break;
        case MoreGamesPanel::Elvot:
            OnClickElvotBtn();
            break;
        case MoreGamesPanel::Fennic:
            OnClickFennicBtn();
            break;
        case MoreGamesPanel::Gorvin:
            OnClickGorvinBtn();
            break;
        case MoreGamesPanel::Hestle:
            OnClickHestleBtn();
            break;
        case MoreGamesPanel::Iskar:
            OnClickIskarBtn();
            break;
        default:
            break;  // no such slot
    }
}

void MyMoreGames::onCreate() {
    // The scene may leave the store prefix and the identifiers to the deployment's settings.
    const Settings& settings = world().settings();
    if (storePartURL.empty()) storePartURL = settings.getString(kStorePartUrlKey);
    // Only empty fields are filled, so an identifier the scene has set wins over the settings.
    for (const SlotField& s : kSlots)
        if ((this->*s.id).empty()) this->*s.id = settings.getString(s.name);
}

// Unlike onCreate, this overwrites identifiers already set. A slot without a "defaults..." setting
// falls back to its initial one, and the store prefix is left alone.
void MyMoreGames::ApplyBuiltInDefaults() {
    const Settings& settings = world().settings();
    for (const SlotField& s : kSlots)
        this->*s.id = settings.getString(DefaultsKey(s.name), settings.getString(s.name));
}

// Does nothing unless showMore is on, checked before the banner is hidden so that a refused call
// leaves it up.
void MyMoreGames::ShowMoreGamesUI() {
    MyAds* ads = Ads::instance && Ads::instance->myAds ? Ads::instance->myAds : MyAds::instance;
    if (!ads || !ads->showMore) return;
    if (Ads::instance) Ads::instance->HideBanner();
    panel_->Show();
}

void MyMoreGames::OnClickCloseMoreGamesBtn() {
    playButtonSound();
    panel_->Hide();
    if (Ads::instance) Ads::instance->ShowBanner();
    MyData::ReleaseTouch();
}

void MyMoreGames::OpenSlot(const std::string& id) {
    playButtonSound();
    // The identifier is percent-encoded: a remote value stays inside the link's query.
    world().device().openUrl(storePartURL + MyAds::PercentEncode(id));
}

void MyMoreGames::OnClickAmbrelBtn() {
    OpenSlot(ambrelID);
}
void MyMoreGames::OnClickBriskoBtn() {
    OpenSlot(briskoID);
}
void MyMoreGames::OnClickCadrelBtn() {
    OpenSlot(cadrelID);
}
void MyMoreGames::OnClickDunmoBtn() {
    OpenSlot(dunmoID);
}
void MyMoreGames::OnClickElvotBtn() {
    OpenSlot(elvotID);
}
void MyMoreGames::OnClickFennicBtn() {
    OpenSlot(fennicID);
}
void MyMoreGames::OnClickGorvinBtn() {
    OpenSlot(gorvinID);
}
void MyMoreGames::OnClickHestleBtn() {
    OpenSlot(hestleID);
}
void MyMoreGames::OnClickIskarBtn() {
    OpenSlot(iskarID);
}

void MoreGamesIDValue::SettingID() {
    idText = gameObject().getComponent<Text>();
    if (!idText) return;
    GameObject* parent = gameObject().parent();
    // A parent at sibling index 2 gives "NO.3"; a label without a parent gets "NO.1".
    int position = parent ? parent->siblingIndex() + 1 : 1;
    idText->text = "NO." + std::to_string(position);
}
