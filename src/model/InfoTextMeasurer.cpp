/*
 * Keeps one process-wide measurer behind a mutex. install() swaps it and current() hands out a
 * shared copy, so a thread measuring on the parse queue keeps the measurer it took even if another
 * is installed meanwhile.
 */
#include "model/InfoTextMeasurer.h"

#include <mutex>

#include "pf/graphics/Font.h"
#include "pf/graphics/TextLayout.h"

namespace {

std::mutex& measurerLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<const InfoTextMeasurer>& installed() {
    // Starts as the plain default, and install() replaces null with a new default, so current()
    // never yields null.
    static std::shared_ptr<const InfoTextMeasurer> measurer = std::make_shared<PlainInfoTextMeasurer>();
    return measurer;
}

}  // namespace

std::shared_ptr<const InfoTextMeasurer> InfoTextMeasurer::current() {
    std::lock_guard lock(measurerLock());
    return installed();
}

void InfoTextMeasurer::install(std::shared_ptr<const InfoTextMeasurer> measurer) {
    if (!measurer) measurer = std::make_shared<PlainInfoTextMeasurer>();
    std::lock_guard lock(measurerLock());
    installed() = std::move(measurer);
}

float InfoTextMeasurer::measure(const std::string& text, bool rich, const std::string& sizeKey, float width) {
    // A local copy keeps this measurer alive for both calls even if install() runs in between.
    auto measurer = current();
    const auto fontSize = int32_t(measurer->fontSizeWithIdentifier(sizeKey));
    return measurer->heightOfText(text, rich, fontSize, width);
}

float PlainInfoTextMeasurer::fontSizeWithIdentifier(const std::string&) const { return 15.0f; }

float PlainInfoTextMeasurer::heightOfText(const std::string& text, bool, int32_t fontSize, float width) const {
    // An empty text measures 0 without any layout.
    if (text.empty()) return 0;
    return pf::TextLayout::sizeOfString(text, pf::Font::systemFont(float(fontSize)), width).height;
}
