/*
 * Implements the shared helpers as static functions. The placeholder cache is the only exception:
 * it keeps drawn images in a mutex-guarded static map. View builders take widths from the main
 * screen and fonts, colours and images from the current theme through ScreenServices and
 * CustomDir. Their output therefore follows whatever theme is active at call time. Search headers
 * place fitted labels left to right, then cut the key so the kind fits. Time and zodiac texts come
 * from pf::DateFormat components of pf::Clock's current time or of the given date.
 */
#include "ui/JVUI.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "pf/foundation/DateFormat.h"
#include "pf/foundation/Text.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/TextLayout.h"
#include "pf/runtime/Clock.h"
#include "pf/ui/Button.h"
#include "pf/ui/Label.h"
#include "pf/ui/Screen.h"
#include "pf/ui/TextView.h"
#include "ui/ScreenMetrics.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"
#include "ui/UIColorAdditions.h"
#include "ui/UIImageCustomDir.h"

namespace {

float screenWidth() { return pf::Screen::main().bounds().size.width; }

// A missing image gives a clear colour rather than a pattern.
pf::Color pattern(const char* imageName) {
    auto image = CustomDir::imageWithFileName(imageName);
    return image ? pf::Color::patternWithImage(image) : pf::Color::clear();
}

// The label starts at zero size at `at`. sizeToFit after the text is set makes its frame fit that
// text in the font, and the header layout reads the frame back.
pf::Ref<pf::Label> fittedLabel(const std::string& text, const pf::Font& font, const char* colorKey, pf::Point at) {
    auto label = pf::make<pf::Label>(pf::Rect(at.x, at.y, 0, 0));
    label->setBackgroundColor(pf::Color::clear());
    label->setFont(font);
    ColorIdentifier::customInitLabelWithColorId(*label, colorKey);
    label->setText(text);
    label->sizeToFit();
    return label;
}

}  // namespace

// ---- Times --------------------------------------------------------------------------------------------

std::string JVUI::msgTimeDisplayString(pf::Date date) {
    pf::Date now = pf::Clock::current().now();
    auto c = pf::DateFormat::components(now);
    // Counts seconds since today's midnight. A date further back than this lies before today, and
    // one further back than this plus 86400 lies before yesterday.
    int64_t sinceMidnight = int64_t(c.hour) * 3600 + c.minute * 60 + c.second;
    int64_t elapsed = int64_t(now.timeIntervalSince1970() - date.timeIntervalSince1970());
    const char* pattern;
    // The year test comes first, so 23:00 on the previous year's last day shows the full date even
    // at 01:00 on New Year's Day. Example at 10:00 (36000 s since midnight): 20:00 yesterday is
    // 50400 s back. That is above 36000 and below 122400, so it shows "昨天 20:00".
    if (pf::DateFormat::components(date).year < c.year) pattern = "yyyy-MM-dd HH:mm";
    else if (elapsed > sinceMidnight + 86400) pattern = "MM-dd HH:mm";
    else if (elapsed > sinceMidnight) pattern = "昨天 HH:mm";
    else pattern = "HH:mm";
    return pf::DateFormat(pattern).format(date);
}

// ---- Views --------------------------------------------------------------------------------------------

pf::Ref<pf::View> JVUI::textureBackgroundView(const pf::Rect& frame) {
    auto view = pf::make<pf::View>(frame);
    view->setBackgroundColor(pattern("home_mainBg"));
    return view;
}

pf::Ref<pf::View> JVUI::resultViewHeader(int count, const std::string& key, const std::string& kind, float maxLength,
                                         float height) {
    auto header = pf::make<pf::View>(pf::Rect(0, 0, screenWidth(), height));
    header->setBackgroundColor(pattern("index_cellBg"));
    pf::Font font = ScreenServices::currentThemeManager().getFontWithIdentifier("SortTextSize");
    // Centres a 16-point line vertically: a height of 30 gives y 7.
    const float y = (height - 16) / 2;
    auto first = fittedLabel(pf::format("搜索到 %d 个包含", count), font, "SortTextColor", {20, y});
    pf::Rect f1 = first->frame();
    // The key starts where the first label ends and is padded with a space on each side. The kind
    // label's x is set later.
    auto keyLabel = fittedLabel(" " + key + " ", font, "kPublicLinkColor", {f1.origin.x + f1.size.width, y});
    auto kindLabel = fittedLabel("的" + kind, font, "SortTextColor", {0, y});
    // The key is cut first: the kind stays whole within the maximum width less 5 points.
    pf::Rect k = keyLabel->frame();
    // Example: maxLength 211 with a 40-point kind gives a limit of 166. A key ending at 180 is cut
    // to end at 166, while one ending at 150 keeps its width. The width never drops below zero,
    // and the kind label starts at `right` in every case.
    float limit = maxLength - kindLabel->frame().size.width - 5;
    float right = std::min(k.origin.x + k.size.width, limit);
    keyLabel->setFrame(
        {k.origin.x, k.origin.y, std::max(0.0f, std::min(k.size.width, right - k.origin.x)), k.size.height});
    pf::Rect kf = kindLabel->frame();
    kindLabel->setFrame({right, kf.origin.y, kf.size.width, kf.size.height});
    header->addSubview(first);
    header->addSubview(keyLabel);
    header->addSubview(kindLabel);
    return header;
}

pf::Ref<pf::View> JVUI::resultViewHeader(int count, const std::string& key, const std::string& kind, float maxLength) {
    return resultViewHeader(count, key, kind, maxLength, 30);
}

pf::Ref<pf::View> JVUI::resultViewHeader(int count, const std::string& key, const std::string& kind,
                                         const pf::Action& help) {
    // Built 40 high, with the kind ending by 206 points. This keeps the line clear of the fixed
    // "没有找到?" label at x 214 and the button at x 271.
    auto header = resultViewHeader(count, key, kind, 211, 40);
    header->setBackgroundColor(pattern("index_cellBg80"));
    auto notFound = pf::make<pf::Label>(pf::Rect(214, 12, 0, 0));
    notFound->setBackgroundColor(pf::Color::clear());
    notFound->setFont(pf::Font::systemFont(12));
    notFound->setTextColor(ScreenServices::currentThemeManager().getColorDicWithKey("kSquareSearchNoresultTextColor"));
    notFound->setShadowColor(pf::Color::black());
    notFound->setShadowOffset({0, -0.5f});
    notFound->setText("没有找到?");
    notFound->sizeToFit();
    header->addSubview(notFound);
    auto button = pf::make<pf::Button>(pf::Rect(271, 2.5f, 44, 35));
    button->setBackgroundImage(CustomDir::imageWithFileName("button_vice"), pf::Control::StateNormal);
    button->setBackgroundImage(CustomDir::imageWithFileName("button_vice_highlighted"), pf::Control::StateHighlighted);
    button->titleLabel()->setFont(pf::Font::systemFont(12));
    button->setTitle(std::string("求助"), pf::Control::StateNormal);
    button->setTitleColor(RGB::colorWithRGB(0x758587, 1), pf::Control::StateNormal);
    button->addTarget(help, pf::Control::TouchUpInside);
    header->addSubview(button);
    return header;
}

float JVUI::fitLengOfString(const std::string& text, const pf::Font& font) {
    return pf::TextLayout::singleLineWidth(text, font);
}

float JVUI::fitHeightOfText(const std::string& text, float width, const pf::Font& font) {
    // Measures by laying the text into a text view of the given width. sizeToFit replaces the
    // 500-point starting height, and the content height is returned.
    auto view = pf::make<pf::TextView>(pf::Rect(0, 0, width, 500));
    view->setFont(font);
    view->setText(text);
    view->sizeToFit();
    return view->contentSize().height;
}

pf::Ref<pf::View> JVUI::tableHeaderWithTitle(const std::string& title, const pf::Ref<const pf::Image>& image,
                                             float height) {
    const float width = screenWidth();
    auto header = pf::make<pf::View>(pf::Rect(0, 0, width, height));
    // Without an image the header keeps its default background. tableHeaderOfSourceInfoWithTitle
    // passes none and sets a theme colour afterwards.
    if (image) header->setBackgroundColor(pf::Color::patternWithImage(image));
    // The label fills the header's height, with 10 points of inset on each side.
    auto label = pf::make<pf::Label>(pf::Rect(10, 0, width - 20, height));
    label->setBackgroundColor(pf::Color::clear());
    label->setTextAlignment(pf::TextAlignment::Left);
    ColorIdentifier::customInitLabelWithColorId(*label, "SortTextColor");
    label->setFont(ScreenServices::currentThemeManager().getFontWithIdentifier("SortTextSize"));
    label->setText(title);
    header->addSubview(label);
    return header;
}

pf::Ref<pf::View> JVUI::tableHeaderWithTitle(const std::string& title) {
    return tableHeaderWithTitle(title, CustomDir::imageWithFileName("index_cellBg"), 30);
}

pf::Ref<pf::View> JVUI::tableHeaderOfSourceInfoWithTitle(const std::string& title) {
    auto header = tableHeaderWithTitle(title, nullptr, 25);
    header->setBackgroundColor(ScreenServices::currentThemeManager().getColorDicWithKey("SortTextBgColor"));
    return header;
}

// ---- Texts ------------------------------------------------------------------------------------------------

int JVUI::lengOfNickname(const std::string& text) {
    int length = 0;
    // Counts UTF-16 units: "ab中" gives 1 + 1 + 2 = 4. A character outside the Basic Multilingual
    // Plane counts 2, one for each surrogate unit.
    for (char16_t unit : pf::text::toUtf16(text)) length += (unit >= 0x4E00 && unit <= 0x9FA5) ? 2 : 1;
    return length;
}

std::optional<std::string> JVUI::getFieldValue(const std::optional<std::string>& text, const std::string& fieldName,
                                               bool* isSuccess) {
    // isSuccess stays false unless a value is returned, including for absent text or an empty
    // name.
    if (isSuccess) *isSuccess = false;
    if (!text || fieldName.empty()) return std::nullopt;
    const std::string key = fieldName + "=";
    // Trace for "a=1&error_code=5&code=7" and "code": the first hit follows "_", so it is skipped.
    // The search resumes one character later, finds the hit after "&" and returns "7".
    for (size_t at = text->find(key); at != std::string::npos; at = text->find(key, at + 1)) {
        // "code" must not be found inside "error_code".
        if (at > 0 && std::string_view("?&#").find((*text)[at - 1]) == std::string_view::npos) continue;
        size_t start = at + key.size();
        // Without a following "&" the value runs to the end of the text. "code=&x" yields an empty
        // string with success.
        size_t end = text->find('&', start);
        if (isSuccess) *isSuccess = true;
        return text->substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    return std::nullopt;
}

// ---- Images -----------------------------------------------------------------------------------------------

pf::Ref<pf::Image> JVUI::buttonHighlightImage() {
    return CustomDir::imageWithFileName("label_press", pf::EdgeInsets{1, 1, 1, 1});
}

pf::Ref<pf::Image> JVUI::buttonHighlightImageRoundRect() {
    return CustomDir::imageWithFileName("avatar_press", pf::EdgeInsets{1, 1, 1, 1});
}

pf::Ref<pf::Image> JVUI::userAvatarButtonHighlightImage() {
    // A round themed icon gets the image as it is; otherwise the image is loaded with 3-point edge
    // insets.
    if (ScreenServices::currentThemeManager().isRoundImage("TimelineUserIcon"))
        return CustomDir::imageWithFileName("avatar_highlight");
    return CustomDir::imageWithFileName("avatar_highlight", pf::EdgeInsets{3, 3, 3, 3});
}

namespace {

pf::Ref<pf::Image> drawDefaultImageOfSize(pf::Size size) {
    // Draws at the screen scale, which is also part of the cache key.
    auto ctx = pf::GraphicsContext::imageContext(size, ScreenMetrics::scale());
    ctx->drawImage(CustomDir::imageWithFileName("photo_default_bg"), {0, 0, size.width, size.height});
    // An icon of zero height is skipped, which keeps the width calculation from dividing by zero.
    if (auto icon = CustomDir::imageWithFileName("photo_default_icon"); icon && icon->size().height > 0) {
        // Example: size 290 by 160 with a 60 by 40 icon. The icon keeps 40 high (the limit is 154)
        // and 60 wide, and is drawn at (115, 60). A size 6 or fewer points high gets no icon.
        float dh = std::min(icon->size().height, size.height - 6);
        if (dh > 0) {
            float dw = dh * icon->size().width / icon->size().height;
            ctx->drawImage(*icon, {(size.width - dw) / 2, (size.height - dh) / 2, dw, dh});
        }
    }
    return pf::GraphicsContext::takeImage(std::move(ctx));
}

}  // namespace

pf::Ref<pf::Image> JVUI::defaultImageOfSize(pf::Size size) {
    // A zero or negative size draws nothing and is not cached.
    if (size.width <= 0 || size.height <= 0) return nullptr;
    // Rows, banners and blocks ask for the same few sizes over and over; a drawn placeholder
    // never changes for one theme and scale, so each is drawn once.
    static std::mutex lock;
    static std::map<std::tuple<std::string, float, float, float>, pf::Ref<pf::Image>> drawn;
    const ThemeManager& theme = ScreenServices::currentThemeManager();
    // Theme name and resource path are joined with a newline to form the key's first part.
    auto key =
        std::make_tuple(theme.theme() + '\n' + theme.resourcePath(), size.width, size.height, ScreenMetrics::scale());
    {
        std::lock_guard guard(lock);
        if (auto at = drawn.find(key); at != drawn.end()) return at->second;
    }
    // Drawing runs outside the lock, so two threads may draw the same size. emplace keeps
    // whichever entry went in first, and both callers return that one.
    auto image = drawDefaultImageOfSize(size);
    std::lock_guard guard(lock);
    // The whole map is dropped at 64 entries, so sizes cached before are drawn again on their next
    // request.
    if (drawn.size() >= 64) drawn.clear();  // a bound for screens that size pictures freely
    return drawn.emplace(std::move(key), image).first->second;
}

JVUI::WebPage JVUI::addWebPage(pf::View& root) {
    WebPage page{pf::make<pf::WebView>(root.bounds()),
                 pf::make<pf::ActivityIndicatorView>(pf::ActivityIndicatorView::Style::Gray)};
    page.webView->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    root.addSubview(page.webView);
    // The spinner is centred horizontally, 150 points down. It is added after the web view, so it
    // draws above it.
    page.spinner->setCenter({root.bounds().size.width / 2, 150});
    page.spinner->startAnimating();
    root.addSubview(page.spinner);
    return page;
}

void JVUI::stopSpinner(pf::ActivityIndicatorView& spinner) {
    spinner.stopAnimating();
    spinner.setHidden(true);
}

// ---- Zodiac ---------------------------------------------------------------------------------------------

std::string JVUI::constellationOfMonth(int month, int day) {
    static const struct {
        int limit;
        const char *before, *beforeSymbol, *after, *afterSymbol;
    } signs[] = {
        {19, "摩羯座", "♑", "水瓶座", "♒"}, {18, "水瓶座", "♒", "双鱼座", "♓"}, {20, "双鱼座", "♓", "白羊座", "♈"},
        {19, "白羊座", "♈", "金牛座", "♉"}, {20, "金牛座", "♉", "双子座", "♊"}, {20, "双子座", "♊", "巨蟹座", "♋"},
        {22, "巨蟹座", "♋", "狮子座", "♌"}, {22, "狮子座", "♌", "处女座", "♍"}, {22, "处女座", "♍", "天秤座", "♎"},
        {22, "天秤座", "♎", "天蝎座", "♏"}, {21, "天蝎座", "♏", "射手座", "♐"}, {21, "射手座", "♐", "摩羯座", "♑"},
    };
    // Months below 1 are refused the same way, since signs holds twelve entries indexed by month -
    // 1.
    if (month < 1 || month > 12) {
        ZVLogError("超过12月的月份");
        return "";
    }
    const auto& s = signs[month - 1];
    // Each limit is the last day of the month's first sign. Month 3, day 21 is past 20, giving
    // "白羊座  ♈"; day 20 gives "双鱼座  ♓".
    return day <= s.limit ? std::string(s.before) + "  " + s.beforeSymbol : std::string(s.after) + "  " + s.afterSymbol;
}

std::string JVUI::constellationOfDate(pf::Date date) {
    auto c = pf::DateFormat::components(date);
    return constellationOfMonth(c.month, c.day);
}

// ---- Voice clips --------------------------------------------------------------------------------------

std::string JVUI::formateAudioDuration(float milliseconds) {
    // Truncates to whole seconds: 1500 ms gives 1". 61000 ms stays 61", since minutes appear only
    // from 100000 ms on.
    int seconds = int(milliseconds / 1000);
    if (milliseconds < 100000) return pf::format("%d\"", seconds);
    return pf::format("%d'%d\"", seconds / 60, seconds % 60);
}

float JVUI::parabolicFuncMaxRet(float maxRet, float maxDomain, float x) {
    // A downward parabola that is 0 at x = 0 and reaches maxRet at x = maxDomain. With maxRet 100,
    // domain 90 and x 45: 100 * 45 * 135 / 8100 = 75.
    return maxRet * x * (2 * maxDomain - x) / (maxDomain * maxDomain);
}

float JVUI::audioBarLengthWithDuration(float seconds, float maxLen) {
    // M is the part of maxLen above the 25-point minimum bar.
    const float M = maxLen - 25;
    if (seconds < 35) return 25 + parabolicFuncMaxRet(M, 90, seconds);
    // Past 35 s the added term is zero at 35 (35 * 145 / 2 = 2537.5), so the length is continuous
    // there. Its slope, M(90 - s)/8100, is half the parabola's, so long clips grow more slowly.
    return 25 + parabolicFuncMaxRet(M, 90, 35) + (M / 8100) * (seconds * (180 - seconds) / 2 - 2537.5f);
}
