// The full-screen sheet that shares a bet or a rank to the SNS platforms for reward points: a
// composed picture (the bet with its stamp, a rank with the avatar, or a screen image over the QR
// strip), the editable share text, four platform buttons, the share and close buttons, and after
// a bet just placed the button that silences the offer for 30 days. Posting counts the platforms'
// results, asks the portal for the reward (types 6 and 7) and records the share statistics.
// The betting base screen (JVBetShareViewController) makes, presents and rebinds it.
// Hub: downloadImageWithUrl (the avatar), requirePointsWithType (the reward).
// Observes "UIKeyboardWillChangeFrameNotification".
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "model/BetMatch.h"
#include "pf/graphics/Image.h"
#include "pf/runtime/Lifetime.h"
#include "pf/runtime/Notification.h"
#include "pf/ui/ActivityIndicatorView.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/ScrollView.h"
#include "pf/ui/TextView.h"
#include "share/OpenPlatform/OpenPlatformObserver.h"
#include "ui/ScreenServices.h"
#include "ui/ZVSimpleHUD.h"

// Callbacks the sheet makes to the screen that shows it. The sheet holds them through the weak
// delegate_, so it does not keep its presenter alive.
class JVBetShareViewDelegate {
public:
    virtual ~JVBetShareViewDelegate() = default;
    // The base screen implements this by copying shareDocks() out, so a rebuilt sheet keeps the
    // picks, and then by dropping its reference to the sheet.
    virtual void betShareViewWillDismiss() = 0;
    // Called for a platform that is not bound yet. The base screen sets its rebuild flag and
    // pushes the binding screen with the platform id.
    virtual void bindWithPlatform(int32_t platform) = 0;
    // Has an empty default, so a delegate need not override it. The base screen marks its current
    // match as having earned share points, whatever the flag says.
    virtual void shareFinished(bool success) {}
};

// Receives the platforms' results through the OpenPlatformObserver overrides and the HUD's cancel
// through hudWasCanceled. ScreenServices is inherited as protected, so outside code cannot reach
// it through the sheet.
class JVBetShareView : public pf::View,
                       public OpenPlatformObserver,
                       public ZVSimpleHUDDelegate,
                       protected ScreenServices {
public:
    // Held as a plain uint32_t in shareType_ and in the base screen's betShareType_. The base
    // screen builds kBet with betShareViewWithMatchName, kFriendsRank with shareViewWithType and a
    // screenshot, and every other type with shareViewWithType and no image.
    enum ShareType : uint32_t {
        kBet = 0,
        kBetWithoutTexts = 1,
        kFriendsRank = 2,
        kTotalRank = 3,
        kWeeklyRank = 4,
        kSpendingRank = 5
    };
    static constexpr int32_t kPlatforms[] = {2, 1, 9, 5};  // the order they are asked and added
    static constexpr int32_t kPictureUploadOperation = 18;
    static constexpr double kSlideIn = 0.3, kSlideOut = 0.15, kPreview = 0.15;
    static constexpr int64_t kPreviewImageTag = 714;
    static constexpr float kRankAvatarSide = 71;  // points, in the rank picture

    // The image may be null: the base screen passes nullptr for every type except kFriendsRank and
    // kBet. For kFriendsRank it passes willWinPoint as false.
    static pf::Ref<JVBetShareView> shareViewWithType(uint32_t type, int32_t rank, const pf::Ref<pf::Image>& image,
                                                     bool willWinPoint);
    // The maker takes only names and points. The base screen attaches the match afterwards with
    // setBetMatch.
    static pf::Ref<JVBetShareView> betShareViewWithMatchName(const std::string& matchName, const std::string& hostTeam,
                                                             const std::string& awayTeam, const std::string& choose,
                                                             int64_t points, bool showSuccess, bool showWinPoints);
    JVBetShareView();  // use the two makers
    ~JVBetShareView() override;

    // ---- Texts and pictures (pure, for any thread) -----------------------------------------------
    struct Texts {
        std::string text, qqText, description;
    };
    static Texts textsForType(uint32_t type, int32_t rank, const std::string& choose, int64_t points);
    static int32_t rewardTypeForShareType(uint32_t type);  // 0: none
    // The pictures, from images loaded beforehand on the main thread.
    struct BetPictureParts {
        // The parts are references to const images, so the composing code reads them but never
        // changes them.
        pf::Ref<const pf::Image> background, stamp, tieStamp;
    };
    static pf::Ref<pf::Image> betShareImage(const BetPictureParts& parts, const std::string& matchName,
                                            const std::string& hostTeam, const std::string& awayTeam,
                                            const std::string& choose, int64_t points, float scale);
    struct RankPictureParts {
        pf::Ref<const pf::Image> background, avatarFrame, banner, avatar;
        std::string nickname;
    };
    static pf::Ref<pf::Image> rankImage(const RankPictureParts& parts, int32_t rank, float scale);
    static pf::Ref<pf::Image> imageWithQR(const pf::Ref<const pf::Image>& image, const pf::Ref<const pf::Image>& qr,
                                          float width, float scale);
    static pf::Ref<pf::Image> imageFillSize(const pf::Ref<const pf::Image>& image, pf::Size size);
    static pf::Ref<pf::Image> roundCornerImage(const pf::Ref<const pf::Image>& image, float radius, pf::Size cropSize,
                                               float scale);

    // ---- Sheet -----------------------------------------------------------------------------------
    void dismiss();
    void updateWithShareDocks();
    bool hasAuthorizedPlatform();
    void addPlatform(int32_t platform);
    void deletePlatform(int32_t platform);
    void downloadAvatar();
    void onDownloadAvatarResult(pf::Ref<ZVTaskResult> result, pf::Value context);

    void closeButtonPressed();
    void tencentWBButtonPressed();
    void sinaWBButtonPressed();
    void qqZoneButtonPressed();
    void renrenButtonPressed();
    void shareButtonPressed();
    void noRemindButtonPressed();
    void imageButtonPressed();
    void onSingleTap();
    void hideImageView();
    void keyboardFrameDidChange(const pf::Notification& notification);

    // ---- Posting ---------------------------------------------------------------------------------
    void share();
    void onOPSuccess(OpenPlatformBase& platform, int32_t operation, const pf::Value& retInfo) override;
    void onOPError(OpenPlatformBase& platform, int32_t operation, int32_t code, const std::string& desc) override;
    void opShareFinised(bool success);
    void onRequirePointsResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void hudWasCanceled(const pf::Value& context) override;

    // ---- Properties ------------------------------------------------------------------------------
    void setDelegate(pf::Weak<JVBetShareViewDelegate> d) { delegate_ = std::move(d); }
    uint32_t shareType() const { return shareType_; }
    int32_t rank() const { return rank_; }
    pf::Ref<pf::Image> shareImage() const;
    void setShareImage(pf::Ref<pf::Image> image);
    // Returns a mutable reference. The base screen replaces the whole list through it before
    // calling updateWithShareDocks.
    std::vector<int32_t>& shareDocks() { return shareDocks_; }
    const std::string& textForQQSNS() const { return textForQQSNS_; }
    const pf::Ref<BetMatch>& betMatch() const { return betMatch_; }
    void setBetMatch(pf::Ref<BetMatch> match) { betMatch_ = std::move(match); }
    uint32_t finishCount() const { return finishCount_; }
    uint32_t succesCount() const { return succesCount_; }

    const pf::Ref<pf::ScrollView>& scrollView() const { return scrollView_; }
    const pf::Ref<pf::View>& contentView() const { return contentView_; }
    const pf::Ref<pf::Label>& titleLabel() const { return titleLabel_; }
    const pf::Ref<pf::Label>& descriptionLabel() const { return descriptionLabel_; }
    const pf::Ref<pf::ImageView>& shareImageView() const { return shareImageView_; }
    const pf::Ref<pf::View>& toShareImageView() const { return toShareImageView_; }
    const pf::Ref<pf::ActivityIndicatorView>& loadingIndicator() const { return loadingIndicator_; }
    const pf::Ref<pf::View>& noMindView() const { return noMindView_; }
    const pf::Ref<pf::ImageView>& bgImageView() const { return bgImageView_; }
    const pf::Ref<pf::TextView>& textView() const { return textView_; }
    const pf::Ref<pf::View>& authorizedView() const { return authorizedView_; }
    const pf::Ref<pf::View>& unauthorizedView() const { return unauthorizedView_; }
    pf::Ref<pf::Button> platformButton(int32_t platform) const;
    const pf::Ref<pf::Button>& closeBtn() const { return closeBtn_; }
    const pf::Ref<pf::Button>& noRemindBtn() const { return noRemindBtn_; }
    const pf::Ref<pf::Button>& shareBtn() const { return shareBtn_; }
    const pf::Ref<pf::View>& largeImageView() const { return largeImageView_; }
    const pf::Ref<ZVTaskFacade>& downloadAvatarTask() const { return downloadAvatarTask_; }
    const pf::Ref<const pf::Image>& avatarImage() const { return avatarImage_; }

private:
    static pf::Ref<JVBetShareView> loadSheet();
    void awakeFromNib();
    void configView();
    void shrinkCard();
    void shortenBackground();
    void setDescription(const std::string& text, const std::vector<std::string>& highlights);
    void showShareImage();
    void onAvatarDecoded(pf::Ref<pf::Image> image);
    void composeRankImage();
    void composeInBackground(std::function<pf::Ref<pf::Image>()> compose);
    void platformPressed(int32_t platform);
    void cancelPosts();
    std::vector<pf::Ref<OpenPlatformBase>> selectedPlatformObjects();

    // Weak, so it may be empty if the presenter has gone away by the time a callback fires.
    pf::Weak<JVBetShareViewDelegate> delegate_;
    uint32_t shareType_ = 0;
    int32_t rank_ = 0;
    // Mutable so that the const getter shareImage() can lock it. It pairs with shareImage_, whose
    // getter and setter are the only members declared out of line here.
    mutable std::mutex imageMutex_;
    pf::Ref<pf::Image> shareImage_;
    // Platform ids picked on the sheet. The base screen copies the list out in
    // betShareViewWillDismiss and writes it back, plus any id just bound, when it rebuilds the
    // sheet.
    std::vector<int32_t> shareDocks_;
    std::string textForQQSNS_;
    pf::Ref<BetMatch> betMatch_;

    pf::Ref<pf::ScrollView> scrollView_;
    pf::Ref<pf::View> contentView_, toShareImageView_, noMindView_, bgView_, authorizedView_, unauthorizedView_;
    pf::Ref<pf::Label> titleLabel_, descriptionLabel_;
    pf::Ref<pf::ImageView> shareImageView_, bgImageView_, shareInfoBg_, unauthorizedQZoneImageView_;
    pf::Ref<pf::ActivityIndicatorView> loadingIndicator_;
    pf::Ref<pf::TextView> textView_;
    pf::Ref<pf::Button> tencentWBButton_, sinaWBButton_, qqZoneButton_, renrenButton_, unauthorizedQZoneButton_;
    pf::Ref<pf::Button> closeBtn_, noRemindBtn_, shareBtn_, imageButton_;
    pf::Ref<pf::View> largeImageView_;
    pf::Rect contentFrame_;

    pf::Ref<ZVTaskFacade> requirePointsTask_, downloadAvatarTask_;
    pf::Ref<const pf::Image> avatarImage_;
    pf::Action avatarDecoding_;  // detached when the avatar is asked for again
    uint32_t finishCount_ = 0, succesCount_ = 0;
    bool isDismissing_ = false, isAnimating_ = false;
    pf::Lifetime lifetime_;
};
