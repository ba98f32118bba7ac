// A ground tile: its colour reactions to the block, its flip after a pass, editor codes.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/graphics.h"
#include "platform/scene.h"

class CubeSet : public tb::Component {
  public:
    bool hasPassLevel = false;  // flipped for a pass; no longer reacts to the block
    int ID = 1;                 // editor code (0 hidden, 1 shown, 2 start, 3 hole)
    std::shared_ptr<tb::Texture> DefaultTex;
    std::shared_ptr<tb::Texture> passlevelTex;
    std::shared_ptr<tb::Material> myMaterial;  // this tile's own copy, taken at creation

    void onCreate() override;
    void onShow() override;
    void onHide() override;
    void onTriggerBegin(tb::GameObject& other) override;
    void onTriggerEnd(tb::GameObject& other) override;

    void ResetColor();
    void SetID(int id);
    void FlipGround();
    // True when the block stands on this tile (a ray straight up finds the "Player" layer).
    bool HasPlayerUp();

  private:
    // Bumped whenever the colour is set outright, so a pending fade to white gives up.
    std::uint64_t colorGeneration_ = 0;
};
