#include "pf/ui/LibraryWarmup.h"

#include <string_view>

#include "pf/foundation/Crypto.h"
#include "pf/graphics/Font.h"
#include "pf/graphics/Image.h"
#include "pf/graphics/TextLayout.h"
#include "pf/runtime/DispatchQueue.h"

namespace pf {

void prepareLibrariesInBackground() {
    DispatchQueue::global(DispatchQueue::Priority::High).async([] {
        // Chinese and Latin text in the system font, regular and bold, as every screen draws.
        TextLayout::sizeOfString("中文 Aa 1", Font::systemFont(14));
        TextLayout::sizeOfString("中文 Aa 1", Font::boldSystemFont(14));
        constexpr std::string_view svg =
            "<svg xmlns='http://www.w3.org/2000/svg' width='1' height='1'><rect width='1' height='1'/></svg>";
        Image::fromSVG(Data::fromString(svg), 1);
        Crypto::md5Hex(std::string_view("warm"));
    });
}

}  // namespace pf
