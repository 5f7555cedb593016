// The game row (type 101: icon, name, type and size, scores, stars and a price or open button)
// and the tool row (type 100: one tappable row with the tool's icon, name and description).
// Their taps become the delegate's game and tool operations.
#pragma once

#include "detail/blocks/JVInfoBlockCell.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "ui/JVStarView.h"

class JVTool;

class JVGameInfoBlockCell : public JVInfoBlockCell {
public:
    static constexpr const char* kReuseIdentifier = "GameInfoBlockCell";
    JVGameInfoBlockCell();
    static float heightWithBlock(const pf::Ref<InfoBlock>& block);
    static pf::Ref<JVGameInfoBlockCell> cellWithBlock(const pf::Ref<InfoBlock>& block, pf::TableView& table);
    // A 0..100 grade as 0..5 stars in half steps.
    static float fiveGrade(float grade);
    void gameButtonPressed(pf::Ref<pf::Object> sender);

    const pf::Ref<pf::Label>& gameDescLabel() const { return gameDescLabel_; }
    const pf::Ref<pf::Label>& gameScoreLabel() const { return gameScoreLabel_; }
    const pf::Ref<pf::Label>& gameOriginalPriceLabel() const { return gameOriginalPriceLabel_; }
    const pf::Ref<pf::Button>& gameButton() const { return gameButton_; }

private:
    pf::Ref<pf::View> gameView_;
    pf::Ref<pf::ImageView> gameBGImageView_, gameIconBGImageView_, gameIconImageView_, gameOriginalPriceLabelLine_;
    pf::Ref<pf::Label> gameTitleLabel_, gameDescLabel_, gameScoreLabel_, avScoreLabel_, opScoreLabel_, plScoreLabel_,
        gameOriginalPriceLabel_;
    pf::Ref<JVStarView> avStarView_, opStarView_, plStarView_;
    pf::Ref<pf::Button> gameButton_;
    bool wired_ = false;
};

class JVToolInfoBlockCell : public JVInfoBlockCell {
public:
    static constexpr const char* kReuseIdentifier = "ToolInfoBlockCell";
    JVToolInfoBlockCell() : JVInfoBlockCell(kReuseIdentifier) { contentLabel(); }
    static float heightWithBlock(const pf::Ref<InfoBlock>& block);
    static pf::Ref<JVToolInfoBlockCell> cellWithBlock(const pf::Ref<InfoBlock>& block, pf::TableView& table);
    static pf::Ref<pf::View> viewWithTool(const pf::Ref<JVTool>& tool, int32_t index,
                                          const pf::Ref<JVToolInfoBlockCell>& cell);
    void toolButtonPressed(pf::Ref<pf::Object> sender);

    const pf::Ref<pf::View>& rowView() const { return rowView_; }

private:
    // The row and separator of the tool shown now; a reused cell drops those of its earlier tool.
    pf::Ref<pf::View> rowView_, separator_;
};
