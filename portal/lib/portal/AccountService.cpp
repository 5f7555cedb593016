/*
 * Handles the portal's sign-in requests. open turns an enciphered body into form fields using the
 * device key stored for its initId. login, the three register methods and updatePhonePassword read
 * those fields and check them against the store. Successful paths end in signIn, which reads the
 * user row and returns the result code. Phone flows run in this order: verifyCodeRefusal, then
 * issueVerifyCode, then checkVerifyCode inside registerPhone or updatePhonePassword. The database
 * mutex guards the store and the in-memory counters codeRequests_ and wrongTries_.
 */
#include "portal/AccountService.h"

#include <chrono>
#include <cstdio>
#include <mutex>

#include "portal/PortalCipher.h"
#include "portal/ResultCode.h"

namespace portal {

namespace {

constexpr int kPassport = 0, kPhone = 4, kGuest = 5;

// Compares two hex digests, ignoring letter case, so "AB12" matches "ab12". An empty digest never
// matches, so a stored row with no digest can't be signed into.
bool sameDigest(const std::string& a, const std::string& b) {
    if (a.size() != b.size() || a.empty()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Accepts only one or two decimal digits with a value of 0 to 6. For example, "5" gives 5, "07" is
// refused as 7, and "-1" or "+3" are refused by the digit check. Because every character is
// checked as a digit first, stoi is never handed text it can't parse.
bool parseType(const std::string& text, int& type) {
    if (text.empty() || text.size() > 2) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    type = std::stoi(text);
    return type >= 0 && type <= 6;
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx). A three-byte character such
// as one CJK ideograph counts as 1, so the nickname limit is in characters, not bytes.
size_t codePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

AccountService::Outcome fail(int code) { return {code, "", 0, ""}; }

}  // namespace

// Every failure along the chain gives the same DeviceKeyInvalid code: unknown initId, bad key hex,
// bad ciphertext hex, failed decryption or non-form text.
AccountService::Opened AccountService::open(const std::string& initId, const std::string& encryptHex) {
    Opened opened;
    auto key = store_.deviceKey(initId);
    auto keyBytes = key ? PortalCipher::fromHex(key->keyHex) : std::nullopt;
    auto cipherText = PortalCipher::fromHex(encryptHex);
    auto plain = keyBytes && cipherText ? PortalCipher::aesEcbDecrypt(*keyBytes, *cipherText) : std::nullopt;
    // Under a wrong key the padding check alone still passes about once in 256 tries; the
    // garbage it yields is no form string (clients send percent-encoded ASCII), so that is the
    // same unknown key.
    auto isFormText = [](const std::string& text) {
        for (unsigned char c : text)
            if (c < 0x20 || c > 0x7E) return false;
        return text.find('=') != std::string::npos;
    };
    if (!plain || !isFormText(*plain)) {
        opened.code = ResultCode::DeviceKeyInvalid;
        return opened;
    }
    // key is non-null here, because plain can only be set when keyBytes came from a found key.
    opened.form = FormString::parse(*plain);
    opened.deviceId = key->deviceId;
    return opened;
}

// The checks run in this order: a missing row asks for registration, then a frozen account, then a
// forced rename. A user who is frozen and also needs a new nickname therefore gets AccountFrozen.
AccountService::Outcome AccountService::signIn(const pf::Dictionary& user, int loginType,
                                               const std::string& foreignNickname) {
    if (user.empty()) return fail(ResultCode::NeedsRegistration);
    if (user["frozen"].boolValue()) return fail(ResultCode::AccountFrozen);
    if (user["needs_new_nickname"].boolValue()) return fail(ResultCode::NeedsNewNickname);
    return {ResultCode::Success, user["user_id"].stringValue(), loginType, foreignNickname};
}

AccountService::Outcome AccountService::login(const FormString& body, const std::string& deviceId) {
    int type = 0;
    if (!parseType(body.value("type"), type)) return fail(ResultCode::BadRequest);
    // A guest login needs no credentials; the store picks the guest user tied to this device.
    if (type == kGuest) return {ResultCode::Success, store_.guestUserForDevice(deviceId), kGuest, ""};

    const std::string username = body.value("username"), password = body.value("password");
    if (type == kPassport || type == kPhone) {
        auto account = type == kPassport
                           ? store_.db().queryOne("SELECT * FROM passports WHERE username=?", {username})
                           : store_.db().queryOne("SELECT * FROM phones WHERE phone_number=?", {username});
        // The login screen adds the passport's own mail domain to a bare name: a passport stored
        // under the bare name is that account too.
        constexpr std::string_view kPassportDomain = "@xinggang.com";
        // The length test makes sure that stripping the domain leaves a non-empty bare name. The
        // fallback is tried only when the full name found no passport.
        if (account.empty() && type == kPassport && username.size() > kPassportDomain.size() &&
            username.ends_with(kPassportDomain))
            account = store_.db().queryOne("SELECT * FROM passports WHERE username=?",
                                           {username.substr(0, username.size() - kPassportDomain.size())});
        if (account.empty() || !sameDigest(account["password_md5"].stringValue(), password))
            return fail(ResultCode::WrongPassword);
        // A passport or phone with a correct password but no user_id has no profile yet.
        // registerPassport creates one for a passport.
        if (!account.has("user_id")) return fail(ResultCode::NeedsRegistration);
        return signIn(store_.userRow(account["user_id"].stringValue()), type, "");
    }

    // Any other type from 0 to 6 is looked up as an SNS account by type and uid. Here the password
    // field carries the access token, compared exactly rather than case-insensitively.
    auto account = store_.db().queryOne("SELECT * FROM sns_accounts WHERE type=? AND uid=?", {type, username});
    if (account.empty()) return fail(ResultCode::NeedsRegistration);
    if (account["access_token"].stringValue() != password) return fail(ResultCode::SnsAuthFailed);
    if (!account.has("user_id")) return fail(ResultCode::NeedsRegistration);
    return signIn(store_.userRow(account["user_id"].stringValue()), type, account["foreign_nickname"].stringValue());
}

// Returns zero when the nickname is allowed, or else a refusal code; callers test the result as a
// boolean. exceptUserId lets a user keep their own current nickname without it counting as taken.
int AccountService::checkNickname(const std::string& nickname, const std::string& exceptUserId) {
    static const char* const kForbidden[] = {"管理员", "官方", "客服"};
    size_t length = codePoints(nickname);
    // An empty name or one over 20 characters is refused. So is a name with a tab, line break,
    // angle bracket, '@' or '#'.
    if (length == 0 || length > 20 || nickname.find_first_of("\t\r\n<>@#") != std::string::npos)
        return ResultCode::BadNickname;
    // A nickname containing any listed word anywhere, not only as the whole name, is refused.
    for (const char* word : kForbidden)
        if (nickname.find(word) != std::string::npos) return ResultCode::BadNickname;
    if (store_.nicknameTaken(nickname, exceptUserId)) return ResultCode::NeedsNewNickname;
    return ResultCode::Success;
}

AccountService::Outcome AccountService::registerPassport(const FormString& body) {
    // The lock covers the lookup, the nickname check and the writes, so they run as one step for
    // every caller that takes this mutex.
    std::lock_guard lock(store_.db().mutex());
    const std::string username = body.value("username"), nickname = body.value("nickname");
    auto account = store_.db().queryOne("SELECT * FROM passports WHERE username=?", {username});
    if (account.empty() || !sameDigest(account["password_md5"].stringValue(), body.value("password")))
        return fail(ResultCode::WrongPassword);
    std::string userId = account["user_id"].stringValue();
    if (int code = checkNickname(nickname, userId)) return fail(code);
    // A passport with no profile gets a new user row linked back to it. An existing profile only
    // gets the new nickname and has its forced-rename flag cleared.
    if (userId.empty()) {
        userId = store_.createUser(nickname, "/static/avatars/a4.png", "", 0, 0);
        store_.db().run("UPDATE passports SET user_id=? WHERE username=?", {userId, username});
    } else {
        store_.db().run("UPDATE users SET nickname=?, needs_new_nickname=0 WHERE user_id=?", {nickname, userId});
    }
    return signIn(store_.userRow(userId), kPassport, "");
}

AccountService::Outcome AccountService::registerPhone(const FormString& body) {
    std::lock_guard lock(store_.db().mutex());
    const std::string phone = body.value("phoneNumber"), nickname = body.value("nickname");
    const std::string password = body.value("password");
    // The verification code is checked before anything else, so a wrong code is reported even when
    // the other fields are also bad.
    if (checkVerifyCode(phone, body.value("verifyCode")) != ResultCode::Success)
        return fail(ResultCode::WrongVerifyCode);
    auto account = store_.db().queryOne("SELECT * FROM phones WHERE phone_number=?", {phone});
    if (account.has("user_id")) return fail(ResultCode::PhoneRegistered);
    // The password must be an MD5 digest: exactly 32 characters that decode as hex.
    if (password.size() != 32 || !PortalCipher::fromHex(password)) return fail(ResultCode::BadRequest);
    if (int c = checkNickname(nickname, "")) return fail(c);
    std::string userId = store_.createUser(nickname, "/static/avatars/a4.png", "", 0, 0);
    // REPLACE overwrites any phones row for this number. Such a row can only lack user_id here,
    // since a linked one was refused above.
    store_.db().run("INSERT OR REPLACE INTO phones(phone_number, password_md5, user_id) VALUES(?,?,?)",
                    {phone, password, userId});
    // The code is deleted once used, so it can't register or reset a password a second time.
    store_.db().run("DELETE FROM verify_codes WHERE phone_number=?", {phone});
    return signIn(store_.userRow(userId), kPhone, "");
}

AccountService::Outcome AccountService::registerSns(const FormString& body) {
    std::lock_guard lock(store_.db().mutex());
    int type = 0;
    if (!parseType(body.value("type"), type) || type == kPassport || type == kPhone || type == kGuest)
        return fail(ResultCode::BadRequest);
    const std::string uid = body.value("uid"), token = body.value("accessToken");
    const std::string nickname = body.value("nickname");
    if (uid.empty() || token.empty()) return fail(ResultCode::SnsAuthFailed);
    auto account = store_.db().queryOne("SELECT * FROM sns_accounts WHERE type=? AND uid=?", {type, uid});
    // An existing SNS link must present its stored token. A uid with no link is accepted with any
    // non-empty token.
    if (!account.empty() && account["access_token"].stringValue() != token) return fail(ResultCode::SnsAuthFailed);
    std::string userId = account["user_id"].stringValue();
    if (int code = checkNickname(nickname, userId)) return fail(code);
    std::string foreignNickname = body.value("foreignNickname");
    if (foreignNickname.empty()) foreignNickname = account["foreign_nickname"].stringValue();
    if (userId.empty()) {
        std::string avatar = body.value("avatar");
        // Only http(s) avatar URLs are kept; anything else becomes the default avatar.
        if (avatar.rfind("https://", 0) != 0 && avatar.rfind("http://", 0) != 0) avatar = "/static/avatars/a3.png";
        // userAttr defaults to 5 only when the field is absent. If it is present but empty, it
        // goes through stringIntValue.
        int userAttr = body.has("userAttr") ? pf::stringIntValue(body.value("userAttr")) : 5;
        userId = store_.createUser(nickname, avatar, body.value("signature"), 0, userAttr);
    } else {
        store_.db().run("UPDATE users SET nickname=?, needs_new_nickname=0 WHERE user_id=?", {nickname, userId});
    }
    // Stores the latest token and foreign nickname, so later logins compare against the token from
    // this registration.
    store_.db().run(
        "INSERT OR REPLACE INTO sns_accounts(type, uid, access_token, foreign_nickname, user_id) "
        "VALUES(?,?,?,?,?)",
        {type, uid, token, foreignNickname, userId});
    return signIn(store_.userRow(userId), type, foreignNickname);
}

namespace {

// Unix time in whole seconds from the system clock; the stored created times and the lifetime
// check both use this unit.
int64_t secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::string AccountService::issueVerifyCode(const std::string& phoneNumber) {
    auto hex = PortalCipher::randomHex(4);
    char code[8];
    // The random hex is reduced modulo 1000000 and zero-padded to six digits. For example,
    // 0x0001E240 gives 123456 and 0x2A gives "000042". The buffer holds the six digits plus the
    // terminator.
    std::snprintf(code, sizeof code, "%06u", unsigned(std::stoul(hex, nullptr, 16) % 1000000));
    std::lock_guard lock(store_.db().mutex());
    store_.db().run("INSERT OR REPLACE INTO verify_codes(phone_number, code, created) VALUES(?,?,?)",
                    {phoneNumber, std::string(code), secondsNow()});
    // A new code starts with a fresh count of wrong tries.
    wrongTries_.erase(phoneNumber);
    return code;
}

int AccountService::verifyCodeRefusal(const std::string& phoneNumber, bool fetchingPassword) {
    std::lock_guard lock(store_.db().mutex());
    auto account = store_.db().queryOne("SELECT * FROM phones WHERE phone_number=?", {phoneNumber});
    bool registered = account.has("user_id");
    if (!fetchingPassword && registered) return ResultCode::PhoneRegistered;
    if (fetchingPassword && !registered) return ResultCode::NeedsRegistration;
    // The counter rises only for requests that pass the checks above. With kMaxCodeRequests 5,
    // requests one to five pass and the sixth onward are refused.
    if (++codeRequests_[phoneNumber] > kMaxCodeRequests) return ResultCode::TooManyCodeRequests;
    return ResultCode::Success;
}

int AccountService::checkVerifyCode(const std::string& phoneNumber, const std::string& code) {
    std::lock_guard lock(store_.db().mutex());
    auto row = store_.db().queryOne("SELECT code, created FROM verify_codes WHERE phone_number=?", {phoneNumber});
    if (row.empty()) return ResultCode::WrongVerifyCode;
    auto forget = [&] {
        store_.db().run("DELETE FROM verify_codes WHERE phone_number=?", {phoneNumber});
        wrongTries_.erase(phoneNumber);
    };
    // The code expires after more than 600 seconds: one created at t=1000 is still accepted at
    // t=1600 and removed at t=1601.
    if (secondsNow() - row["created"].longLongValue() > kVerifyCodeLifetime) {
        forget();
        return ResultCode::WrongVerifyCode;
    }
    // An empty guess never matches. A correct guess leaves the code stored, and the caller deletes
    // it once the change is done.
    if (!code.empty() && row["code"].stringValue() == code) return ResultCode::Success;
    // The fifth wrong guess deletes the code, so that code can't be guessed any further.
    if (++wrongTries_[phoneNumber] >= kMaxWrongTries) forget();
    return ResultCode::WrongVerifyCode;
}

int AccountService::updatePhonePassword(const FormString& body) {
    std::lock_guard lock(store_.db().mutex());
    const std::string phone = body.value("phoneNumber"), password = body.value("password");
    if (checkVerifyCode(phone, body.value("verifyCode")) != ResultCode::Success) return ResultCode::WrongVerifyCode;
    auto account = store_.db().queryOne("SELECT * FROM phones WHERE phone_number=?", {phone});
    if (!account.has("user_id")) return ResultCode::NeedsRegistration;
    if (password.size() != 32 || !PortalCipher::fromHex(password)) return ResultCode::BadRequest;
    // The new password is stored only after the code passes and the number is linked to a user;
    // the code is then deleted.
    store_.db().run("UPDATE phones SET password_md5=? WHERE phone_number=?", {password, phone});
    store_.db().run("DELETE FROM verify_codes WHERE phone_number=?", {phone});
    return ResultCode::Success;
}

// Reads the code stored by issueVerifyCode without checking its age or counting a try.
std::string AccountService::lastVerifyCode(const std::string& phoneNumber) {
    return store_.db()
        .queryOne("SELECT code FROM verify_codes WHERE phone_number=?", {phoneNumber})["code"]
        .stringValue();
}

}  // namespace portal
