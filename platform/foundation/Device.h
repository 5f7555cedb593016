// The device the program runs as: the phone's model name, system name and version, machine
// string, and the screen, 320 x 568 points at scale 2, or the short 320 x 480 screen when chosen
// with setShortScreen(true) or the environment variable PF_SHORT_SCREEN=1.
#pragma once

#include <mutex>
#include <string>

namespace pf {

class Device {
public:
    static Device& current();

    std::string model() const;  // "iPhone" unless set
    void setModel(std::string model);
    std::string systemName() const { return "Linux"; }
    std::string systemVersion() const;  // the kernel release, "6.1.0-18-amd64"
    std::string machine() const;        // the hardware name, "x86_64"

    float screenWidth() const { return 320.0f; }
    float screenHeight() const;  // 568, or 480 on the short screen
    float screenScale() const { return 2.0f; }
    bool isShortScreen() const;
    void setShortScreen(bool shortScreen);

private:
    Device();
    mutable std::mutex mutex_;
    std::string model_ = "iPhone";
    std::string systemVersion_;
    std::string machine_;
    bool shortScreen_ = false;
};

}  // namespace pf
