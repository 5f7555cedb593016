// Device key, logins and registrations against the local portal, over verified HTTPS, with the
// client side of each enciphered exchange written in PortalTestClient.
#include <cctype>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

#include "PortalTestClient.h"
#include "portal/AccountService.h"
#include "support/net/TrustedCa.h"
#include "support/portal/RunningPortal.h"

namespace pftest {
namespace {

// Builds the type=0 login body. The password goes out only as the digest from
// PortalTestClient::md5, and the name is joined in without URL encoding, so it must not contain
// '&' or '='.
std::string passportBody(const std::string& user, const std::string& password) {
    return "type=0&username=" + user + "&password=" + PortalTestClient::md5(password);
}

// Each test gets its own started portal and a client that already holds a device key. If the key
// fetch fails, SetUp stops the test before any login is tried.
class PortalLogin : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(client.fetchDeviceKey()); }
    RunningPortal portal;
    // This is declared after portal because members are initialised in declaration order, so
    // portal.get() is already usable when the client is built.
    PortalTestClient client{portal.get()};
};

// A guest login (type=5) must set both session cookies. The unread count read through that session
// must be 0. A second client for the same device must then be given the same guest rather than a
// new one.
TEST_F(PortalLogin, GuestLoginSetsSessionCookiesAndKeepsOneGuestPerDevice) {
    auto reply = client.login("type=5");
    ASSERT_TRUE(reply.isJson) << reply.body;
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.resCode(), 0);
    EXPECT_EQ(reply.data()["loginType"].intValue(), 5);
    // rfind(prefix, 0) == 0 is a starts-with test: the guest nickname must begin with that prefix,
    // and any suffix is allowed.
    EXPECT_EQ(reply.data()["nickname"].stringValue().rfind("游客", 0), 0u);
    std::string guestId = reply.data()["userId"].stringValue();
    EXPECT_FALSE(guestId.empty());
    // Both cookies come from the login reply. The api call below depends on them to run inside the
    // guest's session.
    EXPECT_FALSE(client.cookies["K5SESSION"].empty());
    EXPECT_FALSE(client.cookies["X-AntiCsrf"].empty());

    auto count = client.api("/info/getUnReadInfoCount.json");
    EXPECT_EQ(count.resCode(), 0) << count.body;
    EXPECT_EQ(count.data()["count"].intValue(), 0);

    // The second client fetches its own key but, as the comment below says, under the same device
    // id, so the login must map back to guestId.
    PortalTestClient again(portal.get());
    ASSERT_TRUE(again.fetchDeviceKey());  // same device id, new key pair
    EXPECT_EQ(again.login("type=5").data()["userId"].stringValue(), guestId);
}

TEST_F(PortalLogin, PassportLoginReturnsTheSeededUserAndOpensASession) {
    auto reply = client.login(passportBody("yunzhong", "k5demo123"));
    ASSERT_EQ(reply.resCode(), 0) << reply.body;
    // This is a reference into reply, which lives to the end of the test, so it stays valid for
    // every check below.
    const pf::Value& user = reply.data();
    EXPECT_EQ(user["userId"].stringValue(), "10001");
    EXPECT_EQ(user["nickname"].stringValue(), "云中漫步");
    EXPECT_EQ(user["loginType"].intValue(), 0);
    EXPECT_EQ(user["integration"].longLongValue(), 1200);
    EXPECT_EQ(user["birthday"].longLongValue(), 631152000000);
    // The follow and fan counts are those of the follow lists.
    auto count = [&](const char* sql) { return pf::Value(portal->query(sql, {"10001"})[0])["n"].intValue(); };
    // Each count is recomputed from the follows table with 10001 bound to the placeholder. Fans
    // are rows whose follow_id is the user; followed accounts are rows whose user_id is the user.
    EXPECT_EQ(user["fansCount"].intValue(), count("SELECT COUNT(*) AS n FROM follows WHERE follow_id=?"));
    EXPECT_EQ(user["focusCount"].intValue(), count("SELECT COUNT(*) AS n FROM follows WHERE user_id=?"));
    // This keeps the two equalities above from passing trivially with both sides at zero.
    EXPECT_GT(user["fansCount"].intValue(), 0);
    // The login reply must carry neither credential field back to the client.
    EXPECT_FALSE(user.has("password"));
    EXPECT_FALSE(user.has("username"));
    const std::string avatar = user["avatar"].stringValue();
    // The avatar is an absolute URL on the portal's own origin. The next line strips the origin to
    // get the path that getRaw expects.
    ASSERT_EQ(avatar, portal->origin() + "/static/avatars/a1.png");
    auto image = client.getRaw(avatar.substr(portal->origin().size()));
    EXPECT_EQ(image.status, 200);
    // Bytes 1 to 3 of a PNG file are the ASCII letters PNG, following the first signature byte.
    // This confirms a real image came back, not an error page.
    EXPECT_EQ(image.body.substr(1, 3), "PNG");

    // This is sent in the passport session just opened. The letterCount of 3 must agree with the
    // unread info count read at the end of the test.
    auto counts = client.api("/message/unread_count.json", {{"type", "255"}, {"dynamicType", "2"}});
    ASSERT_EQ(counts.resCode(), 0) << counts.body;
    EXPECT_EQ(counts.data()["letterCount"].intValue(), 3);
    // The totals the me page shows beside the new fans agree with the user record's counts.
    EXPECT_EQ(counts.data()["totalFans"].intValue(), user["fansCount"].intValue());
    EXPECT_EQ(counts.data()["followeeCount"].intValue(), user["focusCount"].intValue());
    EXPECT_EQ(counts.data()["newInviteCount"].intValue(), 0);
    // The data object must have exactly 11 keys, so adding or removing a field in this reply fails
    // the test.
    EXPECT_EQ(counts.data().count(), 11u);
    EXPECT_EQ(client.api("/info/getUnReadInfoCount.json").data()["count"].intValue(), 3);
}

// Each row pairs a login body with the expected resCode and userId, and an empty userId is
// expected on every failure. The name in email form is accepted only with one domain. A plain-text
// password is refused. Types 2, 6 and 3 carry a token in the password field. An unknown type gives
// 998.
TEST_F(PortalLogin, OutcomesFollowTheSeededAccounts) {
    const struct {
        std::string body;
        int code;
        const char* userId;
    } cases[] = {
        {passportBody("yunzhong", "wrong"), 104, ""},
        {passportBody("nobody", "k5demo123"), 104, ""},
        {passportBody("yunzhong@xinggang.com", "k5demo123"), 0, "10001"},  // as the login screen sends it
        {passportBody("yunzhong@elsewhere.com", "k5demo123"), 104, ""},
        {"type=0&username=yunzhong&password=k5demo123", 104, ""},  // plain text is never accepted
        {passportBody("newcomer", "k5demo789"), 101, ""},
        {passportBody("frozen", "k5demo000"), 105, ""},
        {passportBody("clash", "k5demo111"), 102, ""},
        {"type=4&username=13800138000&password=" + PortalTestClient::md5("k5phone1"), 0, "10003"},
        {"type=4&username=13800138000&password=" + PortalTestClient::md5("nope"), 104, ""},
        {"type=2&username=sina_20001&password=sina-token-20001", 0, "10006"},
        {"type=2&username=sina_20001&password=stale-token", 108, ""},
        {"type=6&username=qq_30001&password=qq-token-30001", 101, ""},
        {"type=3&username=renren_unknown&password=any", 101, ""},
        {"type=9", 998, ""},
    };
    // Every row is sent by the same client under the same device key, so earlier failures must not
    // disturb later logins. The body and the reply are printed on failure.
    for (const auto& c : cases) {
        auto reply = client.login(c.body);
        EXPECT_EQ(reply.resCode(), c.code) << c.body << " -> " << reply.body;
        EXPECT_EQ(reply.data()["userId"].stringValue(), c.userId) << c.body;
    }
    // The successful type=2 login is repeated to check the extra field it returns and that
    // loginType echoes the type sent.
    auto sns = client.login("type=2&username=sina_20001&password=sina-token-20001");
    EXPECT_EQ(sns.data()["foreignNickname"].stringValue(), "阿杰在微博");
    EXPECT_EQ(sns.data()["loginType"].intValue(), 2);
}

TEST_F(PortalLogin, LoginAlsoArrivesAsAPostedForm) {
    // The same enciphered body is sent as a POSTed form through postForm, with initId and encrypt
    // given explicitly instead of through login().
    auto reply = client.postForm(
        "/login/login.json",
        {{"initId", client.initId}, {"encrypt", client.encrypt(passportBody("yunzhong", "k5demo123"))}});
    EXPECT_EQ(reply.resCode(), 0) << reply.body;
    // Nothing is sent after the form, so the last entry in the request log is that request. This
    // shows the endpoint accepted POST.
    EXPECT_EQ(portal->requestLog().back().method, "POST");
}

TEST_F(PortalLogin, SilentReloginFormIsPercentDecoded) {
    // The re-login sends the name and the digest URL-encoded; the first login sends them raw.
    auto reply = client.login("type=0&username=" + PortalTestClient::urlEncode("yunzhong") +
                              "&password=" + PortalTestClient::urlEncode(PortalTestClient::md5("k5demo123")));
    // Success here means the server percent-decodes both the name and the digest before matching
    // them against the seeded account.
    EXPECT_EQ(reply.resCode(), 0) << reply.body;
}

TEST_F(PortalLogin, UnknownOrUnusableDeviceKeyAnswers14) {
    std::string body = passportBody("yunzhong", "k5demo123");
    // Passing initId explicitly overrides the key id the client holds. An id the portal never
    // issued gives 14 even though the body itself is valid.
    auto unknown = client.api("/login/login.json", {{"initId", "not-issued"}, {"encrypt", client.encrypt(body)}});
    EXPECT_EQ(unknown.resCode(), 14);

    PortalTestClient other(portal.get());
    ASSERT_TRUE(other.fetchDeviceKey("another-device"));
    // A body enciphered under another device's key does not open under this initId.
    auto wrongKey = client.api("/login/login.json", {{"initId", client.initId}, {"encrypt", other.encrypt(body)}});
    EXPECT_EQ(wrongKey.resCode(), 14);
    // "XYZ" is not hex, so there is nothing to decipher, and the answer is the same 14.
    auto notHex = client.api("/login/login.json", {{"initId", client.initId}, {"encrypt", "XYZ"}});
    EXPECT_EQ(notHex.resCode(), 14);

    // This drops every key on the server side. The client still sends its old initId, so it gets
    // 14 until fetchDeviceKey issues a new key, after which the same body logs in.
    portal->forgetDeviceKeys();
    EXPECT_EQ(client.login(body).resCode(), 14);
    ASSERT_TRUE(client.fetchDeviceKey());
    EXPECT_EQ(client.login(body).resCode(), 0);
}

TEST_F(PortalLogin, PassportRegistrationChecksNicknamesThenSignsIn) {
    auto registerAs = [&](const std::string& user, const std::string& password, const std::string& nickname) {
        // Each field is URL-encoded before the whole body is enciphered, so spaces and non-ASCII
        // nicknames survive the form encoding.
        return client.enciphered("/login/pgv_register.json",
                                 "username=" + PortalTestClient::urlEncode(user) +
                                     "&password=" + PortalTestClient::urlEncode(PortalTestClient::md5(password)) +
                                     "&nickname=" + PortalTestClient::urlEncode(nickname));
    };
    // "newcomer" already exists in the seed (its login gave 101 in the outcomes table).
    // Registration checks the password against that record before anything else, so a wrong one
    // gives 104.
    EXPECT_EQ(registerAs("newcomer", "wrong", "新来的玩家").resCode(), 104);
    // This nickname belongs to user 10001, so it gives 102. The next nickname and the empty one
    // are both refused with 111.
    EXPECT_EQ(registerAs("newcomer", "k5demo789", "云中漫步").resCode(), 102);  // taken
    EXPECT_EQ(registerAs("newcomer", "k5demo789", "官方客服").resCode(), 111);
    EXPECT_EQ(registerAs("newcomer", "k5demo789", "").resCode(), 111);
    // A nickname containing a space is accepted and stored exactly as sent once decoded. The reply
    // also opens a session, and a passport login afterwards returns the same userId.
    auto ok = registerAs("newcomer", "k5demo789", "新来的 玩家");
    ASSERT_EQ(ok.resCode(), 0) << ok.body;
    EXPECT_EQ(ok.data()["nickname"].stringValue(), "新来的 玩家");
    EXPECT_FALSE(client.cookies["K5SESSION"].empty());
    auto login = client.login(passportBody("newcomer", "k5demo789"));
    EXPECT_EQ(login.resCode(), 0);
    EXPECT_EQ(login.data()["userId"].stringValue(), ok.data()["userId"].stringValue());

    // The profile that had to pick a new nickname keeps its id.
    auto renamed = registerAs("clash", "k5demo111", "不再重名");
    // "clash" logged in with 102 in the outcomes table. Registering it with a free nickname keeps
    // the seeded id 10005, and logging in then succeeds.
    EXPECT_EQ(renamed.resCode(), 0);
    EXPECT_EQ(renamed.data()["userId"].stringValue(), "10005");
    EXPECT_EQ(client.login(passportBody("clash", "k5demo111")).resCode(), 0);
}

TEST_F(PortalLogin, PhoneRegistrationNeedsTheIssuedVerifyCode) {
    const std::string phone = "13900001111";
    auto code = client.enciphered("/login/getMobileCode.json", "phoneNumber=" + phone);
    ASSERT_EQ(code.resCode(), 0) << code.body;
    // The code is read from the portal's own record, because no reply carries it.
    std::string verifyCode = portal->lastVerifyCode(phone);
    ASSERT_EQ(verifyCode.size(), 6u);
    auto body = [&](const std::string& nickname, const std::string& codeText) {
        return "phoneNumber=" + phone + "&nickname=" + PortalTestClient::urlEncode(nickname) +
               "&password=" + PortalTestClient::md5("phone-pass") + "&verifyCode=" + codeText;
    };
    // This picks a six-digit string that is certainly not the issued code, whichever code was
    // drawn.
    std::string wrongCode = verifyCode == "000000" ? "111111" : "000000";
    EXPECT_EQ(client.enciphered("/login/mobile_register.json", body("手机新人", wrongCode)).resCode(), 106);
    auto ok = client.enciphered("/login/mobile_register.json", body("手机新人", verifyCode));
    ASSERT_EQ(ok.resCode(), 0) << ok.body;
    EXPECT_EQ(ok.data()["loginType"].intValue(), 4);
    // The phone login uses type=4 with the number as the username, and the nickname must be the
    // one given at registration.
    auto login = client.login("type=4&username=" + phone + "&password=" + PortalTestClient::md5("phone-pass"));
    EXPECT_EQ(login.data()["nickname"].stringValue(), "手机新人");
    // A registered number gets no registration code; an unknown one no recovery code; and a
    // number asked for too often gets nothing more.
    EXPECT_EQ(client.enciphered("/login/getMobileCode.json", "phoneNumber=13800138000").resCode(), 103);
    // 13900001111 was never registered, so asking for a recovery code for it gives 101.
    EXPECT_EQ(client.enciphered("/login/getMobilePasswordCode.json", "phoneNumber=13911112222").resCode(), 101);
    // Six requests are sent for a fresh number and only the last result is checked. The limit must
    // therefore be reached within six, but its exact threshold is not pinned here.
    int last = 0;
    for (int i = 0; i < 6; ++i)
        last = client.enciphered("/login/getMobileCode.json", "phoneNumber=13922223333").resCode();
    EXPECT_EQ(last, 109);
}

TEST_F(PortalLogin, PasswordResetNeedsTheRecoveryCode) {
    auto code = client.enciphered("/login/getMobilePasswordCode.json", "phoneNumber=13800138000");
    ASSERT_EQ(code.resCode(), 0) << code.body;
    std::string verifyCode = portal->lastVerifyCode("13800138000");
    ASSERT_EQ(verifyCode.size(), 6u);
    auto check = [&](const std::string& type, const std::string& c) {
        return client
            .api("/login/validateCode.json", {{"phoneNumber", "13800138000"}, {"type", type}, {"verifyCode", c}})
            .resCode();
    };
    std::string wrong = verifyCode == "000000" ? "111111" : "000000";
    // validateCode with type 2 checks the recovery code. A correct check does not consume it,
    // because the reset below uses the same code. Type 3 gives 998.
    EXPECT_EQ(check("2", wrong), 106);
    EXPECT_EQ(check("2", verifyCode), 0);
    EXPECT_EQ(check("3", verifyCode), 998);
    auto reset = [&](const std::string& c) {
        return client
            .enciphered("/login/updateMobilePassword.json",
                        "phoneNumber=13800138000&verifyCode=" + c + "&password=" + PortalTestClient::md5("new-pass"))
            .resCode();
    };
    EXPECT_EQ(reset(wrong), 106);
    EXPECT_EQ(reset(verifyCode), 0);
    // After the reset the new password logs in, and the old one now gives 104.
    EXPECT_EQ(client.login("type=4&username=13800138000&password=" + PortalTestClient::md5("new-pass")).resCode(), 0);
    EXPECT_EQ(client.login("type=4&username=13800138000&password=" + PortalTestClient::md5("k5phone1")).resCode(), 104);
}

// `number` standing alone in `text` (not inside a longer run of digits).
bool holdsNumber(const std::string& text, const std::string& number) {
    // Each search restarts one character after the previous hit, so every occurrence is tried. For
    // example, holdsNumber("x1234567", "123456") is false because '7' follows, while "a123456b"
    // holds it.
    for (size_t at = text.find(number); at != std::string::npos; at = text.find(number, at + 1)) {
        // The cast to unsigned char keeps isdigit defined for bytes above 127, such as the UTF-8
        // bytes of the Chinese text in replies.
        const bool digitBefore = at > 0 && std::isdigit(static_cast<unsigned char>(text[at - 1]));
        const size_t end = at + number.size();
        const bool digitAfter = end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]));
        if (!digitBefore && !digitAfter) return true;
    }
    return false;
}

// The code goes out only as the text message's stand-in (a console line naming the number); no
// reply carries it, neither the code requests' nor any later one, the request log included.
TEST(PortalVerifyCode, TheCodeIsTextedNeverInAReply) {
    // texts collects every line given to the textMessages hook. The lock guards it because the
    // hook may be called on a portal thread while the test reads it.
    std::vector<std::string> texts;
    std::mutex textsLock;
    // The hook is set on a copy of the default options before the portal is built, since the
    // options are fixed at construction.
    portal::Options options = RunningPortal::defaultOptions();
    options.textMessages = [&](const std::string& line) {
        std::lock_guard lock(textsLock);
        texts.push_back(line);
    };
    RunningPortal portal(options);
    PortalTestClient client(portal.get());
    ASSERT_TRUE(client.fetchDeviceKey());
    std::vector<PortalReply> replies;
    // keep stores a copy of every reply so that all of them can be searched for the codes at the
    // end.
    auto keep = [&](PortalReply reply) {
        replies.push_back(reply);
        return reply;
    };
    const struct {
        const char* path;
        const char* phone;
    } requests[] = {{"/login/getMobileCode.json", "13900002222"}, {"/login/getMobilePasswordCode.json", "13800138000"}};
    // Each code request must succeed, and the last text line must name that number and the code
    // that was issued.
    std::vector<std::string> codes;
    for (const auto& r : requests) {
        ASSERT_EQ(keep(client.enciphered(r.path, std::string("phoneNumber=") + r.phone)).resCode(), 0) << r.path;
        const std::string code = portal->lastVerifyCode(r.phone);
        ASSERT_EQ(code.size(), 6u);
        codes.push_back(code);
        std::lock_guard lock(textsLock);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back(), std::string("text message to ") + r.phone + ": 验证码 " + code) << r.path;
    }
    // Validating and then resetting with the texted recovery code must work, which shows the
    // texted code is the real one.
    keep(client.api("/login/validateCode.json",
                    {{"phoneNumber", "13800138000"}, {"type", "2"}, {"verifyCode", codes[1]}}));
    keep(client.enciphered("/login/updateMobilePassword.json", "phoneNumber=13800138000&verifyCode=" + codes[1] +
                                                                   "&password=" + PortalTestClient::md5("new-pass")));
    EXPECT_EQ(replies.back().resCode(), 0) << "the texted code resets the password";
    // The control log reply is also kept, so the request log itself is checked for any copy of a
    // code.
    keep(client.sendControl("GET", "/control/log"));
    EXPECT_EQ(replies.back().status, 200);
    // A control route that would hand out a code must not exist.
    EXPECT_EQ(client.sendControl("POST", "/control/verify-code", R"({"phoneNumber":"13900002222"})").status, 404);
    for (const auto& reply : replies) {
        // No reply may contain the key name, and no code may appear as a standalone run of digits.
        EXPECT_EQ(reply.body.find("mobileCode"), std::string::npos) << reply.body;
        for (const auto& code : codes) EXPECT_FALSE(holdsNumber(reply.body, code)) << reply.body;
    }
}

TEST_F(PortalLogin, AVerifyCodeExpiresAndIsGoneAfterAFewWrongTries) {
    const std::string phone = "13800138000";
    auto issue = [&] {
        auto reply = client.enciphered("/login/getMobilePasswordCode.json", "phoneNumber=" + phone);
        EXPECT_EQ(reply.resCode(), 0) << reply.body;
        return portal->lastVerifyCode(phone);
    };
    auto check = [&](const std::string& c) {
        return client.api("/login/validateCode.json", {{"phoneNumber", phone}, {"type", "2"}, {"verifyCode", c}})
            .resCode();
    };
    // This gives a six-digit string that differs from c whatever c is.
    auto wrongFor = [](const std::string& c) { return c == "000000" ? std::string("111111") : std::string("000000"); };

    // Wrong guesses up to the limit leave the code usable until the last one takes it away.
    std::string code = issue();
    // kMaxWrongTries minus one wrong guesses each give 106 and leave the code valid. The correct
    // check that follows does not reset the count, so the very next wrong guess is the last one
    // allowed and removes the code.
    for (int i = 1; i < portal::AccountService::kMaxWrongTries; ++i) EXPECT_EQ(check(wrongFor(code)), 106) << i;
    EXPECT_EQ(check(code), 0);
    EXPECT_EQ(check(wrongFor(code)), 106);
    EXPECT_EQ(check(code), 106) << "the code is gone after the last wrong try";

    // A fresh code starts a fresh count; it is good until its lifetime ends, and not after.
    code = issue();
    // A fresh code starts its count at zero, so one wrong guess followed by the right code gives
    // 0.
    EXPECT_EQ(check(wrongFor(code)), 106);
    EXPECT_EQ(check(code), 0);
    // Codes issued earlier: their time of issue moved back.
    auto age = [&](int64_t seconds) {
        // This shifts created back by the given number of seconds on every row, making every
        // stored code look that much older.
        portal->query("UPDATE verify_codes SET created = created - ?", {pf::Value(seconds)});
    };
    // Aged to five seconds before its lifetime ends, the code is still valid. Ten more seconds put
    // it five past the end, so both the check and the reset give 106.
    age(portal::AccountService::kVerifyCodeLifetime - 5);
    EXPECT_EQ(check(code), 0);
    age(10);
    EXPECT_EQ(check(code), 106);
    EXPECT_EQ(client
                  .enciphered("/login/updateMobilePassword.json", "phoneNumber=" + phone + "&verifyCode=" + code +
                                                                      "&password=" + PortalTestClient::md5("new-pass"))
                  .resCode(),
              106);
}

TEST_F(PortalLogin, SnsRegistrationBindsTheAccount) {
    // The type=6 body carries uid, token and profile fields, with the text fields URL-encoded. The
    // same uid gave 101 at login before registration.
    auto body = [](const std::string& token, const std::string& nickname) {
        return "type=6&uid=qq_30001&accessToken=" + token +
               "&foreignNickname=" + PortalTestClient::urlEncode("企鹅新人") +
               "&nickname=" + PortalTestClient::urlEncode(nickname) +
               "&avatar=https://example.invalid/a.png&userType=0&userAttr=5&signature=" +
               PortalTestClient::urlEncode("你好") + "&homepage=";
    };
    // A token that does not match the account's gives 108, and nothing is registered.
    EXPECT_EQ(client.enciphered("/login/third_register.json", body("bad-token", "企鹅玩家")).resCode(), 108);
    auto ok = client.enciphered("/login/third_register.json", body("qq-token-30001", "企鹅玩家"));
    ASSERT_EQ(ok.resCode(), 0) << ok.body;
    // The reply echoes the profile fields as sent, and a later type=6 login returns the chosen
    // nickname.
    EXPECT_EQ(ok.data()["userAttr"].intValue(), 5);
    EXPECT_EQ(ok.data()["foreignNickname"].stringValue(), "企鹅新人");
    EXPECT_EQ(ok.data()["avatar"].stringValue(), "https://example.invalid/a.png");
    auto login = client.login("type=6&username=qq_30001&password=qq-token-30001");
    EXPECT_EQ(login.resCode(), 0);
    EXPECT_EQ(login.data()["nickname"].stringValue(), "企鹅玩家");
}

TEST(PortalRestart, KeepsItsCaAndStoreInTheDataFolder) {
    TempDir data("pfportal");
    portal::Options options;
    // Both portals use this folder. The first is built in an inner scope so it is destroyed before
    // the second starts.
    options.dataFolder = data.path();
    std::string userId;
    auto readCa = [&] {
        std::ifstream in(data.file("ca.pem"));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    // This is optional because TrustedCa can be built only after first.start() has produced
    // caPath. It is kept alive past that scope for the second portal.
    std::optional<TrustedCa> trusted;  // the first portal's, which the second reuses
    {
        portal::Portal first(options);
        ASSERT_TRUE(first.start());
        trusted.emplace(first.caPath());
        PortalTestClient client(first);
        ASSERT_TRUE(client.fetchDeviceKey());
        auto reg = client.enciphered("/login/pgv_register.json",
                                     "username=newcomer&password=" + PortalTestClient::md5("k5demo789") +
                                         "&nickname=" + PortalTestClient::urlEncode("留下来的人"));
        ASSERT_EQ(reg.resCode(), 0) << reg.body;
        userId = reg.data()["userId"].stringValue();
    }
    // The CA file is read once the first portal is gone and compared at the end, which shows the
    // second start reused the file rather than writing a new one.
    const std::string firstCa = readCa();
    portal::Portal second(options);
    ASSERT_TRUE(second.start());
    PortalTestClient client(second);  // verifies against the same CA file, reused
    ASSERT_TRUE(client.fetchDeviceKey());
    auto login = client.login(passportBody("newcomer", "k5demo789"));
    EXPECT_EQ(login.resCode(), 0);
    // Getting the same userId after the restart shows the account store is kept in dataFolder.
    EXPECT_EQ(login.data()["userId"].stringValue(), userId);
    EXPECT_EQ(readCa(), firstCa);
}

}  // namespace
}  // namespace pftest
