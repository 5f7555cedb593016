#include "pf/ui/LibraryWarmup.h"

#include <mutex>
#include <string_view>
#include <vector>

#include "pf/foundation/Crypto.h"
#include "pf/graphics/Image.h"
#include "pf/graphics/TextLayout.h"
#include "pf/runtime/DispatchQueue.h"

namespace pf {

namespace {

void prepareOnce() {
    // In the order a start needs them, each a job of its own so that free workers share them.
    // The main thread's text engine first: fontconfig's setup, which it waits for, is the longest
    // chain of a start; the system font's files open beside it.
    auto& queue = DispatchQueue::global(DispatchQueue::Priority::High);
    queue.async([] { TextLayout::prepareMainThreadFonts(); });
    queue.async([] { TextLayout::openSystemFontFiles(); });
    queue.async([] {
        // OpenSSL loads its providers on the first digest or cipher (stored accounts use both).
        Crypto::md5Hex(std::string_view("warm"));
        Crypto::aes256CbcDecrypt(Data(std::vector<uint8_t>(16)), Data(std::vector<uint8_t>(32)));
    });
    queue.async([] {
        constexpr std::string_view svg =
            "<svg xmlns='http://www.w3.org/2000/svg' width='1' height='1'><rect width='1' height='1'/></svg>";
        Image::fromSVG(Data::fromString(svg), 1);
    });
}

}  // namespace

void prepareLibrariesInBackground() {
    // Once a process: a program may call it before its host starts and again from its delegate.
    static std::once_flag once;
    std::call_once(once, [] { prepareOnce(); });
}

}  // namespace pf
