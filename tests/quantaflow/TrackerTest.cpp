// Sessions, events and users of the tracker under the manual clock.
#include <unistd.h>

#include <stdexcept>
#include <thread>

#include "TrackerFixture.h"
#include "pf/runtime/ApplicationNotifications.h"
#include "pf/runtime/NotificationCenter.h"

using qftest::TrackerTest;

// Events tracked before start are not stored. Start itself writes the session-open record first.
TEST_F(TrackerTest, EventsBeforeStartAreDroppedAndStartOpensTheFirstSession) {
    tracker->trackEvent(std::string("early"));
    tracker->waitUntilIdle();
    start();
    tracker->trackEvent(std::string("late"), 4);
    auto r = records();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].json["dataType"].stringValue(), "s");
    EXPECT_EQ(r[0].json["sessionNum"].intValue(), 1);
    EXPECT_EQ(r[0].json["sessionInterval"].intValue(), 0);
    // The start time is the fixture's manual clock, which has not moved.
    EXPECT_EQ(r[0].json["sessionStartTime"].intValue(), 1400000000);
    // The open record carries the tracker's current session UUID. Its 36 characters match the
    // hyphenated UUID text form.
    EXPECT_EQ(r[0].json["sessionUuid"].stringValue(), *tracker->sessionUUID());
    EXPECT_EQ(tracker->sessionUUID()->size(), 36u);
    EXPECT_EQ(r[1].json["eventId"].stringValue(), "late");
    EXPECT_EQ(r[1].json["costTime"].intValue(), 4);
    // With no login, userId is an empty string, not null.
    EXPECT_EQ(r[1].json["userId"].stringValue(), "");
    // With no dictionary, the record has no attributes field.
    EXPECT_FALSE(r[1].json.has("attributes"));
}

// A resume no later than 15 s after a close keeps the same session and writes no new records for
// it.
TEST_F(TrackerTest, ResumeWithinFifteenSecondsContinuesTheSession) {
    start();
    std::string uuid = *tracker->sessionUUID();
    tracker->close();
    tracker->waitUntilIdle();  // jobs read the clock when they run
    clock.advance(15.0);       // 15 s exactly still continues
    tracker->resume();
    tracker->trackEvent(std::string("after"));
    // No "c" record and no second "s" record were stored.
    EXPECT_EQ((std::vector<std::string>{"s", "after"}), kinds());
    EXPECT_EQ(*tracker->sessionUUID(), uuid);
    EXPECT_EQ(records()[1].json["sessionUuid"].stringValue(), uuid);
    EXPECT_FALSE(tracker->database()->dequeueCloseEvent());  // the parked close record was dropped
}

// A resume more than 15 s after the close stores the parked close record and opens session 2.
TEST_F(TrackerTest, ResumeAfterFifteenSecondsSavesTheCloseAndOpensTheNextSession) {
    start();
    std::string first = *tracker->sessionUUID();
    // The session lasts 100.4 s, so the close time 1400000100.4 rounds to 1400000100.
    clock.advance(100.4);
    tracker->close();
    tracker->waitUntilIdle();
    // 15.5 s is past the 15 s limit.
    clock.advance(15.5);
    tracker->resume();
    auto r = records();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].json["dataType"].stringValue(), "c");
    EXPECT_EQ(r[1].json["sessionUuid"].stringValue(), first);
    // Rounded close time minus start time: 1400000100 - 1400000000 = 100.
    EXPECT_EQ(r[1].json["sessionTotalLength"].intValue(), 100);
    EXPECT_EQ(r[2].json["dataType"].stringValue(), "s");
    EXPECT_EQ(r[2].json["sessionNum"].intValue(), 2);
    // 100.4 + 15.5 = 115.9, which rounds up to 116.
    EXPECT_EQ(r[2].json["sessionInterval"].intValue(), 116);  // 115.9 s between the starts
    EXPECT_NE(r[2].json["sessionUuid"].stringValue(), first);
}

// Entering the background closes the session and runs the upload inside a background task. The
// begin handler returns id 7, and the end handler must receive that same id.
TEST_F(TrackerTest, ApplicationNotificationsCloseUploadAndResume) {
    start();
    std::vector<uint64_t> ended;
    tracker->setBackgroundTaskHandlers({[] { return uint64_t(7); }, [&](uint64_t id) { ended.push_back(id); }});
    // The receiver is pointed again at a port that refuses at once, so the upload fails quickly.
    receiver.pointServiceAt("QuantaflowReceiverURL", "https://127.0.0.1:1/receiver");  // refused at once
    tracker->setAutoUploadOn(true);
    pf::NotificationCenter::defaultCenter().post(pf::ApplicationDidEnterBackgroundNotification);
    tracker->waitUntilIdle();
    EXPECT_FALSE(tracker->isSessionOpen());
    EXPECT_FALSE(tracker->isUploading());
    // The end handler is awaited by polling, with a limit of 10, rather than by waitUntilIdle.
    pftest::runUntil([&] { return !ended.empty(); }, 10);
    EXPECT_EQ(ended, std::vector<uint64_t>{7});
    EXPECT_EQ(tracker->database()->metricsCount(), 1);  // prepared, not delivered

    // Three seconds later the app returns to the foreground.
    clock.advance(3);
    pf::NotificationCenter::defaultCenter().post(pf::ApplicationWillEnterForegroundNotification);
    tracker->waitUntilIdle();
    EXPECT_TRUE(tracker->isSessionOpen());
    pf::NotificationCenter::defaultCenter().post(pf::ApplicationWillTerminateNotification);
    tracker->waitUntilIdle();
    EXPECT_FALSE(tracker->isSessionOpen());
    // Terminating closes the session, and its close record is left parked where dequeueCloseEvent
    // finds it.
    EXPECT_TRUE(tracker->database()->dequeueCloseEvent());
}

// A file of exactly kMaxDatabaseSize bytes still allows a session, so the limit is inclusive.
TEST_F(TrackerTest, DatabaseSizeLimitIsFiveHundredThousandBytes) {
    auto db = DADatabase::sharedDatabase();
    // truncate sets the queue file to exactly the limit's length before the tracker starts.
    ASSERT_EQ(truncate(db->filePath().c_str(), DATracker::kMaxDatabaseSize), 0);
    start();
    EXPECT_TRUE(tracker->isSessionOpen());
    EXPECT_EQ((std::vector<std::string>{"s"}), kinds());
}

// One byte over the limit, no session opens and the tracked event is not stored.
TEST_F(TrackerTest, OversizeDatabaseRefusesSessionsAndResumeTriesAgain) {
    auto db = DADatabase::sharedDatabase();
    ASSERT_EQ(truncate(db->filePath().c_str(), DATracker::kMaxDatabaseSize + 1), 0);
    start();
    EXPECT_FALSE(tracker->isSessionOpen());
    tracker->trackEvent(std::string("dropped"));
    // The only stored record is a da_db_full event.
    EXPECT_EQ((std::vector<std::string>{"da_db_full"}), kinds());
    // With no open session, that record's sessionUuid is null.
    EXPECT_TRUE(records()[0].json["sessionUuid"].isNull());

    // No session was closed in this process: a return to the foreground opens one, which the
    // size check refuses again, instead of recording into the refused queue.
    tracker->resume();
    tracker->trackEvent(std::string("still dropped"));
    tracker->waitUntilIdle();
    EXPECT_FALSE(tracker->isSessionOpen());
    // The refused resume and event leave one more da_db_full record, and still no session.
    EXPECT_EQ((std::vector<std::string>{"da_db_full", "da_db_full"}), kinds());
}

// The close parked by the first process is stored as "c" when the new process opens its session.
// The last close stays parked, so there is no second "c".
TEST_F(TrackerTest, ResumeWithoutAnEarlierCloseOpensANewSession) {
    start();
    tracker->close();
    restartTracker();  // a new process: nothing closed in it yet
    tracker->startTrackerWithAppKey(std::string("QF-0000-000000000001"), std::string("4.2.0"), std::string("c"), false,
                                    false);
    tracker->close();
    tracker->waitUntilIdle();
    EXPECT_EQ((std::vector<std::string>{"s", "c", "s"}), kinds());
}

// Restarting with the same key keeps the queue and continues the numbering at 2. A different key
// empties the queue, restarts at 1 and stores the new key.
TEST_F(TrackerTest, AppKeyChangeEmptiesTheQueue) {
    start("QF-AAAA-000000000001");
    tracker->trackEvent(std::string("kept"));
    restartTracker();
    start("QF-AAAA-000000000001");
    EXPECT_EQ((std::vector<std::string>{"s", "kept", "s"}), kinds());
    EXPECT_EQ(tracker->sessionNumber(), 2);

    restartTracker();
    start("QF-BBBB-000000000002");
    EXPECT_EQ((std::vector<std::string>{"s"}), kinds());
    EXPECT_EQ(tracker->sessionNumber(), 1);
    EXPECT_EQ(tracker->database()->appKey(), "QF-BBBB-000000000002");
}

// An empty app key opens no session and stores nothing.
TEST_F(TrackerTest, InvalidAppKeyStartsNothing) {
    tracker->startTrackerWithAppKey(std::string(""), std::string("1"), std::string("c"));
    tracker->waitUntilIdle();
    EXPECT_FALSE(tracker->isSessionOpen());
    EXPECT_TRUE(records().empty());
}

// The login event already carries the new id and the logout event still carries the old one. Later
// events and the parked close record carry "".
TEST_F(TrackerTest, LoginEventCarriesTheNewIdAndLogoutTheOld) {
    start();
    tracker->loginUser(std::string("u42"));
    tracker->trackEvent(std::string("while in"));
    tracker->logoutUser();
    tracker->trackEvent(std::string("after"));
    auto r = records();
    // Five records: the session open plus four events.
    ASSERT_EQ(r.size(), 5u);
    const struct {
        const char* event;
        const char* user;
    } expected[] = {{"da_u_login", "u42"}, {"while in", "u42"}, {"da_u_logout", "u42"}, {"after", ""}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r[i + 1].json["eventId"].stringValue(), expected[i].event);
        EXPECT_EQ(r[i + 1].json["userId"].stringValue(), expected[i].user);
    }
    tracker->close();
    tracker->waitUntilIdle();
    auto closeRecord = pf::Json::parse(*tracker->database()->dequeueCloseEvent());
    EXPECT_EQ((*closeRecord)["userId"].stringValue(), "");
}

// Twelve values are given, but only the first kMaxCategories are stored under kCategoryKeys.
// Together with eventId that makes 11 attributes.
TEST_F(TrackerTest, MultipleCategoriesKeepAtMostTen) {
    start();
    std::vector<DATracker::OptString> twelve;
    for (int i = 1; i <= 12; ++i) twelve.push_back("v" + std::to_string(i));
    tracker->trackEventWithMultipleCategories("十二", 0, twelve);
    // Three values fill the first three category keys in order, and the cost time is passed
    // through.
    tracker->trackEventWithMultipleCategories("三", 2, {std::string("a"), std::string("b"), std::string("c")});
    // The nullopt ends the list, so "c" after it is dropped too and only primeId remains.
    tracker->trackEventWithMultipleCategories("缺", 0, {std::string("a"), std::nullopt, std::string("c")});
    auto r = records();
    ASSERT_EQ(r.size(), 4u);

    const pf::Value& all = r[1].json["attributes"];
    EXPECT_EQ(r[1].json["eventId"].stringValue(), "da_multi_cat");
    ASSERT_EQ(all.count(), 11u);
    EXPECT_EQ(all["eventId"].stringValue(), "十二");
    for (size_t i = 0; i < DATracker::kMaxCategories; ++i)
        EXPECT_EQ(all[DATracker::kCategoryKeys[i]].stringValue(), "v" + std::to_string(i + 1));

    EXPECT_EQ(pf::Json::write(r[2].json["attributes"]),
              R"({"eventId":"三","primeId":"a","primeLabel":"b","subId":"c"})");
    EXPECT_EQ(r[2].json["costTime"].intValue(), 2);
    EXPECT_EQ(pf::Json::write(r[3].json["attributes"]), R"({"eventId":"缺","primeId":"a"})");
}

// Library event helpers store fixed attribute names.
TEST_F(TrackerTest, LibraryEventsCarryTheirAttributes) {
    start();
    tracker->trackExceptionWithName(std::string("NSRangeException"), std::string("index 3"), std::nullopt);
    // With an absent name, the attributes are {} even though a reason and a third value are given.
    tracker->trackExceptionWithName(std::nullopt, std::string("lost"), std::string("x"));
    tracker->trackSearch(std::string("卡牌"), std::string("info"));
    tracker->trackShare(std::string("c"), std::string("f"), std::string("t"));
    // setLocation stores its own da_location event that carries the coordinates.
    tracker->setLocation(31.5, 121.25);
    tracker->trackException(std::runtime_error("boom"));
    auto r = records();
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(pf::Json::write(r[1].json["attributes"]), R"({"name":"NSRangeException","reason":"index 3"})");
    EXPECT_EQ(pf::Json::write(r[2].json["attributes"]), "{}");
    EXPECT_EQ(pf::Json::write(r[3].json["attributes"]), R"({"keyword":"卡牌","searchType":"info"})");
    EXPECT_EQ(pf::Json::write(r[4].json["attributes"]), R"({"content":"c","from":"f","to":"t"})");
    EXPECT_EQ(r[5].json["eventId"].stringValue(), "da_location");
    EXPECT_DOUBLE_EQ(r[5].json["latitude"].doubleValue(), 31.5);
    // A std::exception is recorded with its type name and what() text.
    EXPECT_EQ(r[6].json["attributes"]["name"].stringValue(), "std::runtime_error");
    EXPECT_EQ(r[6].json["attributes"]["reason"].stringValue(), "boom");
}

// Jobs given to the tracker's dispatch queue run on a thread other than the caller's, and the
// queue reports itself current there.
TEST_F(TrackerTest, JobsRunOnTheTrackersQueueNotTheCallingThread) {
    start();
    std::thread::id caller = std::this_thread::get_id();
    std::thread::id worker;
    bool onQueue = false;
    tracker->dispatchQueue().async([&] {
        worker = std::this_thread::get_id();
        onQueue = tracker->dispatchQueue().isCurrent();
    });
    // Waiting for idle ensures the job has written worker and onQueue before they are read.
    tracker->waitUntilIdle();
    EXPECT_TRUE(onQueue);
    EXPECT_NE(worker, caller);
}
