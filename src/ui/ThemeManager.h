// The theme engine: screens ask it for colours, text sizes, fonts and avatar styles by key and
// never hold literal values. It knows the current theme ("black", the built-in one, unless the
// setting file "theme.plist" in Library/Theme names an installed one) and reads that theme's
// table file "ThemeConfig.plist" once, at the first lookup. Every lookup has a fixed fallback
// (white, 15 points, the system font), so a missing key never stops a screen from drawing.
//
//   auto& theme = ThemeManager::sharedInstance();
//   label->setTextColor(theme.getColorDicWithKey("kTimelineContentColor"));
//   label->setFont(theme.getFontWithIdentifier("kTimelineContentSize"));
//
// Lookups are safe from any thread (the post text builder measures on reply-parsing queues);
// switching themes belongs to the main thread.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "pf/foundation/Value.h"
#include "pf/graphics/Color.h"
#include "pf/graphics/Font.h"
#include "pf/graphics/Geometry.h"
#include "pf/graphics/Image.h"
#include "ui/ImageHelpers.h"
#include "ui/Theme.h"
#include "ui/UiNotifications.h"

class ThemeManager : public pf::Object {
public:
    static constexpr const char* kBuiltInThemeId = "black";
    static constexpr const char* ThemeDidChangeNotification = kThemeDidChangeNotification;

    // Over the main bundle's resources and the sandbox's Library folder; made once, never freed.
    static ThemeManager& sharedInstance();
    // An engine over another resources folder and Library folder (tests, tools).
    ThemeManager(std::string resourcePath, std::string libraryPath);

    // Files and folders.
    std::string getThemeDir();                                     // Library/Theme, created on demand
    std::string getThemeSettingFile(const std::string& themeDir);  // theme.plist, created on demand
    pf::Ref<Theme> checkCurrentTheme();

    // Switching (main thread). A package "<id>.zip" must already lie in the theme folder.
    void changeThemeWithTheme(const pf::Ref<Theme>& theme);
    void downloadThemeZipWithId(const pf::Ref<Theme>& theme);
    void realDownloadWithTheme(const pf::Ref<Theme>& theme);
    bool extractingArchive(const std::string& fileName);
    void modifyThemeSettingFile(const pf::Ref<Theme>& theme);
    void customInitConfigTable();
    void checkUpdate();

    // Lookups.
    bool booleanValueWithKey(const std::string& key);
    pf::Size getOffsetWithKey(const std::string& key);
    pf::Color getColorDicWithKey(const std::string& key);  // white when missing
    // The user-avatar request for the URL (the key is not used).
    AvatarRequest creatAvatar(const std::string& imageUrl, const std::string& key);
    bool hidesSystemNavigationBarShadow();
    bool hasBorder(const std::string& styleKey);  // YES for an empty key
    bool isRoundImage(const std::string& styleKey);
    float fontsizeWithIdentifier(const std::string& key);  // 15.0 when missing or 0
    pf::Font getFontWithIdentifier(const std::string& key);
    pf::Font getBoldFontWithIdentifier(const std::string& key);
    float getDistanceWithIdentifier(const std::string& key);

    std::string theme() const;
    pf::Ref<Theme> currentTheme() const;
    pf::Dictionary rootTable();
    pf::Dictionary colorTable();
    pf::Dictionary offsetTable();
    pf::Dictionary fontSizeTable();
    pf::Dictionary imageStyleTable();
    pf::Dictionary shadowStyleTable();
    pf::Dictionary toolListDistanceTable();

    // The folder holding the current theme's table file and images: the resources for the
    // built-in theme, the installed theme's folder otherwise.
    std::string currentThemeFolder() const;
    const std::string& resourcePath() const { return resourcePath_; }
    // A themed image by resource name (".png" optional): from an installed theme's folder,
    // "@2x" preferred, else from the resources (PNG, or our SVG drawings). Nothing for a name
    // that is not one safe path component. Any thread. A package's image may be a drawing; it
    // is read as our own artwork (pf::Image::fromArtworkFile): judged by its declared size, and
    // refused when it uses filters or refers to other documents.
    pf::Ref<pf::Image> themedImageNamed(const std::string& name) const;

private:
    struct Tables {
        pf::Dictionary root, color, offset, fontSize, imageStyle, shadowStyle, distance;
        // Themed images by folder and name, each decoded once (a missing one too); they go with
        // the tables, which a change of theme drops.
        mutable std::mutex imagesLock;
        mutable std::unordered_map<std::string, pf::Ref<pf::Image>> images;
    };
    pf::Ref<pf::Image> decodeThemedImage(const std::string& folder, const std::string& base) const;
    std::shared_ptr<const Tables> tables() const;  // loads on first use
    void loadTablesLocked() const;
    void dropTablesLocked();
    std::string bundleVersion() const;
    void postThemeDidChange(const std::string& folder);

    std::string resourcePath_;
    std::string libraryPath_;
    mutable std::recursive_mutex mutex_;
    std::string theme_ = kBuiltInThemeId;
    pf::Ref<Theme> currentTheme_;
    mutable std::shared_ptr<const Tables> tables_;
};
