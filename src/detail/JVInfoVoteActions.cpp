/*
 * Handles the vote, PK, resource-choice and live-reminder actions of an info detail screen. Each
 * action passes a login check and finds the tapped block, or in a discussion the quoted original.
 * It then shows a progress HUD and starts a data-engine task whose result copies the server's vote
 * or subscription state into the models and reloads rows. Each kind of request has its own task
 * slot. The slot blocks a second request until finish empties it, either on the result or when the
 * HUD is canceled. Results are broadcast as notifications sent by the screen, and voteDidChange
 * and remindDidChange apply other senders' posts to this screen.
 */
#include "detail/JVInfoVoteActions.h"

#include <algorithm>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVFoundation/ZVUserDefaults.h"
#include "api/DataEngine.h"
#include "api/InfoSummaryDataResponseParser.h"
#include "compose/SendInfosManager.h"
#include "detail/DetailText.h"
#include "detail/JVInfoContentRows.h"
#include "detail/lists/JVInfoListHandler.h"
#include "model/Comment.h"
#include "model/InfoSummary.h"
#include "model/LiveInfoBlock.h"
#include "model/LiveInfoSummary.h"
#include "model/LiveItem.h"
#include "model/ModelNotifications.h"
#include "model/PKInfoBlock.h"
#include "model/PKInfoSummary.h"
#include "model/Resource.h"
#include "model/Vote.h"
#include "model/VoteInfoBlock.h"
#include "model/VoteInfoSummary.h"
#include "model/VoteItem.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/AlertView.h"

namespace {

// Item states copied by index, only where both lists have the index.
void copyItems(const JVList<VoteItem>& to, const JVList<VoteItem>& from) {
    if (!to || !from) return;
    // Only the common prefix is copied: with 3 target items and 2 source items, indices 0 and 1
    // are updated and index 2 keeps its old count and selection.
    for (size_t i = 0; i < std::min(to->size(), from->size()); ++i) {
        if (!(*to)[i] || !(*from)[i]) continue;
        (*to)[i]->setCount((*from)[i]->count());
        (*to)[i]->setSelected((*from)[i]->selected());
    }
}

// Target can be a block or a summary with vote setters; items is passed apart from the target
// because a PK summary keeps its items in pkItems, not voteItems.
template <class Target>
void copyVote(Target& to, const Vote& vote, const JVList<VoteItem>& items) {
    to.setCount(vote.count());
    to.setFinished(vote.finished());
    to.setEndTime(vote.endTime());
    to.setResId(vote.resId());
    copyItems(items, vote.voteItems());
}

// Wraps an object reference so it can be a notification's sender or a userInfo value.
pf::Value objectValue(pf::Ref<pf::Object> o) { return pf::Value(std::move(o)); }

// The row a discussion's quoted original is drawn in.
constexpr int32_t kDiscussionRow = 1;

}  // namespace

// Only the state is held strongly; the screen, rows and lists are weak, so each use locks them and
// does nothing once they are gone.
JVInfoVoteActions::JVInfoVoteActions(pf::Ref<JVInfoScreenState> state, pf::Weak<JovaBaseViewController> screen,
                                     pf::Weak<JVInfoContentRows> rows, pf::Weak<JVInfoListHandler> lists)
    : state_(std::move(state)), screen_(std::move(screen)), rows_(std::move(rows)), lists_(std::move(lists)) {}

void JVInfoVoteActions::startObserving() {
    auto me = self<JVInfoVoteActions>();
    // Both observations are registered through lifetime_, so they last only as long as it does.
    lifetime_.observe(pf::Action(me, &JVInfoVoteActions::voteDidChange), kNotificationVoteChange);
    lifetime_.observe(pf::Action(me, &JVInfoVoteActions::remindDidChange), kNotificationLiveSettingChange);
}

bool JVInfoVoteActions::passesLoginCheck() {
    auto screen = screen_.lock();
    // A gone screen counts as a failed check, so the action is dropped.
    return screen && screen->checkLoginState();
}

// The slot is emptied whether or not a task was running, which reopens it for the next request of
// its kind.
void JVInfoVoteActions::finish(pf::Ref<ZVTaskFacade>& task) {
    if (task) dataEngine().cancelTask(task);
    task = nullptr;
}

void JVInfoVoteActions::post(const char* name, pf::Dictionary userInfo) {
    // The screen is the sender so that isOwnPost can recognise this screen's own broadcasts.
    pf::NotificationCenter::defaultCenter().post(name, objectValue(screen_.lock()), std::move(userInfo));
}

bool JVInfoVoteActions::isOwnPost(const pf::Notification& n) const {
    auto screen = screen_.lock();
    // Compares object identity, not content.
    return screen && n.object().asObject().get() == static_cast<pf::Object*>(screen.get());
}

// The context is the string given when the HUD was shown, naming the slot to cancel; an unknown
// name cancels nothing.
void JVInfoVoteActions::hudWasCanceled(const pf::Value& context) {
    const std::string name = context.stringValue();
    if (name == "vote") finish(voteTask_);
    else if (name == "pk") finish(pkTask_);
    else if (name == "chooseResource") finish(chooseResourceTask_);
    else if (name == "remind") finish(remindTask_);
}

// ---- Votes and PK -----------------------------------------------------------------------------------------

void JVInfoVoteActions::join(bool pk, const std::string& infoId, const std::string& resId, const std::string& itemId) {
    // A reference, so the assignment below fills the slot of the chosen kind.
    auto& task = pk ? pkTask_ : voteTask_;
    // One vote of a kind at a time.
    if (task) return;
    auto me = self<JVInfoVoteActions>();
    // The HUD context must match a name in hudWasCanceled, or canceling the HUD would leave the
    // slot filled.
    ZVSimpleHUD::showProgressWithMessage("投票中...", pf::Value(pk ? "pk" : "vote"), me);
    task = lifetime_.add(dataEngine().joinWithInfoId(
        infoId, resId, itemId,
        pk ? pf::Action(me, &JVInfoVoteActions::onPKResult) : pf::Action(me, &JVInfoVoteActions::onVoteResult),
        // The answer names the voted resource in its warning.
        pf::Value(resId)));
}

// A missing row, a missing block of the kind, or an index outside the block's items all end the
// call with no request.
void JVInfoVoteActions::vote(bool pk, int32_t index, std::optional<int32_t> row) {
    if (!passesLoginCheck()) return;
    auto rows = rows_.lock();
    if (!rows || !row) return;
    // The item at the index of the block's list (a PK's two sides are its items too).
    std::string resId;
    pf::Ref<VoteItem> item;
    // A generic lambda so PK and vote blocks share one bounds check; on a bad index resId and item
    // stay empty.
    auto take = [&](const auto& block) {
        if (!block || !block->voteItems() || index < 0 || size_t(index) >= block->voteItems()->size()) return;
        resId = block->resId();
        item = (*block->voteItems())[size_t(index)];
    };
    if (pk) take(rows->blockAtRow<PKInfoBlock>(*row));
    else take(rows->blockAtRow<VoteInfoBlock>(*row));
    // Checked here as well as in join so currentRow_ is not overwritten while a request of the
    // same kind is still running.
    if (!item || (pk ? pkTask_ : voteTask_)) return;
    currentRow_ = *row;
    join(pk, state_->infoId, resId, item->itemId());
}

// In a discussion the vote goes to the quoted original's own infoId and resId. The vote is dropped
// if the original is neither a PK nor a vote summary, or if the index is out of range.
void JVInfoVoteActions::voteInOriginalInfo(int32_t index) {
    if (!passesLoginCheck()) return;
    const auto& origin = state_->info ? state_->info->originInfoSummary() : nullptr;
    if (auto pk = pf::cast<PKInfoSummary>(origin)) {
        if (!pk->pkItems() || index < 0 || size_t(index) >= pk->pkItems()->size() || pkTask_) return;
        currentRow_ = kDiscussionRow;
        join(true, pk->infoId(), pk->resId(), (*pk->pkItems())[size_t(index)]->itemId());
    } else if (auto vote = pf::cast<VoteInfoSummary>(origin)) {
        if (!vote->voteItems() || index < 0 || size_t(index) >= vote->voteItems()->size() || voteTask_) return;
        currentRow_ = kDiscussionRow;
        join(false, vote->infoId(), vote->resId(), (*vote->voteItems())[size_t(index)]->itemId());
    }
}

void JVInfoVoteActions::onVoteResult(pf::Ref<ZVTaskResult> result, pf::Value context) {
    onJoin(false, result, context.stringValue());
}

void JVInfoVoteActions::onPKResult(pf::Ref<ZVTaskResult> result, pf::Value context) {
    onJoin(true, result, context.stringValue());
}

// Success needs a Vote under "res" and a loaded info. A successful answer without them only
// empties the slot. A failure logs the resId carried as context and shows the error.
void JVInfoVoteActions::onJoin(bool pk, const pf::Ref<ZVTaskResult>& result, const std::string& resId) {
    auto& task = pk ? pkTask_ : voteTask_;
    const pf::Value& data = result->data();
    auto vote = pf::cast<Vote>(data["res"].asObject());
    auto comment = pf::cast<Comment>(data["comment"].asObject());
    const auto& info = state_->info;
    if (result->isSuccess() && vote && info) {
        ZVSimpleHUD::hideAnimated(true);
        std::string id = state_->infoId;
        // A normal info updates the block at currentRow_. A discussion updates its original
        // instead, and the broadcasts then carry the original's infoId so listeners match the
        // right info.
        if (!state_->isDiscussion()) {
            applyToBlock(pk, *vote, comment);
        } else if (const auto& origin = info->originInfoSummary()) {
            id = origin->infoId();
            applyToOriginal(*vote);
        }
        // The comment broadcast is sent only when the answer included a comment; the vote
        // broadcast is always sent on success.
        if (comment)
            post(SendInfosManager::kMyCommentChange,
                 {{kKeyOfStatus, 1}, {kKeyOfComment, objectValue(comment)}, {kKeyOfOriginalInfoId, id}});
        post(kNotificationVoteChange, {{kKeyOfStatus, 1}, {kKeyOfVote, objectValue(vote)}, {kKeyOfOriginalInfoId, id}});
    } else if (!result->isSuccess()) {
        ZVLogWarning("正文界面投票失败, infoId:%s, resId:%s, error:%s", state_->infoId.c_str(), resId.c_str(),
                     taskErrorText(result).c_str());
        ZVSimpleHUD::showError(result->error(), "投票失败, 请稍后再试");
    }
    finish(task);
}

// If the rows are gone or no row was recorded, no block is updated, but the comment lists and a
// full reload still run where their owners exist.
void JVInfoVoteActions::applyToBlock(bool pk, const Vote& vote, const pf::Ref<Comment>& comment) {
    auto rows = rows_.lock();
    if (rows && currentRow_) {
        if (pk) {
            if (auto block = rows->blockAtRow<PKInfoBlock>(*currentRow_)) copyVote(*block, vote, block->voteItems());
        } else if (auto block = rows->blockAtRow<VoteInfoBlock>(*currentRow_)) {
            copyVote(*block, vote, block->voteItems());
        }
    }
    if (auto lists = lists_.lock()) lists->commentAdded(comment);
    // The block changed, so its row is measured again.
    if (rows) rows->reloadAll();
}

void JVInfoVoteActions::applyToOriginal(const Vote& vote) {
    // Only reached from onJoin after the original was found to exist.
    const auto& origin = state_->info->originInfoSummary();
    // Only the count and the item states are copied here; unlike copyVote, the finished flag, end
    // time and resId are left as they were.
    if (auto p = pf::cast<PKInfoSummary>(origin)) {
        p->setCount(vote.count());
        copyItems(p->pkItems(), vote.voteItems());
    } else if (auto v = pf::cast<VoteInfoSummary>(origin)) {
        v->setCount(vote.count());
        copyItems(v->voteItems(), vote.voteItems());
    }
    // The stored height is zeroed before the row reloads, as in voteDidChange.
    origin->setHeight(0);
    if (auto rows = rows_.lock()) rows->reloadRow(kDiscussionRow, true);
}

void JVInfoVoteActions::voteDidChange(const pf::Notification& n) {
    const auto& info = state_->info;
    auto rows = rows_.lock();
    // Own posts are skipped because onJoin has already applied them to this screen.
    if (isOwnPost(n) || !info || !rows) return;
    auto vote = pf::cast<Vote>(n.userInfo()[kKeyOfVote].asObject());
    // Votes are matched to blocks by resId, so a vote without one cannot be placed.
    if (!vote || vote->resId().empty()) return;
    if (!state_->isDiscussion()) {
        if (!info->blocks()) return;
        // Every matching block is updated, but only the row of the last match is reloaded after
        // one remeasure.
        std::optional<int32_t> last;
        for (size_t i = 0; i < info->blocks()->size(); ++i) {
            const auto& block = (*info->blocks())[i];
            if (block->resId() != vote->resId()) continue;
            // A block needs both the right class and the matching blockType value; otherwise it is
            // skipped and does not count toward last.
            if (auto v = pf::cast<VoteInfoBlock>(block); v && block->blockType() == 28)
                copyVote(*v, *vote, v->voteItems());
            else if (auto p = pf::cast<PKInfoBlock>(block); p && block->blockType() == 29)
                copyVote(*p, *vote, p->voteItems());
            else continue;
            last = rows->rowOfBlock(i);
        }
        if (last) {
            rows->remeasure();
            rows->reloadRow(*last, false);
        }
    } else if (const auto& origin = info->originInfoSummary()) {
        // The original is updated only if its resId matches the vote; otherwise nothing is
        // reloaded.
        if (auto p = pf::cast<PKInfoSummary>(origin); p && p->resId() == vote->resId()) {
            copyVote(*p, *vote, p->pkItems());
        } else if (auto v = pf::cast<VoteInfoSummary>(origin); v && v->resId() == vote->resId()) {
            copyVote(*v, *vote, v->voteItems());
        } else {
            return;
        }
        origin->setHeight(0);
        rows->reloadRow(kDiscussionRow, false);
    }
}

// ---- The resource choice ----------------------------------------------------------------------------------

void JVInfoVoteActions::chooseResource(int32_t index, std::optional<int32_t> row) {
    if (!passesLoginCheck()) return;
    // One choice at a time.
    if (chooseResourceTask_ || !state_->info) return;
    const auto& resource = state_->info->resource();
    auto rows = rows_.lock();
    // The row must also be the resource row, so taps from other rows start no request.
    if (!rows || !resource || !resource->resourceItems() || index < 0 ||
        size_t(index) >= resource->resourceItems()->size() || !row || !rows->isResourceRow(*row))
        return;
    currentRow_ = *row;
    auto me = self<JVInfoVoteActions>();
    ZVSimpleHUD::showProgressWithMessage("选择资料库中...", pf::Value("chooseResource"), me);
    // Uses the same join request as votes, but with no context, so the failure log reads the resId
    // from the model instead.
    chooseResourceTask_ = lifetime_.add(dataEngine().joinWithInfoId(
        state_->infoId, resource->resId(), (*resource->resourceItems())[size_t(index)]->itemId(),
        pf::Action(me, &JVInfoVoteActions::onChooseResourceResult), {}));
}

// Only item counts and selections are copied into the resource; no total is set and no
// notification is sent.
void JVInfoVoteActions::onChooseResourceResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    auto vote = pf::cast<Vote>(result->data()["res"].asObject());
    const auto resource = state_->info ? state_->info->resource() : nullptr;
    if (result->isSuccess() && vote && resource) {
        ZVSimpleHUD::hideAnimated(true);
        copyItems(resource->resourceItems(), vote->voteItems());
        if (auto rows = rows_.lock(); rows && currentRow_) rows->reloadRow(*currentRow_, true);
    } else if (!result->isSuccess()) {
        ZVLogWarning("正文界面选择资讯源失败, infoId:%s, resId:%s, error:%s", state_->infoId.c_str(),
                     resource ? resource->resId().c_str() : "", taskErrorText(result).c_str());
        ZVSimpleHUD::showWithTitle("", "选择资料库失败");
    }
    finish(chooseResourceTask_);
}

// ---- Live reminders ---------------------------------------------------------------------------------------

void JVInfoVoteActions::remind(bool on, const std::string& infoId, const std::string& resId) {
    auto me = self<JVInfoVoteActions>();
    ZVSimpleHUD::showProgressWithMessage(on ? "设置直播提醒中..." : "取消直播提醒中...", pf::Value("remind"), me);
    remindTask_ = lifetime_.add(on ? dataEngine().subscribeLiveWithInfoId(
                                         infoId, resId, pf::Action(me, &JVInfoVoteActions::onRemindInfoResult), {})
                                   : dataEngine().unsubscribeLiveWithInfoId(
                                         infoId, resId, pf::Action(me, &JVInfoVoteActions::onUnremindInfoResult), {}));
}

void JVInfoVoteActions::setLiveAlarm(bool on, std::optional<int32_t> row) {
    if (!passesLoginCheck()) return;
    auto rows = rows_.lock();
    // With no row, or no live block at it, the call does nothing.
    auto live = rows && row ? rows->blockAtRow<LiveInfoBlock>(*row) : nullptr;
    if (!live || remindTask_) return;
    // Dereferencing row is sound here, since a non-null live block means row was set.
    currentRow_ = *row;
    remind(on, state_->infoId, live->resId());
}

// Only used in a discussion. The subscription is made on the original's infoId, using the first
// live item's resId from the given summary.
void JVInfoVoteActions::setAlarmWithLiveInfo(const pf::Ref<InfoSummary>& info, bool on) {
    if (!passesLoginCheck()) return;
    auto live = pf::cast<LiveInfoSummary>(info);
    const auto& origin = state_->info ? state_->info->originInfoSummary() : nullptr;
    if (!state_->isDiscussion() || !origin || !live || remindTask_) return;
    if (!live->liveItems() || live->liveItems()->empty()) return;
    currentRow_ = kDiscussionRow;
    remind(on, origin->infoId(), live->liveItems()->front()->resId());
}

// Reads info without a null check; both callers only reach here after checking it. Whether the
// original or the info itself gets the flag follows the same rule as the broadcasts' infoId.
void JVInfoVoteActions::setSubscribed(bool on) {
    const auto& info = state_->info;
    if (state_->isDiscussion() && info->originInfoSummary()) info->originInfoSummary()->setIsSubscribed(on);
    else info->setIsSubscribed(on);
    if (auto rows = rows_.lock(); rows && currentRow_) rows->reloadRow(*currentRow_, true);
}

void JVInfoVoteActions::onRemindInfoResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    const auto& info = state_->info;
    // A result that is neither a success nor a failure shows nothing but still empties the slot.
    if (result->isSuccess() && info) {
        ZVSimpleHUD::hideAnimated(true);
        setSubscribed(true);
        const bool discussion = state_->isDiscussion() && info->originInfoSummary();
        pf::Dictionary userInfo{
            {kKeyOfStatus, 1},
            {kKeyOfOriginalInfoId, discussion ? info->originInfoSummary()->infoId() : state_->infoId}};
        // When the screen holds the raw summary bytes, they are parsed into a new summary marked
        // subscribed and attached, so listeners get a full copy.
        if (const pf::Data* bytes = state_->infoSummaryData.asData())
            if (auto summary = pf::cast<InfoSummary>(InfoSummaryDataResponseParser::infoSummaryWithData(*bytes))) {
                summary->setIsSubscribed(true);
                userInfo.set(kKeyOfInfoSummary, objectValue(summary));
            }
        post(kNotificationLiveSettingChange, userInfo);
        auto& defaults = ZVUserDefaults::sharedInstance();
        // The explanatory alert appears only on the first successful reminder; the user-defaults
        // flag stops it after that.
        if (!defaults.boolForKey(kKeyOfHadRemindedLive)) {
            pf::make<pf::AlertView>("提醒设置成功，你将在直播开始前5分钟收到提醒",
                                    "需要管理直播提醒，可以在个人主页-直播里找到", pf::Weak<pf::AlertViewDelegate>(),
                                    std::string("确定"))
                ->show();
            defaults.setBool(true, kKeyOfHadRemindedLive);
        }
    } else if (result->isFail()) {
        ZVSimpleHUD::showError(result->error(), "直播提醒设置失败");
    }
    finish(remindTask_);
}

// Mirrors onRemindInfoResult with status 0, without the summary copy or the one-time alert.
void JVInfoVoteActions::onUnremindInfoResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    const auto& info = state_->info;
    if (result->isSuccess() && info) {
        ZVSimpleHUD::hideAnimated(true);
        setSubscribed(false);
        const bool discussion = state_->isDiscussion() && info->originInfoSummary();
        post(kNotificationLiveSettingChange,
             {{kKeyOfStatus, 0},
              {kKeyOfOriginalInfoId, discussion ? info->originInfoSummary()->infoId() : state_->infoId}});
    } else if (result->isFail()) {
        ZVSimpleHUD::showError(result->error(), "取消直播提醒失败");
    }
    finish(remindTask_);
}

void JVInfoVoteActions::remindDidChange(const pf::Notification& n) {
    const auto& info = state_->info;
    auto rows = rows_.lock();
    if (isOwnPost(n) || !info || !rows) return;
    const pf::Value& u = n.userInfo();
    const std::string id = u[kKeyOfOriginalInfoId].stringValue();
    const auto& origin = info->originInfoSummary();
    // The broadcast applies if its infoId is either this screen's info or its quoted original; any
    // other id is ignored.
    if (id != state_->infoId && !(origin && id == origin->infoId())) return;
    // Any status above 0 counts as subscribed.
    const bool on = u[kKeyOfStatus].intValue() > 0;
    if (state_->isDiscussion()) {
        if (!origin) return;
        origin->setIsSubscribed(on);
        rows->reloadRow(kDiscussionRow, true);
        return;
    }
    if (!info->blocks()) return;
    // The subscription flag lives on the info itself, so only the first live block's row is
    // reloaded and the loop stops there.
    for (size_t i = 0; i < info->blocks()->size(); ++i)
        if (pf::cast<LiveInfoBlock>((*info->blocks())[i])) {
            info->setIsSubscribed(on);
            rows->reloadRow(rows->rowOfBlock(i), true);
            return;
        }
}
