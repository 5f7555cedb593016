// The tool pages of the seed ("tools/": one folder per tool beside the shared "k5bridge.js"),
// read into the store once and handed out in two forms:
//   "/tools/packages/<tool>-<version>.tkset"  the tool zipped as a package: its own files, the
//                                             shared "k5bridge.js", the marker "k5toolpackage"
//                                             and "version.js" naming the version asked for;
//   "/tools/online/<tool>/<file>"             the same files as an online tool's pages.
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include "pf/foundation/FileManager.h"
#include "portal/Database.h"
#include "portal/Endpoints.h"
#include "portal/ToolCatalog.h"

namespace portal {

namespace {

// One row per file, keyed by tool and file name; the shared script's row has the tool ''. With
// INSERT OR REPLACE, seeding again overwrites rows instead of failing on the key.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS tool_files(tool TEXT, file TEXT, content TEXT NOT NULL, PRIMARY KEY(tool, file));
)sql";

constexpr const char* kSharedBridge = "k5bridge.js";

// Binary mode, so bytes such as PNG data pass through with no newline translation.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every tool folder's plain files, and the shared script under the tool "".
bool seedToolFiles(Database& db, const std::string& folder, std::string* error) {
    const std::filesystem::path root = std::filesystem::path(folder) / "tools";
    std::error_code ec;
    // A seed without a "tools" folder is not an error: nothing is stored and seeding succeeds.
    if (!std::filesystem::is_directory(root, ec)) return true;
    for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
        const std::string name = entry.path().filename().string();
        // Only the bridge is taken from the folder's top level; any other plain file there is
        // ignored.
        if (entry.is_regular_file() && name == kSharedBridge) {
            db.run("INSERT OR REPLACE INTO tool_files VALUES('',?,?)", {name, readFile(entry.path())});
        } else if (entry.is_directory() && pf::isSafePathComponent(name)) {
            // Only plain files directly inside a tool folder are read; subfolders are skipped, so
            // a tool's file names are flat.
            for (const auto& file : std::filesystem::directory_iterator(entry.path(), ec))
                if (file.is_regular_file())
                    db.run("INSERT OR REPLACE INTO tool_files VALUES(?,?,?)",
                           {name, file.path().filename().string(), readFile(file.path())});
        }
    }
    // The message is written only when the caller passed somewhere to put it; the result reports
    // the failure either way.
    if (ec && error) *error = "tool seed folder unreadable: " + ec.message();
    return !ec;
}

// ---- Zip writing: deflated entries, UTF-8 names, one fixed time so equal files give equal bytes.

void put16(std::string& out, uint32_t v) {
    // Little-endian, low byte first: put16(out, 0x0201) appends 0x01 and then 0x02, as zip fields
    // are laid out.
    out += char(v & 0xff);
    out += char((v >> 8) & 0xff);
}
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

std::string deflateRaw(const std::string& data) {
    z_stream z{};
    // Negative window bits make zlib write raw deflate data with no zlib header or checksum, which
    // is what a zip entry using method 8 holds; deflateBound sizes the buffer so a single Z_FINISH
    // call fits.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, uLong(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    // total_out is the compressed length, so the spare room of the bound is cut off.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string zip(const std::vector<std::pair<std::string, std::string>>& entries) {
    // kDate packs year offset, month and day in the DOS field layout (year << 9, month << 5, day);
    // all entries share it, so packing the same files twice gives the same bytes.
    constexpr uint32_t kTime = 0, kDate = (34u << 9) | (1u << 5) | 1u;  // 2014-01-01 00:00
    // General-purpose bit 11 marks the entry names as UTF-8.
    constexpr uint32_t kUtf8Names = 0x0800;
    std::string body, directory;
    for (const auto& entry : entries) {
        const std::string& name = entry.first;
        const std::string& content = entry.second;
        const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(content.data()), uInt(content.size())));
        const std::string packed = deflateRaw(content);
        // Where this entry's local header starts; the central directory record points back to it.
        const uint32_t offset = uint32_t(body.size());
        // Writes the local header (central false) or the central directory record, which adds the
        // "made by" version before and the comment length, disk, attributes and offset fields
        // after the shared fields.
        auto header = [&](std::string& out, bool central) {
            put32(out, central ? 0x02014b50 : 0x04034b50);
            if (central) put16(out, 20);
            put16(out, 20);
            put16(out, kUtf8Names);
            // Compression method 8, deflate.
            put16(out, 8);
            put16(out, kTime);
            put16(out, kDate);
            put32(out, crc);
            put32(out, uint32_t(packed.size()));
            put32(out, uint32_t(content.size()));
            put16(out, uint32_t(name.size()));
            // Extra field length; no extra fields are written.
            put16(out, 0);
            if (central) {
                // Comment length, disk number start, internal attributes, external attributes,
                // then the local header's offset.
                put16(out, 0);
                put16(out, 0);
                put16(out, 0);
                put32(out, 0);
                put32(out, offset);
            }
            out += name;
        };
        header(body, false);
        body += packed;
        header(directory, true);
    }
    // The central directory comes right after the last entry's data, so its offset in the end
    // record is the body's size.
    std::string out = body + directory;
    // End of central directory record: both disk numbers 0, entry count on this disk and in total,
    // directory size and offset, and an empty comment.
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, uint32_t(entries.size()));
    put16(out, uint32_t(entries.size()));
    put32(out, uint32_t(directory.size()));
    put32(out, uint32_t(body.size()));
    put16(out, 0);
    return out;
}

std::string contentType(const std::string& file) {
    static const std::pair<const char*, const char*> types[] = {{".html", "text/html; charset=utf-8"},
                                                                {".js", "application/javascript; charset=utf-8"},
                                                                {".css", "text/css; charset=utf-8"},
                                                                {".png", "image/png"}};
    for (const auto& [suffix, type] : types) {
        const std::string s = suffix;
        // The name must be longer than the suffix, so a file called just ".js" gets the default
        // type; "index.html" gives "text/html; charset=utf-8".
        if (file.size() > s.size() && file.compare(file.size() - s.size(), s.size(), s) == 0) return type;
    }
    return "application/octet-stream";
}

// The package a path of the form above names, or nothing.
std::optional<std::string> packageAt(Database& db, const std::string& path) {
    // Tool names cannot hold '-', so the first hyphen splits the name from the version:
    // "/tools/packages/cards_2-1.10.3.tkset" gives the tool "cards_2" and the version "1.10.3".
    static const std::regex form(R"(/tools/packages/([A-Za-z0-9_]+)-([0-9]+(\.[0-9]+)*)\.tkset)");
    std::smatch m;
    if (!std::regex_match(path, m, form)) return std::nullopt;
    const std::string tool = m[1], version = m[2];
    // Ordered by name so a package's entries, and thus its bytes, come out the same each time.
    auto files = db.query("SELECT file, content FROM tool_files WHERE tool=? ORDER BY file", {tool});
    auto shared = db.queryOne("SELECT content FROM tool_files WHERE tool='' AND file=?", {kSharedBridge});
    // A tool with no stored files is unknown and gives no package, whatever the version.
    if (files.empty()) return std::nullopt;
    // The marker and version.js are made from the path's version, so one stored tool yields a
    // package for any version asked.
    std::vector<std::pair<std::string, std::string>> entries = {
        {"k5toolpackage", tool + " " + version + "\n"},
        {"version.js", "var k5ToolVersion = '" + version + "';\n"},
        {kSharedBridge, pf::Value(shared)["content"].stringValue()}};
    for (const auto& row : files) {
        pf::Value f(row);
        entries.emplace_back(f["file"].stringValue(), f["content"].stringValue());
    }
    return zip(entries);
}

void packages(RouteExchange& ex) {
    auto package = packageAt(ex.db(), ex.path());
    // Both a path that does not parse and an unknown tool answer 404.
    if (!package) return ex.respond(404, "no such package", "text/plain");
    ex.respond(200, *package, "application/zip");
}

void online(RouteExchange& ex) {
    // The file part allows dots and hyphens but no '/', so only files directly in the tool's
    // folder can be reached.
    static const std::regex form(R"(/tools/online/([A-Za-z0-9_]+)/([A-Za-z0-9_.-]+))");
    std::smatch m;
    if (!std::regex_match(ex.path(), m, form)) return ex.respond(404, "not found", "text/plain");
    const std::string tool = m[1], file = m[2];
    auto row = ex.db().queryOne("SELECT content FROM tool_files WHERE tool=? AND file=?",
                                {file == kSharedBridge ? std::string() : tool, file});
    if (row.empty()) return ex.respond(404, "not found", "text/plain");
    ex.respond(200, pf::Value(row)["content"].stringValue(), contentType(file));
}

}  // namespace

std::optional<size_t> ToolCatalog::packageSize(Database& db, const std::string& linkPath) {
    // The whole package is built only to be measured; its size depends on the version in the path,
    // which lands in two of the entries.
    auto package = packageAt(db, linkPath);
    if (!package) return std::nullopt;
    return package->size();
}

// ---- registration ----

void registerToolPackageEndpoints(Endpoints::Registrar& calls) {
    // The routes' patterns repeat the handlers' own regexes without capture groups; each handler
    // matches again to pull out the tool, version or file.
    calls.tables("toolfiles", kSchema, seedToolFiles);
    calls.get(R"(/tools/packages/[A-Za-z0-9_]+-[0-9]+(\.[0-9]+)*\.tkset)", packages);
    calls.get(R"(/tools/online/[A-Za-z0-9_]+/[A-Za-z0-9_.-]+)", online);
}

}  // namespace portal
