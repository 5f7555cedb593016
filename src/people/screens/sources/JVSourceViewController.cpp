/*
 * Shows one information source: a header with its banner, avatar, name, subscriber count,
 * description, editor buttons and subscribe button, above a pull-to-refresh list of its infos.
 * viewDidLoad builds the header views, then either fills them from a Source passed in the route
 * parameters or first fetches the source by id. Loading runs as a chain: the source (when only its
 * id is known), then the pinned infos, then a timeline page, each reply starting the next. All
 * these requests share the one tLoad_ slot, so a new request cancels the one in flight.
 * Subscribing toggles through tAction_ behind a progress HUD and, on success, posts the new state.
 */
#include "people/screens/sources/JVSourceViewController.h"

#include <cmath>

#include <algorithm>

#include "Quantaflow/JovaStatManager.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/DataEngine.h"
#include "model/JVUser.h"
#include "model/ModelNotifications.h"
#include "people/screens/users/PeopleViews.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Screen.h"
#include "ui/ImageHelpers.h"
#include "ui/JVUI.h"
#include "ui/RemoteImage.h"
#include "ui/ThemeManager.h"
#include "ui/UINavigationItemJV.h"

namespace {

// Read from the main screen on every call, not cached.
pf::Size screenSize() { return pf::Screen::main().bounds().size; }

}  // namespace

// ---- Layout -------------------------------------------------------------------------------------------

JVSourceViewController::JVSourceViewController() = default;

JVSourceViewController::~JVSourceViewController() = default;

// Applied in order, so an explicit sourceId wins over the id of a passed source: a source with id
// a plus a sourceId of b leaves sourceId_ at b. Missing keys keep the current values.
void JVSourceViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    pf::Value p(parameters);
    if (auto source = pf::cast<Source>(p["source"].asObject())) setSource(source);
    if (p.has("sourceId")) sourceId_ = p["sourceId"].stringValue();
    if (p.has("navTitle")) navTitle_ = p["navTitle"].stringValue();
}

void JVSourceViewController::setSource(const pf::Ref<Source>& source) {
    source_ = source;
    // A source with an empty id keeps the id already set.
    if (source && !source->sourceId().empty()) sourceId_ = source->sourceId();
}

// The host handed to the list's rows: the vc() set on this screen if there is one, otherwise the
// screen itself.
pf::Ref<JVRichViewController> JVSourceViewController::rowHost() {
    if (auto host = vc()) return host;
    return self<JVRichViewController>();
}

// Creates the header views with placeholder frames and no data. reloadUI fills and lays them out
// again, so this must run first, as viewDidLoad does.
void JVSourceViewController::awakeFromNibCustom() {
    const float W = screenSize().width;
    auto& theme = themeManager();
    auto me = self<JVSourceViewController>();
    headerView_ = pf::make<pf::View>(pf::Rect(0, 0, W, kHeaderHeight));
    headerView_->setClipsToBounds(true);
    adImageView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, W, 100));
    adImageView_->setContentMode(pf::ContentMode::ScaleAspectFill);
    adImageView_->setClipsToBounds(true);
    adImageView_->setBackgroundColor(pf::Color::rgb(0x4A, 0x5A, 0x6E));
    adMask_ = pf::make<pf::ImageView>(pf::Rect(0, 0, W, 100));
    adMask_->setImage(theme.themedImageNamed("source_filter4skin"));
    headImageView_ = pf::make<pf::ImageView>(pf::Rect(10, 46, 50, 50));
    descBgImageView_ = pf::make<pf::ImageView>(pf::Rect(66, 54, 150, 42));
    descBgImageView_->setImage(Resizable::resizableImageNamed("source_titleBg", {4, 4, 4, 4}));
    sourceNameLabel_ = PeopleViews::clearLabel(pf::Rect(74, 56, 200, 20));
    sourceNameLabel_->setTextColor(theme.getColorDicWithKey("kSubSourcePicTabTitleColor"));
    sourceNameLabel_->setFont(theme.getFontWithIdentifier("kSubSourcePicTabTitleSize"));
    sourceSubscribCountLabel_ = PeopleViews::clearLabel(pf::Rect(74, 77, 200, 16));
    sourceSubscribCountLabel_->setTextColor(theme.getColorDicWithKey("kSubSourcePicTabNumSourceColor"));
    sourceSubscribCountLabel_->setFont(theme.getFontWithIdentifier("kSubSourcePicTabNumSourceSize"));
    typeImageView_ = pf::make<pf::ImageView>(pf::Rect(W - 44, 8, 36, 16));
    descLabel_ = PeopleViews::clearLabel(pf::Rect(10, 102, W - 20, 16));
    descLabel_->setFont(theme.getFontWithIdentifier("kSubSourcePicSummarySize"));
    descLabel_->setTextColor(theme.getColorDicWithKey("kSourceIntroColor"));
    descLabel_->setNumberOfLines(0);
    descLabel_->setLineBreakMode(pf::LineBreakMode::WordWrap);
    authorStaticLabel_ = PeopleViews::clearLabel(pf::Rect(10, kEditorsTop + 2, 40, 20));
    authorStaticLabel_->setText("编辑:");
    authorStaticLabel_->setTextColor(theme.getColorDicWithKey("kSubSourceEditorColor"));
    authorStaticLabel_->setFont(theme.getFontWithIdentifier("kSubSourceEditorSize"));
    for (int i = 0; i < kEditorButtons; ++i) {
        auto b = pf::Button::buttonWithType(pf::Button::Type::Custom);
        // Two buttons per row: indexes 0 and 1 go on the first row, the rest 23 points lower.
        // reloadUI later replaces x for odd indexes and y and height for all of them.
        b->setFrame(pf::Rect(52, i < 2 ? kEditorsTop : kEditorsTop + 23, 60, 22));
        // Tags start at 1, so editorBtnClicked maps tag t to editor t - 1 and can reject the
        // default tag 0.
        b->setTag(i + 1);
        b->setBackgroundImage(Resizable::resizableImageNamed("button_editor", {5, 5, 5, 5}), pf::Control::StateNormal);
        b->setBackgroundImage(Resizable::resizableImageNamed("button_editor_highlighted", {5, 5, 5, 5}),
                              pf::Control::StateHighlighted);
        for (uint32_t state : {pf::Control::StateNormal, pf::Control::StateHighlighted})
            b->setTitleColor(theme.getColorDicWithKey("kSubSourceEditorNameColor"), state);
        b->titleLabel()->setFont(theme.getFontWithIdentifier("kSubSourceEditorNameSize"));
        b->addTarget(pf::Action(me, &JVSourceViewController::editorBtnClicked), pf::Control::TouchUpInside);
        authors_[i] = b;
    }
    subscribeButton_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    subscribeButton_->setFrame(pf::Rect(W - 70, 62, 60, 28));
    subscribeButton_->addTarget(pf::Action(me, &JVSourceViewController::clickSubscribe), pf::Control::TouchUpInside);
    for (const pf::Ref<pf::View>& v : std::initializer_list<pf::Ref<pf::View>>{
             adImageView_, adMask_, headImageView_, descBgImageView_, sourceNameLabel_, sourceSubscribCountLabel_,
             typeImageView_, descLabel_, authorStaticLabel_, authors_[0], authors_[1], authors_[2], authors_[3],
             subscribeButton_})
        headerView_->addSubview(v);
}

void JVSourceViewController::viewDidLoad() {
    JVRichViewController::viewDidLoad();
    awakeFromNibCustom();
    const auto screen = screenSize();
    auto f = view()->frame();
    // Subtracts 20 and 44 points from the screen height; for example, 568 gives 504. The list
    // later gets the same height.
    f.size.height = screen.height - 20 - 44;
    view()->setFrame(f);
    view()->setBackgroundColor(pf::Color::patternWithImage(themeManager().themedImageNamed("home_mainBg")));
    JV::setCustomTitle(*navigationItem(), navTitle_.empty() ? "资讯源" : navTitle_);
    if (auto nav = navigationController()) {
        JV::setBackButtonWithTarget(
            *navigationItem(), pf::Action(self<JVSourceViewController>(), &JVSourceViewController::backButtonPressed));
        navC_ = nav;
    }
    // A passed source fills the header at once and starts with the pinned list. An id alone shows
    // the loading view and fetches the source first. With neither, only a log line is written.
    if (source_) {
        reloadUI();
        loadMoreInfoWithTopInfo(true);
    } else if (!sourceId_.empty()) {
        showLoading();
        requestSource();
    } else {
        ZVLogInfo("source id is nil??");
    }
}

// Fills the header from source_, which must be set, and recomputes its layout. The list is built
// only on the first call; later calls re-attach the resized header.
void JVSourceViewController::reloadUI() {
    const auto screen = screenSize();
    auto& theme = themeManager();
    JovaStatManager::sharedInstance().logSourceView(source_->subjectId(), source_->subjectName(), sourceId_,
                                                    source_->sourceName());
    RemoteImage::setSizedImageWithUrl(adImageView_, source_->headImageUrl(), {320, 0});

    descLabel_->setText(source_->sourceDesc());
    auto d = descLabel_->frame();
    // The description may wrap to any number of lines; its height comes from fitting it within a
    // 1000-point bound.
    d.size.height = descLabel_->sizeThatFits(pf::Size(d.size.width, 1000)).height;
    descLabel_->setFrame(d);

    typeImageView_->setImage(
        theme.themedImageNamed(source_->userAttr() == 1 ? "home_tips_game" : "home_tips_synthesize"));
    sourceNameLabel_->setText(source_->sourceName());
    sourceNameLabel_->sizeToFit();
    sourceSubscribCountLabel_->setText(pf::format("%d人订阅", source_->subscribeCount()));
    sourceSubscribCountLabel_->sizeToFit();
    auto bg = descBgImageView_->frame();
    const float widest =
        std::max(JVUI::fitLengOfString(sourceNameLabel_->text(), sourceNameLabel_->font()),
                 JVUI::fitLengOfString(sourceSubscribCountLabel_->text(), sourceSubscribCountLabel_->font()));
    // The background starts 8 points left of the labels (74 - 66) and ends 18 points right of the
    // wider text. For example, a widest text of 100 gives 100 + 74 + 18 - 66 = 126.
    bg.size.width = widest + sourceNameLabel_->frame().origin.x + 18 - bg.origin.x;
    descBgImageView_->setFrame(bg);
    if (!source_->avatar().empty()) JVAvatar::setSourceAvatar(headImageView_, source_->avatar());
    subscribeButton_->removeFromSuperview();

    const auto editors = source_->editors();
    const size_t count = editors ? editors->size() : 0;
    for (int i = 0; i < kEditorButtons; ++i) {
        auto& b = authors_[i];
        // Buttons with no editor behind them leave the header, so a shorter editor list after a
        // reload hides the extra ones.
        if (size_t(i) >= count) {
            b->removeFromSuperview();
            continue;
        }
        headerView_->addSubview(b);
        const std::string name = (*editors)[size_t(i)]->nickname();
        b->setTitle(name, pf::Control::StateNormal);
        auto f = b->frame();
        f.size.width = JVUI::fitLengOfString(name, b->titleLabel()->font()) + 20;
        // An odd-index button moves 5 points right of its left neighbour, which already got its
        // width in the loop's previous turn.
        if (i % 2 == 1) f.origin.x = authors_[i - 1]->frame().maxX() + 5;
        b->setFrame(f);
    }
    if (count == 0) authorStaticLabel_->removeFromSuperview();
    else headerView_->addSubview(authorStaticLabel_);

    // A description taller than its one line pushes the editors down rather than running into
    // them, and the header grows by as much.
    const float shift = std::max(0.f, descLabel_->frame().maxY() + kEditorsGap - kEditorsTop);
    // Each editor's button a whole line of its font high, the rows apart, the caption level with
    // the first row, and room under the last row before the list.
    const float buttonHeight = std::max(22.f, std::ceil(authors_[0]->titleLabel()->font().lineHeight()) + 4);
    // As an example, a font line height of 19.3 rounds up to 20, giving 24-point buttons. With a
    // shift of 0, the rows start at kEditorsTop and at kEditorsTop + 24 + kEditorsGap.
    const float firstRow = kEditorsTop + shift, secondRow = firstRow + buttonHeight + kEditorsGap;
    auto place = [](const pf::Ref<pf::View>& v, float y, float height) {
        auto f = v->frame();
        f.origin.y = y;
        f.size.height = height;
        v->setFrame(f);
    };
    place(authorStaticLabel_, firstRow, buttonHeight);
    for (int i = 0; i < kEditorButtons; ++i) place(authors_[i], i < 2 ? firstRow : secondRow, buttonHeight);
    // With no editors the header ends under the description. One or two editors fill only the
    // first row, and three or more reach the second.
    const float lastRowBottom =
        count == 0 ? descLabel_->frame().maxY() : (count > 2 ? secondRow : firstRow) + buttonHeight;
    auto h = headerView_->frame();
    // The header takes whichever is taller: its base height for one or two rows moved down by the
    // shift, or the last row's bottom plus kHeaderBottomGap.
    h.size.height =
        std::max((count > 2 ? kHeaderHeightTwoRows : kHeaderHeight) + shift, lastRowBottom + kHeaderBottomGap);
    headerView_->setFrame(h);

    // Created once, with this screen as its delegate and the navigation controller saved in
    // viewDidLoad, which therefore runs before the first reloadUI.
    if (!table_) {
        table_ = JVTable_Base::create<JVTable_InfoList>(pf::Rect(0, 0, screen.width, screen.height - 20 - 44));
        table_->setNeedCareDiscussState(false);
        table_->setNavigationController(navC_);
        table_->setDelegate(std::static_pointer_cast<JVTableAction>(self<JVSourceViewController>()));
        table_->setCanPullRefresh(true);
        table_->setVc(rowHost());
    }
    // Set again on every call, once the header's height is final.
    table_->tableView()->setTableHeaderView(headerView_);
    view()->addSubview(table_->tableView());
}

// ---- Actions ------------------------------------------------------------------------------------------

void JVSourceViewController::backButtonPressed() {
    willPopToPrevious();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void JVSourceViewController::requestSource() {
    // A source request replaces any load in flight, whether a source, pinned-list or page request.
    if (tLoad_) dataEngine().cancelTask(tLoad_);
    tLoad_ = lifetime().add(dataEngine().requestSourceWithId(
        sourceId_, pf::Action(self<JVSourceViewController>(), &JVSourceViewController::sourceDataReturn), {}));
}

void JVSourceViewController::retryLoading() {
    // A pull refresh skips the loading view's spinner. Either way, the whole chain restarts from
    // the source, so a pull also refreshes the header.
    if (!isPullRefresh_ && loadingBgView()) loadingBgView()->startLoading();
    requestSource();
}

void JVSourceViewController::endPullRefresh() {
    // Does nothing unless a pull refresh is running, so the load replies can call it on every
    // path.
    if (!isPullRefresh_) return;
    isPullRefresh_ = false;
    if (table_) table_->doneRefreshTableViewData();
}

void JVSourceViewController::loadMoreInfoWithTopInfo(bool withTop) {
    auto me = self<JVSourceViewController>();
    // The pinned-list reply always goes on to the page request with withTop false, success or not,
    // so this branch starts the full reload.
    if (withTop) {
        if (tLoad_) dataEngine().cancelTask(tLoad_);
        tLoad_ = lifetime().add(dataEngine().requestTopInfoListOfSource(
            sourceId_, pf::Action(me, &JVSourceViewController::dataReturnTopHotInfoList), {}));
        return;
    }
    // A list already at its end asks for nothing more, unless a pull refresh needs its first page
    // again.
    if (table_->loadMoreState() == LoadMoreCell::NoMore && !isPullRefresh_) return;
    table_->setLoadMoreState(LoadMoreCell::Loading);
    // The next page is asked before the oldest timeline row; the pinned rows at the top are
    // not of the timeline, so a list of pinned rows alone asks for the first page.
    int64_t maxTime = -1;
    if (!isPullRefresh_) {
        const auto& rows = table_->dataSource();
        // Walks back from the last row. For rows pinned A, pinned B, time 500 and time 300,
        // maxTime becomes 300.
        for (size_t i = rows.size(); i-- > 0;) {
            auto info = pf::cast<InfoSummary>(rows[i].asObject());
            if (info && !info->isTop()) {
                maxTime = info->time();
                break;
            }
        }
    }
    if (tLoad_) dataEngine().cancelTask(tLoad_);
    tLoad_ = lifetime().add(dataEngine().requestInfoListOfSource(
        sourceId_, maxTime, -1, kPageSize, pf::Action(me, &JVSourceViewController::dataReturnInfoList), {}));
}

void JVSourceViewController::clickSubscribe() {
    // Does nothing until the source is loaded. The current subscription flag picks the request,
    // and a new tap cancels any subscription request still running.
    if (!source_) return;
    auto me = self<JVSourceViewController>();
    auto& stats = JovaStatManager::sharedInstance();
    if (tAction_) dataEngine().cancelTask(tAction_);
    if (source_->isSubscribed()) {
        ZVSimpleHUD::showProgressWithMessage("正在取消订阅", std::static_pointer_cast<ZVSimpleHUDDelegate>(me));
        tAction_ = lifetime().add(dataEngine().unsubscribeSourceWithId(
            sourceId_, pf::Action(me, &JVSourceViewController::unsubsActionReturn), {}));
        // Statistics are logged when the request is sent, not when it succeeds.
        stats.logSourceUnsubscribe(source_->subjectId(), source_->subjectName(), sourceId_, source_->sourceName());
    } else {
        ZVSimpleHUD::showProgressWithMessage("正在添加订阅", std::static_pointer_cast<ZVSimpleHUDDelegate>(me));
        tAction_ = lifetime().add(dataEngine().subscribeSourceWithId(
            sourceId_, pf::Action(me, &JVSourceViewController::subsActionReturn), {}));
        stats.logSourceSubscribe(source_->subjectId(), source_->subjectName(), sourceId_, source_->sourceName());
    }
}

void JVSourceViewController::hudWasCanceled(const pf::Value&) {
    // Cancelling the progress HUD cancels the subscription request and clears its handle.
    if (tAction_) dataEngine().cancelTask(tAction_);
    tAction_ = nullptr;
}

void JVSourceViewController::editorBtnClicked(pf::Ref<pf::Object> sender) {
    auto button = pf::cast<pf::Button>(sender);
    const auto editors = source_ ? source_->editors() : nullptr;
    const int64_t t = button ? button->tag() : 0;
    // Rejects a missing source or editor list and any tag outside 1 to the editor count. For
    // example, tag 3 opens the editor at index 2.
    if (!editors || t < 1 || size_t(t) > editors->size()) return ZVLogInfo("什么坑爹的editor");
    JVRouter::shared()->openScreen("JVUserViewController",
                                   pf::Dictionary{{"userId", (*editors)[size_t(t - 1)]->userId()}}, navC(),
                                   JVRouter::Presentation::Push);
}

// ---- Results ------------------------------------------------------------------------------------------

void JVSourceViewController::sourceDataReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    // The task has ended, so its handle is dropped before anything else.
    tLoad_ = nullptr;
    auto source = result->isSuccess() ? pf::cast<Source>(result->data().asObject()) : nullptr;
    // A failed request and a reply without a Source both count as failure: any pull refresh ends,
    // and the loading view, if present, shows the error. Code 1001 gets a message saying the
    // source does not exist.
    if (!source) {
        endPullRefresh();
        if (!loadingBgView()) return;
        if (result->error() && result->error()->code() == 1001)
            loadingBgView()->failLoadingWithErrorDescription("该资讯源不存在");
        else loadingBgView()->failLoading(result->error(), "操作");
        return;
    }
    // On success the loading view is stopped and removed before the header is filled and the
    // pinned list is requested.
    if (auto loading = loadingBgView()) {
        loading->stopLoading();
        loading->removeFromSuperview();
    }
    setSource(source);
    reloadUI();
    loadMoreInfoWithTopInfo(true);
}

void JVSourceViewController::dataReturnTopHotInfoList(pf::Ref<ZVTaskResult> result, pf::Value) {
    tLoad_ = nullptr;
    if (result->isSuccess()) {
        // Resetting to MoreAvailable lets the page request that follows pass the NoMore check. On
        // failure, the state and the previous pinned rows are left as they were.
        table_->setLoadMoreState(LoadMoreCell::MoreAvailable);
        topHotInfos_.clear();
        if (auto rows = result->data().asArray())
            for (const auto& row : *rows)
                if (auto info = pf::cast<InfoSummary>(row.asObject())) {
                    // Marked as pinned so the page request skips these rows when picking the time
                    // to page from.
                    info->setIsTop(true);
                    topHotInfos_.push_back(info);
                }
        ZVLogInfo("source:(%s),top info count: %d", source_ ? source_->sourceName().c_str() : "",
                  int(topHotInfos_.size()));
    }
    loadMoreInfoWithTopInfo(false);
}

void JVSourceViewController::dataReturnInfoList(pf::Ref<ZVTaskResult> result, pf::Value) {
    tLoad_ = nullptr;
    if (result->isSuccess()) {
        const pf::Array* page = result->data().asArray();
        const size_t n = page ? page->size() : 0;
        // n > kPageSize - 1 is the same as n >= kPageSize: a full page keeps paging on, while a
        // page one row short ends it.
        const bool more = n > size_t(kPageSize - 1);
        // A first load or a pull refresh rebuilds the list as the pinned rows followed by the
        // page; otherwise the page is appended to the rows already shown.
        const bool fresh = table_->dataSource().empty() || isPullRefresh_;
        table_->setLoadMoreState(more ? LoadMoreCell::MoreAvailable : LoadMoreCell::NoMore);
        if (!more)
            ZVLogInfo("source:(%s),info list count total: %d", source_ ? source_->sourceName().c_str() : "",
                      int(n + (fresh ? 0 : table_->dataSource().size())));
        table_->setNeedShowLoadMoreCell(more);
        pf::Array rows;
        if (fresh) {
            for (const auto& top : topHotInfos_) rows.push_back(pf::Value(pf::Ref<pf::Object>(top)));
        } else {
            rows = table_->dataSource();
        }
        if (page)
            for (const auto& row : *page) rows.push_back(row);
        table_->setDataSource(rows);
        table_->tableView()->setPullLastRefreshDate(pf::Clock::current().now());
    } else {
        // A failed page keeps the rows shown and marks the load-more cell Failed.
        table_->setLoadMoreState(LoadMoreCell::Failed);
        ZVLogInfo("获取源的资讯失败");
    }
    endPullRefresh();
}

// Shared by both replies. wasSubscribed is the state before the request, so it picks the error
// text, the flip and the direction of the count change.
void JVSourceViewController::changeSubscription(const pf::Ref<ZVTaskResult>& result, bool wasSubscribed) {
    tAction_ = nullptr;
    if (!result->isSuccess()) {
        ZVSimpleHUD::showError(result->error(),
                               wasSubscribed ? "取消订阅失败, 请稍后再试" : "添加订阅失败, 请稍后再试");
        return ZVLogInfo("订阅源订阅失败，订阅源详情");
    }
    ZVSimpleHUD::hideAnimated(true);
    source_->setIsSubscribed(!wasSubscribed);
    // The count moves by one and never below zero: unsubscribing at 0 leaves 0.
    source_->setSubscribeCount(std::max(0, source_->subscribeCount() + (wasSubscribed ? -1 : 1)));
    sourceSubscribCountLabel_->setText(pf::format("%d人订阅", source_->subscribeCount()));
    // Posts the new state: status 1 after subscribing, 0 after unsubscribing, with this screen as
    // the sender and the source in the user info.
    pf::NotificationCenter::defaultCenter().post(
        kNotificationSourceSubsStateChange, pf::Value(pf::Ref<pf::Object>(self<JVSourceViewController>())),
        pf::Dictionary{{kKeyOfStatus, wasSubscribed ? 0 : 1}, {kKeyOfSource, pf::Value(pf::Ref<pf::Object>(source_))}});
}

void JVSourceViewController::subsActionReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    changeSubscription(result, false);
}
void JVSourceViewController::unsubsActionReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    changeSubscription(result, true);
}

// ---- Table callbacks ----------------------------------------------------------------------------------

void JVSourceViewController::tableLoadMoreTriggered(PullListView&, const pf::Value&) { loadMoreInfoWithTopInfo(false); }

// Sets the pull flag before reloading, so retryLoading skips the spinner and the page reply
// rebuilds the list from scratch. Returning true accepts the refresh.
bool JVSourceViewController::tableRefreshTriggered(PullListView&) {
    isPullRefresh_ = true;
    retryLoading();
    return true;
}
