// A content block of an info's detail (a paragraph, picture, audio, video, live broadcast,
// gallery, special, vote, PK, bets, tool or game), chosen by "resType". Every block measures its
// text's height once, when it is built (on the parse queue), for the detail screen's cells.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class InfoBlock : public pf::Object, public JVResponseObject {
public:
    // The registered class name of the block kind for a type; "" for every other type.
    static std::string classWithType(int32_t blockType);
    static pf::Ref<InfoBlock> infoBlockWithDictinary(const pf::Value& dictionary);

    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(std::string, text, setText)
    JV_PROPERTY(int32_t, blockType, setBlockType)  // "resType"
    JV_PROPERTY(std::string, resId, setResId)
    JV_PROPERTY(bool, isRich, setIsRich)
    JV_PROPERTY(float, textHeight, setTextHeight)

protected:
    // The height of `text` at the timeline content size in the 290-point column.
    void measureText();
};
