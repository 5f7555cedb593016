// The list of one conversation: it merges server pages, stored rows and messages just written
// into one time-ordered list without duplicates (a local copy wins over the server's), groups
// it into sections under time headers (a gap above 60 s starts one), sizes each message and
// draws it with JVTable_Conversation_Cell, plays voice clips, opens pictures, puts older pages
// in front when pulled down, and removes failed messages the user deletes (and their rows).
// A server copy that a poll brought before the send's answer gave the local message its id is
// dropped when that answer comes ("Notification_MsgSendReturn").
// Made by the conversation screen, its delegate (JVTableAction plus the two calls below).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "model/JVUser.h"
#include "people/screens/messages/conversation/JVTable_Conversation_Cell.h"
#include "pf/runtime/Lifetime.h"
#include "ui/JVTable_Base.h"

// What the list asks of its screen besides the table events.
class JVTable_ConversationOwner {
public:
    virtual ~JVTable_ConversationOwner() = default;
    // A message starts sending: each send starts with a poll.
    virtual void getNewMessages() {}
};

class JVTable_Conversation : public JVTable_Base, public ConversationCellDelegate {
public:
    static constexpr int64_t kSectionGap = 60000;
    static constexpr float kHeaderHeight = 25;
    static constexpr const char* kHeaderReuseIdentifier = "header cell";

    using JVTable_Base::JVTable_Base;
    ~JVTable_Conversation() override;

    // Replaces the content: merge, sort, sections, scrolled to the newest.
    void setTableData(const std::vector<pf::Ref<PrivateMessageLocal>>& messages);
    // Puts an older page in front; none (a failed page) only ends the pull-down.
    void setLoadMoreData(const std::optional<std::vector<pf::Ref<PrivateMessageLocal>>>& page);
    void doneLoadingTableViewData();
    void stopPlayer();

    const std::vector<pf::Ref<PrivateMessageLocal>>& messages() const { return messages_; }
    const std::vector<std::string>& keyArray() const { return keyArray_; }
    const std::map<std::string, std::vector<pf::Ref<PrivateMessageLocal>>>& sourceDict() const { return sourceDict_; }
    int64_t lastMsgCreateTime() const { return lastMsgCreateTime_; }
    bool isRecording() const { return isRecording_; }
    void setIsRecording(bool on) { isRecording_ = on; }
    const pf::Ref<JVUser>& talkTo() const { return talkTo_; }
    void setTalkTo(pf::Ref<JVUser> user) { talkTo_ = std::move(user); }
    void setOwner(pf::Weak<JVTable_ConversationOwner> owner) { owner_ = std::move(owner); }
    bool needStopWhenQuit() const { return needStopWhenQuit_; }
    pf::IndexPath currentAudioIndex() const { return currentAudioIndex_; }

    // The sort time (local creation time of a local message, else the server's) and the time
    // copies are matched by (the server's once a local message is confirmed).
    static int64_t sortTime(const PrivateMessageLocal& m);
    static int64_t mergeTime(const PrivateMessageLocal& m);
    // The row height of a message.
    static float heightOfMessage(const PrivateMessageLocal& m);
    // The message of a row (row 0 of a section is its time header).
    pf::Ref<PrivateMessageLocal> messageAt(pf::IndexPath indexPath) const;

    // Table callbacks.
    int32_t numberOfSectionsInTableView(pf::TableView&) override;
    int32_t numberOfRowsInSection(pf::TableView&, int32_t section) override;
    float heightForRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) override;
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(pf::TableView&, pf::IndexPath) override {}
    void pullListViewDidTriggerRefresh(PullListView& list) override;
    void pullListViewDidTriggerLoadMore(PullListView& list) override;

    // Cell callbacks.
    void messageBeginSending() override;
    void cellNeedRefresh(JVTable_Conversation_Cell& cell) override;
    void cellRemoved(JVTable_Conversation_Cell& cell) override;
    void cellActionTriggered(JVTable_Conversation_Cell& cell) override;
    void APSChanged();
    // A send ended: a confirmed message of this list takes the place of its server copy.
    void messageSendReturned(pf::Ref<pf::Notification> notification);

    void customInit() override;

private:
    void buildSections(const std::vector<pf::Ref<PrivateMessageLocal>>& sorted, std::vector<std::string>& keys,
                       std::map<std::string, std::vector<pf::Ref<PrivateMessageLocal>>>& dict) const;
    void reload();
    pf::Ref<JVTable_Conversation_Cell> visibleCell(pf::IndexPath indexPath) const;
    // Copies of one message: the same merge time and the same server id.
    static bool isCopy(const PrivateMessageLocal& a, const PrivateMessageLocal& b);

    std::vector<pf::Ref<PrivateMessageLocal>> messages_;
    std::vector<std::string> keyArray_;
    std::map<std::string, std::vector<pf::Ref<PrivateMessageLocal>>> sourceDict_;
    pf::Ref<JVUser> talkTo_;
    pf::Weak<JVTable_ConversationOwner> owner_;
    int64_t lastMsgCreateTime_ = 0;
    bool isRecording_ = false;
    pf::IndexPath currentAudioIndex_{-1, -1}, lastAudioIndex_{-1, -1};
    bool needStopWhenQuit_ = false;
    float heightBeforeMore_ = 0;
    pf::Lifetime lifetime_;
    pf::Lifetime sendReturns_;  // apart from lifetime_, which a clip's start clears
};
