// What a list of timeline cells does when a cell's button is pressed: praise and unpraise, vote
// and PK join, audio, radio and video, the discussion picture, the gallery, specials, the live
// reminder and the live refresh, and the screens a row opens. JVTable_InfoList and
// JVTimelineHandler each keep one and hand it their cells' taps; their few differences are
// Settings. The comment list shares the vote merge and the reminder explanation.
//
// A result is applied to the info the action was started for, found among the rows by its id
// (the info of a Praise row too), so rows replaced or moved meanwhile are neither misdirected nor
// overrun. When the hub starts no request, the action ends at once with its failure text.
//
//   actions_ = pf::make<TimelineCellActions>(*this, TimelineCellActions::Settings{...});
//   void praiseInfo(const pf::Ref<InfoSummaryBaseCell>& cell, bool flag) override { actions_->praiseInfo(cell, flag); }
//
// Hub: praiseInfoWithId, joinWithInfoId, requestGalleryWithInfoId, subscribeLiveWithInfoId,
// unsubscribeLiveWithInfoId, requestInfoListWithIds. Posts "Notification_MyPraiseChange",
// "Notification_MyCommentChange", "Notification_VoteChange", "Notification_LiveSettingChange".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "model/JVResponseObject.h"
#include "pf/runtime/Lifetime.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/TableView.h"
#include "ui/JVFullscreenImageViewer.h"
#include "ui/ScreenServices.h"
#include "ui/ImageItemGallery.h"
#include "ui/ZVSimpleHUD.h"

class ImageItem;
class InfoSummary;
class InfoSummaryBaseCell;
class JVRichViewController;
class SpecialItem;
class Vote;

// The list that owns the rows and the cells.
class TimelineCellActionsOwner {
public:
    virtual ~TimelineCellActionsOwner() = default;
    virtual pf::Ref<pf::TableView> actionTableView() = 0;
    virtual pf::Array& actionRows() = 0;
    virtual pf::Ref<pf::NavigationController> actionNavigationController() = 0;
    virtual pf::Ref<JVRichViewController> actionViewController() = 0;
    // The object of the notifications the actions post (the list itself).
    virtual pf::Value actionPoster() = 0;
    virtual int32_t actionListTag() const { return 0; }
    // A praise result changed the rows of `infoId`; `praiseRow` when one of them is a Praise row.
    virtual void praiseApplied(const std::string& infoId, bool praiseRow) {}
};

class TimelineCellActions : public pf::Object,
                            public ZVSimpleHUDDelegate,
                            public JVFullscreenImageViewerDelegate,
                            protected ScreenServices {
public:
    static constexpr const char* kHUDContextOfPraise = "HUDContextOfPraise";
    static constexpr const char* kHUDContextOfVote = "HUDContextOfVote";
    static constexpr const char* kHUDContextOfLiveSetting = "HUDContextOfLiveSetting";
    static constexpr const char* kHUDContextOfRequestLive = "HUDContextOfRequestLive";

    // How a guest is sent to the login screen.
    enum class Login {
        VcElseInContext,  // the screen's own login when it has a tab bar, else over the list's stack
        VcElseDirect,     // the same, else a login screen presented directly
        Direct,
        InContext,
    };
    struct Settings {
        Login praiseLogin = Login::VcElseInContext;
        Login voteLogin = Login::VcElseInContext;
        Login liveLogin = Login::InContext;
        bool recommendationStatistics = false;  // list tags 1 and 2 record them
        bool liveRefresh = false;               // answers requestCurrentCellData
    };

    TimelineCellActions(TimelineCellActionsOwner& owner, Settings settings);
    ~TimelineCellActions() override;

    // ---- The cell's operations -------------------------------------------------------------------
    void votedInfoItem(const pf::Ref<InfoSummaryBaseCell>& cell, int32_t itemIndex);
    void praiseInfo(const pf::Ref<InfoSummaryBaseCell>& cell, bool flag);
    void clickImageView(const pf::Ref<InfoSummaryBaseCell>& cell);
    void previewHeadImageWithUrl(const std::string& url, pf::Rect originalFrame,
                                 const pf::Ref<InfoSummaryBaseCell>& cell);
    void radioPlay(const pf::Ref<InfoSummaryBaseCell>& cell, bool flag);
    void audioPlay(const pf::Ref<InfoSummaryBaseCell>& cell, bool flag);
    void videoPlay(const pf::Ref<InfoSummary>& info);
    void galleryPressed(const pf::Ref<InfoSummary>& info, int32_t imageIndex);
    void specialPressed(const pf::Ref<SpecialItem>& item);
    void subscribeLive(const pf::Ref<InfoSummary>& info, bool flag);
    void requestCurrentCellData(const pf::Ref<InfoSummaryBaseCell>& cell);
    void cellButtonPressed(const pf::Ref<InfoSummaryBaseCell>& cell);
    void moreSpecialsPressed(const pf::Ref<InfoSummary>& info);
    void userInfoPressed(const pf::Ref<InfoSummaryBaseCell>& cell);

    // ---- Results ---------------------------------------------------------------------------------
    void onPraiseInfoTaskResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onJoinTaskResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onRequestGalleryResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onSubscribeLiveResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onUnsubscribeLiveResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onRequestLiveInfoSummariesResult(pf::Ref<ZVTaskResult> result, pf::Value context);

    void cancelPraiseInfoTask();
    void cancelJoinInfoTask();
    // Every request dropped (the owner stops following a column).
    void cancelAllTasks();

    // ---- HUD, viewer, gallery --------------------------------------------------------------------
    void hudWasCanceled(const pf::Value& context) override;
    void originalImageButtonPressedWithUrl(const pf::Url& url) override;

    // ---- Shared by every list ----------------------------------------------------------------
    // The info a row shows: the row itself, or the info of a Praise row.
    static pf::Ref<InfoSummary> rowInfo(const pf::Value& row);
    // Merges a vote result into a vote or PK info (its options position by position), or into
    // the vote or PK a discussion quotes; true when the info (or its quote) has the vote's resId.
    static bool mergeVote(const pf::Ref<InfoSummary>& info, const Vote& vote);
    static void updateVoteInfoSummary(InfoSummary& info, const Vote& vote);
    static void updatePKInfoSummary(InfoSummary& info, const Vote& vote);
    // Marks the info with the id (or the info a discussion quotes) as reminded; true when it matched.
    static bool applyLiveSetting(const pf::Ref<InfoSummary>& info, const std::string& infoId, bool subscribed);
    // The explanation alert after the first live reminder of the signed-in user, once per user.
    static void showLiveReminderExplanationOnce();
    // Pushes a screen by class name on the stack, hiding the bottom bar.
    static void pushScreen(const std::string& className, const pf::Dictionary& parameters,
                           const pf::Ref<pf::NavigationController>& nav);

    const std::optional<pf::IndexPath>& operationCellIndex() const { return operationCellIndex_; }
    const pf::Ref<ZVTaskFacade>& praiseInfoTask() const { return praiseInfoTask_; }
    const pf::Ref<ZVTaskFacade>& joinInfoTask() const { return joinInfoTask_; }
    const pf::Ref<ZVTaskFacade>& requestGalleryTask() const { return requestGalleryTask_; }
    // The gallery last opened: its pictures, as the gallery screen's data source.
    const pf::Ref<ImageItemGallery>& currentGallery() const { return currentGallery_; }

private:
    void drop(pf::Ref<ZVTaskFacade>& task);
    bool guestSentToLogin(Login way);
    void recordOperationRow(const pf::Ref<InfoSummaryBaseCell>& cell);
    void openInfo(const std::string& infoId);
    void logSpecialView(const pf::Ref<InfoSummary>& info);
    // Visible cells that show the info with the id.
    std::vector<pf::Ref<InfoSummaryBaseCell>> cellsShowing(const std::string& infoId);
    pf::Dictionary statusInfo(int status) const;

    TimelineCellActionsOwner& owner_;
    Settings settings_;
    pf::Ref<ZVTaskFacade> praiseInfoTask_, joinInfoTask_, requestGalleryTask_;
    pf::Ref<ZVTaskFacade> subscribeLiveTask_, unSubScribeLiveTask_, requestLiveInfoTask_;
    bool isPraise_ = false, isSubscribe_ = false;
    std::string praiseInfoId_;   // the info the running praise is for
    std::string joinRowInfoId_;  // the row's info of the running join
    std::string liveInfoId_;
    pf::Ref<InfoSummary> liveObject_;
    std::string refreshInfoId_;  // the info of the running live refresh
    std::string clickImageUrl_;
    pf::Ref<ImageItemGallery> currentGallery_;
    pf::Ref<InfoSummary> galleryInfo_;
    std::optional<pf::IndexPath> operationCellIndex_;
    pf::Lifetime lifetime_;
};
