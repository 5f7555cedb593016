// A screen like the system's lists, for the rendering test and the benchmark: an orange bar
// under the status bar with a title and two buttons, then rows of a round avatar, two lines of
// Chinese text and a follow button.
#pragma once

#include "pf/ui/View.h"

namespace pftest {

struct SampleScreen {
    static constexpr float kBarHeight = 64;
    static constexpr float kRowHeight = 42;

    // A view of the screen's size with `rows` rows under the bar.
    static pf::Ref<pf::View> build(int rows = 12);
    // A round-ish avatar picture drawn in code (gradient and a face), 68 x 68 pixels at scale 2.
    static pf::Ref<const pf::Image> avatar(int seed);
};

}  // namespace pftest
