// Which of the signed-in user's address-book contacts already use the community: the client sends
// the phone numbers ("usernamelist", a JSON array of strings, "type" 4 for the address book) and
// gets one entry per number, in the order sent, under "usernameList": "status" 1 with the member's
// profile and follow flags when a phone account of that number has a profile, "status" 2 otherwise.
#include <cctype>

#include "pf/foundation/Json.h"
#include "portal/Database.h"
#include "portal/Endpoints.h"
#include "portal/ResultCode.h"

namespace portal {

namespace {

constexpr int kAddressBook = 4;
constexpr size_t kMaxNumbers = 1000;

// Address books keep numbers as people typed them: "+86 138-0013-8000" is the account 13800138000.
std::string phoneDigits(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    if (digits.size() == 13 && digits.rfind("86", 0) == 0) digits.erase(0, 2);
    return digits;
}

pf::Value contactEntry(ApiExchange& ex, const std::string& number) {
    pf::Value entry;
    entry.set("type", kAddressBook);
    entry.set("username", number);
    const std::string digits = phoneDigits(number);
    pf::Value user(digits.empty() ? pf::Dictionary{}
                                  : ex.db().queryOne("SELECT u.* FROM phones p JOIN users u ON u.user_id=p.user_id "
                                                     "WHERE p.phone_number=?",
                                                     {digits}));
    const std::string userId = user["user_id"].stringValue();
    if (userId.empty()) {
        entry.set("status", 2);
        return entry;
    }
    auto follows = [&](const std::string& who, const std::string& whom) {
        return !ex.db().queryOne("SELECT 1 FROM follows WHERE user_id=? AND follow_id=?", {who, whom}).empty();
    };
    entry.set("status", 1);
    entry.set("userId", userId);
    entry.set("nickname", user["nickname"].stringValue());
    entry.set("avatar", absoluteUrl(ex.origin(), user["avatar"].stringValue()));
    entry.set("userAttr", user["user_attr"].intValue());
    entry.set("follow", follows(ex.userId(), userId));
    entry.set("followed", follows(userId, ex.userId()));
    return entry;
}

// Only the address book is checked here: SNS friends are matched by the SNS platforms themselves.
void checkUsers(ApiExchange& ex) {
    auto names = pf::Json::parse(ex.param("usernamelist"));
    const pf::Array* list = names ? names->asArray() : nullptr;
    if (ex.param("type") != std::to_string(kAddressBook) || !list || list->size() > kMaxNumbers)
        return ex.reply(ResultCode::BadRequest);
    pf::Array entries;
    for (const auto& name : *list) {
        if (!name.isString()) return ex.reply(ResultCode::BadRequest);
        entries.push_back(contactEntry(ex, name.stringValue()));
    }
    pf::Value data;
    data.set("usernameList", pf::Value(std::move(entries)));
    ex.reply(ResultCode::Success, std::move(data));
}

}  // namespace

// ---- registration ----

void registerContactEndpoints(Endpoints::Registrar& calls) { calls.api("/set/check_jovauser.json", true, checkUsers); }

}  // namespace portal
