// The seams the lower layers left open, filled with the application's real implementations:
// the UI alert presenter, the screen router, the share library behind the request hub, the
// compose subsystem's picture preparation for uploads, the conversation subsystem's message
// sender, the account-change services of the share library and the message store, the
// statistics tracker's background time, the tools subsystem's services, the cache-cleaning
// tip, the sound player and the recorder's microphone. The application delegate calls install() once at launch; unset()
// names the seams that still hold their stand-in (the composition-root test expects none).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/JovaActionOnLoginManager.h"

class AppServices {
public:
    // `exitProcess` ends the process for the alert presenter (the host's quit in the program).
    static void install(std::function<void(int)> exitProcess);
    static std::vector<std::string> unset();
};

// What the actions on login ask of the share library and the message store: SNS tokens go to the
// share platform of the same service, and the private-message store reopens for the new account.
class AppAccountChangeServices : public AccountChangeServices {
public:
    bool isSharePlatformAuthorized(int32_t platformId) override;
    void handAccessTokenToSharePlatform(int32_t platformId, const std::string& tokenText) override;
    void resetPrivateMessageStore() override;
    void invalidateAccount(const std::string& userId) override;
    void removeAccountData(const std::string& userId) override;

private:
    // What both take: the account's sign-in, settings and caches.
    void forgetSignIn(const std::string& userId);
};
