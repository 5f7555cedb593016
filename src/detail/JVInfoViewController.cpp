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

PF_REGISTER_CLASS(JVInfoViewController, pf::Object);

namespace {

constexpr int64_t kMoreSheetTag = 0;
constexpr int64_t kCommentSheetTag = 1;
constexpr int64_t kRepostSheetTag = 2;
constexpr int64_t kDeleteInfoAlertTag = 0;
constexpr int64_t kDeleteCommentAlertTag = 1;
constexpr int64_t kDeleteRepostAlertTag = 2;
const char* const kEmptyTexts[] = {"还没有人评论过", "还没有人转发过", "还没有人称赞过"};

std::string errorText(const pf::Ref<ZVTaskResult>& result) {
    if (!result || !result->error()) return "(none)";
    return result->error()->domain() + " " + std::to_string(result->error()->code());
}

int64_t pagingKey(const pf::Ref<pf::Object>& item) {
    if (auto c = pf::cast<Comment>(item)) return c->createTime();
    if (auto p = pf::cast<Praise>(item)) return p->createTime();
    if (auto s = pf::cast<InfoSummary>(item)) return s->time();
    return -1;
}

std::string itemId(const pf::Ref<pf::Object>& item) {
    if (auto c = pf::cast<Comment>(item)) return c->commentId();
    if (auto s = pf::cast<InfoSummary>(item)) return s->infoId();
    if (auto p = pf::cast<Praise>(item)) return p->praiseId();
    return {};
}

pf::Ref<JVUser> itemUser(const pf::Ref<pf::Object>& item) {
    if (auto c = pf::cast<Comment>(item)) return c->user();
    if (auto s = pf::cast<InfoSummary>(item)) return s->user();
    if (auto p = pf::cast<Praise>(item)) return p->user();
    return nullptr;
}

float commentOrRepostHeight(const pf::Ref<pf::Object>& item) { return JVInfoCommentOrRepostCell::heightOfContent(item); }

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

    infoTableView_ = pf::make<PullListView>(pf::Rect(0, 0, screen.width, height - kToolbarHeight));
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

    // The toolbar: comment, repost, praise and more, with three separators.
    toolbarView_ = pf::make<pf::View>(pf::Rect(0, height - kToolbarHeight, screen.width, kToolbarHeight));
    toolBarBg_ = pf::make<pf::ImageView>(toolbarView_->bounds());
    toolbarView_->addSubview(toolBarBg_);
    const float w = screen.width / 4;
    auto button = [&](int i, void (JVInfoViewController::*action)()) {
        auto b = pf::make<pf::Button>(pf::Rect(w * float(i), 0, w, kToolbarHeight));
        b->addTarget(pf::Action(me, action), pf::Control::TouchUpInside);
        toolbarView_->addSubview(b);
        return b;
    };
    commentButton_ = button(0, &JVInfoViewController::commentPressed);
    repostButton_ = button(1, &JVInfoViewController::repostsPressed);
    praiseButton_ = button(2, &JVInfoViewController::praisePressed);
    moreButton_ = button(3, &JVInfoViewController::moreBtnPressed);
    aLine_ = pf::make<pf::ImageView>(pf::Rect(w - 1, 7, 2, 30));
    bLine_ = pf::make<pf::ImageView>(pf::Rect(2 * w - 1, 7, 2, 30));
    cLine_ = pf::make<pf::ImageView>(pf::Rect(3 * w - 1, 7, 2, 30));
    for (const auto& line : {aLine_, bLine_, cLine_}) toolbarView_->addSubview(line);
    view()->addSubview(toolbarView_);

    // The loading and failed placeholders over the content.
    loadingView_ = pf::make<pf::View>(pf::Rect(0, 0, screen.width, height));
    auto indicator = pf::make<pf::ActivityIndicatorView>(pf::ActivityIndicatorView::Style::Gray);
    indicator->setFrame(pf::Rect(screen.width / 2 - 50, height / 2 - 10, 20, 20));
    indicator->setTag(449);
    auto loadingLabel = pf::make<pf::Label>(pf::Rect(screen.width / 2 - 25, height / 2 - 10, 120, 20));
    loadingLabel->setTag(12);
    loadingLabel->setText("正在加载...");
    loadingView_->addSubview(indicator);
    loadingView_->addSubview(loadingLabel);
    loadFailedView_ = pf::make<pf::View>(pf::Rect(0, 0, screen.width, height));
    failedLabel_ = pf::make<pf::Label>(pf::Rect(15, height / 2 - 30, screen.width - 30, 22));
    failedLabel_->setText("网络不给力，加载失败");
    failedLabel_->setTextAlignment(pf::TextAlignment::Center);
    reloadButton_ = pf::make<pf::Button>(pf::Rect(screen.width / 2 - 60, height / 2, 120, 30));
    reloadButton_->setTitle("点击重新加载", pf::Control::StateNormal);
    reloadButton_->addTarget(pf::Action(me, &JVInfoViewController::reloadButtonPressed), pf::Control::TouchUpInside);
    loadFailedView_->addSubview(failedLabel_);
    loadFailedView_->addSubview(reloadButton_);
    loadFailedView_->setHidden(true);
    view()->addSubview(loadingView_);
    view()->addSubview(loadFailedView_);
    configView();

    lifetime().observe(pf::Action(me, &JVInfoViewController::commentDidChange), SendInfosManager::kMyCommentChange);
    lifetime().observe(pf::Action(me, &JVInfoViewController::repostDidChange), SendInfosManager::kMyDiscussChange);
    lifetime().observe(pf::Action(me, &JVInfoViewController::praiseDidChange), kNotificationMyPraiseChange);
    lifetime().observe(pf::Action(me, &JVInfoViewController::voteDidChange), kNotificationVoteChange);
    lifetime().observe(pf::Action(me, &JVInfoViewController::remindDidChange), kNotificationLiveSettingChange);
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

    auto set = [](const pf::Ref<pf::Button>& b, const char* normal, const char* highlighted) {
        b->setImage(TimelineTheme::image(normal), pf::Control::StateNormal);
        b->setImage(TimelineTheme::image(highlighted), pf::Control::StateHighlighted);
    };
    set(commentButton_, "toolbar_buttonComment_normal", "toolbar_buttonComment_highlighted");
    set(repostButton_, "toolbar_buttonSend_normal", "toolbar_buttonSend_highlighted");
    set(moreButton_, "toolbar_buttonMore_normal", "toolbar_buttonMore_highlighted");
    toolBarBg_->setImage(TimelineTheme::image("home_write_tooBarBackground"));
    for (const auto& line : {aLine_, bLine_, cLine_}) line->setImage(TimelineTheme::image("home_write_tooBarSeperateLine"));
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
        commentButton_->setEnabled(false);
        repostButton_->setEnabled(false);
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
        ZVLogWarning("正文页面资讯详情获取失败, infoId:%s, error: %s", infoId_.c_str(), errorText(result).c_str());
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
        commentButton_->setEnabled(true);
        repostButton_->setEnabled(true);
    } else {
        ZVLogWarning("正文页面摘要数据获取失败, infoId:%s, error: %s", infoId_.c_str(), errorText(result).c_str());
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

void JVInfoViewController::onPage(Tab tab, const pf::Ref<ZVTaskResult>& result) {
    auto& t = tabs_[tab];
    static const char* const failures[] = {"正文界面获取评论列表失败, infoId:%s, error:%s",
                                           "正文界面获取转发列表失败, infoId:%s, error:%s",
                                           "正文界面获取赞列表失败, infoId:%s, error:%s"};
    const bool current = currentIndex_ == uint32_t(tab);
    if (result->isSuccess()) {
        if (!t.list) t.list.emplace();
        const pf::Array* page = result->data().asArray();
        const size_t n = page ? page->size() : 0;
        t.more = n == size_t(kPageSize);
        t.failed = false;
        const size_t old = t.list->size();
        if (page)
            for (const auto& v : *page)
                if (auto o = v.asObject()) t.list->push_back(o);
        if (current && info_) {
            if (old != 0) {
                std::vector<pf::IndexPath> rows;
                for (size_t i = old; i < t.list->size(); ++i) rows.emplace_back(2, int32_t(i));
                infoTableView_->insertRowsAtIndexPaths(rows, pf::TableView::RowAnimation::Automatic);
            } else {
                reloadListSection();
            }
            if (t.more) {
                infoTableView_->setNoMore(std::string());
                if (loadMoreCell_) loadMoreCell_->setState(0);
            } else {
                infoTableView_->setPullListIsLoadingMore(false);
                if (loadMoreCell_) loadMoreCell_->setState(3, "");
            }
        }
    } else {
        t.failed = true;
        ZVLogWarning(failures[tab], infoId_.c_str(), errorText(result).c_str());
        if (current && info_) {
            if (t.list && !t.list->empty()) {
                infoTableView_->setPullListIsLoadingMore(false);
                if (loadMoreCell_) loadMoreCell_->setState(2);
            } else {
                reloadListSection();
            }
        }
    }
    finish(t.task);
}

void JVInfoViewController::onRequestCommentsResult(pf::Ref<ZVTaskResult> result, pf::Value) { onPage(Comments, result); }
void JVInfoViewController::onRequestRepostsResult(pf::Ref<ZVTaskResult> result, pf::Value) { onPage(Reposts, result); }
void JVInfoViewController::onRequestPraisesResult(pf::Ref<ZVTaskResult> result, pf::Value) { onPage(Praises, result); }

void JVInfoViewController::changeCount(int32_t delta, const int32_t& (Info::*get)() const, void (Info::*set)(int32_t)) {
    if (!info_) return;
    ((*info_).*set)(std::max(0, ((*info_).*get)() + delta));
    updateHeaderCounts();
}

void JVInfoViewController::onDeleteCommentResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    const std::string id = deletingCommentId_;
    if (result->isSuccess()) {
        ZVSimpleHUD::showWithTitle("删除成功", "");
        pf::Dictionary info{{kKeyOfStatus, 0}, {kKeyOfCommentId, id}, {kKeyOfOriginalInfoId, infoId_}};
        pf::NotificationCenter::defaultCenter().post(SendInfosManager::kMyCommentChange,
                                                                  pf::Value(pf::Ref<pf::Object>(self())), info);
        if (auto i = indexOfId(Comments, id)) tabs_[Comments].list->erase(tabs_[Comments].list->begin() + long(*i));
        changeCount(-1, &Info::commentCount, &Info::setCommentCount);
        if (currentIndex_ == Comments) reloadListSection();
    } else {
        ZVLogWarning("正文界面删除评论失败, infoId:%s, commentId:%s, error:%s", infoId_.c_str(), id.c_str(),
                     errorText(result).c_str());
        ZVSimpleHUD::showError(result->error(), "删除失败, 请稍后再试");
    }
    finish(deleteCommentTask_);
}

void JVInfoViewController::onDeleteRepostResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    const std::string id = deletingRepostId_;
    if (result->isSuccess()) {
        ZVSimpleHUD::showWithTitle("删除成功", "");
        pf::Dictionary info{{kKeyOfStatus, 0}, {kKeyOfDiscussId, id}, {kKeyOfOriginalInfoId, infoId_}};
        pf::NotificationCenter::defaultCenter().post(SendInfosManager::kMyDiscussChange,
                                                                  pf::Value(pf::Ref<pf::Object>(self())), info);
        if (auto i = indexOfId(Reposts, id)) tabs_[Reposts].list->erase(tabs_[Reposts].list->begin() + long(*i));
        changeCount(-1, &Info::forwardCount, &Info::setForwardCount);
        if (currentIndex_ == Reposts) reloadListSection();
    } else {
        ZVLogWarning("正文界面删除转发失败, infoId:%s, repostId:%s, error:%s", infoId_.c_str(), id.c_str(),
                     errorText(result).c_str());
        ZVSimpleHUD::showError(result->error(), "删除失败, 请稍后再试");
    }
    finish(deleteRepostsTask_);
}

void JVInfoViewController::onPraiseResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (result->isSuccess() && info_) {
        ZVSimpleHUD::hideAnimated(true);
        info_->setPraised(true);
        auto praise = pf::cast<Praise>(result->data().asObject());
        pf::Dictionary userInfo{{kKeyOfStatus, 1}};
        if (praise) userInfo.set(kKeyOfPraise, pf::Value(pf::Ref<pf::Object>(praise)));
        userInfo.set(kKeyOfOriginalInfoId, infoId_);
        pf::NotificationCenter::defaultCenter().post(kNotificationMyPraiseChange,
                                                                  pf::Value(pf::Ref<pf::Object>(self())), userInfo);
        changeCount(1, &Info::praiseCount, &Info::setPraiseCount);
        auto& praises = tabs_[Praises].list;
        if (praises && praise) {
            praises->insert(praises->begin(), praise);
            if (currentIndex_ == Praises) reloadListSection();
        }
        updatePraiseButton();
    } else if (!result->isSuccess()) {
        ZVLogWarning("正文界面称赞失败, infoId:%s, error:%s", infoId_.c_str(), errorText(result).c_str());
        ZVSimpleHUD::showError(result->error(), "称赞失败, 请稍后再试");
    }
    finish(praiseTask_);
}

void JVInfoViewController::onUnpraiseResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (result->isSuccess() && info_) {
        ZVSimpleHUD::hideAnimated(true);
        info_->setPraised(false);
        changeCount(-1, &Info::praiseCount, &Info::setPraiseCount);
        const auto mine = indexOfMyPraise();
        pf::Dictionary userInfo{{kKeyOfStatus, 0}, {kKeyOfOriginalInfoId, infoId_}};
        pf::NotificationCenter::defaultCenter().post(kNotificationMyPraiseChange,
                                                                  pf::Value(pf::Ref<pf::Object>(self())), userInfo);
        updatePraiseButton();
        if (mine) {
            tabs_[Praises].list->erase(tabs_[Praises].list->begin() + long(*mine));
            if (currentIndex_ == Praises) reloadListSection();
        }
    } else if (!result->isSuccess()) {
        ZVLogWarning("正文界面取消称赞失败, infoId:%s, error:%s", infoId_.c_str(), errorText(result).c_str());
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
        pf::NotificationCenter::defaultCenter().post(SendInfosManager::kMyDiscussChange,
                                                                  pf::Value(pf::Ref<pf::Object>(keep)), userInfo);
        ZVSimpleHUD::showWithTitle("删除成功", "");
        ZVLogInfo("删除资讯成功, infoId: %s", infoId_.c_str());
    } else {
        ZVSimpleHUD::showError(result->error(), "删除失败, 请稍后再试");
        ZVLogWarning("正文界面删除资讯失败, infoId:%s, error:%s", infoId_.c_str(), errorText(result).c_str());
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
    if (!praiseButton_) return;
    const bool praised = info_ && info_->praised();
    praiseButton_->setImage(TimelineTheme::image(praised ? "toolbar_buttonLiked_normal" : "toolbar_buttonLike_normal"),
                            pf::Control::StateNormal);
    praiseButton_->setImage(
        TimelineTheme::image(praised ? "toolbar_buttonLiked_highlighted" : "toolbar_buttonLike_highlighted"),
        pf::Control::StateHighlighted);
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

void JVInfoViewController::showSheet(const std::string& first, bool canDelete, int64_t tag) {
    auto me = self<JVInfoViewController>();
    pf::Ref<pf::ActionSheet> sheet;
    if (canDelete && tag == kMoreSheetTag)
        sheet = pf::make<pf::ActionSheet>("请选择要进行的操作", me, std::string("取消"), std::string("删除"),
                                          std::vector<std::string>{first});
    else if (canDelete)
        sheet = pf::make<pf::ActionSheet>("请选择要进行的操作", me, std::string("取消"), std::nullopt,
                                          std::vector<std::string>{first, "删除"});
    else
        sheet = pf::make<pf::ActionSheet>("请选择要进行的操作", me, std::string("取消"), std::nullopt,
                                          std::vector<std::string>{first});
    if (canDelete && tag != kMoreSheetTag) sheet->setDestructiveButtonIndex(1);
    sheet->setTag(tag);
    sheet->showInView(view());
}

void JVInfoViewController::moreBtnPressed() {
    if (!checkLoginState() || !info_) return;
    const bool mine = info_->user() && info_->user()->userId() == currentUserId();
    showSheet(info_->type() == 10 ? "举报" : "反馈", mine, kMoreSheetTag);
}

void JVInfoViewController::confirm(const std::string& message, int64_t tag) {
    auto alert = pf::make<pf::AlertView>("", message, pf::Weak<pf::AlertViewDelegate>(self<JVInfoViewController>()),
                                         std::string("取消"), std::vector<std::string>{"确认"});
    alert->setTag(tag);
    alert->show();
}

void JVInfoViewController::actionSheetClickedButtonAtIndex(pf::ActionSheet& sheet, int64_t index) {
    if (index == sheet.cancelButtonIndex()) return;
    const std::string title = sheet.buttonTitleAtIndex(index);
    auto current = [&](Tab tab) -> pf::Ref<pf::Object> { return currentIndex_ == uint32_t(tab) ? selectedItem(tab) : nullptr; };
    switch (sheet.tag()) {
    case kMoreSheetTag:
        if (title == "删除") {
            confirm("确认删除该条讨论?", kDeleteInfoAlertTag);
        } else if (title == "举报") {
            JVRouter::shared()->openScreen("JVInfoReportViewController", {{"infoId", infoId_}}, self<pf::ViewController>(),
                                           JVRouter::Presentation::Modal);
        } else if (title == "反馈" && info_) {
            JVRouter::shared()->openScreen("JVInfoFeedbackViewController", {{"info", pf::Value(pf::Ref<pf::Object>(info_))}},
                                           self<pf::ViewController>(), JVRouter::Presentation::Modal);
        }
        break;
    case kCommentSheetTag:
        if (auto comment = current(Comments)) {
            if (title == "回复") replyToComment(comment);
            else if (title == "删除") confirm("确认删除该条评论?", kDeleteCommentAlertTag);
        }
        break;
    case kRepostSheetTag:
        if (auto repost = current(Reposts)) {
            if (title == "转发") repostToRepost(repost);
            else if (title == "删除") confirm("确认删除该条转发?", kDeleteRepostAlertTag);
        }
        break;
    default:
        break;
    }
}

void JVInfoViewController::alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) {
    if (alert.tag() >= 1152 && alert.tag() <= 1159) JVRichViewController::alertViewClickedButtonAtIndex(alert, index);
}

void JVInfoViewController::alertViewDidDismissWithButtonIndex(pf::AlertView& alert, int64_t index) {
    if (index == alert.cancelButtonIndex()) return;
    auto me = self<JVInfoViewController>();
    auto at = [&](Tab tab) { return selectedItem(tab); };
    if (alert.tag() == kDeleteInfoAlertTag) {
        if (deleteInfoTask_) return;
        ZVSimpleHUD::showProgressWithMessage("删除讨论中...", pf::Value("deleteInfo"), me);
        deleteInfoTask_ = lifetime().add(
            dataEngine().deleteDiscussWithId(infoId_, pf::Action(me, &JVInfoViewController::onDeleteInfoResult), {}));
    } else if (alert.tag() == kDeleteCommentAlertTag) {
        auto comment = pf::cast<Comment>(at(Comments));
        if (!comment || deleteCommentTask_) return;
        deletingCommentId_ = comment->commentId();
        ZVSimpleHUD::showProgressWithMessage("删除评论中...", pf::Value("deleteComment"), me);
        deleteCommentTask_ = lifetime().add(dataEngine().deleteCommentWithId(
            comment->commentId(), infoId_, pf::Action(me, &JVInfoViewController::onDeleteCommentResult), {}));
    } else if (alert.tag() == kDeleteRepostAlertTag) {
        auto repost = pf::cast<InfoSummary>(at(Reposts));
        if (!repost || deleteRepostsTask_) return;
        deletingRepostId_ = repost->infoId();
        ZVSimpleHUD::showProgressWithMessage("删除转发中...", pf::Value("deleteRepost"), me);
        deleteRepostsTask_ = lifetime().add(dataEngine().deleteDiscussWithId(
            repost->infoId(), pf::Action(me, &JVInfoViewController::onDeleteRepostResult), {}));
    }
}

void JVInfoViewController::hudWasCanceled(const pf::Value& context) {
    const std::string name = context.stringValue();
    if (name == "praise") finish(praiseTask_);
    else if (name == "deleteInfo") finish(deleteInfoTask_);
    else if (name == "deleteComment") finish(deleteCommentTask_);
    else if (name == "deleteRepost") finish(deleteRepostsTask_);
    else if (name == "vote") finish(voteTask_);
    else if (name == "pk") finish(pkTask_);
    else if (name == "chooseResource") finish(chooseResourceTask_);
    else if (name == "remind") finish(remindTask_);
    else if (name == "gallery") finish(requestGalleryTask_);
}

void JVInfoViewController::loadMore(Tab tab) {
    auto& t = tabs_[tab];
    if (t.task || !t.more) return;
    const int64_t maxTime = t.list && !t.list->empty() ? pagingKey(t.list->back()) : -1;
    if (loadMoreCell_) loadMoreCell_->setState(1);
    auto me = self<JVInfoViewController>();
    auto& engine = dataEngine();
    if (tab == Comments)
        t.task = engine.requestCommentsWithInfoId(infoId_, maxTime, -1, kPageSize,
                                                  pf::Action(me, &JVInfoViewController::onRequestCommentsResult), {});
    else if (tab == Reposts)
        t.task = engine.requestRepostsWithInfoId(infoId_, maxTime, -1, kPageSize,
                                                 pf::Action(me, &JVInfoViewController::onRequestRepostsResult), {});
    else
        t.task = engine.requestPraisesWithInfoId(infoId_, maxTime, -1, kPageSize,
                                                 pf::Action(me, &JVInfoViewController::onRequestPraisesResult), {});
    lifetime().add(t.task);
}

void JVInfoViewController::retryLoadingCFP() { loadMore(Tab(currentIndex_)); }

void JVInfoViewController::pullListViewDidTriggerLoadMore(PullListView&) {
    if (tabs_[currentIndex_].more) loadMore(Tab(currentIndex_));
}

void JVInfoViewController::replyToComment(const pf::Ref<pf::Object>& item) {
    auto comment = pf::cast<Comment>(item);
    if (!comment || !checkLoginState()) return;
    const std::string nick = comment->user() ? comment->user()->nickname() : std::string();
    openWriteScreen(1, "回复@" + nick + " ", "//@" + nick + " : " + comment->text());
}

void JVInfoViewController::repostToRepost(const pf::Ref<pf::Object>& item) {
    auto repost = pf::cast<InfoSummary>(item);
    if (!repost || !checkLoginState()) return;
    const std::string nick = repost->user() ? repost->user()->nickname() : std::string();
    openWriteScreen(2, "//@" + nick + " : " + repost->text(), std::nullopt);
}

pf::Ref<pf::Object> JVInfoViewController::selectedItem(Tab tab) const {
    // The row tapped may have moved since (a notification inserted or removed one), so the item
    // itself is what the sheet and its confirmation act on, while it is still listed.
    const auto& list = tabs_[tab].list;
    if (!selectedItem_ || !list || std::find(list->begin(), list->end(), selectedItem_) == list->end()) return nullptr;
    return selectedItem_;
}

std::optional<size_t> JVInfoViewController::indexOfId(Tab tab, const std::string& id) const {
    const auto& list = tabs_[tab].list;
    if (!list || id.empty()) return std::nullopt;
    for (size_t i = 0; i < list->size(); ++i)
        if (itemId((*list)[i]) == id) return i;
    return std::nullopt;
}

std::optional<size_t> JVInfoViewController::indexOfMyPraise() const {
    const auto& list = tabs_[Praises].list;
    const std::string me = currentUserId();
    if (!list || me.empty()) return std::nullopt;
    for (size_t i = 0; i < list->size(); ++i)
        if (auto u = itemUser((*list)[i]); u && u->userId() == me) return i;
    return std::nullopt;
}

std::string JVInfoViewController::currentUserId() const {
    auto user = const_cast<JVInfoViewController*>(this)->runInfo().user();
    return user ? user->userId() : std::string();
}

void JVInfoViewController::commentDidChange(const pf::Notification& n) {
    if (n.object().asObject().get() == this || !info_) return;
    const pf::Value& u = n.userInfo();
    if (u[kKeyOfOriginalInfoId].stringValue() != infoId_) return;
    auto& list = tabs_[Comments].list;
    if (u[kKeyOfStatus].intValue() != 0) {
        auto comment = pf::cast<Comment>(u[kKeyOfComment].asObject());
        if (!comment) return;
        changeCount(1, &Info::commentCount, &Info::setCommentCount);
        if (list) {
            list->insert(list->begin(), comment);
            if (currentIndex_ == Comments) reloadListSection();
        }
    } else {
        auto i = indexOfId(Comments, u[kKeyOfCommentId].stringValue());
        if (!i) return;
        changeCount(-1, &Info::commentCount, &Info::setCommentCount);
        list->erase(list->begin() + long(*i));
        if (currentIndex_ == Comments) reloadListSection();
    }
}

void JVInfoViewController::repostDidChange(const pf::Notification& n) {
    if (n.object().asObject().get() == this || !info_) return;
    const pf::Value& u = n.userInfo();
    if (u[kKeyOfOriginalInfoId].stringValue() != infoId_) return;
    auto& list = tabs_[Reposts].list;
    if (u[kKeyOfStatus].intValue() != 0) {
        auto repost = pf::cast<InfoSummary>(u[kKeyOfDiscuss].asObject());
        if (!repost) return;
        changeCount(1, &Info::forwardCount, &Info::setForwardCount);
        if (list) {
            list->insert(list->begin(), repost);
            if (currentIndex_ == Reposts) reloadListSection();
        }
    } else {
        auto i = indexOfId(Reposts, u[kKeyOfDiscussId].stringValue());
        if (!i) return;
        changeCount(-1, &Info::forwardCount, &Info::setForwardCount);
        list->erase(list->begin() + long(*i));
        if (currentIndex_ == Reposts) reloadListSection();
    }
}

void JVInfoViewController::praiseDidChange(const pf::Notification& n) {
    if (n.object().asObject().get() == this || !info_) return;
    const pf::Value& u = n.userInfo();
    if (u[kKeyOfOriginalInfoId].stringValue() != infoId_) return;
    auto& list = tabs_[Praises].list;
    if (u[kKeyOfStatus].intValue() == 0) {
        info_->setPraised(false);
        updatePraiseButton();
        auto mine = indexOfMyPraise();
        if (!mine) return;
        changeCount(-1, &Info::praiseCount, &Info::setPraiseCount);
        list->erase(list->begin() + long(*mine));
        if (currentIndex_ == Praises) reloadListSection();
    } else {
        info_->setPraised(true);
        updatePraiseButton();
        auto praise = pf::cast<Praise>(u[kKeyOfPraise].asObject());
        if (!praise || indexOfMyPraise()) return;
        changeCount(1, &Info::praiseCount, &Info::setPraiseCount);
        if (list) {
            list->insert(list->begin(), praise);
            if (currentIndex_ == Praises) reloadListSection();
        }
    }
}

void JVInfoViewController::commentListButtonPressed() {
    currentIndex_ = Comments;
    reloadListSection();
}
void JVInfoViewController::repostListButtonPressed() {
    currentIndex_ = Reposts;
    reloadListSection();
}
void JVInfoViewController::praiseListButtonPressed() {
    currentIndex_ = Praises;
    reloadListSection();
}

void JVInfoViewController::avatarButtonPressedAtCell(pf::TableViewCell& cell) {
    auto path = infoTableView_->indexPathForCell(cell);
    const auto& list = tabs_[currentIndex_].list;
    if (!path || path->section != 2 || !list || path->row < 0 || size_t(path->row) >= list->size()) return;
    showUser(itemUser((*list)[size_t(path->row)]));
}

void JVInfoViewController::userHeadPressed() {
    if (info_) showUser(info_->user());
}

void JVInfoViewController::headImageDidClickWithUrl(const std::string& url) {
    if (url.empty()) return;
    auto viewer = pf::make<JVFullscreenImageViewer>();
    viewer->setDelegate(self<JVInfoViewController>());
    auto preview = Escaped::imageURLWithUnescapedString(url, {320, 0});
    viewer->setPreviewImageUrl(preview ? preview->absoluteString() : url);
    viewer->setOriginalImageUrl(url);
    viewer->show();
}

void JVInfoViewController::imageDidClickWithPreviewImageUrl(const std::string& previewUrl, const std::string& originalUrl,
                                                            JVInfoBlockCell&, pf::Rect) {
    auto viewer = pf::make<JVFullscreenImageViewer>();
    viewer->setDelegate(self<JVInfoViewController>());
    viewer->setPreviewImageUrl(previewUrl);
    viewer->setOriginalImageUrl(originalUrl);
    viewer->show();
}

void JVInfoViewController::originalDiscussDidSelect() {
    const auto& origin = info_ ? info_->originInfoSummary() : nullptr;
    if (!origin || origin->infoId().empty()) return;
    if (origin->isDeleted()) ZVLogWarning("转发的原始资讯已被删除 infoId: %s", origin->infoId().c_str());
    JVRouter::shared()->openScreen("JVInfoViewController", {{"infoId", origin->infoId()}}, self<pf::ViewController>(),
                                   JVRouter::Presentation::Push);
}

void JVInfoViewController::discussImageDidSelect(const pf::Ref<const pf::Image>&, pf::Rect) {
    const auto& d = info_ ? info_->discuss() : nullptr;
    if (!d || !d->imageItems() || d->imageItems()->empty()) return;
    showImage(d->imageItems()->front());
}



// ---- Table callbacks ------------------------------------------------------------------------------------

void JVInfoViewController::reloadListSection() {
    // The list's row count changes with the reload, so the whole table is asked again.
    if (infoTableView_) infoTableView_->reloadData();
}

pf::Ref<JVInfoSectionCell> JVInfoViewController::sectionCell() const { return sectionCell_.lock(); }

void JVInfoViewController::updateHeaderCounts() {
    auto header = sectionCell();
    if (!header || !info_) return;
    header->setCommentCount(info_->commentCount());
    header->setRepostCount(info_->forwardCount());
    header->setPraiseCount(info_->praiseCount());
}

int32_t JVInfoViewController::numberOfRowsInSection(pf::TableView&, int32_t section) {
    if (!info_ || info_->isDeleted()) return 0;
    if (section == 0) return int32_t(firstSectionRowCount_);
    if (section == 1) return 1;
    const auto& list = tabs_[currentIndex_].list;
    return int32_t(list ? list->size() : 0) + 1;
}

float JVInfoViewController::cachedHeight(const pf::Ref<pf::Object>& item, float (*measure)(const pf::Ref<pf::Object>&)) {
    auto it = itemHeights_.find(item.get());
    if (it != itemHeights_.end()) return it->second;
    const float h = measure(item);
    itemHeights_[item.get()] = h;
    return h;
}

// The last block that has a row to show: a block of a kind with no cell class (a module the
// program is built without) takes no room, so the closing padding and footer go to the one above.
static int32_t lastShownBlock(const pf::Ref<Info>& info) {
    const auto& blocks = info ? info->blocks() : nullptr;
    for (int32_t i = blocks ? int32_t(blocks->size()) - 1 : -1; i >= 0; --i)
        if (JVInfoBlockCellFactory::cellHeightWithBlock((*blocks)[size_t(i)]) > 0) return i;
    return -1;
}

float JVInfoViewController::heightForRowAtIndexPath(pf::TableView&, pf::IndexPath path) {
    if (!info_ || info_->isDeleted()) return 0;
    if (path.section == 0) {
        if (usedInAlbum_ || path.row < 0 || size_t(path.row) >= firstSectionHeights_.size()) return 0;
        float& h = firstSectionHeights_[size_t(path.row)];
        if (h >= 0) return h;
        const int32_t type = info_->type();
        const auto blockCount = info_->blocks() ? int32_t(info_->blocks()->size()) : 0;
        if (path.row == 0) h = JVInfoUserCell::kHeight;
        else if (isResourceRow(path.row)) h = JVInfoResourceCell::heightWithResource(info_->resource());
        else if (type == 10) h = path.row == 1 ? JVInfoDiscussCell::heightWithInfo(info_) : 0;
        else if (type == 26 && path.row == 1) h = JVInfoGalleryCell::heightWithInfo(info_);
        else if (type == 27 && path.row == 1) {
            // A special shows its first block in row 1.
            h = blockCount > 0 ? JVInfoBlockCellFactory::cellHeightWithBlock(info_->blocks()->front()) + 5 : 0;
        } else if (type == 26 || type == 27) h = 0; else if (hasHead_ && path.row == 1) h = JVInfoHeadCell::heightWithHead(info_->head());
        else {
            const int32_t index = path.row - (hasHead_ ? 2 : 1);
            if (index >= 0 && index < blockCount) {
                h = JVInfoBlockCellFactory::cellHeightWithBlock((*info_->blocks())[size_t(index)]);
                if (index == lastShownBlock(info_)) h += 5;
            } else {
                h = 0;
            }
        }
        return h;
    }
    if (path.section == 1) return path.row == 0 ? JVInfoSectionCell::kHeight : 0;
    const auto& list = tabs_[currentIndex_].list;
    const int32_t n = int32_t(list ? list->size() : 0);
    if (list && list->empty()) return JVInfoCFPNoContentCell::kHeight;
    if (!list && tabs_[currentIndex_].failed) return JVInfoCFPRequestFailedCell::kHeight;
    if (path.row < n) {
        if (currentIndex_ == Praises) return JVInfoPraiseCell::kHeight;
        return cachedHeight((*list)[size_t(path.row)], &commentOrRepostHeight);
    }
    return tabs_[currentIndex_].more ? 44.f : JVInfoCFPPaddingCell::kHeight;
}

pf::Ref<pf::TableViewCell> JVInfoViewController::cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath path) {
    auto me = self<JVInfoViewController>();
    pf::Ref<pf::TableViewCell> cell;
    if (info_ && path.section == 0) {
        const int32_t type = info_->type();
        const auto blockCount = info_->blocks() ? int32_t(info_->blocks()->size()) : 0;
        auto blockCell = [&](int32_t index) -> pf::Ref<pf::TableViewCell> {
            if (index < 0 || index >= blockCount) return nullptr;
            const auto& block = (*info_->blocks())[size_t(index)];
            if (auto live = pf::cast<LiveInfoBlock>(block)) live->setIsSubscibed(info_->isSubscribed());
            const bool last = hasResource_ ? uint32_t(path.row) + 1 == firstSectionRowCount_
                                           : index == lastShownBlock(info_);
            auto c = JVInfoBlockCellFactory::cellWithBlock(block, table, last, info_->infoId());
            if (!c) return plainCell();
            c->setCurrentInfoId(info_->infoId());
            c->setDelegate(me);
            c->setRichTextDelegate(this);
            return c;
        };
        if (isResourceRow(path.row)) {
            auto resource = pf::cast<JVInfoResourceCell>(table.dequeueReusableCell(JVInfoResourceCell::kReuseIdentifier));
            if (!resource) {
                resource = pf::make<JVInfoResourceCell>();
                resource->setDelegate(me);
            }
            resource->prepareWithResource(info_->resource());
            cell = resource;
        } else if (path.row == 0) {
            auto user = pf::cast<JVInfoUserCell>(table.dequeueReusableCell(JVInfoUserCell::kReuseIdentifier));
            if (!user) user = pf::make<JVInfoUserCell>();
            user->userView()->setDelegate(me);
            user->prepareWithInfo(info_);
            cell = user;
        } else if (type == 10) {
            if (path.row == 1) {
                auto discuss = JVInfoDiscussCell::cellWithInfo(info_, table);
                discuss->setCurrentInfoId(infoId_);
                discuss->setDelegate(me);
                discuss->setRichTextDelegate(this);
                if (auto original = discuss->originalView()) {
                    original->setSourceDelegate(me);
                    original->setRichTextDelegate(this);
                }
                cell = discuss;
            }
        } else if (type == 26) {
            if (path.row == 1) {
                auto gallery = JVInfoGalleryCell::cellWithInfo(info_, table);
                gallery->setCurrentInfoId(infoId_);
                gallery->flowCover()->setCurrentItemIndex(galleryStartIndex());
                gallery->setDelegate(me);
                gallery->setRichTextDelegate(this);
                cell = gallery;
            }
        } else if (type == 27) {
            if (path.row == 1) cell = blockCell(0);
        } else if (hasHead_ && path.row == 1) {
            auto head = pf::cast<JVInfoHeadCell>(table.dequeueReusableCell(JVInfoHeadCell::kReuseIdentifier));
            if (!head) head = pf::make<JVInfoHeadCell>();
            head->setDelegate(me);
            head->prepareWithHead(info_->head());
            cell = head;
        } else {
            cell = blockCell(path.row - (hasHead_ ? 2 : 1));
        }
        if (cell) cell->contentView()->setClipsToBounds(true);
    } else if (info_ && path.section == 1 && path.row == 0) {
        auto header = pf::make<JVInfoSectionCell>();
        header->wire();
        header->setSectionSelected(int32_t(currentIndex_));
        if (auto bg = TimelineTheme::image("table_header"))
            header->bgImageView()->setImage(
                bg->resizable(pf::EdgeInsets{11, 0, std::max(0.f, bg->size().height - 12), 0}, pf::Image::ResizingMode::Stretch));
        header->pBgImageView()->setImage(TimelineTheme::image("table_comment_cell_bg"));
        header->setDelegate(me);
        header->setCommentCount(info_->commentCount());
        header->setRepostCount(info_->forwardCount());
        header->setPraiseCount(info_->praiseCount());
        sectionCell_ = header;
        cell = header;
    } else if (info_ && path.section == 2) {
        auto& tab = tabs_[currentIndex_];
        const int32_t n = int32_t(tab.list ? tab.list->size() : 0);
        if (tab.list && tab.list->empty()) {
            auto empty = pf::make<JVInfoCFPNoContentCell>();
            empty->descLabel()->setText(kEmptyTexts[currentIndex_]);
            cell = empty;
        } else if (!tab.list && tab.failed) {
            auto failed = pf::make<JVInfoCFPRequestFailedCell>();
            failed->setDelegate(me);
            cell = failed;
        } else if (path.row < n) {
            const auto& item = (*tab.list)[size_t(path.row)];
            if (currentIndex_ == Praises) {
                auto praise = pf::cast<JVInfoPraiseCell>(table.dequeueReusableCell(JVInfoPraiseCell::kReuseIdentifier));
                if (!praise) praise = pf::make<JVInfoPraiseCell>();
                praise->topLineImageView()->setHidden(path.row != 0);
                praise->setDelegate(me);
                praise->prepareWithPraise(pf::cast<Praise>(item));
                cell = praise;
            } else {
                auto row = pf::cast<JVInfoCommentOrRepostCell>(
                    table.dequeueReusableCell(JVInfoCommentOrRepostCell::kReuseIdentifier));
                if (!row) row = pf::make<JVInfoCommentOrRepostCell>();
                row->setRichTextDelegate(this);
                row->prepareWithContent(item);
                row->setCurrentCommentId("");
                row->setCurrentInfoId("");
                row->setDelegate(me);
                if (auto c = pf::cast<Comment>(item)) row->setCurrentCommentId(c->commentId());
                else if (auto s = pf::cast<InfoSummary>(item)) row->setCurrentInfoId(s->infoId());
                cell = row;
            }
        } else if (tab.more) {
            loadMoreCell_ = LoadMoreCell::loadMoreCellInTableView(table);
            loadMoreCell_->bgImageView()->setImage(JVInfoBlockCellFactory::footerImage("table_comment_footer_light"));
            if (!tab.list) {
                loadMoreCell_->setState(1);
                loadMore(Tab(currentIndex_));
            } else {
                loadMoreCell_->setState(0);
            }
            cell = loadMoreCell_;
        } else {
            cell = pf::make<JVInfoCFPPaddingCell>();
        }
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
    if (path.section != 2 || !info_) return;
    currentRow_ = path.row;
    const auto& list = tabs_[currentIndex_].list;
    const int32_t n = int32_t(list ? list->size() : 0);
    if (path.row >= n) {
        if (!loadMoreCell_ || (loadMoreCell_->state() != 3 && loadMoreCell_->state() != 1)) loadMore(Tab(currentIndex_));
        return;
    }
    const auto& item = (*list)[size_t(path.row)];
    selectedItem_ = item;
    const std::string me = currentUserId();
    if (currentIndex_ == Comments) {
        auto comment = pf::cast<Comment>(item);
        const bool mine = !me.empty() && ((comment->user() && comment->user()->userId() == me) ||
                                          (info_->user() && info_->user()->userId() == me));
        if (mine) showSheet("回复", true, kCommentSheetTag);
        else replyToComment(comment);
    } else if (currentIndex_ == Reposts) {
        auto repost = pf::cast<InfoSummary>(item);
        const bool mine = !me.empty() && repost->user() && repost->user()->userId() == me;
        if (mine) showSheet("转发", true, kRepostSheetTag);
        else repostToRepost(repost);
    }
}
