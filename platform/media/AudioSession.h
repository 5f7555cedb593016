// The process's audio session: what kind of sound the program makes (its category), whether its
// sound is active, and the events the system raises about sound: an interruption beginning or
// ending (a call comes in), a change of the audio route (headphones unplugged), the input
// appearing or going away. The host raises them from the desktop, tests raise them by hand.
// Listeners run on the thread that raises, in the order they were added, with no lock held.
//
//   auto id = pf::AudioSession::shared().addInterruptionListener([](uint32_t state) { ... });
//   pf::AudioSession::shared().raiseInterruption(pf::AudioSession::BeginInterruption);
//   pf::AudioSession::shared().removeListener(id);
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "pf/foundation/Value.h"
#include "pf/media/AudioTypes.h"

namespace pf {

class AudioSession {
public:
    enum Category : uint32_t {
        AmbientSound = fourCC("ambi"),
        SoloAmbientSound = fourCC("solo"),
        MediaPlayback = fourCC("medi"),
        RecordAudio = fourCC("reca"),
        PlayAndRecord = fourCC("plar"),
    };
    enum InterruptionState : uint32_t { EndInterruption = 0, BeginInterruption = 1 };
    enum RouteChangeReason : int32_t {
        RouteChangeUnknown = 0,
        NewDeviceAvailable = 1,
        OldDeviceUnavailable = 2,
        CategoryChange = 3,
        Override = 4,
        WakeFromSleep = 6,
        NoSuitableRouteForCategory = 7,
    };
    // The key of the reason (a number) in a route change's dictionary.
    static constexpr const char* kRouteChangeReasonKey = "OutputDeviceDidChange_Reason";

    using ListenerId = uint64_t;
    using InterruptionListener = std::function<void(uint32_t state)>;
    using RouteChangeListener = std::function<void(const Dictionary& change)>;
    using InputAvailabilityListener = std::function<void(bool available)>;

    static AudioSession& shared();

    AudioStatus setCategory(uint32_t category);
    uint32_t category() const;
    AudioStatus setActive(bool active);
    bool isActive() const;
    bool isInputAvailable() const;

    // Each answers the id removeListener takes.
    [[nodiscard]] ListenerId addInterruptionListener(InterruptionListener listener);
    [[nodiscard]] ListenerId addRouteChangeListener(RouteChangeListener listener);
    [[nodiscard]] ListenerId addInputAvailabilityListener(InputAvailabilityListener listener);
    void removeListener(ListenerId id);
    size_t listenerCount() const;

    // ---- Raised by the host and tests --------------------------------------------------------
    void raiseInterruption(InterruptionState state);
    void raiseRouteChange(RouteChangeReason reason);
    void setInputAvailable(bool available);

private:
    AudioSession() = default;
    struct Listener {
        ListenerId id;
        InterruptionListener interruption;
        RouteChangeListener routeChange;
        InputAvailabilityListener inputAvailability;
    };
    std::vector<Listener> snapshot() const;

    mutable std::mutex mutex_;
    uint32_t category_ = SoloAmbientSound;
    bool active_ = false;
    bool inputAvailable_ = true;
    ListenerId nextId_ = 1;
    std::vector<Listener> listeners_;
};

}  // namespace pf
