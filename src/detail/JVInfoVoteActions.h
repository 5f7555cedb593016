// Votes, PK, the resource choice and live reminders of the detail screen, in its blocks and in
// the original a discussion quotes. Each passes the login check and asks the hub behind a spinner
// whose close button cancels it; the answer is applied to the info's models and rows and
// announced ("Notification_VoteChange", "Notification_MyCommentChange" for the comment a vote
// made, "Notification_LiveSettingChange", each with the screen as object). It follows the same
// changes made on other screens, ignoring its screen's own.
// Hub: joinWithInfoId, subscribeLiveWithInfoId, unsubscribeLiveWithInfoId.
//
//   votes_ = pf::make<JVInfoVoteActions>(state_, self<JovaBaseViewController>(), rows_, lists_);
//   votes_->startObserving();
#pragma once

#include <optional>
#include <string>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "detail/JVInfoScreenState.h"
#include "pf/runtime/Lifetime.h"
#include "pf/runtime/Notification.h"
#include "ui/JovaBaseViewController.h"
#include "ui/ScreenServices.h"
#include "ui/ZVSimpleHUD.h"

class Comment;
class InfoSummary;
class JVInfoContentRows;
class JVInfoListHandler;
class Vote;

class JVInfoVoteActions : public pf::Object, public ZVSimpleHUDDelegate, protected ScreenServices {
public:
    // The screen (its login check, the object of what it announces), its content rows and its lists.
    JVInfoVoteActions(pf::Ref<JVInfoScreenState> state, pf::Weak<JovaBaseViewController> screen,
                      pf::Weak<JVInfoContentRows> rows, pf::Weak<JVInfoListHandler> lists);
    // Follows votes and reminders changed elsewhere (once it has its own Ref).
    void startObserving();
    // Stops every request and observer (the screen left its stack).
    void stop() { lifetime_.clear(); }

    // ---- Votes and PK ----------------------------------------------------------------------------
    // An item of the vote (or a side of the PK) in the block of a content row.
    void vote(bool pk, int32_t index, std::optional<int32_t> row);
    // An item of the vote or PK a discussion quotes.
    void voteInOriginalInfo(int32_t index);
    void onVoteResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onPKResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void voteDidChange(const pf::Notification& notification);

    // ---- The resource choice ---------------------------------------------------------------------
    void chooseResource(int32_t index, std::optional<int32_t> row);
    void onChooseResourceResult(pf::Ref<ZVTaskResult> result, pf::Value context);

    // ---- Live reminders --------------------------------------------------------------------------
    // Sets or clears the reminder of the live block of a content row.
    void setLiveAlarm(bool on, std::optional<int32_t> row);
    // Sets or clears the reminder of the live item a discussion quotes.
    void setAlarmWithLiveInfo(const pf::Ref<InfoSummary>& info, bool on);
    void onRemindInfoResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onUnremindInfoResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void remindDidChange(const pf::Notification& notification);

    void hudWasCanceled(const pf::Value& context) override;

    // ---- State (tests read it) -------------------------------------------------------------------
    bool voteRunning() const { return voteTask_ != nullptr || pkTask_ != nullptr; }
    bool chooseResourceRunning() const { return chooseResourceTask_ != nullptr; }

private:
    bool passesLoginCheck();
    void join(bool pk, const std::string& infoId, const std::string& resId, const std::string& itemId);
    void onJoin(bool pk, const pf::Ref<ZVTaskResult>& result, const std::string& resId);
    // The block's answer: its vote state, the comment the vote made, the row drawn again.
    void applyToBlock(bool pk, const Vote& vote, const pf::Ref<Comment>& comment);
    void applyToOriginal(const Vote& vote);
    void remind(bool on, const std::string& infoId, const std::string& resId);
    // The reminder answered: the subscription flag of the info (a discussion's original) and its row.
    void setSubscribed(bool on);
    void post(const char* name, pf::Dictionary userInfo);
    bool isOwnPost(const pf::Notification& n) const;
    void finish(pf::Ref<ZVTaskFacade>& task);

    pf::Ref<JVInfoScreenState> state_;
    pf::Weak<JovaBaseViewController> screen_;
    pf::Weak<JVInfoContentRows> rows_;
    pf::Weak<JVInfoListHandler> lists_;
    // The content row the running vote, PK, choice or reminder concerns, drawn again at its answer.
    std::optional<int32_t> currentRow_;
    pf::Ref<ZVTaskFacade> voteTask_, pkTask_, chooseResourceTask_, remindTask_;
    pf::Lifetime lifetime_;
};
