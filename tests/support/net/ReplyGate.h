// Holds scripted replies of the test server back until the test lets them go, step by step, so
// a test on the manual clock says at which moment of its time each part of an exchange arrives
// (a redirect, a body's first bytes). Steps are numbered from 1; opening one opens those before
// it. Every step opens when the gate ends, so no reply stays held past the test.
//
//   pftest::ReplyGate gate;
//   server.respond("/hop", [wait = gate.waiter()](const pftest::RecordedRequest&) {
//       wait(1);                                   // on the server's thread
//       return pftest::ScriptedResponse{.body = "late"};
//   });
//   clock.advance(10);
//   gate.open(1);                                  // the reply leaves now
#pragma once

#include <chrono>
#include <climits>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace pftest {

class ReplyGate {
public:
    ReplyGate() : state_(std::make_shared<State>()) {}
    ~ReplyGate() { open(INT_MAX); }
    ReplyGate(const ReplyGate&) = delete;
    ReplyGate& operator=(const ReplyGate&) = delete;

    void open(int step) {
        {
            std::lock_guard lock(state_->mutex);
            if (step > state_->opened) state_->opened = step;
        }
        state_->changed.notify_all();
    }

    // What a handler calls to wait until a step is open (real time, at most a minute: a guard
    // against a test that never opens it).
    std::function<void(int)> waiter() const {
        return [state = state_](int step) {
            std::unique_lock lock(state->mutex);
            state->changed.wait_for(lock, std::chrono::minutes(1), [&] { return state->opened >= step; });
        };
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        int opened = 0;
    };
    std::shared_ptr<State> state_;
};

}  // namespace pftest
