// Holds the queue that decodes downloaded pictures (PictureDecoding::queue) busy until
// released, so that a test sees a screen whose picture has arrived but is not decoded yet: what
// it shows meanwhile, and what closing it then does. A picture queued for decoding waits behind
// the gate; released at the latest when the gate ends. While it holds, nothing is idle: wait
// with RunLoop::runUntil, not runUntilIdle.
//
//   pftest::DecodingGate gate;
//   viewer->show();
//   pf::RunLoop::main().runUntil([&] { return !viewer->downloadTask(); }, 10.0);
//   EXPECT_TRUE(viewer->indicator()->isAnimating());   // downloaded, still decoding
//   gate.release();
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "api/PictureDecoding.h"

namespace pftest {

class DecodingGate {
public:
    DecodingGate() : state_(std::make_shared<State>()) {
        PictureDecoding::queue().async([state = state_] {
            std::unique_lock lock(state->mutex);
            state->changed.wait(lock, [&] { return state->open; });
        });
    }
    ~DecodingGate() { release(); }
    DecodingGate(const DecodingGate&) = delete;
    DecodingGate& operator=(const DecodingGate&) = delete;

    void release() {
        {
            std::lock_guard lock(state_->mutex);
            state_->open = true;
        }
        state_->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
    };
    std::shared_ptr<State> state_;
};

}  // namespace pftest
