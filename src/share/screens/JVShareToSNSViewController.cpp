/*
 * Runs a compose screen that posts edited text, a short link and a picture to one share platform,
 * and reports the outcome to a weakly held JVShareToSNSDelegate. loadView builds the views,
 * viewDidLoad wires the keyboard observer, the navigation buttons and the text delegate, then
 * refreshData binds the platform object and fills the fields. sendMessage validates the text
 * against the counter, builds the final string and hands it to postToPlatform, which picks a
 * platform call from platformType_ and shareBoradType_. Results come back through onOPSuccess,
 * onOPError or onPictureResult. detachPlatform must run whenever the screen stops listening, so a
 * platform object held by the factory does not keep calling a closed screen.
 */
#include "share/screens/JVShareToSNSViewController.h"

#include <cstdio>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/DataEngine.h"
#include "api/PictureLimits.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Configuration.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Text.h"
#include "pf/foundation/Url.h"
#include "pf/runtime/MainThread.h"
#include "pf/ui/Keyboard.h"
#include "pf/ui/NavigationController.h"
#include "share/OpenPlatform/OAuth2/OpenSns_Tencent.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "ui/JVRouter.h"
#include "ui/ThemeManager.h"
#include "ui/UINavigationItemJV.h"

namespace {

// Reads the OutAppName entry of the main bundle's info dictionary; refreshData builds the default
// post text from it, and the posts for platform 9 send it as an argument.
std::string outAppName() { return pf::Bundle::main().objectForInfoDictionaryKey("OutAppName").stringValue(); }

// The maker's game page (QQ Connect shares) and tool page (Renren self-made cards).
std::string gamePageUrl() {
    // Each address comes from the environment or configuration key when set, otherwise from the
    // built-in default.
    return pf::Configuration::url("K5_SHARE_GAME_PAGE_URL", "ShareGamePageURL", "https://game.k5community.example");
}
std::string toolPageUrl() {
    return pf::Configuration::url("K5_SHARE_TOOL_PAGE_URL", "ShareToolPageURL", "https://game.k5community.example/hs");
}

bool hasWebScheme(const std::string& address) {
    const auto scheme = pf::Url(address).scheme();
    return scheme == "http" || scheme == "https";
}

}  // namespace

// ---- Layout ----

JVShareToSNSViewController::JVShareToSNSViewController() {
    setTitle("分享");
    maxTextCount_ = 140;
}

JVShareToSNSViewController::~JVShareToSNSViewController() { detachPlatform(); }

// Worked values: platform 0 gives 418; 1 and 2 give 140; 5 gives 200 on the Normal board and 240
// on the others; 9 gives 75; any other value, such as 3, falls back to 140.
int32_t JVShareToSNSViewController::textLimit(int32_t platformType, int32_t boardType) {
    switch (platformType) {
        case 0: return 418;
        case 1:
        case 2: return 140;
        case 5: return boardType != Normal ? 240 : 200;
        case 9: return 75;
        default: return 140;
    }
}

void JVShareToSNSViewController::loadView() {
    // A fixed 320x504 root; the scroll view resizes with it, and keyboardChange later shrinks the
    // scroll view to the space above the keyboard.
    auto root = pf::make<pf::View>(pf::Rect{0, 0, 320, 504});
    root->setBackgroundColor(pf::Color::rgb(0xf2, 0xf2, 0xf2));
    mainScrollView_ = pf::make<pf::ScrollView>(root->bounds());
    mainScrollView_->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    mainScrollView_->setContentSize(root->bounds().size);
    root->addSubview(mainScrollView_);
    auto box = pf::make<pf::View>(pf::Rect{8, 8, 304, 204});
    box->setBackgroundColor(pf::Color::white());
    box->setBorderWidth(0.5f);
    box->setBorderColor(pf::Color::rgb(0xd0, 0xd0, 0xd0));
    box->setCornerRadius(4);
    mainScrollView_->addSubview(box);
    postContentTextView_ = pf::make<pf::TextView>(pf::Rect{12, 12, 296, 150});
    postContentTextView_->setBackgroundColor(pf::Color::clear());
    mainScrollView_->addSubview(postContentTextView_);
    postPictureBtn_ = pf::make<pf::Button>(pf::Rect{16, 166, 40, 40});
    mainScrollView_->addSubview(postPictureBtn_);
    textCounterLabel_ = pf::make<pf::Label>(pf::Rect{200, 186, 104, 20});
    textCounterLabel_->setTextAlignment(pf::TextAlignment::Right);
    mainScrollView_->addSubview(textCounterLabel_);
    setView(root);
}

void JVShareToSNSViewController::viewDidLoad() {
    ZVViewController::viewDidLoad();
    auto me = self<JVShareToSNSViewController>();
    // Observing through lifetime() ties the keyboard registration to the screen's lifetime, so it
    // needs no explicit removal.
    lifetime().observe(pf::Action(me, &JVShareToSNSViewController::keyboardChange),
                       pf::Keyboard::WillChangeFrameNotification);
    auto& item = *navigationItem();
    // The board type is read once here, so the presenter must set it before the view loads for the
    // right-button title to match.
    JV::setRightButtonWithTitle(item, shareBoradType_ == Invitation ? "邀请好友" : "发送",
                                pf::Action(me, &JVShareToSNSViewController::sendMessage));
    auto nav = navigationController();
    // A screen that is the first in its navigation stack, or has none, gets a cancel button; a
    // pushed screen gets a back button. Both call pressBack.
    if (!nav || nav->viewControllers().size() < 2)
        JV::setCancelButtonWithTarget(item, pf::Action(me, &JVShareToSNSViewController::pressBack));
    else JV::setBackButtonWithTarget(item, pf::Action(me, &JVShareToSNSViewController::pressBack));
    postContentTextView_->setDelegate(std::static_pointer_cast<pf::TextViewDelegate>(me));
    // refreshData runs before the theme fonts are applied, so the counter is first drawn with the
    // label's default font and is then restyled.
    refreshData();
    auto& theme = themeManager();
    postContentTextView_->setTextColor(theme.getColorDicWithKey("kPublicTextareaColor"));
    postContentTextView_->setFont(theme.getBoldFontWithIdentifier("kPublicTextareaSize"));
    textCounterLabel_->setFont(theme.getFontWithIdentifier("kDiscussInputNumWordSize"));
}

void JVShareToSNSViewController::viewDidAppear(bool animated) {
    ZVViewController::viewDidAppear(animated);
    // Opens the keyboard as soon as the screen shows; that fires keyboardChange, which fits the
    // scroll view above it.
    postContentTextView_->becomeFirstResponder();
}

void JVShareToSNSViewController::viewWillDisappear(bool animated) {
    ZVViewController::viewWillDisappear(animated);
    view()->endEditing(true);
}

void JVShareToSNSViewController::viewDidUnload() {
    // Drops the platform binding and every piece of share data, so a later refreshData shows the
    // default text and no picture until the presenter sets them again.
    detachPlatform();
    postContent_.clear();
    postImg_ = nullptr;
    postImgURL_.clear();
    shortUrl_.clear();
    postTitle_.clear();
    infoTitle_.clear();
}

// ---- Operations ----

void JVShareToSNSViewController::attachPlatform() {
    // The platform is held weakly; when the factory no longer keeps the object, a fresh one is
    // requested for the current platformType_.
    auto platform = platform_.lock();
    if (!platform) {
        platform = OpenPlatformFactory::instance().getOpenPlatformInstance(platformType_);
        platform_ = platform;
    }
    // Registers as observer on every call, including when the platform was already bound, so this
    // screen takes over results from any earlier observer.
    if (platform)
        platform->setObserver(std::static_pointer_cast<OpenPlatformObserver>(self<JVShareToSNSViewController>()));
}

void JVShareToSNSViewController::detachPlatform() {
    if (auto platform = platform_.lock()) {
        auto observer = platform->observer().lock();
        // The observer is cleared only when it is this screen, so a second screen that later
        // attached to the same platform object keeps receiving results.
        if (observer.get() == static_cast<OpenPlatformObserver*>(this)) platform->setObserver({});
    }
    platform_.reset();
}

void JVShareToSNSViewController::refreshData() {
    PF_CHECK_MAIN_THREAD();
    // Detaching first means a changed platformType_ always gets the matching platform object;
    // attachPlatform alone would keep the old one.
    detachPlatform();
    attachPlatform();
    maxTextCount_ = textLimit(platformType_, shareBoradType_);
    // An empty postContent_ is replaced by a default line built from outAppName(), so the field is
    // never shown blank.
    postContentTextView_->setText(!postContent_.empty() ? postContent_ : "来自" + outAppName());
    if (postImg_) {
        postPictureBtn_->setBackgroundImage(postImg_, pf::Control::StateNormal);
        postPictureBtn_->setHidden(false);
    } else {
        postPictureBtn_->setHidden(true);
    }
    isLoginShowed_ = false;
    // Also overwrites postContent_ with the trimmed text of the view, so the default line becomes
    // the content.
    refreshTextCount(*postContentTextView_);
}

// Unlike setShortUrl, this also redraws the counter, because the link's length is charged against
// the limit.
void JVShareToSNSViewController::appendShorUrl(const std::string& url) {
    shortUrl_ = url;
    if (postContentTextView_) refreshTextCount(*postContentTextView_);
}

int32_t JVShareToSNSViewController::refreshTextCount(pf::TextView& textView) {
    // Stores the trimmed text, but counts the untrimmed text plus the link in UTF-16 units.
    // Example: limit 140, 100 units of text and a 20-unit link give count 120 and the label "20";
    // 130 units of text give "-10" in the negative color.
    postContent_ = pf::text::trimWhitespaceAndNewlines(textView.text());
    const auto count = int32_t(pf::text::utf16Length(textView.text()) + pf::text::utf16Length(shortUrl_));
    const int32_t left = maxTextCount_ - count;
    textCounterLabel_->setText(std::to_string(left));
    textCounterLabel_->setTextColor(themeManager().getColorDicWithKey(left < 0 ? "kDiscussInputNegativeNumWordColor"
                                                                               : "kDiscussInputNumWordColor"));
    return count;
}

void JVShareToSNSViewController::sendMessage() {
    attachPlatform();
    ZVLogInfo("messageSend:");
    // Only the Normal board needs a link: an empty or three-unit link stops the send. With
    // mustExit_ the screen reports failure and closes; otherwise it shows a network message and
    // stays open.
    if (shareBoradType_ == Normal && pf::text::utf16Length(shortUrl_) <= 3) {
        ZVLogInfo("没有短链");
        if (mustExit_) {
            ZVSimpleHUD::showWithTitle("", "分享失败");
            pressBack();
        } else {
            ZVSimpleHUD::showWithTitle("", "网络不给力，请稍后再试");
        }
        return;
    }
    const int32_t count = refreshTextCount(*postContentTextView_);
    std::string text = postContent_;
    // The link is left out of the text for DiyCard, for platform 9 and for platform 5 on Normal,
    // because postToPlatform passes the link or the tool page as a separate argument in those
    // cases.
    const bool withLink =
        !(shareBoradType_ == DiyCard || platformType_ == 9 || (platformType_ == 5 && shareBoradType_ == Normal));
    // An invitation may come without a link: then the text goes alone.
    if (withLink && !shortUrl_.empty()) text += " " + shortUrl_;
    // Because the counter includes the link, an empty text box leaves count equal to the link's
    // length; that case is rejected here.
    if (count <= pf::text::utf16Length(shortUrl_)) {
        ZVSimpleHUD::showWithTitle("", "请输入分享内容");
        return;
    }
    if (count > maxTextCount_) {
        ZVSimpleHUD::showWithTitle("", "字数过多，请改过再发");
        return;
    }
    // Passes this screen as the HUD delegate, so cancelling the progress HUD reaches
    // hudWasCanceled, which stops the post and any download.
    ZVSimpleHUD::showProgressWithMessage(
        "正在分享...", std::static_pointer_cast<ZVSimpleHUDDelegate>(self<JVShareToSNSViewController>()));
    std::optional<pf::Data> picture;
    // The in-memory image is encoded as JPEG at quality 0.8; postToPlatform prefers it over
    // postImgURL_.
    if (postImg_) picture = postImg_->jpegData(0.8f);
    if (postTitle_.empty()) postTitle_ = "分享";
    postToPlatform(text, picture);
}

void JVShareToSNSViewController::postToPlatform(const std::string& text, const std::optional<pf::Data>& picture) {
    auto platform = platform_.lock();
    // A missing platform object is reported as a failure instead of returning silently, so the
    // delegate always learns the outcome.
    if (!platform) return reportFailure("分享失败");
    if (platformType_ == 9) {
        // Platform 9 is posted only through the class that provides PostShareTitle, with the info
        // title, the link, the app name and the game page; any other class for 9 is a failure.
        if (auto qzone = std::dynamic_pointer_cast<OpenSns_Tencent>(platform))
            return qzone->PostShareTitle(infoTitle_, shortUrl_, outAppName(), gamePageUrl(), std::string("推荐"), text,
                                         postImgURL_);
        return reportFailure("分享失败");
    }
    if (platformType_ == 5) {
        if (shareBoradType_ == DiyCard) {
            // A self-made card is nothing without its picture: fail rather than wait forever.
            if (!picture) return reportFailure("分享失败");
            return platform->PostNewFeed(std::string("推荐"), std::string("自制卡牌"), toolPageUrl(), text, picture);
        }
        if (shareBoradType_ == Normal) {
            if (picture) return platform->PostNewFeed(std::string("推荐"), infoTitle_, shortUrl_, text, picture);
            return platform->PostNewFeed(std::string("推荐"), infoTitle_, shortUrl_, text,
                                         std::optional<std::string>(postImgURL_));
        }
        // On platform 5, an Invitation board posts the text alone as a status update.
        return platform->PostStatus(text);
    }
    // Picture order: encoded image bytes first, then postImgURL_ (downloaded for web addresses,
    // passed as a path otherwise), and finally text alone.
    if (picture) return platform->PostContent(text, picture);
    if (!postImgURL_.empty()) {
        if (hasWebScheme(postImgURL_)) {
            // A server picture is fetched and posted as bytes, never read as a file.
            pendingText_ = text;
            if (pictureTask_) dataEngine().cancelTask(pictureTask_);
            pictureTask_ = dataEngine().downloadImageWithUrl(
                postImgURL_, "",
                pf::Action(self<JVShareToSNSViewController>(), &JVShareToSNSViewController::onPictureResult), {});
            // Adding the task to lifetime() keeps it from outliving the screen.
            lifetime().add(pictureTask_);
            return;
        }
        return platform->PostContentWithPic(text, postImgURL_);
    }
    platform->PostContent(text);
}

void JVShareToSNSViewController::onPictureResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    // Progress results are ignored; only the final result clears pictureTask_ and posts.
    if (!result || result->isProgress()) return;
    pictureTask_ = nullptr;
    auto platform = platform_.lock();
    if (!platform) return reportFailure("分享失败");
    // A picture past every picture's limit is left out, as one that did not arrive.
    std::optional<pf::Data> bytes;
    if (result->isSuccess())
        bytes = pf::FileManager::readFileWithLimit(result->data().stringValue(), PictureLimits::kMaxBytes);
    if (bytes && !bytes->empty()) platform->PostContent(pendingText_, bytes);
    else platform->PostContent(pendingText_);
}

void JVShareToSNSViewController::reportFailure(const std::string& message) {
    ZVSimpleHUD::showWithTitle("", message);
    // Failures report the current platformType_ to the delegate, so a list that opened several
    // shares can tell which one failed.
    if (auto d = delegate()) d->shareFinishWithIsSuccess(false, platformType_);
}

void JVShareToSNSViewController::pressBack() {
    // A screen shown inside a presented navigation controller dismisses that controller; otherwise
    // it dismisses itself.
    if (auto nav = navigationController(); nav && nav->presentingViewController()) nav->dismissViewController(true);
    else dismissViewController(true);
    detachPlatform();
    view()->endEditing(true);
    // A pending picture download is cancelled so it cannot post after the screen is closed.
    if (pictureTask_) {
        dataEngine().cancelTask(pictureTask_);
        pictureTask_ = nullptr;
    }
    if (auto d = delegate()) d->JVShareToSNSViewClose();
}

// ---- Results ----

void JVShareToSNSViewController::onOPSuccess(OpenPlatformBase&, int32_t operation, const pf::Value&) {
    // Only operations 13 and 14 finish a share; any other successful operation from the platform
    // is ignored here.
    if (operation != 13 && operation != 14) return;
    ZVLogInfo("post success");
    ZVSimpleHUD::showWithTitle("", shareBoradType_ == Invitation ? "邀请成功" : "分享成功");
    if (auto d = delegate()) d->shareFinishWithIsSuccess(true, platformType_);
    // The platform is detached before the dismissal, so no further results reach this screen.
    detachPlatform();
    if (auto nav = navigationController(); nav && nav->presentingViewController()) nav->dismissViewController(true);
    else dismissViewController(true);
}

void JVShareToSNSViewController::onOPError(OpenPlatformBase&, int32_t, int32_t code, const std::string& desc) {
    ZVLogInfo("%s", desc.c_str());
    switch (code) {
        // These codes hide the progress HUD and push the binding screen for this platform, with
        // this screen as its delegate; isLoginShowed_ records this until the next refreshData.
        case -22:
        case -21:
        case -9:
        case -6:
        case -2: {
            ZVSimpleHUD::hideAnimated(true);
            isLoginShowed_ = true;
            JVRouter::shared()->openScreen(
                "JVAuthorizeWebViewController",
                {{"platformType", platformType_},
                 {"delegate", pf::Value(pf::Ref<pf::Object>(self<JVShareToSNSViewController>()))}},
                self<pf::ViewController>(), JVRouter::Presentation::Push);
            return;
        }
        // Each remaining code shows its own message through reportFailure, which also tells the
        // delegate; unknown codes get the general failure message.
        case -12: return reportFailure("内容不够河蟹，请改过再发");
        case -7: return reportFailure("不要重复分享啦");
        case -8: return reportFailure("操作过于频繁，请稍后再试");
        default: return reportFailure("分享失败");
    }
}

void JVShareToSNSViewController::onOPLoginSucc(OpenPlatformBase&) { ZVLogInfo("login success"); }

// ---- Actions ----

void JVShareToSNSViewController::textViewDidChange(pf::TextView& view) { refreshTextCount(view); }

void JVShareToSNSViewController::hudWasCanceled(const pf::Value&) {
    // Stops both a post in flight and a picture download, because either one may be pending when
    // the HUD is cancelled.
    if (auto platform = platform_.lock()) platform->cancelPost();
    if (pictureTask_) {
        dataEngine().cancelTask(pictureTask_);
        pictureTask_ = nullptr;
    }
}

void JVShareToSNSViewController::keyboardChange(const pf::Notification& notification) {
    // Uses the keyboard's end-frame height: with a 504-point view and a 216-point keyboard, the
    // scroll view and its content become 288 points tall.
    const auto end = pf::Keyboard::frameFromValue(notification.userInfo()[pf::Keyboard::FrameEndUserInfoKey]);
    const float height = end.size.height;
    const auto bounds = view()->bounds();
    const float width = mainScrollView_->pf::View::frame().size.width;
    mainScrollView_->setFrame(pf::Rect(0, 0, width, bounds.size.height - height));
    mainScrollView_->setContentSize(pf::Size(width, bounds.size.height - height));
    ZVLogInfo("keyboard height:%f", double(height));
}
