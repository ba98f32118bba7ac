// The social kit of the page: a shared link goes to the browser's own share sheet where it has
// one (phones), else to the clipboard with the desktop kit's "Link copied" notice.
#pragma once

#include <functional>
#include <string>

#include "kits/share_social.h"

namespace tb {

class WebSocial : public ClipboardSocial {
  public:
    WebSocial();
    ~WebSocial() override;

    void detach() override;
    void shareLink(const std::string& url, const std::string& title, const std::string& description,
                   const std::string& photoUrl,
                   std::function<void(const ShareResult&)> done) override;

    // How many times the browser's share sheet was offered.
    int sheetsOffered() const { return sheets_; }

    // The sheet's answer, from the page (0 shared, 1 cancelled, 2 failed).
    static void finish(int request, int outcome);

  private:
    int sheets_ = 0;
};

}  // namespace tb
