/*
 * Holds the process-wide audio session state (category, active flag, input availability) behind
 * one mutex, next to a list of listener records. Each add method appends a record carrying one
 * callback and hands back a fresh id. Each raise method copies the list under the lock through
 * snapshot and then calls the matching callbacks with the lock released, so a callback may add or
 * remove listeners or query the session without deadlocking.
 */
#include "pf/media/AudioSession.h"

#include <algorithm>

namespace pf {

AudioSession& AudioSession::shared() {
    // Built once on first call (static-local initialisation is thread-safe) and never deleted.
    static AudioSession* session = new AudioSession;
    return *session;
}

AudioStatus AudioSession::setCategory(uint32_t category) {
    std::lock_guard lock(mutex_);
    category_ = category;
    return AudioError::None;
}

uint32_t AudioSession::category() const {
    std::lock_guard lock(mutex_);
    return category_;
}

AudioStatus AudioSession::setActive(bool active) {
    std::lock_guard lock(mutex_);
    active_ = active;
    return AudioError::None;
}

bool AudioSession::isActive() const {
    std::lock_guard lock(mutex_);
    return active_;
}

bool AudioSession::isInputAvailable() const {
    std::lock_guard lock(mutex_);
    return inputAvailable_;
}

AudioSession::ListenerId AudioSession::addInterruptionListener(InterruptionListener listener) {
    std::lock_guard lock(mutex_);
    // Each record fills exactly one of the three callback slots and leaves the others null; the
    // raise methods test the slot to skip records of other kinds.
    listeners_.push_back({nextId_, std::move(listener), nullptr, nullptr});
    // Answers the value before the increment, so ids start at 1 and are never reused: the first
    // listener gets 1 and nextId_ becomes 2.
    return nextId_++;
}

AudioSession::ListenerId AudioSession::addRouteChangeListener(RouteChangeListener listener) {
    std::lock_guard lock(mutex_);
    listeners_.push_back({nextId_, nullptr, std::move(listener), nullptr});
    return nextId_++;
}

AudioSession::ListenerId AudioSession::addInputAvailabilityListener(InputAvailabilityListener listener) {
    std::lock_guard lock(mutex_);
    listeners_.push_back({nextId_, nullptr, nullptr, std::move(listener)});
    return nextId_++;
}

// An unknown id removes nothing; ids are unique, so at most one record goes.
void AudioSession::removeListener(ListenerId id) {
    std::lock_guard lock(mutex_);
    listeners_.erase(
        std::remove_if(listeners_.begin(), listeners_.end(), [&](const Listener& l) { return l.id == id; }),
        listeners_.end());
}

size_t AudioSession::listenerCount() const {
    std::lock_guard lock(mutex_);
    return listeners_.size();
}

// The copy lets callbacks run without the mutex; a listener removed during a dispatch still hears
// the event already being delivered.
std::vector<AudioSession::Listener> AudioSession::snapshot() const {
    std::lock_guard lock(mutex_);
    return listeners_;
}

void AudioSession::raiseInterruption(InterruptionState state) {
    // setActive takes the lock itself, so the session is inactive before any listener hears of the
    // interruption; an ending interruption does not reactivate it.
    if (state == BeginInterruption) setActive(false);
    for (const Listener& l : snapshot())
        if (l.interruption) l.interruption(state);
}

void AudioSession::raiseRouteChange(RouteChangeReason reason) {
    Dictionary change;
    // The reason goes in as a 64-bit number, e.g. OldDeviceUnavailable is stored as 2.
    change.set(kRouteChangeReasonKey, Value(int64_t(reason)));
    for (const Listener& l : snapshot())
        if (l.routeChange) l.routeChange(change);
}

void AudioSession::setInputAvailable(bool available) {
    {
        std::lock_guard lock(mutex_);
        // Setting the current value again notifies nobody; the lock scope closes before listeners
        // run.
        if (inputAvailable_ == available) return;
        inputAvailable_ = available;
    }
    for (const Listener& l : snapshot())
        if (l.inputAvailability) l.inputAvailability(available);
}

}  // namespace pf
