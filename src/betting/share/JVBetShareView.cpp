/*
 * Builds and runs the share sheet for a bet or a leaderboard rank. A factory loads the card's
 * views, fills in the texts for the share type, and composes the picture on a background queue;
 * the result comes back on the main queue and is stored under imageMutex_. The user toggles
 * authorized platforms into shareDocks_, and share() posts to each one. The platforms report
 * through onOPSuccess and onOPError. Once finishCount_ reaches the dock count, opShareFinised may
 * request reward points and then, on success, slides the card out. Rank pictures first wait for
 * the user's avatar to download and decode.
 */
#include "betting/share/JVBetShareView.h"

#include <algorithm>

#include "Quantaflow/JovaStatManager.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "betting/BettingAccess.h"
#include "model/JVUser.h"
#include "pf/foundation/Text.h"
#include "pf/graphics/AttributedString.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/TextLayout.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/runtime/Reachability.h"
#include "pf/ui/Keyboard.h"
#include "pf/ui/Screen.h"
#include "pf/ui/TapGestureRecognizer.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "share/OpenPlatform/OpenPlatformTitledShare.h"
#include "ui/RemoteImage.h"
#include "ui/ThemeManager.h"

namespace {

// Card size in points. loadSheet centers the card in the sheet and pins its top to 0 when the
// sheet is shorter than 500.
constexpr float kCardWidth = 290, kCardHeight = 500;
// Color of the bold highlighted parts in setDescription.
const pf::Color kHighlight = pf::Color::rgb(209, 49, 49);

// Puts the download page URL between the lead-in and the closing phrase, so each text built this
// way carries the link.
std::string withDownload(const char* head, const std::string& tail) {
    return head + BettingAccess::downloadPageUrl() + tail;
}

}  // namespace

// ---- Texts and pictures ----------------------------------------------------------------------------------

JVBetShareView::Texts JVBetShareView::textsForType(uint32_t type, int32_t rank, const std::string& choose,
                                                   int64_t points) {
    Texts t;
    const std::string tail = "，一起来爽一把吧！";
    // kBetWithoutTexts and any other unlisted type reach default and keep all three texts empty.
    switch (type) {
        case kBet:
            // With no picked team, the bet text leaves out the team and qqText falls back to a
            // fixed shorter line.
            if (!choose.empty()) {
                t.text = withDownload(
                    pf::format(
                        "我在#幻晶奇谭助手#发现了新鲜刺激的电竞竞猜，还可以赢大奖，我看好%s，并下注%lld积分。快下载",
                        choose.c_str(), (long long)points)
                        .c_str(),
                    tail);
                t.qqText = withDownload(
                    pf::format("我在#幻晶奇谭助手#参与电竞竞猜，看好%s队。快下载", choose.c_str()).c_str(), tail);
            } else {
                t.text = withDownload(
                    pf::format("我在#幻晶奇谭助手#发现了新鲜刺激的电竞竞猜，还可以赢大奖，并下注%lld积分。快下载",
                               (long long)points)
                        .c_str(),
                    tail);
                t.qqText = withDownload("我在#幻晶奇谭助手#参与电竞竞猜，还可以赢大奖。快下载", tail);
            }
            // Only the bet case and the three board cases set a description; kFriendsRank leaves
            // it empty.
            t.description = "每日首次成功分享投注将获得30积分";
            break;
        case kFriendsRank:
            t.text = withDownload(
                pf::format("我在#幻晶奇谭助手#和电竞名人一起玩竞猜，赢大奖。上周战绩不错，荣登好友排行榜第%d名。快下载",
                           rank)
                    .c_str(),
                "，跟我一起切磋吧！");
            t.qqText =
                withDownload(pf::format("我上周荣登电竞竞猜好友排行榜第%d名。快下载#幻晶奇谭助手#", rank).c_str(),
                             "，跟我一起切磋吧！");
            break;
        case kTotalRank:
        case kWeeklyRank:
        case kSpendingRank: {
            // board names the board in both share texts and shortBoard names it in the
            // description; for kSpendingRank the two are the same.
            const char* board = type == kTotalRank ? "总积分榜" : (type == kWeeklyRank ? "周高手榜" : "挥霍榜");
            const char* shortBoard = type == kTotalRank ? "积分总榜" : (type == kWeeklyRank ? "高手榜" : "挥霍榜");
            t.text = withDownload(
                pf::format("我在#幻晶奇谭助手#的电竞竞猜荣登%s第%d名，尽显风范，万众膜拜。快下载", board, rank).c_str(),
                "，一起来试试吧！");
            t.qqText = withDownload(pf::format("我上周荣登电竞竞猜%s第%d名,快下载#幻晶奇谭助手#", board, rank).c_str(),
                                    "，一起来试试吧！");
            t.description = pf::format("恭喜你在%s排行第%d, 分享获50积分", shortBoard, rank);
            break;
        }
        default: break;
    }
    return t;
}

// Gives the reward type that opShareFinised sends. Both bet types give 6. The board range
// kTotalRank..kSpendingRank, which includes kWeeklyRank, gives 7. Anything else gives 0, which
// opShareFinised treats as no points request.
int32_t JVBetShareView::rewardTypeForShareType(uint32_t type) {
    if (type == kBet || type == kBetWithoutTexts) return 6;
    if (type >= kTotalRank && type <= kSpendingRank) return 7;
    return 0;
}

pf::Ref<pf::Image> JVBetShareView::betShareImage(const BetPictureParts& parts, const std::string& matchName,
                                                 const std::string& hostTeam, const std::string& awayTeam,
                                                 const std::string& choose, int64_t points, float scale) {
    // The background's size sets the canvas, so a missing or zero-sized background gives no
    // picture.
    pf::Size size = parts.background ? parts.background->size() : pf::Size{0, 0};
    if (size.width <= 0 || size.height <= 0) return nullptr;
    auto ctx = pf::GraphicsContext::imageContext(size, scale, false);
    // save/restore keeps the shadows on the match and team names only; the stamp and the stake are
    // drawn without shadow.
    ctx->save();
    ctx->drawImage(parts.background, pf::Rect(0, 0, size.width, size.height));
    ctx->setShadow({0, 1}, 0, pf::Color::rgb(0, 0, 0, 0.75f));
    const pf::Color white = pf::Color::white();
    pf::TextLayout::drawString(*ctx, matchName, pf::Font::boldSystemFont(13), white, pf::Rect(5, 14, 160, 20),
                               pf::LineBreakMode::TruncateTail, pf::TextAlignment::Left);
    ctx->setShadow({0, 2}, 0, pf::Color::rgb(0, 0, 0, 0.75f));
    pf::TextLayout::drawString(*ctx, hostTeam, pf::Font::boldSystemFont(15), white, pf::Rect(25, 113, 115, 26),
                               pf::LineBreakMode::TruncateTail, pf::TextAlignment::Right);
    pf::TextLayout::drawString(*ctx, awayTeam, pf::Font::boldSystemFont(15), white, pf::Rect(180, 113, 115, 26),
                               pf::LineBreakMode::TruncateTail, pf::TextAlignment::Left);
    ctx->restore();
    const std::string stake = pf::format("%lld", (long long)points);
    const pf::Color red = pf::Color::rgb(230, 23, 23);
    const float B = size.width;
    // A pick equal to hostTeam puts the stamp at the left edge. One equal to awayTeam (and not the
    // host) puts it at the right. Any other pick, such as a draw, uses tieStamp on the right.
    bool host = choose == hostTeam, away = !host && choose == awayTeam;
    pf::Ref<const pf::Image> stamp = host || away ? parts.stamp : parts.tieStamp;
    const float S = stamp ? stamp->size().width : 0;
    // Example: with a background 320 wide and a stamp 100 wide on an away pick, the stamp sits at
    // x 225 (320 - 100 + 5) and the stake box at x 235 with width 80.
    pf::Point at = host ? pf::Point{-5, 50} : pf::Point{B - S + 5, 50};
    if (stamp) ctx->drawImage(stamp, pf::Rect(at.x, at.y, stamp->size().width, stamp->size().height));
    pf::Rect stakeRect = host ? pf::Rect(5, 88, S - 20, 20) : pf::Rect(B - S + 15, 88, S - 20, 20);
    pf::TextLayout::drawString(*ctx, stake, pf::Font::boldSystemFont(12), red, stakeRect,
                               pf::LineBreakMode::TruncateTail, pf::TextAlignment::Center);
    return pf::GraphicsContext::takeImage(std::move(ctx));
}

pf::Ref<pf::Image> JVBetShareView::rankImage(const RankPictureParts& parts, int32_t rank, float scale) {
    pf::Size size = parts.background ? parts.background->size() : pf::Size{0, 0};
    if (size.width <= 0 || size.height <= 0) return nullptr;
    const float B = size.width;
    auto ctx = pf::GraphicsContext::imageContext(size, scale, false);
    // Layers in drawing order: the background, the avatar frame centered at y 25, the avatar at y
    // 27 inside it, the banner on top at y 0, and then the two texts.
    ctx->drawImage(parts.background, pf::Rect(0, 0, B, size.height));
    if (parts.avatarFrame) {
        pf::Size f = parts.avatarFrame->size();
        ctx->drawImage(parts.avatarFrame, pf::Rect((B - f.width) / 2, 25, f.width, f.height));
    }
    // roundCornerImage aspect-fills the avatar into a kRankAvatarSide square and clips radius-2
    // corners before it is centered.
    if (parts.avatar)
        if (auto rounded = roundCornerImage(parts.avatar, 2, {kRankAvatarSide, kRankAvatarSide}, scale))
            ctx->drawImage(rounded, pf::Rect((B - kRankAvatarSide) / 2, 27, kRankAvatarSide, kRankAvatarSide));
    if (parts.banner) {
        pf::Size b = parts.banner->size();
        ctx->drawImage(parts.banner, pf::Rect((B - b.width) / 2, 0, b.width, b.height));
    }
    ctx->save();
    ctx->setShadow({0, 1}, 0, pf::Color::rgb(0, 0, 0, 0.75f));
    // The rank line is centered in a 200-wide box at y 140; for example, a background 300 wide
    // puts the box at x 50.
    pf::TextLayout::drawString(*ctx, pf::format("荣登第%d名", rank), pf::Font::boldSystemFont(12), pf::Color::white(),
                               pf::Rect((B - 200) / 2, 140, 200, 20), pf::LineBreakMode::TruncateTail,
                               pf::TextAlignment::Center);
    ctx->restore();
    // The nickname is drawn after restore(), so it has no shadow.
    pf::TextLayout::drawString(*ctx, parts.nickname, pf::Font::boldSystemFont(10), pf::Color::white(),
                               pf::Rect((B - 200) / 2, 8, 200, 20), pf::LineBreakMode::TruncateTail,
                               pf::TextAlignment::Center);
    return pf::GraphicsContext::takeImage(std::move(ctx));
}

pf::Ref<pf::Image> JVBetShareView::imageWithQR(const pf::Ref<const pf::Image>& image,
                                               const pf::Ref<const pf::Image>& qr, float W, float scale) {
    // Stacks image above qr, both scaled to width W with their aspect kept. A missing image, or
    // one of zero width, gives null; a missing qr leaves only the scaled image.
    if (!image || image->size().width <= 0) return nullptr;
    float h1 = W * image->size().height / image->size().width;
    // Example: W 320 with a 640x960 image gives h1 480, and a 640x200 qr adds h2 100, for a
    // 320x580 canvas.
    float h2 = qr && qr->size().width > 0 ? W * qr->size().height / qr->size().width : 0;
    auto ctx = pf::GraphicsContext::imageContext({W, h1 + h2}, scale, false);
    ctx->drawImage(image, pf::Rect(0, 0, W, h1));
    if (qr) ctx->drawImage(qr, pf::Rect(0, h1, W, h2));
    return pf::GraphicsContext::takeImage(std::move(ctx));
}

pf::Ref<pf::Image> JVBetShareView::imageFillSize(const pf::Ref<const pf::Image>& image, pf::Size fill) {
    if (!image) return nullptr;
    pf::Size s = image->size();
    // A zero-sized source is returned as it is, without redrawing.
    if (s.width <= 0 || s.height <= 0) return std::const_pointer_cast<pf::Image>(image);
    // Aspect-fill: the larger ratio makes the image cover fill, centered, and the canvas crops the
    // overflow. For example, 100x50 into 40x40 gives f = max(0.4, 0.8) = 0.8, drawn 80x40 at x
    // -20.
    float f = std::max(fill.width / s.width, fill.height / s.height);
    // The canvas uses scale 1, whatever the screen scale; roundCornerImage then redraws the result
    // at the caller's scale.
    auto ctx = pf::GraphicsContext::imageContext(fill, 1, false);
    float w = s.width * f, h = s.height * f;
    ctx->drawImage(image, pf::Rect((fill.width - w) / 2, (fill.height - h) / 2, w, h));
    return pf::GraphicsContext::takeImage(std::move(ctx));
}

pf::Ref<pf::Image> JVBetShareView::roundCornerImage(const pf::Ref<const pf::Image>& source, float radius, pf::Size crop,
                                                    float scale) {
    pf::Ref<const pf::Image> image = source;
    // The source is aspect-filled to crop only when both crop sides are positive; otherwise it
    // keeps its own size.
    if (crop.width > 0 && crop.height > 0) image = imageFillSize(image, crop);
    if (!image) return nullptr;
    pf::Size s = image->size();
    auto ctx = pf::GraphicsContext::imageContext(s, scale, false);
    // Straight edges are joined by quadratic curves whose control points are the corners, and
    // clipping to this path before drawing trims the corners; radius 0 gives square corners.
    ctx->beginPath();
    ctx->moveTo({radius, 0});
    ctx->lineTo({s.width - radius, 0});
    ctx->addQuadCurve({s.width, 0}, {s.width, radius});
    ctx->lineTo({s.width, s.height - radius});
    ctx->addQuadCurve({s.width, s.height}, {s.width - radius, s.height});
    ctx->lineTo({radius, s.height});
    ctx->addQuadCurve({0, s.height}, {0, s.height - radius});
    ctx->lineTo({0, radius});
    ctx->addQuadCurve({0, 0}, {radius, 0});
    ctx->closePath();
    ctx->clip();
    ctx->drawImage(image, pf::Rect(0, 0, s.width, s.height));
    return pf::GraphicsContext::takeImage(std::move(ctx));
}

// ---- Loading ---------------------------------------------------------------------------------------------

JVBetShareView::JVBetShareView() : pf::View(pf::Rect(0, 0, 320, 548)) {}

// Releases the platforms' hold on this view as observer and cancels pending posts and the points
// request before the view goes away.
JVBetShareView::~JVBetShareView() { cancelPosts(); }

// Builds the view tree in code at screen width and screen height minus 20, wires each control's
// action to the sheet, and then runs awakeFromNib by hand for the state that depends on platforms
// and theme.
pf::Ref<JVBetShareView> JVBetShareView::loadSheet() {
    auto sheet = pf::make<JVBetShareView>();
    const float W = pf::Screen::main().bounds().size.width, H = pf::Screen::main().bounds().size.height - 20;
    sheet->setFrame(pf::Rect(0, 0, W, H));
    // me is the shared reference that each pf::Action below takes as its target.
    auto me = sheet;
    auto& s = *sheet;

    s.bgView_ = pf::make<pf::View>(pf::Rect(0, 0, W, H));
    s.bgView_->setBackgroundColor(pf::Color::rgb(0, 0, 0, 0.6f));
    s.addSubview(s.bgView_);
    s.scrollView_ = pf::make<pf::ScrollView>(pf::Rect(0, 0, W, H));
    s.scrollView_->setContentSize({W, H});
    s.addSubview(s.scrollView_);
    // Example: a 375x667 screen gives H 647, so the card frame starts at x 42.5 and y 73.5.
    s.contentFrame_ = pf::Rect((W - kCardWidth) / 2, std::max(0.f, (H - kCardHeight) / 2), kCardWidth, kCardHeight);
    s.contentView_ = pf::make<pf::View>(s.contentFrame_);
    s.scrollView_->addSubview(s.contentView_);
    auto& card = *s.contentView_;

    s.bgImageView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, kCardWidth, kCardHeight));
    card.addSubview(s.bgImageView_);
    s.titleLabel_ = pf::make<pf::Label>(pf::Rect(10, 14, 270, 24));
    s.titleLabel_->setTextAlignment(pf::TextAlignment::Center);
    s.titleLabel_->setFont(pf::Font::boldSystemFont(17));
    s.titleLabel_->setTextColor(pf::Color::rgb(51, 51, 51));
    s.descriptionLabel_ = pf::make<pf::Label>(pf::Rect(10, 40, 270, 20));
    s.descriptionLabel_->setTextAlignment(pf::TextAlignment::Center);
    for (const auto& label : {s.titleLabel_, s.descriptionLabel_}) {
        label->setBackgroundColor(pf::Color::clear());
        card.addSubview(label);
    }
    // imageButton_ covers shareImageView_ with the same frame, so a tap on the picture goes to
    // imageButtonPressed.
    s.toShareImageView_ = pf::make<pf::View>(pf::Rect(45, 66, 200, 150));
    s.shareImageView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 200, 150));
    s.shareImageView_->setContentMode(pf::ContentMode::ScaleAspectFit);
    s.toShareImageView_->addSubview(s.shareImageView_);
    s.imageButton_ = pf::make<pf::Button>(pf::Rect(0, 0, 200, 150));
    s.toShareImageView_->addSubview(s.imageButton_);
    card.addSubview(s.toShareImageView_);
    s.loadingIndicator_ = pf::make<pf::ActivityIndicatorView>(pf::ActivityIndicatorView::Style::Gray);
    // Centered on the 200x150 picture area: 45 + 100 - 10 = 135 and 66 + 75 - 10 = 131.
    s.loadingIndicator_->setFrame(pf::Rect(135, 131, 20, 20));
    card.addSubview(s.loadingIndicator_);
    s.shareInfoBg_ = pf::make<pf::ImageView>(pf::Rect(12, 224, 266, 96));
    card.addSubview(s.shareInfoBg_);
    s.textView_ = pf::make<pf::TextView>(pf::Rect(16, 228, 258, 88));
    s.textView_->setFont(pf::Font::systemFont(13));
    s.textView_->setBackgroundColor(pf::Color::clear());
    s.textView_->setClipsToBounds(true);
    card.addSubview(s.textView_);

    s.authorizedView_ = pf::make<pf::View>(pf::Rect(15, 330, 260, 40));
    s.unauthorizedView_ = pf::make<pf::View>(pf::Rect(15, 330, 260, 40));
    const char* names[] = {"腾讯微博", "新浪微博", "QQ空间", "人人网"};
    // actions[i] pairs with names[i]; the loop below relies on the two arrays sharing the same
    // order.
    void (JVBetShareView::*actions[])() = {&JVBetShareView::tencentWBButtonPressed,
                                           &JVBetShareView::sinaWBButtonPressed, &JVBetShareView::qqZoneButtonPressed,
                                           &JVBetShareView::renrenButtonPressed};
    // Each platform gets one button in each row view. Only the authorized row's buttons go into
    // the platform fields, plus the unauthorized row's third button so that awakeFromNib can
    // disable it.
    for (int i = 0; i < 4; ++i) {
        for (int bound = 0; bound < 2; ++bound) {
            // Buttons step 65 pt apart: x 0, 65, 130 and 195, each 60 wide.
            auto button = pf::make<pf::Button>(pf::Rect(65.f * float(i), 4, 60, 32));
            button->setTitle(std::string(names[i]), pf::Control::StateNormal);
            button->titleLabel()->setFont(pf::Font::systemFont(12));
            button->setTitleColor(pf::Color::rgb(120, 120, 120), pf::Control::StateNormal);
            button->setTitleColor(pf::Color::white(), pf::Control::StateSelected);
            button->setTitleColor(pf::Color::rgb(190, 190, 190), pf::Control::StateDisabled);
            button->addTarget(pf::Action(me, actions[i]), pf::Control::TouchUpInside);
            (bound ? s.authorizedView_ : s.unauthorizedView_)->addSubview(button);
            if (bound) {
                (i == 0   ? s.tencentWBButton_
                 : i == 1 ? s.sinaWBButton_
                 : i == 2 ? s.qqZoneButton_
                          : s.renrenButton_) = button;
            } else if (i == 2) {
                s.unauthorizedQZoneButton_ = button;
            }
        }
    }
    // Centered above the unauthorized row's third button, which spans x 130 to 190.
    s.unauthorizedQZoneImageView_ = pf::make<pf::ImageView>(pf::Rect(130 + 20, 0, 20, 4));
    s.unauthorizedView_->addSubview(s.unauthorizedQZoneImageView_);
    card.addSubview(s.authorizedView_);
    card.addSubview(s.unauthorizedView_);

    s.shareBtn_ = pf::make<pf::Button>(pf::Rect(45, 384, 200, 40));
    s.shareBtn_->setTitle(std::string("分享"), pf::Control::StateNormal);
    card.addSubview(s.shareBtn_);
    s.noMindView_ = pf::make<pf::View>(pf::Rect(0, 436, kCardWidth, 40));
    s.noRemindBtn_ = pf::make<pf::Button>(pf::Rect(70, 4, 150, 30));
    s.noRemindBtn_->setTitle(std::string("30天内不再提示"), pf::Control::StateNormal);
    s.noRemindBtn_->titleLabel()->setFont(pf::Font::systemFont(13));
    s.noRemindBtn_->setTitleColor(pf::Color::rgb(120, 120, 120), pf::Control::StateNormal);
    s.noMindView_->addSubview(s.noRemindBtn_);
    card.addSubview(s.noMindView_);
    s.closeBtn_ = pf::make<pf::Button>(pf::Rect(kCardWidth - 34, 6, 28, 28));
    card.addSubview(s.closeBtn_);

    s.closeBtn_->addTarget(pf::Action(me, &JVBetShareView::closeButtonPressed), pf::Control::TouchUpInside);
    s.shareBtn_->addTarget(pf::Action(me, &JVBetShareView::shareButtonPressed), pf::Control::TouchUpInside);
    s.noRemindBtn_->addTarget(pf::Action(me, &JVBetShareView::noRemindButtonPressed), pf::Control::TouchUpInside);
    s.imageButton_->addTarget(pf::Action(me, &JVBetShareView::imageButtonPressed), pf::Control::TouchUpInside);
    // With no nib, this call is what finishes the setup: the platform rows, the theme, the
    // slide-in and the keyboard observer.
    s.awakeFromNib();
    return sheet;
}

void JVBetShareView::awakeFromNib() {
    auto me = self<JVBetShareView>();
    // Room for the four platform buttons, each docked at most once.
    shareDocks_.reserve(4);
    bgView_->addGestureRecognizer(pf::make<pf::TapGestureRecognizer>(pf::Action(me, &JVBetShareView::onSingleTap)));
    // If any platform is authorized, the authorized row shows and each authorized platform starts
    // selected and docked. Otherwise the unauthorized row shows and shareDocks_ stays empty, so
    // the share button prompts the user to pick a platform.
    if (hasAuthorizedPlatform()) {
        authorizedView_->setHidden(false);
        unauthorizedView_->setHidden(true);
        for (int32_t platform : kPlatforms) {
            auto object = OpenPlatformFactory::instance().getOpenPlatformInstance(platform);
            bool on = object && object->authorized();
            platformButton(platform)->setSelected(on);
            if (on) addPlatform(platform);
        }
    } else {
        authorizedView_->setHidden(true);
        unauthorizedView_->setHidden(false);
    }
    if (auto bg = themeManager().themedImageNamed("guess_history_share_bg"))
        bgImageView_->setImage(bg->resizable({30, 0, 29, 0}));
    // The card slides in from the bottom edge.
    pf::Rect start = contentFrame_;
    // The card starts just below the sheet's bottom edge and animates up to contentFrame_.
    start.origin.y = bounds().size.height;
    contentView_->setFrame(start);
    auto card = contentView_;
    pf::Rect target = contentFrame_;
    pf::View::animate(kSlideIn, [card, target] { card->setFrame(target); });
    // The observation is held by lifetime_, so it ends with the sheet.
    lifetime_.observe(pf::Action(me, &JVBetShareView::keyboardFrameDidChange),
                      pf::Keyboard::WillChangeFrameNotification);
    // The platform-9 buttons in both rows end up disabled here, even if the loop above selected
    // and docked platform 9.
    qqZoneButton_->setEnabled(false);
    unauthorizedQZoneButton_->setEnabled(false);
    unauthorizedQZoneImageView_->setImage(themeManager().themedImageNamed("logo_qqspace_disable"));
    configView();
}

void JVBetShareView::configView() {
    closeBtn_->setImage(themeManager().themedImageNamed("guess_history_share_exitBtn"), pf::Control::StateNormal);
    shareInfoBg_->setImage(themeManager().themedImageNamed("guess_history_share_inf_bg"));
    shareBtn_->setBackgroundImage(themeManager().themedImageNamed("button_big"), pf::Control::StateNormal);
    shareBtn_->setTitleColor(themeManager().getColorDicWithKey("kPublicBigButtonTextColor"), pf::Control::StateNormal);
    // The platform buttons get the themed button background only in the selected state.
    for (int32_t platform : kPlatforms)
        platformButton(platform)->setBackgroundImage(themeManager().themedImageNamed("button"),
                                                     pf::Control::StateSelected);
}

pf::Ref<pf::Button> JVBetShareView::platformButton(int32_t platform) const {
    // Maps platform ids to the authorized row's buttons; any other id gives null.
    switch (platform) {
        case 1: return sinaWBButton_;
        case 2: return tencentWBButton_;
        case 5: return renrenButton_;
        case 9: return qqZoneButton_;
        default: return nullptr;
    }
}

void JVBetShareView::shrinkCard() {
    pf::Rect b = contentView_->bounds();
    // Takes 45 pt off the card height and recenters the card in the scroll view. For example, a
    // height of 500 becomes 455, and in a 647-high scroll view y becomes 96.
    contentFrame_ = pf::Rect(0, 0, b.size.width, b.size.height - 45);
    pf::Point c = {scrollView_->pf::View::frame().size.width / 2, scrollView_->pf::View::frame().size.height / 2};
    contentFrame_.origin = {c.x - contentFrame_.size.width / 2, c.y - contentFrame_.size.height / 2};
    contentView_->setFrame(contentFrame_);
}

void JVBetShareView::shortenBackground() {
    pf::Rect f = bgImageView_->frame();
    // Cuts 25 pt from the current height, so each call shortens the background again.
    bgImageView_->setFrame(
        pf::Rect(f.origin.x, f.origin.y, bgImageView_->bounds().size.width, bgImageView_->bounds().size.height - 25));
}

void JVBetShareView::setDescription(const std::string& text, const std::vector<std::string>& highlights) {
    // The base text is 13 pt gray, and the first occurrence of each non-empty highlight becomes
    // bold 16 pt red; highlights that are not found are skipped.
    pf::AttributedString attributed(text, {.font = pf::Font::systemFont(13), .color = pf::Color::rgb(102, 102, 102)});
    for (const std::string& h : highlights) {
        size_t at = text.find(h);
        if (at == std::string::npos || h.empty()) continue;
        // find returns a byte offset into the UTF-8 text, but the range is given in UTF-16 units,
        // so both its start and its length are converted.
        int64_t start = pf::text::utf16Index(text, at);
        attributed.setAttributes(pf::Range(start, pf::text::utf16Length(h)),
                                 {.font = pf::Font::boldSystemFont(16), .color = kHighlight});
    }
    descriptionLabel_->setAttributedText(attributed);
}

pf::Ref<JVBetShareView> JVBetShareView::shareViewWithType(uint32_t type, int32_t rank, const pf::Ref<pf::Image>& image,
                                                          bool willWinPoint) {
    // Factory for the non-bet types. Bet types return right after loading, with the spinner
    // running and no texts or picture. kFriendsRank stacks the given image over the themed QR
    // strip at screen width. The board types fetch the avatar for the rank picture.
    auto sheet = loadSheet();
    sheet->shareType_ = type;
    sheet->loadingIndicator_->startAnimating();
    sheet->toShareImageView_->setHidden(true);
    if (type == kBet || type == kBetWithoutTexts) return sheet;
    // The team and the points only matter to bet texts, so they are passed empty and 0 here.
    Texts texts = textsForType(type, rank, "", 0);
    if (type == kFriendsRank) {
        sheet->titleLabel_->setHidden(true);
        sheet->descriptionLabel_->setHidden(true);
        sheet->shrinkCard();
        sheet->textView_->setText(texts.text);
        sheet->textForQQSNS_ = texts.qqText;
        sheet->noMindView_->setHidden(true);
        sheet->shortenBackground();
        auto qr = sheet->themeManager().themedImageNamed("qr");
        float width = pf::Screen::main().bounds().size.width, scale = pf::Screen::main().scale();
        pf::Ref<const pf::Image> shot = image;
        sheet->composeInBackground([shot, qr, width, scale] { return imageWithQR(shot, qr, width, scale); });
        return sheet;
    }
    if (type >= kTotalRank && type <= kSpendingRank) {
        sheet->titleLabel_->setText("分享得积分");
        sheet->noMindView_->setHidden(true);
        sheet->shortenBackground();
        sheet->textView_->setText(texts.text);
        sheet->textForQQSNS_ = texts.qqText;
        // With points to win, the description shows with the rank and 50 highlighted; without
        // them, both labels hide and the card shrinks.
        if (willWinPoint) {
            sheet->setDescription(texts.description, {std::to_string(rank), "50"});
        } else {
            sheet->titleLabel_->setHidden(true);
            sheet->descriptionLabel_->setHidden(true);
            sheet->shrinkCard();
        }
        // composeRankImage reads rank_ once the avatar download ends.
        sheet->rank_ = rank;
        // The rank picture is composed only when the avatar download ends, whether it succeeds or
        // fails.
        sheet->downloadAvatar();
    }
    return sheet;
}

pf::Ref<JVBetShareView> JVBetShareView::betShareViewWithMatchName(const std::string& matchName,
                                                                  const std::string& hostTeam,
                                                                  const std::string& awayTeam,
                                                                  const std::string& choose, int64_t points,
                                                                  bool showSuccess, bool showWinPoints) {
    auto sheet = loadSheet();
    sheet->shareType_ = kBet;
    sheet->loadingIndicator_->startAnimating();
    sheet->toShareImageView_->setHidden(true);
    // showSuccess keeps the no-remind row and the full background; otherwise the row hides and the
    // background is shortened.
    if (showSuccess) {
        sheet->titleLabel_->setText("投注成功! 分享得积分");
        sheet->noMindView_->setHidden(false);
    } else {
        sheet->titleLabel_->setText("分享得积分");
        sheet->noMindView_->setHidden(true);
        sheet->shortenBackground();
    }
    Texts texts = textsForType(kBet, 0, choose, points);
    sheet->textView_->setText(texts.text);
    sheet->textForQQSNS_ = texts.qqText;
    // With showWinPoints the 30-point description shows with 30 highlighted; otherwise both labels
    // hide and the card shrinks.
    if (showWinPoints) {
        sheet->setDescription(texts.description, {"30"});
    } else {
        sheet->titleLabel_->setHidden(true);
        sheet->descriptionLabel_->setHidden(true);
        sheet->shrinkCard();
    }
    ThemeManager& theme = sheet->themeManager();
    // The theme images and all the texts are read here on the main thread and copied into the
    // block, which is then run on a background queue.
    BetPictureParts parts{theme.themedImageNamed("guess_history_share_pic"),
                          theme.themedImageNamed("guess_history_share_pic_stamp"),
                          theme.themedImageNamed("guess_history_share_pic_stamp_tie")};
    float scale = pf::Screen::main().scale();
    sheet->composeInBackground([parts, matchName, hostTeam, awayTeam, choose, points, scale] {
        return betShareImage(parts, matchName, hostTeam, awayTeam, choose, points, scale);
    });
    return sheet;
}

pf::Ref<pf::Image> JVBetShareView::shareImage() const {
    // Every read and write of shareImage_ goes through imageMutex_.
    std::lock_guard lock(imageMutex_);
    return shareImage_;
}

void JVBetShareView::setShareImage(pf::Ref<pf::Image> image) {
    std::lock_guard lock(imageMutex_);
    shareImage_ = std::move(image);
}

// Everything the composition reads was copied on the main thread before it was queued.
void JVBetShareView::composeInBackground(std::function<pf::Ref<pf::Image>()> compose) {
    // The weak reference lets the sheet be released while composing, and the image is dropped if
    // the sheet is gone when the main-queue block runs. Each call shows its own result, so if two
    // are in flight, the one that finishes last wins.
    std::weak_ptr<JVBetShareView> weak = self<JVBetShareView>();
    pf::DispatchQueue::global().async([weak, compose = std::move(compose)] {
        pf::Ref<pf::Image> image = compose();
        pf::DispatchQueue::main().async([weak, image] {
            if (auto sheet = weak.lock()) {
                sheet->setShareImage(image);
                sheet->showShareImage();
            }
        });
    });
}

void JVBetShareView::showShareImage() {
    // Swaps the spinner for the picture.
    shareImageView_->setImage(shareImage());
    loadingIndicator_->stopAnimating();
    loadingIndicator_->setHidden(true);
    toShareImageView_->setHidden(false);
}

void JVBetShareView::downloadAvatar() {
    // A download still running is canceled before the next starts; with no user, the URL passed is
    // empty.
    if (downloadAvatarTask_) dataEngine().cancelTask(downloadAvatarTask_);
    avatarDecoding_.detach();
    auto user = runInfo().user();
    downloadAvatarTask_ = lifetime_.add(dataEngine().downloadImageWithUrl(
        user ? user->avatar() : std::string(), std::string(),
        pf::Action(self<JVBetShareView>(), &JVBetShareView::onDownloadAvatarResult), {}));
}

void JVBetShareView::onDownloadAvatarResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    // Progress reports are ignored; only the final result is handled.
    if (!result || result->isProgress()) return;
    // Cleared so that an avatar from an earlier download is never drawn into this picture.
    avatarImage_ = nullptr;
    if (downloadAvatarTask_) dataEngine().cancelTask(downloadAvatarTask_);
    downloadAvatarTask_ = nullptr;
    const std::string path = result->isSuccess() ? result->data().stringValue() : std::string();
    // A failed download or an empty path still composes the picture, just without an avatar, so
    // the spinner stops.
    if (path.empty()) {
        composeRankImage();
        return;
    }
    // Decoded off the main thread at the size the rank picture draws it; the spinner keeps turning.
    avatarDecoding_ = pf::Action(self<JVBetShareView>(), &JVBetShareView::onAvatarDecoded);
    RemoteImage::decodeDownloadedFile(path, avatarDecoding_, {kRankAvatarSide, kRankAvatarSide});
}

void JVBetShareView::onAvatarDecoded(pf::Ref<pf::Image> image) {
    // Composes with whatever image the decode delivered and stores it as the avatar.
    avatarImage_ = std::move(image);
    composeRankImage();
}

void JVBetShareView::composeRankImage() {
    ThemeManager& theme = themeManager();
    const char* banners[] = {
        "", "", "", "guess_history_share_total_rank", "guess_history_share_top_rank", "guess_history_share_spend_rank"};
    auto user = runInfo().user();
    RankPictureParts parts{
        theme.themedImageNamed("guess_history_share_rank_bg"),
        theme.themedImageNamed("guess_history_share_rank_avator"),
        shareType_ <= kSpendingRank && *banners[shareType_] ? theme.themedImageNamed(banners[shareType_]) : nullptr,
        avatarImage_, user ? user->nickname() : std::string()};
    // rank_ and the screen scale are copied so the background block reads no member of the sheet.
    int32_t rank = rank_;
    float scale = pf::Screen::main().scale();
    composeInBackground([parts, rank, scale] { return rankImage(parts, rank, scale); });
}

// ---- Sheet -----------------------------------------------------------------------------------------------

void JVBetShareView::dismiss() {
    // isDismissing_ makes further calls do nothing. The card slides below the sheet, and only
    // after the animation does the delegate hear of it and the sheet leave its superview.
    if (isDismissing_) return;
    isDismissing_ = true;
    // The completion captures me, which keeps the sheet alive until it is removed.
    auto me = self<JVBetShareView>();
    pf::Rect end = contentView_->frame();
    end.origin.y = bounds().size.height;
    auto card = contentView_;
    pf::View::animate(
        kSlideOut, [card, end] { card->setFrame(end); },
        [me](bool) {
            if (auto d = me->delegate_.lock()) d->betShareViewWillDismiss();
            me->removeFromSuperview();
        });
}

void JVBetShareView::closeButtonPressed() { dismiss(); }

bool JVBetShareView::hasAuthorizedPlatform() {
    // True as soon as one platform in kPlatforms has an instance that reports authorized.
    for (int32_t platform : kPlatforms) {
        auto object = OpenPlatformFactory::instance().getOpenPlatformInstance(platform);
        if (object && object->authorized()) return true;
    }
    return false;
}

void JVBetShareView::addPlatform(int32_t platform) {
    // Ids are never duplicated, and insertion order is kept; share() posts to the platforms in
    // that order.
    if (std::find(shareDocks_.begin(), shareDocks_.end(), platform) == shareDocks_.end())
        shareDocks_.push_back(platform);
}

void JVBetShareView::deletePlatform(int32_t platform) {
    auto it = std::find(shareDocks_.begin(), shareDocks_.end(), platform);
    if (it != shareDocks_.end()) shareDocks_.erase(it);
}

void JVBetShareView::updateWithShareDocks() {
    // Clears every platform button first and then selects the docked ones; docked ids without a
    // button are skipped.
    for (int32_t platform : kPlatforms) platformButton(platform)->setSelected(false);
    for (int32_t platform : shareDocks_)
        if (auto button = platformButton(platform)) button->setSelected(true);
}

void JVBetShareView::platformPressed(int32_t platform) {
    auto object = OpenPlatformFactory::instance().getOpenPlatformInstance(platform);
    // An authorized platform toggles its button and its dock entry. An unauthorized one starts the
    // dismissal and then asks the delegate to bind that platform.
    if (object && object->authorized()) {
        auto button = platformButton(platform);
        button->setSelected(!button->isSelected());
        if (button->isSelected()) addPlatform(platform);
        else deletePlatform(platform);
        return;
    }
    dismiss();
    if (auto d = delegate_.lock()) d->bindWithPlatform(platform);
}

// These ids match the table in platformButton.
void JVBetShareView::tencentWBButtonPressed() { platformPressed(2); }
void JVBetShareView::sinaWBButtonPressed() { platformPressed(1); }
void JVBetShareView::qqZoneButtonPressed() { platformPressed(9); }
void JVBetShareView::renrenButtonPressed() { platformPressed(5); }

void JVBetShareView::noRemindButtonPressed() {
    dismiss();
    // The no-remind flag is stored in the run info after the dismissal starts.
    runInfo().setNoRemindBetShare();
}

void JVBetShareView::shareButtonPressed() {
    // With nothing docked, a prompt to pick a platform is shown and nothing is posted.
    if (shareDocks_.empty()) return ZVSimpleHUD::showWithTitle("请选择分享平台", "");
    share();
}

// A tap on the dim backdrop ends text editing.
void JVBetShareView::onSingleTap() { textView_->resignFirstResponder(); }

void JVBetShareView::imageButtonPressed() {
    textView_->resignFirstResponder();
    // Any earlier preview overlay is removed first, so at most one is attached.
    if (largeImageView_) largeImageView_->removeFromSuperview();
    const pf::Size size = bounds().size;
    largeImageView_ = pf::make<pf::View>(bounds());
    auto shade = pf::make<pf::View>(bounds());
    shade->setBackgroundColor(pf::Color::rgb(0, 0, 0, 0.7f));
    largeImageView_->addSubview(shade);
    // The preview grows from a zero-size rect at the center to 20 pt side margins and 50 pt top
    // and bottom margins. isAnimating_ blocks hideImageView until the growth ends.
    auto image = pf::make<pf::ImageView>(pf::Rect(size.width / 2, size.height / 2, 0, 0));
    image->setContentMode(pf::ContentMode::ScaleAspectFit);
    // The tag lets hideImageView find this image view inside the overlay.
    image->setTag(kPreviewImageTag);
    image->setImage(shareImage());
    largeImageView_->addSubview(image);
    largeImageView_->addGestureRecognizer(
        pf::make<pf::TapGestureRecognizer>(pf::Action(self<JVBetShareView>(), &JVBetShareView::hideImageView)));
    addSubview(largeImageView_);
    isAnimating_ = true;
    std::weak_ptr<JVBetShareView> weak = self<JVBetShareView>();
    pf::Rect target(20, 50, size.width - 40, size.height - 100);
    pf::View::animate(
        kPreview, [image, target] { image->setFrame(target); },
        [weak](bool) {
            if (auto s = weak.lock()) s->isAnimating_ = false;
        });
}

void JVBetShareView::hideImageView() {
    // Ignored while an animation runs or when no overlay is shown. The overlay fades while the
    // image shrinks back to the center.
    if (isAnimating_ || !largeImageView_) return;
    isAnimating_ = true;
    auto overlay = largeImageView_;
    auto image = overlay->viewWithTag(kPreviewImageTag);
    pf::Size size = overlay->bounds().size;
    std::weak_ptr<JVBetShareView> weak = self<JVBetShareView>();
    pf::View::animate(
        kPreview,
        [overlay, image, size] {
            overlay->setAlpha(0);
            if (image) image->setFrame(pf::Rect(size.width / 2, size.height / 2, 0, 0));
        },
        [weak, overlay](bool) {
            overlay->removeFromSuperview();
            if (auto s = weak.lock()) {
                // largeImageView_ is cleared only if it still points at this overlay, because
                // imageButtonPressed may have put up a new one in the meantime.
                if (s->largeImageView_ == overlay) s->largeImageView_ = nullptr;
                s->isAnimating_ = false;
            }
        });
}

void JVBetShareView::keyboardFrameDidChange(const pf::Notification& notification) {
    pf::Rect k = pf::Keyboard::frameFromValue(notification.userInfo()[pf::Keyboard::FrameEndUserInfoKey]);
    const pf::Size sheet = bounds().size;
    // An end frame at or below the sheet's bottom means the keyboard is leaving, so the scroll
    // view gets the full bounds back. Otherwise it shrinks by the keyboard height, and its content
    // stays at least as tall as the card so that the card can scroll.
    if (k.origin.y >= sheet.height) {
        scrollView_->setFrame(bounds());
        scrollView_->setContentSize(sheet);
    } else {
        scrollView_->setFrame(pf::Rect(0, 0, sheet.width, sheet.height - k.size.height));
        scrollView_->setContentSize(
            {sheet.width, std::max(contentView_->frame().size.height, scrollView_->pf::View::frame().size.height)});
    }
    pf::Rect card = contentView_->frame();
    // Example: a sheet 647 high with a keyboard 260 high gives a scroll view 387 high and content
    // 500 high, and the card's y is max(0, -56.5) = 0.
    card.origin.y = std::max(0.f, (scrollView_->pf::View::frame().size.height - card.size.height) / 2);
    contentView_->setFrame(card);
}

// ---- Posting ---------------------------------------------------------------------------------------------

std::vector<pf::Ref<OpenPlatformBase>> JVBetShareView::selectedPlatformObjects() {
    std::vector<pf::Ref<OpenPlatformBase>> objects;
    // Docked ids that the factory returns no instance for are skipped.
    for (int32_t platform : shareDocks_)
        if (auto object = OpenPlatformFactory::instance().getOpenPlatformInstance(platform)) objects.push_back(object);
    return objects;
}

void JVBetShareView::share() {
    // Checks in order: a platform is docked, the trimmed text is non-empty, and the network is
    // reachable. Each failed check except the first shows a HUD and returns.
    if (shareDocks_.empty()) return;
    std::string text = pf::text::trimWhitespaceAndNewlines(textView_->text());
    if (text.empty()) return ZVSimpleHUD::showWithTitle("请输入分享内容", "");
    if (!pf::Reachability::shared().isReachable()) return ZVSimpleHUD::showWithTitle("网络不给力，请稍后再试", "");
    // The counters are reset before any post, because each callback compares finishCount_ with the
    // dock count.
    finishCount_ = succesCount_ = 0;
    std::optional<pf::Data> picture;
    // The picture, if any, is encoded once as a JPEG at quality 1.0 and the same data is sent to
    // every platform.
    if (auto image = shareImage()) picture = image->jpegData(1.0f);
    // The progress HUD takes this sheet as its delegate, so canceling it reaches hudWasCanceled.
    ZVSimpleHUD::showProgressWithMessage("正在分享...",
                                         std::static_pointer_cast<ZVSimpleHUDDelegate>(self<JVBetShareView>()));
    const std::string download = BettingAccess::downloadPageUrl();
    std::vector<std::string> names;
    auto observer = std::static_pointer_cast<OpenPlatformObserver>(self<JVBetShareView>());
    for (const auto& object : selectedPlatformObjects()) {
        object->setObserver(observer);
        names.push_back(object->platformName());
        // Platform 5 posts a feed with fixed title texts and the download link. Platform 9 uses
        // the titled share, with textForQQSNS_ or, if that is empty, the typed text. The others
        // post plain content, with the picture when there is one.
        if (object->platform() == 5) {
            object->PostNewFeed(std::string("推荐"), std::string("参与电竞竞猜，赢取丰厚好礼"), download, text,
                                picture);
        } else if (object->platform() == 9) {
            if (auto qq = std::dynamic_pointer_cast<OpenPlatformTitledShare>(object))
                qq->PostShareTitle(std::string("竞猜"), download, std::string("分享得积分"), download,
                                   std::string("推荐"), textForQQSNS_.empty() ? text : textForQQSNS_, picture);
        } else if (picture) {
            object->PostContent(text, picture);
        } else {
            object->PostContent(text);
        }
    }
    // kBetWithoutTexts is logged as a bet share; with no betMatch_, the match id is empty.
    if (shareType_ == kBet || shareType_ == kBetWithoutTexts)
        JovaStatManager::sharedInstance().logShareBetWithMatchId(betMatch_ ? betMatch_->matchId() : std::string(),
                                                                 names);
    else JovaStatManager::sharedInstance().logShareRankWithPlatforms(names);
}

void JVBetShareView::onOPSuccess(OpenPlatformBase&, int32_t operation, const pf::Value&) {
    // Renren and QQ Connect upload the picture first; only the post itself counts.
    if (operation == kPictureUploadOperation) return;
    // Each post counts once, success or error, and the last callback to arrive reports the
    // outcome.
    ++finishCount_;
    ++succesCount_;
    if (finishCount_ == shareDocks_.size()) opShareFinised(true);
}

void JVBetShareView::onOPError(OpenPlatformBase&, int32_t, int32_t, const std::string&) {
    ++finishCount_;
    // The share counts as a success if at least one platform succeeded; for example, three docks
    // with two successes and one error report success.
    if (finishCount_ == shareDocks_.size()) opShareFinised(succesCount_ > 0);
}

void JVBetShareView::opShareFinised(bool success) {
    // The delegate hears the outcome first. A failure shows a HUD and leaves the sheet open so the
    // user can retry.
    if (auto d = delegate_.lock()) d->shareFinished(success);
    if (!success) return ZVSimpleHUD::showWithTitle("分享失败", "");
    if (requirePointsTask_) dataEngine().cancelTask(requirePointsTask_);
    requirePointsTask_ = nullptr;
    // A share type with a reward requests points, and onRequirePointsResult shows the HUD and
    // dismisses. With no reward, the success HUD and the dismissal happen here.
    if (int32_t reward = rewardTypeForShareType(shareType_)) {
        requirePointsTask_ = lifetime_.add(dataEngine().requirePointsWithType(
            reward, pf::Action(self<JVBetShareView>(), &JVBetShareView::onRequirePointsResult), {}));
        return;
    }
    ZVSimpleHUD::showWithTitle("分享成功", "");
    dismiss();
}

void JVBetShareView::onRequirePointsResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (!result || result->isProgress()) return;
    // givePoints is read only from a successful dictionary reply. A failed request still reports
    // the share as a success, just without points.
    int64_t given =
        result->isSuccess() && result->data().isDictionary() ? result->data()["givePoints"].longLongValue() : 0;
    if (given > 0) {
        // The granted points are added to the local user's total as well.
        if (auto user = runInfo().user()) user->setPoints(user->points() + given);
        ZVSimpleHUD::showWithTitle("分享成功", pf::format("成功获赠%lld积分", (long long)given));
    } else {
        ZVSimpleHUD::showWithTitle("分享成功", "");
    }
    dismiss();
    // The finished request is then canceled and cleared, as opShareFinised does before each new
    // one.
    if (requirePointsTask_) dataEngine().cancelTask(requirePointsTask_);
    requirePointsTask_ = nullptr;
}

void JVBetShareView::cancelPosts() {
    // For each docked platform, the observer is detached first and then the post is canceled; the
    // points request is canceled last.
    for (int32_t platform : shareDocks_) {
        if (auto object = OpenPlatformFactory::instance().getOpenPlatformInstance(platform)) {
            object->setObserver({});
            object->cancelPost();
        }
    }
    if (requirePointsTask_) dataEngine().cancelTask(requirePointsTask_);
    requirePointsTask_ = nullptr;
}

// Canceling the progress HUD stops every post and the points request.
void JVBetShareView::hudWasCanceled(const pf::Value&) { cancelPosts(); }
