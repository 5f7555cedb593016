/*
 * Draws one tool's icon on the home grid and decides what a tap on it does. Building adds the
 * remote icon with a themed placeholder carrying the tool's name; a type 2 tool also gets a mask
 * with a progress ring and play mark, plus a download-state subscription. The update badge and a
 * transparent button on top complete the icon. A tap gathers the tool's and the device's present
 * state into a TapInput, tapDecision maps it to a Tap without side effects, and perform carries it
 * out. Prompt answers return through alertViewClickedButtonAtIndex, keyed by the prompt's tag, and
 * notifications redraw the mask, ring and badge from localToolState.
 */
#include "tools/grid/K6ToolView.h"

#include <cmath>
#include <map>
#include <tuple>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVFoundation/ZVVersionUtil.h"
#include "api/RunInfo.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Text.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/TextLayout.h"
#include "pf/runtime/Notification.h"
#include "pf/ui/Screen.h"
#include "tools/JVDB_Tool.h"
#include "tools/JVToolManager.h"
#include "tools/JVToolWebViewController.h"
#include "ui/K6ToolListViewDelegate.h"
#include "ui/RemoteImage.h"
#include "ui/JVRouter.h"
#include "ui/Theme.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"
#include "ui/ZVSimpleHUD.h"
#ifdef K5_HAS_RECORD_RING
#include "compose/input/JVRecordProgressView.h"
#endif

namespace {

// A cache of pictures for the theme in use: emptied when the theme has changed since it was filled.
template <class Cache>
Cache& forCurrentTheme(Cache& cache, std::string& cacheTheme) {
    // The current theme's id is compared with the one recorded when the cache was last used; any
    // difference empties the whole cache first, so no picture from an earlier theme is returned.
    auto theme = ScreenServices::currentThemeManager().currentTheme();
    const std::string themeId = theme ? theme->themeId() : "";
    if (themeId != cacheTheme) {
        cache.clear();
        cacheTheme = themeId;
    }
    return cache;
}

// A grid draws the same few themed pictures for every icon; each is read once per theme.
pf::Ref<pf::Image> themed(const std::string& name) {
    // Function statics shared by every K6ToolView; whatever imageWithFileName returns is stored
    // and not asked for again until the theme changes.
    static std::map<std::string, pf::Ref<pf::Image>> pictures;
    static std::string picturesTheme;
    auto& cache = forCurrentTheme(pictures, picturesTheme);
    auto it = cache.find(name);
    if (it == cache.end()) it = cache.emplace(name, CustomDir::imageWithFileName(name)).first;
    return it->second;
}

bool isOneOf(int32_t state, std::initializer_list<int32_t> states) {
    for (int32_t s : states)
        if (state == s) return true;
    return false;
}

}  // namespace

// ---- The tap ------------------------------------------------------------------------------------

K6ToolView::Tap K6ToolView::transferDecision(const TapInput& in, bool upgrade) {
    // No network always wins. On cellular the prompt's wording says upgrade when states 20, 22 or
    // 23, or a new version, meet an earlier package on disk. Any other reachability acts at once,
    // and the flag picks upgrade or download.
    switch (in.network) {
        case pf::Reachability::NotReachable: return Tap::NoNetwork;
        case pf::Reachability::ReachableViaWWAN: {
            bool upgradeForm = (isOneOf(in.state, {20, 22, 23}) || in.hasNewVersion) && in.earlierPackage;
            return upgradeForm ? Tap::CellularUpgradePrompt : Tap::CellularDownloadPrompt;
        }
        default: return upgrade ? Tap::Upgrade : Tap::Download;
    }
}

// The checks run in order, so client version, login, withdrawal and type all come before the
// package state; a withdrawn tool never reaches a download. Only type 2 has package states.
K6ToolView::Tap K6ToolView::tapDecision(const TapInput& in) {
    if (ZVVersionUtil::compare(in.appVersion, in.minClientVer) < 0) return Tap::ClientTooOld;
    if (in.loginType == 1 && in.guest) return Tap::Login;
    if (in.offline) return Tap::Withdrawn;
    if (in.type == 1 || in.type == 3) return Tap::Open;
    if (in.type != 2) return Tap::UnknownType;
    switch (in.state) {
        case 0:
            // An installed tool with a newer version asks to update, unless the client is at least
            // kUpgradeClientVersion and offline: a new client with no network opens the old
            // package.
            if (in.hasNewVersion && in.earlierPackage) {
                bool ask = ZVVersionUtil::compare(in.appVersion, kUpgradeClientVersion) < 0 ||
                           in.network != pf::Reachability::NotReachable;
                return ask ? Tap::UpdatePrompt : Tap::OpenInstalledFolder;
            }
            // Without an update, an existing package folder opens and a missing one asks to
            // download.
            return in.packageFolderExists ? Tap::Open : Tap::DownloadPrompt;
        case 1: return Tap::DownloadPrompt;
        case 2:
        // States 2 and 21 are those build and the redraw show with the ring running, so a tap
        // pauses.
        case 21: return Tap::Pause;
        case 3:
        // States 3 and 4 go on with a download and 22 and 23 with an upgrade, each through the
        // network check.
        case 4: return transferDecision(in, false);
        case 20: return Tap::UpdatePrompt;
        case 22:
        case 23: return transferDecision(in, true);
        default: return Tap::Nothing;
    }
}

// Code 1 is used for no network, 2 for a download failure (state 4), 3 for an update failure
// (state 23); any other code shows the unknown-error title.
std::string K6ToolView::errorHudTitle(int32_t code) {
    switch (code) {
        case 1: return "网络不给力，请稍后再试";
        case 2: return "下载失败，请稍后再试";
        case 3: return "更新失败, 请稍后再试";
        default: return "未知错误";
    }
}

// ---- Building ------------------------------------------------------------------------------------

K6ToolView::K6ToolView(const pf::Rect& frame, const pf::Ref<JVTool>& tool,
                       const pf::Ref<pf::NavigationController>& navigation)
    : pf::View(frame), tool_(tool), navigation_(navigation) {}

pf::Ref<K6ToolView> K6ToolView::initWithFrame(const pf::Rect& frame, const pf::Ref<JVTool>& tool,
                                              const pf::Ref<pf::NavigationController>& navigation) {
    // The constructor only stores the tool and navigation; build adds the subviews once the view
    // is owned by a Ref.
    auto view = pf::make<K6ToolView>(frame, tool, navigation);
    view->build();
    return view;
}

void K6ToolView::build() {
    // The starting state is kept so the first notification can compare against it in the paused
    // branch.
    oldLocalToolState_ = tool_->localToolState();
    setBackgroundColor(pf::Color::clear());
    const pf::Size size = bounds().size;
    iconView_ = pf::make<pf::ImageView>(bounds());
    // The placeholder is drawn at the view's own size with the tool's name on it.
    RemoteImage::setSizedImageWithUrl(iconView_, tool_->imageUrlK6Tool(), size,
                                      toolDefaultImageWithToolName(tool_->nameK6Tool(), size));
    addSubview(iconView_);
    // Only type 2 gets the mask, ring, play mark and notifications; for other types the hide calls
    // below find no tagged views and do nothing.
    if (tool_->type() == 2) {
        addDownloadStateView();
        addNotification();
    }
    // States 0, 1 and 20 hide the mask and play mark; every other state shows them.
    setDownloadStateViewHidden(isOneOf(tool_->localToolState(), {0, 1, 20}));
    // The play mark says the download waits for a tap: a running download or unpacking shows its
    // ring alone, as a redraw for those states does.
    if (isOneOf(tool_->localToolState(), {2, 21, 30})) setPlayImageViewHidden(true);
    // The badge needs both a new version and the earlier package folder still on disk; the first
    // state notification removes it.
    if (tool_->hasNewVersion() && isExistingOfPreVersion()) {
        auto badge = pf::make<pf::ImageView>(pf::Rect(size.width - 31, size.height - 31, 31, 31));
        badge->setImage(themed("main_tool_update"));
        badge->setTag(kUpdateBadgeTag);
        addSubview(badge);
    }
    // Added last so it covers the icon, mask and badge and takes every tap.
    button_ = pf::make<pf::Button>(bounds());
    button_->setBackgroundColor(pf::Color::clear());
    button_->setBackgroundImage(themed("main_tool_icon_prs"), pf::Control::StateHighlighted);
    button_->addTarget(pf::Action(self<K6ToolView>(), &K6ToolView::toolsButtonPressed), pf::Control::TouchUpInside);
    addSubview(button_);
}

K6ToolView::~K6ToolView() = default;

pf::Ref<pf::Image> K6ToolView::toolDefaultImageWithToolName(const std::string& name, pf::Size size) {
    // A null or zero-width default picture gives no placeholder; an empty name gives the bare
    // default picture.
    auto image = themed("main_tool_icon_default");
    if (!image || image->size().width <= 0) return nullptr;
    if (name.empty()) return image;
    // The grid is built again with each answer of the home screen; a tool's named picture is drawn
    // once a theme and size.
    static std::map<std::tuple<std::string, float, float>, pf::Ref<pf::Image>> drawn;
    static std::string drawnTheme;
    // Keyed by name and size, so one name at two sizes is drawn twice; operator[] inserts an empty
    // entry, which the next line fills.
    auto& named = forCurrentTheme(drawn, drawnTheme)[std::make_tuple(name, size.width, size.height)];
    if (!named) named = drawToolName(image, name, size);
    return named;
}

pf::Ref<pf::Image> K6ToolView::drawToolName(const pf::Ref<pf::Image>& image, const std::string& name, pf::Size size) {
    auto ctx = pf::GraphicsContext::imageContext(size, pf::Screen::main().scale());
    ctx->drawImage(*image, pf::Rect(0, 0, size.width, size.height));
    auto& theme = currentThemeManager();
    const pf::Font font = theme.getFontWithIdentifier("kMainToolNameSize");
    // At most two lines, centred in the name's rectangle; laid out once, for its height and to draw.
    const pf::Rect box(5, (size.height - 60) / 2, size.width - 10, 60);
    pf::ParagraphStyle centred;
    centred.lineBreakMode = pf::LineBreakMode::WordWrap;
    centred.alignment = pf::TextAlignment::Center;
    auto layout = pf::TextLayout::create(
        pf::AttributedString(
            name, {.font = font, .color = theme.getColorDicWithKey("kMainToolNameColor"), .paragraphStyle = centred}),
        box.size.width, pf::TextLayout::kUnbounded, 2);
    const float textHeight = std::ceil(layout->suggestedSize().height);
    layout->draw(*ctx, {box.origin.x, box.origin.y + (box.size.height - textHeight) / 2});
    return pf::GraphicsContext::takeImage(std::move(ctx));
}

void K6ToolView::addNotification() {
    // Earlier observers and pending delayed blocks are dropped, so calling this again does not
    // redraw twice per notification.
    lifetime_.clear();
    tool_->observerDownloadState();
    // Listens to every sender; updateToolState drops notifications about other tools.
    lifetime_.observe(JVTool::kDownloadCellStateNotification, {},
                      [this](const pf::Notification& n) { updateToolState(n); });
}

void K6ToolView::addDownloadStateView() {
    const pf::Size size = bounds().size;
    auto mask = pf::make<pf::ImageView>(bounds());
    mask->setImage(themed("main_tool_update_mask"));
    mask->setTag(kStateViewTag);
    auto& theme = themeManager();
    const pf::Point position(size.width / 2 - kRingRadius, size.height / 2 - kRingRadius);
#ifdef K5_HAS_RECORD_RING
    ring_ = JVRecordProgressView::initWithPosition(position, kRingRadius, kRingInnerRadius,
                                                   theme.getColorDicWithKey("kToolsDownloadProcessDarkColor"),
                                                   theme.getColorDicWithKey("kToolsDownloadProcessLightColor"));
#else
    ring_ = pf::make<pf::View>(pf::Rect(position.x, position.y, kRingRadius * 2, kRingRadius * 2));
    (void)theme;
#endif
    ring_->setBackgroundColor(pf::Color::clear());
    ring_->setTag(kRingTag);
    mask->addSubview(ring_);
    // The ring starts at the tool's present progress, so a grid rebuilt mid-download shows how far
    // it has got.
    setRingProgress(tool_->progress());
    addSubview(mask);
    auto play = pf::make<pf::ImageView>(pf::Rect(size.width / 2 - 4, size.height / 2 - 5, 11, 11));
    play->setImage(themed("tool_icon_play"));
    play->setBackgroundColor(pf::Color::clear());
    play->setTag(kPlayMarkTag);
    addSubview(play);
}

void K6ToolView::setRingProgress(float progress) {
    // Stored even without the record ring, so ringProgress reports the last value either way.
    ringProgress_ = progress;
#ifdef K5_HAS_RECORD_RING
    if (auto ring = std::dynamic_pointer_cast<JVRecordProgressView>(ring_)) ring->setProgress(progress);
#endif
}

float K6ToolView::ringProgress() const { return ringProgress_; }

pf::Ref<pf::View> K6ToolView::stateView() { return viewWithTag(kStateViewTag); }

// Hides or shows both the mask and the play mark; setPlayImageViewHidden touches only the mark.
void K6ToolView::setDownloadStateViewHidden(bool hidden) {
    if (auto v = viewWithTag(kStateViewTag)) v->setHidden(hidden);
    if (auto v = viewWithTag(kPlayMarkTag)) v->setHidden(hidden);
}

void K6ToolView::setPlayImageViewHidden(bool hidden) {
    if (auto v = viewWithTag(kPlayMarkTag)) v->setHidden(hidden);
}

// ---- Redraw --------------------------------------------------------------------------------------

void K6ToolView::updateToolState(const pf::Notification& notification) {
    if (notification.object().asObject() != tool_) return;
    // Each notification first shows the mask and drops the badge; the cases below hide parts
    // again.
    if (auto v = stateView()) v->setHidden(false);
    if (auto badge = viewWithTag(kUpdateBadgeTag)) badge->removeFromSuperview();
    const int32_t state = tool_->localToolState();
    switch (state) {
        case 0: setDownloadStateViewHidden(true); break;
        case 2:
        case 21:
        case 30:
            setPlayImageViewHidden(true);
            setRingProgress(tool_->progress());
            break;
        case 3:
        case 22:
            setPlayImageViewHidden(false);
            // A pause that began from the installed state while a new version exists hides the
            // mask again.
            if (tool_->hasNewVersion() && oldLocalToolState_ == 0) setDownloadStateViewHidden(true);
            break;
        case 4:
            // The error HUD waits kErrorHudDelay through lifetime_, so clearing lifetime_ cancels
            // it. An unzip failure also resets the mask and the ring.
            lifetime_.performAfterDelay(kErrorHudDelay, [this] { alertDownloadError(2); });
            if (pf::Value(notification.userInfo())["isUnzipResult"].boolValue()) {
                setDownloadStateViewHidden(true);
                setRingProgress(0);
            }
            break;
        case 23: lifetime_.performAfterDelay(kErrorHudDelay, [this] { alertDownloadError(3); }); break;
        default: break;
    }
    // Stored after the switch, so the paused branch compares against the previous state.
    oldLocalToolState_ = state;
}

// ---- Tap ---------------------------------------------------------------------------------------

K6ToolView::TapInput K6ToolView::currentTapInput() const {
    TapInput in;
    in.type = tool_->type();
    in.state = tool_->localToolState();
    in.hasNewVersion = tool_->hasNewVersion();
    // Package checks run only for type 2; other types leave both false without database or file
    // lookups.
    in.earlierPackage = in.type == 2 && isExistingOfPreVersion();
    in.packageFolderExists =
        in.type == 2 && JVToolManager::instance()->isDirExistForUrlFile(tool_->actUrl(), tool_->toolId());
    in.network = pf::Reachability::shared().currentStatus();
    in.guest = runInfo().isGuestUser();
    in.appVersion = pf::Bundle::main().bundleVersion();
    in.minClientVer = tool_->minClientVer();
    in.loginType = tool_->loginType();
    in.offline = tool_->offline();
    return in;
}

void K6ToolView::toolsButtonPressed() { perform(tapDecision(currentTapInput())); }

// The size string is read as bytes: 5242880 gives 5.0, shown as "5.0MB".
double K6ToolView::sizeInMB() const { return pf::stringDoubleValue(tool_->size()) / 1048576.0; }

void K6ToolView::perform(Tap tap) {
    auto nav = navigation_.lock();
    switch (tap) {
        case Tap::ClientTooOld: {
            prompt_ = pf::make<pf::AlertView>("", "客户端版本过低，请升级客户端再使用。",
                                              pf::Weak<pf::AlertViewDelegate>(), std::string("确定"));
            prompt_->show();
            break;
        }
        case Tap::Login: login(); break;
        case Tap::Withdrawn:
            prompt_ =
                pf::make<pf::AlertView>("", "该工具已暂停服务", pf::Weak<pf::AlertViewDelegate>(), std::string("确定"));
            prompt_->show();
            break;
        case Tap::Open: JVToolWebViewController::openTool(tool_, nav); break;
        case Tap::OpenInstalledFolder: openInstalledFolder(); break;
        case Tap::UpdatePrompt:
            showPrompt(kUpdatePromptTag, "更新数据包",
                       pf::format("有新的卡牌数据包(%.1fMB)，是否立即更新？", sizeInMB()), "使用旧版本", "更新");
            break;
        case Tap::DownloadPrompt:
            showPrompt(
                kDownloadPromptTag, "下载数据包",
                pf::format("《%s》需要下载数据包才能使用(%.1fMB)，是否下载？", tool_->name().c_str(), sizeInMB()),
                "取消", "下载");
            break;
        case Tap::Pause: JVToolManager::instance()->pauseDownloadTool(tool_); break;
        case Tap::Download: download(); break;
        case Tap::Upgrade: upgrade(); break;
        case Tap::CellularDownloadPrompt:
            showPrompt(kCellularPromptTag, "", "使用2G/3G会产生流量费，继续下载?", "取消", "继续下载");
            break;
        case Tap::CellularUpgradePrompt:
            showPrompt(kCellularPromptTag, "", "使用2G/3G会产生流量费，继续更新?", "取消", "继续更新");
            break;
        case Tap::NoNetwork: lifetime_.performAfterDelay(kErrorHudDelay, [this] { alertDownloadError(1); }); break;
        case Tap::Nothing: ZVLogInfo("其他状态点击底部按钮什么都不用做"); break;
        case Tap::UnknownType: ZVLogInfo("未知工具类型"); break;
    }
}

void K6ToolView::showPrompt(int64_t tag, const std::string& title, const std::string& message,
                            const std::string& cancel, const std::string& other) {
    // The view is the alert's delegate, so the answer reaches alertViewClickedButtonAtIndex, where
    // the tag picks the branch; prompt_ holds the alert.
    prompt_ = pf::make<pf::AlertView>(title, message, self<K6ToolView>(), cancel, std::vector<std::string>{other});
    prompt_->setTag(tag);
    prompt_->show();
}

void K6ToolView::download() { JVToolManager::instance()->downloadToolWithId(tool_->toolId(), tool_->actUrl()); }

void K6ToolView::upgrade() { JVToolManager::instance()->upgradeTool(tool_); }

void K6ToolView::openInstalledFolder() {
    std::string path;
    if (!isExistingOfPreVersion(&path)) {
        ZVLogInfo("该工具目录不存在");
        return;
    }
    JVToolWebViewController::openTool(tool_, path, std::nullopt, std::nullopt, navigation_.lock());
}

// Reachability is checked again when the prompt is answered. Anything but a plain download (no
// network, cellular) is carried out here as its own Tap and the caller gets false.
bool K6ToolView::readyToDownLoad() {
    TapInput in = currentTapInput();
    Tap tap = transferDecision(in, false);
    if (tap == Tap::Download) return true;
    perform(tap);
    return false;
}

bool K6ToolView::isHasNetwork() const {
    return pf::Reachability::shared().currentStatus() != pf::Reachability::NotReachable;
}

bool K6ToolView::isExistingOfPreVersion(std::string* path) const {
    // False without a stored record, with an empty or unsafe folder name, or with the folder
    // missing; path is filled once the name passes, even if the folder is missing.
    auto record = JVDB_Tool::instance()->getLocalTool(tool_->toolId());
    if (!record || record->path().empty()) return false;
    // The stored folder name is ours, but it is checked before it becomes a path all the same.
    if (!pf::isSafePathComponent(record->path())) return false;
    const std::string full = pf::format("%s/%s", JVToolManager::rootDir().c_str(), record->path().c_str());
    if (path) *path = full;
    return pf::FileManager::exists(full);
}

void K6ToolView::alertDownloadError(int32_t code) { ZVSimpleHUD::showWithTitle(errorHudTitle(code), ""); }

void K6ToolView::login() {
    auto nav = navigation_.lock();
    if (!nav) return;
    // The top controller, when it is a list-view delegate, is told of the presentation before the
    // login screen opens modally.
    if (auto presenting = std::dynamic_pointer_cast<K6ToolListViewDelegate>(nav->topViewController()))
        presenting->setIsPresenting();
    pf::Dictionary parameters{{"toFirstPageWhenLogined", false}, {"forceLogin", false}};
    JVRouter::shared()->openScreen("JVLoginViewController", parameters, nav, JVRouter::Presentation::Modal);
}

void K6ToolView::alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) {
    // The cancel button is recognised by the alert's own cancel index.
    const bool cancel = index == alert.cancelButtonIndex();
    switch (alert.tag()) {
        case kDownloadPromptTag:
            if (!cancel && readyToDownLoad()) download();
            break;
        case kCellularPromptTag: {
            if (cancel) break;
            const int32_t state = tool_->localToolState();
            // After a cellular confirm, state 0 upgrades when a new version meets an earlier
            // package and downloads otherwise; 1, 3 and 4 download; 20, 22 and 23 upgrade; other
            // states do nothing.
            if (state == 0) {
                if (tool_->hasNewVersion() && isExistingOfPreVersion()) upgrade();
                else download();
            } else if (isOneOf(state, {1, 3, 4})) {
                download();
            } else if (isOneOf(state, {20, 22, 23})) {
                upgrade();
            }
            break;
        }
        case kUpdatePromptTag:
            // Cancelling the update prompt opens the old package; confirming upgrades after the
            // network check.
            if (cancel) openInstalledFolder();
            else if (readyToDownLoad()) upgrade();
            break;
        default: break;
    }
}
