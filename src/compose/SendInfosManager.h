// The process-wide queue through which every discussion, help request, comment and repost
// reaches the server, strictly one after another in the order handed over. It shows progress
// and results in the status banner, announces a new discussion or comment with
// "Notification_MyDiscussChange" / "Notification_MyCommentChange" (object nil, "status" 1), and
// turns a failed item into a draft of the user who wrote it. Nothing is retried. Main thread.
//
// An item goes out only while the account that wrote it is signed in: after a switch to another
// account its items wait (the new account's go meanwhile, in their order) and leave when their
// writer is back, so no post is ever published under someone else's name. An item on its way
// carries its writer's session from its first request to its last (AuthorSession); when the
// account changes between its steps it stops before the next one and waits with the others.
// The items of an account removed from the device leave with it (removeInfosOfUser); those of an
// account the server refused wait for it to sign in again (holdInfosOfUser).
//
// An item is never only in memory: from the moment it is queued until the server accepted it,
// it is a draft on disk of the user who wrote it, with its voice clip and picture moved into the
// draft's folder. A crash, a kill or an emptied list leaves it in the drafts box; a success
// deletes it.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "compose/SendStatusBanner.h"
#include "pf/foundation/Error.h"
#include "pf/foundation/Object.h"
#include "pf/runtime/Lifetime.h"
#include "model/Draft.h"
#include "model/UploadDataModel.h"

class AuthorSession;
class DataEngine;

class SendInfosManager : public pf::Object {
public:
    static constexpr const char* kMyDiscussChange = "Notification_MyDiscussChange";
    static constexpr const char* kMyCommentChange = "Notification_MyCommentChange";

    static pf::Ref<SendInfosManager> sharedInstance();
    SendInfosManager();  // tests make their own; the application uses sharedInstance()
    ~SendInfosManager() override;

    // Where texts go (none: nowhere) and which request hub posts (none: the shared hub).
    void setBanner(std::shared_ptr<SendStatusBanner> banner) { banner_ = std::move(banner); }
    const std::shared_ptr<SendStatusBanner>& banner() const { return banner_; }
    void setDataEngine(DataEngine* engine) { engine_ = engine; }

    // Appends the item (its media already in the send cache folder) and starts it when idle.
    // The item is remembered with the user signed in now: a failure keeps it as that user's draft.
    void addSendInfo(const pf::Ref<Draft>& draft);
    void addSendInfo(const pf::Ref<Draft>& draft, const std::string& userId);
    void sendNextInfo();
    void uploadDiscussResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void successSendInfo(const pf::Ref<ZVTaskResult>& result);
    void failSendInfo(const pf::Ref<ZVTaskResult>& result);
    void removeSendInfo();
    // Empties the list and cancels the request in flight; the items stay in the drafts box.
    void removeAllInfos();
    void cancelSendTask();
    void showStatusBar();
    void hidStatusBar();

    // Sends the next item of the account signed in now, if any; called on every account change.
    void accountDidChange();
    // Drops every item the account wrote, the one on its way included, with their media files:
    // the account is leaving the device.
    void removeInfosOfUser(const std::string& userId);
    // Keeps every item the account wrote, the one on its way stopped before its next request,
    // waiting for the account to sign in again: the server refused its sign-in.
    void holdInfosOfUser(const std::string& userId);

    std::vector<pf::Ref<Draft>> sendInfosQueue() const;
    // The items waiting for their writer to sign in again.
    std::vector<pf::Ref<Draft>> heldInfos() const;
    // Whether the draft of that id waits in the list or is being sent (a drafts list leaves it out).
    bool isQueued(const std::string& draftId) const;
    pf::Ref<Draft> sendingInfo() const { return sendingInfo_; }
    bool isBusy() const { return facade_ != nullptr; }

    // Texts by item type (0 discussion, 1 repost, 2 comment, 3 help request).
    static std::string sendingText(int type);
    static std::string successText(int type);
    static std::string failureText(int type, const std::optional<pf::Error>& error);
    // The attachments of an item: voice clip first, then picture.
    static std::vector<pf::Ref<UploadDataModel>> attachmentsOf(const pf::Ref<Draft>& draft);

private:
    struct Item {
        pf::Ref<Draft> draft;
        std::string userId;
    };
    DataEngine& engine();
    void scheduleHide(double seconds);
    void observeAccountChanges();
    // The first queued item written by the account signed in now; end() when none.
    std::deque<Item>::iterator nextSendable();
    // The item on its way stops and waits for its writer, who is no longer signed in.
    void holdSendingInfo();

    std::deque<Item> queue_;
    pf::Ref<Draft> sendingInfo_;
    std::string sendingUser_;
    pf::Ref<AuthorSession> session_;  // the writer's session the item on its way goes with
    pf::Ref<ZVTaskFacade> facade_;
    std::shared_ptr<SendStatusBanner> banner_;
    DataEngine* engine_ = nullptr;
    uint64_t hideGeneration_ = 0;
    bool observingAccounts_ = false;
    pf::Lifetime lifetime_;  // the status bar's delayed show and hide; last, so it stops them first
};
