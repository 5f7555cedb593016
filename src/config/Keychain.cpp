/*
 * Keeps text values in the keychain through pf::Keychain. The service is the bundle identifier and
 * the account is the key. Each call logs its success or failure with "***" in place of the text.
 */
#include "config/Keychain.h"

#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/Keychain.h"

// The stored texts are device identifiers: the log lines name them only as "***".

std::string Keychain::service() {
    std::string identifier = pf::Bundle::main().bundleIdentifier();
    // With an empty bundle identifier, save, read and delete all fall back to the same fixed name,
    // so they still agree on one service.
    return identifier.empty() ? "com.k5.community" : identifier;
}

void Keychain::saveString(const std::string& text, const std::string& key) {
    // The lookup runs before the write. setPassword is called in both cases, and existed only
    // chooses which pair of log lines (add or update) is written.
    bool existed = pf::Keychain::password(service(), key).has_value();
    bool ok = pf::Keychain::setPassword(service(), key, pf::Data::fromString(text));
    if (!existed) {
        if (!ok) {
            ZVLogError("保存UUID(add)失败:%s, error:%ld", "***", -1L);
            return;
        }
        ZVLogInfo("保存UUID(add)成功:%s", "***");
        return;
    }
    if (!ok) {
        ZVLogError("保存UUID(update)失败:%s, error:%ld", "***", -1L);
        return;
    }
    ZVLogInfo("保存UUID(update)成功:%s", "***");
}

std::optional<std::string> Keychain::getStringForKey(const std::string& key) {
    auto data = pf::Keychain::password(service(), key);
    if (!data) {
        ZVLogError("获取UUID失败:%ld", -25300L);  // the item was not found
        return std::nullopt;
    }
    ZVLogInfo("获取UUID成功:%s", "***");
    return data->toString();
}

void Keychain::deleteStringForKey(const std::string& key) {
    if (!pf::Keychain::removePassword(service(), key)) ZVConsole::writef("SecItemDelete failed: %ld", -25300L);
}
