// The location stand-in: what the phone's location service gave the application, played by the
// host or a test. The host gives no fixes, so a manager started there waits; a test sets the
// authorization status and delivers fixes and failures to every started manager, on the main
// run loop's turn (deliver runs the delegates at once).
//
//   auto manager = pf::make<pf::LocationManager>();
//   manager->setDelegate(self);
//   manager->setDistanceFilter(200);
//   manager->setDesiredAccuracy(pf::LocationManager::kAccuracyBest);
//   manager->startUpdatingLocation();
//   pf::LocationManager::deliverLocation({22.54, 114.06});          // a test
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "pf/foundation/Date.h"
#include "pf/foundation/Error.h"
#include "pf/foundation/Object.h"

namespace pf {

struct Location {
    double latitude = 0, longitude = 0;
    double horizontalAccuracy = 0;
    Date timestamp;
};

class LocationManager;

class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void locationManagerDidUpdateLocations(LocationManager&, const std::vector<Location>&) {}
    virtual void locationManagerDidFail(LocationManager&, const Error&) {}
};

class LocationManager : public Object {
public:
    // The authorization states of the phone: 0 not determined, 1 restricted, 2 denied,
    // 3 authorized.
    enum AuthorizationStatus : int32_t { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };
    static constexpr double kAccuracyBest = -1;
    static constexpr double kDistanceFilterNone = -1;

    LocationManager();
    ~LocationManager() override;

    static AuthorizationStatus authorizationStatus();
    static bool locationServicesEnabled();

    std::shared_ptr<LocationManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) { delegate_ = std::move(delegate); }
    double distanceFilter() const { return distanceFilter_; }
    void setDistanceFilter(double metres) { distanceFilter_ = metres; }
    double desiredAccuracy() const { return desiredAccuracy_; }
    void setDesiredAccuracy(double metres) { desiredAccuracy_ = metres; }

    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const { return updating_; }
    // The last fix this manager heard, if any.
    const std::optional<Location>& location() const { return location_; }

    // ---- What the host or a test plays ----------------------------------------------------------
    static void setAuthorizationStatus(AuthorizationStatus status);
    static void setLocationServicesEnabled(bool on);
    // To every updating manager: a fix (kept back when it lies within the manager's distance
    // filter of the last one it heard) or a failure. Answers how many managers heard it.
    static size_t deliverLocation(const Location& location);
    static size_t deliverFailure(const Error& error);
    // Updating managers (tests).
    static size_t updatingCount();
    // Back to not determined, enabled, no managers remembered.
    static void reset();

private:
    std::weak_ptr<LocationManagerDelegate> delegate_;
    double distanceFilter_ = kDistanceFilterNone;
    double desiredAccuracy_ = kAccuracyBest;
    bool updating_ = false;
    std::optional<Location> location_;
};

}  // namespace pf
