/*
 * Carries out what the cells of a timeline list ask for: praise, joining a vote or PK, audio and
 * radio playback, video, image preview and gallery, live reminders, refreshing a live row, and
 * opening the info, source or user screens. Each network action keeps its task in a member. A tap
 * while a praise, vote or same-kind live task is pending is ignored, while a gallery or
 * live-refresh request replaces the running one. The result handlers drop the task, change the
 * owner's rows in place and post notifications with owner_.actionPoster() as the object. Settings
 * choose the login path and whether statistics and the live refresh apply.
 */
#include "timeline/lists/TimelineCellActions.h"

#include "Quantaflow/JovaStatManager.h"
#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVFoundation/ZVUserDefaults.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "compose/SendInfosManager.h"
#include "model/AudioInfoSummary.h"
#include "model/AudioItem.h"
#include "model/Comment.h"
#include "model/DiscussInfoSummary.h"
#include "model/GalleryInfoSummary.h"
#include "model/ImageItem.h"
#include "model/JVListAccess.h"
#include "model/JVUser.h"
#include "model/LiveInfoSummary.h"
#include "model/LiveItem.h"
#include "model/ModelNotifications.h"
#include "model/PKInfoSummary.h"
#include "model/PictureInfoSummary.h"
#include "model/Praise.h"
#include "model/RadioInfoSummary.h"
#include "model/RadioItem.h"
#include "model/SpecialInfoSummary.h"
#include "model/SpecialItem.h"
#include "model/VideoInfoSummary.h"
#include "model/VideoItem.h"
#include "model/Vote.h"
#include "model/VoteInfoSummary.h"
#include "model/VoteItem.h"
#include "pf/runtime/MainThread.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/AlertView.h"
#include "timeline/InfoNickname.h"
#include "timeline/InfoSummaryBaseCell.h"
#include "ui/Escaped.h"
#include "ui/JVRichViewController.h"
#include "ui/JVRouter.h"
#include "ui/JVSoundPlayer.h"

namespace {

// Values of infoType() that the actions branch on; a kDiscuss info may wrap an origin info whose
// type decides where a vote lands.
enum InfoType : int32_t {
    kDiscuss = 10,
    kPicture = 21,
    kAudio = 22,
    kRadio = 23,
    kVideo = 24,
    kLive = 25,
    kGallery = 26,
    kSpecial = 27,
    kVote = 28,
    kPK = 29,
};
// Compared with the player's getPlayerState() to tell whether a sound is running before the row
// that started it is marked stopped.
constexpr int32_t kPlaying = 1;

// Every result handler posts through here on the default center, so all observers hear the change,
// including the list that made this object.
void postCellNotice(const char* name, const pf::Value& object, pf::Dictionary userInfo) {
    pf::NotificationCenter::defaultCenter().post(name, object, userInfo);
}

}  // namespace

// owner_ is a plain reference, so every call through it below relies on the owner still being
// alive, including when a task result arrives.
TimelineCellActions::TimelineCellActions(TimelineCellActionsOwner& owner, Settings settings)
    : owner_(owner), settings_(settings) {}

TimelineCellActions::~TimelineCellActions() = default;

// ---- Helpers ------------------------------------------------------------------------------------------

pf::Ref<InfoSummary> TimelineCellActions::rowInfo(const pf::Value& row) {
    // A row is either an InfoSummary or a Praise wrapping one; for a Praise row the wrapped info
    // is what the actions read and change. Any other object gives null.
    auto object = row.asObject();
    if (auto praise = pf::cast<Praise>(object)) return praise->info();
    return pf::cast<InfoSummary>(object);
}

// Cancels the task, releases it from lifetime_ and nulls the member, so the pending checks
// elsewhere see the slot free again. A null task is a no-op, which lets handlers, HUD cancels and
// cancelAllTasks call it without checking.
void TimelineCellActions::drop(pf::Ref<ZVTaskFacade>& task) {
    if (!task) return;
    dataEngine().cancelTask(task);
    lifetime_.remove(task);
    task = nullptr;
}

// Each posted userInfo starts from this: status 1 for a praise, subscription or vote, 0 for an
// unpraise or unsubscription.
pf::Dictionary TimelineCellActions::statusInfo(int status) const { return pf::Dictionary{{kKeyOfStatus, status}}; }

// True means the action must stop because the user is a guest and a login was started; a logged-in
// user, or no user at all, gives false. For example, VcElseDirect with a view controller outside
// any tab bar controller falls through to the modal login screen.
bool TimelineCellActions::guestSentToLogin(Login way) {
    auto user = runInfo().user();
    if (!user || user->loginType() != JVUser::kLoginTypeGuest) return false;
    auto vc = owner_.actionViewController();
    bool viaScreen = (way == Login::VcElseInContext || way == Login::VcElseDirect) && vc && vc->tabBarController();
    if (viaScreen) {
        vc->login();
        return true;
    }
    // Over the list's stack; the router wraps it in its own portrait stack with the standard bar.
    pf::Dictionary parameters{{"toFirstPageWhenLogined", false}, {"forceLogin", false}};
    JVRouter::shared()->openScreen("JVLoginViewController", parameters, owner_.actionNavigationController(),
                                   JVRouter::Presentation::Modal);
    return true;
}

// Used by the audio and radio actions to find the previously playing row. It is left unchanged
// when the table or the cell is missing.
void TimelineCellActions::recordOperationRow(const pf::Ref<InfoSummaryBaseCell>& cell) {
    auto table = owner_.actionTableView();
    if (table && cell) operationCellIndex_ = table->indexPathForCell(*cell);
}

// Only the visible cells are searched, and an empty id matches nothing. The praise result uses
// this to redraw the praise buttons without reloading any rows.
std::vector<pf::Ref<InfoSummaryBaseCell>> TimelineCellActions::cellsShowing(const std::string& infoId) {
    std::vector<pf::Ref<InfoSummaryBaseCell>> cells;
    auto table = owner_.actionTableView();
    if (!table || infoId.empty()) return cells;
    for (const auto& c : table->visibleCells())
        if (auto cell = pf::cast<InfoSummaryBaseCell>(c);
            cell && cell->infoSummary() && cell->infoSummary()->infoId() == infoId)
            cells.push_back(cell);
    return cells;
}

// Every screen opened by these actions is pushed through the router onto the navigation controller
// that is passed in.
void TimelineCellActions::pushScreen(const std::string& className, const pf::Dictionary& parameters,
                                     const pf::Ref<pf::NavigationController>& nav) {
    JVRouter::shared()->openScreen(className, parameters, nav, JVRouter::Presentation::Push);
}

void TimelineCellActions::openInfo(const std::string& infoId) {
    pushScreen("JVInfoViewController", {{"infoId", infoId}}, owner_.actionNavigationController());
}

// A missing user logs an empty user id, and an info that is not a SpecialInfoSummary logs an empty
// resource id.
void TimelineCellActions::logSpecialView(const pf::Ref<InfoSummary>& info) {
    auto user = info->user();
    auto special = pf::cast<SpecialInfoSummary>(info);
    JovaStatManager::sharedInstance().logSpecialView(user ? user->userId() : "", infoNickname(info),
                                                     special ? special->resId() : "", info->title(), 1, info->infoId());
}

// ---- Praise -------------------------------------------------------------------------------------------

void TimelineCellActions::praiseInfo(const pf::Ref<InfoSummaryBaseCell>& cell, bool flag) {
    PF_CHECK_MAIN_THREAD();
    // The guest check comes first, so a guest never sends a request.
    if (guestSentToLogin(settings_.praiseLogin)) return;
    auto info = cell ? cell->infoSummary() : nullptr;
    // The row is recorded even when the request is refused just below.
    recordOperationRow(cell);
    // Only one praise can run at a time; a tap during a pending praise is ignored.
    if (praiseInfoTask_ || !info) return;
    // The result callback gets no info, so the direction and the id are kept here for it.
    isPraise_ = flag;
    praiseInfoId_ = info->infoId();
    praiseInfoTask_ = dataEngine().praiseInfoWithId(
        praiseInfoId_, flag, pf::Action(self<TimelineCellActions>(), &TimelineCellActions::onPraiseInfoTaskResult), {});
    if (!praiseInfoTask_) {
        // Nothing was sent (an info without id): the action ends here.
        ZVSimpleHUD::showError(std::nullopt, flag ? "称赞失败，请稍后再试" : "取消称赞失败，请稍后再试");
        return;
    }
    // lifetime_ holds the task until drop releases it.
    lifetime_.add(praiseInfoTask_);
    // The HUD context lets hudWasCanceled drop this task when the user cancels the HUD.
    ZVSimpleHUD::showProgressWithMessage(flag ? "称赞中..." : "取消称赞中...", pf::Value(kHUDContextOfPraise),
                                         self<TimelineCellActions>());
    // The recommendation statistic is logged only for a praise, not an unpraise, and only when the
    // settings ask for it and the list tag is 1 or 2.
    if (flag && settings_.recommendationStatistics && (owner_.actionListTag() == 1 || owner_.actionListTag() == 2))
        JovaStatManager::sharedInstance().logRecommendInfoPraise(info->infoId(), info->recommendFlag());
}

void TimelineCellActions::onPraiseInfoTaskResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    // Progress results are skipped; only the final result ends the action.
    if (!result || result->isProgress()) return;
    // The task is dropped before checking success, so a new praise can start even after a failure.
    drop(praiseInfoTask_);
    if (!result->isSuccess()) {
        ZVSimpleHUD::showError(result->error(), isPraise_ ? "称赞失败，请稍后再试" : "取消称赞失败，请稍后再试");
        return;
    }
    ZVSimpleHUD::hideAnimated(true);
    bool praiseRow = false, found = false;
    // Every row holding the praised info changes, including Praise rows that wrap it, and the
    // count never goes below zero. For example, count 4 with a praise gives 5, and count 0 with an
    // unpraise gives max(0, -1) = 0.
    for (const auto& row : owner_.actionRows()) {
        auto info = rowInfo(row);
        if (!info || info->infoId() != praiseInfoId_) continue;
        found = true;
        praiseRow |= bool(pf::cast<Praise>(row.asObject()));
        info->setPraiseCount(std::max(0, info->praiseCount() + (isPraise_ ? 1 : -1)));
        info->setPraised(isPraise_);
    }
    // A praise carries the returned Praise object and its info id when the reply has one; an
    // unpraise carries only the id kept in praiseInfoId_.
    if (isPraise_) {
        // The hub hands the reply's "praise" over as the result's object.
        auto praise = pf::cast<Praise>(result->data().asObject());
        if (!praise) praise = pf::cast<Praise>(result->data()["praise"].asObject());
        pf::Dictionary userInfo = statusInfo(1);
        if (praise) {
            userInfo.set(kKeyOfPraise, pf::Value(pf::Ref<pf::Object>(praise)));
            if (praise->info()) userInfo.set(kKeyOfOriginalInfoId, praise->info()->infoId());
        }
        postCellNotice(kNotificationMyPraiseChange, owner_.actionPoster(), std::move(userInfo));
    } else {
        pf::Dictionary userInfo = statusInfo(0);
        userInfo.set(kKeyOfOriginalInfoId, praiseInfoId_);
        postCellNotice(kNotificationMyPraiseChange, owner_.actionPoster(), std::move(userInfo));
    }
    // Visible cells redraw their buttons from the infos already changed above.
    for (const auto& cell : cellsShowing(praiseInfoId_)) cell->adjustPrasieButton();
    // The owner hears of the change only if some row matched; praiseRow tells it whether one of
    // those rows was a Praise row.
    if (found) owner_.praiseApplied(praiseInfoId_, praiseRow);
}

void TimelineCellActions::cancelPraiseInfoTask() { drop(praiseInfoTask_); }

// ---- Vote and PK --------------------------------------------------------------------------------------

void TimelineCellActions::votedInfoItem(const pf::Ref<InfoSummaryBaseCell>& cell, int32_t itemIndex) {
    PF_CHECK_MAIN_THREAD();
    if (guestSentToLogin(settings_.voteLogin)) return;
    // Only one join can run at a time; a tap without a cell or info is ignored without a message.
    if (joinInfoTask_ || !cell || !cell->infoSummary()) return;
    recordOperationRow(cell);
    auto info = cell->infoSummary();
    pf::Ref<InfoSummary> target = info;
    // A discussion votes on its origin only when that origin is a vote or PK. Otherwise the
    // discussion stays the target, neither cast below matches, and resId and itemId stay empty.
    if (info->infoType() == kDiscuss) {
        auto discuss = pf::cast<DiscussInfoSummary>(info);
        auto origin = discuss ? discuss->originInfo() : nullptr;
        if (origin && (origin->infoType() == kVote || origin->infoType() == kPK)) target = origin;
    } else if (info->infoType() != kVote && info->infoType() != kPK) {
        ZVLogInfo("投票的infosummary类型不对");
        return;
    }
    std::string resId, itemId;
    // An out-of-range index leaves itemId empty; for example, itemIndex 3 with three items gives
    // no item id.
    auto pick = [&](const std::string& res, const JVList<VoteItem>& items) {
        resId = res;
        if (itemIndex >= 0 && size_t(itemIndex) < countOf(items)) itemId = (*items)[size_t(itemIndex)]->itemId();
    };
    if (auto pk = pf::cast<PKInfoSummary>(target)) pick(pk->resId(), pk->pkItems());
    else if (auto vote = pf::cast<VoteInfoSummary>(target)) pick(vote->resId(), vote->voteItems());
    // The request goes by the target's id, but the row's own id is kept for the result, so
    // listeners can match the discussion row that wraps the vote.
    joinRowInfoId_ = info->infoId();
    joinInfoTask_ = dataEngine().joinWithInfoId(
        target->infoId(), resId, itemId,
        pf::Action(self<TimelineCellActions>(), &TimelineCellActions::onJoinTaskResult), {});
    if (!joinInfoTask_) {
        // No vote to join (a discussion without one, an option beyond the list): ends here.
        ZVSimpleHUD::showError(std::nullopt, "投票失败，请稍后再试");
        return;
    }
    lifetime_.add(joinInfoTask_);
    ZVSimpleHUD::showProgressWithMessage("投票中...", pf::Value(kHUDContextOfVote), self<TimelineCellActions>());
}

void TimelineCellActions::onJoinTaskResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (!result || result->isProgress()) return;
    drop(joinInfoTask_);
    if (!result->isSuccess()) {
        ZVLogError("投票失败 ,原因：%s", result->error() ? result->error()->localizedDescription().c_str() : "");
        ZVSimpleHUD::showError(result->error(), "投票失败，请稍后再试");
        return;
    }
    ZVConsole::write("投票成功");
    ZVSimpleHUD::hideAnimated(true);
    // The reply's "comment" is posted as a change to my comments with no object. The reply's "res"
    // is posted as a vote change tagged with the row's id.
    const pf::Value& data = result->data();
    pf::Dictionary comment = statusInfo(1);
    if (auto c = pf::cast<Comment>(data["comment"].asObject())) {
        comment.set(kKeyOfComment, pf::Value(pf::Ref<pf::Object>(c)));
        if (c->info()) comment.set(kKeyOfOriginalInfoId, c->info()->infoId());
    }
    postCellNotice(SendInfosManager::kMyCommentChange, pf::Value(), std::move(comment));
    pf::Dictionary vote = statusInfo(1);
    // Without "res" the vote notice is still posted, carrying only the status.
    if (auto v = data["res"].asObject()) {
        vote.set(kKeyOfVote, pf::Value(v));
        vote.set(kKeyOfOriginalInfoId, joinRowInfoId_);
    }
    postCellNotice(kNotificationVoteChange, owner_.actionPoster(), std::move(vote));
}

void TimelineCellActions::cancelJoinInfoTask() { drop(joinInfoTask_); }

// Copies the vote onto a VoteInfoSummary; other infos are left alone. Items are paired by position
// up to the shorter list, so three local items against two in the vote update the first two and
// leave the third.
void TimelineCellActions::updateVoteInfoSummary(InfoSummary& info, const Vote& vote) {
    auto* v = dynamic_cast<VoteInfoSummary*>(&info);
    if (!v) return;
    v->setCount(vote.count());
    v->setFinished(vote.finished());
    v->setEndTime(vote.endTime());
    v->setResId(vote.resId());
    for (size_t i = 0; i < countOf(v->voteItems()) && i < countOf(vote.voteItems()); ++i) {
        (*v->voteItems())[i]->setCount((*vote.voteItems())[i]->count());
        (*v->voteItems())[i]->setSelected((*vote.voteItems())[i]->selected());
    }
}

// Does the same for a PK: its pkItems are paired by position with the vote's voteItems.
void TimelineCellActions::updatePKInfoSummary(InfoSummary& info, const Vote& vote) {
    auto* p = dynamic_cast<PKInfoSummary*>(&info);
    if (!p) return;
    p->setCount(vote.count());
    p->setFinished(vote.finished());
    p->setEndTime(vote.endTime());
    p->setResId(vote.resId());
    for (size_t i = 0; i < countOf(p->pkItems()) && i < countOf(vote.voteItems()); ++i) {
        (*p->pkItems())[i]->setCount((*vote.voteItems())[i]->count());
        (*p->pkItems())[i]->setSelected((*vote.voteItems())[i]->selected());
    }
}

// True means the info, or the origin of a discussion, was changed in place because its vote or PK
// resId matched. An empty vote resId, or a discussion without an origin, gives false.
bool TimelineCellActions::mergeVote(const pf::Ref<InfoSummary>& info, const Vote& vote) {
    if (!info || vote.resId().empty()) return false;
    pf::Ref<InfoSummary> target = info;
    if (info->infoType() == kDiscuss) {
        auto discuss = pf::cast<DiscussInfoSummary>(info);
        target = discuss ? discuss->originInfo() : nullptr;
        if (!target) return false;
    }
    if (auto v = pf::cast<VoteInfoSummary>(target); v && v->resId() == vote.resId()) {
        updateVoteInfoSummary(*v, vote);
        return true;
    }
    if (auto p = pf::cast<PKInfoSummary>(target); p && p->resId() == vote.resId()) {
        updatePKInfoSummary(*p, vote);
        return true;
    }
    return false;
}

// ---- Audio, radio, video ------------------------------------------------------------------------------

void TimelineCellActions::audioPlay(const pf::Ref<InfoSummaryBaseCell>& cell, bool flag) {
    auto player = JVSoundPlayer::shared();
    auto info = cell ? cell->infoSummary() : nullptr;
    // Without a shared player or an info nothing happens, and the row is not recorded.
    if (!player || !info) return;
    auto table = owner_.actionTableView();
    // The player source is set before both the start and the stop branches.
    player->setPlayerSource(infoNickname(info));
    if (flag) {
        // If a sound is playing, the previously recorded row is marked not playing. It is looked
        // up by the stored index path, so it is whatever cell now sits there, if any.
        if (player->getPlayerState() == kPlaying && table && operationCellIndex_)
            if (auto old = pf::cast<InfoSummaryBaseCell>(table->cellForRowAtIndexPath(*operationCellIndex_)))
                old->setPlaying(false);
        // Items come from an audio info or a discussion. With no items nothing starts, but the row
        // is still recorded below.
        JVList<AudioItem> items;
        if (auto audio = pf::cast<AudioInfoSummary>(info)) items = audio->audioItems();
        else if (auto discuss = pf::cast<DiscussInfoSummary>(info)) items = discuss->audioItems();
        if (auto item = firstOf(items))
            player->startPlaySoundWithIdentifier(SoundIdentifier::identifierWithInfoId(info->infoId(), item->url()), 0);
    } else {
        // Stopping pauses only when the tapped cell is the recorded row and a sound is playing;
        // any other case stops. For example, recorded (0,5) and tapped (0,5) while playing gives a
        // pause, and tapped (0,7) gives a stop.
        auto here = table ? table->indexPathForCell(*cell) : std::nullopt;
        bool same = here && operationCellIndex_ && here->row == operationCellIndex_->row &&
                    here->section == operationCellIndex_->section;
        if (same && player->getPlayerState() == kPlaying) player->pausePlay();
        else player->stopPlay();
    }
    // The row is recorded last, so the comparisons above still see the previous row.
    recordOperationRow(cell);
}

void TimelineCellActions::radioPlay(const pf::Ref<InfoSummaryBaseCell>& cell, bool flag) {
    auto player = JVSoundPlayer::shared();
    auto info = cell ? cell->infoSummary() : nullptr;
    if (!player || !info) return;
    // Starting needs a RadioInfoSummary, while stopping always stops, whichever row was tapped.
    if (flag) {
        auto radio = pf::cast<RadioInfoSummary>(info);
        if (!radio) return;
        auto table = owner_.actionTableView();
        if (player->getPlayerState() == kPlaying && table && operationCellIndex_)
            if (auto old = pf::cast<InfoSummaryBaseCell>(table->cellForRowAtIndexPath(*operationCellIndex_)))
                old->setPlaying(false);
        player->setPlayerSource(infoNickname(info));
        if (auto item = firstOf(radio->radioItems()))
            player->startPlaySoundWithIdentifier(SoundIdentifier::identifierWithInfoId(info->infoId(), item->url()), 1);
    } else {
        player->stopPlay();
    }
    recordOperationRow(cell);
}

void TimelineCellActions::videoPlay(const pf::Ref<InfoSummary>& info) {
    auto vc = owner_.actionViewController();
    if (!info || !vc) return;
    // type stays 0 for a video. A live item gives 2 when recorded, using recordUrl, and 1
    // otherwise, using mediaUrl; infos of any other class return without playing.
    std::string address, resId;
    int32_t type = 0;
    if (auto video = pf::cast<VideoInfoSummary>(info)) {
        auto item = firstOf(video->videoItems());
        if (!item) return;
        if (item->mediaUrl().empty()) return ZVLogAlert("视频url为空");
        address = item->mediaUrl();
        resId = item->resId();
    } else if (auto live = pf::cast<LiveInfoSummary>(info)) {
        auto item = firstOf(live->liveItems());
        if (!item) return;
        resId = item->resId();
        if (item->getCurrentLiveState() == LiveItem::kLiveRecorded) {
            address = item->recordUrl();
            type = 2;
        } else {
            if (item->mediaUrl().empty()) return ZVLogAlert("直播url为空");
            address = item->mediaUrl();
            type = 1;
        }
    } else {
        return;
    }
    // An address that cannot be made into a URL ends the action silently.
    auto url = Escaped::URLWithUnescapedString(address);
    if (!url) return;
    vc->playVideoWithURL(*url, resId, info->user(), type);
}

// ---- Pictures and gallery -----------------------------------------------------------------------------

void TimelineCellActions::clickImageView(const pf::Ref<InfoSummaryBaseCell>& cell) {
    // Only discussion rows respond. With no images of its own, the discussion's origin picture or
    // quoted discussion supplies them, and that origin becomes the info whose user and id are
    // logged.
    auto discuss = cell ? pf::cast<DiscussInfoSummary>(cell->infoSummary()) : nullptr;
    if (!discuss) return;
    pf::Ref<InfoSummary> shown = discuss;
    JVList<ImageItem> images = discuss->imageItems();
    if (!countOf(images)) {
        auto origin = discuss->originInfo();
        if (auto picture = pf::cast<PictureInfoSummary>(origin)) images = picture->imageItems();
        else if (auto quoted = pf::cast<DiscussInfoSummary>(origin)) images = quoted->imageItems();
        shown = origin;
    }
    auto image = firstOf(images);
    if (!image) return;
    // The preview is opened with an empty frame and also records the row.
    previewHeadImageWithUrl(image->url(), pf::Rect(), cell);
    auto user = shown->user();
    JovaStatManager::sharedInstance().logPictureView(user ? user->userId() : "", infoNickname(shown), image->resId(),
                                                     image->url(), 1, shown->infoId());
}

void TimelineCellActions::previewHeadImageWithUrl(const std::string& url, pf::Rect,
                                                  const pf::Ref<InfoSummaryBaseCell>& cell) {
    // The viewer's delegate is this object, so originalImageButtonPressedWithUrl comes back here.
    // The preview URL is sized at width 320 and becomes an empty string when it cannot be built.
    auto viewer = JVFullscreenImageViewer::loadFromNib();
    viewer->setDelegate(self<TimelineCellActions>());
    auto preview = Escaped::imageURLWithUnescapedString(url, pf::Size(320, 0));
    viewer->setPreviewImageUrl(preview ? preview->absoluteString() : std::string());
    viewer->setOriginalImageUrl(url);
    viewer->show();
    recordOperationRow(cell);
}

void TimelineCellActions::originalImageButtonPressedWithUrl(const pf::Url& url) {
    // The same URL is passed as both preview and origin. The view controller is added as the
    // delegate only while it is alive.
    pf::Dictionary params{{"previewURL", url.absoluteString()}, {"originURL", url.absoluteString()}};
    if (auto vc = owner_.actionViewController()) params.set("delegate", pf::Value(pf::Ref<pf::Object>(vc)));
    JVRouter::shared()->openScreen("ZVGalleryViewController", params, owner_.actionNavigationController(),
                                   JVRouter::Presentation::FullScreen);
}

void TimelineCellActions::galleryPressed(const pf::Ref<InfoSummary>& info, int32_t imageIndex) {
    auto gallery = pf::cast<GalleryInfoSummary>(info);
    if (!gallery) return;
    // The gallery and the tapped image's URL are kept for the result, which opens the gallery at
    // that image.
    galleryInfo_ = gallery;
    if (imageIndex >= 0 && size_t(imageIndex) < countOf(gallery->imageItems()))
        clickImageUrl_ = (*gallery->imageItems())[size_t(imageIndex)]->url();
    // A second tap replaces the running request, so that one gallery opens.
    drop(requestGalleryTask_);
    // lifetime_.add returns the task, so storing and holding it happen in one step.
    requestGalleryTask_ = lifetime_.add(dataEngine().requestGalleryWithInfoId(
        info->infoId(), pf::Action(self<TimelineCellActions>(), &TimelineCellActions::onRequestGalleryResult), {}));
    if (!requestGalleryTask_) return ZVSimpleHUD::showError(std::nullopt, "获取图集失败，请稍后再试");
    // This HUD has no context, so hudWasCanceled has nothing to match it against.
    ZVSimpleHUD::showProgressWithMessage("正在获取图集...", self<TimelineCellActions>());
}

void TimelineCellActions::onRequestGalleryResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (!result || result->isProgress()) return;
    drop(requestGalleryTask_);
    if (!result->isSuccess()) {
        ZVSimpleHUD::showError(result->error(), "获取图集失败，请稍后再试");
        ZVConsole::write("失败");
        return;
    }
    ZVSimpleHUD::hideAnimated(true);
    ZVConsole::write("成功");
    // The tapped URL's position among the reply's items picks the image the gallery opens at.
    auto items = ImageItemGallery::itemsOfReply(result->data());
    const int64_t index = ImageItemGallery::indexOfUrl(items, clickImageUrl_);
    // The save callback captures galleryInfo_ as it is now, so a later gallery tap does not change
    // what a save logs.
    currentGallery_ = pf::make<ImageItemGallery>(std::move(items), [info = galleryInfo_](const std::string& url) {
        auto user = info ? info->user() : nullptr;
        JovaStatManager::sharedInstance().logPictureSave(user ? user->userId() : "", infoNickname(info), std::nullopt,
                                                         url);
    });
    JVRouter::shared()->openScreen("ZVGalleryViewController", currentGallery_->routeParameters(index),
                                   owner_.actionNavigationController(), JVRouter::Presentation::FullScreen);
}

// ---- Live reminder and refresh ------------------------------------------------------------------------

void TimelineCellActions::subscribeLive(const pf::Ref<InfoSummary>& info, bool flag) {
    // Set before anything else; hudWasCanceled reads it to choose which of the two live tasks to
    // drop.
    isSubscribe_ = flag;
    if (guestSentToLogin(settings_.liveLogin)) return;
    auto live = pf::cast<LiveInfoSummary>(info);
    if (!live) return;
    // Subscribing and unsubscribing have separate slots. A pending task blocks another of the same
    // kind, but the opposite kind can run alongside it.
    auto& task = flag ? subscribeLiveTask_ : unSubScribeLiveTask_;
    if (task) return;
    // Kept for the result handlers, which post them.
    liveInfoId_ = info->infoId();
    liveObject_ = info;
    auto item = firstOf(live->liveItems());
    // A live info without items sends an empty resId.
    std::string resId = item ? item->resId() : std::string();
    auto me = self<TimelineCellActions>();
    task = flag ? dataEngine().subscribeLiveWithInfoId(liveInfoId_, resId,
                                                       pf::Action(me, &TimelineCellActions::onSubscribeLiveResult), {})
                : dataEngine().unsubscribeLiveWithInfoId(
                      liveInfoId_, resId, pf::Action(me, &TimelineCellActions::onUnsubscribeLiveResult), {});
    lifetime_.add(task);
    ZVSimpleHUD::showProgressWithMessage(flag ? "设置提醒中..." : "取消设置提醒中...",
                                         pf::Value(kHUDContextOfLiveSetting), me);
}

// The alert is shown once, after which the flag stays set in user defaults.
void TimelineCellActions::showLiveReminderExplanationOnce() {
    auto& settings = ZVUserDefaults::sharedInstance();
    if (settings.boolForKey(kKeyOfHadRemindedLive)) return;
    pf::make<pf::AlertView>("提醒设置成功，你将在直播开始前5分钟收到提醒",
                            "需要管理直播提醒，可以在个人主页-直播里找到", pf::Weak<pf::AlertViewDelegate>(),
                            std::string("确定"))
        ->show();
    settings.setBool(true, kKeyOfHadRemindedLive);
}

void TimelineCellActions::onSubscribeLiveResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (!result || result->isProgress()) return;
    drop(subscribeLiveTask_);
    if (!result->isSuccess()) return ZVSimpleHUD::showError(result->error(), "直播提醒设置失败，请稍后再试");
    ZVSimpleHUD::hideAnimated(true);
    // With an id, success posts status 1 together with the info object and its id, then shows the
    // one-time explanation.
    if (!liveInfoId_.empty()) {
        pf::Dictionary userInfo = statusInfo(1);
        if (liveObject_) {
            userInfo.set(kKeyOfInfoSummary, pf::Value(pf::Ref<pf::Object>(liveObject_)));
            userInfo.set(kKeyOfOriginalInfoId, liveInfoId_);
        }
        postCellNotice(kNotificationLiveSettingChange, owner_.actionPoster(), std::move(userInfo));
    }
    showLiveReminderExplanationOnce();
}

void TimelineCellActions::onUnsubscribeLiveResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (!result || result->isProgress()) return;
    drop(unSubScribeLiveTask_);
    if (!result->isSuccess()) return ZVSimpleHUD::showError(result->error(), "取消直播提醒失败，请稍后再试");
    ZVSimpleHUD::hideAnimated(true);
    // Success posts status 0 with only the id.
    if (!liveInfoId_.empty()) {
        pf::Dictionary userInfo = statusInfo(0);
        userInfo.set(kKeyOfOriginalInfoId, liveInfoId_);
        postCellNotice(kNotificationLiveSettingChange, owner_.actionPoster(), std::move(userInfo));
    }
}

// Sets the flag on the info itself when its id matches, or else on a discussion's origin when that
// matches, and returns whether anything changed. For example, discussion d1 wrapping live l2 with
// infoId l2 flags l2.
bool TimelineCellActions::applyLiveSetting(const pf::Ref<InfoSummary>& info, const std::string& infoId,
                                           bool subscribed) {
    if (!info) return false;
    pf::Ref<InfoSummary> target;
    if (info->infoId() == infoId) target = info;
    else if (auto discuss = pf::cast<DiscussInfoSummary>(info);
             discuss && discuss->originInfo() && discuss->originInfo()->infoId() == infoId)
        target = discuss->originInfo();
    if (!target) return false;
    target->setIsSubscribed(subscribed);
    return true;
}

void TimelineCellActions::requestCurrentCellData(const pf::Ref<InfoSummaryBaseCell>& cell) {
    // Only lists whose settings ask for liveRefresh respond. Each call replaces any pending
    // refresh.
    if (!settings_.liveRefresh || !cell || !cell->infoSummary()) return;
    recordOperationRow(cell);
    drop(requestLiveInfoTask_);
    refreshInfoId_ = cell->infoSummary()->infoId();
    requestLiveInfoTask_ = lifetime_.add(dataEngine().requestInfoListWithIds(
        {refreshInfoId_},
        pf::Action(self<TimelineCellActions>(), &TimelineCellActions::onRequestLiveInfoSummariesResult), {}));
    if (!requestLiveInfoTask_) return ZVSimpleHUD::showError(std::nullopt, "获取直播信息");
    ZVSimpleHUD::showProgressWithMessage("获取最新直播信息中...", pf::Value(kHUDContextOfRequestLive),
                                         self<TimelineCellActions>());
}

void TimelineCellActions::onRequestLiveInfoSummariesResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (!result || result->isProgress()) return;
    drop(requestLiveInfoTask_);
    if (!result->isSuccess()) return ZVSimpleHUD::showError(result->error(), "获取直播信息");
    ZVSimpleHUD::hideAnimated(true);
    const pf::Array* items = result->data().asArray();
    // Only the first info of the reply is used; an empty or missing array ends the refresh
    // silently.
    auto fresh = items && !items->empty() ? pf::cast<InfoSummary>((*items)[0].asObject()) : nullptr;
    if (!fresh) return;
    auto table = owner_.actionTableView();
    auto& rows = owner_.actionRows();
    std::vector<pf::IndexPath> changed;
    // Every row with the refreshed id takes the fresh info: a Praise row gets it as its info, and
    // a plain row is replaced. The index paths assume section 0, so row i becomes (0, i).
    for (size_t i = 0; i < rows.size(); ++i) {
        auto info = rowInfo(rows[i]);
        if (!info || info->infoId() != refreshInfoId_) continue;
        if (auto praise = pf::cast<Praise>(rows[i].asObject())) praise->setInfo(fresh);
        else rows.at(i) = pf::Value(pf::Ref<pf::Object>(fresh));
        changed.push_back(pf::IndexPath(0, int32_t(i)));
    }
    if (!table || changed.empty()) return;
    // The changed rows are reloaded before their cells are asked to respond, so the cells already
    // show the fresh info.
    table->reloadRowsAtIndexPaths(changed, pf::TableView::RowAnimation::None);
    for (const auto& path : changed)
        if (auto cell = pf::cast<InfoSummaryBaseCell>(table->cellForRowAtIndexPath(path))) cell->liveHVRealResponse();
}

// ---- Screens ------------------------------------------------------------------------------------------

void TimelineCellActions::cellButtonPressed(const pf::Ref<InfoSummaryBaseCell>& cell) {
    auto info = cell ? cell->infoSummary() : nullptr;
    if (!info) return;
    // The info screen opens first, then the statistics: a special view, a gallery view, and the
    // recommendation view under the same settings and tag test as a praise.
    openInfo(info->infoId());
    auto& stats = JovaStatManager::sharedInstance();
    if (info->infoType() == kSpecial) {
        logSpecialView(info);
    } else if (info->infoType() == kGallery) {
        auto user = info->user();
        stats.logGalleryView(user ? user->userId() : "", infoNickname(info), info->infoId(), info->title());
    }
    if (settings_.recommendationStatistics && (owner_.actionListTag() == 1 || owner_.actionListTag() == 2))
        stats.logRecommendInfoView(info->infoId(), info->recommendFlag());
}

void TimelineCellActions::specialPressed(const pf::Ref<SpecialItem>& item) {
    if (!item) return;
    ZVConsole::write("资讯id:" + item->infoId());
    openInfo(item->infoId());
}

void TimelineCellActions::moreSpecialsPressed(const pf::Ref<InfoSummary>& info) {
    if (!info) return;
    openInfo(info->infoId());
    logSpecialView(info);
}

void TimelineCellActions::userInfoPressed(const pf::Ref<InfoSummaryBaseCell>& cell) {
    auto user = cell && cell->infoSummary() ? cell->infoSummary()->user() : nullptr;
    if (!user) return;
    // A source user opens the source screen; any other user opens the user screen.
    if (user->isSource())
        pushScreen("JVSourceViewController", {{"sourceId", user->userId()}}, owner_.actionNavigationController());
    else pushScreen("JVUserViewController", {{"userId", user->userId()}}, owner_.actionNavigationController());
}

// ---- HUD ----------------------------------------------------------------------------------------------

void TimelineCellActions::hudWasCanceled(const pf::Value& context) {
    // Each context was set when its task started, so cancelling that HUD drops only the matching
    // task. The refresh is dropped only when liveRefresh is on.
    std::string c = context.stringValue();
    if (c == kHUDContextOfPraise) drop(praiseInfoTask_);
    else if (c == kHUDContextOfVote) drop(joinInfoTask_);
    else if (c == kHUDContextOfLiveSetting) drop(isSubscribe_ ? subscribeLiveTask_ : unSubScribeLiveTask_);
    else if (c == kHUDContextOfRequestLive && settings_.liveRefresh) drop(requestLiveInfoTask_);
}

// Drops every task member, the gallery request included, leaving each slot free for a new action.
void TimelineCellActions::cancelAllTasks() {
    drop(joinInfoTask_);
    drop(praiseInfoTask_);
    drop(requestGalleryTask_);
    drop(subscribeLiveTask_);
    drop(unSubScribeLiveTask_);
    drop(requestLiveInfoTask_);
}
