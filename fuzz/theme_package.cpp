// Theme packages (zip with a "ThemeConfig.plist" table and images) from the server through the
// theme engine: unpacked into the theme folder, switched to, and looked up by key. Nothing is
// written outside the Library folder of the engine, no symbolic link is made, and every lookup
// answers with a value or the fixed fallback.
#include <filesystem>
#include <fstream>
#include <system_error>

#include "FuzzSupport.h"
#include "pf/foundation/Bundle.h"
#include "ui/Theme.h"
#include "ui/ThemeManager.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::home();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fs::path root = fuzz::freshFolder("theme");
    fs::path library = root / "Library";
    ThemeManager engine(pf::Bundle::main().resourcePath(), library.string());
    fs::path package = fs::path(engine.getThemeDir()) / "fuzz.zip";
    {
        std::ofstream out(package, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    auto theme = pf::make<Theme>();
    theme->setThemeId("fuzz");
    theme->setThemeVersion("1");
    engine.realDownloadWithTheme(theme);

    engine.getColorDicWithKey("kTimelineContentColor");
    engine.getOffsetWithKey("kTimelineAvatarOffset");
    FUZZ_CHECK(engine.fontsizeWithIdentifier("kTimelineContentSize") > 0);
    engine.getFontWithIdentifier("kTimelineContentSize");
    engine.getDistanceWithIdentifier("kToolListDistance");
    engine.hasBorder("kAvatarStyle");
    engine.isRoundImage("kAvatarStyle");
    engine.themedImageNamed("navigation_bg");
    engine.currentThemeFolder();

    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        FUZZ_CHECK(!it->is_symlink());
        std::string relative = fs::relative(it->path(), root).string();
        FUZZ_CHECK(relative == "Library" || relative.rfind("Library/", 0) == 0);
    }
    return 0;
}
