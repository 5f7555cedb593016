// The base of the screens whose cells show rich text (info detail, source, subject and user
// pages, the me screens, the hot-topic list, tool and betting screens). It answers every tap of a
// rich text the same way: a mention, topic or subject opens that page, a picture the full-screen
// viewer (and from there the gallery), an audio clip plays or pauses, a video plays after the
// mobile-network question, a web link opens the in-app browser. It also holds the tool-link flow
// that opens a tool at a page, with its login, install, client-version and package checks.
//
//   class JVSubjectViewController : public JVRichViewController { ... };
//   cell->setRichTextDelegate(screen.get());      // the cell's taps reach the screen
//   handler->setRichNC(navigationController());   // for a screen without a stack of its own
//
// Neighbour screens open through the router by class name. Main thread.
#pragma once

#include <string>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "pf/foundation/Url.h"
#include "pf/ui/AlertView.h"
#include "pf/ui/NavigationController.h"
#include "ui/JVFullscreenImageViewer.h"
#include "ui/JVRichTextHandler.h"
#include "ui/JovaBaseViewController.h"
#include "ui/ZVGalleryViewControllerDelegate.h"

class JVTool;
class JVUser;

class JVRichViewController : public JovaBaseViewController,
                             public JVInfoRichTextDelegate,
                             public JVFullscreenImageViewerDelegate,
                             public ZVGalleryViewControllerDelegate,
                             public pf::AlertViewDelegate {
public:
    static constexpr int64_t kVideoNetworkAlertTag = 1152;
    static constexpr int64_t kClientVersionAlertTag = 1153;
    enum VideoType : int32_t { kVideo = 0, kLive = 1, kRecording = 2 };

    JVRichViewController();
    ~JVRichViewController() override;

    // The stack taps push on when the screen has none of its own.
    pf::Ref<pf::NavigationController> richNC() const { return richNC_.lock(); }
    void setRichNC(const pf::Ref<pf::NavigationController>& nav) { richNC_ = nav; }
    // The screen's own navigation controller, else richNC.
    pf::Ref<pf::NavigationController> navigationTarget() const;

    void swipToPopViewController();

    // ---- Video ---------------------------------------------------------------------------------
    void playVideoWithURL(const pf::Url& url, const std::string& videoId, const pf::Ref<JVUser>& user,
                          int32_t videoType);
    void playVideo();
    const pf::Url& currentVideoURL() const { return currentVideoURL_; }
    const pf::Ref<JVUser>& currentVideoUser() const { return currentVideoUser_; }
    const std::string& currentVideoId() const { return currentVideoId_; }
    int32_t currentVideoType() const { return currentVideoType_; }

    // ---- JVFullscreenImageViewerDelegate, ZVGalleryViewControllerDelegate, alerts -----------------
    void originalImageButtonPressedWithUrl(const pf::Url& url) override;
    void galleryUrlDidDownload(pf::ViewController& gallery, const std::string& url) override;
    void alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) override;

    // ---- JVInfoRichTextDelegate -----------------------------------------------------------------
    void mentionDidSelectWithName(const std::string& name) override;
    void topicDidSelectWithName(const std::string& name) override;
    void subjectDidSelectWithName(const std::string& name) override;
    void videoDidSelectWithURL(const pf::Url& url) override;
    void audioDidSelectWithURL(const pf::Url& url) override;
    void imageDidSelectWithURL(const pf::Url& url) override;
    void linkDidSelectWithURL(const pf::Url& url) override;

    // ---- Tool links -----------------------------------------------------------------------------
    // A link "…tools/#<id>/<page>?<query>": the tool's detail is asked first.
    void toolLinkDidSelectWithURLString(const std::string& link);
    void onToolDetailReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    void goToToolDetail(const pf::Ref<JVTool>& tool);
    // Phases: 0 every check, 1 all but the guest check, 2 from the client version on, 3 and 4
    // only the package folder, 5 and more none.
    void toolLinkDidSelectWithTool(const pf::Ref<JVTool>& tool, const std::string& page, const pf::Dictionary& params,
                                   int32_t phase);
    // True when it stopped the flow to ask about an older client.
    bool needCheckAppVer(const pf::Ref<JVTool>& tool, const std::string& page, const pf::Dictionary& params);
    bool isSyncMyTool() const { return isSyncMyTool_; }

    // A page name a tool may be opened at: letters, digits, "_", ".", "/", "-", and no "..".
    static bool isSafeToolPage(const std::string& page);

private:
    void showAlert(const std::string& message, const std::optional<std::string>& cancel,
                   const std::vector<std::string>& others, int64_t tag);

    pf::Weak<pf::NavigationController> richNC_;
    pf::Url currentVideoURL_;
    pf::Ref<JVUser> currentVideoUser_;
    std::string currentVideoId_;
    int32_t currentVideoType_ = kVideo;
    bool isSyncMyTool_ = false;
    pf::Ref<ZVTaskFacade> syncTask_;
    // What the client-version question continues with.
    pf::Ref<JVTool> pendingTool_;
    std::string pendingPage_;
    pf::Dictionary pendingParams_;
};
