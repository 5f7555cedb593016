// One bubble of the me tab's bubble page: a round "popocover" face with the kind's name, its
// unread count and its icon, sized by radius (the view is 2r square); a count above 0 lights it
// in the theme's highlight colour. JVMeView is the plain white disc the shine lays over a bubble.
#pragma once

#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/View.h"
#include "ui/ScreenServices.h"

class JVMePopoView : public pf::View, protected ScreenServices {
public:
    // The kinds, which are also the bubbles' tags.
    enum Type : int32_t { Message = 1, Praise = 2, AtMe = 3, Notice = 4, Comment = 5, FriendNews = 6 };

    JVMePopoView(const pf::Rect& frame, int32_t type);

    void setPopoCount(int32_t count, float radius);
    void setPopoSize(float radius);
    void setNeedLightBlue(bool on);
    bool needLightBlue() const { return needLightBlue_; }
    int32_t type() const { return type_; }

    void drawRect(pf::GraphicsContext& ctx, const pf::Rect& rect) override;
    static pf::Ref<pf::Image> createImageWithColor(const pf::Color& color, pf::Size size);

    const pf::Ref<pf::Label>& nameLabel() const { return nameLabel_; }
    const pf::Ref<pf::Label>& countLabel() const { return countLabel_; }
    const pf::Ref<pf::ImageView>& iconView() const { return iconView_; }

private:
    void layoutLabels(float radius);

    int32_t type_;
    pf::Ref<pf::Label> nameLabel_;
    pf::Ref<pf::Label> countLabel_;
    pf::Ref<pf::ImageView> iconView_;
    bool needLightBlue_ = false;
    // The face as drawn (cover and, lit, the highlight blended in), made once per size and
    // look: blending every frame would cost a whole screen of soft-light pixels per bubble.
    pf::Ref<pf::Image> face_;
    bool faceLit_ = false;
};

class JVMeView : public pf::View {
public:
    using pf::View::View;
    void drawRect(pf::GraphicsContext& ctx, const pf::Rect& rect) override;
};
