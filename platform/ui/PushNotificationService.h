// The push stand-in: where the host (or a test) plays the part of the phone's push service. It
// hands the application its device token once the application asked for one, reports a failed
// registration, and delivers payloads the way the phone did: to a running, active application
// at once; to one in the background only when the user opened the notification (the
// application then comes to the foreground and hears it while inactive); to one not running by
// launching it with the payload in the launch options.
//
//   pf::PushNotificationService::setDeviceToken(token);
//   pf::PushNotificationService::deliver(payload, /*userOpened*/ true);
#pragma once

#include <optional>

#include "pf/foundation/Data.h"
#include "pf/foundation/Error.h"
#include "pf/foundation/Value.h"

namespace pf {

class PushNotificationService {
public:
    // The token the service gives this device. When the application already asked, it hears
    // the token now (on the main run loop); otherwise when it asks.
    static void setDeviceToken(const Data& token);
    static std::optional<Data> deviceToken();
    // Registration fails with this error until a token is set.
    static void failRegistration(const Error& error);
    // True when the payload reached the application.
    static bool deliver(const Dictionary& payload, bool userOpened = false);
    // Forgets the token and the failure (tests).
    static void reset();

private:
    friend class Application;
    static void registrationRequested();
    static void answer();
};

}  // namespace pf
