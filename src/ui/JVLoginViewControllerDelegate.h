// What the login screen tells the one that asked for it, once, when it goes away: whether the
// current account changed meanwhile. Passed as the router's "delegate" parameter of
// "JVLoginViewController", so a screen of any subsystem asks for a signed-in user without the
// login screen's header.
#pragma once

class JVLoginViewControllerDelegate {
public:
    virtual ~JVLoginViewControllerDelegate() = default;
    virtual void loginDidFinish(bool userChanged) = 0;
};
