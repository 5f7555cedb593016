/*
 * Implements the timeline theme helpers. Themed images are found through
 * CustomDir::imageWithFileName and kept in one process-wide cache, keyed by name, or by name plus
 * cap insets for stretchable images. The cache is emptied whenever the theme manager's current
 * folder differs from the one it was filled for. Colours, fonts and sizes go to the current
 * ThemeManager on every call. Pictures go through RemoteImage, which is handed no URL in text-only
 * mode or for an empty URL, so only the placeholder is set.
 */
#include "timeline/TimelineTheme.h"

#include <cstdio>
#include <map>
#include <mutex>

#include "api/RunInfo.h"
#include "ui/Escaped.h"
#include "ui/ImageHelpers.h"
#include "ui/JVUI.h"
#include "ui/RemoteImage.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"
#include "ui/UIImageCustomDir.h"

namespace TimelineTheme {

namespace {

// Decoding a drawing on every fill would cost more than the fill itself; images are kept per
// theme folder, so a theme switch shows the new theme's images.
struct ImageCache {
    // Guards both members below; every read and write of the folder or the map happens under it.
    std::mutex lock;
    // The theme folder whose images the map holds, compared with the current folder on each
    // image() call.
    std::string folder;
    // Keys are plain names or name plus an inset suffix. A null result is stored too, so a missing
    // image is not searched for again until the theme folder changes.
    std::map<std::string, pf::Ref<const pf::Image>> images;
};

// A function-local static, built on first use; C++ makes that first construction thread-safe.
ImageCache& cache() {
    static ImageCache c;
    return c;
}

}  // namespace

pf::Ref<const pf::Image> image(const std::string& name) {
    // An empty name returns nothing without touching the cache.
    if (name.empty()) return nullptr;
    auto& theme = ScreenServices::currentThemeManager();
    const std::string folder = theme.currentThemeFolder();
    auto& c = cache();
    {
        std::lock_guard lock(c.lock);
        // A folder change drops every entry, stretchable variants included, so no image of the old
        // theme is served again.
        if (c.folder != folder) {
            c.images.clear();
            c.folder = folder;
        }
        if (auto it = c.images.find(name); it != c.images.end()) return it->second;
    }
    // The load runs outside the lock, so a slow decode blocks no other lookup. Two threads missing
    // the same name may both load it, and the later store wins.
    pf::Ref<const pf::Image> found = CustomDir::imageWithFileName(name);
    std::lock_guard lock(c.lock);
    c.images[name] = found;
    return found;
}

pf::Ref<const pf::Image> stretchable(const std::string& name, pf::EdgeInsets insets) {
    // The insets become a key suffix with %g, e.g. {5, 5, 5, 5} gives "|5,5,5,5" and {4.5, 0, 4.5,
    // 0} gives "|4.5,0,4.5,0". Equal insets therefore share one cached image per name.
    char key[96];
    std::snprintf(key, sizeof key, "|%g,%g,%g,%g", insets.top, insets.left, insets.bottom, insets.right);
    const std::string cacheKey = name + key;
    auto& c = cache();
    {
        std::lock_guard lock(c.lock);
        // A cached entry counts only while the folder is still current. Otherwise this falls
        // through to image(), which clears the cache for the new folder before the result is
        // stored.
        if (auto it = c.images.find(cacheKey);
            it != c.images.end() && c.folder == ScreenServices::currentThemeManager().currentThemeFolder())
            return it->second;
    }
    auto base = image(name);
    // A missing base image yields a null result, which is cached under the inset key as well.
    pf::Ref<const pf::Image> made = base ? base->resizable(insets) : nullptr;
    std::lock_guard lock(c.lock);
    c.images[cacheKey] = made;
    return made;
}

pf::Color color(const std::string& key) { return ScreenServices::currentThemeManager().getColorDicWithKey(key); }
pf::Font font(const std::string& key) { return ScreenServices::currentThemeManager().getFontWithIdentifier(key); }
// This takes only the size from the theme; the face is always the system font, unlike font().
pf::Font systemFont(const std::string& key) { return pf::Font::systemFont(fontSize(key)); }
float fontSize(const std::string& key) { return ScreenServices::currentThemeManager().fontsizeWithIdentifier(key); }

void colorLabel(pf::Label& label, const std::string& key) { ColorIdentifier::customInitLabelWithColorId(label, key); }

void colorTitle(pf::Button& button, const std::string& key, uint32_t state) {
    TitleLabelInit::customInitTitleLabelWithColorId(button, key, state);
}

bool inTextOnlyMode() { return ScreenServices::currentRunInfo().inTextOnlyMode(); }

// The URL goes to setSizedImageWithUrl as given, while showUnresizedPicture first passes it
// through Escaped::URLWithUnescapedString.
void showPicture(const pf::Ref<pf::ImageView>& view, const std::string& url, pf::Size size,
                 const pf::Ref<const pf::Image>& placeholder) {
    // No URL (or none wanted) still cancels the view's earlier load.
    if (url.empty() || inTextOnlyMode()) RemoteImage::setImageWithURL(view, std::nullopt, placeholder);
    else RemoteImage::setSizedImageWithUrl(view, url, size, placeholder);
}

void showUnresizedPicture(const pf::Ref<pf::ImageView>& view, const std::string& url,
                          const pf::Ref<const pf::Image>& placeholder) {
    if (url.empty() || inTextOnlyMode()) RemoteImage::setImageWithURL(view, std::nullopt, placeholder);
    else RemoteImage::setImageWithURL(view, Escaped::URLWithUnescapedString(url), placeholder);
}

pf::Ref<const pf::Image> placeholderOfSize(pf::Size size) { return JVUI::defaultImageOfSize(size); }

// The steps run in order: hide for an empty text, then set the font and clear old custom links
// before building, since the builder reads label.font() and textColor(). With a link, the builder
// is called with false plus the link's range and URL; without one it is called with true.
void creatAttributedLabel(RichAttributedLabel& label, const std::string& text, bool rich, int32_t fontSize,
                          float labelHeight,
                          const std::optional<CreateRichAttributeLabelFrowString::CustomLink>& link) {
    if (text.empty()) {
        label.setHidden(true);
        return;
    }
    label.setHidden(false);
    label.setBackgroundColor(pf::Color::clear());
    label.setFont(pf::Font::systemFont(float(fontSize)));
    // A reused label would otherwise keep the custom links of its previous fill.
    label.removeAllCustomLinks();
    auto& builder = CreateRichAttributeLabelFrowString::sharedInstance();
    auto fill =
        link ? builder.richTextForLabel(text, rich, label.font(), label.textColor(), false, link->range, link->url)
             : builder.richTextForLabel(text, rich, label.font(), label.textColor(), true);
    label.applyLabelText(fill);
    // A zero height leaves the frame as applyLabelText left it; any other value replaces only the
    // height, keeping origin and width.
    if (labelHeight != 0) {
        pf::Rect f = label.frame();
        f.size.height = labelHeight;
        label.setFrame(f);
    }
}

// Seconds are truncated, not rounded. For example, 1999 ms gives "1\"", 99999 ms gives "99\"", and
// 125000 ms gives "2'5\"", since minutes and seconds are not zero-padded.
std::string audioDurationText(float milliseconds) {
    const auto seconds = int32_t(milliseconds / 1000);
    if (milliseconds < 100000) return std::to_string(seconds) + "\"";
    return std::to_string(seconds / 60) + "'" + std::to_string(seconds % 60) + "\"";
}

void showAvatar(const pf::Ref<pf::ImageView>& view, const std::string& url) { JVAvatar::setUserAvatar(view, url); }

}  // namespace TimelineTheme
