// A radio stream of an article.
#pragma once

#include <cstdint>
#include <string>

#include "model/InfoBlock.h"
#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

// An article block holding one radio stream.
class RadioInfoBlock : public InfoBlock {
public:
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    // Plain text copied from "title", "url" and "mime" of the block's "radio" object.
    JV_PROPERTY(std::string, radioTitle, setRadioTitle)
    JV_PROPERTY(std::string, radioUrl, setRadioUrl)
    JV_PROPERTY(std::string, radioMIME, setRadioMIME)
};
