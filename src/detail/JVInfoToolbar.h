// The detail screen's bottom bar: comment, repost, praise and more in four equal parts with
// three separators, each button calling its action on the screen. Its pictures follow the theme
// at each appearance (applyTheme); the praise button shows whether the info is praised.
//
//   toolbar_ = JVInfoToolbar::create(frame, {.comment = pf::Action(me, &Screen::commentPressed), ...});
#pragma once

#include "pf/runtime/Action.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/View.h"

class JVInfoToolbar : public pf::View {
public:
    static constexpr float kHeight = 44;
    struct Actions {
        pf::Action comment, repost, praise, more;
    };

    static pf::Ref<JVInfoToolbar> create(pf::Rect frame, const Actions& actions);
    explicit JVInfoToolbar(pf::Rect frame);

    // The button pictures, the bar background and the separators of the current theme.
    void applyTheme();
    void setPraised(bool praised);
    bool praised() const { return praised_; }
    // Comment and repost need the info's summary, so they wait for it.
    void setWriteEnabled(bool enabled);

    const pf::Ref<pf::Button>& commentButton() const { return commentButton_; }
    const pf::Ref<pf::Button>& repostButton() const { return repostButton_; }
    const pf::Ref<pf::Button>& praiseButton() const { return praiseButton_; }
    const pf::Ref<pf::Button>& moreButton() const { return moreButton_; }

private:
    pf::Ref<pf::ImageView> toolBarBg_, aLine_, bLine_, cLine_;
    pf::Ref<pf::Button> commentButton_, repostButton_, praiseButton_, moreButton_;
    bool praised_ = false;
};
