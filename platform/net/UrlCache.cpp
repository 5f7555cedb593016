/*
 * Keeps HTTP responses in two tiers: an in-memory LRU list indexed by URL, and a folder of files
 * named by the MD5 hex of the URL. Each file holds a text head followed by the raw body.
 * storeCachedResponse filters with isStorable, strips credential headers, then writes to memory
 * and to disk. cachedResponseForRequest checks memory first, then decodes the disk file and copies
 * it into memory. One mutex in Impl guards both tiers, capacity limits evict the least recently
 * used entries, and disk changes are reported through diskEntryStored, diskEntryUsed and
 * diskEntryRemoved.
 */
#include "pf/net/UrlCache.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <map>
#include <mutex>
#include <sstream>
#include <unordered_map>
#include <utility>

#include "pf/foundation/Crypto.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Sandbox.h"
#include "pf/net/internal/UrlParts.h"
#include "pf/runtime/Clock.h"
#include "pf/net/internal/HeaderText.h"

namespace pf {
namespace {

namespace fs = std::filesystem;
// decodeEntry refuses any file whose first line is not exactly this text.
constexpr const char* kMagic = "PFURLCACHE1";

// The directives of Cache-Control (and Pragma), lower-case names to values.
std::map<std::string, std::string> directives(const HttpHeaders& headers) {
    std::map<std::string, std::string> out;
    for (const auto& name : {"Cache-Control", "Pragma"}) {
        for (const auto& field : headers.values(name)) {
            std::stringstream ss(field);
            std::string item;
            while (std::getline(ss, item, ',')) {
                size_t b = item.find_first_not_of(" \t");
                if (b == std::string::npos) continue;
                item = item.substr(b);
                item.erase(item.find_last_not_of(" \t") + 1);
                size_t eq = item.find('=');
                std::string key = net_internal::asciiLower(item.substr(0, eq));
                std::string value = eq == std::string::npos ? "" : item.substr(eq + 1);
                if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                    value = value.substr(1, value.size() - 2);
                out.emplace(key, value);
            }
        }
    }
    return out;
}

std::optional<double> seconds(const std::map<std::string, std::string>& d, const char* key) {
    auto it = d.find(key);
    // Only values that begin with a digit count, so "" or "-5" give nullopt. strtod reads "30.5"
    // as 30.5 and ignores trailing text.
    if (it == d.end() || it->second.empty() || !std::isdigit(static_cast<unsigned char>(it->second[0])))
        return std::nullopt;
    return std::strtod(it->second.c_str(), nullptr);
}

// Entry files are named by a digest of the URL: fixed length, and nothing of the URL on disk.
std::string hashName(const std::string& url) { return Crypto::md5Hex(url); }

// The entry's text up to its body; the body follows it in the file as it is.
std::string encodeEntryHead(const HttpResponse& response, Date storedAt, size_t bodySize) {
    std::ostringstream out;
    // Seventeen significant digits let the stored time survive the round trip through text
    // unchanged.
    out.precision(17);
    // File layout: the magic line, the URL, the status, the stored time and the header count, then
    // one "name TAB value" line per header, then the body size, then the body bytes with no
    // terminator.
    out << kMagic << '\n'
        << response.url() << '\n'
        << response.statusCode() << '\n'
        << storedAt.secondsSince1970 << '\n'
        << response.headers().size() << '\n';
    for (const auto& [k, v] : response.headers()) out << k << '\t' << v << '\n';
    out << bodySize << '\n';
    return out.str();
}

std::optional<CachedResponse> decodeEntry(const std::string& path, const std::string& expectedUrl) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    // Every count in the file is checked against the bytes the file really has: a damaged or
    // planted entry never decides how much is read or held.
    const std::streamoff fileSize = in.tellg();
    in.seekg(0);
    // An empty or unsizable file is refused before anything is parsed.
    if (fileSize <= 0) return std::nullopt;
    auto remaining = [&]() -> uint64_t {
        const std::streamoff at = in.tellg();
        return at < 0 || at > fileSize ? 0 : uint64_t(fileSize - at);
    };
    std::string magic, url, line;
    if (!std::getline(in, magic) || magic != kMagic || !std::getline(in, url) || url != expectedUrl)
        return std::nullopt;
    int status = 0;
    double stored = 0;
    size_t count = 0, size = 0;
    if (!(in >> status >> stored >> count)) return std::nullopt;
    std::getline(in, line);
    // Example: with 100 bytes left, at most 50 header lines can fit, so a larger count is refused
    // before any header is read.
    if (count > remaining() / 2) return std::nullopt;  // each header line is at least "\t\n"
    HttpHeaders headers;
    for (size_t i = 0; i < count; ++i) {
        if (!std::getline(in, line)) return std::nullopt;
        size_t tab = line.find('\t');
        if (tab == std::string::npos) return std::nullopt;
        headers.add(line.substr(0, tab), line.substr(tab + 1));
    }
    std::string sizeText;
    // Nineteen digits stay below the range of unsigned long long, so stoull cannot throw here.
    if (!std::getline(in, sizeText) || sizeText.empty() || sizeText.size() > 19 ||
        sizeText.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    size = size_t(std::stoull(sizeText));
    // A truncated or padded file is refused before the body buffer is allocated.
    if (size != remaining()) return std::nullopt;  // the body is exactly the rest of the file
    std::vector<uint8_t> body(size);
    if (size && !in.read(reinterpret_cast<char*>(body.data()), std::streamsize(size))) return std::nullopt;
    return CachedResponse{HttpResponse(status, std::move(headers), url), Data(std::move(body)), Date(stored)};
}

// The cost is the body, the URL, a fixed 64 and each header name and value plus 4. Example: a
// 1000-byte body, a 20-byte URL and one header "ETag: x" cost 1000+20+64+9 = 1093.
int64_t entryCost(const HttpResponse& response, size_t bodySize) {
    int64_t cost = int64_t(bodySize) + int64_t(response.url().size()) + 64;
    for (const auto& [k, v] : response.headers()) cost += int64_t(k.size() + v.size()) + 4;
    return cost;
}

int64_t entryCost(const CachedResponse& c) { return entryCost(c.response, c.data.size()); }

}  // namespace

// A stored no-cache or no-store means never fresh. Age is the time since storedAt plus any Age
// header. Lifetime comes from max-age, else Expires minus Date (storedAt when Date is missing),
// else a tenth of Date minus Last-Modified, capped at one day. Example: stored 100 s ago with Age
// 20 and max-age 300 gives 120 < 300, so the entry is fresh.
bool CachedResponse::isFresh(Date now) const {
    const auto& headers = response.headers();
    auto d = directives(headers);
    if (d.count("no-cache") || d.count("no-store")) return false;
    double age = std::max(0.0, now.timeIntervalSince(storedAt));
    if (auto a = headers.find("Age")) age += std::max(0.0, std::strtod(a->c_str(), nullptr));
    double lifetime = 0;
    auto date = net::parseHttpDate(headers.value("Date"));
    if (auto maxAge = seconds(d, "max-age")) {
        lifetime = *maxAge;
    } else if (headers.has("Expires")) {
        auto expires = net::parseHttpDate(headers.value("Expires"));
        // An Expires that does not parse gives lifetime 0, which is never fresh.
        lifetime = expires ? *expires - date.value_or(storedAt.secondsSince1970) : 0;
    } else if (auto modified = net::parseHttpDate(headers.value("Last-Modified"))) {
        // No explicit lifetime: a tenth of the time since the last change, as caches commonly guess.
        lifetime = std::min(86400.0, std::max(0.0, (date.value_or(storedAt.secondsSince1970) - *modified) / 10));
    }
    // The comparison is strict, so a zero lifetime is always stale.
    return age < lifetime;
}

bool CachedResponse::canRevalidate() const {
    return response.headers().has("ETag") || response.headers().has("Last-Modified");
}

// lru holds entries with the most recent at the front; memory maps each URL to its list node.
// memoryUsage is the sum of entryCost over lru, and diskUsage is the sum of disk sizes.
struct UrlCache::Impl {
    mutable std::mutex mutex;
    int64_t memoryCapacity;
    int64_t diskCapacity;
    std::string diskPath;

    // Memory: most recently used first.
    std::list<std::pair<std::string, CachedResponse>> lru;
    std::unordered_map<std::string, decltype(lru)::iterator> memory;
    int64_t memoryUsage = 0;

    // Disk: file name to size and last use, read from the folder when it is set.
    struct DiskEntry {
        int64_t size;
        // A counter value, not a time: larger means more recently used.
        int64_t lastUse;
    };
    std::unordered_map<std::string, DiskEntry> disk;
    int64_t diskUsage = 0;
    int64_t useCounter = 0;

    UrlCache* owner = nullptr;

    // Rebuilds the disk index from the folder. lastUse is seeded in modification-time order, so
    // the oldest file gets the smallest counter and is evicted first. Files whose names are not 32
    // hex characters are neither counted nor removed.
    void scanDisk() {
        disk.clear();
        diskUsage = 0;
        std::error_code ec;
        if (diskPath.empty()) return;
        // The folder is created if missing. Iteration errors go into ec, so an unreadable folder
        // leaves an empty index.
        if (!FileManager::isDirectory(diskPath)) FileManager::createDirectory(diskPath);
        std::vector<std::pair<fs::file_time_type, std::string>> files;
        for (const auto& e : fs::directory_iterator(diskPath, ec)) {
            if (!e.is_regular_file(ec)) continue;
            std::string name = e.path().filename().string();
            if (name.empty() || name[0] == '.') {
                fs::remove(e.path(), ec);  // a temporary file left by an interrupted write
                continue;
            }
            if (!isEntryFileName(name)) continue;
            files.emplace_back(e.last_write_time(ec), name);
            int64_t size = int64_t(e.file_size(ec));
            disk[name] = {size, 0};
            diskUsage += size;
        }
        std::sort(files.begin(), files.end());
        for (const auto& [time, name] : files) disk[name].lastUse = ++useCounter;
    }

    void dropMemory(const std::string& url) {
        auto it = memory.find(url);
        if (it == memory.end()) return;
        // The cost is recomputed with the same function putMemory used, so memoryUsage returns
        // exactly to its earlier value.
        memoryUsage -= entryCost(it->second->second);
        lru.erase(it->second);
        memory.erase(it);
    }

    void dropDisk(const std::string& name) {
        auto it = disk.find(name);
        if (it == disk.end()) return;
        std::error_code ec;
        fs::remove(fs::path(diskPath) / name, ec);
        diskUsage -= it->second.size;
        disk.erase(it);
        // Skipped once ~UrlCache has cleared owner.
        if (owner) owner->diskEntryRemoved(diskPath, name);
    }

    void trimMemory() {
        while (memoryUsage > memoryCapacity && !lru.empty()) dropMemory(lru.back().first);
    }

    void trimDisk() {
        while (diskUsage > diskCapacity && !disk.empty()) {
            // Each eviction scans every disk entry for the smallest lastUse.
            auto oldest = std::min_element(disk.begin(), disk.end(), [](const auto& a, const auto& b) {
                return a.second.lastUse < b.second.lastUse;
            });
            dropDisk(oldest->first);
        }
    }

    // Whether it was kept: one big entry must not push out everything else (nor be copied).
    bool putMemory(const std::string& url, const HttpResponse& response, const Data& data, Date storedAt) {
        dropMemory(url);
        int64_t cost = entryCost(response, data.size());
        // Example: with a 4,000,000-byte capacity, any entry costing over 200,000 is refused. The
        // earlier entry for this URL was already dropped, so a refusal still removes it.
        if (cost > memoryCapacity / 20) return false;
        lru.emplace_front(url, CachedResponse{response, data, storedAt});
        memory[url] = lru.begin();
        memoryUsage += cost;
        trimMemory();
        return true;
    }
};

static std::mutex sharedMutex;
// The Ref is allocated once and never destroyed, so calls late in program exit still find it.
static Ref<UrlCache>& sharedCache = *new Ref<UrlCache>();  // used by every loop's transfers to the end

Ref<UrlCache> UrlCache::shared() {
    std::lock_guard lock(sharedMutex);
    // Built lazily on the first call, with the default capacities and a "URLCache" folder under
    // the sandbox caches path.
    if (!sharedCache)
        sharedCache =
            make<UrlCache>(kDefaultMemoryCapacity, kDefaultDiskCapacity, joinPath(Sandbox::cachesPath(), "URLCache"));
    return sharedCache;
}

Ref<UrlCache> UrlCache::setShared(Ref<UrlCache> cache) {
    std::lock_guard lock(sharedMutex);
    // The previous cache is returned so a caller can put it back.
    return std::exchange(sharedCache, std::move(cache));
}

UrlCache::UrlCache(int64_t memoryCapacity, int64_t diskCapacity, std::string diskPath)
    : impl_(std::make_unique<Impl>()) {
    impl_->owner = this;
    impl_->memoryCapacity = memoryCapacity;
    impl_->diskCapacity = diskCapacity;
    impl_->diskPath = std::move(diskPath);
    // Scanning here makes diskUsage reflect files left by earlier runs; with an empty path the
    // index stays empty.
    impl_->scanDisk();
}

UrlCache::~UrlCache() { impl_->owner = nullptr; }

bool UrlCache::isEntryFileName(const std::string& name) {
    // md5Hex names are 32 characters, so only files shaped like entry names are indexed.
    if (name.size() != 32) return false;
    for (char c : name)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

bool UrlCache::isStorable(const HttpRequest& request, const HttpResponse& response) {
    // Only GET responses with storage allowed qualify. Responses must also carry max-age, Expires,
    // ETag or Last-Modified, so a response that isFresh could never accept and canRevalidate would
    // reject is refused.
    if (request.method() != "GET" || request.cacheStoragePolicy() != HttpCacheStoragePolicy::Allowed) return false;
    if (response.statusCode() != 200 && response.statusCode() != 203) return false;
    if (directives(request.headers()).count("no-store")) return false;
    auto d = directives(response.headers());
    if (d.count("no-store")) return false;
    // Variants are not told apart here, so a response that varies is not kept.
    if (response.headers().has("Vary")) return false;
    return d.count("max-age") || response.headers().has("Expires") || response.headers().has("ETag") ||
           response.headers().has("Last-Modified");
}

std::optional<CachedResponse> UrlCache::cachedResponseForRequest(const HttpRequest& request) {
    // Only ProtocolDefault consults the cache. Lookups are keyed by URL alone, so a HEAD request
    // receives the entry a GET stored.
    if (!request.isSafeMethod() || request.cachePolicy() != HttpCachePolicy::ProtocolDefault) return std::nullopt;
    auto rd = directives(request.headers());
    if (rd.count("no-cache") || rd.count("no-store")) return std::nullopt;
    // A ranged request (resuming a download) wants the server's answer for that range.
    if (request.headers().has("Range")) return std::nullopt;
    const std::string& url = request.url();
    std::lock_guard lock(impl_->mutex);
    if (auto it = impl_->memory.find(url); it != impl_->memory.end()) {
        // splice moves the node to the front without invalidating the iterator held in memory.
        impl_->lru.splice(impl_->lru.begin(), impl_->lru, it->second);
        // The entry is returned whether or not it is fresh; the caller judges it with isFresh and
        // canRevalidate.
        return it->second->second;
    }
    // Cheap exits come before hashing the URL.
    if (impl_->diskPath.empty() || impl_->disk.empty()) return std::nullopt;
    std::string name = hashName(url);
    auto d = impl_->disk.find(name);
    if (d == impl_->disk.end()) return std::nullopt;
    auto entry = decodeEntry((fs::path(impl_->diskPath) / name).string(), url);
    // A file that fails to decode, including one recorded for a different URL with the same
    // digest, is deleted so it is not read again.
    if (!entry) {
        impl_->dropDisk(name);
        return std::nullopt;
    }
    d->second.lastUse = ++impl_->useCounter;
    diskEntryUsed(impl_->diskPath, name);
    // putMemory may refuse a large entry, but the decoded entry is still returned.
    impl_->putMemory(url, entry->response, entry->data, entry->storedAt);
    return entry;
}

bool UrlCache::isCredentialHeader(std::string_view name) {
    // Headers that carry credentials or session state are stripped before storing, so they are
    // never written to disk or replayed from the cache.
    static constexpr std::string_view credentials[] = {"Set-Cookie", "Set-Cookie2", "Authentication-Info",
                                                       "Proxy-Authentication-Info"};
    for (auto c : credentials)
        if (HttpHeaders::sameName(name, c)) return true;
    return false;
}

int64_t UrlCache::maximumEntrySize() const {
    std::lock_guard lock(impl_->mutex);
    // The largest body either tier could accept: a twentieth of the larger capacity, where disk
    // counts only when a path is set.
    return std::max(impl_->memoryCapacity / 20, impl_->diskPath.empty() ? 0 : impl_->diskCapacity / 20);
}

bool UrlCache::storeCachedResponse(const CachedResponse& cached, const HttpRequest& request) {
    if (!isStorable(request, cached.response)) return false;
    // Only the body is compared here; putMemory compares the full cost, so memory may still refuse
    // an entry near the limit.
    if (int64_t(cached.data.size()) > maximumEntrySize()) {
        // Too large to keep, it still replaces what was kept: that no longer tells the truth.
        removeCachedResponseForUrl(request.url());
        return false;
    }
    HttpHeaders kept;
    for (const auto& [name, value] : cached.response.headers())
        if (!isCredentialHeader(name)) kept.add(name, value);
    const HttpResponse response(cached.response.statusCode(), std::move(kept), cached.response.url());
    // Entries are keyed by the request's URL, while the stored response keeps the URL that
    // answered.
    const std::string& url = request.url();
    const std::string head = encodeEntryHead(response, cached.storedAt, cached.data.size());
    // Head plus body is the file's exact length, the same figure scanDisk reads back as file_size.
    const int64_t size = int64_t(head.size() + cached.data.size());
    std::lock_guard lock(impl_->mutex);
    const bool inMemory = impl_->putMemory(url, response, cached.data, cached.storedAt);
    if (impl_->diskPath.empty()) return inMemory;
    std::string name = hashName(url);
    // The old file is removed before writing, so a failed write leaves no outdated entry behind.
    impl_->dropDisk(name);
    if (int64_t(cached.data.size()) > impl_->diskCapacity / 20) return inMemory;
    // The file is written with mode 0600, readable and writable only by its owner.
    if (!FileManager::writeFileParts(joinPath(impl_->diskPath, name), {head, cached.data.view()}, 0600))
        return inMemory;
    impl_->disk[name] = {size, ++impl_->useCounter};
    impl_->diskUsage += size;
    diskEntryStored(impl_->diskPath, name, size);
    impl_->trimDisk();
    // True whenever the disk tier kept the entry, even if memory refused it.
    return true;
}

void UrlCache::removeCachedResponseForUrl(const std::string& url) {
    std::lock_guard lock(impl_->mutex);
    impl_->dropMemory(url);
    if (!impl_->diskPath.empty()) impl_->dropDisk(hashName(url));
}

void UrlCache::removeAllCachedResponses() {
    std::lock_guard lock(impl_->mutex);
    // Memory is cleared at once, while disk entries go through dropDisk so each removal is
    // reported.
    impl_->lru.clear();
    impl_->memory.clear();
    impl_->memoryUsage = 0;
    std::vector<std::string> names;
    // Names are collected first because dropDisk erases from the map being iterated.
    for (const auto& [name, e] : impl_->disk) names.push_back(name);
    for (const auto& name : names) impl_->dropDisk(name);
}

int64_t UrlCache::memoryCapacity() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->memoryCapacity;
}

int64_t UrlCache::diskCapacity() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->diskCapacity;
}

void UrlCache::setMemoryCapacity(int64_t bytes) {
    std::lock_guard lock(impl_->mutex);
    impl_->memoryCapacity = bytes;
    // Lowering the capacity evicts at once; raising it evicts nothing.
    impl_->trimMemory();
}

void UrlCache::setDiskCapacity(int64_t bytes) {
    std::lock_guard lock(impl_->mutex);
    impl_->diskCapacity = bytes;
    impl_->trimDisk();
}

int64_t UrlCache::currentMemoryUsage() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->memoryUsage;
}

int64_t UrlCache::currentDiskUsage() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->diskUsage;
}

std::string UrlCache::diskPath() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->diskPath;
}

void UrlCache::setDiskPath(std::string path) {
    std::lock_guard lock(impl_->mutex);
    // Memory is emptied and the new folder is scanned; files in the old folder stay on disk.
    impl_->diskPath = std::move(path);
    impl_->lru.clear();
    impl_->memory.clear();
    impl_->memoryUsage = 0;
    impl_->scanDisk();
}

}  // namespace pf
