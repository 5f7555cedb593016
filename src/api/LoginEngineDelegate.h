// The outcome of a login or registration, told to whoever started it (on the main thread).
#pragma once

#include "pf/foundation/Error.h"

class LoginEngineDelegate {
public:
    virtual ~LoginEngineDelegate() = default;
    virtual void loginDidSuccess() = 0;
    virtual void loginDidFail(const pf::Error& error) = 0;
    virtual void loginNeedsRegister() = 0;
    virtual void loginNeedsChangeNickname() = 0;
};
