// A tool offered inside an article (built, then left out of the info's blocks).
#pragma once

#include <cstdint>
#include <string>

#include "model/InfoBlock.h"
#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class JVTool;

class ToolInfoBlock : public InfoBlock {
public:
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(pf::Ref<JVTool>, tool, setTool)
};
