#include "pf/runtime/Action.h"

namespace pf {

bool Action::invoke(const std::vector<Value>& args) const {
    if (!state_ || state_->detached.load() || !state_->invoker) return false;
    if (!state_->hasTarget) return state_->invoker(nullptr, args);
    // Held for the length of the call, so the target cannot go away under its own method.
    std::shared_ptr<void> target = state_->target.lock();
    if (!target) return false;
    return state_->invoker(target.get(), args);
}

bool Action::isValid() const {
    if (!state_ || state_->detached.load() || !state_->invoker) return false;
    return !state_->hasTarget || !state_->target.expired();
}

void Action::detach() {
    if (state_) state_->detached = true;
}

bool Action::isDetached() const { return state_ && state_->detached.load(); }

Ref<Object> Action::target() const {
    if (!state_ || state_->detached.load() || !state_->asObject) return nullptr;
    auto t = state_->target.lock();
    return t ? state_->asObject(t) : nullptr;
}

}  // namespace pf
