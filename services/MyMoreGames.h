// The more-games panel: nine promoted apps, each slot opening its store page, the package
// identifiers given by the remote settings; and the "NO.k" label of each slot.
#pragma once

#include <string>

#include "platform/event.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "services/MoreGamesPanel.h"

class MyMoreGames : public tb::Component {
  public:
    // Setting keys: the store link's prefix, each slot's initial identifier (the slot's field
    // name) and the identifier a defaults response of the remote settings applies.
    static constexpr const char* kStorePartUrlKey = "storePartURL";
    static std::string DefaultsKey(const char* field);  // "cadrelID" -> "defaultsCadrelID"

    std::string storePartURL;
    std::string cadrelID, dunmoID, elvotID, fennicID, gorvinID, hestleID, iskarID, ambrelID,
        briskoID;

    // The panel, handed over by content before creation; its taps are the operations below.
    void AttachPanel(MoreGamesPanel& panel);
    // Whether the panel is up (a tap on the more-games button opens it only where allowed).
    bool PanelShown() const { return panel_->Shown(); }

    void onCreate() override;

    void ShowMoreGamesUI();
    void OnClickCloseMoreGamesBtn();
    void OnClickAmbrelBtn();
    void OnClickBriskoBtn();
    void OnClickCadrelBtn();
    void OnClickDunmoBtn();
    void OnClickElvotBtn();
    void OnClickFennicBtn();
    void OnClickGorvinBtn();
    void OnClickHestleBtn();
    void OnClickIskarBtn();
    void OnClickSlot(int slot);  // a slot of the panel, 0 to kSlotCount - 1, as its button

    // What a defaults response of the remote settings sets (the deployment's second set).
    void ApplyBuiltInDefaults();

  private:
    void OpenSlot(const std::string& id);

    NoMoreGamesPanel noPanel_;
    MoreGamesPanel* panel_ = &noPanel_;
    tb::Subscription slot_, close_;
};

// Numbers a slot on screen: "NO." and the position of the label's parent among its siblings.
class MoreGamesIDValue : public tb::Component {
  public:
    tb::Text* idText = nullptr;

    void onCreate() override { SettingID(); }
    void SettingID();
};
