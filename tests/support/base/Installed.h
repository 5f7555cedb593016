// A process-wide service a test puts in place for as long as a scope lives: one of the seams the
// composition root fills through a static setter (the account-change services, the send task's
// image preparer, the private-message sender, the text measurer of the models, the recorder's
// input...) or a hook of the same classes. The setter installs the test's own when the scope
// begins; when it ends, the one the getter answered before goes back, however the test ended
// (a failed ASSERT returns early) and whatever an earlier test of the process left there.
// Tests install these only through this; the layer check refuses the bare setters in tests/
// outside tests/support/.
//
//   const pftest::Installed services(&JovaActionOnLoginManager::setServices, &JovaActionOnLoginManager::services,
//                                    std::make_shared<RecordingAccountServices>());
//
//   std::optional<pftest::Installed> measurer_;                                   // a fixture's member,
//   measurer_.emplace(&InfoTextMeasurer::install, &InfoTextMeasurer::current, measurer);   // made in SetUp
//
// Made with no value, it only puts back: for a service the code under test installs itself (the
// tool manager installs the tools' services when it is made).
//
//   const pftest::Installed toolServices_{&JVToolServices::install, &JVToolServices::current};
#pragma once

#include <functional>
#include <utility>

namespace pftest {

class [[nodiscard]] Installed {
public:
    template <class Setter, class Getter, class Value>
    [[nodiscard]] Installed(Setter set, Getter get, Value&& value) : Installed(set, get) {
        set(std::forward<Value>(value));
    }
    template <class Setter, class Getter>
    [[nodiscard]] Installed(Setter set, Getter get)
        : putBack_([set, before = get()]() mutable { set(std::move(before)); }) {}
    ~Installed() {
        if (putBack_) putBack_();
    }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

private:
    std::function<void()> putBack_;
};

}  // namespace pftest
