// The record of one installed theme, as the setting file "theme.plist" keeps it under the
// theme's id. "black" is the built-in theme, whose files are the application's resources.
#pragma once

#include <optional>
#include <string>

#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"

class Theme : public pf::Object {
public:
    static pf::Ref<Theme> themeWithDictionary(const pf::Value& dictionary);
    // Nothing for a record without an id; empty fields are left out except "fontName".
    static std::optional<pf::Dictionary> dictionaryWithTheme(const Theme& theme);

    const std::string& themeId() const { return themeId_; }
    void setThemeId(std::string v) { themeId_ = std::move(v); }
    const std::string& themeName() const { return themeName_; }
    void setThemeName(std::string v) { themeName_ = std::move(v); }
    const std::string& filePath() const { return filePath_; }  // "" for the built-in theme
    void setFilePath(std::string v) { filePath_ = std::move(v); }
    const std::string& downloadUrl() const { return downloadUrl_; }
    void setDownloadUrl(std::string v) { downloadUrl_ = std::move(v); }
    const std::string& themeVersion() const { return themeVersion_; }
    void setThemeVersion(std::string v) { themeVersion_ = std::move(v); }
    const std::string& fontName() const { return fontName_; }
    void setFontName(std::string v) { fontName_ = std::move(v); }

private:
    std::string themeId_;
    std::string themeName_;
    std::string filePath_;
    std::string downloadUrl_;
    std::string themeVersion_;
    std::string fontName_ = "System";
};
