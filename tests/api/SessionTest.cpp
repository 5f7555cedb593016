/*
 * Exercises the session state RunInfo keeps in the user defaults: its defaults, what a simulated
 * restart reads back, and the enciphered user records. restart() drops the in-memory standard
 * defaults so a fresh RunInfo reads what was synchronized, and SettingsAsFound scopes what a test
 * stores. Further tests cover the guide rule read from a bundle's Info.plist, the device
 * identifier derived from the keychain's UUID, the once-per-period prompts under a manual clock,
 * and the log line the shared session writes on each network change.
 */
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ZVKits/ZVFoundation/Security.h"
#include "api/ApiNotifications.h"
#include "api/ApiServices.h"
#include "ZVKits/ZVFoundation/ZVUserDefaults.h"
#include "api/ApiConfiguration.h"
#include "api/IdentifierAddition.h"
#include "api/RunInfo.h"
#include "config/Keychain.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/Crypto.h"
#include "pf/foundation/PropertyList.h"
#include "pf/foundation/Text.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/Reachability.h"
#include "support/base/SettingsAsFound.h"
#include "support/base/TempDir.h"
#include "support/runtime/ManualClockFixture.h"
#include "support/zvkits/ConsoleSink.h"

namespace {

// Nickname and username are derived from the id, so a test can tell which user's fields survived a
// merge or a restart.
pf::Ref<JVUser> makeUser(const std::string& id, int32_t loginType, const std::string& password = "pw") {
    auto u = pf::make<JVUser>();
    u->setUserId(id);
    u->setNickname("nick " + id);
    u->setLoginType(loginType);
    u->setUsername("name " + id);
    u->setPassword(password);
    return u;
}

// A restart: what was synchronized is read again from the file.
pf::Ref<RunInfo> restart() {
    pf::UserDefaults::resetStandard();
    return pf::make<RunInfo>();
}

}  // namespace

TEST(RunInfo, DefaultsOnAnEmptyStore) {
    auto info = pf::make<RunInfo>();
    // On an empty store the "yes" settings read as true and quality and status bar style as 1, so
    // a stored zero or false must be told apart from a missing entry, which the next test checks.
    EXPECT_EQ(info->imageQuality(), 1);
    EXPECT_TRUE(info->isHighQualityOnWifi());
    EXPECT_FALSE(info->inTextOnlyMode());
    EXPECT_EQ(info->user(), nullptr);
    EXPECT_EQ(info->users(), nullptr);
    EXPECT_EQ(info->encryptedKey(), "");
    EXPECT_EQ(info->deviceInitId(), "");
    EXPECT_TRUE(info->needsShowCover());
    EXPECT_TRUE(info->cellularNetworkPlayAllowed());
    EXPECT_FALSE(info->isLogined());
    EXPECT_FALSE(info->isGuestUser());
    EXPECT_EQ(info->statusBarStyle(), 1);
}

TEST(RunInfo, StoredZeroAndNoSurviveARestart) {
    const pftest::SettingsAsFound settings;  // what the session stores
    auto info = pf::make<RunInfo>();
    // Each value is the opposite of its default, so a setting that was not stored would read back
    // as the default instead.
    info->setImageQuality(0);
    info->setIsHighQualityOnWifi(false);
    info->setInTextOnlyMode(true);
    auto again = restart();
    EXPECT_EQ(again->imageQuality(), 0);
    EXPECT_FALSE(again->isHighQualityOnWifi());
    EXPECT_TRUE(again->inTextOnlyMode());
}

TEST(RunInfo, StoredUserAndAccountsSurviveARestart) {
    const pftest::SettingsAsFound settings;  // what the session stores
    auto info = pf::make<RunInfo>();
    auto current = makeUser("u2", 4, "secret");
    info->setUser(current);
    info->setUsers(
        std::make_shared<std::vector<pf::Ref<JVUser>>>(std::vector<pf::Ref<JVUser>>{current, makeUser("u1", 0)}));
    // Both records are stored and synchronized explicitly, so the file holds them before the
    // restart.
    info->storeCurrentUser();
    info->storeUserList();
    pf::UserDefaults::standard().synchronize();
    EXPECT_EQ(ZVUserDefaults::sharedInstance().username(), "u2");  // the per-user store follows

    auto again = restart();
    ASSERT_TRUE(again->user());
    EXPECT_EQ(again->user()->userId(), "u2");
    EXPECT_EQ(again->user()->password(), "secret");
    EXPECT_EQ(again->user()->loginType(), 4);
    ASSERT_TRUE(again->users());
    ASSERT_EQ(again->users()->size(), 2u);
    // The account list keeps its stored order, current user first.
    EXPECT_EQ(again->users()->at(0)->userId(), "u2");
    EXPECT_EQ(again->users()->at(1)->userId(), "u1");

    // The records are enciphered entries under the hidden name and the user-records key.
    pf::UserDefaults& defaults = pf::UserDefaults::standard();
    EXPECT_TRUE(defaults.objectForKey("kKeyOfCurrentUser").isNull());
    EXPECT_TRUE(defaults.objectForKey(pf::Crypto::md5HexUpper("kKeyOfCurrentUser")).isData());
    // The key is this installation's own, kept in the keychain; the built-in one opens nothing.
    EXPECT_EQ(ApiConfiguration::userRecordsKey(), "mPlumeRiverSalt42");
    // The installation's key has the fixed length and is the same on each call; the lines below
    // show that only it deciphers the record, while the built-in key and any other key read null.
    EXPECT_EQ(RunInfo::userRecordsKey().size(), RunInfo::kUserRecordsKeyLength);
    EXPECT_EQ(RunInfo::userRecordsKey(), RunInfo::userRecordsKey());
    EXPECT_TRUE(Security::objectForKey("kKeyOfCurrentUser", RunInfo::userRecordsKey()).as<JVUser>());
    EXPECT_TRUE(Security::objectForKey("kKeyOfCurrentUser", std::string("mPlumeRiverSalt42")).isNull());
    EXPECT_TRUE(Security::objectForKey("kKeyOfCurrentUser", std::string("another key")).isNull());
}

TEST(RunInfo, RecordsUnderTheBuiltInKeyAreReadOnceAndRewritten) {
    // A record enciphered under the built-in key: reading it through storedUserRecord returns the
    // user and stores it again under the installation's key, so the built-in key opens nothing
    // afterwards.
    Security::setObject(pf::Value(makeUser("old", 0, "pw")), "kKeyOfGuestUser", std::string("mPlumeRiverSalt42"));
    auto guest = RunInfo::storedUserRecord("kKeyOfGuestUser").as<JVUser>();
    ASSERT_TRUE(guest);
    EXPECT_EQ(guest->userId(), "old");
    EXPECT_TRUE(Security::objectForKey("kKeyOfGuestUser", std::string("mPlumeRiverSalt42")).isNull());
    EXPECT_TRUE(Security::objectForKey("kKeyOfGuestUser", RunInfo::userRecordsKey()).as<JVUser>());
    // Stores an empty value under the name, so the guest record written here, outside any
    // SettingsAsFound, does not reach later tests.
    RunInfo::storeUserRecord(pf::Value(), "kKeyOfGuestUser");
}

TEST(RunInfo, KeyPairIsStoredAndRemoved) {
    const pftest::SettingsAsFound settings;  // what the session stores
    auto info = pf::make<RunInfo>();
    info->setDeviceInitId("init-1");
    info->setEncryptedKey("00112233445566778899AABBCCDDEEFF");
    // The key pair is usable once both the init id and the key are set; clearing the init id
    // removes the "InitId" entry and makes it unusable.
    EXPECT_TRUE(info->keyPair().usable());
    auto again = restart();
    EXPECT_EQ(again->deviceInitId(), "init-1");
    EXPECT_EQ(again->encryptedKey(), "00112233445566778899AABBCCDDEEFF");
    again->setDeviceInitId("");
    EXPECT_TRUE(pf::UserDefaults::standard().objectForKey("InitId").isNull());
    EXPECT_FALSE(again->keyPair().usable());
}

TEST(RunInfo, UpdateCurrentUserKeepsLoginFields) {
    const pftest::SettingsAsFound settings;  // what the session stores
    auto info = pf::make<RunInfo>();
    info->setUser(makeUser("u1", 0, "typed"));
    int posted = 0;
    auto observer = pf::NotificationCenter::defaultCenter().addObserverForName(
        kNotificationOfUpdateUserInfo, pf::Value(), [&](const pf::Notification&) { ++posted; });

    auto other = makeUser("u9", 2, "");
    // A user with another id is ignored: the current user stays and no notification is posted.
    info->updateCurrentUser(other);
    EXPECT_EQ(info->user()->userId(), "u1");
    EXPECT_EQ(posted, 0);

    auto fresh = makeUser("u1", 2, "");
    fresh->setUsername("");
    fresh->setFansCount(12);
    info->updateCurrentUser(fresh);  // no account list: still posted
    // Same id: new fields such as fansCount are taken, while password, username and loginType stay
    // those of the stored user, although fresh has an empty password and username and type 2.
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(info->user()->fansCount(), 12);
    EXPECT_EQ(info->user()->password(), "typed");
    EXPECT_EQ(info->user()->username(), "name u1");
    EXPECT_EQ(info->user()->loginType(), 0);
    // Removed before posted goes out of scope, as the observer's closure refers to it.
    pf::NotificationCenter::defaultCenter().removeObserver(observer.get());
}

TEST(RunInfo, GuestAndEverFlags) {
    const pftest::SettingsAsFound settings;  // what the session stores
    auto info = pf::make<RunInfo>();
    // Login type 5 makes a guest who still counts as logged in.
    info->setUser(makeUser("g", 5));
    EXPECT_TRUE(info->isLogined());
    EXPECT_TRUE(info->isGuestUser());
    // everBet reports whether it was asked before: false on the first call, true after, and the
    // mark survives a restart.
    EXPECT_FALSE(info->everBet());
    EXPECT_TRUE(info->everBet());
    EXPECT_TRUE(restart()->everBet());
}

TEST(RunInfo, GuidesRule) {
    pftest::TempDir folder("bundle");
    // Writes the case's Info.plist into the same folder and loads a bundle from it, so each case
    // replaces the previous case's file.
    auto bundleWith = [&](pf::Dictionary info) {
        pf::PropertyList::writeFile(pf::Value(info), folder.file("Info.plist"), pf::PropertyList::Format::Xml);
        return pf::Bundle(folder.path());
    };
    // stored is the version recorded when guides were last shown, empty on a fresh install. Guides
    // show when not forbidden and either nothing is stored and the guides version is above 0, or
    // the stored version is not the running one and is older than the guides version: stored 4.1
    // shows with guides 4.2 but not with 4.0.
    const struct {
        const char* bundle;
        const char* guides;
        bool forbidden;
        const char* stored;
        bool show;
    } cases[] = {
        {"4.2.0", "4.0", false, "", true},        // fresh install, guides version above 0
        {"4.2.0", "4.0", true, "", false},        // forbidden whatever the versions
        {"4.2.0", "4.0", false, "4.2.0", false},  // the stored version is the running one
        {"4.2.0", "4.0", false, "4.1", false},    // newer build, guides already seen
        {"4.2.0", "4.2", false, "4.1", true},     // newer build with newer guides
        {"4.2.0", "0", false, "", false},
    };
    for (const auto& c : cases) {
        pf::Dictionary info{{"CFBundleVersion", pf::Value(c.bundle)}, {"Guides Version", pf::Value(c.guides)}};
        if (c.forbidden) info.set("GuidesForbidden", true);
        EXPECT_EQ(RunInfo::needsShowGuides(bundleWith(info), c.stored), c.show) << c.stored << " " << c.guides;
    }
}

TEST(IdentifierAddition, StableDeviceIdentifier) {
    std::string id = IdentifierAddition::uniqueDeviceIdentifier();
    // 32 upper-case hex digits, the same on a second call.
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-F]{32}"))) << id;
    EXPECT_EQ(IdentifierAddition::uniqueDeviceIdentifier(), id);
    // A later process derives the same identifier from the keychain's UUID.
    auto uuid = Keychain::getStringForKey("kKeyOfUUIDInKeychain");
    ASSERT_TRUE(uuid);
    EXPECT_EQ(IdentifierAddition::uuid(), *uuid);
    // The identifier is the upper-cased MD5 hex of the upper-cased UUID followed by the bundle
    // identifier; the global one is the MD5 hex of the UUID alone, with no upper-casing.
    EXPECT_EQ(pf::text::toUpper(pf::Crypto::md5Hex(pf::text::toUpper(*uuid + pf::Bundle::main().bundleIdentifier()))),
              id);
    EXPECT_EQ(IdentifierAddition::uniqueGlobalDeviceIdentifier(), pf::Crypto::md5Hex(*uuid));
}

TEST(RunInfoPrompts, AWeeklyVisitIsCountedOncePerCalendarWeek) {
    // Local times, whatever the machine's zone: weeks run Sunday to Saturday.
    auto at = [](int year, int month, int day, int hour) {
        std::tm t{};
        // tm_isdst -1 leaves daylight saving to mktime, so the hour given is the local hour.
        t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day, t.tm_hour = hour, t.tm_isdst = -1;
        return pf::Date(double(mktime(&t)));
    };
    // 8 January 2024 is a Monday: it and Saturday the 13th share a week, and Sunday the 14th
    // starts a new one. A Monday a year later with the same week number still counts as new, so
    // the year is part of the check, while Friday 31 December and Saturday 1 January share one
    // week across the year's end.
    const struct {
        const char* what;
        pf::Date first, second;
        bool secondIsFirstOfItsWeek;
    } cases[] = {
        {"Monday, then Saturday night", at(2024, 1, 8, 10), at(2024, 1, 13, 23), false},
        {"Saturday, then Sunday", at(2024, 1, 13, 23), at(2024, 1, 14, 1), true},
        {"the same week number a year later", at(2024, 1, 8, 10), at(2025, 1, 6, 10), true},
        {"Friday 31 December, then Saturday 1 January", at(2021, 12, 31, 20), at(2022, 1, 1, 9), false},
    };
    for (const auto& c : cases) {
        // The stored week is cleared so each case's first call is a first visit.
        ZVUserDefaults::sharedInstance().removeValueForKey(RunInfo::kKeyOfEnterBetCenterWeek);
        pftest::ManualClockFixture clock(c.first);
        auto info = pf::make<RunInfo>();
        EXPECT_TRUE(info->firstEnterBetCenterInWeek()) << c.what;
        clock->set(c.second);
        EXPECT_EQ(info->firstEnterBetCenterInWeek(), c.secondIsFirstOfItsWeek) << c.what;
    }
}

TEST(RunInfoPrompts, BetSharePromptAndWeeklyVisit) {
    const pftest::SettingsAsFound settings;                                // what the session stores
    pftest::ManualClockFixture clock(pf::Date(1704067200.0 + 12 * 3600));  // a Monday noon, UTC, January 2024
    auto info = pf::make<RunInfo>();
    EXPECT_TRUE(info->needsShowBetShare());  // nothing stored
    // The no-remind mark hides the prompt for a period that ends between day 29 and day 31 after
    // it was set.
    info->setNoRemindBetShare();
    clock.advance(29 * 86400.0);
    EXPECT_FALSE(info->needsShowBetShare());
    clock.advance(2 * 86400.0);
    EXPECT_TRUE(info->needsShowBetShare());
    EXPECT_TRUE(info->needsShowBetShare());  // the stored time is gone

    EXPECT_TRUE(info->firstEnterBetCenterInWeek());
    // A second call in the same week is false; seven days later it is a new week.
    EXPECT_FALSE(info->firstEnterBetCenterInWeek());
    clock.advance(7 * 86400.0);
    EXPECT_TRUE(info->firstEnterBetCenterInWeek());

    // Like everBet: false the first time, true after.
    EXPECT_FALSE(info->everEnterLotteryTool());
    EXPECT_TRUE(info->everEnterLotteryTool());
}

// The shared session hears every change of the network for as long as the process runs, and
// logs the new state.
TEST(RunInfo, TheSharedSessionLogsEachNetworkChange) {
    std::vector<std::string> lines;
    {
        // The sink lives only in this block, so it is gone before the lines are counted.
        const pftest::ConsoleSink console(pftest::everyLogLine,
                                          [&](std::string_view line) { lines.emplace_back(line); });
        // Fetching the shared session makes it listen; each of the two posts then yields one line
        // with the marker text.
        ApiServices::currentRunInfo();
        for (int change = 0; change < 2; ++change)
            pf::NotificationCenter::defaultCenter().post(pf::NetworkStatusChangedNotification);
    }
    const auto logged = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("网络环境切换成") != std::string::npos;
    });
    EXPECT_EQ(logged, 2);
}
