/*
 * Shows one user's full profile on a scroll view, with a card background behind avatar, nickname,
 * VIP mark, four captioned fields, signature and up to five subject icons. loadView builds every
 * view at fixed frames. viewDidLoad first runs configView, which applies theme fonts and colours
 * and moves each value onto its caption's baseline. It then clears the fields and fills them from
 * user_, which must be set through setUser or applyRouteParameters before the view loads. Finally
 * it sizes the signature, the scrollable page and the card from the measured signature height;
 * taps route to the gallery, a subject page or back.
 */
#include "people/screens/users/JVUserDetailViewController.h"

#include <cmath>

#include "model/Subject.h"
#include "people/screens/users/PeopleViews.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/DateFormat.h"
#include "pf/graphics/TextLayout.h"
#include "pf/ui/Screen.h"
#include "ui/Escaped.h"
#include "ui/ImageHelpers.h"
#include "ui/JVUI.h"
#include "ui/RemoteImage.h"
#include "ui/ThemeManager.h"
#include "ui/UINavigationItemJV.h"

namespace {

// The card spans x 10 to 310; the signature's right edge, 60 + 235 = 295, stays fixed when
// configView moves its left edge.
constexpr float kCardX = 10, kCardY = 10, kCardWidth = 300;
constexpr float kSignatureX = 60, kSignatureY = 142, kSignatureWidth = 235;

// One line of a font as a label lays it out: its height and its baseline below its top.
struct LineMetrics {
    float height, baseline;
};
LineMetrics lineOf(const pf::Font& font) {
    // Lays out a single CJK character unbounded, so the result reflects the font alone, not any
    // particular text.
    auto line = pf::TextLayout::create(pf::AttributedString("字", {.font = font}), pf::TextLayout::kUnbounded);
    return {line->suggestedSize().height, line->lines()[0].origin.y};
}

// How far below the top of a one-line label of that height its text's baseline lies (a label
// centres its line; a taller line starts at the top).
float baselineBelowTop(const LineMetrics& line, float labelHeight) {
    return std::max(0.f, (labelHeight - line.height) / 2) + line.baseline;
}

}  // namespace

// ---- Layout -------------------------------------------------------------------------------------------

JVUserDetailViewController::JVUserDetailViewController() = default;
JVUserDetailViewController::~JVUserDetailViewController() = default;

void JVUserDetailViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    // A missing "user" entry or one that is not a JVUser leaves the current user unchanged.
    if (auto user = pf::cast<JVUser>(pf::Value(parameters)["user"].asObject())) setUser(user);
}

void JVUserDetailViewController::loadView() {
    JovaBaseViewController::loadView();
    const auto screen = pf::Screen::main().bounds().size;
    scrollView_ = pf::make<pf::ScrollView>(pf::Rect(0, 0, screen.width, screen.height - 64));
    scrollView_->setBackgroundColor(pf::Color::clear());
    view()->addSubview(scrollView_);

    bgImageView_ = pf::make<pf::ImageView>(pf::Rect(kCardX, kCardY, kCardWidth, 198));
    scrollView_->addSubview(bgImageView_);
    headImageView_ = pf::make<pf::ImageView>(pf::Rect(22, 22, 75, 75));
    scrollView_->addSubview(headImageView_);
    headImageButton_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    // Shares the avatar's frame so that a tap anywhere on the avatar reaches headImageClicked.
    headImageButton_->setFrame(headImageView_->frame());
    headImageButton_->addTarget(
        pf::Action(self<JVUserDetailViewController>(), &JVUserDetailViewController::headImageClicked),
        pf::Control::TouchUpInside);
    scrollView_->addSubview(headImageButton_);
    nameLabel_ = PeopleViews::clearLabel(pf::Rect(108, 26, 180, 22));
    scrollView_->addSubview(nameLabel_);
    verifyIcon_ = pf::make<pf::ImageView>(pf::Rect(84, 84, 16, 16));
    scrollView_->addSubview(verifyIcon_);
    for (int i = 0; i < kSubjectIcons; ++i) {
        // Icons sit 36 points apart and are 30 wide, so the fifth ends at 252 + 30 = 282, inside
        // the card.
        pf::Rect frame(108 + float(i) * 36, 58, 30, 30);
        gameImageViews_[i] = pf::make<pf::ImageView>(frame);
        scrollView_->addSubview(gameImageViews_[i]);
        gameButtons_[i] = pf::Button::buttonWithType(pf::Button::Type::Custom);
        gameButtons_[i]->setFrame(frame);
        // Tags start at 1 so that gameIconClicked can reject the default tag 0; icon i is tag i +
        // 1.
        gameButtons_[i]->setTag(i + 1);
        gameButtons_[i]->addTarget(
            pf::Action(self<JVUserDetailViewController>(), &JVUserDetailViewController::gameIconClicked),
            pf::Control::TouchUpInside);
        scrollView_->addSubview(gameButtons_[i]);
    }
    // Field titles by tag, then their values. The right column starts clear of the longest left
    // value, a birthday such as "1990年01月01日".
    const struct {
        const char* title;
        pf::Rect frame;
    } titles[] = {
        {"性别", pf::Rect(22, 106, 38, 20)},  {"生日", pf::Rect(22, 128, 38, 20)},
        {"星座", pf::Rect(172, 106, 50, 20)}, {"所在地", pf::Rect(172, 128, 50, 20)},
        {"签名", pf::Rect(22, 150, 38, 20)},
    };
    // configView finds these captions by tags kFirstTitleTag to kFirstTitleTag + 4, in this order,
    // and pairs index i with the i-th value label.
    for (int i = 0; i < 5; ++i) {
        auto title = PeopleViews::clearLabel(titles[i].frame, titles[i].title);
        title->setTag(kFirstTitleTag + i);
        scrollView_->addSubview(title);
    }
    genderLabel_ = PeopleViews::clearLabel(pf::Rect(62, 107, 104, 18));
    birthLabel_ = PeopleViews::clearLabel(pf::Rect(62, 129, 104, 18));
    // A full date fills the column: it shrinks a little rather than run into "所在地".
    birthLabel_->setAdjustsFontSizeToFitWidth(true);
    birthLabel_->setMinimumScaleFactor(0.8f);
    xingzuoLabel_ = PeopleViews::clearLabel(pf::Rect(228, 107, 76, 18));
    cityLabel_ = PeopleViews::clearLabel(pf::Rect(228, 129, 76, 18));
    for (const auto& l : {genderLabel_, birthLabel_, xingzuoLabel_, cityLabel_}) scrollView_->addSubview(l);
    // The x position, y position and width are provisional; configView recomputes them, and
    // viewDidLoad sets the height to fit the text.
    statementTextView_ = pf::make<pf::TextView>(pf::Rect(kSignatureX, kSignatureY + 6, kSignatureWidth, 20));
    statementTextView_->setEditable(false);
    statementTextView_->setBackgroundColor(pf::Color::clear());
    scrollView_->addSubview(statementTextView_);
}

void JVUserDetailViewController::configView() {
    auto& theme = themeManager();
    nameLabel_->setTextColor(theme.getColorDicWithKey("kMeUserInfoNameColor"));
    nameLabel_->setFont(theme.getFontWithIdentifier("kMeUserInfoNameSize"));
    // A tag whose view is not a label is skipped.
    for (int64_t tag = kFirstTitleTag; tag < kFirstTitleTag + 5; ++tag)
        if (auto title = pf::cast<pf::Label>(scrollView_->viewWithTag(tag))) {
            title->setTextColor(theme.getColorDicWithKey("kMeUserInfoTitleColor"));
            title->setFont(theme.getFontWithIdentifier("kMeUserInfoTitleSize"));
        }
    for (const auto& l : {genderLabel_, birthLabel_, xingzuoLabel_, cityLabel_}) {
        l->setTextColor(theme.getColorDicWithKey("kMeUserInfoColor"));
        l->setFont(theme.getFontWithIdentifier("kMeUserInfoSize"));
    }
    statementTextView_->setTextColor(theme.getColorDicWithKey("kMeUserInfoColor"));
    const pf::Font valueFont = theme.getFontWithIdentifier("kMeUserInfoSize");
    statementTextView_->setFont(valueFont);
    // Each value stands on its caption's baseline; the captions' font is the larger one. The
    // signature's text starts where the other values start, inside the text view's insets.
    const LineMetrics captionLine = lineOf(theme.getFontWithIdentifier("kMeUserInfoTitleSize"));
    const LineMetrics valueLine = lineOf(valueFont);
    auto captionBaseline = [&](int index) {
        // Relies on loadView having added the tagged caption; index 4 is the signature caption.
        const pf::Rect c = scrollView_->viewWithTag(kFirstTitleTag + index)->frame();
        return c.minY() + baselineBelowTop(captionLine, c.height());
    };
    const pf::Ref<pf::Label> values[] = {genderLabel_, birthLabel_, xingzuoLabel_, cityLabel_};
    for (int i = 0; i < 4; ++i) {
        pf::Rect f = values[i]->frame();
        // For example, a caption at y 106 and 20 high whose line is 17 high with baseline 14 has
        // its baseline at 121.5; a value label 18 high whose line is 15 high with baseline 12 has
        // its baseline 13.5 below its top, so it moves to y 108.
        f.origin.y = captionBaseline(i) - baselineBelowTop(valueLine, f.height());
        values[i]->setFrame(f);
    }
    const float textX = genderLabel_->frame().minX();
    const float textInsetX = statementTextView_->textContainerInset().left + pf::TextView::kLineFragmentPadding;
    // A label height of 0 reduces baselineBelowTop to the value line's own baseline, so the first
    // line of text sits on the signature caption's baseline.
    const float y = captionBaseline(4) - statementTextView_->textContainerInset().top - baselineBelowTop(valueLine, 0);
    const pf::Rect f = statementTextView_->frame();
    // Shifts the view left by its left inset plus padding so the glyphs start at the gender
    // label's x, and keeps the right edge where it was.
    statementTextView_->setFrame(pf::Rect(textX - textInsetX, y, f.maxX() - (textX - textInsetX), f.size.height));
    bgImageView_->setImage(Resizable::resizableImageNamed("me_user_detail_bg", {8, 8, 8, 8}));
}

void JVUserDetailViewController::resetAllFiledsToEmpty() {
    // Only text is cleared; the avatar, the VIP mark and the subject images are left as they are.
    for (const auto& l : {nameLabel_, birthLabel_, xingzuoLabel_, cityLabel_, genderLabel_}) l->setText("");
    statementTextView_->setText("");
}

void JVUserDetailViewController::viewDidLoad() {
    JovaBaseViewController::viewDidLoad();
    configView();
    view()->setBackgroundColor(pf::Color::patternWithImage(themeManager().themedImageNamed("home_mainBg")));
    const auto subjectList = user_ ? user_->subjects() : nullptr;
    const size_t subjects = subjectList ? subjectList->size() : 0;
    for (int i = 0; i < kSubjectIcons; ++i) {
        gameButtons_[i]->setBackgroundImage(JVUI::buttonHighlightImage(), pf::Control::StateHighlighted);
        // Only icons that have a subject are tappable; with no user or no list, all five are
        // disabled.
        gameButtons_[i]->setEnabled(size_t(i) < subjects);
    }
    headImageButton_->setBackgroundImage(JVUI::userAvatarButtonHighlightImage(), pf::Control::StateHighlighted);
    resetAllFiledsToEmpty();
    JV::setCustomTitle(*navigationItem(), "详细资料");
    JV::setBackButtonWithTarget(*navigationItem(), pf::Action(self<JVUserDetailViewController>(),
                                                              &JVUserDetailViewController::backButtonPressed));
    // Without a user, the fields stay empty and the card keeps its loadView height of 198.
    if (!user_) return;

    nameLabel_->setText(user_->nickname());
    JVAvatar::setProfileAvatar(headImageView_, user_->avatar());
    // Shows at most five subjects; icons past the list's end stay empty and their buttons stay
    // disabled.
    for (size_t i = 0; i < subjects && i < size_t(kSubjectIcons); ++i)
        RemoteImage::setImageWithURL(gameImageViews_[i], Escaped::URLWithUnescapedString((*subjectList)[i]->avatar()));

    const std::string& province = user_->province();
    const std::string& city = user_->city();
    // For example, "广东" and "深圳" give "广东 深圳"; if one is empty the other shows alone, and if both
    // are empty the label is cleared.
    if (!province.empty() && !city.empty()) cityLabel_->setText(province + " " + city);
    else cityLabel_->setText(province.empty() ? city : province);

    // A userAttr of 6 shows icon_vip; any other value clears the mark.
    verifyIcon_->setImage(user_->userAttr() == 6 ? themeManager().themedImageNamed("icon_vip") : nullptr);
    genderLabel_->setText(user_->gender() == 1 ? "男" : user_->gender() == 2 ? "女" : "保密");
    // A birthday of 0 leaves both the date and the constellation empty.
    if (user_->birthday() != 0) {
        pf::Date birthday(user_->birthday());
        birthLabel_->setText(pf::DateFormat("yyyy年MM月dd日").format(birthday));
        xingzuoLabel_->setText(JVUI::constellationOfDate(birthday));
    }

    statementTextView_->setText(user_->signature());
    auto f = statementTextView_->frame();
    // The height is measured at the current width with a 100000-point limit, then rounded up.
    f.size.height = std::ceil(signatureHeight());
    statementTextView_->setFrame(f);
    // For example, a 40-point signature gives 300 + 20 = 320, and an 80.6-point one gives 80 + 240
    // + 20 = 340.
    scrollView_->setContentSize(pf::Size(pf::Screen::main().bounds().size.width, currentViewHeight() + 20));
    auto card = bgImageView_->frame();
    // For example, a 40-point signature keeps 198, and an 80-point one gives 230.
    card.size.height = cardHeightForSignature(signatureHeight());
    bgImageView_->setFrame(card);
}

float JVUserDetailViewController::signatureHeight() const {
    return statementTextView_->sizeThatFits(pf::Size(statementTextView_->frame().size.width, 100000)).height;
}

float JVUserDetailViewController::currentViewHeight() const { return pageHeightForSignature(signatureHeight()); }

float JVUserDetailViewController::pageHeightForSignature(float h) { return h < 60 ? 300 : std::floor(h) + 240; }

float JVUserDetailViewController::cardHeightForSignature(float h) { return std::max(h + 150, 198.0f); }

// ---- Actions ------------------------------------------------------------------------------------------

void JVUserDetailViewController::headImageClicked() {
    // Does nothing when there is no user or no avatar, or when the avatar string cannot become a
    // URL.
    if (!user_ || user_->avatar().empty()) return;
    auto url = Escaped::URLWithUnescapedString(user_->avatar());
    if (!url) return;
    // The same absolute URL serves as both the preview and the original.
    pf::Dictionary params{{"previewURL", url->absoluteString()}, {"originURL", url->absoluteString()}};
    JVRouter::shared()->openScreen("ZVGalleryViewController", params, navigationController(),
                                   JVRouter::Presentation::FullScreen);
}

void JVUserDetailViewController::gameIconClicked(pf::Ref<pf::Object> sender) {
    auto button = pf::cast<pf::Button>(sender);
    if (!button || !user_) return;
    // Converts the tag back from i + 1; the list is read again so that a stale or zero tag cannot
    // index past its end.
    const int64_t index = button->tag() - 1;
    auto subjects = user_->subjects();
    if (index < 0 || !subjects || size_t(index) >= subjects->size()) return;
    JVRouter::shared()->openScreen("JVSubjectViewController",
                                   pf::Dictionary{{"subjectName", (*subjects)[size_t(index)]->subjectName()}},
                                   navigationController(), JVRouter::Presentation::Push);
}

void JVUserDetailViewController::backButtonPressed() {
    // The hook runs before the pop; without a navigation controller, only the hook runs.
    willPopToPrevious();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
