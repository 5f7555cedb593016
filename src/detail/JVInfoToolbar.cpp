/*
 * Builds the detail screen's bottom bar and keeps its pictures in step with the theme. create
 * makes the bar and ties each of the four buttons' taps to its action. The constructor lays the
 * buttons out in equal quarters with a separator on each inner edge. applyTheme loads every
 * picture from the current theme and then reapplies the praise state, so setPraised is the only
 * place that picks between the liked and like pictures.
 */
#include "detail/JVInfoToolbar.h"

#include "timeline/TimelineTheme.h"

// Each action fires on TouchUpInside only, so a touch that is dragged off the button calls
// nothing.
pf::Ref<JVInfoToolbar> JVInfoToolbar::create(pf::Rect frame, const Actions& actions) {
    auto bar = pf::make<JVInfoToolbar>(frame);
    bar->commentButton_->addTarget(actions.comment, pf::Control::TouchUpInside);
    bar->repostButton_->addTarget(actions.repost, pf::Control::TouchUpInside);
    bar->praiseButton_->addTarget(actions.praise, pf::Control::TouchUpInside);
    bar->moreButton_->addTarget(actions.more, pf::Control::TouchUpInside);
    return bar;
}

JVInfoToolbar::JVInfoToolbar(pf::Rect frame) : pf::View(frame) {
    toolBarBg_ = pf::make<pf::ImageView>(bounds());
    addSubview(toolBarBg_);
    // The width is split into quarters: for a 320-wide frame, w is 80 and the buttons start at x
    // 0, 80, 160 and 240. Each button is kHeight tall, whatever the frame's height.
    const float w = frame.size.width / 4;
    auto button = [&](int i) {
        auto b = pf::make<pf::Button>(pf::Rect(w * float(i), 0, w, kHeight));
        addSubview(b);
        return b;
    };
    commentButton_ = button(0);
    repostButton_ = button(1);
    praiseButton_ = button(2);
    moreButton_ = button(3);
    // Each separator is 2 wide and centred on a quarter boundary. With w at 80 they sit at x 79,
    // 159 and 239, running from y 7 to y 37.
    aLine_ = pf::make<pf::ImageView>(pf::Rect(w - 1, 7, 2, 30));
    bLine_ = pf::make<pf::ImageView>(pf::Rect(2 * w - 1, 7, 2, 30));
    cLine_ = pf::make<pf::ImageView>(pf::Rect(3 * w - 1, 7, 2, 30));
    for (const auto& line : {aLine_, bLine_, cLine_}) addSubview(line);
}

void JVInfoToolbar::applyTheme() {
    auto set = [](const pf::Ref<pf::Button>& b, const char* normal, const char* highlighted) {
        b->setImage(TimelineTheme::image(normal), pf::Control::StateNormal);
        b->setImage(TimelineTheme::image(highlighted), pf::Control::StateHighlighted);
    };
    set(commentButton_, "toolbar_buttonComment_normal", "toolbar_buttonComment_highlighted");
    set(repostButton_, "toolbar_buttonSend_normal", "toolbar_buttonSend_highlighted");
    set(moreButton_, "toolbar_buttonMore_normal", "toolbar_buttonMore_highlighted");
    // The praise button is left out of the set calls above because its pictures depend on the
    // praised state.
    toolBarBg_->setImage(TimelineTheme::image("home_write_tooBarBackground"));
    for (const auto& line : {aLine_, bLine_, cLine_})
        line->setImage(TimelineTheme::image("home_write_tooBarSeperateLine"));
    // Reapplying the stored state gives the praise button the new theme's pictures without
    // changing whether it reads as praised.
    setPraised(praised_);
}

// The state is stored before the pictures are set, so a later applyTheme redraws the same state.
void JVInfoToolbar::setPraised(bool praised) {
    praised_ = praised;
    praiseButton_->setImage(TimelineTheme::image(praised ? "toolbar_buttonLiked_normal" : "toolbar_buttonLike_normal"),
                            pf::Control::StateNormal);
    praiseButton_->setImage(
        TimelineTheme::image(praised ? "toolbar_buttonLiked_highlighted" : "toolbar_buttonLike_highlighted"),
        pf::Control::StateHighlighted);
}

// Only comment and repost are switched; praise and more stay enabled.
void JVInfoToolbar::setWriteEnabled(bool enabled) {
    commentButton_->setEnabled(enabled);
    repostButton_->setEnabled(enabled);
}
