/*
 * Implements the share board: a dimmed full-window overlay whose bottom panel holds nine share
 * targets in a three-by-three grid, a copy-link button and a cancel button. awakeFromNib wires it
 * once, public fields or applyRouteParameters fill it, and showOver shows it and starts a retried
 * short-URL fetch. A tapped target sends through the WeChat or QQ messenger, opens the SNS compose
 * screen for an authorised platform from OpenPlatformFactory (or the binding screen otherwise), or
 * presents the mail or SMS composer. Answers are matched to this board's transaction ids or arrive
 * as composer callbacks. recordResult logs statistics and tells the delegate of success.
 */
#include "share/screens/JVShareListView.h"

#include <cinttypes>
#include <cstdio>

#include "Quantaflow/JovaStatManager.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/DataEngine.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Configuration.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/MainThread.h"
#include "pf/ui/Application.h"
#include "pf/ui/Label.h"
#include "pf/ui/Pasteboard.h"
#include "pf/ui/Window.h"
#include "share/Messenger/OpenApiServices.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "share/ShareNotifications.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"
#include "ui/UINavigationItemJV.h"
#include "ui/ZVNavigationBarDecorator.h"

namespace {

// Positions of the targets: three rows of three, tag and caption; captions are tagged by position.
struct TargetSlot {
    // The button's tag. showShareWriteBoard dispatches on it, so it also identifies the target.
    int64_t tag;
    const char* caption;
    const char* icon;
};
// Index i sits in row i / 3 and column i % 3, and its caption gets tag kFirstCaptionTag + i.
// Renren, Mail and SMS are at 6 to 8, so their captions are 26 to 28.
constexpr TargetSlot kSlots[9] = {
    {JVShareListView::WeixinTimeline, "朋友圈", "share_icon_wxtimeline"},
    {JVShareListView::WeixinSession, "微信好友", "share_icon_wxsession"},
    {JVShareListView::QQ, "QQ好友", "share_icon_qq"},
    {JVShareListView::Sina, "新浪微博", "share_icon_sina"},
    {JVShareListView::Tencent, "腾讯微博", "share_icon_tencent"},
    {JVShareListView::QZone, "QQ空间", "share_icon_qzone"},
    {JVShareListView::Renren, "人人网", "share_icon_renren"},
    {JVShareListView::Mail, "邮件", "share_icon_mail"},
    {JVShareListView::SMS, "短信", "share_icon_sms"},
};
constexpr int64_t kFirstCaptionTag = 20;
constexpr float kTopPadding = 15, kIconSize = 48;

// The first `units` UTF-16 units of the text, never splitting a surrogate pair.
std::string prefixUnits(const std::string& text, int64_t units) { return pf::text::substringTo(text, units); }

std::string trimmed(const std::string& text) { return pf::text::trimWhitespaceAndNewlines(text); }

}  // namespace

// ---- Layout ----

pf::Ref<JVShareListView> JVShareListView::loadFromNib() {
    // Stands in for loading from a nib: the constructor builds the views, then they are wired at
    // once.
    auto board = pf::make<JVShareListView>();
    board->awakeFromNib();
    return board;
}

JVShareListView::JVShareListView() {
    // The board stays hidden until showShareBoard, so adding it to a window shows nothing yet.
    setHidden(true);
    // The panel starts at y 568, below a 568-point screen. showShareBoard moves it to just below
    // the board's bottom before sliding it up.
    buttonView_ = pf::make<pf::View>(pf::Rect{0, 568, 320, kPanelHeight});
    bgviewOfActionSheet_ = pf::make<pf::ImageView>(pf::Rect{0, 0, 320, kPanelHeight});
    bgviewOfActionSheet_->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    buttonView_->addSubview(bgviewOfActionSheet_);
    buttonsView_ = pf::make<pf::View>(pf::Rect{0, 0, 320, kTopPadding + 3 * kRowHeight});
    buttonView_->addSubview(buttonsView_);
    for (int i = 0; i < 9; ++i) {
        // Column centres sit at a sixth, a half and five sixths of 320. Example: i = 4 gives 320 /
        // 6 * 3 = 160, in the second row at y = 15 + kRowHeight.
        const float cx = 320.0f / 6 * float(2 * (i % 3) + 1);
        const float y = kTopPadding + kRowHeight * float(i / 3);
        auto button = pf::make<pf::Button>(pf::Rect{cx - kIconSize / 2, y, kIconSize, kIconSize});
        button->setTag(kSlots[i].tag);
        button->setImage(CustomDir::imageWithFileName(kSlots[i].icon), pf::Control::StateNormal);
        buttonsView_->addSubview(button);
        auto caption = pf::make<pf::Label>(pf::Rect{cx - 50, y + kIconSize + 2, 100, 16});
        caption->setTag(kFirstCaptionTag + i);
        caption->setText(kSlots[i].caption);
        caption->setTextAlignment(pf::TextAlignment::Center);
        buttonsView_->addSubview(caption);
    }
    copybtn_ = pf::make<pf::Button>(pf::Rect{20, kTopPadding + 3 * kRowHeight, 280, 36});
    copybtn_->setTitle("复制链接", pf::Control::StateNormal);
    copybtn_->setTitleColor(pf::Color::rgb(0x33, 0x33, 0x33), pf::Control::StateNormal);
    buttonView_->addSubview(copybtn_);
    closeButton_ = pf::make<pf::Button>(pf::Rect{20, kPanelHeight - 52, 280, 38});
    closeButton_->setTitle("取消", pf::Control::StateNormal);
    closeButton_->setTitleColor(pf::Color::white(), pf::Control::StateNormal);
    // The flexible top margin keeps the cancel button at the panel's bottom when
    // applyDiyCardLayout shortens the panel.
    closeButton_->setAutoresizingMask(pf::View::FlexibleTopMargin);
    buttonView_->addSubview(closeButton_);
    addSubview(buttonView_);
}

JVShareListView::~JVShareListView() {
    // Removes the notification observers that awakeFromNib added, which are keyed by this pointer.
    pf::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
    // The short-URL request ends with the board, so its answer reaches nobody.
    if (shortUrlTask_) shortUrlTask_->cancel();
}

void JVShareListView::awakeFromNib() {
    // loadFromNib, applyRouteParameters and showOver all call this method; the flag keeps
    // observers and button targets from being added twice.
    if (awoken_) return;
    awoken_ = true;
    auto& center = pf::NotificationCenter::defaultCenter();
    auto me = self<JVShareListView>();
    center.addObserver(pf::Action(me, &JVShareListView::notificationWithOnResp), kNotificationOfWeixinOnResp);
    center.addObserver(pf::Action(me, &JVShareListView::notificationWithQQShareCallBack),
                       kNotificationOfShareToQQCallBack);
    OpenApiServices::sharedInstance();  // both messengers registered before the first share

    // Every target button goes to showShareWriteBoard, which tells them apart by the sender's tag.
    for (int i = 0; i < 9; ++i)
        targetButton(kSlots[i].tag)
            ->addTarget(pf::Action(me, &JVShareListView::showShareWriteBoard), pf::Control::TouchUpInside);
    // The QQ zone target is shown but disabled, so a tap never reaches its case in
    // showShareWriteBoard.
    targetButton(QZone)->setEnabled(false);
    auto& theme = themeManager();
    for (int64_t tag = kFirstCaptionTag; tag < kFirstCaptionTag + 9; ++tag) {
        if (auto label = std::dynamic_pointer_cast<pf::Label>(buttonView_->viewWithTag(tag))) {
            label->setFont(theme.getFontWithIdentifier("kPageSharePopSize"));
            label->setTextColor(theme.getColorDicWithKey("kPageSharePopColor"));
        }
    }

    setBackgroundColor(pf::Color::black().withAlpha(0.5f));
    bgviewOfActionSheet_->setImage(CustomDir::imageWithFileName("customActionSheetBg", pf::EdgeInsets{50, 10, 50, 10}));
    closeButton_->setBackgroundImage(CustomDir::imageWithFileName("systemBottonBalck", pf::EdgeInsets{10, 10, 10, 10}),
                                     pf::Control::StateNormal);
    copybtn_->setBackgroundImage(CustomDir::imageWithFileName("systemBottonWhite", pf::EdgeInsets{10, 10, 10, 10}),
                                 pf::Control::StateNormal);
    copybtn_->addTarget(pf::Action(me, &JVShareListView::copyUrl), pf::Control::TouchUpInside);
    closeButton_->addTarget(pf::Action(me, &JVShareListView::close), pf::Control::TouchUpInside);
}

void JVShareListView::layoutSubviews() {}

pf::Ref<pf::Button> JVShareListView::targetButton(int64_t tag) const {
    // Looks only at direct children of the grid view, so a button removed for the DIY card layout
    // gives nullptr.
    for (const auto& view : buttonsView_->subviews())
        if (view->tag() == tag)
            if (auto button = std::dynamic_pointer_cast<pf::Button>(view)) return button;
    return nullptr;
}

// ---- Showing ----

void JVShareListView::applyRouteParameters(const pf::Dictionary& p) {
    awakeFromNib();  // made by name, the board sets itself up here
    // Only keys present in the parameters overwrite a field; absent keys leave earlier values in
    // place.
    auto text = [&](const char* key, std::string& field) {
        if (p.has(key)) field = p[key].stringValue();
    };
    text("sourceId", sourceId);
    text("sourceName", sourceName);
    text("newsId", newsId);
    text("newsName", newsName);
    text("newsFullUrl", newsFullUrl);
    text("imageUrl", imageUrl);
    text("shareTitle", shareTitle);
    text("shareContent", shareContent);
    text("cardTitle", cardTitle);
    text("cardDes", cardDes);
    if (p.has("shareType")) shareType = int32_t(p["shareType"].longLongValue());
    if (p.has("image")) image = p["image"].as<pf::Image>();
    // aImage and oImage go into the views the board held before this call. An aImageView or
    // oImageView in the same parameters replaces those views afterwards.
    if (p.has("aImage")) aImageView_->setImage(p["aImage"].as<pf::Image>());
    if (p.has("oImage")) oImageView_->setImage(p["oImage"].as<pf::Image>());
    // A caller that loads the pictures itself hands its image views: what they show when a
    // target is chosen counts, also a picture that arrived after the board opened.
    if (auto view = p["aImageView"].as<pf::ImageView>()) aImageView_ = view;
    if (auto view = p["oImageView"].as<pf::ImageView>()) oImageView_ = view;
    if (p.has("delegate")) {
        auto object = p["delegate"].asObject();
        // An object that is not a JVShareListViewDelegate sets a null delegate.
        setDelegate(std::dynamic_pointer_cast<JVShareListViewDelegate>(object));
    }
}

void JVShareListView::showOver(const pf::Ref<pf::ViewController>& from) {
    PF_CHECK_MAIN_THREAD();
    awakeFromNib();
    // Without a presenting screen, or below without a window, nothing is shown and no short URL is
    // fetched.
    if (!from) return;
    auto nav = from->navigationController();
    // The owner is the navigation controller when there is one, so composers and the binding
    // screen are presented from the whole stack.
    setOwnerContoller(nav ? pf::Ref<pf::ViewController>(nav) : from);
    auto window = from->view()->window();
    if (!window) return;
    if (superview().get() != window.get()) {
        setFrame(window->bounds());
        window->addSubview(self<JVShareListView>());
    } else {
        // A kept board may have been covered since its last show (a screen presented and
        // dismissed puts its view back on top): it comes to the front again.
        window->bringSubviewToFront(self<JVShareListView>());
    }
    // The short URL is fetched once per board, for an info or a discussion.
    if (!shortUrlStarted_ && shareType != DiyCard && !newsId.empty()) {
        // The flag is set before the request, so later shows of the same board do not fetch again.
        // A DIY card or an empty news id never fetches here.
        shortUrlStarted_ = true;
        loadShortUrlWithNewsId(newsId);
    }
    showShareBoard();
}

void JVShareListView::showShareBoard() {
    // This runs first because the DIY layout changes the panel's height, which the slide below
    // depends on.
    applyDiyCardLayout();
    setBackgroundColor(pf::Color::clear());
    setHidden(false);
    auto frame = buttonView_->frame();
    // Example: with a board 568 high and a panel H high, the panel starts at y 568 and animates to
    // 568 - H, putting its bottom on the board's bottom.
    frame.origin.y = bounds().size.height;
    buttonView_->setFrame(frame);
    setBackgroundColor(pf::Color::black().withAlpha(0.5f));
    auto me = self<JVShareListView>();
    pf::View::animate(kAnimationDuration, [me] {
        auto f = me->buttonView_->frame();
        f.origin.y = me->bounds().size.height - f.size.height;
        me->buttonView_->setFrame(f);
    });
}

void JVShareListView::applyDiyCardLayout() {
    // Runs only for DIY cards, and only once: after the first run the copy button has no
    // superview.
    if (shareType != DiyCard || !copybtn_->superview()) return;
    copybtn_->removeFromSuperview();
    for (int64_t tag : {Renren, Mail, SMS})
        if (auto button = targetButton(tag)) button->removeFromSuperview();
    // Tags 26 to 28 are the captions of Renren, Mail and SMS (kFirstCaptionTag + 6 to 8).
    for (int64_t tag : {26, 27, 28})
        if (auto label = buttonsView_->viewWithTag(tag)) label->removeFromSuperview();
    auto inner = buttonsView_->frame();
    inner.origin.y = 0;
    // The grid loses its third row and moves to the top of the panel.
    inner.size.height -= kRowHeight;
    buttonsView_->setFrame(inner);
    auto panel = buttonView_->frame();
    panel.origin.y = bounds().size.height;
    // The panel loses the third row and the copy button's block. Its y is set below the board
    // again for the slide-in.
    panel.size.height -= kRowHeight + kCopyButtonBlock;
    buttonView_->setFrame(panel);
    bgviewOfActionSheet_->setFrame(buttonView_->bounds());
}

void JVShareListView::closeShareBoard() {
    auto me = self<JVShareListView>();
    pf::View::animate(
        kAnimationDuration,
        [me] {
            me->setBackgroundColor(pf::Color::black().withAlpha(0));
            auto f = me->buttonView_->frame();
            auto window = me->window();
            // Slides the panel below the window's bottom when the board is in a window, otherwise
            // below its own bounds, while the dimming fades.
            f.origin.y = window ? window->bounds().size.height : me->bounds().size.height;
            me->buttonView_->setFrame(f);
        },
        [me](bool) { me->setHidden(true); });
}

void JVShareListView::close(pf::Ref<pf::Object>) { closeShareBoard(); }

void JVShareListView::customDiyCards(const std::string& title, const std::string& des) {
    cardTitle = title;
    cardDes = des;
}

// ---- Short URL ----

void JVShareListView::loadShortUrlWithNewsId(const std::string& infoId) {
    // A count of 0 (never asked, or reset by showSnsWriter) becomes 1. A nonzero count is kept, so
    // retries continue from it.
    if (requestCount_ == 0) requestCount_ = 1;
    newsId = infoId;
    std::printf("第%d次请求短链接\n", requestCount_);
    // This platform number is sent with the request and is also the key under which the reply's
    // data holds the short URL.
    shortUrlPlatform_ = 1;
    requestShortUrl();
}

void JVShareListView::requestShortUrl() {
    // Cancels any outstanding request first, so only the newest one can answer.
    if (shortUrlTask_) dataEngine().cancelTask(shortUrlTask_);
    const auto productId = pf::Bundle::main().objectForInfoDictionaryKey("ShareAppIdentifier").stringValue();
    shortUrlTask_ = dataEngine().requestInfoShortUrlWithId(
        newsId, shortUrlPlatform_, productId, pf::Action(self<JVShareListView>(), &JVShareListView::didLoadShortUrl),
        {});
    lifetime_.add(shortUrlTask_);
}

void JVShareListView::didLoadShortUrl(pf::Ref<ZVTaskResult> result) {
    if (!result || result->isProgress()) return;
    bool done = false;
    if (result->isSuccess()) {
        // Example: with shortUrlPlatform_ 1 the URL is read from data["data"]["1"]. An empty value
        // counts as no answer and is retried.
        const auto url = result->data()["data"][std::to_string(shortUrlPlatform_)].stringValue();
        if (!url.empty()) {
            shortUrl_ = url;
            done = true;
            // A compose screen that is already open gets the URL added to its text.
            if (shareToSNSVC_) shareToSNSVC_->appendShorUrl(url);
            std::printf("短链地址:%s\n", url.c_str());
            // An SMS that was waiting behind showMessageWriter's loading HUD now continues with
            // the URL.
            if (pendingSms_ == kPendingSms) {
                ZVSimpleHUD::hideAnimated(true);
                showMessageWriter();
            }
        }
    } else if (result->error() && result->error()->code() == kNoShortUrlCode) {
        done = true;
    }
    if (shortUrlTask_) dataEngine().cancelTask(shortUrlTask_);
    shortUrlTask_ = nullptr;
    if (done) return;
    // Retries: a count of 1 becomes 2, then 3, each with a new request. At 3 no further request
    // follows, so one cycle asks at most three times.
    if (requestCount_ <= 2) {
        ++requestCount_;
        std::printf("第%d次请求短链接\n", requestCount_);
        requestShortUrl();
    }
    // Once the count reaches kMaxShortUrlRequests, an open compose screen is told it must exit.
    // showSnsWriter starts a new cycle if the URL is still unusable.
    if (requestCount_ >= kMaxShortUrlRequests) {
        if (shareToSNSVC_) shareToSNSVC_->setMustExit(true);
        std::printf("到达最大短链请求次数\n");
    }
}

// ---- Targets ----

void JVShareListView::showShareWriteBoard(pf::Ref<pf::Object> sender) {
    auto view = std::dynamic_pointer_cast<pf::View>(sender);
    if (!view) return;
    const int64_t tag = view->tag();
    const int64_t length = pf::text::utf16Length(shareContent);
    // Lengths count UTF-16 units. For SMS, 26 units or more become the first 20 plus "..." (30
    // units give 23). Other targets keep up to 50 units and cut longer text to 50 plus "...".
    if (tag == SMS) shortedContent_ = length >= 26 ? prefixUnits(shareContent, 20) + "..." : shareContent;
    else shortedContent_ = length < 51 ? shareContent : prefixUnits(shareContent, 50) + "...";
    switch (tag) {
        // WeChat moments is scene 1 and chat is scene 0. Sina, Tencent, Renren and QQ zone are
        // platform ids 1, 2, 5 and 9.
        case WeixinTimeline: shareToWX(1); break;
        case Sina: showSnsWriter(1, true); break;
        case QZone: showSnsWriter(9, true); break;
        case Tencent: showSnsWriter(2, true); break;
        case Renren: showSnsWriter(5, true); break;
        case WeixinSession: shareToWX(0); break;
        case Mail: showEmailWriter(); break;
        case SMS: showMessageWriter(); break;
        case QQ: shareToQQ(); break;
        default: break;
    }
}

void JVShareListView::showSnsWriterWithDictionary(const pf::Dictionary& d) {
    showSnsWriter(int32_t(d["ptype"].longLongValue()), d["animated"].boolValue());
}

void JVShareListView::showSnsWriter(int32_t platformType, bool animated) {
    // When retries are spent and the short URL is missing or three units long or shorter, the
    // fetch starts over from a count of 0.
    if (requestCount_ >= kMaxShortUrlRequests && (!shortUrl_ || pf::text::utf16Length(*shortUrl_) <= 3)) {
        requestCount_ = 0;
        loadShortUrlWithNewsId(newsId);
    }
    // A null platform is handled like an unauthorised one and leads to the binding screen below.
    auto platform = OpenPlatformFactory::instance().getOpenPlatformInstance(platformType);
    currentPlatform_ = platform;
    auto owner = ownerContoller();
    if (platform && platform->authorized()) {
        // Each writer gets a new compose screen. The board is its delegate and keeps a reference
        // to it so later short URLs can be passed in.
        shareToSNSVC_ = pf::make<JVShareToSNSViewController>();
        shareToSNSVC_->setDelegate(std::static_pointer_cast<JVShareToSNSDelegate>(self<JVShareListView>()));
        auto& vc = *shareToSNSVC_;
        vc.setPlatformType(platformType);
        if (shareType == DiyCard) {
            // Trimmed values are stored back, so the title and description stay trimmed for later
            // shares.
            cardTitle = trimmed(cardTitle);
            cardDes = trimmed(cardDes);
            std::string text;
            if (cardTitle.empty()) text = "这是我在《幻晶奇谭助手》中自制的幻晶卡牌,你也来体验一下吧";
            else if (cardDes.empty())
                text = "这是我在《幻晶奇谭助手》中自制的幻晶卡牌“" + cardTitle + "”, 你也来体验一下吧";
            else
                text = "这是我在《幻晶奇谭助手》中自制的幻晶卡牌“" + cardTitle + "” “" + cardDes + "”,你也来体验一下吧";
            // The DIY card text includes the card title and description when present, followed by
            // the card page URL.
            vc.setPostContent(text + cardPageUrl());
        } else if (shareType == Discussion) {
            vc.setPostContent(shareTitle + " " + shortedContent_);
        } else {
            vc.setPostContent(shareTitle);
        }
        vc.setInfoTitle(newsName);
        vc.setShareBoradType(shareType == DiyCard ? JVShareToSNSViewController::DiyCard
                                                  : JVShareToSNSViewController::Normal);
        // The picture is whatever aImageView_ shows at the moment the target is chosen.
        vc.setPostImg(aImageView_->image());
        vc.setPostImgURL(imageUrl);
        vc.setShortUrl(shortUrl_.value_or(""));
        // If more than two short-URL requests have been made, the compose screen is told it must
        // exit.
        vc.setMustExit(requestCount_ > 2);
        vc.setPostTitle(shareTitle);
        const char* title = "分享";
        switch (platformType) {
            case 0: title = "分享到星港微博"; break;
            case 1: title = "分享到新浪微博"; break;
            case 2: title = "分享到腾讯微博"; break;
            case 5: title = "分享到人人网"; break;
            case 9: title = "分享到QQ空间"; break;
            default: break;
        }
        JV::setCustomTitle(*vc.navigationItem(), title);
        // Renren outside DIY cards, and QQ zone, post the shortened content alone, replacing the
        // text set above.
        if ((platformType == 5 && shareType != DiyCard) || platformType == 9) vc.setPostContent(shortedContent_);
        closeShareBoard();
        if (owner) ZVNavigationBarDecorator::presentInOwnStack(shareToSNSVC_, *owner, animated);
        return;
    }
    // When the platform is not authorised or missing, the board closes and the router opens the
    // binding screen modally. It passes platformType, animated and the board as delegate.
    closeShareBoard();
    // The binding screen belongs to the accounts subsystem; the router opens it by name.
    JVRouter::shared()->openScreen("JVAuthorizeWebViewController",
                                   {{"platformType", platformType},
                                    {"delegate", pf::Value(pf::Ref<pf::Object>(self<JVShareListView>()))},
                                    {"animated", animated}},
                                   owner, JVRouter::Presentation::Modal);
}

void JVShareListView::loginSuccessWithPtype(int32_t platformType) {
    std::printf("login success\n");
    auto me = self<JVShareListView>();
    // Waits 0.5 seconds, then reopens the writer, animated, for the platform that logged in.
    lifetime_.performAfterDelay(0.5, [me, platformType] {
        me->showSnsWriterWithDictionary({{"ptype", platformType}, {"animated", true}});
    });
}

std::string JVShareListView::cardPageUrl() {
    // The base comes from K5_CARD_PAGE_URL or the setting ShareCardPageURL, otherwise the built-in
    // default, with "/hs" appended.
    return pf::Configuration::url("K5_CARD_PAGE_URL", "ShareCardPageURL", "https://game.k5community.example") + "/hs";
}

std::string JVShareListView::outAppName() {
    return pf::Bundle::main().objectForInfoDictionaryKey("OutAppName").stringValue();
}

namespace {

// Text put into the mail's HTML: the content comes from users, so it is escaped.
std::string escapeHTML(const std::string& text) {
    // Escapes byte by byte: "a<b" becomes "a&lt;b", and the bytes of multi-byte UTF-8 characters
    // pass through unchanged.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// Only web addresses become links in the mail.
std::string mailLink(const std::string& url) {
    const auto scheme = pf::Url(url).scheme();
    // Any other scheme gives an empty string, so both the mail's link and its text are empty.
    return scheme == "http" || scheme == "https" ? escapeHTML(url) : std::string();
}

}  // namespace

void JVShareListView::showEmailWriter() {
    const std::string subject = "推荐：" + newsName;
    const std::string link = mailLink(newsFullUrl);
    const std::string body =
        "<div style='font-size:12px'><div style='margin-bottom:10px'>推荐你看看：</div><strong "
        "style='display:block;font-size:16px;margin-bottom:10px'>" +
        escapeHTML(newsName) + "</strong><div style='line-height:1.8em'>" + escapeHTML(shareContent) +
        "</div><br><br>全文：<br><a href='" + link + "'>" + link + "</a><br><br>更多精彩游戏" +
        (shareType == Info ? "资讯" : "讨论") + "尽在：<a href='" + escapeHTML(cardPageUrl()) + "'>" +
        escapeHTML(outAppName()) + "</a><div>";
    // Without a mail account, the subject and body are percent-encoded into a mailto URL. If no
    // application opens it, a HUD says so.
    if (!pf::MailComposeViewController::canSendMail()) {
        const auto& allowed = pf::text::AllowedCharacters::urlQueryValue();
        pf::Url mailto("mailto:?subject=" + pf::text::percentEncode(subject, allowed) +
                       "&body=" + pf::text::percentEncode(body, allowed));
        if (!pf::Application::sharedApplication().openURL(mailto)) showHUD("您的设备不支持发送邮件");
        return;
    }
    auto mail = pf::make<pf::MailComposeViewController>();
    mail->setMailComposeDelegate(
        std::static_pointer_cast<pf::MailComposeViewControllerDelegate>(self<JVShareListView>()));
    mail->setSubject(subject);
    // The picture shown in aImageView_ is attached as a full-quality JPEG.
    if (auto picture = aImageView_->image())
        if (auto jpeg = picture->jpegData(1.0f)) mail->addAttachmentData(*jpeg, "image/jpeg", "emailAttacherImag");
    mail->setMessageBody(body, true);
    mail->setModalPresentationStyle(pf::ViewController::ModalPresentationStyle::FormSheet);
    if (auto owner = ownerContoller()) owner->presentViewController(mail, true);
    closeShareBoard();
}

void JVShareListView::showMessageWriter() {
    // Set first so that, if the short URL is still loading, didLoadShortUrl resumes this method
    // when it arrives.
    pendingSms_ = kPendingSms;
    if (shareType != DiyCard && !shortUrl_) {
        // The HUD context lets hudWasCanceled clear the pending SMS when the user stops waiting.
        ZVSimpleHUD::showProgressWithMessage("正在读取短链接", pf::Value(kLoadingShortUrlContext),
                                             std::static_pointer_cast<ZVSimpleHUDDelegate>(self<JVShareListView>()));
        return;
    }
    if (!pf::MessageComposeViewController::canSendText()) {
        showHUD("设备不支持发短信");
        return;
    }
    const std::string app = outAppName();
    const std::string url = shortUrl_.value_or("");
    std::string body;
    // Info sends the title and short URL, a DIY card the shortened content only, and a discussion
    // the title, shortened content and short URL. Each body ends with the app name.
    if (shareType == Info) body = "推荐：" + newsName + " " + url + " (分享自应用：" + app + ")";
    else if (shareType == DiyCard) body = "推荐:" + shortedContent_ + " (分享自应用：" + app + ")";
    else body = "推荐" + newsName + ":" + shortedContent_ + " " + url + " (分享自应用：" + app + ")";
    auto sms = pf::make<pf::MessageComposeViewController>();
    sms->setBody(body);
    sms->setMessageComposeDelegate(
        std::static_pointer_cast<pf::MessageComposeViewControllerDelegate>(self<JVShareListView>()));
    if (auto top = sms->topViewController()) top->setTitle("短讯分享");
    if (auto owner = ownerContoller()) owner->presentViewController(sms, true);
    closeShareBoard();
    // Cleared once the composer is up, so a later short-URL answer does not open a second
    // composer.
    pendingSms_ = 0;
}

std::string JVShareListView::nextTransaction() {
    // Ids look like "board-<this pointer in hex>-<counter>". Each one is recorded, so only answers
    // to messages this board sent are accepted.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "board-%" PRIxPTR "-%" PRId64, reinterpret_cast<uintptr_t>(this),
                  ++transactionCounter_);
    sentTransactions_.insert(buffer);
    return buffer;
}

bool JVShareListView::takeTransaction(const std::string& transaction) {
    // Returns true once per id. The id is removed, so a repeated answer is ignored.
    return sentTransactions_.erase(transaction) > 0;
}

void JVShareListView::shareToWX(int32_t scene) {
    auto& wx = OpenApiServices::sharedInstance().weixin();
    // WeChat checks run in order: installed, API supported, then a link for everything but DIY
    // cards. Each failure only shows a HUD.
    if (!wx.isInstalled()) return showHUD("没有安装微信");
    if (!wx.isApiSupported()) return showHUD("你的微信版本不支持分享");
    if (shareType != DiyCard && newsFullUrl.empty()) return showHUD("没有链接");
    wxScene_ = scene;
    MessengerMessage message;
    message.title = shareTitle;
    message.description = sourceName;
    message.scene = scene;
    auto picture = oImageView_->image();
    // With a picture, the thumbnail is a 120 by 120 JPEG at quality 0.5. Without one, only moments
    // falls back to the bundled icon.
    if (picture) {
        if (auto thumb = picture->scaledToSize({120, 120})->jpegData(0.5f)) message.thumbData = *thumb;
    } else if (scene == 1) {
        if (auto icon = CustomDir::imageWithFileName("icon4wechat"))
            if (auto jpeg = icon->jpegData(1.0f)) message.thumbData = *jpeg;
    }
    // Non-DIY shares send the web page. A DIY card sends its picture, or no media at all when
    // there is none.
    if (shareType != DiyCard) {
        message.media = MessengerMessage::Media::WebPage;
        message.webpageUrl = newsFullUrl;
    } else if (picture) {
        message.media = MessengerMessage::Media::Image;
        if (auto data = picture->jpegData(0.5f)) message.imageData = *data;
        // The size checks only log; the message is sent anyway.
        if (message.imageData.size() >= 11 * 1024 * 1024) ZVLogError("原图的大小~~~~~~~~~.,超过10M,导致微信分享失败");
        pf::Ref<const pf::Image> preview = picture->aspectFit({320, 568});
        // The preview fits within 320 by 568 but is never wider than the original. It is
        // re-encoded at quality 0.3 as the thumbnail.
        if (preview->size().width > picture->size().width) preview = picture;
        if (auto data = preview->jpegData(0.3f)) message.thumbData = *data;
        if (message.thumbData.size() >= 33 * 1024)
            std::printf("预览图大小~~~~~~···%d k,超过32k,导致微信分享失败\n", int(message.thumbData.size() / 1024));
    } else {
        ZVLogError("自制卡牌Image 为空");
    }
    message.transaction = nextTransaction();
    // A return of 0 means the messenger took the message. On any other value the id is taken back,
    // so a late answer is not recorded.
    if (wx.send(message) == 0) {
        closeShareBoard();
    } else {
        takeTransaction(message.transaction);
        showHUD("发送失败");
    }
}

void JVShareListView::shareToQQ() {
    auto& qq = OpenApiServices::sharedInstance().qq();
    // Unlike WeChat, the link is checked before the QQ installation and version.
    if (shareType != DiyCard && newsFullUrl.empty()) return showHUD("没有链接");
    if (!qq.isInstalled()) return showHUD("没有安装QQ");
    if (!qq.isApiSupported()) return showHUD("你的QQ版本太低");
    MessengerMessage message;
    auto picture = oImageView_->image();
    if (picture) {
        if (auto thumb = picture->scaledToSize({120, 120})->jpegData(0.5f)) message.thumbData = *thumb;
        // For DIY cards, the preview thumbnail set below replaces the 120 by 120 one.
        if (shareType == DiyCard) {
            message.media = MessengerMessage::Media::Image;
            if (auto data = picture->jpegData(0.5f)) message.imageData = *data;
            if (message.imageData.size() >= 6 * 1024 * 1024)
                ZVLogError("原图的大小~~~~~~~~~...%d M,超过5M,导致QQ分享失败", int(message.imageData.size() >> 20));
            pf::Ref<const pf::Image> preview = picture->aspectFit({320, 568});
            if (preview->size().width > picture->size().width) preview = picture;
            if (auto data = preview->jpegData(0.3f)) message.thumbData = *data;
            if (message.thumbData.size() >= 2 * 1024 * 1024)
                ZVLogError("预览图的大小~~~~~~~~~...%d M,超过1M,导致QQ分享失败", int(message.thumbData.size() >> 20));
        }
    }
    if (shareType != DiyCard) {
        message.media = MessengerMessage::Media::WebPage;
        message.webpageUrl = newsFullUrl;
        message.title = shareTitle;
        message.description = sourceName;
        if (!picture) message.previewImageUrl = imageUrl;
    }
    message.transaction = nextTransaction();
    if (qq.send(message) == 0) {
        closeShareBoard();
    } else {
        takeTransaction(message.transaction);
        showHUD("发送不成功");
    }
}

void JVShareListView::copyUrl() {
    pf::Pasteboard::generalPasteboard().setString(newsFullUrl);
    showHUD("复制成功");
    closeShareBoard();
}

// ---- Results ----

void JVShareListView::shareFinishWithIsSuccess(bool success, int32_t platformType) {
    // The compose screen reports QQ zone as its platform id 9; the statistics call it 3. The
    // board's own WeChat moments result also carries 9 but comes through its own path.
    recordResult(success, platformType, platformType == 9 ? 3 : platformType);
}

// Statistics go to the news or DIY card log depending on shareType. Only a success closes the
// board, shows a HUD and tells the delegate, which receives platformType rather than statType.
void JVShareListView::recordResult(bool success, int32_t platformType, int32_t statType) {
    auto& stat = JovaStatManager::sharedInstance();
    if (shareType != DiyCard) stat.logNewsSNSShare(sourceId, sourceName, newsId, newsName, statType, success);
    else stat.logDIYCardShare(statType, success);
    if (!success) return;
    close();
    showHUD("分享成功");
    if (auto d = delegate()) d->shareFinishWithIsSuccess(true, platformType);
}

void JVShareListView::mailComposeControllerDidFinish(pf::MailComposeViewController& controller,
                                                     pf::MailComposeResult result, const std::optional<pf::Error>&) {
    // A failed mail leaves the composer open; any other result dismisses it, and only Sent counts
    // as success.
    switch (result) {
        case pf::MailComposeResult::Sent:
            recordResult(true, kMail, kMail);
            controller.dismissViewController(true);
            break;
        case pf::MailComposeResult::Failed:
            recordResult(false, kMail, kMail);
            ZVSimpleHUD::showWithTitle("分享失败", "请稍后再试");
            break;
        default:
            recordResult(false, kMail, kMail);
            controller.dismissViewController(true);
            break;
    }
}

void JVShareListView::messageComposeViewControllerDidFinish(pf::MessageComposeViewController& controller,
                                                            pf::MessageComposeResult result) {
    // Works as for mail: a failure leaves the composer up, any other result dismisses it, and only
    // Sent counts as success.
    switch (result) {
        case pf::MessageComposeResult::Sent:
            recordResult(true, kSms, kSms);
            controller.dismissViewController(true);
            break;
        case pf::MessageComposeResult::Failed:
            recordResult(false, kSms, kSms);
            ZVSimpleHUD::showWithTitle("分享失败", "请稍后再试");
            break;
        default:
            recordResult(false, kSms, kSms);
            controller.dismissViewController(true);
            break;
    }
}

void JVShareListView::notificationWithOnResp(const pf::Notification& notification) {
    auto resp = notification.userInfo()[kKeyOfWeixinResp].as<MessengerResponse>();
    // Answers with a transaction this board did not send are ignored, so several boards can listen
    // at once.
    if (!resp || !takeTransaction(resp->transaction)) return;
    if (wxScene_ != 0 && wxScene_ != 1) {
        ZVLogError("分享平台设置错误");
        return;
    }
    const int32_t type = wxScene_ == 1 ? kWeixinMoments : kWeixinChat;
    // errCode 0 records success and -2 records nothing. Any other code records a failure and shows
    // a HUD.
    if (resp->errCode == 0) {
        recordResult(true, type, type);
    } else if (resp->errCode != -2) {
        recordResult(false, type, type);
        ZVSimpleHUD::showWithTitle("分享失败", "请稍后再试");
    }
}

void JVShareListView::notificationWithQQShareCallBack(const pf::Notification& notification) {
    auto message = notification.userInfo()[kKeyOfQQResponse].as<MessengerResponse>();
    if (!message || !takeTransaction(message->transaction)) return;
    // The code arrives as decimal text; text that is not a number parses as 0 and counts as
    // success.
    const auto code = int32_t(std::strtol(message->errorText.c_str(), nullptr, 10));
    // A code of -4 records nothing and shows nothing.
    if (code == -4) return;
    if (code != 0) ZVSimpleHUD::showWithTitle("分享失败", message->errorDescription);
    recordResult(code == 0, kQQ, kQQ);
}

void JVShareListView::hudWasCanceled(const pf::Value& context) {
    ZVSimpleHUD::hideAnimated(true);
    if (context.stringValue() == kLoadingShortUrlContext) pendingSms_ = 0;
}
