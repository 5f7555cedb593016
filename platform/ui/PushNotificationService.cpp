/*
 * Keeps one process-wide record holding a device token or a registration failure, and reports it
 * to the application's delegate. Setting a token clears any failure and a failure clears the
 * token, so at most one is held. Whichever arrives is reported at once if the application has
 * already asked for remote notifications; otherwise it is reported when the application calls
 * registrationRequested. Delivery takes its path from whether the application is launched and from
 * its state.
 */
#include "pf/ui/PushNotificationService.h"

#include "pf/runtime/RunLoop.h"
#include "pf/ui/Application.h"

namespace pf {

namespace {

struct ServiceState {
    std::optional<Data> token;
    std::optional<Error> failure;
};

// A function-local static, made on first use and shared by every static member.
ServiceState& pushState() {
    static ServiceState s;
    return s;
}

}  // namespace

void PushNotificationService::setDeviceToken(const Data& token) {
    pushState().token = token;
    pushState().failure.reset();
    if (Application::sharedApplication().hasRequestedRemoteNotifications()) answer();
}

std::optional<Data> PushNotificationService::deviceToken() { return pushState().token; }

void PushNotificationService::failRegistration(const Error& error) {
    pushState().failure = error;
    pushState().token.reset();
    if (Application::sharedApplication().hasRequestedRemoteNotifications()) answer();
}

void PushNotificationService::reset() { pushState() = ServiceState{}; }

void PushNotificationService::registrationRequested() {
    if (pushState().token || pushState().failure) answer();
}

void PushNotificationService::answer() {
    // The phone answers a registration later, never inside the call that asked.
    RunLoop::main().perform([] {
        auto& app = Application::sharedApplication();
        auto d = app.delegate();
        // Rechecked when the block runs, since the delegate or the request may have changed after
        // the answer was queued.
        if (!d || !app.hasRequestedRemoteNotifications()) return;
        if (pushState().token) d->applicationDidRegisterForRemoteNotifications(app, *pushState().token);
        else if (pushState().failure) d->applicationDidFailToRegisterForRemoteNotifications(app, *pushState().failure);
    });
}

bool PushNotificationService::deliver(const Dictionary& payload, bool userOpened) {
    auto& app = Application::sharedApplication();
    // Not running: only a notification the user opened launches the application, with the payload
    // under the remote-notification launch option; otherwise the payload is dropped.
    if (!app.isLaunched()) {
        if (!userOpened) return false;
        Dictionary options;
        options.set(ApplicationLaunchOptionsRemoteNotificationKey, payload);
        app.launch(options);
        return true;
    }
    switch (app.applicationState()) {
        case Application::State::Active:
        case Application::State::Inactive:
            if (auto d = app.delegate()) d->applicationDidReceiveRemoteNotification(app, payload);
            return true;
        case Application::State::Background:
            // In the background the application comes to the foreground first, so the delegate
            // hears the payload while inactive and only then becomes active.
            if (!userOpened) return false;
            app.enterForeground(false);
            if (auto d = app.delegate()) d->applicationDidReceiveRemoteNotification(app, payload);
            app.becomeActive();
            return true;
    }
    // Reached only for a state outside the three listed.
    return false;
}

}  // namespace pf
