// The row of a text block (type 20): a paragraph, or a title line drawn at the sub-title size.
#pragma once

#include "detail/blocks/JVInfoBlockCell.h"

class JVTextInfoBlockCell : public JVInfoBlockCell {
public:
    static constexpr const char* kReuseIdentifier = "TextInfoBlockCell";
    JVTextInfoBlockCell() : JVInfoBlockCell(kReuseIdentifier) {}

    static float heightWithBlock(const pf::Ref<InfoBlock>& block);
    static pf::Ref<JVTextInfoBlockCell> cellWithBlock(const pf::Ref<InfoBlock>& block, pf::TableView& table);

    const pf::Ref<RichAttributedLabel>& label() { return contentLabel(); }
};
