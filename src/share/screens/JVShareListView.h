// The share board: a full-window overlay whose panel slides up from the bottom with nine share
// targets (WeChat moments and chat, QQ, Sina and Tencent Weibo, QQ zone, Renren, mail, SMS), a
// copy-link button and a cancel button. Opened by class name over a content screen
// (JVRouter::openOverlay "JVShareListView": the info detail screen, the album viewer, the lottery
// screens), kept by it and shown again. Hub: requestInfoShortUrlWithId. Observes
// "NotificationOfWeixinOnResp" and "NotificationOfShareToQQCallBack"; records every result with
// JovaStatManager and tells its JVShareListViewDelegate of successes.
//
// Each messenger message carries a transaction id of this board; an answer reaches only the board
// that sent it. The short-URL request ends with the board. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "pf/graphics/Image.h"
#include "pf/runtime/Lifetime.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/MailComposeViewController.h"
#include "pf/ui/MessageComposeViewController.h"
#include "pf/ui/View.h"
#include "share/OpenPlatform/JVAuthorizeWebViewControllerDelegate.h"
#include "share/OpenPlatform/OpenPlatformBase.h"
#include "share/screens/JVShareToSNSViewController.h"
#include "ui/JVRouter.h"
#include "ui/JVShareListViewDelegate.h"
#include "ui/ScreenServices.h"
#include "ui/ZVSimpleHUD.h"

class JVShareListView : public pf::View,
                        public JVRoutableOverlay,
                        public JVShareToSNSDelegate,
                        public pf::MailComposeViewControllerDelegate,
                        public pf::MessageComposeViewControllerDelegate,
                        public JVAuthorizeWebViewControllerDelegate,
                        public ZVSimpleHUDDelegate,
                        protected ScreenServices {
public:
    enum ShareType : int32_t { Info = 1, Discussion = 2, DiyCard = 4 };
    // Target buttons by tag.
    enum Target : int64_t {
        WeixinTimeline = 1,
        Sina = 2,
        QZone = 3,
        Tencent = 4,
        Renren = 5,
        WeixinSession = 6,
        Mail = 7,
        SMS = 8,
        QQ = 9
    };
    // Platform types of the board's own results.
    enum ResultType : int32_t { kWeixinChat = 4, kMail = 6, kSms = 7, kQQ = 8, kWeixinMoments = 9 };
    static constexpr int32_t kPendingSms = 10000;
    static constexpr int32_t kMaxShortUrlRequests = 3;
    static constexpr int64_t kNoShortUrlCode = 1001;
    static constexpr double kAnimationDuration = 0.3;
    static constexpr float kPanelHeight = 344, kRowHeight = 77, kCopyButtonBlock = 44;
    static constexpr const char* kLoadingShortUrlContext = "loaddingShortURLFromMessage";

    // The board as its layout makes it (hidden; observers registered; messengers registered).
    static pf::Ref<JVShareListView> loadFromNib();

    JVShareListView();
    ~JVShareListView() override;

    // ---- Layout ----
    void awakeFromNib();
    void layoutSubviews() override;

    // ---- Showing ----
    void showShareBoard();
    void closeShareBoard();
    void close(pf::Ref<pf::Object> sender = nullptr);
    void customDiyCards(const std::string& cardTitle, const std::string& cardDes);
    void loadShortUrlWithNewsId(const std::string& newsId);
    // Router: the content properties by name ("newsId", "shareTitle", "aImage", "delegate", ...).
    void applyRouteParameters(const pf::Dictionary& parameters) override;
    void showOver(const pf::Ref<pf::ViewController>& from) override;

    // ---- Targets ----
    void showShareWriteBoard(pf::Ref<pf::Object> sender);
    void showSnsWriter(int32_t platformType, bool animated);
    void showSnsWriterWithDictionary(const pf::Dictionary& dictionary);
    void showEmailWriter();
    void showMessageWriter();
    void shareToWX(int32_t scene);
    void shareToQQ();
    void copyUrl();

    // ---- Results ----
    void didLoadShortUrl(pf::Ref<ZVTaskResult> result);
    void shareFinishWithIsSuccess(bool success, int32_t platformType) override;
    void JVShareToSNSViewClose() override {}
    void mailComposeControllerDidFinish(pf::MailComposeViewController& controller, pf::MailComposeResult result,
                                        const std::optional<pf::Error>& error) override;
    void messageComposeViewControllerDidFinish(pf::MessageComposeViewController& controller,
                                               pf::MessageComposeResult result) override;
    void notificationWithOnResp(const pf::Notification& notification);
    void notificationWithQQShareCallBack(const pf::Notification& notification);
    void hudWasCanceled(const pf::Value& context) override;
    void loginSuccessWithPtype(int32_t platformType) override;
    void loginCanceledWithPtype(int32_t) override {}

    // ---- Content properties ----
    std::string sourceId, sourceName, newsId, newsName, newsFullUrl, imageUrl, shareTitle, shareContent;
    int32_t shareType = Info;
    pf::Ref<const pf::Image> image;
    std::string cardTitle, cardDes;
    pf::Ref<pf::ImageView> aImageView() const { return aImageView_; }
    pf::Ref<pf::ImageView> oImageView() const { return oImageView_; }
    pf::Ref<pf::ViewController> ownerContoller() const { return ownerContoller_.lock(); }
    void setOwnerContoller(const pf::Ref<pf::ViewController>& owner) { ownerContoller_ = owner; }
    std::shared_ptr<JVShareListViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<JVShareListViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // ---- State ----
    const std::string& shortedContent() const { return shortedContent_; }
    const std::optional<std::string>& shortUrl() const { return shortUrl_; }
    int32_t shortUrlRequestCount() const { return requestCount_; }
    int32_t pendingSms() const { return pendingSms_; }
    int32_t weixinScene() const { return wxScene_; }
    const pf::Ref<JVShareToSNSViewController>& composeScreen() const { return shareToSNSVC_; }
    const pf::Ref<ZVTaskFacade>& shortUrlTask() const { return shortUrlTask_; }
    const pf::Ref<pf::View>& buttonView() const { return buttonView_; }
    const pf::Ref<pf::View>& buttonsView() const { return buttonsView_; }
    const pf::Ref<pf::Button>& copybtn() const { return copybtn_; }
    const pf::Ref<pf::Button>& closeButton() const { return closeButton_; }
    pf::Ref<pf::Button> targetButton(int64_t tag) const;

    // The card page address and the application's display name in share texts.
    static std::string cardPageUrl();
    static std::string outAppName();

private:
    void applyDiyCardLayout();
    // Statistics, and on success: close, "分享成功", the delegate told the platform type.
    void recordResult(bool success, int32_t platformType, int32_t statType);
    void requestShortUrl();
    std::string nextTransaction();
    bool takeTransaction(const std::string& transaction);
    void showHUD(const std::string& message) { ZVSimpleHUD::showWithTitle("", message); }

    pf::Ref<pf::ImageView> aImageView_ = pf::make<pf::ImageView>();
    pf::Ref<pf::ImageView> oImageView_ = pf::make<pf::ImageView>();
    pf::Weak<pf::ViewController> ownerContoller_;
    std::weak_ptr<JVShareListViewDelegate> delegate_;

    std::string shortedContent_;
    std::optional<std::string> shortUrl_;
    int32_t requestCount_ = 0;
    int32_t shortUrlPlatform_ = 1;
    pf::Ref<ZVTaskFacade> shortUrlTask_;
    int32_t pendingSms_ = 0;
    int32_t wxScene_ = 0;
    pf::Ref<JVShareToSNSViewController> shareToSNSVC_;
    std::weak_ptr<OpenPlatformBase> currentPlatform_;
    bool shortUrlStarted_ = false;
    bool awoken_ = false;
    std::set<std::string> sentTransactions_;
    int64_t transactionCounter_ = 0;

    pf::Ref<pf::View> buttonView_;
    pf::Ref<pf::ImageView> bgviewOfActionSheet_;
    pf::Ref<pf::View> buttonsView_;
    pf::Ref<pf::Button> copybtn_;
    pf::Ref<pf::Button> closeButton_;

    pf::Lifetime lifetime_;
};
