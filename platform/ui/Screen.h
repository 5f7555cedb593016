// The phone's screen: its size in points, its scale, and the status bar model above every
// window. 320 x 568 at scale 2 by default; the short 320 x 480 screen is a setting.
//
//   pf::Screen::main().bounds()              // {0, 0, 320, 568}
//   pf::Screen::main().statusBar().setHidden(true);
#pragma once

#include "pf/graphics/Geometry.h"
#include "pf/ui/StatusBar.h"

namespace pf {

class Screen {
public:
    static Screen& main();

    Rect bounds() const { return {0, 0, size_.width, size_.height}; }
    float scale() const { return scale_; }
    // The frame windows may use: the whole screen, as on iOS 7 where content runs under the bar.
    Rect applicationFrame() const { return bounds(); }

    void setSize(Size points) { size_ = points; }
    void setScale(float scale) { scale_ = scale; }
    void useShortScreen(bool shortScreen) { size_ = shortScreen ? Size(320, 480) : Size(320, 568); }
    bool isShortScreen() const { return size_.height < 500; }

    StatusBar& statusBar() { return statusBar_; }
    const StatusBar& statusBar() const { return statusBar_; }

private:
    Size size_{320, 568};
    float scale_ = 2;
    StatusBar statusBar_;
};

}  // namespace pf
