/*
 * Tests pf::Action, which binds a target object to a member function, lambda or std::function and
 * converts Value arguments to each parameter's type on every call. Screen records what each bound
 * method received, so each test calls an Action and then reads Screen's fields. A call returns
 * true when the target ran and false when it was skipped. It is skipped when there is no target,
 * the target is the wrong class, a reference parameter gets no object, or the action was detached.
 * An action does not keep its target alive, except for the length of a call in progress.
 */
#include <gtest/gtest.h>

#include <thread>

#include "pf/runtime/Action.h"

using pf::Action;
using pf::Value;

namespace {

// A minimal object whose code lets a test see which object reached a parameter.
struct Result : pf::Object {
    explicit Result(int c) : code(c) {}
    int code;
};

struct Screen : pf::Object {
    // -1 means "never called". onResult writes 0 for a null Ref, so a skipped call and a null
    // argument can be told apart.
    int resultCode = -1;
    Value context;
    int taps = 0;
    pf::Ref<pf::Object> lastSender;
    std::string text;

    // A Ref parameter receives a null Ref for a missing or non-object argument instead of the call
    // being skipped.
    void onResult(pf::Ref<Result> result, Value ctx) {
        resultCode = result ? result->code : 0;
        context = ctx;
    }
    void onTap(pf::Ref<pf::Object> sender) {
        ++taps;
        lastSender = sender;
    }
    void onTapNoSender() { ++taps; }
    // A const reference parameter needs a real Result; without one the Action skips the call.
    void onResultRef(const Result& r) { resultCode = r.code; }
    // Each parameter exercises one conversion, and the output joins them with "|" so that one
    // string comparison checks all six.
    void typed(int i, double d, bool b, std::string s, pf::Dictionary dict, pf::Date date) {
        text = std::to_string(i) + "|" + std::to_string(d) + "|" + (b ? "y" : "n") + "|" + s + "|" +
               dict["k"].stringValue() + "|" + std::to_string(int64_t(date.secondsSince1970));
    }
    int constQuery() const { return 7; }
    void takesOwnership(std::string&& s, pf::Value v) { text = std::move(s) + v.stringValue(); }
};

// Lets a test bind a method declared on Screen to a derived instance.
struct SubScreen : Screen {};

}  // namespace

TEST(Action, CallsAMemberFunctionWithConvertedArguments) {
    auto screen = pf::make<SubScreen>();  // a method of a base class, bound on a subclass
    Action a(screen, &Screen::onResult);
    EXPECT_TRUE(a.isValid());
    EXPECT_TRUE(a(pf::make<Result>(200), Value(pf::Dictionary{{"page", 2}})));
    EXPECT_EQ(screen->resultCode, 200);
    EXPECT_EQ(screen->context["page"].intValue(), 2);
    EXPECT_EQ(a.target(), screen);

    Action typed(screen, &Screen::typed);
    // Traced: Value("12") becomes int 12, 2.5 prints as "2.500000" through std::to_string, 1
    // becomes true ("y"), 42 becomes string "42", the dictionary's "k" gives "v" and Date(99.0)
    // gives 99.
    typed(Value("12"), 2.5, 1, 42, pf::Dictionary{{"k", "v"}}, pf::Date(99.0));
    EXPECT_EQ(screen->text, "12|2.500000|y|42|v|99");
}

TEST(Action, BindsASubclassMethodThroughTheBaseRefThatSelfGives) {
    auto screen = pf::make<Screen>();
    pf::Ref<pf::Object> asObject = screen->self();
    Action a(asObject, &Screen::onTapNoSender);
    EXPECT_TRUE(a());
    EXPECT_EQ(screen->taps, 1);
    // self() on a Result gives a Ref<Object> whose dynamic class is not Screen, so the bound call
    // is refused and returns false.
    Action wrongClass(pf::make<Result>(1)->self(), &Screen::onTapNoSender);
    EXPECT_FALSE(wrongClass());  // not a Screen: skipped, not miscalled
}

TEST(Action, MissingArgumentsReadAsNullAndExtraOnesAreIgnored) {
    auto screen = pf::make<Screen>();
    Action tap(screen, &Screen::onTap);
    Action bare(screen, &Screen::onTapNoSender);
    auto sender = pf::make<Result>(1);
    // "ignored" is beyond onTap's single parameter. bare takes no parameters, so sender is dropped
    // for it.
    tap(sender, "ignored");
    bare(sender);
    EXPECT_EQ(screen->taps, 2);
    EXPECT_EQ(screen->lastSender, sender);
    // With no arguments the sender parameter reads as null, so lastSender is overwritten with
    // nullptr.
    tap();
    EXPECT_EQ(screen->lastSender, nullptr);

    Action result(screen, &Screen::onResult);
    result(Value("not an object"));
    EXPECT_EQ(screen->resultCode, 0);  // Ref parameters read a non-object as null
}

TEST(Action, AReferenceParameterWithoutAnObjectSkipsTheCall) {
    auto screen = pf::make<Screen>();
    Action a(screen, &Screen::onResultRef);
    EXPECT_FALSE(a(Value(5)));
    EXPECT_FALSE(a(pf::make<Screen>()));  // an object of the wrong class
    EXPECT_EQ(screen->resultCode, -1);
    EXPECT_TRUE(a(pf::make<Result>(3)));
    EXPECT_EQ(screen->resultCode, 3);
}

TEST(Action, DoesNothingOnceTheTargetIsGone) {
    auto screen = pf::make<Screen>();
    Action a(screen, &Screen::onTapNoSender);
    // The FAIL inside the lambda proves that the lambda form also checks its target before
    // running.
    Action viaLambda(screen, [](const Value&, const Value&) { FAIL() << "target is gone"; });
    std::weak_ptr<Screen> weak = screen;
    screen.reset();
    EXPECT_TRUE(weak.expired());  // an action does not keep its target
    EXPECT_FALSE(a.isValid());
    EXPECT_FALSE(a());
    EXPECT_FALSE(viaLambda(1, 2));
    EXPECT_EQ(a.target(), nullptr);
}

TEST(Action, DetachStopsEveryCopy) {
    auto screen = pf::make<Screen>();
    Action a(screen, &Screen::onTapNoSender);
    // Copies share the detached state, so detaching a also stops copy.
    Action copy = a;
    copy();
    a.detach();
    EXPECT_FALSE(copy.isValid());
    EXPECT_FALSE(copy());
    EXPECT_TRUE(copy.isDetached());
    EXPECT_EQ(screen->taps, 1);
}

TEST(Action, CallableFormsWithAndWithoutTarget) {
    auto screen = pf::make<Screen>();
    Value seenA, seenB;
    Action pair(screen, std::function<void(const Value&, const Value&)>([&](const Value& x, const Value& y) {
                    seenA = x;
                    seenB = y;
                }));
    pair("a", 2);
    EXPECT_EQ(seenA, Value("a"));
    EXPECT_EQ(seenB, Value(2));

    int sum = 0;
    // The string "4" converts to int 4, so sum becomes 3 + 4 = 7.
    Action lambda(screen, [&](int x, int y) { sum = x + y; });
    lambda(3, "4");
    EXPECT_EQ(sum, 7);

    int calls = 0;
    // Valid with no object at all. The extra arguments 1, 2, 3 are dropped for the zero-parameter
    // lambda.
    Action free = Action::withoutTarget([&] { ++calls; });
    EXPECT_TRUE(free.isValid());
    free(1, 2, 3);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(free.hasTarget());

    Action empty;
    EXPECT_FALSE(empty.isValid());
    EXPECT_FALSE(empty());

    // A const method that returns a value can still be bound, and the call returns true.
    Action constMethod(screen, &Screen::constQuery);
    EXPECT_TRUE(constMethod());

    // The rvalue-reference parameter receives a converted temporary, so text becomes "moved " plus
    // Value(5).stringValue(), "5".
    Action rvalue(screen, &Screen::takesOwnership);
    EXPECT_TRUE(rvalue("moved ", 5));
    EXPECT_EQ(screen->text, "moved 5");
}

TEST(Action, TargetStaysAliveForTheLengthOfACallFromAnotherThread) {
    auto screen = pf::make<Screen>();
    std::atomic<bool> inCall{false}, release{false};
    // The lambda spins until release, which keeps the call in progress while the test drops its
    // own reference.
    Action slow(screen, [&] {
        inCall = true;
        while (!release) std::this_thread::yield();
    });
    std::weak_ptr<Screen> weak = screen;
    std::thread caller([&] { slow(); });
    while (!inCall) std::this_thread::yield();
    screen.reset();
    // Between reset and release the call in progress is the only owner, so the Screen outlives the
    // test's reference.
    EXPECT_FALSE(weak.expired());  // held by the call in progress
    release = true;
    caller.join();
    EXPECT_TRUE(weak.expired());
}
