/*
 * Holds the process-wide HTTP settings behind one mutex and hands connections an immutable
 * snapshot of them. Each setter clears the cached snapshot, and configSnapshot builds a new one on
 * the next call. Holders of an older snapshot keep it unchanged.
 */
#include "pf/net/HttpConfiguration.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "pf/foundation/Configuration.h"
#include "pf/net/internal/ConfigSnapshot.h"

namespace pf {
namespace {

// One instance for the whole process; mutex guards the other three fields.
struct State {
    std::mutex mutex;
    std::string extraCaFile;
    std::string proxy;
    std::shared_ptr<const net::ConfigSnapshot> snapshot;
};

State& state() {
    // The configuration value is read once, on first use, and later calls to setExtraCaFile
    // override it.
    static State* s = [] {
        auto* s = new State();
        s->extraCaFile = Configuration::value("PF_EXTRA_CA_FILE", "ExtraCaFile", "");
        return s;
    }();
    return *s;
}

}  // namespace

void HttpConfiguration::setExtraCaFile(const std::string& path) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.extraCaFile = path;
    s.snapshot.reset();
}

std::string HttpConfiguration::extraCaFile() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.extraCaFile;
}

void HttpConfiguration::setProxy(const std::string& proxyUrl) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.proxy = proxyUrl;
    s.snapshot.reset();
}

std::string HttpConfiguration::proxy() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.proxy;
}

std::shared_ptr<const net::ConfigSnapshot> net::configSnapshot() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.snapshot) {
        auto snap = std::make_shared<ConfigSnapshot>();
        snap->proxy = s.proxy;
        // The CA file is read only when a snapshot is built: later edits to the file go unseen
        // until a setter clears it. A file that cannot be opened leaves extraCaPem empty.
        if (!s.extraCaFile.empty()) {
            std::ifstream in(s.extraCaFile, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            snap->extraCaPem = ss.str();
        }
        s.snapshot = std::move(snap);
    }
    return s.snapshot;
}

}  // namespace pf
