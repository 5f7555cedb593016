// Class operations many screens share: the time text of a private message, the page-texture
// background, list and search-result headers, text measuring, nickname lengths, one field of a
// query string, highlight images, the zodiac sign of a birthday, voice-clip texts and bar
// widths, the picture placeholder and the system-version test.
//
//   cell->timeLabel()->setText(JVUI::msgTimeDisplayString(message->date()));
//   tableView->setTableHeaderView(JVUI::tableHeaderWithTitle("热门话题"));
//   imageView->setImage(JVUI::defaultImageOfSize({290, 160}));
//
// Times read pf::Clock and the default time zone. Main thread (the operations build views).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pf/foundation/Date.h"
#include "pf/graphics/Font.h"
#include "pf/graphics/Geometry.h"
#include "pf/graphics/Image.h"
#include "pf/runtime/Action.h"
#include "pf/ui/ActivityIndicatorView.h"
#include "pf/ui/View.h"
#include "pf/ui/WebView.h"

class JVUI {
public:
    // "HH:mm" today (and for a date in the future), "昨天 HH:mm", "MM-dd HH:mm" earlier this
    // year, "yyyy-MM-dd HH:mm" in an earlier year.
    static std::string msgTimeDisplayString(pf::Date date);
    // A view of the frame tiled with the themed page texture "home_mainBg".
    static pf::Ref<pf::View> textureBackgroundView(const pf::Rect& frame);

    // The header line of search results: "搜索到 %d 个包含", the key, "的%@" with the kind, the
    // key cut first so the kind stays whole within the maximum width.
    static pf::Ref<pf::View> resultViewHeader(int count, const std::string& key, const std::string& kind,
                                              float maxLength);
    static pf::Ref<pf::View> resultViewHeader(int count, const std::string& key, const std::string& kind,
                                              float maxLength, float height);
    // The same line with "没有找到?" and a "求助" button calling `help`.
    static pf::Ref<pf::View> resultViewHeader(int count, const std::string& key, const std::string& kind,
                                              const pf::Action& help);

    static float fitLengOfString(const std::string& text, const pf::Font& font);
    static float fitHeightOfText(const std::string& text, float width, const pf::Font& font);

    // Section headers: a left-aligned themed title on "index_cellBg", 30 points high.
    static pf::Ref<pf::View> tableHeaderWithTitle(const std::string& title);
    // 25 points high on the theme colour "SortTextBgColor".
    static pf::Ref<pf::View> tableHeaderOfSourceInfoWithTitle(const std::string& title);
    static pf::Ref<pf::View> tableHeaderWithTitle(const std::string& title, const pf::Ref<const pf::Image>& image,
                                                  float height);

    // 2 for each CJK ideograph (U+4E00 to U+9FA5), 1 for every other UTF-16 unit.
    static int lengOfNickname(const std::string& text);
    // The value of "name=" up to the next "&"; the name matches only as a whole field name
    // (at the start or after "?", "&" or "#"). Nothing when absent.
    static std::optional<std::string> getFieldValue(const std::optional<std::string>& text,
                                                    const std::string& fieldName, bool* isSuccess = nullptr);

    static pf::Ref<pf::Image> buttonHighlightImage();
    static pf::Ref<pf::Image> buttonHighlightImageRoundRect();
    static pf::Ref<pf::Image> userAvatarButtonHighlightImage();

    // "摩羯座  ♑" and the like, in the default time zone.
    static std::string constellationOfDate(pf::Date date);
    // The sign of a month and day; "" (and an error line) for a month above 12.
    static std::string constellationOfMonth(int month, int day);

    // 99999 ms: 99"; from 100 s on minutes, an apostrophe and seconds: 2'5".
    static std::string formateAudioDuration(float milliseconds);
    static float audioBarLengthWithDuration(float seconds, float maxLen);
    static float parabolicFuncMaxRet(float maxRet, float maxDomain, float currentValue);

    // The picture placeholder: the themed "photo_default_bg" over the whole size and the icon
    // "photo_default_icon" centred, at most 6 points shorter than the size, in its proportions.
    static pf::Ref<pf::Image> defaultImageOfSize(pf::Size size);
    // Every version branch takes the newest path.
    static bool isSDKAbove7() { return true; }

    // A page of the web: a web view over the whole of `root`, sized with it, and a grey spinner
    // turning above it near the top until the page is in (stopSpinner).
    struct WebPage {
        pf::Ref<pf::WebView> webView;
        pf::Ref<pf::ActivityIndicatorView> spinner;
    };
    static WebPage addWebPage(pf::View& root);
    static void stopSpinner(pf::ActivityIndicatorView& spinner);
};
