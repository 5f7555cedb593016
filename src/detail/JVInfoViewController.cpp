/*
 * Runs the detail screen of one info. Route parameters fill the shared state, and viewDidLoad
 * builds the table, toolbar and placeholders before handing that same state to the content rows,
 * media, list and vote parts. On each appearance it requests the detail and the summary reply, but
 * only when that data is missing and no request is running. Their results fill the state and
 * switch between the placeholders and the table. Praise, delete and the write screens are started
 * from the toolbar and the more sheet. Each running request is kept in its own task field, which
 * finish cancels and clears, so only one of each kind runs at a time.
 */
#include "detail/JVInfoViewController.h"

#include "Quantaflow/JovaStatManager.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVHTTPEngine/ZVHTTPConnection.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "app/AppStoreScoreInvitor.h"
#include "compose/SendInfosManager.h"
#include "detail/DetailText.h"
#include "detail/JVInfoContentRows.h"
#include "detail/JVInfoMediaActions.h"
#include "detail/JVInfoVoteActions.h"
#include "model/DiscussInfoBlock.h"
#include "model/InfoHead.h"
#include "model/InfoSummary.h"
#include "model/ModelNotifications.h"
#include "model/Praise.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/ActivityIndicatorView.h"
#include "pf/ui/AlertView.h"
#include "pf/ui/Screen.h"
#include "timeline/TimelineTheme.h"
#include "ui/UINavigationItemJV.h"

namespace {

constexpr int64_t kMoreSheetTag = 0;
constexpr int64_t kDeleteInfoAlertTag = 0;

}  // namespace

// ---- Layout ---------------------------------------------------------------------------------------------

JVInfoViewController::JVInfoViewController() { createDate_ = pf::Clock::current().now().timeIntervalSince1970(); }

JVInfoViewController::~JVInfoViewController() {
    const auto head = state_->info ? state_->info->head() : nullptr;
    const double seconds = pf::Clock::current().now().timeIntervalSince1970() - createDate_;
    JovaStatManager::sharedInstance().logNewsView(state_->authorId(), state_->authorName(), state_->infoId,
                                                  head ? head->title() : std::string(), int32_t(seconds));
}

// infoId and both flags are assigned on every call. originInfoId and imageUrl change only when the
// parameters carry them, so otherwise their earlier values stay.
void JVInfoViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    const pf::Value p(parameters);
    state_->infoId = p["infoId"].stringValue();
    if (p.has("originInfoId")) state_->originInfoId = p["originInfoId"].stringValue();
    if (p.has("imageUrl")) state_->imageUrl = p["imageUrl"].stringValue();
    state_->fromCover = p["fromCover"].boolValue();
    state_->usedInAlbum = p["usedInAlbum"].boolValue();
}

void JVInfoViewController::viewDidLoad() {
    JVRichViewController::viewDidLoad();
    // An opened article is one of the conditions of the rating prompt.
    AppStoreScoreInvitor::sharedInstance().triggerEvent(AppStoreScoreInvitor::EnterArticle);
    auto me = self<JVInfoViewController>();
    const pf::Size screen = pf::Screen::main().bounds().size;
    // For a screen 568 tall, height is 504: the table gets 460 and the toolbar sits at y 460.
    const float height = screen.height - 20 - 44;
    JV::setCustomTitle(*navigationItem(), "正文");
    // Both buttons call backButtonPressed, so either one pops this screen; only the button shown
    // differs.
    if (state_->fromCover)
        JV::setHomeButtonWithTarget(*navigationItem(), pf::Action(me, &JVInfoViewController::backButtonPressed));
    else JV::setBackButtonWithTarget(*navigationItem(), pf::Action(me, &JVInfoViewController::backButtonPressed));
    if (auto texture = TimelineTheme::image("home_mainBg"))
        view()->setBackgroundColor(pf::Color::patternWithImage(texture));

    infoTableView_ = pf::make<PullListView>(pf::Rect(0, 0, screen.width, height - JVInfoToolbar::kHeight));
    infoTableView_->setSeparatorStyle(pf::TableView::SeparatorStyle::None);
    infoTableView_->setBackgroundColor(pf::Color::clear());
    infoTableView_->setDataSource(me);
    infoTableView_->setDelegate(me);
    // The pull delegate gets a raw pointer, while the data source and delegate get the screen's
    // reference.
    infoTableView_->setPullDelegate(this);
    infoTableView_->setShowHeaderView(false);
    auto footer = pf::make<pf::View>(pf::Rect(0, 0, screen.width, 5));
    footer->setBackgroundColor(pf::Color::clear());
    infoTableView_->setTableFooterView(footer);
    view()->addSubview(infoTableView_);

    toolbarView_ =
        JVInfoToolbar::create(pf::Rect(0, height - JVInfoToolbar::kHeight, screen.width, JVInfoToolbar::kHeight),
                              {.comment = pf::Action(me, &JVInfoViewController::commentPressed),
                               .repost = pf::Action(me, &JVInfoViewController::repostsPressed),
                               .praise = pf::Action(me, &JVInfoViewController::praisePressed),
                               .more = pf::Action(me, &JVInfoViewController::moreBtnPressed)});
    view()->addSubview(toolbarView_);
    // The placeholders are added after the table and toolbar so they cover them. configView finds
    // placeholder subviews by tag, so it must run after buildPlaceholders. buildParts attaches to
    // the table, so the table must already exist.
    buildPlaceholders(screen.width, height);
    configView();
    buildParts();
}

// The rows, media and votes parts all read and change state_. The votes part also gets the rows
// and lists parts, so a vote's answer can update them.
void JVInfoViewController::buildParts() {
    auto me = self<JVInfoViewController>();
    rows_ = pf::make<JVInfoContentRows>(state_);
    media_ = pf::make<JVInfoMediaActions>(state_, self<JVRichViewController>());
    lists_ = pf::make<JVInfoListHandler>(pf::Weak<JVInfoListOwner>(me));
    votes_ = pf::make<JVInfoVoteActions>(state_, self<JovaBaseViewController>(), rows_, lists_);
    rows_->attach(infoTableView_, this, media_, votes_);
    lists_->attach(infoTableView_, view(), this);
    lists_->startObserving();
    votes_->startObserving();
    // The parts' requests and observers end with the screen's.
    lifetime().onClear([lists = pf::Weak<JVInfoListHandler>(lists_), media = pf::Weak<JVInfoMediaActions>(media_),
                        votes = pf::Weak<JVInfoVoteActions>(votes_)] {
        if (auto l = lists.lock()) l->stop();
        if (auto m = media.lock()) m->stop();
        if (auto v = votes.lock()) v->stop();
    });
}

// Tags 449 and 12 are how setLoadingViewHidden and configView find the spinner and the loading
// label later. Changing a tag here breaks those lookups, and they then quietly do nothing.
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

// The spinner animates only while its placeholder is visible.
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
    // Dropping the detail and the summary and cancelling both of their requests makes
    // startInfoRequests below ask again for the new user.
    if (userChanged()) {
        // A new user sees the info (its praise state) afresh; the lists stay.
        state_->info = nullptr;
        state_->infoSummaryData = pf::Value();
        finish(requestInfoTask_);
        finish(requestInfoSummaryDataTask_);
        setUserChanged(false);
        infoTableView_->reloadData();
    }
    startInfoRequests();
    // A deleted info keeps its placeholder: nothing to show, nothing to ask.
    const bool shown = !nothingShown();
    if (shown) {
        setLoadingViewHidden(true);
        loadFailedView_->setHidden(true);
    }
    infoTableView_->setHidden(!shown);
    toolbarView_->setHidden(!shown);

    // The theme is reapplied on every appearance, then the praise picture is chosen from the
    // current detail (unpraised when there is none).
    toolbarView_->applyTheme();
    updatePraiseButton();
}

// Each request starts only when none of its kind is running and its data is still missing, so
// repeated appearances or reload taps do not duplicate requests.
void JVInfoViewController::startInfoRequests() {
    auto me = self<JVInfoViewController>();
    if (!requestInfoTask_ && !state_->info) {
        requestInfoTask_ = lifetime().add(dataEngine().requestInfoWithId(
            state_->infoId, pf::Action(me, &JVInfoViewController::onRequestInfoResult), {}));
        setLoadingViewHidden(false);
        loadFailedView_->setHidden(true);
    }
    // Comment and repost stay disabled until the summary arrives. The summary is requested for
    // originInfoId when the opener gave one, and for infoId otherwise.
    if (!requestInfoSummaryDataTask_ && state_->infoSummaryData.isNull()) {
        toolbarView_->setWriteEnabled(false);
        requestInfoSummaryDataTask_ = lifetime().add(dataEngine().requestInfoSummaryDataWithId(
            state_->originInfoId.empty() ? state_->infoId : state_->originInfoId,
            pf::Action(me, &JVInfoViewController::onRequestInfoSummaryDataResult), {}));
    }
}

// ---- Results --------------------------------------------------------------------------------------------

void JVInfoViewController::finish(pf::Ref<ZVTaskFacade>& task) {
    if (task) dataEngine().cancelTask(task);
    task = nullptr;
}

// There are three outcomes: a deleted detail, a loaded detail, or no detail (a failure, or a
// success whose data is not an Info).
void JVInfoViewController::onRequestInfoResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    auto& info = state_->info;
    info = result->isSuccess() ? pf::cast<Info>(result->data().asObject()) : nullptr;
    // A deleted info shows the failed placeholder with its own text and no reload button, because
    // reloading cannot bring it back.
    if (info && info->isDeleted()) {
        setLoadingViewHidden(true);
        loadFailedView_->setHidden(false);
        failedLabel_->setText("很遗憾, 该资讯已被删除");
        reloadButton_->setHidden(true);
    } else if (info) {
        // Rows are laid out before the table is reloaded, so the row counts and heights come from
        // the new detail.
        rows_->layout();
        infoTableView_->setHidden(false);
        setLoadingViewHidden(true);
        setToolbarHidden(false);
        updatePraiseButton();
        infoTableView_->reloadData();
    } else {
        // A success that holds no info is the server's answer without content: it fails as
        // the server's failures do, rather than leaving the spinner turning.
        ZVLogWarning("正文页面资讯详情获取失败, infoId:%s, error: %s", state_->infoId.c_str(),
                     result->isSuccess() ? "no info in the reply" : taskErrorText(result).c_str());
        setLoadingViewHidden(true);
        loadFailedView_->setHidden(false);
        // The reload button and the network text stay only for errors in the HTTP connection's
        // domain. Any other failure, or a success without a detail, shows the generic text with no
        // reload button.
        if (!result->error() || result->error()->domain() != ZVHTTPConnection::kErrorDomain) {
            failedLabel_->setText("加载失败");
            reloadButton_->setHidden(true);
        }
    }
    finish(requestInfoTask_);
}

// On failure, the summary stays null and writing stays disabled, so the next appearance or reload
// tap asks for it again.
void JVInfoViewController::onRequestInfoSummaryDataResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (result->isSuccess()) {
        state_->infoSummaryData = result->data();
        toolbarView_->setWriteEnabled(true);
    } else {
        ZVLogWarning("正文页面摘要数据获取失败, infoId:%s, error: %s", state_->infoId.c_str(),
                     taskErrorText(result).c_str());
    }
    finish(requestInfoSummaryDataTask_);
}

// The result is applied only while a detail is still held; an account change may have dropped it
// in the meantime. The notification carries status 1 and the original id, plus the Praise object
// when the reply holds one.
void JVInfoViewController::onPraiseResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (result->isSuccess() && state_->info) {
        ZVSimpleHUD::hideAnimated(true);
        state_->info->setPraised(true);
        auto praise = pf::cast<Praise>(result->data().asObject());
        pf::Dictionary userInfo{{kKeyOfStatus, 1}};
        if (praise) userInfo.set(kKeyOfPraise, pf::Value(pf::Ref<pf::Object>(praise)));
        userInfo.set(kKeyOfOriginalInfoId, state_->infoId);
        pf::NotificationCenter::defaultCenter().post(kNotificationMyPraiseChange,
                                                     pf::Value(pf::Ref<pf::Object>(self())), userInfo);
        lists_->praiseAdded(praise);
        updatePraiseButton();
    } else if (!result->isSuccess()) {
        ZVLogWarning("正文界面称赞失败, infoId:%s, error:%s", state_->infoId.c_str(), taskErrorText(result).c_str());
        ZVSimpleHUD::showError(result->error(), "称赞失败, 请稍后再试");
    }
    finish(praiseTask_);
}

// This mirrors the praise result with status 0 and no praise object. The list part withdraws the
// current praise instead of adding one.
void JVInfoViewController::onUnpraiseResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (result->isSuccess() && state_->info) {
        ZVSimpleHUD::hideAnimated(true);
        state_->info->setPraised(false);
        pf::Dictionary userInfo{{kKeyOfStatus, 0}, {kKeyOfOriginalInfoId, state_->infoId}};
        pf::NotificationCenter::defaultCenter().post(kNotificationMyPraiseChange,
                                                     pf::Value(pf::Ref<pf::Object>(self())), userInfo);
        updatePraiseButton();
        lists_->praiseWithdrawn();
    } else if (!result->isSuccess()) {
        ZVLogWarning("正文界面取消称赞失败, infoId:%s, error:%s", state_->infoId.c_str(),
                     taskErrorText(result).c_str());
        ZVSimpleHUD::showError(result->error(), "取消赞失败, 请稍后再试");
    }
    finish(praiseTask_);
}

// On success the screen pops before posting. The notification names the deleted discussion by its
// id, with status 0.
void JVInfoViewController::onDeleteInfoResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    // The screen stays alive to the end of this handler, whatever the pop releases.
    auto keep = self<JVInfoViewController>();
    if (result->isSuccess()) {
        backButtonPressed();
        pf::Dictionary userInfo{{kKeyOfStatus, 0}, {kKeyOfDiscussId, state_->infoId}};
        pf::NotificationCenter::defaultCenter().post(SendInfosManager::kMyDiscussChange,
                                                     pf::Value(pf::Ref<pf::Object>(keep)), userInfo);
        ZVSimpleHUD::showWithTitle("删除成功", "");
        ZVLogInfo("删除资讯成功, infoId: %s", state_->infoId.c_str());
    } else {
        ZVSimpleHUD::showError(result->error(), "删除失败, 请稍后再试");
        ZVLogWarning("正文界面删除资讯失败, infoId:%s, error:%s", state_->infoId.c_str(),
                     taskErrorText(result).c_str());
    }
    finish(deleteInfoTask_);
}

// ---- Actions --------------------------------------------------------------------------------------------

void JVInfoViewController::backButtonPressed() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// This restarts only the requests whose data is still missing, then shows the toolbar unless
// nothingShown says there is nothing to show.
void JVInfoViewController::reloadButtonPressed() {
    startInfoRequests();
    setToolbarHidden(nothingShown());
}

void JVInfoViewController::setToolbarHidden(bool hidden) { toolbarView_->setHidden(hidden); }

// The toolbar is null before viewDidLoad, and the call is skipped then.
void JVInfoViewController::updatePraiseButton() {
    if (toolbarView_) toolbarView_->setPraised(state_->info && state_->info->praised());
}

void JVInfoViewController::showUser(const pf::Ref<JVUser>& user) { media_->showUser(user); }

// The write screen always gets the type and the original id, taking the detail's own id when
// loaded and the opener's infoId otherwise. The detail object, prefix text, old text and summary
// reply are added only when present.
void JVInfoViewController::openWriteScreen(int32_t controllerType, const std::string& preString,
                                           const std::optional<std::string>& oldText) {
    const auto& info = state_->info;
    pf::Dictionary params{{"controllerType", controllerType},
                          {"originalInfoId", info ? info->infoId() : state_->infoId}};
    if (info) params.set("originInfo", pf::Value(pf::Ref<pf::Object>(info)));
    if (!preString.empty()) params.set("preString", preString);
    if (oldText) params.set("oldText", *oldText);
    if (!state_->infoSummaryData.isNull()) params.set("originalInfo", state_->infoSummaryData);
    JVRouter::shared()->openScreen("JVWriteViewController", params, self<pf::ViewController>(),
                                   JVRouter::Presentation::Modal);
}

// Type 1 opens the write screen to comment, with no prefix.
void JVInfoViewController::commentPressed() {
    if (!checkLoginState() || !state_->info) return;
    openWriteScreen(1, "", std::nullopt);
}

// Repost needs a login and a loaded detail. If the quoted original has been deleted, a message is
// shown instead of the write screen.
void JVInfoViewController::repostsPressed() {
    const auto& info = state_->info;
    if (!checkLoginState() || !info) return;
    const auto& origin = info->originInfoSummary();
    if (origin && origin->isDeleted()) {
        ZVSimpleHUD::showWithTitle("该资讯已删除", "");
        return;
    }
    std::string pre;
    // A prefix is built only when the info quotes an original. For author "ann" and discussion
    // text "hi", the prefix is " //@ann : hi".
    if (origin)
        pre = " //@" + state_->authorName() + " : " + (info->discuss() ? info->discuss()->text() : std::string());
    openWriteScreen(2, pre, std::nullopt);
}

// While praiseTask_ is set, further taps are ignored, so praise and unpraise never overlap. The
// HUD context "praise" lets its cancel button reach hudWasCanceled.
void JVInfoViewController::praisePressed() {
    const auto& info = state_->info;
    if (!checkLoginState() || !info || praiseTask_) return;
    auto me = self<JVInfoViewController>();
    const std::string uid = state_->authorId(), nick = state_->authorName();
    const std::string title = info->head() ? info->head()->title() : std::string();
    auto& stats = JovaStatManager::sharedInstance();
    // The current praised state picks the direction: a praised info is unpraised, and an unpraised
    // one is praised.
    if (info->praised()) {
        ZVSimpleHUD::showProgressWithMessage("取消称赞中...", pf::Value("praise"), me);
        stats.logNewsUnmarkPraise(uid, nick, state_->infoId, title);
        praiseTask_ = lifetime().add(dataEngine().praiseInfoWithId(
            info->infoId(), false, pf::Action(me, &JVInfoViewController::onUnpraiseResult), {}));
    } else {
        ZVSimpleHUD::showProgressWithMessage("称赞中...", pf::Value("praise"), me);
        stats.logNewsPraise(uid, nick, state_->infoId, title);
        praiseTask_ = lifetime().add(dataEngine().praiseInfoWithId(
            info->infoId(), true, pf::Action(me, &JVInfoViewController::onPraiseResult), {}));
    }
}

void JVInfoViewController::showMoreSheet(bool canDelete) {
    auto me = self<JVInfoViewController>();
    // The report button reads "举报" for a discussion and "反馈" for every other info.
    const std::string report = state_->isDiscussion() ? "举报" : "反馈";
    // The delete button exists only when canDelete is true. The sheet is always tagged
    // kMoreSheetTag, which actionSheetClickedButtonAtIndex checks.
    auto sheet = canDelete ? pf::make<pf::ActionSheet>("请选择要进行的操作", me, std::string("取消"),
                                                       std::string("删除"), std::vector<std::string>{report})
                           : pf::make<pf::ActionSheet>("请选择要进行的操作", me, std::string("取消"), std::nullopt,
                                                       std::vector<std::string>{report});
    sheet->setTag(kMoreSheetTag);
    sheet->showInView(view());
}

void JVInfoViewController::moreBtnPressed() {
    if (!checkLoginState() || !state_->info) return;
    // Requiring the detail's user first means an info without an author gives an empty authorId,
    // and that empty id cannot match an empty current user id.
    showMoreSheet(state_->info->user() && state_->authorId() == currentUserId());
}

void JVInfoViewController::actionSheetClickedButtonAtIndex(pf::ActionSheet& sheet, int64_t index) {
    // Buttons are told apart by their titles, so these strings must match the ones used in
    // showMoreSheet.
    if (index == sheet.cancelButtonIndex() || sheet.tag() != kMoreSheetTag) return;
    const std::string title = sheet.buttonTitleAtIndex(index);
    if (title == "删除") {
        auto alert = pf::make<pf::AlertView>("", "确认删除该条讨论?",
                                             pf::Weak<pf::AlertViewDelegate>(self<JVInfoViewController>()),
                                             std::string("取消"), std::vector<std::string>{"确认"});
        alert->setTag(kDeleteInfoAlertTag);
        alert->show();
    } else if (title == "举报") {
        JVRouter::shared()->openScreen("JVInfoReportViewController", {{"infoId", state_->infoId}},
                                       self<pf::ViewController>(), JVRouter::Presentation::Modal);
    } else if (title == "反馈" && state_->info) {
        JVRouter::shared()->openScreen("JVInfoFeedbackViewController",
                                       {{"info", pf::Value(pf::Ref<pf::Object>(state_->info))}},
                                       self<pf::ViewController>(), JVRouter::Presentation::Modal);
    }
}

void JVInfoViewController::alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) {
    // Only alerts tagged 1152 to 1159 go to the base class here. The delete confirmation is
    // handled when its alert is dismissed.
    if (alert.tag() >= 1152 && alert.tag() <= 1159) JVRichViewController::alertViewClickedButtonAtIndex(alert, index);
}

void JVInfoViewController::alertViewDidDismissWithButtonIndex(pf::AlertView& alert, int64_t index) {
    // Deleting starts only on the confirm button of the delete alert, and only when no delete
    // request is already running.
    if (index == alert.cancelButtonIndex() || alert.tag() != kDeleteInfoAlertTag || deleteInfoTask_) return;
    auto me = self<JVInfoViewController>();
    ZVSimpleHUD::showProgressWithMessage("删除讨论中...", pf::Value("deleteInfo"), me);
    deleteInfoTask_ = lifetime().add(dataEngine().deleteDiscussWithId(
        state_->infoId, pf::Action(me, &JVInfoViewController::onDeleteInfoResult), {}));
}

// The HUD's context string says which request its cancel button stops. Any other context does
// nothing.
void JVInfoViewController::hudWasCanceled(const pf::Value& context) {
    const std::string name = context.stringValue();
    if (name == "praise") finish(praiseTask_);
    else if (name == "deleteInfo") finish(deleteInfoTask_);
}

// Without a user this returns an empty string.
std::string JVInfoViewController::currentUserId() const {
    auto user = runInfo().user();
    return user ? user->userId() : std::string();
}

// ---- Table callbacks ------------------------------------------------------------------------------------

int32_t JVInfoViewController::numberOfRowsInSection(pf::TableView&, int32_t section) {
    // While nothingShown is true, every section is empty. Section 0 holds the content rows, and
    // the list part supplies the later sections.
    if (nothingShown()) return 0;
    if (section == 0) return rows_->numberOfRows();
    return lists_->numberOfRows(section);
}

float JVInfoViewController::heightForRowAtIndexPath(pf::TableView&, pf::IndexPath path) {
    if (nothingShown()) return 0;
    if (path.section == 0) return rows_->heightForRow(path.row);
    return lists_->heightForRow(path);
}

pf::Ref<pf::TableViewCell> JVInfoViewController::cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath path) {
    pf::Ref<pf::TableViewCell> cell;
    // Without a detail no cell is built, so the fallback below is used.
    if (state_->info && path.section == 0) {
        cell = rows_->cellForRow(table, path.row);
        if (cell) cell->contentView()->setClipsToBounds(true);
    } else if (state_->info) {
        cell = lists_->cellForRow(table, path);
    }
    // A missing cell is logged and replaced by the content rows' empty cell, because the table
    // must always receive a cell.
    if (!cell) {
        ZVLogError("正文cell返回空，需要检查，infoId:%s indexPath:(%d, %d)", state_->infoId.c_str(), path.section,
                   path.row);
        return JVInfoContentRows::emptyCell();
    }
    // Every cell is made transparent with no selection style, so the screen's background shows
    // through.
    cell->setBackgroundColor(pf::Color::clear());
    cell->contentView()->setBackgroundColor(pf::Color::clear());
    cell->setSelectionStyle(pf::TableViewCell::SelectionStyle::None);
    return cell;
}

void JVInfoViewController::didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath path) {
    table.deselectRowAtIndexPath(path, false);
    // Selection is cleared right away. Only list rows react to a tap, through the list part, and
    // only once a detail has loaded.
    if (state_->info) lists_->didSelectRow(path);
}

// Loading more is handed entirely to the list part.
void JVInfoViewController::pullListViewDidTriggerLoadMore(PullListView&) { lists_->pullListDidTriggerLoadMore(); }
