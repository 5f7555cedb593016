/*
 * Shows up to nine praising users' avatars in a row. Each position is made of four tagged views:
 * avatar 10+i, frame 20+i, button 30+i and badge 40+i. updateView hides every non-background view,
 * reuses or creates the views for each shown user, and reveals only those. A tap is mapped back
 * from the button's tag to the user at that index in the praises list.
 */
#include "timeline/widgets/PraiseUsersView.h"

#include <algorithm>

#include "model/JVUser.h"
#include "pf/ui/ImageView.h"
#include "timeline/TimelineTheme.h"

PraiseUsersView::PraiseUsersView() : PraiseUsersView(pf::Rect()) {}

PraiseUsersView::PraiseUsersView(const pf::Rect& frame) : pf::View(frame) { customInit(); }

void PraiseUsersView::customInit() {
    setBackgroundColor(pf::Color::clear());
    auto bg = pf::make<pf::ImageView>(bounds());
    bg->setImage(TimelineTheme::image("msg_likedBg"));
    bg->setTag(kBackgroundTag);
    addSubview(bg);
}

void PraiseUsersView::setPraises(JVList<JVUser> praises) {
    praises_ = std::move(praises);
    updateView();
}

void PraiseUsersView::updateView() {
    // A copy: removing subviews changes the list being walked.
    const std::vector<pf::Ref<pf::View>> views = subviews();
    // Untagged views are removed, and tagged ones other than the background are hidden so that
    // positions left over from a longer list disappear.
    for (const auto& v : views) {
        if (v->tag() == 0) v->removeFromSuperview();
        else if (v->tag() != kBackgroundTag) v->setHidden(true);
    }
    const size_t n = std::min(kMaxUsers, count());
    for (size_t i = 0; i < n; ++i) {
        const auto& user = (*praises_)[i];
        // Positions are 33 points apart starting at x 8, so the ninth avatar, at i 8, starts at x
        // 272.
        const float x = 8 + 33 * float(i);
        const int64_t index = int64_t(i);

        auto avatar = pf::cast<pf::ImageView>(viewWithTag(10 + index));
        if (!avatar) {
            avatar = pf::make<pf::ImageView>(pf::Rect(x, 16, 30, 30));
            avatar->setTag(10 + index);
            addSubview(avatar);
        }
        // A null user still gets an avatar shown, with an empty address.
        TimelineTheme::showAvatar(avatar, user ? user->avatar() : std::string());
        avatar->setHidden(false);

        auto button = pf::cast<pf::Button>(viewWithTag(30 + index));
        if (!button) {
            button = pf::make<pf::Button>(avatar->frame());
            button->setTag(30 + index);
            addSubview(button);
            // The action is added only when the button is created, so reused buttons keep their
            // single target.
            button->addTarget(pf::Action(self<PraiseUsersView>(), &PraiseUsersView::butttonPressed),
                              pf::Control::TouchUpInside);
        }
        button->setHidden(false);

        auto frameView = viewWithTag(20 + index);
        if (!frameView) {
            auto border = pf::make<pf::ImageView>(pf::Rect(x, 16, 30, 30));
            border->setImage(TimelineTheme::image("user_borderTimeline"));
            border->setTag(20 + index);
            addSubview(border);
            frameView = border;
        }
        frameView->setHidden(false);

        auto badge = viewWithTag(40 + index);
        if (!badge) {
            auto v = pf::make<pf::ImageView>(pf::Rect(x + 22, 38, 11, 11));
            v->setImage(TimelineTheme::image("home_iconV"));
            v->setTag(40 + index);
            addSubview(v);
            badge = v;
        }
        // The badge shows only when the user's userAttr is 6, in the avatar's lower-right corner.
        badge->setHidden(!(user && user->userAttr() == 6));
    }
}

void PraiseUsersView::butttonPressed(pf::Ref<pf::Object> sender) {
    auto button = pf::cast<pf::View>(sender);
    if (!button) return;
    const int64_t index = button->tag() - 30;
    // Checks the index against the current list, so a tap on a position beyond the list does
    // nothing.
    if (index < 0 || size_t(index) >= count()) return;
    if (auto d = delegate()) d->userDidSelect((*praises_)[size_t(index)]);
}
