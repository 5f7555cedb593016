/*
 * Maps a block's "resType" to a registered class name, creates that class through the class
 * registry and lets it parse the dictionary. Each subclass calls InfoBlock::initWithDictionary
 * first, which reads the shared fields and measures the text. DiscussInfoBlock then replaces the
 * text with "discuss" and measures it again.
 */
#include "model/InfoBlock.h"

#include "model/InfoTextMeasurer.h"

std::string InfoBlock::classWithType(int32_t blockType) {
    switch (blockType) {
        case 10: return "DiscussInfoBlock";
        case 20: return "TextInfoBlock";
        case 21: return "ImageInfoBlock";
        case 22: return "AudioInfoBlock";
        case 23: return "RadioInfoBlock";
        case 24: return "VideoInfoBlock";
        case 25: return "LiveInfoBlock";
        case 26: return "GalleryInfoBlock";
        case 27: return "SpecialInfoBlock";
        case 28: return "VoteInfoBlock";
        case 29: return "PKInfoBlock";
        case 41: return "BetsInfoBlock";
        case 100: return "ToolInfoBlock";
        case 101: return "GameInfoBlock";
        default: return "";
    }
}

// Returns null when the value is not a dictionary, when the resType is unlisted (30, for example),
// or when the registry gives no InfoBlock for the name.
pf::Ref<InfoBlock> InfoBlock::infoBlockWithDictinary(const pf::Value& dictionary) {
    const pf::Dictionary* d = dictionary.asDictionary();
    if (!d) return nullptr;
    const std::string className = classWithType(JVRead::int32(*d, "resType"));
    if (className.empty()) return nullptr;
    auto block = std::dynamic_pointer_cast<InfoBlock>(pf::ClassRegistry::create(className));
    if (block) block->initWithDictionary(*d);
    return block;
}

void InfoBlock::initWithDictionary(const pf::Dictionary& d) {
    text_ = JVRead::text(d, "text");
    blockType_ = JVRead::int32(d, "resType");
    resId_ = JVRead::text(d, "resId");
    isRich_ = JVRead::boolean(d, "isRich");
    measureText();
}

void InfoBlock::measureText() {
    textHeight_ = InfoTextMeasurer::measure(text_, isRich_, "kTimelineContentSize", 290.0f);
}
