#include "ui/UIImageCustomDir.h"

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "pf/foundation/FileManager.h"
#include <future>
#include <mutex>
#include <unordered_map>
#include "pf/foundation/Text.h"
#include "ui/ImageHelpers.h"
#include "ui/ScreenMetrics.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"

namespace {

bool builtInTheme() { return ScreenServices::currentThemeManager().theme() == ThemeManager::kBuiltInThemeId; }

std::string withoutSuffix(const std::string& text, const char* suffix) {
    return pf::text::hasSuffix(text, suffix) ? text.substr(0, text.size() - std::string_view(suffix).size()) : text;
}

pf::Ref<pf::Image> loadResourceImage(const std::string& root, const std::string& name);

// The resources lookup behind imageNamed: "@2x" first on a double-resolution screen, the plain
// PNG, then our SVG drawing. Names from outside never leave the resources folder. The bundled
// resources do not change while the application runs, so each name is looked up and decoded
// once (a missing one too), as the phone's named-image cache did; rows ask for their
// placeholders and icons every time they are filled. A name another thread is decoding (the
// start prepares some on a worker) is waited for rather than decoded a second time.
pf::Ref<pf::Image> resourceImage(const std::string& name) {
    const std::string& root = ScreenServices::currentThemeManager().resourcePath();
    using Pending = std::shared_future<pf::Ref<pf::Image>>;
    static std::mutex lock;
    static std::unordered_map<std::string, Pending> cache;
    std::string key = root + '\n' + name + '\n' + std::to_string(ScreenMetrics::scale());
    std::promise<pf::Ref<pf::Image>> decoded;
    Pending known;
    {
        std::lock_guard guard(lock);
        if (auto at = cache.find(key); at != cache.end()) known = at->second;
        else cache.emplace(key, decoded.get_future().share());
    }
    if (known.valid()) return known.get();
    try {
        auto image = loadResourceImage(root, name);
        decoded.set_value(image);
        return image;
    } catch (...) {
        // Nothing is kept for a lookup that failed; whoever waited on it hears the same failure.
        {
            std::lock_guard guard(lock);
            cache.erase(key);
        }
        decoded.set_exception(std::current_exception());
        throw;
    }
}

pf::Ref<pf::Image> loadResourceImage(const std::string& root, const std::string& name) {
    if (name.empty() || !pf::pathStaysInside(root, name)) return nullptr;
    std::string base = withoutSuffix(name, ".png");
    std::string path = pf::joinPath(root, base);
    std::string ext = pf::text::hasSuffix(base, ".jpg") ? "" : ".png";
    if (!ext.empty()) {
        if (ScreenMetrics::scale() > 1 && pf::FileManager::isFile(path + "@2x.png"))
            return pf::Image::fromArtworkFile(path + "@2x.png");
        if (pf::FileManager::isFile(path + ".png")) return pf::Image::fromArtworkFile(path + ".png");
        if (pf::FileManager::isFile(path + ".svg")) return pf::Image::fromArtworkFile(path + ".svg", 2);
        return nullptr;
    }
    return pf::FileManager::isFile(path) ? pf::Image::fromArtworkFile(path) : nullptr;
}

// The name the tall-screen rule picks for a resource, looked up once a name like the images.
std::string tallResourceName(const std::string& name) {
    const std::string& root = ScreenServices::currentThemeManager().resourcePath();
    static std::mutex lock;
    static std::unordered_map<std::string, std::string> known;
    std::string key = root + '\n' + name;
    {
        std::lock_guard guard(lock);
        if (auto at = known.find(key); at != known.end()) return at->second;
    }
    std::string tall = Retina4::imageNamedH568(name, [&root](const std::string& png) {
        return pf::pathStaysInside(root, png) && pf::FileManager::isFile(pf::joinPath(root, png + ".png"));
    });
    std::lock_guard guard(lock);
    return known.emplace(std::move(key), std::move(tall)).first->second;
}

}  // namespace

namespace CustomDir {

pf::Ref<pf::Image> imageNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    if (Retina4::appliesToMainScreen()) {
        std::string tall = tallResourceName(name);
        if (tall != name) return resourceImage(tall);
    }
    return resourceImage(name);
}

pf::Ref<pf::Image> imageWithCustomDir(const std::string& path, const std::optional<std::string>& fileType) {
    std::string suffix = fileType.value_or(".png");
    if (ScreenMetrics::scale() > 1.0f) {
        std::string retina = path + "@2x" + suffix;
        if (pf::FileManager::isFile(retina)) return pf::Image::fromArtworkFile(retina, 2);
    }
    std::string plain = path + suffix;
    return pf::FileManager::isFile(plain) ? pf::Image::fromArtworkFile(plain, 1) : nullptr;
}

pf::Ref<pf::Image> imageWithCustomDir(const std::string& path, pf::EdgeInsets insets) {
    auto image = imageWithCustomDir(path, std::nullopt);
    return image ? image->resizable(insets, pf::Image::ResizingMode::Stretch) : nullptr;
}

pf::Ref<pf::Image> imageWithCustomDir(const std::string& folder, const std::string& subPath,
                                      const std::string& fileName) {
    pf::Ref<pf::Image> image;
    if (folder.empty()) {
        image = imageNamed(fileName);
    } else {
        std::string path = subPath.empty() ? folder + "/" + fileName : folder + "/" + subPath + "/" + fileName;
        image = imageWithCustomDir(path, std::nullopt);
    }
    if (!image) {
        auto theme = ScreenServices::currentThemeManager().currentTheme();
        std::string themeName = folder.empty() || !theme ? "默认主题" : theme->themeId();
        ZVLogError("error: %s %s 图片不存在", themeName.c_str(), fileName.c_str());
    }
    return image;
}

pf::Ref<pf::Image> imageWithFileNameInFolder(const std::string& name, const std::string& folder) {
    if (name.empty()) return nullptr;
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    if (builtInTheme()) return imageNamed(dir + name);
    auto theme = ScreenServices::currentThemeManager().currentTheme();
    if (!theme || theme->filePath().empty()) return nullptr;
    // A name from a theme package never reaches outside the theme's folder.
    if (!pf::pathStaysInside(theme->filePath(), dir + name)) return nullptr;
    std::string base = name;
    std::optional<std::string> type;
    if (pf::text::hasSuffix(name, ".png")) {
        base = withoutSuffix(name, ".png");
    } else if (pf::text::hasSuffix(name, ".jpg")) {
        base = withoutSuffix(name, ".jpg");
        type = ".jpg";
    }
    return imageWithCustomDir(theme->filePath() + "/" + dir + base, type);
}

pf::Ref<pf::Image> imageWithFileName(const std::string& name) { return imageWithFileNameInFolder(name, std::string()); }

pf::Ref<pf::Image> imageWithFileName(const std::string& name, pf::EdgeInsets insets) {
    auto image = imageWithFileName(withoutSuffix(name, ".png"));
    return image ? image->resizable(insets, pf::Image::ResizingMode::Stretch) : nullptr;
}

}  // namespace CustomDir
