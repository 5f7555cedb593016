// Shared helpers of the people tests: a signed-in user for the per-user stores, and the store's
// table read directly through SQLite.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "api/ApiServices.h"
#include "api/RunInfo.h"
#include "model/JVUser.h"
#include "people/JVDB_PrivateMessage.h"
#include "people/PrivateMessageLocal.h"

namespace peopletest {

inline void signIn(const std::string& userId) {
    auto user = pf::make<JVUser>();
    user->setUserId(userId);
    ApiServices::currentRunInfo().setUser(user);
    JVDB_PrivateMessage::reset();
}

inline pf::Ref<PrivateMessageLocal> localText(const std::string& dst, const std::string& localId,
                                              const std::string& text) {
    auto m = pf::make<PrivateMessageLocal>();
    m->setIsLocal(true);
    m->setType(1);
    m->setText(text);
    m->setDstUserId(dst);
    m->setMsgIdLocal(localId);
    m->setCreateTimeLocal(std::stoll(localId) / 10);
    m->setState(PrivateMessageLocal::kStateWaiting);
    return m;
}

// One statement on a database file, answering the first column of every row as text
// ("NULL" for null).
inline std::vector<std::string> query(const std::string& path, const std::string& sql) {
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return out;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(stmt, 0);
            out.push_back(sqlite3_column_type(stmt, 0) == SQLITE_NULL ? "NULL" : reinterpret_cast<const char*>(t));
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

inline bool exec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
    bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

}  // namespace peopletest
