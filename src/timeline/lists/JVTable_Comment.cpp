/*
 * Drives a list of comment rows, and the row action sheet varies with isMyComments_ and
 * isATTable_. Rows come from CommentRows, which creates the registered comment row by class name
 * or falls back to a plain subtitle cell. A row tap opens an action sheet whose choices open the
 * quoted info, delete through an alert and a server task, or open the write screen to reply.
 * Quoted votes, live reminders and live refreshes run as tasks, one of each kind at a time, behind
 * a progress HUD that can cancel them. Results are posted as notifications with this list as
 * object. The list also observes those notifications, so changes from other lists update its rows,
 * while isMine lets it recognise its own posts.
 */
#include "timeline/lists/JVTable_Comment.h"

#include "Quantaflow/JovaStatManager.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "compose/SendInfosManager.h"
#include "model/Comment.h"
#include "model/DiscussInfoSummary.h"
#include "model/ImageItem.h"
#include "model/JVListAccess.h"
#include "model/JVUser.h"
#include "model/LiveInfoSummary.h"
#include "model/LiveItem.h"
#include "model/ModelNotifications.h"
#include "model/PKInfoSummary.h"
#include "model/SpecialInfoSummary.h"
#include "model/SpecialItem.h"
#include "model/VideoItem.h"
#include "model/Vote.h"
#include "model/VoteInfoSummary.h"
#include "model/VoteItem.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Label.h"
#include "pf/ui/TabBarController.h"
#include "timeline/lists/JVTableCounts.h"
#include "timeline/widgets/LiveHeadView.h"
#include "ui/Escaped.h"
#include "ui/JVRichViewController.h"
#include "ui/JVRouter.h"

namespace {

// Passed as the HUD context of live-reminder progress; the other progress HUDs pass no context.
constexpr const char* kRemindContext = "remind";

void postCommentNotice(const char* name, const pf::Value& object, const pf::Dictionary& userInfo) {
    pf::NotificationCenter::defaultCenter().post(name, object, userInfo);
}

}  // namespace

// ---- The comment rows made by name ----------------------------------------------------------------

namespace CommentRows {

namespace {
// Made once to measure rows: heights are the row class's answer.
JVCommentMeTableCellContract* measurer() {
    // The prototype is created on the first call and kept. While the class is not registered it
    // stays empty, and creation is tried again on the next call.
    static pf::Ref<pf::Object> prototype;
    if (!prototype) prototype = pf::ClassRegistry::create(JVCommentMeTableCellContract::kClassName);
    return dynamic_cast<JVCommentMeTableCellContract*>(prototype.get());
}
}  // namespace

pf::Ref<pf::TableViewCell> cellForComment(const pf::Ref<Comment>& comment, pf::TableView& table) {
    const char* reuse = JVCommentMeTableCellContract::kClassName;
    auto cell = table.dequeueReusableCell(reuse);
    // A reused row is taken first; only when none is queued is a row created through the registry
    // by the class name, which also serves as the reuse identifier.
    if (!cell) cell = pf::cast<pf::TableViewCell>(pf::ClassRegistry::create(reuse));
    if (auto row = std::dynamic_pointer_cast<JVCommentMeTableCellContract>(cell)) {
        row->prepareWithComment(comment);
        return cell;
    }
    // The people subsystem has not registered its row: the text alone.
    cell = table.dequeueReusableCell("plainComment");
    // The fallback row has its own reuse identifier, so plain and registered rows never share a
    // queue.
    if (!cell) cell = pf::make<pf::TableViewCell>(pf::TableViewCell::Style::Subtitle, "plainComment");
    cell->textLabel()->setText(comment ? comment->text() : std::string());
    if (comment && comment->user() && cell->detailTextLabel())
        cell->detailTextLabel()->setText(comment->user()->nickname());
    return cell;
}

float heightForComment(const pf::Ref<Comment>& comment) {
    auto m = measurer();
    // Without a registered row class, every comment row is 60 points high.
    return m ? m->heightForComment(comment) : 60.0f;
}

}  // namespace CommentRows

// ---- Layout -------------------------------------------------------------------------------------------

JVTable_Comment::JVTable_Comment(std::optional<pf::Rect> frame) : JVTable_Base(frame) {
    // The shared timeline actions with default settings serve the gallery and more-specials taps
    // below.
    actions_ = pf::make<TimelineCellActions>(*this, TimelineCellActions::Settings{});
}

JVTable_Comment::~JVTable_Comment() {
    // Observers and held tasks are released before the shared actions cancel their own tasks.
    lifetime_.clear();
    actions_->cancelAllTasks();
}

void JVTable_Comment::additionInitialize() {
    JVTable_Base::additionInitialize();
    auto me = self<JVTable_Comment>();
    // The list also hears its own posts; each handler separates them with isMine.
    lifetime_.observe(pf::Action(me, &JVTable_Comment::commentStateChange), SendInfosManager::kMyCommentChange);
    lifetime_.observe(pf::Action(me, &JVTable_Comment::remindStateChange), kNotificationLiveSettingChange);
    lifetime_.observe(pf::Action(me, &JVTable_Comment::voteDidChange), kNotificationVoteChange);
}

pf::Value JVTable_Comment::actionPoster() { return pf::Value(pf::Ref<pf::Object>(self<JVTable_Comment>())); }

bool JVTable_Comment::isMine(const pf::Value& object) const {
    // Compares identity with this list, which actionPoster puts into every post as the object.
    return object.asObject() == pf::Ref<pf::Object>(std::const_pointer_cast<JVTable_Comment>(self<JVTable_Comment>()));
}

pf::Ref<pf::NavigationController> JVTable_Comment::nav() const {
    return pf::cast<pf::NavigationController>(navC().lock());
}

pf::Ref<Comment> JVTable_Comment::commentAt(size_t row) const {
    return pf::cast<Comment>(dataSource()[row].asObject());
}

pf::Ref<Comment> JVTable_Comment::commentOfCell(pf::TableViewCell& cell) const {
    auto path = tableView()->indexPathForCell(cell);
    // A cell not found in the table, or the load-more row, gives no comment.
    return path && path->row < int32_t(dataSource().size()) ? commentAt(size_t(path->row)) : nullptr;
}

void JVTable_Comment::openDetail(const std::string& infoId) {
    TimelineCellActions::pushScreen("JVInfoViewController", {{"infoId", infoId}}, nav());
}

// The task member is taken by reference, so its handle is cleared and the next "already running"
// check sees it free.
void JVTable_Comment::drop(pf::Ref<ZVTaskFacade>& task) {
    if (!task) return;
    dataEngine().cancelTask(task);
    lifetime_.remove(task);
    task = nullptr;
}

void JVTable_Comment::tellCount(int32_t amount) {
    // A delegate that does not adopt JVTableCounts is skipped.
    if (auto counts = std::dynamic_pointer_cast<JVTableCounts>(delegate())) counts->commentCountMinus(amount);
}

// ---- Table callbacks ----------------------------------------------------------------------------------

pf::Ref<pf::TableViewCell> JVTable_Comment::cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    if (indexPath.row >= int32_t(dataSource().size())) return loadMoreCell(table);
    auto cell = CommentRows::cellForComment(commentAt(size_t(indexPath.row)), table);
    auto vc = this->vc();
    if (auto row = std::dynamic_pointer_cast<JVCommentMeTableCellContract>(cell)) {
        row->setCommentRichTextDelegate(vc.get());
        row->setCommentDelegate(self<JVTable_Comment>());
        if (auto box = row->originalInfoView()) box->setSourceDelegate(self<JVTable_Comment>());
    }
    if (vc) vc->setRichNC(nav());
    return cell;
}

float JVTable_Comment::heightForRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) {
    if (indexPath.row >= int32_t(dataSource().size())) return kLoadMoreHeight;
    return CommentRows::heightForComment(commentAt(size_t(indexPath.row)));
}

void JVTable_Comment::didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    // A tap on the load-more row is left to the base list.
    if (indexPath.row >= int32_t(dataSource().size())) return JVTable_Base::didSelectRowAtIndexPath(table, indexPath);
    auto comment = commentAt(size_t(indexPath.row));
    // Selecting opens the quoted info, not the comment; a comment without an info does nothing.
    if (comment && comment->info()) openDetail(comment->info()->infoId());
}

// ---- Actions: the row ---------------------------------------------------------------------------------

void JVTable_Comment::cellButtonPressed(pf::TableViewCell& cell) {
    // The tapped comment is kept for the sheet and the later delete alert; tapping another row's
    // button replaces it.
    currentComment_ = commentOfCell(cell);
    if (!currentComment_) return;
    auto sheet = pf::make<pf::ActionSheet>();
    sheet->setTitle("请选择要进行的操作");
    sheet->setDelegate(self<JVTable_Comment>());
    std::vector<std::string> titles;
    int64_t destructive = -1;
    // Own comments get view and delete, with delete destructive at index 1. The @-me list gets
    // reply and view, with no destructive button. Other lists get reply, view and delete, with
    // delete at index 2. Cancel is the last index in each set.
    if (isMyComments_) titles = {"查看详情", "删除", "取消"}, destructive = 1;
    else if (isATTable_) titles = {"回复", "查看讨论", "取消"};
    else titles = {"回复", "查看讨论", "删除", "取消"}, destructive = 2;
    for (const auto& t : titles) sheet->addButtonWithTitle(t);
    sheet->setCancelButtonIndex(int64_t(titles.size()) - 1);
    sheet->setDestructiveButtonIndex(destructive);
    auto nav = this->nav();
    // The sheet is shown over the tab bar controller's view when there is one, else the navigation
    // view, else the table.
    pf::Ref<pf::View> host = nav && nav->tabBarController() ? nav->tabBarController()->view()
                             : nav                          ? nav->view()
                                                            : tableView();
    sheet->showInView(host);
}

void JVTable_Comment::actionSheetClickedButtonAtIndex(pf::ActionSheet& sheet, int64_t index) {
    // Choices are told apart by title, because index 1 means delete in one set and view in
    // another.
    if (index == sheet.cancelButtonIndex() || !currentComment_) return;
    std::string title = sheet.buttonTitleAtIndex(index);
    auto info = currentComment_->info();
    // Both view titles, "查看详情" and "查看讨论", share this prefix, so either one opens the quoted info.
    if (title.rfind("查看", 0) == 0) {
        if (info) openDetail(info->infoId());
    } else if (title == "删除") {
        // The alert answers in alertViewClickedButtonAtIndex, which deletes whatever
        // currentComment_ holds at that moment.
        pf::make<pf::AlertView>("", "删除该评论？", pf::Weak<pf::AlertViewDelegate>(self<JVTable_Comment>()),
                                std::string("取消"), std::vector<std::string>{"删除"})
            ->show();
    } else if (title == "回复" && info) {
        std::string nickname = currentComment_->user() ? currentComment_->user()->nickname() : std::string();
        // Reply opens the write screen modally. It is prefilled with a reply prefix naming the
        // author, and the old text is quoted after //@nickname; a comment with no author gives an
        // empty nickname.
        pf::Dictionary params{{"controllerType", 1},
                              {"originalInfoId", info->infoId()},
                              {"originInfoSummary", pf::Value(pf::Ref<pf::Object>(info))},
                              {"preString", "回复@" + nickname + " "},
                              {"oldText", "//@" + nickname + " : " + currentComment_->text()}};
        // Discussion infos also pass their raw data as originalInfo.
        if (auto discuss = pf::cast<DiscussInfoSummary>(info)) params.set("originalInfo", pf::Value(discuss->data()));
        JVRouter::shared()->openScreen("JVWriteViewController", params, nav(), JVRouter::Presentation::Modal);
    }
}

void JVTable_Comment::alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) {
    // A delete that is already running, a cancel tap, or a comment without an info ends here
    // without feedback.
    if (index == alert.cancelButtonIndex() || deleteCommentTask_ || !currentComment_ || !currentComment_->info())
        return;
    deleteCommentTask_ = lifetime_.add(dataEngine().deleteCommentWithId(
        currentComment_->commentId(), currentComment_->info()->infoId(),
        pf::Action(self<JVTable_Comment>(), &JVTable_Comment::onDeleteCommentResult), {}));
    // An empty task handle means the request did not start, so the error shows at once and no
    // progress HUD appears.
    if (!deleteCommentTask_) return ZVSimpleHUD::showError(std::nullopt, "删除失败, 请稍后再试");
    ZVSimpleHUD::showProgressWithMessage("正在删除...", self<JVTable_Comment>());
}

void JVTable_Comment::onDeleteCommentResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (!result || result->isProgress()) return;
    drop(deleteCommentTask_);
    // No row is removed here. The status-0 post below reaches this list's own commentStateChange,
    // which takes the row out and updates the owner's counter.
    if (!result->isSuccess() || !currentComment_)
        return ZVSimpleHUD::showError(result->error(), "删除失败, 请稍后再试");
    ZVSimpleHUD::hideAnimated(true);
    pf::Dictionary userInfo{{kKeyOfStatus, 0}, {kKeyOfCommentId, currentComment_->commentId()}};
    if (currentComment_->info()) userInfo.set(kKeyOfOriginalInfoId, currentComment_->info()->infoId());
    postCommentNotice(SendInfosManager::kMyCommentChange, actionPoster(), userInfo);
}

void JVTable_Comment::userInfoPressed(pf::TableViewCell& cell) {
    auto comment = commentOfCell(cell);
    if (comment && comment->user())
        TimelineCellActions::pushScreen("JVUserViewController", {{"userId", comment->user()->userId()}}, nav());
}

void JVTable_Comment::originButtonPressed(pf::TableViewCell& cell) {
    auto comment = commentOfCell(cell);
    if (comment && comment->info()) openDetail(comment->info()->infoId());
}

// ---- Actions: a quoted vote ---------------------------------------------------------------------------

void JVTable_Comment::voteItemAtIndex(int32_t index, pf::TableViewCell& cell) {
    // Guests are sent to log in before anything is looked up.
    if (runInfo().isGuestUser()) {
        if (auto vc = this->vc()) vc->login();
        return;
    }
    auto comment = commentOfCell(cell);
    auto info = comment ? comment->info() : nullptr;
    std::string resId, itemId;
    // index picks the PK or vote item of the quoted info. An index out of range or any other info
    // type leaves itemId empty, and the vote then ends at the check below.
    if (auto pk = pf::cast<PKInfoSummary>(info); pk && index >= 0 && size_t(index) < countOf(pk->pkItems()))
        resId = pk->resId(), itemId = (*pk->pkItems())[size_t(index)]->itemId();
    else if (auto vote = pf::cast<VoteInfoSummary>(info);
             vote && index >= 0 && size_t(index) < countOf(vote->voteItems()))
        resId = vote->resId(), itemId = (*vote->voteItems())[size_t(index)]->itemId();
    // A tap while a vote is running is ignored. The comment id is saved so the answer can find the
    // row again by id.
    if (itemId.empty() || voteTask_) return;
    votedCommentId_ = comment->commentId();
    voteTask_ = lifetime_.add(dataEngine().joinWithInfoId(
        info->infoId(), resId, itemId, pf::Action(self<JVTable_Comment>(), &JVTable_Comment::onVoteResult), {}));
    if (!voteTask_) return ZVSimpleHUD::showError(std::nullopt, "投票失败, 请稍后再试");
    ZVSimpleHUD::showProgressWithMessage("投票中...", self<JVTable_Comment>());
}

void JVTable_Comment::onVoteResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (!result || result->isProgress()) return;
    drop(voteTask_);
    pf::Ref<Comment> voted;
    // When several rows carry the saved id, the last one is used.
    for (const auto& row : dataSource())
        if (auto c = pf::cast<Comment>(row.asObject()); c && c->commentId() == votedCommentId_) voted = c;
    // The server's vote comes from data["res"]. A failure, a missing vote, or a row no longer in
    // the list all show the same error.
    auto vote = result->isSuccess() ? pf::cast<Vote>(result->data()["res"].asObject()) : nullptr;
    if (!vote || !voted || !voted->info()) {
        ZVLogWarning("投票失败, resId:%s, error:%s", vote ? vote->resId().c_str() : "",
                     result->error() ? result->error()->localizedDescription().c_str() : "");
        return ZVSimpleHUD::showError(result->error(), "投票失败, 请稍后再试");
    }
    ZVSimpleHUD::hideAnimated(true);
    auto info = voted->info();
    // mergeVote applies the returned vote to the quoted info before the table reloads.
    TimelineCellActions::mergeVote(info, *vote);
    if (isMyComments_) {
        // On the own-comments list the answer can carry a new comment in data["comment"]. It goes
        // to the top of the list and raises the owner's counter. The status-1 post lets other
        // own-comment lists add it, while this list skips its own post.
        if (auto fresh = pf::cast<Comment>(result->data()["comment"].asObject())) {
            mutableDataSource().insert(0, pf::Value(pf::Ref<pf::Object>(fresh)));
            tellCount(-1);
            postCommentNotice(SendInfosManager::kMyCommentChange, actionPoster(),
                              {{kKeyOfStatus, 1},
                               {kKeyOfComment, pf::Value(pf::Ref<pf::Object>(fresh))},
                               {kKeyOfOriginalInfoId, info->infoId()}});
        }
    }
    tableView()->reloadData();
    // Other lists merge this vote through voteDidChange; this list ignores the post as its own.
    postCommentNotice(kNotificationVoteChange, actionPoster(),
                      {{kKeyOfStatus, 1},
                       {kKeyOfVote, pf::Value(pf::Ref<pf::Object>(vote))},
                       {kKeyOfOriginalInfoId, info->infoId()}});
}

// ---- Actions: the quoted box --------------------------------------------------------------------------

void JVTable_Comment::previewImageItem(const pf::Ref<ImageItem>& item) {
    auto vc = this->vc();
    if (!vc || !item) return;
    // The image URL is built for a 320-point width; when no URL can be built, nothing opens.
    if (auto url = Escaped::imageURLWithUnescapedString(item->url(), pf::Size(320, 0))) vc->imageDidSelectWithURL(*url);
}

void JVTable_Comment::playVideoItem(const pf::Ref<VideoItem>& item) {
    auto vc = this->vc();
    if (!vc || !item) return;
    if (auto url = Escaped::URLWithUnescapedString(item->mediaUrl())) vc->videoDidSelectWithURL(*url);
}

void JVTable_Comment::playLiveItem(const pf::Ref<LiveItem>& item) {
    auto vc = this->vc();
    if (!vc || !item) return;
    // A live item plays its recording when it has one, otherwise its media URL.
    auto url = Escaped::URLWithUnescapedString(!item->recordUrl().empty() ? item->recordUrl() : item->mediaUrl());
    if (url) vc->videoDidSelectWithURL(*url);
}

void JVTable_Comment::setAlarmWithLiveInfo(const pf::Ref<InfoSummary>& info, bool on) {
    auto live = pf::cast<LiveInfoSummary>(info);
    if (!live) return;
    liveInfoSummary_ = live;
    // While a reminder request is running, a new tap starts nothing.
    if (remindTask_) return;
    // The resource id comes from the first live item and is empty when the list is missing or
    // empty.
    auto item = live->liveItems() && !live->liveItems()->empty() ? live->liveItems()->front() : nullptr;
    std::string resId = item ? item->resId() : std::string();
    auto me = self<JVTable_Comment>();
    remindTask_ =
        lifetime_.add(on ? dataEngine().subscribeLiveWithInfoId(
                               info->infoId(), resId, pf::Action(me, &JVTable_Comment::onRemindInfoResult), {})
                         : dataEngine().unsubscribeLiveWithInfoId(
                               info->infoId(), resId, pf::Action(me, &JVTable_Comment::onUnremindInfoResult), {}));
    // Both directions share remindTask_ but answer in different callbacks.
    ZVSimpleHUD::showProgressWithMessage(on ? "设置直播提醒中..." : "取消直播提醒中...", pf::Value(kRemindContext), me);
}

void JVTable_Comment::onRemindInfoResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (!result || result->isProgress()) return;
    drop(remindTask_);
    if (!result->isSuccess() || !liveInfoSummary_) return ZVSimpleHUD::showError(result->error(), "直播提醒设置失败");
    ZVSimpleHUD::hideAnimated(true);
    const std::string id = liveInfoSummary_->infoId();
    pf::Ref<InfoSummary> matched;
    // Every row quoting the same info is marked, because several comments can quote one info; the
    // last matched info is sent with the post.
    for (const auto& row : dataSource())
        if (auto c = pf::cast<Comment>(row.asObject()); c && c->info() && c->info()->infoId() == id) {
            c->info()->setIsSubscribed(true);
            matched = c->info();
        }
    tableView()->reloadData();
    pf::Dictionary userInfo{{kKeyOfStatus, 1}, {kKeyOfOriginalInfoId, id}};
    if (matched) userInfo.set(kKeyOfInfoSummary, pf::Value(pf::Ref<pf::Object>(matched)));
    postCommentNotice(kNotificationLiveSettingChange, actionPoster(), userInfo);
    // After a reminder is set, the shared actions show their one-time explanation.
    TimelineCellActions::showLiveReminderExplanationOnce();
}

void JVTable_Comment::onUnremindInfoResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (!result || result->isProgress()) return;
    drop(remindTask_);
    if (!result->isSuccess() || !liveInfoSummary_) return ZVSimpleHUD::showError(result->error(), "取消直播提醒失败");
    ZVSimpleHUD::hideAnimated(true);
    const std::string id = liveInfoSummary_->infoId();
    for (const auto& row : dataSource())
        if (auto c = pf::cast<Comment>(row.asObject()); c && c->info() && c->info()->infoId() == id)
            c->info()->setIsSubscribed(false);
    tableView()->reloadData();
    // Turning a reminder off posts status 0 with the info id only, without an info object.
    postCommentNotice(kNotificationLiveSettingChange, actionPoster(), {{kKeyOfStatus, 0}, {kKeyOfOriginalInfoId, id}});
}

void JVTable_Comment::requestLiveInfo(const std::string& infoId) {
    // Ignored while a refresh is running, and for an empty id.
    if (requestLiveInfoTask_ || infoId.empty()) return;
    requestLiveInfoTask_ = lifetime_.add(dataEngine().requestInfoListWithIds(
        {infoId}, pf::Action(self<JVTable_Comment>(), &JVTable_Comment::onRequestLiveInfoSummariesResult), {}));
    ZVSimpleHUD::showProgressWithMessage("获取最新直播信息中...", self<JVTable_Comment>());
}

void JVTable_Comment::onRequestLiveInfoSummariesResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (!result || result->isProgress()) return;
    drop(requestLiveInfoTask_);
    if (!result->isSuccess()) return ZVSimpleHUD::showError(result->error(), "获取直播信息失败");
    ZVSimpleHUD::hideAnimated(true);
    const pf::Array* items = result->data().asArray();
    // Only the first returned info is used; an empty or non-array answer ends here after the HUD
    // closes.
    auto fresh = items && !items->empty() ? pf::cast<InfoSummary>((*items)[0].asObject()) : nullptr;
    if (!fresh) return;
    pf::Ref<pf::TableViewCell> shown;
    // The visible cell quoting the info is picked before the rows are swapped. After the reload,
    // realStatePressed is called on its live view; an info that is scrolled out of sight gets no
    // call.
    for (const auto& cell : tableView()->visibleCells())
        if (auto c = commentOfCell(*cell); c && c->info() && c->info()->infoId() == fresh->infoId()) {
            shown = cell;
            break;
        }
    for (const auto& row : dataSource())
        if (auto c = pf::cast<Comment>(row.asObject()); c && c->info() && c->info()->infoId() == fresh->infoId())
            c->setInfo(fresh);
    tableView()->reloadData();
    if (auto row = std::dynamic_pointer_cast<JVCommentMeTableCellContract>(shown))
        if (auto box = row->originalInfoView(); box && box->liveView()) box->liveView()->realStatePressed();
}

void JVTable_Comment::previewGallery(const pf::Ref<InfoSummary>& info, int32_t clickIndex) {
    actions_->galleryPressed(info, clickIndex);
}

void JVTable_Comment::clickSpecialItem(const pf::Ref<SpecialItem>& item) {
    // A special item opens its own info.
    if (item) openDetail(item->infoId());
}

void JVTable_Comment::moreSpecials(const pf::Ref<InfoSummary>& info) { actions_->moreSpecialsPressed(info); }

void JVTable_Comment::hudWasCanceled(const pf::Value&) {
    // Cancelling the HUD cancels all four kinds of request, since any of them may have shown it.
    drop(deleteCommentTask_);
    drop(voteTask_);
    drop(requestLiveInfoTask_);
    drop(remindTask_);
}

// ---- Actions: notifications ---------------------------------------------------------------------------

void JVTable_Comment::commentStateChange(const pf::Notification& n) {
    const pf::Value info(n.userInfo());
    int status = info[kKeyOfStatus].intValue();
    bool mine = isMine(n.object());
    // A non-zero status means a comment was added. Only own-comment lists that did not post it add
    // the comment at the top.
    if (status != 0) {
        if (!isMyComments_ || mine) return;
        auto comment = pf::cast<Comment>(info[kKeyOfComment].asObject());
        if (!comment) return;
        // An empty list is set to NoMore before its first row goes in.
        if (dataSource().empty()) setLoadMoreState(LoadMoreCell::NoMore);
        pf::Array rows = dataSource();
        rows.insert(0, pf::Value(pf::Ref<pf::Object>(comment)));
        setDataSource(rows);
        tellCount(-1);
        tableDataSourceModified();
        return;
    }
    // The deleted comment by its id; a post without one names only the info.
    std::string commentId =
        mine && currentComment_ ? currentComment_->commentId() : info[kKeyOfCommentId].stringValue();
    // Example: a post with status 0 and info id X but no comment id removes the first row that
    // quotes X.
    std::string infoId = info[kKeyOfOriginalInfoId].stringValue();
    auto& rows = mutableDataSource();
    bool removed = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        auto c = pf::cast<Comment>(rows[i].asObject());
        if (!c) continue;
        bool match = !commentId.empty() ? c->commentId() == commentId : (c->info() && c->info()->infoId() == infoId);
        if (!match) continue;
        rows.erase(i);
        // Removing the last row reloads the whole table; otherwise one row is animated out at
        // index i.
        if (rows.empty()) tableView()->reloadData();
        else
            tableView()->deleteRowsAtIndexPaths({pf::IndexPath(0, int32_t(i))}, pf::TableView::RowAnimation::Automatic);
        removed = true;
        // Only the first match is removed.
        break;
    }
    // The owner's counter follows the rows: a comment the list does not hold counts nothing.
    if (removed) tellCount(1);
    tableDataSourceModified();
}

void JVTable_Comment::voteDidChange(const pf::Notification& n) {
    if (isMine(n.object())) return;
    auto vote = pf::cast<Vote>(pf::Value(n.userInfo())[kKeyOfVote].asObject());
    if (!vote || vote->resId().empty()) return;
    bool merged = false;
    for (const auto& row : dataSource())
        if (auto c = pf::cast<Comment>(row.asObject()); c && c->info() && c->info()->infoType() != 10)
            merged |= TimelineCellActions::mergeVote(c->info(), *vote);
    if (merged) tableView()->reloadData();
}

void JVTable_Comment::remindStateChange(const pf::Notification& n) {
    // A reminder change from another list sets the flag on every row quoting that info: status 1
    // turns it on, any other status turns it off.
    if (dataSource().empty() || isMine(n.object())) return;
    const pf::Value info(n.userInfo());
    std::string id = info[kKeyOfOriginalInfoId].stringValue();
    bool on = info[kKeyOfStatus].intValue() == 1;
    bool matched = false;
    for (const auto& row : dataSource())
        if (auto c = pf::cast<Comment>(row.asObject()); c && c->info() && c->info()->infoId() == id) {
            c->info()->setIsSubscribed(on);
            matched = true;
        }
    if (matched) tableView()->reloadData();
}
