/*
 * Tests the shared audio session's listeners for interruptions, route changes and input
 * availability, and the capture source's test tone. A test tone is delivered in half-second 8000
 * Hz buffers, and stop() is checked so that no callback arrives after it returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "pf/media/AudioCaptureSource.h"
#include "pf/media/AudioSession.h"

using pf::AudioSession;

TEST(AudioSession, ListenersHearWhatIsRaisedUntilRemoved) {
    auto& session = AudioSession::shared();
    std::vector<uint32_t> interruptions;
    std::vector<int64_t> reasons;
    std::vector<bool> inputs;
    auto a = session.addInterruptionListener([&](uint32_t s) { interruptions.push_back(s); });
    auto b = session.addRouteChangeListener(
        [&](const pf::Dictionary& d) { reasons.push_back(d[AudioSession::kRouteChangeReasonKey].longLongValue()); });
    auto c = session.addInputAvailabilityListener([&](bool available) { inputs.push_back(available); });
    session.setCategory(AudioSession::MediaPlayback);
    session.setActive(true);
    session.raiseInterruption(AudioSession::BeginInterruption);
    // Beginning an interruption deactivates the session.
    EXPECT_FALSE(session.isActive());
    session.raiseInterruption(AudioSession::EndInterruption);
    session.raiseRouteChange(AudioSession::OldDeviceUnavailable);
    session.setInputAvailable(false);
    session.setInputAvailable(false);
    session.setInputAvailable(true);
    session.removeListener(a);
    session.removeListener(b);
    session.removeListener(c);
    session.raiseInterruption(AudioSession::BeginInterruption);
    // Only the two interruptions raised before removal were heard; the last one reached no
    // listener.
    EXPECT_EQ(interruptions, (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(reasons, std::vector<int64_t>{2});
    // Setting the same availability twice is reported once; only changes reach the listener.
    EXPECT_EQ(inputs, (std::vector<bool>{false, true}));
    EXPECT_EQ(session.category(), uint32_t(AudioSession::MediaPlayback));
}

TEST(AudioCaptureSource, ATestToneComesInHalfSecondBuffersOf8000HzMono) {
    pf::AudioCaptureSource capture(pf::AudioCaptureSource::Input::testTone(440, 1.2));
    std::mutex mutex;
    std::vector<size_t> sizes;
    int16_t peak = 0;
    ASSERT_TRUE(capture.start([&](const std::vector<int16_t>& samples) {
        std::lock_guard lock(mutex);
        sizes.push_back(samples.size());
        for (int16_t s : samples) peak = std::max<int16_t>(peak, s);
    }));
    ASSERT_TRUE(capture.waitUntilFinished());
    capture.stop();
    std::lock_guard lock(mutex);
    // 1.2 s at 8000 Hz is 9600 samples, split into two buffers of 4000 and a remainder of 1600.
    EXPECT_EQ(sizes, (std::vector<size_t>{4000, 4000, 1600}));
    EXPECT_GT(peak, 10000);
}

TEST(AudioCaptureSource, NothingArrivesAfterStop) {
    pf::AudioCaptureSource capture(pf::AudioCaptureSource::Input::testTone(440, 60));
    std::atomic<int> calls{0};
    std::atomic<bool> stopped{false};
    std::atomic<bool> lateCall{false};
    ASSERT_TRUE(capture.start([&](const std::vector<int16_t>&) {
        if (stopped) lateCall = true;
        ++calls;
    }));
    while (calls == 0) std::this_thread::yield();
    capture.stop();
    stopped = true;
    EXPECT_FALSE(capture.isRunning());
    EXPECT_FALSE(lateCall);
}
