// The SNS compose screen: the prepared share text in an editable view with a remaining-characters
// counter and the attached picture, sent to one platform of the share library. Opened by the share
// board (presented in a portrait navigation controller) and by the invitation list. Posts through
// the platform object of `platformType` (OpenPlatformFactory); observes the keyboard's frame
// changes; pushes the binding screen "JVAuthorizeWebViewController" when the binding is lost.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "ZVKits/ZVViewController/ZVViewController.h"
#include "pf/graphics/Image.h"
#include "pf/ui/Button.h"
#include "pf/ui/Label.h"
#include "pf/ui/ScrollView.h"
#include "pf/ui/TextView.h"
#include "share/OpenPlatform/JVAuthorizeWebViewControllerDelegate.h"
#include "share/OpenPlatform/OpenPlatformBase.h"
#include "share/OpenPlatform/OpenPlatformObserver.h"
#include "share/screens/JVShareToSNSDelegate.h"
#include "ui/ScreenServices.h"
#include "ui/ZVSimpleHUD.h"

// Besides the screen base, it takes platform results as OpenPlatformObserver, counter updates as
// the text-view delegate, HUD cancels as the HUD delegate, and is passed as the delegate of the
// binding screen.
class JVShareToSNSViewController : public ZVViewController,
                                   public OpenPlatformObserver,
                                   public pf::TextViewDelegate,
                                   public ZVSimpleHUDDelegate,
                                   public JVAuthorizeWebViewControllerDelegate,
                                   protected ScreenServices {
public:
    // The board type chooses the right-button title, whether a link is required and added to the
    // text, which platform call is made, and on platform 5 the text limit.
    enum BoardType : int32_t { Normal = 0, Invitation = 1, DiyCard = 2 };

    JVShareToSNSViewController();
    ~JVShareToSNSViewController() override;

    // ---- Configuration, set by the presenter before the screen shows ----
    std::shared_ptr<JVShareToSNSDelegate> delegate() const { return delegate_.lock(); }
    // Held weakly, so the presenter must keep the delegate alive to be told of results and of
    // closing.
    void setDelegate(std::weak_ptr<JVShareToSNSDelegate> delegate) { delegate_ = std::move(delegate); }
    int32_t platformType() const { return platformType_; }
    // Only takes effect at the next refreshData, which rebinds the platform object; attachPlatform
    // alone keeps an object that is already bound.
    void setPlatformType(int32_t type) { platformType_ = type; }
    const std::string& postContent() const { return postContent_; }
    void setPostContent(const std::string& text) { postContent_ = text; }
    const pf::Ref<const pf::Image>& postImg() const { return postImg_; }
    void setPostImg(pf::Ref<const pf::Image> image) { postImg_ = std::move(image); }
    const std::string& postImgURL() const { return postImgURL_; }
    // An http or https address is downloaded before posting; any other non-empty value is passed
    // to the platform as a path.
    void setPostImgURL(const std::string& url) { postImgURL_ = url; }
    const std::string& shortUrl() const { return shortUrl_; }
    // Does not update the counter; appendShorUrl does.
    void setShortUrl(const std::string& url) { shortUrl_ = url; }
    const std::string& postTitle() const { return postTitle_; }
    void setPostTitle(const std::string& title) { postTitle_ = title; }
    const std::string& infoTitle() const { return infoTitle_; }
    void setInfoTitle(const std::string& title) { infoTitle_ = title; }
    int32_t shareBoradType() const { return shareBoradType_; }
    void setShareBoradType(int32_t type) { shareBoradType_ = type; }
    bool mustExit() const { return mustExit_; }
    // When set, a Normal share without a usable link closes the screen after the failure message
    // instead of staying open.
    void setMustExit(bool mustExit) { mustExit_ = mustExit; }
    // True after an error has pushed the binding screen; refreshData sets it back to false.
    bool isLoginShowed() const { return isLoginShowed_; }
    // Set from textLimit by refreshData; before that it keeps the constructor's 140.
    int32_t maxTextCount() const { return maxTextCount_; }

    // The limit of a platform for a board type (140 for platforms without their own).
    static int32_t textLimit(int32_t platformType, int32_t boardType);

    // ---- Layout ----
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Clears the share data and the platform binding; refreshData afterwards shows the default
    // text.
    void viewDidUnload();

    // ---- Operations ----
    void appendShorUrl(const std::string& url);
    // Must run on the main thread; it rebinds the platform and refreshes the limit, the text, the
    // picture and the counter.
    void refreshData();
    void sendMessage();
    void pressBack();
    // Returns the UTF-16 length of the view's text plus the link, the same value sendMessage
    // checks against maxTextCount_.
    int32_t refreshTextCount(pf::TextView& textView);

    // ---- Results ----
    void onOPError(OpenPlatformBase& platform, int32_t operation, int32_t code, const std::string& desc) override;
    void onOPSuccess(OpenPlatformBase& platform, int32_t operation, const pf::Value& retInfo) override;
    void onOPLoginSucc(OpenPlatformBase& platform) override;
    // Called with progress and final results of the picture download started by postToPlatform.
    void onPictureResult(pf::Ref<ZVTaskResult> result, pf::Value context);

    // ---- Actions ----
    void textViewDidChange(pf::TextView& view) override;
    // Called when the progress HUD shown by sendMessage is cancelled.
    void hudWasCanceled(const pf::Value& context) override;
    void keyboardChange(const pf::Notification& notification);

    const pf::Ref<pf::TextView>& postContentTextView() const { return postContentTextView_; }
    const pf::Ref<pf::Label>& textCounterLabel() const { return textCounterLabel_; }
    const pf::Ref<pf::Button>& postPictureBtn() const { return postPictureBtn_; }
    const pf::Ref<pf::ScrollView>& mainScrollView() const { return mainScrollView_; }

private:
    void attachPlatform();
    void detachPlatform();
    void postToPlatform(const std::string& text, const std::optional<pf::Data>& picture);
    void reportFailure(const std::string& message);
    bool isAppWrittenPath(const std::string& path) const;

    std::weak_ptr<JVShareToSNSDelegate> delegate_;
    int32_t platformType_ = 0;
    std::string postContent_;
    pf::Ref<const pf::Image> postImg_;
    std::string postImgURL_;
    std::string shortUrl_;
    std::string postTitle_;
    std::string infoTitle_;
    int32_t shareBoradType_ = Normal;
    bool mustExit_ = false;
    bool isLoginShowed_ = false;
    int32_t maxTextCount_ = 140;
    // A weak reference, so the screen never keeps the platform object alive; attachPlatform
    // requests it again when it is gone.
    std::weak_ptr<OpenPlatformBase> platform_;  // the factory owns it
    // At most one picture download; it is set by postToPlatform and cleared by a result, a cancel
    // or pressBack.
    pf::Ref<ZVTaskFacade> pictureTask_;
    // The text waiting for the picture download, posted by onPictureResult.
    std::string pendingText_;

    // The views are created by loadView and are null before it runs.
    pf::Ref<pf::ScrollView> mainScrollView_;
    pf::Ref<pf::TextView> postContentTextView_;
    pf::Ref<pf::Label> textCounterLabel_;
    pf::Ref<pf::Button> postPictureBtn_;
};
