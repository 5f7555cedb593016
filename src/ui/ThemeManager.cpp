/*
 * Keeps the current theme and its lookup tables behind one recursive mutex, so lookups from any
 * thread get a whole table set. The setting file in Library/Theme names the current theme and
 * holds each installed theme's record. checkCurrentTheme reads that file at construction, and
 * modifyThemeSettingFile writes it and reloads the tables. A switch drops the tables, then either
 * reuses an unpacked theme folder or unpacks "<id>.zip" from the theme folder, and finally posts
 * the change notification. Tables load lazily and carry the decoded image cache, so dropping them
 * clears both.
 */
#include "ui/ThemeManager.h"

#include <vector>

#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "pf/foundation/ArchiveUnpacker.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/PropertyList.h"
#include "pf/foundation/Sandbox.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/NotificationCenter.h"
#include "ui/UIColorAdditions.h"

namespace {
// Text size for a key that the size table lacks or sets to 0.
constexpr float kDefaultFontSize = 15.0f;

// A nested table of the root, or an empty one when the key is missing or is not a dictionary, so
// lookups on it find nothing.
pf::Dictionary dictionaryAt(const pf::Dictionary& root, std::string_view key) {
    const pf::Value* v = root.find(key);
    return v && v->isDictionary() ? *v->asDictionary() : pf::Dictionary();
}
}  // namespace

ThemeManager& ThemeManager::sharedInstance() {
    // Never freed: lookups may come from parsing queues while the process ends.
    static ThemeManager* shared = [] {
        // The constructor reads the setting file, which also creates Library/Theme and
        // "theme.plist" on the first run.
        auto* m = new ThemeManager(pf::Bundle::main().resourcePath(), pf::Sandbox::libraryPath());
        return m;
    }();
    return *shared;
}

ThemeManager::ThemeManager(std::string resourcePath, std::string libraryPath)
    : resourcePath_(std::move(resourcePath)), libraryPath_(std::move(libraryPath)) {
    // Runs before any lookup, so theme_ and currentTheme_ match the setting file before the first
    // tables() call picks a folder.
    checkCurrentTheme();
}

std::string ThemeManager::bundleVersion() const { return pf::Bundle(resourcePath_).bundleVersion(); }

std::string ThemeManager::getThemeDir() {
    std::string dir = pf::joinPath(libraryPath_, "Theme");
    // An existing folder is returned as it is; the bundled package is copied only when the folder
    // is first created.
    if (pf::FileManager::isDirectory(dir)) return dir;
    pf::FileManager::createDirectory(dir, true);
    std::string package = pf::joinPath(resourcePath_, "whiteblue.zip");
    if (pf::FileManager::isFile(package)) {
        pf::Error error;
        // A failed copy is only logged, and the folder is still returned.
        if (!pf::FileManager::copy(package, pf::joinPath(dir, "whiteblue.zip"), &error))
            ZVConsole::writef("Unable to move file: %s", error.localizedDescription().c_str());
    }
    return dir;
}

std::string ThemeManager::getThemeSettingFile(const std::string& themeDir) {
    std::string file = pf::joinPath(themeDir, "theme.plist");
    // A missing file is written naming the built-in theme and this bundle's version.
    if (!pf::FileManager::exists(file)) {
        pf::Dictionary settings{{"currentThemeId", kBuiltInThemeId}, {"version", bundleVersion()}};
        pf::PropertyList::writeFile(pf::Value(settings), file, pf::PropertyList::Format::Xml);
    }
    return file;
}

pf::Ref<Theme> ThemeManager::checkCurrentTheme() {
    // Held for the whole read, so a lookup cannot load tables between theme_ and currentTheme_
    // being set.
    std::lock_guard lock(mutex_);
    std::string file = getThemeSettingFile(getThemeDir());
    pf::Value settings = pf::PropertyList::readFile(file).value_or(pf::Value());
    theme_ = settings["currentThemeId"].stringValue();
    // An unreadable file or one without "currentThemeId" falls back to the built-in id.
    if (theme_.empty()) theme_ = kBuiltInThemeId;
    // With no record under the id, currentTheme_ keeps its previous value (null at construction).
    const pf::Value& record = settings[theme_];
    if (record.isDictionary()) {
        currentTheme_ = Theme::themeWithDictionary(record);
        // theme_ follows the record's own id rather than the key it was stored under.
        theme_ = currentTheme_->themeId();
    }
    return currentTheme_;
}

std::string ThemeManager::currentThemeFolder() const {
    std::lock_guard lock(mutex_);
    if (theme_ == kBuiltInThemeId) return resourcePath_;
    return currentTheme_ ? currentTheme_->filePath() : std::string();
}

void ThemeManager::loadTablesLocked() const {
    // Tables count as loaded only when their colour table has entries, so a theme with a missing
    // or empty table file is read again on every lookup.
    if (tables_ && !tables_->color.empty()) return;
    std::string folder =
        theme_ == kBuiltInThemeId ? resourcePath_ : (currentTheme_ ? currentTheme_->filePath() : std::string());
    std::string file = pf::joinPath(folder, "ThemeConfig.plist");
    pf::Dictionary root;
    if (!pf::FileManager::exists(file)) {
        // A missing file is logged and leaves every table empty, so each lookup takes its
        // fallback.
        ZVLogError("error: 路径下%s\n 主题配置文件不存在", file.c_str());
    } else if (auto v = pf::PropertyList::readFile(file); v && v->isDictionary()) {
        root = *v->asDictionary();
    }
    // The record's font name follows the table file on each load; a file without "FontName" leaves
    // it empty, which getFontWithIdentifier turns into the system font.
    if (currentTheme_) currentTheme_->setFontName(root["FontName"].stringValue());
    // A new Tables object replaces the old one instead of changing it, so callers still holding
    // the old pointer keep a consistent set.
    auto t = std::make_shared<Tables>();
    t->root = root;
    t->color = dictionaryAt(root, "ColorTable");
    t->offset = dictionaryAt(root, "ShawdowOffsetTable");
    t->fontSize = dictionaryAt(root, "FontSizeTable");
    t->imageStyle = dictionaryAt(root, "HeadImageStyle");
    t->shadowStyle = dictionaryAt(root, "ShadowStyle");
    t->distance = dictionaryAt(root, "ToolListDistanceTable");
    tables_ = std::move(t);
}

void ThemeManager::dropTablesLocked() { tables_.reset(); }

// Returns a copy of the shared pointer, so the caller can use the tables after the lock is
// released, even if a switch drops tables_ meanwhile.
std::shared_ptr<const ThemeManager::Tables> ThemeManager::tables() const {
    std::lock_guard lock(mutex_);
    loadTablesLocked();
    return tables_;
}

void ThemeManager::customInitConfigTable() { tables(); }

// ---- Lookups -----------------------------------------------------------------------------------

bool ThemeManager::booleanValueWithKey(const std::string& key) { return tables()->root[key].boolValue(); }

// Only the height comes from the table: a value of 2 gives the size {0, 2}.
pf::Size ThemeManager::getOffsetWithKey(const std::string& key) { return {0, tables()->offset[key].floatValue()}; }

pf::Color ThemeManager::getColorDicWithKey(const std::string& key) {
    // The tables pointer is held while the entry pointer is in use, so a concurrent switch cannot
    // free the dictionary the entry points into.
    auto t = tables();
    const pf::Value* entry = t->color.find(key);
    // A missing key passes a null value along with the key; when no colour comes back, the result
    // is white.
    return Dic::colorWithDic(entry ? *entry : pf::Value(), key).value_or(pf::Color::white());
}

AvatarRequest ThemeManager::creatAvatar(const std::string& imageUrl, const std::string&) {
    return JVAvatar::setUserAvatar(imageUrl);
}

bool ThemeManager::hidesSystemNavigationBarShadow() { return booleanValueWithKey("DisableSystemNaviBarShadow"); }

bool ThemeManager::hasBorder(const std::string& styleKey) {
    auto t = tables();
    // An empty key means no style: bordered, and not round.
    if (styleKey.empty()) return true;
    return t->imageStyle[styleKey]["HasBorder"].boolValue();
}

bool ThemeManager::isRoundImage(const std::string& styleKey) {
    auto t = tables();
    if (styleKey.empty()) return false;
    return t->imageStyle[styleKey]["RoundImage"].boolValue();
}

float ThemeManager::fontsizeWithIdentifier(const std::string& key) {
    float size = tables()->fontSize[key].floatValue();
    // Zero and a missing key both fall back, so a size of 0 gives 15 and a size of 13 stays 13.
    return size == 0 ? kDefaultFontSize : size;
}

pf::Font ThemeManager::getFontWithIdentifier(const std::string& key) {
    // The size is read before the lock is taken; the font name comes from the record, which
    // loadTablesLocked set from the table's "FontName".
    float size = fontsizeWithIdentifier(key);
    std::string fontName;
    {
        std::lock_guard lock(mutex_);
        if (currentTheme_) fontName = currentTheme_->fontName();
    }
    // Only an empty name or exactly "system" gives the system font; any other name is asked for as
    // a named font.
    if (!fontName.empty() && fontName != "system") return pf::Font::named(fontName, size);
    return pf::Font::systemFont(size);
}

pf::Font ThemeManager::getBoldFontWithIdentifier(const std::string& key) {
    // Always the bold system font, whatever font the theme names, at the same size rule.
    return pf::Font::boldSystemFont(fontsizeWithIdentifier(key));
}

float ThemeManager::getDistanceWithIdentifier(const std::string& key) { return tables()->distance[key].floatValue(); }

std::string ThemeManager::theme() const {
    std::lock_guard lock(mutex_);
    return theme_;
}

pf::Ref<Theme> ThemeManager::currentTheme() const {
    std::lock_guard lock(mutex_);
    return currentTheme_;
}

pf::Dictionary ThemeManager::rootTable() { return tables()->root; }
pf::Dictionary ThemeManager::colorTable() { return tables()->color; }
pf::Dictionary ThemeManager::offsetTable() { return tables()->offset; }
pf::Dictionary ThemeManager::fontSizeTable() { return tables()->fontSize; }
pf::Dictionary ThemeManager::imageStyleTable() { return tables()->imageStyle; }
pf::Dictionary ThemeManager::shadowStyleTable() { return tables()->shadowStyle; }
pf::Dictionary ThemeManager::toolListDistanceTable() { return tables()->distance; }

// ---- Switching ---------------------------------------------------------------------------------

void ThemeManager::postThemeDidChange(const std::string& folder) {
    // An empty folder is sent as a null value, which is how a switch to the built-in theme is
    // announced.
    pf::NotificationCenter::defaultCenter().post(ThemeDidChangeNotification,
                                                 folder.empty() ? pf::Value() : pf::Value(folder));
}

void ThemeManager::changeThemeWithTheme(const pf::Ref<Theme>& theme) {
    if (!theme) return;
    {
        std::lock_guard lock(mutex_);
        // The same id at the same version is no change: no tables are dropped and no notification
        // is posted.
        if (currentTheme_ && currentTheme_->themeId() == theme->themeId() &&
            currentTheme_->themeVersion() == theme->themeVersion())
            return;
        // Dropping the tables under the lock means the next load reads from whatever folder the
        // switch ends with.
        dropTablesLocked();
        theme_ = theme->themeId();
    }
    if (theme->themeId() != kBuiltInThemeId) {
        downloadThemeZipWithId(theme);
        return;
    }
    // After a fresh start there is no record to clear; the built-in theme gets one of its own.
    pf::Ref<Theme> record = currentTheme();
    if (!record) record = pf::make<Theme>();
    // The current record is changed in place and then saved under the built-in id.
    record->setFilePath("");
    record->setThemeId(kBuiltInThemeId);
    modifyThemeSettingFile(record);
    // modifyThemeSettingFile has already loaded the tables, so this call returns at once unless
    // the colour table is empty.
    customInitConfigTable();
    postThemeDidChange("");
}

void ThemeManager::downloadThemeZipWithId(const pf::Ref<Theme>& theme) {
    pf::Value settings = pf::PropertyList::readFile(getThemeSettingFile(getThemeDir())).value_or(pf::Value());
    const pf::Value& stored = settings[theme->themeId()];
    if (stored.isDictionary()) {
        auto record = Theme::themeWithDictionary(stored);
        // A stored folder at the same version is reused without unpacking; a changed version or an
        // empty folder path unpacks the package again.
        if (!record->filePath().empty() && record->themeVersion() == theme->themeVersion()) {
            modifyThemeSettingFile(record);
            postThemeDidChange(record->filePath());
            return;
        }
    }
    realDownloadWithTheme(theme);
}

void ThemeManager::realDownloadWithTheme(const pf::Ref<Theme>& theme) {
    ZVConsole::write("下载主题包");
    auto record = pf::make<Theme>();
    // When the id is not one safe path component, or extractingArchive reports false, the built-in
    // theme is recorded instead.
    bool unpacked = pf::isSafePathComponent(theme->themeId()) && extractingArchive(theme->themeId() + ".zip");
    if (unpacked) {
        record->setThemeId(theme->themeId());
        // This is the same target folder that extractingArchive moves the package's files into.
        record->setFilePath(pf::joinPath(getThemeDir(), theme->themeId()));
        record->setThemeVersion(theme->themeVersion());
    } else {
        record->setThemeId(kBuiltInThemeId);
    }
    modifyThemeSettingFile(record);
    auto current = currentTheme();
    // The notification carries the folder of the record just saved, so a refused package announces
    // the built-in theme with a null value.
    postThemeDidChange(current ? current->filePath() : std::string());
}

bool ThemeManager::extractingArchive(const std::string& fileName) {
    std::string dir = getThemeDir();
    // A package unpacks into the folder of its own theme, named by the package, and nowhere
    // else: it can never write "theme.plist" or another theme's files. It is checked and
    // unpacked whole into a staging folder first (with the archive reader's limits), so a
    // refused package changes nothing.
    std::string id =
        fileName.size() > 4 && pf::text::hasSuffix(fileName, ".zip") ? fileName.substr(0, fileName.size() - 4) : "";
    // The id is the name without ".zip": "blue.zip" gives "blue", while ".zip" alone gives an
    // empty id and is refused.
    std::string package = pf::joinPath(dir, fileName);
    // Ids starting with a dot are refused, because the staging and set-aside folders below use dot
    // names in the same folder.
    if (!pf::isSafePathComponent(fileName) || !pf::isSafePathComponent(id) || id.front() == '.' ||
        !pf::FileManager::isFile(package)) {
        ZVConsole::write("解压失败");
        return false;
    }
    // For "blue" these are ".blue.unpacking" and ".blue.replaced"; leftovers of either from an
    // earlier run are removed before unpacking.
    const std::string staging = pf::joinPath(dir, "." + id + ".unpacking");
    const std::string previous = pf::joinPath(dir, "." + id + ".replaced");
    for (const auto& leftover : {staging, previous})
        if (pf::FileManager::exists(leftover)) pf::FileManager::remove(leftover);
    pf::Error error;
    bool ok = pf::ArchiveUnpacker::unpack(package, staging, &error);
    if (ok) {
        // A package holds its files either at its top or inside one folder.
        std::string root = staging;
        // Only when the top has no table file and holds exactly one entry that is a folder does
        // that folder become the root; any other layout uses staging itself.
        auto names = pf::FileManager::contentsOfDirectory(staging).value_or(std::vector<std::string>());
        if (!pf::FileManager::exists(pf::joinPath(staging, "ThemeConfig.plist")) && names.size() == 1 &&
            pf::FileManager::isDirectory(pf::joinPath(staging, names[0])))
            root = pf::joinPath(staging, names[0]);
        const std::string target = pf::joinPath(dir, id);
        const bool replacing = pf::FileManager::exists(target);
        // An existing theme folder is moved aside first and the new root is moved in; if either
        // move fails, ok is false.
        ok = (!replacing || pf::FileManager::move(target, previous)) && pf::FileManager::move(root, target);
        // When the new folder did not land, the old one is moved back so the theme keeps its
        // files.
        if (!ok && replacing && !pf::FileManager::exists(target)) pf::FileManager::move(previous, target);
        // The set-aside copy is removed after success, and also when it was not restored.
        if (pf::FileManager::exists(previous)) pf::FileManager::remove(previous);
    } else {
        ZVLogError("theme package %s refused: %s", fileName.c_str(), error.localizedDescription().c_str());
    }
    // Staging is removed on every path; after a successful move it holds at most the wrapper
    // folder.
    if (pf::FileManager::exists(staging)) pf::FileManager::remove(staging);
    if (ok) {
        ZVConsole::write("解压成功");
        return true;
    }
    ZVConsole::write("解压失败");
    std::string current = theme();
    return pf::isSafePathComponent(current) && pf::FileManager::isDirectory(pf::joinPath(dir, current));
}

void ThemeManager::modifyThemeSettingFile(const pf::Ref<Theme>& theme) {
    // The reload at the end reads the new folder only when the tables were dropped beforehand, as
    // changeThemeWithTheme and checkUpdate do; tables that are still loaded are kept.
    std::lock_guard lock(mutex_);
    theme_ = theme->themeId();
    std::string file = getThemeSettingFile(getThemeDir());
    // A missing or non-dictionary file starts again from an empty dictionary; otherwise every
    // other theme's record is kept.
    pf::Value settings = pf::PropertyList::readFile(file).value_or(pf::Value(pf::Dictionary()));
    if (!settings.isDictionary()) settings = pf::Value(pf::Dictionary());
    settings.set("currentThemeId", theme->themeId());
    settings.set("version", bundleVersion());
    // A record without an id is not stored, though its id still becomes "currentThemeId".
    if (auto d = Theme::dictionaryWithTheme(*theme)) settings.set(theme->themeId(), *d);
    pf::PropertyList::writeFile(settings, file, pf::PropertyList::Format::Xml);
    // The passed record itself becomes current, so later changes to it, such as the font name set
    // on load, are shared with the caller.
    currentTheme_ = theme;
    loadTablesLocked();
}

void ThemeManager::checkUpdate() {
    // The built-in table file is read before the lock is taken; only its "ThemeVersion" is
    // compared.
    auto builtIn = pf::PropertyList::readFile(pf::joinPath(resourcePath_, "ThemeConfig.plist")).value_or(pf::Value());
    std::lock_guard lock(mutex_);
    loadTablesLocked();
    const pf::Value& current = tables_->root["ThemeVersion"];
    // A matching version string means the loaded theme stands; a missing or different version
    // returns to the built-in theme.
    if (current.isString() && current.stringValue() == builtIn["ThemeVersion"].stringValue()) return;
    theme_ = kBuiltInThemeId;
    if (!currentTheme_) currentTheme_ = pf::make<Theme>();
    currentTheme_->setFilePath("");
    currentTheme_->setThemeId(kBuiltInThemeId);
    // The old theme's tables would otherwise stay in force under the built-in theme's id.
    dropTablesLocked();
    if (current.isString()) modifyThemeSettingFile(currentTheme_);
}

pf::Ref<pf::Image> ThemeManager::themedImageNamed(const std::string& name) const {
    // Only a trailing ".png" is stripped, so "star.png" and "star" share one cache entry.
    std::string base = pf::text::hasSuffix(name, ".png") ? name.substr(0, name.size() - 4) : name;
    if (!pf::isSafePathComponent(base)) return nullptr;
    // The built-in theme uses an empty folder, so its images come from the resources alone.
    const std::string folder = theme() != kBuiltInThemeId ? currentThemeFolder() : std::string();
    // Screens ask for the same images each time one is built. Another thread may be decoding the
    // same one; then both do, which is harmless.
    auto t = tables();
    const std::string key = folder + '\n' + base;
    {
        std::lock_guard guard(t->imagesLock);
        // A cached null is returned as well, so a missing image is looked up only once per table
        // set.
        if (auto at = t->images.find(key); at != t->images.end()) return at->second;
    }
    // Decoding runs outside the image lock, so a slow file does not block other lookups.
    auto image = decodeThemedImage(folder, base);
    std::lock_guard guard(t->imagesLock);
    // emplace keeps the first image stored, so two threads that decoded the same name both return
    // the cached one.
    return t->images.emplace(key, image).first->second;
}

pf::Ref<pf::Image> ThemeManager::decodeThemedImage(const std::string& folder, const std::string& base) const {
    // An installed theme's folder is searched first, the "@2x" file before the plain one; a name
    // not found there falls back to the resources.
    if (!folder.empty()) {
        for (const char* suffix : {"@2x.png", ".png"})
            if (std::string p = pf::joinPath(folder, base + suffix); pf::FileManager::isFile(p))
                return pf::Image::fromArtworkFile(p);
    }
    pf::Bundle bundle(resourcePath_);
    if (auto p = bundle.pathForResource(base, "png")) return pf::Image::fromArtworkFile(*p);
    // Our own artwork is drawn as SVG, rendered at the screen's double scale.
    if (auto p = bundle.pathForResource(base, "svg")) return pf::Image::fromArtworkFile(*p, 2);
    // Nothing found gives null, which themedImageNamed caches like an image.
    return nullptr;
}
