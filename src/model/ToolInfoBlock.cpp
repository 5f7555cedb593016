/*
 * Reads the base block fields, then builds a JVTool from the "tool" value.
 */
#include "model/ToolInfoBlock.h"

#include "model/JVTool.h"

void ToolInfoBlock::initWithDictionary(const pf::Dictionary& d) {
    InfoBlock::initWithDictionary(d);
    tool_ = build<JVTool>(JVRead::value(d, "tool"));
}
