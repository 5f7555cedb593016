// An Action binds a weak target and something to call on it: a member function or a callable.
// Calling it does nothing once the target is gone or the action was detached, so a screen that
// closed before its request answered is simply not called. Task results, control events,
// timers, delayed performs and notification observers all take Actions.
//
//   pf::Action(self(), &JVInfoViewController::onInfoDetailResult)   // (Ref<ZVTaskResult>, Value)
//   pf::Action(self(), &JVPostButton::onTap)                          // (Ref<Object> sender) or ()
//   action(result, context);                                          // any values, in order
//
// Arguments travel as Values and are converted to the parameter types of the function: Value
// as is, Ref<T> and T& for objects (a reference parameter needs an object of that class, or the
// call is skipped), numbers, strings, Date, Data, Array and Dictionary through the Value
// readers. Missing arguments read as Null and extra ones are ignored, so a function may take
// fewer parameters than the caller gives. Copies share one state: detach() on any copy stops
// them all. Callable from any thread; the target is kept alive for the length of a call.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"

namespace pf {

namespace action_detail {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<std::shared_ptr<T>> : std::true_type {
    using Element = T;
};

template <class T>
Ref<T> objectAs(const Value& v) {
    if constexpr (std::is_same_v<std::remove_cv_t<T>, Object>) {
        return v.asObject();
    } else {
        return std::dynamic_pointer_cast<T>(v.asObject());
    }
}

// Holds one converted argument for the length of a call.
template <class P>
struct Arg {
    using D = std::remove_cvref_t<P>;
    static constexpr bool kObjectRef = std::is_reference_v<P> && std::is_base_of_v<Object, D>;

    explicit Arg(const Value& v) {
        if constexpr (kObjectRef) {
            stored = objectAs<D>(v);
        } else if constexpr (std::is_same_v<D, Value>) {
            stored = v;
        } else if constexpr (IsRef<D>::value) {
            stored = objectAs<typename IsRef<D>::Element>(v);
        } else if constexpr (std::is_same_v<D, bool>) {
            stored = v.boolValue();
        } else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
            stored = static_cast<D>(v.longLongValue());
        } else if constexpr (std::is_floating_point_v<D>) {
            stored = static_cast<D>(v.doubleValue());
        } else if constexpr (std::is_same_v<D, std::string>) {
            stored = v.stringValue();
        } else if constexpr (std::is_same_v<D, Date>) {
            stored = v.asDate() ? *v.asDate() : Date(v.doubleValue());
        } else if constexpr (std::is_same_v<D, Data>) {
            if (auto d = v.asData()) stored = *d;
        } else if constexpr (std::is_same_v<D, Array>) {
            if (auto a = v.asArray()) stored = *a;
        } else if constexpr (std::is_same_v<D, Dictionary>) {
            if (auto d = v.asDictionary()) stored = *d;
        } else {
            static_assert(sizeof(D) == 0, "pf::Action cannot pass a Value as this parameter type");
        }
    }
    bool ok() const {
        if constexpr (kObjectRef) return stored != nullptr;
        return true;
    }
    decltype(auto) get() {
        if constexpr (kObjectRef) {
            return static_cast<P>(*stored);
        } else if constexpr (std::is_lvalue_reference_v<P>) {
            return static_cast<D&>(stored);
        } else {
            return static_cast<D&&>(stored);  // by value or &&: the converted copy is ours to give
        }
    }

    std::conditional_t<kObjectRef, Ref<D>, D> stored{};
};

template <class... P, class F, size_t... I>
bool callWith(F&& f, const std::vector<Value>& args, std::index_sequence<I...>) {
    std::tuple<Arg<P>...> held{Arg<P>(I < args.size() ? args[I] : Value::null())...};
    if (!(std::get<I>(held).ok() && ... && true)) return false;
    f(std::get<I>(held).get()...);
    return true;
}

template <class... P, class F>
bool callWith(F&& f, const std::vector<Value>& args) {
    return callWith<P...>(std::forward<F>(f), args, std::index_sequence_for<P...>{});
}

// The parameter list of a callable with one non-template call operator.
struct FreeFunction {};
template <class F>
struct CallableTraits : CallableTraits<decltype(&F::operator())> {};
template <class C, class R, class... P>
struct CallableTraits<R (C::*)(P...) const> {
    template <class F>
    static bool call(F& f, const std::vector<Value>& args) {
        return callWith<P...>(f, args);
    }
};
template <class C, class R, class... P>
struct CallableTraits<R (C::*)(P...)> : CallableTraits<R (C::*)(P...) const> {};
template <class R, class... P>
struct CallableTraits<R (*)(P...)> : CallableTraits<R (FreeFunction::*)(P...) const> {};

template <class F>
concept HasCallOperator = requires {
    &F::operator();
};

template <class F>
bool callCallable(F& f, const std::vector<Value>& args) {
    if constexpr (HasCallOperator<F>) {
        return CallableTraits<F>::call(f, args);
    } else if constexpr (std::is_pointer_v<F>) {
        return CallableTraits<F>::call(f, args);
    } else {
        static_assert(std::is_invocable_v<F&>, "pf::Action needs a callable with fixed parameter types");
        f();
        return true;
    }
}

// The object a member function is called on, from the type-erased target.
template <class T, class C>
C* receiver(void* t) {
    T* obj = static_cast<T*>(t);
    if constexpr (std::is_base_of_v<C, T>) {
        return obj;
    } else {
        return dynamic_cast<C*>(obj);
    }
}

}  // namespace action_detail

class Action {
public:
    Action() = default;

    // A member function of the target's class, of one of its bases, or of a subclass when the
    // target is held by a base Ref (as self() gives a Ref<Object>): then the call is skipped
    // unless the target really is of that class.
    template <class T, class C, class R, class... Args>
    requires(std::is_base_of_v<C, T> || std::is_base_of_v<T, C>) Action(const Ref<T>& target, R (C::*method)(Args...)) {
        bind(target, [method](void* t, const std::vector<Value>& args) {
            C* obj = action_detail::receiver<T, C>(t);
            if (!obj) return false;
            return action_detail::callWith<Args...>(
                [&](auto&&... a) { (obj->*method)(std::forward<decltype(a)>(a)...); }, args);
        });
    }
    template <class T, class C, class R, class... Args>
    requires(std::is_base_of_v<C, T> || std::is_base_of_v<T, C>)
        Action(const Ref<T>& target, R (C::*method)(Args...) const) {
        bind(target, [method](void* t, const std::vector<Value>& args) {
            const C* obj = action_detail::receiver<T, C>(t);
            if (!obj) return false;
            return action_detail::callWith<Args...>(
                [&](auto&&... a) { (obj->*method)(std::forward<decltype(a)>(a)...); }, args);
        });
    }
    // A callable that runs only while the target lives, e.g.
    // std::function<void(const Value&, const Value&)> or a lambda with fixed parameter types.
    template <class T, class F>
    requires(!std::is_member_function_pointer_v<std::decay_t<F>>) Action(const Ref<T>& target, F fn) {
        bind(target, [fn = std::move(fn)](void*, const std::vector<Value>& args) mutable {
            return action_detail::callCallable(fn, args);
        });
    }
    // A callable with no target: valid until detached.
    template <class F>
    static Action withoutTarget(F fn) {
        Action a;
        a.state_ = std::make_shared<State>();
        a.state_->invoker = [fn = std::move(fn)](void*, const std::vector<Value>& args) mutable {
            return action_detail::callCallable(fn, args);
        };
        return a;
    }

    // Calls with the given arguments; true when the function ran.
    bool invoke(const std::vector<Value>& args) const;
    bool operator()(const std::vector<Value>& args) const { return invoke(args); }
    template <class... A>
    bool operator()(A&&... args) const {
        return invoke(std::vector<Value>{Value(std::forward<A>(args))...});
    }

    bool isValid() const;  // bound, not detached, and the target (if any) still alive
    bool isNull() const { return !state_; }
    explicit operator bool() const { return isValid(); }
    void detach();  // for every copy of this action
    bool isDetached() const;
    Ref<Object> target() const;  // null when gone, detached, or not a pf::Object
    const void* targetAddress() const { return state_ ? state_->address : nullptr; }  // identity, also once gone
    bool hasTarget() const { return state_ && state_->hasTarget; }

private:
    using Invoker = std::function<bool(void* target, const std::vector<Value>& args)>;
    struct State {
        std::weak_ptr<void> target;
        std::function<Ref<Object>(const std::shared_ptr<void>&)> asObject;
        const void* address = nullptr;
        bool hasTarget = false;
        std::atomic<bool> detached{false};
        Invoker invoker;
    };

    template <class T>
    void bind(const Ref<T>& target, Invoker invoker) {
        state_ = std::make_shared<State>();
        state_->target = std::shared_ptr<void>(target);
        state_->address = static_cast<const void*>(target.get());
        state_->hasTarget = true;
        if constexpr (std::is_base_of_v<Object, T>) {
            state_->asObject = [](const std::shared_ptr<void>& p) -> Ref<Object> {
                return Ref<Object>(p, static_cast<Object*>(static_cast<T*>(p.get())));
            };
        }
        state_->invoker = std::move(invoker);
    }

    std::shared_ptr<State> state_;
};

}  // namespace pf
