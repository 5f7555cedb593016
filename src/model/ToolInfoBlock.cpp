#include "model/ToolInfoBlock.h"

#include "model/JVTool.h"

PF_REGISTER_CLASS(ToolInfoBlock, InfoBlock);

void ToolInfoBlock::initWithDictionary(const pf::Dictionary& d) {
    InfoBlock::initWithDictionary(d);
    tool_ = build<JVTool>(JVRead::value(d, "tool"));
}
