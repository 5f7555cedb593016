// What the write screen's send queue posts to besides the content calls: attachment uploads
// ("/info/upload.json", multipart; kept in the store and served back at "/u/<name>") and the
// words the portal refuses in a post (code 1002), seeded from "content.json" ("forbiddenWords").
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <random>

#include "portal/Database.h"
#include "portal/Endpoints.h"
#include "portal/ResultCode.h"

namespace portal {

namespace {

const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS uploads(name TEXT PRIMARY KEY, user_id TEXT, type INTEGER, duration INTEGER,
  data BLOB, content_type TEXT, time INTEGER);
CREATE TABLE IF NOT EXISTS forbidden_words(word TEXT PRIMARY KEY);
)sql";

bool seedWords(Database& db, const std::string& folder, std::string* error) {
    pf::Value seed;
    if (!readSeedFile(folder, "content.json", seed, error)) return false;
    if (seed.isNull()) return true;
    if (auto words = seed["forbiddenWords"].asArray())
        for (const auto& w : *words) db.run("INSERT OR IGNORE INTO forbidden_words(word) VALUES(?)", {w.stringValue()});
    return true;
}

std::string contentTypeOf(const std::string& ext) {
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "png") return "image/png";
    if (ext == "amr") return "audio/amr";
    return "application/octet-stream";
}

bool safeExtension(const std::string& ext) {
    if (ext.empty() || ext.size() > 8) return false;
    for (char c : ext)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

void upload(ApiExchange& ex) {
    const std::string type = ex.param("type"), ext = ex.param("ext"), data = ex.param("data");
    if ((type != "1" && type != "3") || !safeExtension(ext) || data.empty()) return ex.reply(ResultCode::BadRequest);
    static std::mutex lock;
    static std::mt19937_64 random{std::random_device{}()};
    std::string name;
    {
        std::lock_guard guard(lock);
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(random()));
        name = std::string(hex) + "." + ext;
    }
    pf::Data bytes(data.data(), data.size());
    ex.db().run("INSERT INTO uploads(name, user_id, type, duration, data, content_type, time) VALUES(?,?,?,?,?,?,?)",
                {name, ex.userId(), type == "1" ? 1 : 3, int64_t(std::atoll(ex.param("duration").c_str())),
                 pf::Value(bytes), contentTypeOf(ext), int64_t(std::time(nullptr)) * 1000});
    pf::Value reply;
    reply.set("url", ex.origin() + "/u/" + name);
    ex.reply(0, reply);
}

// An upload never changes once stored, and a picture in a list is asked for by all its readers
// at once: its body is read from the store once and kept, and every reply sends that one buffer.
// Reading megabytes per reply held the store (which serialises its statements) from every other
// call, and a copy per reader grew the portal by gigabytes. The oldest go past the bound.
class UploadBodies {
public:
    std::shared_ptr<const std::string> find(const std::string& name) {
        std::lock_guard guard(mutex_);
        auto it = bodies_.find(name);
        return it == bodies_.end() ? nullptr : it->second;
    }
    void keep(const std::string& name, std::shared_ptr<const std::string> body) {
        std::lock_guard guard(mutex_);
        if (body->size() > kLimit || bodies_.count(name)) return;
        bytes_ += body->size();
        bodies_[name] = std::move(body);
        order_.push_back(name);
        while (bytes_ > kLimit) {
            bytes_ -= bodies_[order_.front()]->size();
            bodies_.erase(order_.front());
            order_.pop_front();
        }
    }

private:
    static constexpr size_t kLimit = size_t(64) << 20;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const std::string>> bodies_;
    std::deque<std::string> order_;
    size_t bytes_ = 0;
};

void served(RouteExchange& ex, UploadBodies& kept) {
    const std::string name = ex.path().substr(3);
    const std::string type = contentTypeOf(name.substr(name.rfind('.') + 1));
    // The store still says whether the upload is there (a row's head, not its body).
    if (ex.db().queryOne("SELECT type FROM uploads WHERE name=?", {name}).empty())
        return ex.respond(404, "", "text/plain");
    auto body = kept.find(name);
    if (!body) {
        const pf::Value data = pf::Value(ex.db().queryOne("SELECT data FROM uploads WHERE name=?", {name}))["data"];
        std::string bytes;
        if (auto d = data.asData()) bytes.assign(reinterpret_cast<const char*>(d->bytes()), d->length());
        else bytes = data.stringValue();
        body = std::make_shared<const std::string>(std::move(bytes));
        kept.keep(name, body);
    }
    ex.respondShared(200, std::move(body), type);
}

}  // namespace

// ---- registration ----

void registerComposeEndpoints(Endpoints::Registrar& calls) {
    calls.tables("compose", kSchema, seedWords);
    calls.api("/info/upload.json", true, upload);
    auto kept = std::make_shared<UploadBodies>();
    calls.get("/u/([0-9a-f]{16}\\.[A-Za-z0-9]{1,8})", [kept](RouteExchange& ex) { served(ex, *kept); });
}

}  // namespace portal
