/*
 * Tests a notification center that calls observers synchronously, in the order they were added,
 * when a post matches the name and sender object or value they registered with. Each fixture makes
 * its own center, so observer counts and deliveries come only from the current test. Listener
 * appends "id:name" strings to the fixture's log, and each test compares that log with the exact
 * expected sequence. The tests cover weakly held observers, changes made during a post,
 * token-owned function observers, main-queue delivery and concurrent use.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "pf/runtime/ApplicationNotifications.h"
#include "pf/runtime/NotificationCenter.h"
#include "support/runtime/ManualClockFixture.h"

using pf::Notification;
using pf::NotificationCenter;
using pf::Value;

namespace {

struct Listener : pf::Object {
    explicit Listener(std::string id, std::vector<std::string>* log) : id(std::move(id)), log(log) {}
    std::string id;
    std::vector<std::string>* log;
    // Runs after the log entry is written, so a test can add or remove registrations from inside a
    // delivery.
    std::function<void()> sideEffect;
    void onNote(pf::Ref<Notification> n) {
        log->push_back(id + ":" + n->name());
        if (sideEffect) sideEffect();
    }
    // Appends the userInfo value under "k", which shows that the dictionary passed to post reached
    // the observer.
    void onNoteRef(const Notification& n) {
        log->push_back(id + ":" + n.name() + ":" + n.userInfo()["k"].stringValue());
    }
};

// Carries no state. It is matched as a post's sender by identity only.
struct Sender : pf::Object {};

}  // namespace

// Each test has its own center, so observers of other tests never mix in.
class NotificationCenterTest : public ::testing::Test {
protected:
    // A fresh center rather than the default one, so registrations from other tests never show up
    // in the log or in observerCount.
    pf::Ref<NotificationCenter> center = pf::make<NotificationCenter>();
    std::vector<std::string> log;
    pf::Ref<Listener> listener(const std::string& id) { return pf::make<Listener>(id, &log); }
};

// The registrations are: all (empty name), byName, byObject (Login from sender), otherName
// (Logout) and byValue (Login with "user-7"). Every expected log keeps that order and leaves out
// the observers that do not match.
TEST_F(NotificationCenterTest, ReachesOnlyMatchingObserversInTheOrderTheyWereAdded) {
    auto sender = pf::make<Sender>();
    auto other = pf::make<Sender>();
    auto byName = listener("byName");
    auto byObject = listener("byObject");
    auto everything = listener("all");
    auto otherName = listener("otherName");
    auto byValue = listener("byValue");
    // An empty name matches every post, which is why "all" comes first in each log, including for
    // "Nobody".
    center->addObserver(everything, &Listener::onNote, "");
    center->addObserver(byName, &Listener::onNote, "Login");
    center->addObserver(byObject, &Listener::onNote, "Login", sender);
    center->addObserver(otherName, &Listener::onNote, "Logout");
    center->addObserver(byValue, &Listener::onNote, "Login", "user-7");

    center->post("Login", sender);
    EXPECT_EQ(log, (std::vector<std::string>{"all:Login", "byName:Login", "byObject:Login"}));
    log.clear();
    // A different sender still matches the name-only observers, but byObject is bound to sender
    // and drops out.
    center->post("Login", other);
    EXPECT_EQ(log, (std::vector<std::string>{"all:Login", "byName:Login"}));
    log.clear();
    // A plain string as the object reaches the observer registered with an equal string.
    center->post("Login", "user-7");
    EXPECT_EQ(log, (std::vector<std::string>{"all:Login", "byName:Login", "byValue:Login"}));
    log.clear();
    center->post("Nobody");
    EXPECT_EQ(log, (std::vector<std::string>{"all:Nobody"}));
}

TEST_F(NotificationCenterTest, CarriesObjectAndUserInfo) {
    auto l = listener("l");
    center->addObserver(l, &Listener::onNoteRef, "Changed");
    // The block observer lives only while its token does, so the token must stay in scope until
    // the post. It was added after l, so its entry comes second.
    auto token = center->addObserverForName("Changed", {}, [&](const Notification& n) {
        log.push_back("block:" + n.userInfo()["k"].stringValue() + ":" + std::to_string(n.object().intValue()));
    });
    center->post("Changed", 42, pf::Dictionary{{"k", "v"}});
    EXPECT_EQ(log, (std::vector<std::string>{"l:Changed:v", "block:v:42"}));
}

// During one post, first removes third and adds late, and second removes itself. third is skipped
// because removal takes effect within the post. late waits for the next post. second is still
// called, because it removes itself inside its own call.
TEST_F(NotificationCenterTest, RemovalDuringAPostStopsLaterCallsAndAdditionsWaitForTheNextPost) {
    auto first = listener("first");
    auto second = listener("second");
    auto third = listener("third");
    auto late = listener("late");
    center->addObserver(first, &Listener::onNote, "N");
    center->addObserver(second, &Listener::onNote, "N");
    center->addObserver(third, &Listener::onNote, "N");
    first->sideEffect = [&] {
        center->removeObserver(third);
        center->addObserver(late, &Listener::onNote, "N");
    };
    second->sideEffect = [&] { center->removeObserver(second); };  // itself, while being called
    center->post("N");
    EXPECT_EQ(log, (std::vector<std::string>{"first:N", "second:N"}));
    log.clear();
    // Cleared so that the second post makes no further registrations, and the log shows only what
    // the first post left.
    first->sideEffect = nullptr;
    center->post("N");
    EXPECT_EQ(log, (std::vector<std::string>{"first:N", "late:N"}));
}

TEST_F(NotificationCenterTest, ObserversAreNotRetainedAndSkippedOnceGone) {
    auto stays = listener("stays");
    auto goes = listener("goes");
    // Because goes expires while it is still registered, the center cannot be holding a strong
    // reference to it.
    std::weak_ptr<Listener> weak = goes;
    center->addObserver(goes, &Listener::onNote, "N");
    center->addObserver(stays, &Listener::onNote, "N");
    auto token = center->addObserverForName("N", {}, [&](const Notification&) { log.push_back("token"); });
    goes.reset();
    EXPECT_TRUE(weak.expired());
    center->post("N");
    EXPECT_EQ(log, (std::vector<std::string>{"stays:N", "token"}));
    token.reset();  // a function observer lives as long as its token
    log.clear();
    center->post("N");
    EXPECT_EQ(log, (std::vector<std::string>{"stays:N"}));
    // Both the expired listener's entry and the released token's entry are gone from the count;
    // only stays remains.
    EXPECT_EQ(center->observerCount(), 1u);
}

// l is registered four times: A, B, C from sender and C from anyone. After the two removals, B and
// the unbound C remain, so the post of C from sender reaches l once.
TEST_F(NotificationCenterTest, RemoveByObserverByNameAndByObject) {
    auto sender = pf::make<Sender>();
    auto l = listener("l");
    center->addObserver(l, &Listener::onNote, "A");
    center->addObserver(l, &Listener::onNote, "B");
    center->addObserver(l, &Listener::onNote, "C", sender);
    center->addObserver(l, &Listener::onNote, "C");
    center->removeObserver(l, "A");
    center->removeObserver(l, "C", sender);  // only the registration for that object
    center->post("A");
    center->post("B");
    center->post("C", sender);
    EXPECT_EQ(log, (std::vector<std::string>{"l:B", "l:C"}));
    log.clear();
    // Given only the address, the center drops every remaining registration of l, whatever its
    // name or object.
    center->removeObserver(l.get());  // as a destructor would, by address
    center->post("B");
    center->post("C");
    EXPECT_TRUE(log.empty());
}

TEST_F(NotificationCenterTest, PostOnMainQueueDeliversLaterOnTheMainThread) {
    auto l = listener("l");
    center->addObserver(l, &Listener::onNote, pf::ApplicationDidBecomeActiveNotification);
    std::thread([&] { center->postOnMainQueue(pf::ApplicationDidBecomeActiveNotification); }).join();
    // The post came from another thread that has already been joined, yet nothing has been
    // delivered until the main loop runs.
    EXPECT_TRUE(log.empty());
    pftest::drainRunLoop();
    EXPECT_EQ(log, (std::vector<std::string>{"l:UIApplicationDidBecomeActiveNotification"}));
}

// Four threads each add, post to and remove their own observer 200 times. Each post reaches at
// least its own observer, so there are at least 4 × 200 = 800 calls. There are more when another
// thread's observer is registered at that moment.
TEST_F(NotificationCenterTest, ConcurrentPostsAddsAndRemovesAreSafe) {
    std::atomic<int> calls{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                auto token = center->addObserverForName("Busy", {}, [&](const Notification&) { ++calls; });
                center->post("Busy", t);
                center->removeObserver(token);
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_GE(calls, 800);  // each post reaches at least its own observer
    // Every token was removed explicitly, so no registration is left.
    EXPECT_EQ(center->observerCount(), 0u);
}

TEST(NotificationCenter, DefaultCenterIsOneSharedInstance) {
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}
