// The detail screen of one info or discussion, built from parts over one state
// (JVInfoScreenState): the content in section 0 (JVInfoContentRows: author, head, one row per
// block, the quoted original of a discussion, the resource), the tab header and the comment,
// repost and praise lists below it (JVInfoListHandler), what a tap on the content does
// (JVInfoMediaActions: pictures, galleries, audio, video, navigation; JVInfoVoteActions: votes,
// PK, the resource choice, live reminders), and the bottom bar (JVInfoToolbar). The screen itself
// loads the info and its summary, shows the loading and failed placeholders, answers the table
// by section and carries out the bar's actions (comment, repost, praise, more: delete, report,
// feedback).
// Opened by class name with "infoId" (and "fromCover", "usedInAlbum", "imageUrl") from the home
// screen, the info lists, the album viewer and itself.
// Hub: requestInfoWithId, requestInfoSummaryDataWithId, praiseInfoWithId, deleteDiscussWithId.
// Posts "Notification_MyPraiseChange" and "Notification_MyDiscussChange" (a deleted discussion);
// its parts post and observe the rest.
#pragma once

#include <optional>
#include <string>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "detail/JVInfoScreenState.h"
#include "detail/JVInfoToolbar.h"
#include "detail/lists/JVInfoListHandler.h"
#include "pf/ui/ActionSheet.h"
#include "pf/ui/Button.h"
#include "pf/ui/Label.h"
#include "ui/JVRichViewController.h"
#include "ui/JVRouter.h"
#include "ui/PullListView.h"
#include "ui/ZVSimpleHUD.h"

class JVInfoContentRows;
class JVInfoMediaActions;
class JVInfoVoteActions;

class JVInfoViewController : public JVRichViewController,
                             public JVRoutable,
                             public pf::TableViewDataSource,
                             public pf::TableViewDelegate,
                             public PullListViewDelegate,
                             public pf::ActionSheetDelegate,
                             public ZVSimpleHUDDelegate,
                             public JVInfoListOwner {
public:
    JVInfoViewController();
    ~JVInfoViewController() override;

    // ---- Opener's properties -------------------------------------------------------------------
    void applyRouteParameters(const pf::Dictionary& parameters) override;
    const std::string& infoId() const { return state_->infoId; }
    void setInfoId(const std::string& v) { state_->infoId = v; }
    void setOriginInfoId(const std::string& v) { state_->originInfoId = v; }
    void setImageUrl(const std::string& v) { state_->imageUrl = v; }
    void setFromCover(bool v) { state_->fromCover = v; }
    void setUsedInAlbum(bool v) { state_->usedInAlbum = v; }

    // ---- Layout and lifecycle ------------------------------------------------------------------
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void configView();

    // ---- Results -------------------------------------------------------------------------------
    void onRequestInfoResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onRequestInfoSummaryDataResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onPraiseResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onUnpraiseResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onDeleteInfoResult(pf::Ref<ZVTaskResult> result, pf::Value context);

    // ---- Actions -------------------------------------------------------------------------------
    void backButtonPressed();
    void reloadButtonPressed();
    void setToolbarHidden(bool hidden);
    void updatePraiseButton();
    void commentPressed();
    void repostsPressed();
    void praisePressed();
    void moreBtnPressed();
    void hudWasCanceled(const pf::Value& context) override;
    void actionSheetClickedButtonAtIndex(pf::ActionSheet& sheet, int64_t index) override;
    void alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) override;
    void alertViewDidDismissWithButtonIndex(pf::AlertView& alert, int64_t index) override;

    // ---- Table callbacks: section 0 is the content, 1 and 2 the lists ---------------------------
    int32_t numberOfSectionsInTableView(pf::TableView&) override { return 3; }
    int32_t numberOfRowsInSection(pf::TableView& table, int32_t section) override;
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    void pullListViewDidTriggerRefresh(PullListView&) override {}
    void pullListViewDidTriggerLoadMore(PullListView&) override;

    // ---- What the list handler asks ---------------------------------------------------------------
    const std::string& shownInfoId() const override { return state_->infoId; }
    pf::Ref<pf::Object> screenObject() override { return self(); }
    pf::Ref<Info> shownInfo() const override { return state_->info; }
    bool passesLoginCheck() override { return checkLoginState(); }
    void showUser(const pf::Ref<JVUser>& user) override;
    void openWriteScreen(int32_t controllerType, const std::string& preString,
                         const std::optional<std::string>& oldText) override;
    void praiseStateChanged() override { updatePraiseButton(); }

    // ---- Parts and state (tests read them) ---------------------------------------------------------
    const pf::Ref<Info>& info() const { return state_->info; }
    const pf::Ref<JVInfoContentRows>& contentRows() const { return rows_; }
    // The tab header and the lists below the content.
    const pf::Ref<JVInfoListHandler>& lists() const { return lists_; }
    const pf::Ref<JVInfoMediaActions>& media() const { return media_; }
    const pf::Ref<JVInfoVoteActions>& votes() const { return votes_; }
    bool praiseRunning() const { return praiseTask_ != nullptr; }
    const pf::Ref<PullListView>& infoTableView() const { return infoTableView_; }
    const pf::Ref<JVInfoToolbar>& toolbarView() const { return toolbarView_; }
    const pf::Ref<pf::View>& loadingView() const { return loadingView_; }
    const pf::Ref<pf::View>& loadFailedView() const { return loadFailedView_; }
    const pf::Ref<pf::Label>& failedLabel() const { return failedLabel_; }
    const pf::Ref<pf::Button>& reloadButton() const { return reloadButton_; }

private:
    void buildParts();
    void buildPlaceholders(float width, float height);
    void startInfoRequests();
    void setLoadingViewHidden(bool hidden);
    // Nothing to show: no info yet, or a deleted one.
    bool nothingShown() const { return !state_->info || state_->info->isDeleted(); }
    void finish(pf::Ref<ZVTaskFacade>& task);
    void showMoreSheet(bool canDelete);
    std::string currentUserId() const;

    pf::Ref<JVInfoScreenState> state_ = pf::make<JVInfoScreenState>();
    double createDate_ = 0;

    // Parts.
    pf::Ref<JVInfoContentRows> rows_;
    pf::Ref<JVInfoListHandler> lists_;
    pf::Ref<JVInfoMediaActions> media_;
    pf::Ref<JVInfoVoteActions> votes_;

    // Requests.
    pf::Ref<ZVTaskFacade> requestInfoTask_, requestInfoSummaryDataTask_, praiseTask_, deleteInfoTask_;

    // Views.
    pf::Ref<PullListView> infoTableView_;
    pf::Ref<JVInfoToolbar> toolbarView_;
    pf::Ref<pf::View> loadingView_, loadFailedView_;
    pf::Ref<pf::Label> failedLabel_;
    pf::Ref<pf::Button> reloadButton_;
};
