// A rating of 0 to 5 stars in half steps: full stars, one half star for a fraction, dark stars
// up to five; 10-point stars 12 points apart.
//
//   stars->setScore(3.5f);   // three full, one half, one dark
#pragma once

#include "pf/ui/View.h"

class JVStarView : public pf::View {
public:
    static constexpr float kStarSide = 10;
    static constexpr float kStarStep = 12;

    explicit JVStarView(const pf::Rect& frame = pf::Rect(0, 0, 58, 10));
    // A score outside 0 to 5 is reported on the console and still kept.
    void setScore(float score);
    float score() const { return score_; }
    void layoutSubviews() override;

private:
    float score_ = 0;
};
