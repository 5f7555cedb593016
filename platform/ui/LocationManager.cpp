/*
 * Keeps one process-wide State shared by every manager: the played authorization status, the
 * services switch, and the managers now updating. Starting and stopping add a manager to that list
 * or remove it on the main thread, and the destructor removes it as well. Both deliveries walk a
 * copy of the list, so a delegate may start or stop managers while a delivery runs.
 */
#include "pf/ui/LocationManager.h"

#include <algorithm>
#include <cmath>

#include "pf/runtime/MainThread.h"

namespace pf {

namespace {

struct State {
    LocationManager::AuthorizationStatus status = LocationManager::NotDetermined;
    bool enabled = true;
    std::vector<LocationManager*> updating;
};

State& locationState() {
    static State s;
    return s;
}

// Great-circle distance in metres.
double distance(const Location& a, const Location& b) {
    constexpr double kEarth = 6371000.0, kRad = 3.14159265358979323846 / 180.0;
    double dLat = (b.latitude - a.latitude) * kRad, dLon = (b.longitude - a.longitude) * kRad;
    double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
               std::cos(a.latitude * kRad) * std::cos(b.latitude * kRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // The min keeps rounding from pushing asin's argument past 1.
    return 2 * kEarth * std::asin(std::min(1.0, std::sqrt(h)));
}

}  // namespace

LocationManager::LocationManager() = default;

LocationManager::~LocationManager() { std::erase(locationState().updating, this); }

LocationManager::AuthorizationStatus LocationManager::authorizationStatus() { return locationState().status; }
bool LocationManager::locationServicesEnabled() { return locationState().enabled; }

void LocationManager::startUpdatingLocation() {
    PF_CHECK_MAIN_THREAD();
    // Starting twice does not add the manager to the list twice.
    if (updating_) return;
    updating_ = true;
    locationState().updating.push_back(this);
}

void LocationManager::stopUpdatingLocation() {
    PF_CHECK_MAIN_THREAD();
    updating_ = false;
    std::erase(locationState().updating, this);
}

void LocationManager::setAuthorizationStatus(AuthorizationStatus status) { locationState().status = status; }
void LocationManager::setLocationServicesEnabled(bool on) { locationState().enabled = on; }

size_t LocationManager::deliverLocation(const Location& location) {
    // A denied or switched-off service hands out nothing.
    if (!locationState().enabled || locationState().status == Denied || locationState().status == Restricted) return 0;
    auto managers = locationState().updating;
    size_t heard = 0;
    for (auto* m : managers) {
        const auto& updating = locationState().updating;
        // Skips a manager that an earlier delegate in this delivery stopped or destroyed.
        if (std::find(updating.begin(), updating.end(), m) == updating.end()) continue;
        // Example: filter 200 m, last fix heard, new fix 150 m away: skipped, and location_ keeps
        // the old fix, so the next fix is also measured from it.
        if (m->location_ && m->distanceFilter_ > 0 && distance(*m->location_, location) < m->distanceFilter_) continue;
        m->location_ = location;
        ++heard;
        if (auto d = m->delegate()) d->locationManagerDidUpdateLocations(*m, {location});
    }
    return heard;
}

size_t LocationManager::deliverFailure(const Error& error) {
    auto managers = locationState().updating;
    // Failures skip the enabled and authorization checks and the distance filter; the count is the
    // copied list's size.
    for (auto* m : managers)
        if (auto d = m->delegate()) d->locationManagerDidFail(*m, error);
    return managers.size();
}

size_t LocationManager::updatingCount() { return locationState().updating.size(); }

void LocationManager::reset() {
    // Flags are cleared before the list is dropped so no manager still reports updating.
    for (auto* m : locationState().updating) m->updating_ = false;
    locationState() = State{};
}

}  // namespace pf
