// What the screen that binds one share platform tells the screen that opened it: the platform
// is bound, or the user cancelled. The binding screen takes it as its "delegate" parameter.
#pragma once

#include <cstdint>

class JVAuthorizeWebViewControllerDelegate {
public:
    virtual ~JVAuthorizeWebViewControllerDelegate() = default;
    virtual void loginSuccessWithPtype(int32_t platformType) {}
    virtual void loginCanceledWithPtype(int32_t platformType) {}
};
