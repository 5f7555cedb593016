// Where the send queue shows its progress and results: the status-bar tip banner of the
// application. The queue only sets texts and hides it; the banner's look is its own.
#pragma once

#include <string>

class SendStatusBanner {
public:
    virtual ~SendStatusBanner() = default;
    virtual void showWithText(const std::string& text) = 0;
    virtual void hide() = 0;
};
