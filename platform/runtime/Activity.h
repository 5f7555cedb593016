// Counts the work the process has in hand, by kind: functions queued on run loops, timers being
// fired, blocks on dispatch queues, HTTP transfers in flight, the system's running tasks. Once
// every count is zero and no running loop has a timer due, nothing more happens until time moves
// or input arrives from outside, which is what a test waits for instead of sleeping
// (runUntilIdle in tests/support).
//
//   pf::Activity& transfers = pf::Activity::named("transfers");   // one per kind, never destroyed
//   transfers.begin(); ... transfers.end();                        // or hold an Activity::Token
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace pf {

class Activity {
public:
    // The kind of this name, made on first use; it lives as long as the process.
    static Activity& named(const std::string& name);

    void begin();
    void end();
    int64_t count() const { return count_.load(); }
    const std::string& name() const { return name_; }

    // One piece of work in hand for as long as it is held.
    class [[nodiscard]] Token {
    public:
        Token() = default;
        [[nodiscard]] explicit Token(Activity& kind) : kind_(&kind) { kind.begin(); }
        Token(Token&& other) noexcept : kind_(other.kind_) { other.kind_ = nullptr; }
        Token& operator=(Token&& other) noexcept;
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;
        ~Token() { reset(); }
        void reset();
        explicit operator bool() const { return kind_ != nullptr; }

    private:
        Activity* kind_ = nullptr;
    };

    // True when every kind but the ignored ones is at zero and no running loop has a timer due,
    // all seen at one instant (nothing began or ended while looking).
    static bool isIdle(const std::vector<std::string>& ignoring = {});
    struct Busy {
        std::string name;
        int64_t count;
    };
    static std::vector<Busy> busy();  // the kinds not at zero, for messages
    // Moves whenever any kind begins or ends.
    static uint64_t generation();

    // Held by whoever waits on the main loop for idleness: while one is held, the main loop is
    // woken the moment the last piece of work anywhere ends, so the wait answers at once. At
    // other times that moment wakes nobody (a worker going back to sleep must not wake the
    // main thread of a program at rest).
    class IdleWaiter {
    public:
        IdleWaiter();
        ~IdleWaiter();
        IdleWaiter(const IdleWaiter&) = delete;
        IdleWaiter& operator=(const IdleWaiter&) = delete;
    };

private:
    explicit Activity(std::string name) : name_(std::move(name)) {}
    std::string name_;
    std::atomic<int64_t> count_{0};
};

}  // namespace pf
