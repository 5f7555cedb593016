// A row of the guess centre's game list: the game's name, its number of open matches and its
// badge (reward, new, hot), with an arrow and a separator line.
#pragma once

#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "ui/JVCellBase.h"
#include "ui/ScreenServices.h"

class BetGame;

class JVCell_GameGuess : public JVCellBase, protected ScreenServices {
public:
    static constexpr const char* kReuseIdentifier = "gameCell";
    static constexpr float kHeight = 50;

    JVCell_GameGuess();
    void configView();
    // Fills the row from a game: count text, placement of the count beside the name, badge.
    void setGame(const pf::Ref<BetGame>& game);

    const pf::Ref<pf::Label>& nameLabel() const { return nameLabel_; }
    const pf::Ref<pf::Label>& countLabel() const { return countLabel_; }
    const pf::Ref<pf::ImageView>& flagImgView() const { return flagImgView_; }

private:
    pf::Ref<pf::Label> nameLabel_, countLabel_;
    pf::Ref<pf::ImageView> flagImgView_, line_, arrow_;
};
