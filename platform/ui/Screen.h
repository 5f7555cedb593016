// The phone's screen: its size in points, its scale, and the status bar model above every
// window. 320 x 568 at scale 2 by default; the short 320 x 480 screen is a setting.
//
//   pf::Screen::main().bounds()              // {0, 0, 320, 568}
//   pf::Screen::main().statusBar().setHidden(true);
#pragma once

#include <cstdint>

#include "pf/graphics/Geometry.h"
#include "pf/ui/StatusBar.h"

namespace pf {

// Which way the interface is turned: the phone's numbering (portrait 1, upside down 2, the home
// button on the right 3, on the left 4).
enum class InterfaceOrientation : int { Portrait = 1, PortraitUpsideDown = 2, LandscapeRight = 3, LandscapeLeft = 4 };
inline bool isLandscape(InterfaceOrientation o) {
    return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}
// The bit of an orientation in a supported-orientations mask.
inline uint32_t orientationMask(InterfaceOrientation o) { return 1u << int(o); }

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

    // The way the interface is turned. bounds() stays portrait, as the phone's screen did; what is
    // shown (the windows that fill the screen, the composed picture) takes orientedBounds().
    InterfaceOrientation interfaceOrientation() const { return orientation_; }
    void setInterfaceOrientation(InterfaceOrientation o) { orientation_ = o; }
    Rect orientedBounds() const { return isLandscape(orientation_) ? Rect{0, 0, size_.height, size_.width} : bounds(); }

    StatusBar& statusBar() { return statusBar_; }
    const StatusBar& statusBar() const { return statusBar_; }

private:
    Size size_{320, 568};
    float scale_ = 2;
    InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
    StatusBar statusBar_;
};

}  // namespace pf
