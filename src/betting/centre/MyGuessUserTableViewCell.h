// The top row of the my-bets page: the user's avatar, nickname, VIP mark and points total, with
// an info button that opens the guessing rules page.
#pragma once

#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/TableViewCell.h"
#include "ui/ScreenServices.h"

class MyGuessUserTableViewCellDelegate {
public:
    virtual ~MyGuessUserTableViewCellDelegate() = default;
    virtual void aboutGuess() {}
};

class MyGuessUserTableViewCell : public pf::TableViewCell, protected ScreenServices {
public:
    static constexpr const char* kReuseIdentifier = "MyGuessUserTableViewCellIdentifier";

    MyGuessUserTableViewCell();  // use create()
    static pf::Ref<MyGuessUserTableViewCell> create();
    void configview();
    void guessInfoPressed();

    void setDelegate(pf::Weak<MyGuessUserTableViewCellDelegate> d) { delegate_ = std::move(d); }
    const pf::Ref<pf::ImageView>& userImage() const { return userImage_; }
    const pf::Ref<pf::ImageView>& vMarkImage() const { return vMarkImage_; }
    const pf::Ref<pf::Label>& nicknameLabel() const { return nicknameLabel_; }
    const pf::Ref<pf::Label>& pointLabel() const { return pointLabel_; }
    const pf::Ref<pf::Button>& guessInfo() const { return guessInfo_; }

private:
    pf::Ref<pf::ImageView> userImage_, vMarkImage_, borderImage_;
    pf::Ref<pf::Label> nicknameLabel_, pointLabel_;
    pf::Ref<pf::Button> guessInfo_;
    pf::Weak<MyGuessUserTableViewCellDelegate> delegate_;
};
