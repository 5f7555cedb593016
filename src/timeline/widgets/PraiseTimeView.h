// The praise row of one praise: a text ("赞了这条资讯" and the like, set by the list owner) at the
// left and the time of the praise at the right, over a bar background.
#pragma once

#include <cstdint>
#include <string>

#include "pf/ui/View.h"

class PraiseTimeView : public pf::View {
public:
    static constexpr int64_t kBackgroundTag = 146;
    static constexpr int64_t kTextTag = 1;
    static constexpr int64_t kTimeTag = 2;

    PraiseTimeView();
    explicit PraiseTimeView(const pf::Rect& frame);

    int64_t praiseTime() const { return praiseTime_; }
    void setPraiseTime(int64_t milliseconds);
    const std::string& praiseText() const { return praiseText_; }
    void setPraiseText(const std::string& text) { praiseText_ = text; }

    void layoutSubviews() override;

private:
    void customInit();
    int64_t praiseTime_ = 0;
    std::string praiseText_;
};
