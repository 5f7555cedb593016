#include "detail/JVInfoViewController.h"

#include <algorithm>
#include <cstdio>

#include "Quantaflow/JovaStatManager.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVHTTPEngine/ZVHTTPConnection.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "app/AppStoreScoreInvitor.h"
#include "compose/SendInfosManager.h"
#include "detail/DetailText.h"
#include "detail/blocks/JVInfoBlockCellFactory.h"
#include "detail/rows/JVInfoCFPCells.h"
#include "detail/rows/JVInfoCommentOrRepostCell.h"
#include "detail/rows/JVInfoPraiseCell.h"
#include "detail/rows/JVInfoUserCell.h"
#include "model/AudioItem.h"
#include "model/Comment.h"
#include "model/DiscussInfoBlock.h"
#include "model/ImageItem.h"
#include "model/Info.h"
#include "model/InfoBlock.h"
#include "model/InfoHead.h"
#include "model/InfoSummary.h"
#include "model/JVUser.h"
#include "model/LiveInfoBlock.h"
#include "model/ModelNotifications.h"
#include "model/Praise.h"
#include "model/Resource.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/ActivityIndicatorView.h"
#include "pf/ui/AlertView.h"
#include "pf/ui/Screen.h"
#include "timeline/TimelineTheme.h"
#include "ui/Escaped.h"
#include "ui/JVUI.h"
#include "ui/UINavigationItemJV.h"

namespace {

constexpr int64_t kMoreSheetTag = 0;
constexpr int64_t kDeleteInfoAlertTag = 0;

pf::Ref<pf::TableViewCell> plainCell() {
    auto cell = pf::make<pf::TableViewCell>();
    cell->setSelectionStyle(pf::TableViewCell::SelectionStyle::None);
    cell->setBackgroundColor(pf::Color::clear());
    return cell;
}

}  // namespace

// ---- Layout ---------------------------------------------------------------------------------------------

JVInfoViewController::JVInfoViewController() { createDate_ = pf::Clock::current().now().timeIntervalSince1970(); }

JVInfoViewController::~JVInfoViewController() {
    const auto user = info_ ? info_->user() : nullptr;
    const auto head = info_ ? info_->head() : nullptr;
    const double seconds = pf::Clock::current().now().timeIntervalSince1970() - createDate_;
    JovaStatManager::sharedInstance().logNewsView(user ? user->userId() : std::string(),
                                                  user ? user->nickname() : std::string(), infoId_,
                                                  head ? head->title() : std::string(), int32_t(seconds));
}

void JVInfoViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    const pf::Value p(parameters);
    infoId_ = p["infoId"].stringValue();
    if (p.has("originInfoId")) originInfoId_ = p["originInfoId"].stringValue();
    if (p.has("imageUrl")) imageUrl_ = p["imageUrl"].stringValue();
    fromCover_ = p["fromCover"].boolValue();
    usedInAlbum_ = p["usedInAlbum"].boolValue();
}

void JVInfoViewController::viewDidLoad() {
    JVRichViewController::viewDidLoad();
    // An opened article is one of the conditions of the rating prompt.
    AppStoreScoreInvitor::sharedInstance().triggerEvent(AppStoreScoreInvitor::EnterArticle);
    auto me = self<JVInfoViewController>();
    const pf::Size screen = pf::Screen::main().bounds().size;
    const float height = screen.height - 20 - 44;
    JV::setCustomTitle(*navigationItem(), "正文");
    if (fromCover_) JV::setHomeButtonWithTarget(*navigationItem(), pf::Action(me, &JVInfoViewController::backButtonPressed));
    else JV::setBackButtonWithTarget(*navigationItem(), pf::Action(me, &JVInfoViewController::backButtonPressed));
    if (auto texture = TimelineTheme::image("home_mainBg")) view()->setBackgroundColor(pf::Color::patternWithImage(texture));

    infoTableView_ = pf::make<PullListView>(pf::Rect(0, 0, screen.width, height - JVInfoToolbar::kHeight));
    infoTableView_->setSeparatorStyle(pf::TableView::SeparatorStyle::None);
    infoTableView_->setBackgroundColor(pf::Color::clear());
    infoTableView_->setDataSource(me);
    infoTableView_->setDelegate(me);
    infoTableView_->setPullDelegate(this);
    infoTableView_->setShowHeaderView(false);
    auto footer = pf::make<pf::View>(pf::Rect(0, 0, screen.width, 5));
    footer->setBackgroundColor(pf::Color::clear());
    infoTableView_->setTableFooterView(footer);
    view()->addSubview(infoTableView_);

    toolbarView_ = JVInfoToolbar::create(
        pf::Rect(0, height - JVInfoToolbar::kHeight, screen.width, JVInfoToolbar::kHeight),
        {.comment = pf::Action(me, &JVInfoViewController::commentPressed),
         .repost = pf::Action(me, &JVInfoViewController::repostsPressed),
         .praise = pf::Action(me, &JVInfoViewController::praisePressed),
         .more = pf::Action(me, &JVInfoViewController::moreBtnPressed)});
    view()->addSubview(toolbarView_);
    buildPlaceholders(screen.width, height);
    configView();

    lists_ = pf::make<JVInfoListHandler>(pf::Weak<JVInfoListOwner>(me));
    lists_->attach(infoTableView_, view(), this);
    lists_->startObserving();
    // The lists' requests and observers end with the screen's.
    lifetime().onClear([lists = pf::Weak<JVInfoListHandler>(lists_)] {
        if (auto l = lists.lock()) l->stop();
    });
    lifetime().observe(pf::Action(me, &JVInfoViewController::voteDidChange), kNotificationVoteChange);
    lifetime().observe(pf::Action(me, &JVInfoViewController::remindDidChange), kNotificationLiveSettingChange);
}

void JVInfoViewController::buildPlaceholders(float width, float height) {
    auto me = self<JVInfoViewController>();
    // The loading and failed placeholders over the content.
    loadingView_ = pf::make<pf::View>(pf::Rect(0, 0, width, height));
    auto indicator = pf::make<pf::ActivityIndicatorView>(pf::ActivityIndicatorView::Style::Gray);
    indicator->setFrame(pf::Rect(width / 2 - 50, height / 2 - 10, 20, 20));
    indicator->setTag(449);
    auto loadingLabel = pf::make<pf::Label>(pf::Rect(width / 2 - 25, height / 2 - 10, 120, 20));
    loadingLabel->setTag(12);
    loadingLabel->setText("正在加载...");
    loadingView_->addSubview(indicator);
    loadingView_->addSubview(loadingLabel);
    loadFailedView_ = pf::make<pf::View>(pf::Rect(0, 0, width, height));
    failedLabel_ = pf::make<pf::Label>(pf::Rect(15, height / 2 - 30, width - 30, 22));
    failedLabel_->setText("网络不给力，加载失败");
    failedLabel_->setTextAlignment(pf::TextAlignment::Center);
    reloadButton_ = pf::make<pf::Button>(pf::Rect(width / 2 - 60, height / 2, 120, 30));
    reloadButton_->setTitle("点击重新加载", pf::Control::StateNormal);
    reloadButton_->addTarget(pf::Action(me, &JVInfoViewController::reloadButtonPressed), pf::Control::TouchUpInside);
    loadFailedView_->addSubview(failedLabel_);
    loadFailedView_->addSubview(reloadButton_);
    loadFailedView_->setHidden(true);
    view()->addSubview(loadingView_);
    view()->addSubview(loadFailedView_);
}

void JVInfoViewController::setLoadingViewHidden(bool hidden) {
    loadingView_->setHidden(hidden);
    // A hidden spinner keeps no timer running.
    if (auto indicator = pf::cast<pf::ActivityIndicatorView>(loadingView_->viewWithTag(449))) {
        if (hidden) indicator->stopAnimating();
        else indicator->startAnimating();
    }
}

void JVInfoViewController::configView() {
    if (auto indicator = pf::cast<pf::ActivityIndicatorView>(loadingView_->viewWithTag(449)))
        indicator->setColor(TimelineTheme::color("kLoaderColor"));
    auto loadingLabel = pf::cast<pf::Label>(loadingView_->viewWithTag(12));
    for (const auto& label : {loadingLabel, failedLabel_}) {
        if (!label) continue;
        label->setBackgroundColor(pf::Color::clear());
        TimelineTheme::colorLabel(*label, "kPublicNotificationTextColor");
        label->setFont(TimelineTheme::font("kPublicNotificationTextSize"));
    }
    TimelineTheme::colorTitle(*reloadButton_, "kPublicNotificationLinkTextColor");
    TimelineTheme::colorTitle(*reloadButton_, "kPublicNotificationLinkPrsColor", pf::Control::StateHighlighted);
    reloadButton_->titleLabel()->setFont(TimelineTheme::font("kPublicNotificationLinkTextSize"));
}

// ---- Lifecycle ------------------------------------------------------------------------------------------

void JVInfoViewController::viewWillAppear(bool animated) {
    JVRichViewController::viewWillAppear(animated);
    if (userChanged()) {
        // A new user sees the info (its praise state) afresh; the lists stay.
        info_ = nullptr;
        infoSummaryData_ = pf::Value();
        finish(requestInfoTask_);
        finish(requestInfoSummaryDataTask_);
        setUserChanged(false);
        infoTableView_->reloadData();
    }
    startInfoRequests();
    // A deleted info keeps its placeholder: nothing to show, nothing to ask.
    const bool shown = info_ && !info_->isDeleted();
    if (shown) {
        setLoadingViewHidden(true);
        loadFailedView_->setHidden(true);
    }
    infoTableView_->setHidden(!shown);
    toolbarView_->setHidden(!shown);

    toolbarView_->applyTheme();
    updatePraiseButton();
}

void JVInfoViewController::startInfoRequests() {
    auto me = self<JVInfoViewController>();
    if (!requestInfoTask_ && !info_) {
        requestInfoTask_ = lifetime().add(
            dataEngine().requestInfoWithId(infoId_, pf::Action(me, &JVInfoViewController::onRequestInfoResult), {}));
        setLoadingViewHidden(false);
        loadFailedView_->setHidden(true);
    }
    if (!requestInfoSummaryDataTask_ && infoSummaryData_.isNull()) {
        toolbarView_->setWriteEnabled(false);
        requestInfoSummaryDataTask_ = lifetime().add(dataEngine().requestInfoSummaryDataWithId(
            originInfoId_.empty() ? infoId_ : originInfoId_,
            pf::Action(me, &JVInfoViewController::onRequestInfoSummaryDataResult), {}));
    }
}

// ---- Results --------------------------------------------------------------------------------------------

void JVInfoViewController::finish(pf::Ref<ZVTaskFacade>& task) {
    if (task) dataEngine().cancelTask(task);
    task = nullptr;
}

void JVInfoViewController::onRequestInfoResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (result->isSuccess()) {
        info_ = pf::cast<Info>(result->data().asObject());
        if (info_ && info_->isDeleted()) {
            setLoadingViewHidden(true);
            loadFailedView_->setHidden(false);
            failedLabel_->setText("很遗憾, 该资讯已被删除");
            reloadButton_->setHidden(true);
        } else if (info_) {
            layoutFirstSection();
            infoTableView_->setHidden(false);
            setLoadingViewHidden(true);
            setToolbarHidden(false);
            updatePraiseButton();
            infoTableView_->reloadData();
        }
    } else {
        ZVLogWarning("正文页面资讯详情获取失败, infoId:%s, error: %s", infoId_.c_str(), taskErrorText(result).c_str());
        setLoadingViewHidden(true);
        loadFailedView_->setHidden(false);
        if (!result->error() || result->error()->domain() != ZVHTTPConnection::kErrorDomain) {
            failedLabel_->setText("加载失败");
            reloadButton_->setHidden(true);
        }
    }
    finish(requestInfoTask_);
}

void JVInfoViewController::onRequestInfoSummaryDataResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (result->isSuccess()) {
        infoSummaryData_ = result->data();
        toolbarView_->setWriteEnabled(true);
    } else {
        ZVLogWarning("正文页面摘要数据获取失败, infoId:%s, error: %s", infoId_.c_str(), taskErrorText(result).c_str());
    }
    finish(requestInfoSummaryDataTask_);
}

void JVInfoViewController::layoutFirstSection() {
    const auto& head = info_->head();
    const int32_t type = info_->type();
    hasHead_ = head && (!head->imageUrl().empty() || !head->title().empty()) && type != 27 && type != 26;
    const auto& resource = info_->resource();
    hasResource_ = resource && !resource->title().empty() && !resource->desc().empty();
    const uint32_t blocks = info_->blocks() ? uint32_t(info_->blocks()->size()) : 0;
    if (type == 10) firstSectionRowCount_ = 2;
    else if (type == 26 || type == 27) firstSectionRowCount_ = 2 + (hasResource_ ? 1 : 0);
    else firstSectionRowCount_ = 1 + (hasHead_ ? 1 : 0) + blocks + (hasResource_ ? 1 : 0);
    firstSectionHeights_.assign(firstSectionRowCount_, -1.f);
}

bool JVInfoViewController::isResourceRow(int32_t row) const {
    // The last row of section 0 of any info but a discussion, when it has a resource.
    return info_ && hasResource_ && info_->type() != 10 && row > 0 && uint32_t(row) + 1 == firstSectionRowCount_;
}

void JVInfoViewController::onPraiseResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (result->isSuccess() && info_) {
        ZVSimpleHUD::hideAnimated(true);
        info_->setPraised(true);
        auto praise = pf::cast<Praise>(result->data().asObject());
        pf::Dictionary userInfo{{kKeyOfStatus, 1}};
        if (praise) userInfo.set(kKeyOfPraise, pf::Value(pf::Ref<pf::Object>(praise)));
        userInfo.set(kKeyOfOriginalInfoId, infoId_);
        pf::NotificationCenter::defaultCenter().post(kNotificationMyPraiseChange, pf::Value(pf::Ref<pf::Object>(self())),
                                                     userInfo);
        lists_->praiseAdded(praise);
        updatePraiseButton();
    } else if (!result->isSuccess()) {
        ZVLogWarning("正文界面称赞失败, infoId:%s, error:%s", infoId_.c_str(), taskErrorText(result).c_str());
        ZVSimpleHUD::showError(result->error(), "称赞失败, 请稍后再试");
    }
    finish(praiseTask_);
}

void JVInfoViewController::onUnpraiseResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (result->isSuccess() && info_) {
        ZVSimpleHUD::hideAnimated(true);
        info_->setPraised(false);
        pf::Dictionary userInfo{{kKeyOfStatus, 0}, {kKeyOfOriginalInfoId, infoId_}};
        pf::NotificationCenter::defaultCenter().post(kNotificationMyPraiseChange, pf::Value(pf::Ref<pf::Object>(self())),
                                                     userInfo);
        updatePraiseButton();
        lists_->praiseWithdrawn();
    } else if (!result->isSuccess()) {
        ZVLogWarning("正文界面取消称赞失败, infoId:%s, error:%s", infoId_.c_str(), taskErrorText(result).c_str());
        ZVSimpleHUD::showError(result->error(), "取消赞失败, 请稍后再试");
    }
    finish(praiseTask_);
}

void JVInfoViewController::onDeleteInfoResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    // The screen stays alive to the end of this handler, whatever the pop releases.
    auto keep = self<JVInfoViewController>();
    if (result->isSuccess()) {
        backButtonPressed();
        pf::Dictionary userInfo{{kKeyOfStatus, 0}, {kKeyOfDiscussId, infoId_}};
        pf::NotificationCenter::defaultCenter().post(SendInfosManager::kMyDiscussChange, pf::Value(pf::Ref<pf::Object>(keep)),
                                                     userInfo);
        ZVSimpleHUD::showWithTitle("删除成功", "");
        ZVLogInfo("删除资讯成功, infoId: %s", infoId_.c_str());
    } else {
        ZVSimpleHUD::showError(result->error(), "删除失败, 请稍后再试");
        ZVLogWarning("正文界面删除资讯失败, infoId:%s, error:%s", infoId_.c_str(), taskErrorText(result).c_str());
    }
    finish(deleteInfoTask_);
}

// ---- Actions --------------------------------------------------------------------------------------------

void JVInfoViewController::backButtonPressed() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void JVInfoViewController::reloadButtonPressed() {
    startInfoRequests();
    setToolbarHidden(!info_ || info_->isDeleted());
}

void JVInfoViewController::setToolbarHidden(bool hidden) { toolbarView_->setHidden(hidden); }

void JVInfoViewController::updatePraiseButton() {
    if (toolbarView_) toolbarView_->setPraised(info_ && info_->praised());
}

void JVInfoViewController::showUser(const pf::Ref<JVUser>& user) {
    if (!user) return;
    if (user->userType() == 3)
        JVRouter::shared()->openScreen("JVSourceViewController", {{"sourceId", user->userId()}}, self<pf::ViewController>(),
                                       JVRouter::Presentation::Push);
    else
        JVRouter::shared()->openScreen("JVUserViewController", {{"userId", user->userId()}}, self<pf::ViewController>(),
                                       JVRouter::Presentation::Push);
}

void JVInfoViewController::openWriteScreen(int32_t controllerType, const std::string& preString,
                                           const std::optional<std::string>& oldText) {
    pf::Dictionary params{{"controllerType", controllerType}, {"originalInfoId", info_ ? info_->infoId() : infoId_}};
    if (info_) params.set("originInfo", pf::Value(pf::Ref<pf::Object>(info_)));
    if (!preString.empty()) params.set("preString", preString);
    if (oldText) params.set("oldText", *oldText);
    if (!infoSummaryData_.isNull()) params.set("originalInfo", infoSummaryData_);
    JVRouter::shared()->openScreen("JVWriteViewController", params, self<pf::ViewController>(),
                                   JVRouter::Presentation::Modal);
}

void JVInfoViewController::commentPressed() {
    if (!checkLoginState() || !info_) return;
    openWriteScreen(1, "", std::nullopt);
}

void JVInfoViewController::repostsPressed() {
    if (!checkLoginState() || !info_) return;
    const auto& origin = info_->originInfoSummary();
    if (origin && origin->isDeleted()) {
        ZVSimpleHUD::showWithTitle("该资讯已删除", "");
        return;
    }
    std::string pre;
    if (origin) {
        const auto& author = info_->user();
        pre = " //@" + (author ? author->nickname() : std::string()) + " : " +
              (info_->discuss() ? info_->discuss()->text() : std::string());
    }
    openWriteScreen(2, pre, std::nullopt);
}

void JVInfoViewController::praisePressed() {
    if (!checkLoginState() || !info_ || praiseTask_) return;
    auto me = self<JVInfoViewController>();
    const auto& user = info_->user();
    const auto& head = info_->head();
    const std::string uid = user ? user->userId() : std::string(), nick = user ? user->nickname() : std::string();
    const std::string title = head ? head->title() : std::string();
    if (info_->praised()) {
        ZVSimpleHUD::showProgressWithMessage("取消称赞中...", pf::Value("praise"), me);
        JovaStatManager::sharedInstance().logNewsUnmarkPraise(uid, nick, infoId_, title);
        praiseTask_ = lifetime().add(
            dataEngine().praiseInfoWithId(info_->infoId(), false, pf::Action(me, &JVInfoViewController::onUnpraiseResult), {}));
    } else {
        ZVSimpleHUD::showProgressWithMessage("称赞中...", pf::Value("praise"), me);
        JovaStatManager::sharedInstance().logNewsPraise(uid, nick, infoId_, title);
        praiseTask_ = lifetime().add(
            dataEngine().praiseInfoWithId(info_->infoId(), true, pf::Action(me, &JVInfoViewController::onPraiseResult), {}));
    }
}

void JVInfoViewController::showMoreSheet(bool canDelete) {
    auto me = self<JVInfoViewController>();
    // The report button reads "举报" for a discussion and "反馈" for every other info.
    const std::string report = info_ && info_->type() == 10 ? "举报" : "反馈";
    auto sheet = canDelete ? pf::make<pf::ActionSheet>("请选择要进行的操作", me, std::string("取消"), std::string("删除"),
                                                       std::vector<std::string>{report})
                           : pf::make<pf::ActionSheet>("请选择要进行的操作", me, std::string("取消"), std::nullopt,
                                                       std::vector<std::string>{report});
    sheet->setTag(kMoreSheetTag);
    sheet->showInView(view());
}

void JVInfoViewController::moreBtnPressed() {
    if (!checkLoginState() || !info_) return;
    showMoreSheet(info_->user() && info_->user()->userId() == currentUserId());
}

void JVInfoViewController::actionSheetClickedButtonAtIndex(pf::ActionSheet& sheet, int64_t index) {
    if (index == sheet.cancelButtonIndex() || sheet.tag() != kMoreSheetTag) return;
    const std::string title = sheet.buttonTitleAtIndex(index);
    if (title == "删除") {
        auto alert = pf::make<pf::AlertView>("", "确认删除该条讨论?", pf::Weak<pf::AlertViewDelegate>(self<JVInfoViewController>()),
                                             std::string("取消"), std::vector<std::string>{"确认"});
        alert->setTag(kDeleteInfoAlertTag);
        alert->show();
    } else if (title == "举报") {
        JVRouter::shared()->openScreen("JVInfoReportViewController", {{"infoId", infoId_}}, self<pf::ViewController>(),
                                       JVRouter::Presentation::Modal);
    } else if (title == "反馈" && info_) {
        JVRouter::shared()->openScreen("JVInfoFeedbackViewController", {{"info", pf::Value(pf::Ref<pf::Object>(info_))}},
                                       self<pf::ViewController>(), JVRouter::Presentation::Modal);
    }
}

void JVInfoViewController::alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) {
    if (alert.tag() >= 1152 && alert.tag() <= 1159) JVRichViewController::alertViewClickedButtonAtIndex(alert, index);
}

void JVInfoViewController::alertViewDidDismissWithButtonIndex(pf::AlertView& alert, int64_t index) {
    if (index == alert.cancelButtonIndex() || alert.tag() != kDeleteInfoAlertTag || deleteInfoTask_) return;
    auto me = self<JVInfoViewController>();
    ZVSimpleHUD::showProgressWithMessage("删除讨论中...", pf::Value("deleteInfo"), me);
    deleteInfoTask_ = lifetime().add(
        dataEngine().deleteDiscussWithId(infoId_, pf::Action(me, &JVInfoViewController::onDeleteInfoResult), {}));
}

void JVInfoViewController::hudWasCanceled(const pf::Value& context) {
    const std::string name = context.stringValue();
    if (name == "praise") finish(praiseTask_);
    else if (name == "deleteInfo") finish(deleteInfoTask_);
    else if (name == "vote") finish(voteTask_);
    else if (name == "pk") finish(pkTask_);
    else if (name == "chooseResource") finish(chooseResourceTask_);
    else if (name == "remind") finish(remindTask_);
    else if (name == "gallery") finish(requestGalleryTask_);
}

std::string JVInfoViewController::currentUserId() const {
    auto user = runInfo().user();
    return user ? user->userId() : std::string();
}

void JVInfoViewController::userHeadPressed() {
    if (info_) showUser(info_->user());
}

void JVInfoViewController::originalDiscussDidSelect() {
    const auto& origin = info_ ? info_->originInfoSummary() : nullptr;
    if (!origin || origin->infoId().empty()) return;
    if (origin->isDeleted()) ZVLogWarning("转发的原始资讯已被删除 infoId: %s", origin->infoId().c_str());
    JVRouter::shared()->openScreen("JVInfoViewController", {{"infoId", origin->infoId()}}, self<pf::ViewController>(),
                                   JVRouter::Presentation::Push);
}

// ---- Table callbacks ------------------------------------------------------------------------------------

int32_t JVInfoViewController::numberOfRowsInSection(pf::TableView&, int32_t section) {
    if (!info_ || info_->isDeleted()) return 0;
    if (section == 0) return int32_t(firstSectionRowCount_);
    return lists_->numberOfRows(section);
}

// The last block that has a row to show: a block of a kind with no cell class (a module the
// program is built without) takes no room, so the closing padding and footer go to the one above.
static int32_t lastShownBlock(const pf::Ref<Info>& info) {
    const auto& blocks = info ? info->blocks() : nullptr;
    for (int32_t i = blocks ? int32_t(blocks->size()) - 1 : -1; i >= 0; --i)
        if (JVInfoBlockCellFactory::cellHeightWithBlock((*blocks)[size_t(i)]) > 0) return i;
    return -1;
}

float JVInfoViewController::firstSectionHeight(int32_t row) {
    if (usedInAlbum_ || row < 0 || size_t(row) >= firstSectionHeights_.size()) return 0;
    float& h = firstSectionHeights_[size_t(row)];
    if (h >= 0) return h;
    const int32_t type = info_->type();
    const auto blockCount = info_->blocks() ? int32_t(info_->blocks()->size()) : 0;
    if (row == 0) h = JVInfoUserCell::kHeight;
    else if (isResourceRow(row)) h = JVInfoResourceCell::heightWithResource(info_->resource());
    else if (type == 10) h = row == 1 ? JVInfoDiscussCell::heightWithInfo(info_) : 0;
    else if (type == 26 && row == 1) h = JVInfoGalleryCell::heightWithInfo(info_);
    else if (type == 27 && row == 1) {
        // A special shows its first block in row 1, with the closing 5 points only when no block
        // follows it.
        h = blockCount > 0 ? JVInfoBlockCellFactory::cellHeightWithBlock(info_->blocks()->front()) +
                                 (lastShownBlock(info_) == 0 ? 5 : 0)
                           : 0;
    } else if (type == 26 || type == 27) h = 0;
    else if (hasHead_ && row == 1) h = JVInfoHeadCell::heightWithHead(info_->head());
    else {
        const int32_t index = row - (hasHead_ ? 2 : 1);
        if (index >= 0 && index < blockCount) {
            h = JVInfoBlockCellFactory::cellHeightWithBlock((*info_->blocks())[size_t(index)]);
            if (index == lastShownBlock(info_)) h += 5;
        } else {
            h = 0;
        }
    }
    return h;
}

float JVInfoViewController::heightForRowAtIndexPath(pf::TableView&, pf::IndexPath path) {
    if (!info_ || info_->isDeleted()) return 0;
    if (path.section == 0) return firstSectionHeight(path.row);
    return lists_->heightForRow(path);
}

pf::Ref<pf::TableViewCell> JVInfoViewController::firstSectionCell(pf::TableView& table, int32_t row) {
    auto me = self<JVInfoViewController>();
    const int32_t type = info_->type();
    const auto blockCount = info_->blocks() ? int32_t(info_->blocks()->size()) : 0;
    auto blockCell = [&](int32_t index) -> pf::Ref<pf::TableViewCell> {
        if (index < 0 || index >= blockCount) return nullptr;
        const auto& block = (*info_->blocks())[size_t(index)];
        if (auto live = pf::cast<LiveInfoBlock>(block)) live->setIsSubscibed(info_->isSubscribed());
        const bool last = hasResource_ ? uint32_t(row) + 1 == firstSectionRowCount_ : index == lastShownBlock(info_);
        auto c = JVInfoBlockCellFactory::cellWithBlock(block, table, last, info_->infoId());
        if (!c) return plainCell();
        c->setCurrentInfoId(info_->infoId());
        c->setDelegate(me);
        c->setRichTextDelegate(this);
        return c;
    };
    if (isResourceRow(row)) {
        auto resource = pf::cast<JVInfoResourceCell>(table.dequeueReusableCell(JVInfoResourceCell::kReuseIdentifier));
        if (!resource) {
            resource = pf::make<JVInfoResourceCell>();
            resource->setDelegate(me);
        }
        resource->prepareWithResource(info_->resource());
        return resource;
    }
    if (row == 0) {
        auto user = pf::cast<JVInfoUserCell>(table.dequeueReusableCell(JVInfoUserCell::kReuseIdentifier));
        if (!user) user = pf::make<JVInfoUserCell>();
        user->userView()->setDelegate(me);
        user->prepareWithInfo(info_);
        return user;
    }
    if (type == 10) {
        if (row != 1) return nullptr;
        auto discuss = JVInfoDiscussCell::cellWithInfo(info_, table);
        discuss->setCurrentInfoId(infoId_);
        discuss->setDelegate(me);
        discuss->setRichTextDelegate(this);
        if (auto original = discuss->originalView()) {
            original->setSourceDelegate(me);
            original->setRichTextDelegate(this);
        }
        return discuss;
    }
    if (type == 26) {
        if (row != 1) return nullptr;
        auto gallery = JVInfoGalleryCell::cellWithInfo(info_, table);
        gallery->setCurrentInfoId(infoId_);
        gallery->flowCover()->setCurrentItemIndex(galleryStartIndex());
        gallery->setDelegate(me);
        gallery->setRichTextDelegate(this);
        return gallery;
    }
    if (type == 27) return row == 1 ? blockCell(0) : nullptr;
    if (hasHead_ && row == 1) {
        auto head = pf::cast<JVInfoHeadCell>(table.dequeueReusableCell(JVInfoHeadCell::kReuseIdentifier));
        if (!head) head = pf::make<JVInfoHeadCell>();
        head->setDelegate(me);
        head->prepareWithHead(info_->head());
        return head;
    }
    return blockCell(row - (hasHead_ ? 2 : 1));
}

pf::Ref<pf::TableViewCell> JVInfoViewController::cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath path) {
    pf::Ref<pf::TableViewCell> cell;
    if (info_ && path.section == 0) {
        cell = firstSectionCell(table, path.row);
        if (cell) cell->contentView()->setClipsToBounds(true);
    } else if (info_) {
        cell = lists_->cellForRow(table, path);
    }
    if (!cell) {
        ZVLogError("正文cell返回空，需要检查，infoId:%s indexPath:(%d, %d)", infoId_.c_str(), path.section, path.row);
        return plainCell();
    }
    cell->setBackgroundColor(pf::Color::clear());
    cell->contentView()->setBackgroundColor(pf::Color::clear());
    cell->setSelectionStyle(pf::TableViewCell::SelectionStyle::None);
    return cell;
}

void JVInfoViewController::didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath path) {
    table.deselectRowAtIndexPath(path, false);
    if (info_) lists_->didSelectRow(path);
}

void JVInfoViewController::pullListViewDidTriggerLoadMore(PullListView&) { lists_->pullListDidTriggerLoadMore(); }
