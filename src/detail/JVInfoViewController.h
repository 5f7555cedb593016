// The detail screen of one info or discussion: author, head, content blocks (one cell class per
// block type) and the quoted original of a discussion in section 0; the tab header and the
// comment, repost and praise lists below come from its list handler (JVInfoListHandler), the
// bottom bar (comment, repost, praise, more: delete, report, feedback) is a JVInfoToolbar.
// Opened by class name with "infoId" (and "fromCover", "usedInAlbum", "imageUrl") from the home
// screen, the info lists, the album viewer and itself.
// Hub: requestInfoWithId, requestInfoSummaryDataWithId, praiseInfoWithId, deleteDiscussWithId,
// joinWithInfoId (votes, PK and the resource choice), subscribeLiveWithInfoId,
// unsubscribeLiveWithInfoId, requestGalleryWithInfoId. Posts "Notification_MyPraiseChange",
// "Notification_MyDiscussChange" (a deleted discussion), "Notification_MyCommentChange" and
// "Notification_VoteChange" (votes); observes "Notification_VoteChange" and
// "Notification_LiveSettingChange" (ignoring its own posts).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "detail/JVInfoToolbar.h"
#include "detail/blocks/JVInfoBlockCell.h"
#include "detail/lists/JVInfoListHandler.h"
#include "detail/rows/JVInfoDiscussCell.h"
#include "detail/rows/JVInfoGalleryCell.h"
#include "detail/rows/JVInfoHeadCell.h"
#include "detail/rows/JVInfoResourceCell.h"
#include "pf/runtime/Notification.h"
#include "pf/ui/ActionSheet.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "timeline/widgets/UserInfoView.h"
#include "ui/JVRichViewController.h"
#include "ui/JVRouter.h"
#include "ui/PullListView.h"
#include "ui/ZVGalleryViewControllerDelegate.h"
#include "ui/ZVSimpleHUD.h"

class GalleryInfoBlock;
class GameInfoBlock;
class ImageItem;
class Info;
class JVUser;
class LiveItem;
class SpecialItem;
class VideoItem;

class JVInfoViewController : public JVRichViewController,
                             public JVRoutable,
                             public pf::TableViewDataSource,
                             public pf::TableViewDelegate,
                             public PullListViewDelegate,
                             public pf::ActionSheetDelegate,
                             public JVInfoBlockCellDelegate,
                             public JVInfoDiscussCellDelegate,
                             public JVInfoGalleryCellDelegate,
                             public JVInfoResourceCellDelegate,
                             public JVInfoHeadCellDelegate,
                             public InfoSummaryOriginalInfoViewDelegate,
                             public UserInfoViewDelegate,
                             public ZVGalleryViewControllerDataSource,
                             public ZVSimpleHUDDelegate,
                             public JVInfoListOwner {
public:
    JVInfoViewController();
    ~JVInfoViewController() override;

    // ---- Opener's properties -------------------------------------------------------------------
    void applyRouteParameters(const pf::Dictionary& parameters) override;
    const std::string& infoId() const { return infoId_; }
    void setInfoId(const std::string& v) { infoId_ = v; }
    void setOriginInfoId(const std::string& v) { originInfoId_ = v; }
    void setImageUrl(const std::string& v) { imageUrl_ = v; }
    void setFromCover(bool v) { fromCover_ = v; }
    void setUsedInAlbum(bool v) { usedInAlbum_ = v; }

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
    void showUser(const pf::Ref<JVUser>& user) override;
    void commentPressed();
    void repostsPressed();
    void praisePressed();
    void moreBtnPressed();
    void hudWasCanceled(const pf::Value& context) override;
    void actionSheetClickedButtonAtIndex(pf::ActionSheet& sheet, int64_t index) override;
    void alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) override;
    void alertViewDidDismissWithButtonIndex(pf::AlertView& alert, int64_t index) override;

    // Rows and cells.
    void userHeadPressed() override;
    void headImageDidClickWithUrl(const std::string& url) override;
    void imageDidClickWithPreviewImageUrl(const std::string& previewUrl, const std::string& originalUrl,
                                          JVInfoBlockCell& cell, pf::Rect imageFrame) override;
    void originalDiscussDidSelect() override;
    void discussImageDidSelect(const pf::Ref<const pf::Image>& image, pf::Rect frameInCell) override;
    void discussAudioDidSelect() override;
    void voteItemDidClickAtIndexInOriginalInfo(int32_t index) override;

    // ---- Media, galleries, votes and reminders ---------------------------------------------------
    void videoDidClickWithUrl(const std::string& url, const std::string& videoId) override;
    void voteItemDidClickAtIndex(int32_t index, JVInfoBlockCell& cell) override;
    void pkItemDidClickAtIndex(int32_t side, JVInfoBlockCell& cell) override;
    void audioDidClickWithUrl(const std::string& url) override;
    void imageDidClickAtIndex(int32_t index, const std::vector<pf::Ref<ImageItem>>& gallery, JVInfoBlockCell& cell) override;
    void imageDidClickAtIndex(int32_t index, const std::vector<pf::Ref<ImageItem>>& gallery, JVInfoGalleryCell& cell) override;
    void specialItemDidClick(const pf::Ref<SpecialItem>& item) override;
    void setLiveAlarm(bool on, JVInfoBlockCell& cell) override;
    void betMatchDidClickAtIndex(int32_t index, JVInfoBlockCell& cell) override;
    void gameButtonDidClickAtIndex(int32_t tag, JVInfoBlockCell& cell) override;
    void toolDidClickAtIndex(int32_t index, JVInfoBlockCell& cell) override;
    void previewImageItem(const pf::Ref<ImageItem>& item) override;
    void playVideoItem(const pf::Ref<VideoItem>& item) override;
    void playLiveItem(const pf::Ref<LiveItem>& item) override;
    void setAlarmWithLiveInfo(const pf::Ref<InfoSummary>& info, bool on) override;
    void previewGallery(const pf::Ref<InfoSummary>& info, int32_t clickIndex) override;
    void clickSpecialItem(const pf::Ref<SpecialItem>& item) override;
    void moreSpecials(const pf::Ref<InfoSummary>& info) override;
    void showImage(const pf::Ref<ImageItem>& item);
    void onVoteResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onPKResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void resourceDidClickAtIndex(int32_t index, JVInfoResourceCell& cell) override;
    void onChooseResourceResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onRemindInfoResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onUnremindInfoResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onRequestGalleryResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void voteDidChange(const pf::Notification& notification);
    void remindDidChange(const pf::Notification& notification);
    uint32_t numberOfPhotosInGallery(pf::ViewController& gallery) override;
    std::string galleryUrlForPhotoAtIndex(pf::ViewController& gallery, uint32_t index) override;
    std::string galleryUrlForThumbnailAtIndex(pf::ViewController& gallery, uint32_t index) override;
    std::optional<std::string> galleryTitleForPhotoAtIndex(pf::ViewController& gallery, uint32_t index) override;
    std::optional<std::string> galleryCaptionForPhotoAtIndex(pf::ViewController& gallery, uint32_t index) override;
    void galleryUrlDidDownload(pf::ViewController& gallery, const std::string& url) override;
    // Schemes a game block may open ("scheme://"); a setting, comma separated.
    static std::vector<std::string> allowedGameSchemes();
    // Opens the game ("scheme://" when installed) or its store page; answers what was opened.
    static std::optional<std::string> openGame(const GameInfoBlock& game);

    // ---- Table callbacks -----------------------------------------------------------------------
    int32_t numberOfSectionsInTableView(pf::TableView&) override { return 3; }
    int32_t numberOfRowsInSection(pf::TableView& table, int32_t section) override;
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    void pullListViewDidTriggerRefresh(PullListView&) override {}
    void pullListViewDidTriggerLoadMore(PullListView&) override;

    // ---- What the list handler asks ---------------------------------------------------------------
    const std::string& shownInfoId() const override { return infoId_; }
    pf::Ref<pf::Object> screenObject() override { return self(); }
    pf::Ref<Info> shownInfo() const override { return info_; }
    bool passesLoginCheck() override { return checkLoginState(); }
    void openWriteScreen(int32_t controllerType, const std::string& preString,
                         const std::optional<std::string>& oldText) override;
    void praiseStateChanged() override { updatePraiseButton(); }

    // ---- State (tests read it) -------------------------------------------------------------------
    const pf::Ref<Info>& info() const { return info_; }
    uint32_t firstSectionRowCount() const { return firstSectionRowCount_; }
    bool hasHead() const { return hasHead_; }
    bool hasResource() const { return hasResource_; }
    // The tab header and the lists below the content.
    const pf::Ref<JVInfoListHandler>& lists() const { return lists_; }
    bool praiseRunning() const { return praiseTask_ != nullptr; }
    bool voteRunning() const { return voteTask_ != nullptr || pkTask_ != nullptr; }
    bool chooseResourceRunning() const { return chooseResourceTask_ != nullptr; }
    const std::vector<pf::Ref<ImageItem>>& currentGallery() const { return currentGallery_; }
    const pf::Ref<PullListView>& infoTableView() const { return infoTableView_; }
    const pf::Ref<JVInfoToolbar>& toolbarView() const { return toolbarView_; }
    const pf::Ref<pf::View>& loadingView() const { return loadingView_; }
    const pf::Ref<pf::View>& loadFailedView() const { return loadFailedView_; }
    const pf::Ref<pf::Label>& failedLabel() const { return failedLabel_; }
    const pf::Ref<pf::Button>& reloadButton() const { return reloadButton_; }

private:
    void buildPlaceholders(float width, float height);
    void startInfoRequests();
    void setLoadingViewHidden(bool hidden);
    void layoutFirstSection();
    pf::Ref<pf::TableViewCell> firstSectionCell(pf::TableView& table, int32_t row);
    float firstSectionHeight(int32_t row);
    void finish(pf::Ref<ZVTaskFacade>& task);
    void showMoreSheet(bool canDelete);
    // The full-screen viewer of one picture.
    void showViewer(const std::string& previewUrl, const std::string& originalUrl);
    // The picture-view statistic of a picture of this info (a block's, by its resource id, or the head's).
    void logPictureView(const std::optional<std::string>& pictureId, const std::string& url);
    std::string currentUserId() const;
    void logError(const pf::Ref<ZVTaskResult>& result, const char* format);
    // The block behind a content row (of the class asked), or nothing.
    template <class Block>
    pf::Ref<Block> blockAtRow(int32_t row) const;
    std::optional<int32_t> rowOfCell(JVInfoBlockCell& cell) const;
    void join(bool pk, const std::string& infoId, const std::string& resId, const std::string& itemId);
    void onJoin(bool pk, const pf::Ref<ZVTaskResult>& result, const std::string& resId);
    void remind(bool on, const std::string& infoId, const std::string& resId);
    void reloadRow(pf::IndexPath path, bool animated);
    void presentGallery(int32_t index);
    // Whether a content row is the resource row.
    bool isResourceRow(int32_t row) const;
    void openGalleryBlock(const pf::Ref<GalleryInfoBlock>& block, const std::vector<pf::Ref<ImageItem>>& gallery, int32_t index);
    // The picture of the first block a gallery info was opened at (0 when none matches).
    int32_t galleryStartIndex() const;

    // Opener's properties.
    std::string infoId_, originInfoId_, imageUrl_;
    bool fromCover_ = false;
    bool usedInAlbum_ = false;

    // Loaded state.
    pf::Ref<Info> info_;
    pf::Value infoSummaryData_;
    pf::Ref<JVInfoListHandler> lists_;
    uint32_t firstSectionRowCount_ = 0;
    bool hasHead_ = false;
    bool hasResource_ = false;
    double createDate_ = 0;
    // Section 0's row heights, measured once per info.
    std::vector<float> firstSectionHeights_;

    // Requests.
    pf::Ref<ZVTaskFacade> requestInfoTask_, requestInfoSummaryDataTask_, praiseTask_, deleteInfoTask_, voteTask_,
        pkTask_, chooseResourceTask_, remindTask_, requestGalleryTask_;
    std::optional<pf::IndexPath> currentIndexPath_;
    std::vector<pf::Ref<ImageItem>> currentGallery_;
    std::string currentImageUrlInGallery_;

    // Views.
    pf::Ref<PullListView> infoTableView_;
    pf::Ref<JVInfoToolbar> toolbarView_;
    pf::Ref<pf::View> loadingView_, loadFailedView_;
    pf::Ref<pf::Label> failedLabel_;
    pf::Ref<pf::Button> reloadButton_;
};
