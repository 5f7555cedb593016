// What the content calls share: the call as its handler sees it, the wire forms of users,
// infos, comments, praises, topics and sources with the store's counts in them, and the paging
// of lists. A content call is answered for a signed-in user or the guest (a call that changes
// the store refuses the guest), with the store locked for the whole call, so that its reads and
// writes are one step. The tables are ContentService's.
//
//   contentApi(calls, "/info/getGallery.json", ContentApi::Reads,     // in an area's register function
//       [](const portal::ContentRequest& r, portal::ContentWriter& w) -> portal::ContentAnswer {
//           pf::Value info = w.info(r.param("infoId"));
//           ...
//           return {0, data};
//       });
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "pf/foundation/Value.h"
#include "portal/Database.h"
#include "portal/Endpoints.h"

namespace portal {

constexpr int kDefaultPage = 25;
constexpr int kMaxPage = 100;
constexpr int kUnknown = 1001;  // no such user, source or subject

struct ContentRequest {
    ApiExchange& ex;
    std::string userId;  // the signed-in user
    bool guest = false;
    std::string origin;  // for absolute picture addresses
    int64_t nowMs = 0;   // the portal's clock

    std::string param(const char* name) const { return ex.param(name); }  // "" when absent
    // The "userId" asked about, or the caller.
    std::string someoneOrMe() const;
};

struct ContentAnswer {
    int code = 0;
    pf::Value data;
};

ContentAnswer badRequest();
ContentAnswer notFound();

// The wire forms, as the caller sees them (follow flags, own praises and votes).
struct ContentWriter {
    Database& db;
    const ContentRequest& r;

    pf::Value user(const std::string& userId);
    // A vote or PK object with the choices of the store counted in.
    void countVotes(pf::Value& vote);
    // Null for an info that is not there (nor one of the news tool's).
    pf::Value info(const std::string& infoId, bool quoted = false);
    bool infoExists(const std::string& infoId) { return !info(infoId).isNull(); }
    pf::Value comment(const pf::Dictionary& row);
    pf::Value praise(const pf::Dictionary& row);
    pf::Value topic(const pf::Dictionary& row);
    pf::Value source(const pf::Dictionary& row);
    // The info a row names in its "info_id".
    pf::Value infoRow(const pf::Dictionary& row) { return info(row["info_id"].stringValue()); }

    // One page of the rows the statement selects, newest first (timePage), each written by
    // `write`: {"list": [...]}.
    using RowWriter = pf::Value (ContentWriter::*)(const pf::Dictionary& row);
    ContentAnswer page(std::string sql, Database::Params params, const char* timeColumn, RowWriter write);

private:
    pf::Value toolInfo(const std::string& infoId);
};

// The counts an info shows are those of its lists: the comments, reposts and praises the
// detail's tabs page through. Every list that carries an info sets them so.
void setInfoCounts(Database& db, pf::Value& info, const std::string& infoId);
// The same counts summed (an info's heat) as an SQL expression over the column that holds the
// info's id, so that a list ordered by heat is ordered by what its rows show.
std::string infoHeatSql(const std::string& infoIdColumn);

struct ContentApi {
    enum Access { Reads, Changes };
    using Handler = std::function<ContentAnswer(const ContentRequest& r, ContentWriter& w)>;
};

// Adds a content call at the API path (it needs a session; the guest's has one).
void contentApi(Endpoints::Registrar& calls, std::string path, ContentApi::Access access, ContentApi::Handler handler);

// {"list": items}
pf::Value listOf(pf::Array items);
// The number a parameter holds, or the fallback for an empty or malformed one.
int64_t number(const std::string& text, int64_t fallback);
// The page size a parameter asks for, kept within 1...kMaxPage (kDefaultPage when absent).
int pageSize(const ContentRequest& r, const char* key);
// Rows older than "maxTime" (when sent), newest first, at most "count".
std::pair<std::string, Database::Params> timePage(const ContentRequest& r, std::string sql, Database::Params params,
                                                  const char* timeColumn);
// A LIKE pattern that matches the text literally anywhere.
std::string containing(const std::string& text);

}  // namespace portal
