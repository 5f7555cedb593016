// Golden texts of every record kind: field order, null for absent strings, rounding of times,
// optional fields, and escaping that keeps every line valid JSON.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include "support/base/TempDir.h"

#include "Quantaflow/DAJsonFormatter.h"
#include "pf/foundation/Json.h"

namespace {

// Device facts with fixed values keep the golden texts stable. The empty strings and nullopt
// fields show the two cases apart: an empty string is written as "", an absent one as null.
DADeviceFacts fixedDevice() {
    DADeviceFacts d;
    d.udid = "0123456789abcdef0123456789abcdef01234567";
    d.adid = "";
    d.platform = "iPhone";
    d.os = "iOS";
    d.osVersion = "iOS 7.1";
    d.osVersionOnlyNumber = "7.1";
    d.model = "iPhone6,2";
    // macAddr2 is absent and macAddr is empty. The header below shows deviceMacAddr as null and
    // deviceOldMacAddr as "", so macAddr2 feeds deviceMacAddr and macAddr feeds deviceOldMacAddr.
    d.macAddr2 = std::nullopt;
    d.macAddr = "";
    d.resolution = "640x1136";
    d.carrier = std::nullopt;
    d.networkType = "wifi";
    // Non-ASCII locale strings check that valid UTF-8 passes through unescaped.
    d.localeLanguage = "中文";
    d.localeCountry = "中国";
    return d;
}

}  // namespace

// The second argument is the persisted time and the third the upload time, yet uploadTime is
// written before persistedTime. 1400000000.4 rounds down to 1400000000 and 1400000100.5 rounds up
// to 1400000101. sdkVersion "1.4" is not an argument. A nullopt custom UDID writes no customUDID
// field.
TEST(DAJsonFormatter, HeaderGolden) {
    std::string h =
        DAJsonFormatter::formatHeaderFor(3, 1400000000.4, 1400000100.5, std::string("QF-4B35-0D1E9A7C2F60"),
                                         std::string("4.2.0"), std::string("cc_appstore"), std::nullopt, fixedDevice());
    // The whole line is compared, so field order and the closing line feed are fixed.
    EXPECT_EQ(h,
              "{\"dataType\":\"h\",\"uploadNum\":3,\"uploadTime\":1400000101,\"persistedTime\":1400000000,"
              "\"appKey\":\"QF-4B35-0D1E9A7C2F60\",\"appVersion\":\"4.2.0\",\"appChannel\":\"cc_appstore\","
              "\"sdkVersion\":\"1.4\",\"deviceUdid\":\"0123456789abcdef0123456789abcdef01234567\",\"deviceAdid\":\"\","
              "\"devicePlatform\":\"iPhone\",\"deviceOs\":\"iOS\",\"deviceOsVersion\":\"iOS 7.1\","
              "\"deviceModel\":\"iPhone6,2\",\"deviceMacAddr\":null,\"deviceOldMacAddr\":\"\","
              "\"deviceResolution\":\"640x1136\",\"deviceCarrier\":null,\"deviceNetwork\":\"wifi\","
              "\"localeLanguage\":\"中文\",\"localeCountry\":\"中国\"}\n");

    // A custom UDID is appended as the last field, right after localeCountry.
    std::string withCustom = DAJsonFormatter::formatHeaderFor(1, 0, 0, std::string("k"), std::string("v"),
                                                              std::string("c"), std::string("my-udid"), fixedDevice());
    EXPECT_NE(withCustom.find(",\"localeCountry\":\"中国\",\"customUDID\":\"my-udid\"}\n"), std::string::npos);
}

TEST(DAJsonFormatter, HeaderStringsAreEscaped) {
    // A quote in a model name must not add a field to the header.
    DADeviceFacts d = fixedDevice();
    // The quote would close deviceModel's value and forge a deviceAdid field unless it is escaped.
    d.model = "x\",\"deviceAdid\":\"forged";
    std::string h = DAJsonFormatter::formatHeaderFor(1, 0, 0, std::string("k"), std::string("1.0\n'beta'"),
                                                     std::string("c"), std::nullopt, d);
    // Every record ends with a line feed, which is cut off before parsing.
    auto parsed = pf::Json::parse(std::string_view(h).substr(0, h.size() - 1));
    ASSERT_TRUE(parsed);
    EXPECT_EQ((*parsed)["deviceModel"].stringValue(), "x\",\"deviceAdid\":\"forged");
    // deviceAdid keeps fixedDevice's empty value, so the forged text stayed inside deviceModel.
    EXPECT_EQ((*parsed)["deviceAdid"].stringValue(), "");
    // A line feed and apostrophes in the app version read back unchanged.
    EXPECT_EQ((*parsed)["appVersion"].stringValue(), "1.0\n'beta'");
}

// In the last call the latitude is 0 and the longitude 121.25, and neither coordinate is written;
// a nullopt session UUID is written as null.
TEST(DAJsonFormatter, SessionOpenGolden) {
    // 100.5 rounds up to 101. With no coordinates there are no latitude or longitude fields.
    EXPECT_EQ(DAJsonFormatter::formatOpenEventOf(std::string("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), 100.5, 7, 0),
              "{\"dataType\":\"s\",\"sessionUuid\":\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\","
              "\"sessionStartTime\":101,\"sessionNum\":7,\"sessionInterval\":0}\n");
    // 100.49 rounds down to 100 and the interval 3600.4 down to 3600. Coordinates are written with
    // six decimals.
    EXPECT_EQ(DAJsonFormatter::formatOpenEventOf(std::string("U"), 100.49, 1, 3600.4, 31.5, 121.25),
              "{\"dataType\":\"s\",\"sessionUuid\":\"U\",\"sessionStartTime\":100,\"sessionNum\":1,"
              "\"sessionInterval\":3600,\"latitude\":31.500000,\"longitude\":121.250000}\n");
    // Only both coordinates together are written.
    EXPECT_EQ(DAJsonFormatter::formatOpenEventOf(std::nullopt, 1, 1, 0, 0, 121.25),
              "{\"dataType\":\"s\",\"sessionUuid\":null,\"sessionStartTime\":1,\"sessionNum\":1,"
              "\"sessionInterval\":0}\n");
}

TEST(DAJsonFormatter, SessionCloseGolden) {
    // The start time 10.4 rounds to 10 and the close time 20.6 to 21. The total length is 11, the
    // difference of the rounded times; rounding 10.2 directly would give 10. The quote in the user
    // id becomes \".
    EXPECT_EQ(DAJsonFormatter::formatCloseEventOf(std::string("U"), 10.4, 20.6, std::string("u\"1")),
              "{\"dataType\":\"c\",\"sessionUuid\":\"U\",\"sessionStartTime\":10,\"sessionCloseTime\":21,"
              "\"sessionTotalLength\":11,\"userId\":\"u\\\"1\"}\n");
    // An empty user id is written as "", not null. A negative latitude keeps its sign, and the
    // coordinates follow userId.
    EXPECT_EQ(DAJsonFormatter::formatCloseEventOf(std::string("U"), 10, 20, std::string(""), -33.9, 151.2),
              "{\"dataType\":\"c\",\"sessionUuid\":\"U\",\"sessionStartTime\":10,\"sessionCloseTime\":20,"
              "\"sessionTotalLength\":10,\"userId\":\"\",\"latitude\":-33.900000,\"longitude\":151.200000}\n");
}

TEST(DAJsonFormatter, EventGolden) {
    // The backslash in primeLabel must come out doubled.
    pf::Dictionary attributes{{"eventId", "查看主题"}, {"primeId", "12"}, {"primeLabel", "a\\b"}};
    // 1400000000.5 rounds up to 1400000001. In the call below, the cost time 2.5 rounds up to 3.
    EXPECT_EQ(DAJsonFormatter::formatEventWith(std::string("da_multi_cat"), std::string("U"), 1400000000.5, 0,
                                               std::string("42"), attributes),
              "{\"dataType\":\"e\",\"sessionUuid\":\"U\",\"eventId\":\"da_multi_cat\",\"occurTime\":1400000001,"
              "\"costTime\":0,\"userId\":\"42\",\"attributes\":{\"eventId\":\"查看主题\",\"primeId\":\"12\","
              "\"primeLabel\":\"a\\\\b\"}}\n");
    // No dictionary: no attributes field; an empty one: {}.
    EXPECT_EQ(DAJsonFormatter::formatEventWith(std::string("da_u_login"), std::nullopt, 5, 2.5, std::string("7"),
                                               std::nullopt),
              "{\"dataType\":\"e\",\"sessionUuid\":null,\"eventId\":\"da_u_login\",\"occurTime\":5,\"costTime\":3,"
              "\"userId\":\"7\"}\n");
    // In this overload the coordinates come before the dictionary, and they are written before
    // attributes. An empty dictionary gives "attributes":{}.
    EXPECT_EQ(DAJsonFormatter::formatEventWith(std::string("da_except"), std::string("U"), 5, 0, std::string(""), 12.5,
                                               99.75, pf::Dictionary()),
              "{\"dataType\":\"e\",\"sessionUuid\":\"U\",\"eventId\":\"da_except\",\"occurTime\":5,\"costTime\":0,"
              "\"userId\":\"\",\"latitude\":12.500000,\"longitude\":99.750000,\"attributes\":{}}\n");
}

// Each input is escaped alone, then used as event id, user id, attribute key and attribute value
// of one record, which must still parse.
TEST(DAJsonFormatter, EscapingGivesValidJson) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"line\nfeed", "line\\nfeed"},
        {"it's", "it's"},  // JSON has no \' escape: an apostrophe stays as it is
        {"tab\tcr\rff\fbs\b", "tab\\tcr\\rff\\fbs\\b"},
        {"vt\x0b"
         "nul",
         "vt\\u000bnul"},
        {std::string("z\0y", 3), "z\\u0000y"},
        {"q\"b\\", "q\\\"b\\\\"},
        {"bad\xff utf8", "bad\xEF\xBF\xBD utf8"},
        // A truncated sequence is one replacement, as everywhere else in the program.
        {"名\xe5\xad,", "名\xEF\xBF\xBD,"},
        {"中文 ok", "中文 ok"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DAJsonFormatter::escapeString(c.in), c.out);
        std::string record =
            DAJsonFormatter::formatEventWith(c.in, std::string("U"), 1, 0, c.in, pf::Dictionary{{c.in, c.in}});
        auto parsed = pf::Json::parse(std::string_view(record).substr(0, record.size() - 1));
        ASSERT_TRUE(parsed) << record;
        // Invalid UTF-8 is replaced while escaping and cannot read back equal, so only the valid
        // cases are compared with their input.
        if (c.out.find("\xEF\xBF\xBD") == std::string::npos) {  // valid UTF-8 reads back unchanged
            EXPECT_EQ((*parsed)["eventId"].stringValue(), c.in);
            EXPECT_EQ((*parsed)["attributes"][c.in].stringValue(), c.in);
        }
    }
}

// Halves round away from zero, so -2.5 gives -3. Values beyond int32 clamp to INT32_MAX or
// INT32_MIN, and NaN gives 0.
TEST(DAJsonFormatter, TimeRoundingAndSaturation) {
    const struct {
        double in;
        int32_t out;
    } cases[] = {
        {100.5, 101}, {100.49, 100}, {-2.5, -3}, {0, 0}, {1e12, INT32_MAX}, {-1e12, INT32_MIN}, {std::nan(""), 0},
    };
    // Streaming c.in names the input of a failing case.
    for (const auto& c : cases) EXPECT_EQ(DAJsonFormatter::roundedTime(c.in), c.out) << c.in;
}

// Coordinates must keep a decimal point even while LC_NUMERIC uses a comma.
TEST(DAJsonFormatter, NumbersIgnoreTheProcessLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because the string setlocale returns can be overwritten by the next
    // setlocale call.
    std::string saved = previous ? previous : "C";
    // A locale with a decimal comma: an installed one, or one compiled for this test.
    pftest::TempDir locales("qflocale");
    // An installed de_DE locale is tried first.
    bool set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    // Otherwise localedef compiles one into the temporary directory, and LOCPATH points the C
    // library at it for this one setlocale call.
    if (!set &&
        std::system(("localedef -i de_DE -f UTF-8 " + locales.file("de_DE.UTF-8") + " >/dev/null 2>&1").c_str()) == 0) {
        setenv("LOCPATH", locales.path().c_str(), 1);
        set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
        unsetenv("LOCPATH");
    }
    if (!set) {
        // Without such a locale the check cannot run, so the test is skipped rather than failed.
        GTEST_SKIP() << "no locale with a decimal comma available";
    }
    // This confirms that a decimal comma is really in effect before formatting.
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
    std::string r = DAJsonFormatter::formatOpenEventOf(std::string("U"), 1, 1, 0, 31.5, 121.25);
    // The saved locale is restored right after formatting, before the expectation, so later tests
    // run under it.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_NE(r.find("\"latitude\":31.500000,\"longitude\":121.250000"), std::string::npos) << r;
}

// A campaign record has its own field set. deviceOsVersion comes from osVersionOnlyNumber ("7.1")
// and deviceModel from platform ("iPhone"). The empty and the absent string both become "default",
// and 99.5 rounds up to 100.
TEST(DAJsonFormatter, CampaignGolden) {
    EXPECT_EQ(
        DAJsonFormatter::formatCampaignInfo(std::string("CK"), std::string(""), std::nullopt, 99.5, fixedDevice()),
        "{\"appKey\":\"CK\",\"deviceOs\":\"iOS\",\"deviceOsVersion\":\"7.1\",\"deviceModel\":\"iPhone\","
        "\"appChannel\":\"default\",\"appVersion\":\"default\",\"deviceResolution\":\"640x1136\","
        "\"clientTime\":100,\"deviceUdid\":\"0123456789abcdef0123456789abcdef01234567\"}\n");
}
