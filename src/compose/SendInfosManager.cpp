/*
 * Drives the send queue: each item is kept with its writer's id, saved as a draft, and sent one at
 * a time through the data engine, with facade_ marking the single request in flight. sendNextInfo
 * picks the first item of the signed-in account, moves it to the front and starts its request.
 * uploadDiscussResult routes the outcome to success (notify, delete draft and media), failure
 * (keep as draft) or hold (wait for the writer). Each path clears facade_ before calling
 * sendNextInfo again, because sendNextInfo does nothing while a request is in flight. Banner hides
 * are cancelled through a generation counter.
 */
#include "compose/SendInfosManager.h"

#include <algorithm>
#include <cmath>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVHTTPEngine/ZVHTTPConnection.h"
#include "api/ApiNotifications.h"
#include "api/ApiServices.h"
#include "api/AuthorSession.h"
#include "api/DataEngine.h"
#include "api/ErrorUtil.h"
#include "compose/DraftManager.h"
#include "pf/foundation/FileManager.h"
#include "pf/runtime/Action.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/RunLoop.h"
#include "pf/runtime/Timer.h"

using pf::Ref;

namespace {

// Type 0 and any unknown type fall to the discussion noun.
std::string noun(int type) {
    switch (type) {
        case 1: return "转发";
        case 2: return "评论";
        case 3: return "求助";
        default: return "讨论";
    }
}

void removeIfExists(const std::string& path) {
    if (!path.empty() && pf::FileManager::exists(path)) pf::FileManager::remove(path);
}

// Deletes the picture's original, filtered and edited files and the voice clip; empty paths and
// missing files are skipped.
void removeMediaOf(const Ref<Draft>& item) {
    if (Ref<ImageModel> image = item->aImageModel()) {
        removeIfExists(image->originalImage());
        removeIfExists(image->editeFilterImage());
        removeIfExists(image->editeImage());
    }
    removeIfExists(item->audioFilePath());
}

}  // namespace

// Built on the first call and kept for the life of the process.
Ref<SendInfosManager> SendInfosManager::sharedInstance() {
    static Ref<SendInfosManager> instance = pf::make<SendInfosManager>();
    return instance;
}

SendInfosManager::SendInfosManager() = default;

SendInfosManager::~SendInfosManager() {
    if (facade_) facade_->cancel();
}

// setDataEngine's engine when one was set, else the shared hub.
DataEngine& SendInfosManager::engine() { return engine_ ? *engine_ : ApiServices::currentDataEngine(); }

// Type 3 and unknown types share the discussion text.
std::string SendInfosManager::sendingText(int type) {
    switch (type) {
        case 1: return "转发中...";
        case 2: return "评论正在发送...";
        default: return "讨论正在发布...";
    }
}

std::string SendInfosManager::successText(int type) {
    switch (type) {
        case 1: return "转发成功";
        case 2: return "评论发布成功";
        case 3: return "求助发布成功";
        default: return "讨论发布成功";
    }
}

// A network-domain error and code 1002 of the response domain get their own openings; any other
// error, or none, gets the generic one.
std::string SendInfosManager::failureText(int type, const std::optional<pf::Error>& error) {
    if (error && error->domain() == ZVHTTPConnection::kErrorDomain)
        return "网络不给力，" + noun(type) + "已保存到草稿箱";
    if (error && error->domain() == ErrorUtil::kJovaResponseErrorDomain && error->code() == 1002)
        return "内容不够河蟹，" + noun(type) + "已保存到草稿箱";
    return "发送失败，" + noun(type) + "已保存到草稿箱";
}

// A voice clip is attached (type 3) only when the draft has an audio path, a picture (type 1) only
// when it has an image model; a null draft yields an empty list.
std::vector<Ref<UploadDataModel>> SendInfosManager::attachmentsOf(const Ref<Draft>& draft) {
    std::vector<Ref<UploadDataModel>> list;
    if (!draft) return list;
    if (!draft->audioFilePath().empty()) {
        auto voice = pf::make<UploadDataModel>();
        voice->setType(3);
        voice->setDuration(draft->duration());
        voice->setFilePath(draft->audioFilePath());
        list.push_back(voice);
    }
    if (draft->aImageModel()) {
        auto picture = pf::make<UploadDataModel>();
        picture->setType(1);
        picture->setImgModel(draft->aImageModel());
        list.push_back(picture);
    }
    return list;
}

// Uses the user signed in now; if that id is empty the item never matches nextSendable, which
// needs a non-empty current user.
void SendInfosManager::addSendInfo(const Ref<Draft>& draft) { addSendInfo(draft, DraftManager::currentUserId()); }

namespace {

// An item without a draft id still needs a folder: name it by the time now, made unique.
void ensureDraftId(const Ref<Draft>& item, const std::string& userId) {
    if (!item->draftId().empty()) return;
    const double now = pf::Clock::current().now().timeIntervalSince1970();
    // Tries the current second and counts up until no draft folder of that name exists for the
    // user: at 1000.7 with folder 1000 taken, the id becomes 1001.
    for (long long seconds = (long long)now;; ++seconds) {
        const std::string id = std::to_string(seconds);
        if (!pf::FileManager::exists(DraftManager::draftDirectory(userId, id))) {
            item->setDraftId(id);
            break;
        }
    }
    // A save time already set is kept.
    if (item->saveTime() == 0) item->setSaveTime(now);
}

}  // namespace

void SendInfosManager::observeAccountChanges() {
    // Registers the account observer only once, however many items are queued.
    if (observingAccounts_) return;
    observingAccounts_ = true;
    lifetime_.observe(kNotificationOfAccountDidChange, {}, [this](const pf::Notification&) { accountDidChange(); });
}

void SendInfosManager::accountDidChange() {
    // The item on its way goes on with its writer's session while the writer is signed in, and
    // stops before its next request otherwise; what waits is looked at again.
    if (session_) session_->setSignedIn(DraftManager::currentUserId() == sendingUser_);
    // A request in flight is left to finish or stop on its own; only an idle queue looks for the
    // next item.
    if (!facade_) sendNextInfo();
}

std::deque<SendInfosManager::Item>::iterator SendInfosManager::nextSendable() {
    const std::string current = DraftManager::currentUserId();
    // With nobody signed in nothing is sendable.
    if (current.empty()) return queue_.end();
    return std::find_if(queue_.begin(), queue_.end(), [&](const Item& item) { return item.userId == current; });
}

void SendInfosManager::addSendInfo(const Ref<Draft>& draft, const std::string& userId) {
    if (!draft) return;
    observeAccountChanges();
    // Until the server has taken it, the item lives on disk as a draft of its writer, its voice
    // clip and picture moved in with it: a crash or a kill leaves it in the drafts box.
    ensureDraftId(draft, userId);
    // A failed save is only logged; the item is queued anyway.
    if (!DraftManager::saveDraft(draft, userId)) ZVLogError("queued item could not be kept on disk");
    queue_.push_back({draft, userId});
    ZVLogInfo("send queue count:%d", static_cast<int>(queue_.size()));
    // While busy, the banner says the item was queued, and one second later shows the sending text
    // of the item on its way again.
    if (facade_) {
        if (banner_) banner_->showWithText("已加入发送队列，请稍后...");
        lifetime_.add(pf::Timer::scheduled(
            1.0, false, [this](pf::Timer&) { showStatusBar(); }, pf::RunLoop::main()));
    }
    sendNextInfo();
}

void SendInfosManager::sendNextInfo() {
    // While a request is in flight nothing is picked and nothing is hidden.
    auto next = facade_ ? queue_.end() : nextSendable();
    if (next != queue_.end()) {
        // The item being sent stays first in the list until it is done.
        Item item = *next;
        queue_.erase(next);
        // removeSendInfo later pops the front, so the item on its way must be first.
        queue_.push_front(item);
        sendingInfo_ = item.draft;
        sendingUser_ = item.userId;
        // The request carries the session taken now; accountDidChange flips its signed-in state.
        session_ = AuthorSession::ofSignedInUser();
        ++hideGeneration_;  // a hide scheduled when the list ran empty must not hide this item
        const auto attachments = attachmentsOf(sendingInfo_);
        // Results and progress of the request arrive in uploadDiscussResult.
        pf::Action done(self<SendInfosManager>(), &SendInfosManager::uploadDiscussResult);
        const Ref<Draft>& d = sendingInfo_;
        switch (d->type()) {
            case 1:
                facade_ = engine().forwardInfoWithInfoId(d->originalArticleId(), d->text(), d->flag(), attachments,
                                                         done, {}, session_);
                break;
            case 2:
                facade_ = engine().commentInfoWithInfoId(d->originalArticleId(), d->text(), d->flag(), d->oldText(),
                                                         attachments, done, {}, session_);
                break;
            default: facade_ = engine().postDiscuss(d->text(), attachments, done, {}, session_); break;
        }
        showStatusBar();
    } else if (!facade_) {
        if (!queue_.empty())
            ZVLogInfo("send queue: %d item(s) wait for their writer to sign in", static_cast<int>(queue_.size()));
        // Idle with nothing sendable: the banner hides after three seconds unless a new send or a
        // newer hide bumps the generation first.
        scheduleHide(3.0);
    }
}

void SendInfosManager::scheduleHide(double seconds) {
    // Each schedule takes a new generation, so only the latest pending hide can fire: a hide at 5
    // is dropped when a send moves the counter to 6.
    const uint64_t generation = ++hideGeneration_;
    lifetime_.add(pf::Timer::scheduled(
        seconds, false,
        [this, generation](pf::Timer&) {
            if (hideGeneration_ == generation) hidStatusBar();
        },
        pf::RunLoop::main()));
}

void SendInfosManager::uploadDiscussResult(Ref<ZVTaskResult> result, pf::Value) {
    // Progress reports do not end the request.
    if (!result || result->isProgress()) return;
    // Its writer was refused on the silent sign-in: the post already waits for their next one.
    if (ErrorUtil::isWithoutResult(result->error())) return;
    if (result->isSuccess()) {
        // Cancelling first clears facade_, so the sendNextInfo at the end of the handlers can
        // start the next item.
        cancelSendTask();
        successSendInfo(result);
    } else if (AuthorSession::isSignedOutError(result->error())) {
        // A signed-out error keeps the item as the writer's draft and in the list, instead of
        // turning it into a failure.
        holdSendingInfo();
    } else {
        ZVLogWarning("发送失败, 原因:%s",
                     result->error() ? result->error()->localizedDescription().c_str() : "unknown");
        cancelSendTask();
        failSendInfo(result);
    }
}

void SendInfosManager::successSendInfo(const Ref<ZVTaskResult>& result) {
    Ref<Draft> item = sendingInfo_;
    if (!item) {  // the list was emptied while the request ran
        sendNextInfo();
        return;
    }
    // Without a dictionary in the result no notification is posted, but the item still counts as
    // sent.
    if (const pf::Dictionary* data = result ? result->data().asDictionary() : nullptr) {
        auto& center = pf::NotificationCenter::defaultCenter();
        const pf::Value* comment = data->find("comment");
        const pf::Value* info = data->find("info");
        auto postComment = [&] {
            center.post(
                kMyCommentChange, {},
                pf::Dictionary{{"status", 1}, {"comment", *comment}, {"originalInfoId", item->originalArticleId()}});
        };
        auto postInfo = [&] {
            center.post(
                kMyDiscussChange, {},
                pf::Dictionary{{"status", 1}, {"discuss", *info}, {"originalInfoId", item->originalArticleId()}});
        };
        switch (item->type()) {
            // A comment also posted as a repost (flag set) announces both the comment and the new
            // discussion.
            case 2:
                if (comment) postComment();
                if (item->flag() && info) postInfo();
                break;
            // A repost that also comments (flag set) announces both, discussion first.
            case 1:
                if (info) postInfo();
                if (item->flag() && comment) postComment();
                break;
            default:
                // A plain post sends no originalInfoId; topicName is added only when the draft has
                // one.
                if (const pf::Value* discuss = data->find("discuss")) {
                    pf::Dictionary userInfo{{"status", 1}, {"discuss", *discuss}};
                    if (!item->topicName().empty()) userInfo.set("topicName", item->topicName());
                    center.post(kMyDiscussChange, {}, userInfo);
                }
                break;
        }
    }
    if (banner_) banner_->showWithText(successText(item->type()));
    // The draft is removed under sendingUser_, which removeSendInfo clears, so this order is
    // needed.
    DraftManager::removeDraft(item, sendingUser_);
    removeMediaOf(item);
    removeSendInfo();
    sendNextInfo();
}

void SendInfosManager::failSendInfo(const Ref<ZVTaskResult>& result) {
    Ref<Draft> item = sendingInfo_;
    if (!item) {
        sendNextInfo();
        return;
    }
    // The draft is saved again under its writer, given an id first if it still has none.
    ensureDraftId(item, sendingUser_);
    if (!DraftManager::saveDraft(item, sendingUser_)) ZVLogError("failed item could not be kept as a draft");
    if (banner_) banner_->showWithText(failureText(item->type(), result ? result->error() : std::nullopt));
    // Pops the failed item from the front and clears the sending state; nothing is retried.
    removeSendInfo();
    sendNextInfo();
}

void SendInfosManager::holdSendingInfo() {
    // Still first in the list and still a draft of its writer on disk: it goes again, from its
    // first upload, when the writer is signed in again.
    ZVLogInfo("send queue: the item on its way waits for its writer to sign in again");
    // Unlike removeSendInfo, nothing is popped: the item stays first in the list and heldInfos now
    // counts it because sendingInfo_ is null.
    cancelSendTask();
    sendingInfo_ = nullptr;
    sendingUser_.clear();
    session_ = nullptr;
    sendNextInfo();
}

void SendInfosManager::removeSendInfo() {
    // Drops the front item, which sendNextInfo put there as the one on its way.
    if (!queue_.empty()) queue_.pop_front();
    sendingInfo_ = nullptr;
    sendingUser_.clear();
    session_ = nullptr;
}

void SendInfosManager::removeAllInfos() {
    queue_.clear();
    sendingInfo_ = nullptr;
    sendingUser_.clear();
    session_ = nullptr;
    // Drafts on disk are not touched, so emptied items stay in the drafts box.
    cancelSendTask();
}

void SendInfosManager::removeInfosOfUser(const std::string& userId) {
    if (userId.empty()) return;
    // The item on its way is stopped first; its list entry is then erased by the loop below like
    // the others of that user.
    if (sendingInfo_ && sendingUser_ == userId) {
        cancelSendTask();
        sendingInfo_ = nullptr;
        sendingUser_.clear();
        session_ = nullptr;
    }
    for (auto it = queue_.begin(); it != queue_.end();) {
        if (it->userId != userId) {
            ++it;
            continue;
        }
        // Media files are deleted but the drafts themselves are not removed through DraftManager
        // here.
        removeMediaOf(it->draft);
        it = queue_.erase(it);
    }
    if (!facade_) sendNextInfo();
}

void SendInfosManager::holdInfosOfUser(const std::string& userId) {
    // Only the item on its way needs stopping; queued items of that user already wait, as
    // nextSendable picks by the current user.
    if (!userId.empty() && sendingInfo_ && sendingUser_ == userId) holdSendingInfo();
}

void SendInfosManager::cancelSendTask() {
    if (facade_) {
        facade_->cancel();
        // Clearing facade_ makes the manager idle, so isBusy turns false.
        facade_ = nullptr;
    }
}

void SendInfosManager::showStatusBar() {
    if (banner_ && sendingInfo_) banner_->showWithText(sendingText(sendingInfo_->type()));
}

void SendInfosManager::hidStatusBar() {
    if (banner_) banner_->hide();
}

bool SendInfosManager::isQueued(const std::string& draftId) const {
    for (const Item& item : queue_)
        if (item.draft->draftId() == draftId) return true;
    return false;
}

std::vector<Ref<Draft>> SendInfosManager::heldInfos() const {
    const std::string current = DraftManager::currentUserId();
    std::vector<Ref<Draft>> out;
    for (const Item& item : queue_)
        if (item.draft != sendingInfo_ && (current.empty() || item.userId != current)) out.push_back(item.draft);
    return out;
}

std::vector<Ref<Draft>> SendInfosManager::sendInfosQueue() const {
    std::vector<Ref<Draft>> out;
    for (const Item& item : queue_) out.push_back(item.draft);
    return out;
}
