// The portal's SQLite store: one connection, used under one lock by all server threads. Every
// statement takes its outside values as bound parameters; rows come back as dictionaries keyed by
// column name, integers as integers, text as strings, NULL as absent.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pf/foundation/Value.h"

namespace portal {

class Database {
public:
    using Params = std::vector<pf::Value>;

    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool open(const std::string& path, std::string* error);
    void close();

    // Runs a statement with its parameters bound in order; the number of rows changed, or -1.
    int run(const std::string& sql, const Params& params = {});
    std::vector<pf::Dictionary> query(const std::string& sql, const Params& params = {});
    // The first row, or an empty dictionary when there is none.
    pf::Dictionary queryOne(const std::string& sql, const Params& params = {});
    // Runs several statements without parameters (the schema).
    bool execScript(const std::string& sql, std::string* error = nullptr);

    // Held across a sequence of statements that must see and leave a consistent store.
    std::recursive_mutex& mutex() { return mutex_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::recursive_mutex mutex_;
};

}  // namespace portal
