// What the house-ad side may ask of the level sources: the address of the remote level texts
// and their fetch. The main scene's set-up hands the ad manager the controller that does it.
#pragma once

#include <string>

class LevelSourcesLink {
  public:
    // The address the remote level texts come from; empty keeps the shipped ones.
    virtual void SetLevelConfigURL(const std::string& url) = 0;
    // Fetches the level texts from that address (once a run).
    virtual void DownloadLevelConfigTxt() = 0;

  protected:
    ~LevelSourcesLink() = default;
};
