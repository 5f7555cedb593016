// The row of an info's detail page that lists the bettable matches related to the info (block
// type 41): the block's text, a "相关竞猜" title bar and one row per match; a tap on a match asks
// the detail screen (the cell's delegate) to open that match's detail. Registered with the
// detail's block cell factory.
#pragma once

#include "detail/blocks/JVInfoBlockCell.h"
#include "model/InfoBetMatch.h"
#include "ui/ScreenServices.h"

class JVBetsInfoBlockCell : public JVInfoBlockCell, protected ScreenServices {
public:
    static constexpr const char* kReuseIdentifier = "BetsInfoBlockCell";
    static constexpr int32_t kBlockType = 41;
    static constexpr float kTitleHeight = 30, kRowHeight = 60, kRowStep = 61;

    JVBetsInfoBlockCell() : JVInfoBlockCell(kReuseIdentifier) {}

    // 0 for a block of another type.
    static float heightWithBlock(const pf::Ref<InfoBlock>& block);
    // A new cell; nothing for a block of another type.
    static pf::Ref<JVBetsInfoBlockCell> cellWithBlock(const pf::Ref<InfoBlock>& block, pf::TableView& table);
    static pf::Ref<pf::View> viewWithBetMatch(const pf::Ref<InfoBetMatch>& match, int32_t index,
                                              const pf::Ref<JVBetsInfoBlockCell>& cell);
    void betMatchButtonPressed(const pf::Ref<pf::Object>& sender);
};
