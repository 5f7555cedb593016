// What a screen that shows the share board hears back: every successful share, with the target's
// platform type (1 Sina Weibo, 2 Tencent Weibo, 5 Renren, 9 QQ zone from the SNS compose screen;
// 4 WeChat chat, 9 WeChat moments, 6 mail, 7 SMS, 8 QQ from the board's own targets). Declared in
// the UI kit so the screens that show the board need not build on the share subsystem: they open
// the board by class name (JVRouter::openOverlay) and pass themselves as "delegate".
#pragma once

#include <cstdint>

class JVShareListViewDelegate {
public:
    virtual ~JVShareListViewDelegate() = default;
    virtual void shareFinishWithIsSuccess(bool success, int32_t platformType) {}
};
