// One icon of the home tool grid: the tool's picture (its short name drawn on the default icon
// while there is none), and for a package tool the download state: a mask with the progress
// ring, the play mark of a paused download and the update badge. A tap opens the tool, asks to
// download or update its package, pauses or resumes, or says why the tool cannot be used
// (tapDecision); the icon never changes a tool's state itself, it asks the tool manager and
// redraws on "Notification_DownloadCellState". Made by K6ToolListView. Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "model/JVTool.h"
#include "pf/runtime/Lifetime.h"
#include "pf/runtime/Reachability.h"
#include "pf/ui/AlertView.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/View.h"
#include "ui/ScreenServices.h"

namespace pf {
class Notification;
}

class K6ToolView : public pf::View, public pf::AlertViewDelegate, protected ScreenServices {
public:
    static constexpr int64_t kRingTag = 1100;
    static constexpr int64_t kStateViewTag = 1111;
    static constexpr int64_t kPlayMarkTag = 1112;
    static constexpr int64_t kUpdateBadgeTag = 1118;
    static constexpr int64_t kUpdatePromptTag = 1113;
    static constexpr int64_t kCellularPromptTag = 1114;
    static constexpr int64_t kDownloadPromptTag = 1115;
    static constexpr float kRingRadius = 15;
    static constexpr float kRingInnerRadius = 13;
    static constexpr double kErrorHudDelay = 0.5;
    static constexpr const char* kUpgradeClientVersion = "1.4.0";

    // What a tap does.
    enum class Tap {
        ClientTooOld,  // "客户端版本过低，请升级客户端再使用。"
        Login,
        Withdrawn,            // "该工具已暂停服务"
        Open,                 // openTool:inNavController:
        OpenInstalledFolder,  // the earlier package's folder, no prompt
        UpdatePrompt,         // 1113
        DownloadPrompt,       // 1115
        Pause,
        Download,                // downloadToolWithId:url:
        Upgrade,                 // upgradeTool:
        CellularDownloadPrompt,  // 1114, download form
        CellularUpgradePrompt,   // 1114, upgrade form
        NoNetwork,               // the error HUD with code 1, half a second later
        Nothing,                 // unpacking
        UnknownType,
    };
    struct TapInput {
        int32_t type = 0;
        int32_t state = 0;
        bool hasNewVersion = false;
        bool earlierPackage = false;       // isExistingOfPreVersion:
        bool packageFolderExists = false;  // isDirExistForUrlFile:toolId:
        pf::Reachability::Status network = pf::Reachability::ReachableViaWiFi;
        bool guest = false;
        std::string appVersion;
        std::string minClientVer;
        int32_t loginType = 0;
        bool offline = false;
    };
    static Tap tapDecision(const TapInput& input);
    // The network test before a transfer (readyToDownLoad) as a decision: Download/Upgrade on Wi-Fi.
    static Tap transferDecision(const TapInput& input, bool upgrade);
    static std::string errorHudTitle(int32_t code);

    static pf::Ref<K6ToolView> initWithFrame(const pf::Rect& frame, const pf::Ref<JVTool>& tool,
                                             const pf::Ref<pf::NavigationController>& navigation);
    K6ToolView(const pf::Rect& frame, const pf::Ref<JVTool>& tool, const pf::Ref<pf::NavigationController>& navigation);
    ~K6ToolView() override;

    // The default icon with the short name written on it (nothing without the themed image).
    static pf::Ref<pf::Image> toolDefaultImageWithToolName(const std::string& name, pf::Size size);

    void addNotification();
    void addDownloadStateView();
    void setDownloadStateViewHidden(bool hidden);
    void setPlayImageViewHidden(bool hidden);
    void updateToolState(const pf::Notification& notification);
    void toolsButtonPressed();
    void login();
    void alertDownloadError(int32_t code);
    bool isHasNetwork() const;
    bool readyToDownLoad();
    bool isExistingOfPreVersion(std::string* path = nullptr) const;
    void alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) override;

    const pf::Ref<JVTool>& tool() const { return tool_; }
    int32_t oldLocalToolState() const { return oldLocalToolState_; }
    // The ring's fill as drawn.
    float ringProgress() const;
    const pf::Ref<pf::ImageView>& iconView() const { return iconView_; }
    const pf::Ref<pf::Button>& button() const { return button_; }
    // The tap's input as the application stands now.
    TapInput currentTapInput() const;

private:
    static pf::Ref<pf::Image> drawToolName(const pf::Ref<pf::Image>& image, const std::string& name, pf::Size size);
    void build();
    void perform(Tap tap);
    void showPrompt(int64_t tag, const std::string& title, const std::string& message, const std::string& cancel,
                    const std::string& other);
    void download();
    void upgrade();
    void openInstalledFolder();
    void setRingProgress(float progress);
    pf::Ref<pf::View> stateView();
    double sizeInMB() const;

    pf::Ref<JVTool> tool_;
    pf::Weak<pf::NavigationController> navigation_;
    int32_t oldLocalToolState_ = 0;
    pf::Ref<pf::ImageView> iconView_;
    pf::Ref<pf::Button> button_;
    pf::Ref<pf::View> ring_;
    float ringProgress_ = 0;
    pf::Ref<pf::AlertView> prompt_;
    pf::Lifetime lifetime_;
};
