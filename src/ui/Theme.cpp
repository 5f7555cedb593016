/*
 * Converts a Theme to and from the dictionary that the setting file stores under the theme's id.
 * Reading takes each string field by its key. Writing leaves out empty fields, and gives nothing
 * for a record without an id.
 */
#include "ui/Theme.h"

pf::Ref<Theme> Theme::themeWithDictionary(const pf::Value& d) {
    auto theme = pf::make<Theme>();
    theme->themeId_ = d["themeId"].stringValue();
    theme->themeName_ = d["themeName"].stringValue();
    theme->filePath_ = d["filePath"].stringValue();
    theme->downloadUrl_ = d["downloadUrl"].stringValue();
    theme->themeVersion_ = d["themeVersion"].stringValue();
    // Only an absent key falls back to "System"; a key that is present is taken as it is, even
    // when empty.
    theme->fontName_ = d.has("fontName") ? d["fontName"].stringValue() : "System";
    return theme;
}

std::optional<pf::Dictionary> Theme::dictionaryWithTheme(const Theme& theme) {
    if (theme.themeId_.empty()) return std::nullopt;
    pf::Dictionary d;
    d.set("themeId", theme.themeId_);
    if (!theme.themeName_.empty()) d.set("themeName", theme.themeName_);
    if (!theme.filePath_.empty()) d.set("filePath", theme.filePath_);
    if (!theme.downloadUrl_.empty()) d.set("downloadUrl", theme.downloadUrl_);
    if (!theme.themeVersion_.empty()) d.set("themeVersion", theme.themeVersion_);
    // An empty name is written as "System", so a saved record always carries the key.
    d.set("fontName", theme.fontName_.empty() ? std::string("System") : theme.fontName_);
    return d;
}
