// Where a view's drawing ends as a person sees it, and where a list's first row begins, both in
// window coordinates: for screens that lay a strip of tabs over a list, whose first row must
// begin where the strip's face ends (neither under it nor with a gap).
//
//   EXPECT_NEAR(pftest::firstRowTopInWindow(*table), pftest::drawnBottomInWindow(*strip), 0.5f);
#pragma once

#include <algorithm>

#include "pf/graphics/Image.h"
#include "pf/ui/TableView.h"
#include "pf/ui/View.h"

namespace pftest {

// The bottom of the lowest line of the view's picture (its subviews included) that paints an
// unbroken stretch of at least `minRun` points: a tab face spilling over what lies below counts,
// a small pointer hanging under the selected tab does not. Nothing painted: the view's top.
inline float drawnBottomInWindow(pf::View& view, float minRun = 20) {
    const float scale = 2;
    auto picture = view.snapshot(scale);
    const int need = int(minRun * scale);
    int bottom = 0;
    for (int y = picture->pixelHeight() - 1; y >= 0 && bottom == 0; --y) {
        int run = 0, longest = 0;
        for (int x = 0; x < picture->pixelWidth(); ++x) {
            run = picture->pixelAt(x, y).a >= 128 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest >= need) bottom = y + 1;
    }
    const pf::Rect b = view.bounds();
    return view.convertPoint({b.origin.x, b.origin.y + float(bottom) / scale}, nullptr).y;
}

// The top edge of the list's first row as it sits now: of the first section's header when the
// list groups its rows under headers.
inline float firstRowTopInWindow(pf::TableView& table) {
    return table.convertRect(table.rectForSection(0), nullptr).origin.y;
}

}  // namespace pftest
