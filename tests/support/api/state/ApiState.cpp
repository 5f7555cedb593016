// The API layer's state a test may leave behind, watched in every test program that links the
// layer (pf_watch_process_state): the shared session's fields, its unread counters and its
// flags, and the refetcher of the device key a sign-in makes.
#include <functional>
#include <string>

#include "api/ApiServices.h"
#include "api/DeviceInitIdRefetcher.h"
#include "api/RunInfo.h"
#include "support/api/SessionFlags.h"
#include "support/base/ProcessState.h"

namespace {

namespace state = pftest::ProcessState;

std::string describeUser(const pf::Ref<JVUser>& user) {
    if (!user) return "none";
    return "user " + state::quoted(user->userId()) + " (" + state::quoted(user->nickname()) + ", type " +
           std::to_string(user->userType()) + ")";
}

std::string describeUsers(const JVList<JVUser>& users) {
    if (!users) return "none";
    std::string text = "[";
    for (const auto& user : *users)
        text += (text.size() > 1 ? ", " : "") + (user ? state::quoted(user->userId()) : "null");
    return state::shortened(text + "]");
}

// Whether a key is held and which, without writing it out.
std::string fingerprint(const std::string& secret) {
    if (secret.empty()) return "none";
    const size_t hash = std::hash<std::string>{}(secret);
    char text[24];
    std::snprintf(text, sizeof text, "#%08zx", hash & 0xffffffffu);
    return std::string("set (") + text + ")";
}

// One part a counter: "unread count message: before 0, after 5".
void describeCounts(const RunInfo::UnreadCounts& c, state::Values& values) {
    // A counter added to the struct is added here too.
    static_assert(sizeof(RunInfo::UnreadCounts) == 11 * sizeof(int32_t));
    const std::pair<const char*, int32_t> counts[] = {
        {"notice", c.notice},
        {"dynamic", c.dynamic},
        {"comment", c.comment},
        {"praise", c.praise},
        {"mentionComment", c.mentionComment},
        {"mentionDiscuss", c.mentionDiscuss},
        {"message", c.message},
        {"fans", c.fans},
        {"users", c.users},
        {"totalFans", c.totalFans},
        {"totalFollow", c.totalFollow},
    };
    for (const auto& [name, n] : counts) values[std::string("unread count ") + name] = std::to_string(n);
}

// The shared session's state; before it is made, what a new session over the store the program
// began with holds (no account, no key, nothing unread), so that a test that makes the session
// is held to leave it as a new one.
state::Values session() {
    state::Values values;
    if (!RunInfo::hasSharedInstance()) {
        values = {
            {"user", "none"},
            {"accounts", "none"},
            {"device id", "none"},
            {"device key", "none"},
            {"forced login's reason", "\"\""},
            {"private messages being sent", "0"},
        };
        describeCounts({}, values);
        pftest::SessionFlags{}.describeInto(values);
        return values;
    }
    // The shared one: a replacement of the services, which would answer instead, is gone at a
    // test's ends (or counted as left behind).
    RunInfo& info = ApiServices::currentRunInfo();
    const RunInfo::KeyPair keys = info.keyPair();
    values = {
        {"user", describeUser(info.user())},
        {"accounts", describeUsers(info.users())},
        {"device id", fingerprint(keys.deviceInitId)},
        {"device key", fingerprint(keys.encryptedKey)},
        {"forced login's reason", state::quoted(info.forceLoginReason())},
        {"private messages being sent", std::to_string(info.msgSendTaskDict().size())},
    };
    describeCounts(info.unreadCounts(), values);
    pftest::SessionFlags::of(info).describeInto(values);
    return values;
}

const bool watched = [] {
    state::watch("the session's (RunInfo)", session);
    state::watchValue("the device key's refetcher (DeviceInitIdRefetcher)",
                      [] { return DeviceInitIdRefetcher::hasSharedInstance() ? "made" : "not made"; });
    return true;
}();

}  // namespace
