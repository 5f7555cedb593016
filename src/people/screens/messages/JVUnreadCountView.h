// A red count badge: the "update_number" picture behind a centred number, at least 20 points
// wide and as wide as the number needs. A count below 1 hides it. The me tab puts two on its
// segment titles; the user home page one on its fans count, made by name and given its number as
// the route parameter "count".
//
//   auto badge = pf::make<JVUnreadCountView>(pf::Rect(x, -8, 20, 17));
//   badge->setCount(12);   // "12"
#pragma once

#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/View.h"
#include "ui/JVRouter.h"
#include "ui/ScreenServices.h"

class JVUnreadCountView : public pf::View, public JVRoutable, protected ScreenServices {
public:
    static constexpr float kMinWidth = 20;
    static constexpr float kHeight = 17;

    explicit JVUnreadCountView(const pf::Rect& frame);

    void setCount(int32_t count);
    // 0 when no number shows.
    int32_t getCount() const;
    // {"count": n} sets the count.
    void applyRouteParameters(const pf::Dictionary& parameters) override;

    const pf::Ref<pf::ImageView>& imgView() const { return imgView_; }
    const pf::Ref<pf::Label>& countLabel() const { return countLabel_; }

private:
    pf::Ref<pf::ImageView> imgView_;
    pf::Ref<pf::Label> countLabel_;
};
