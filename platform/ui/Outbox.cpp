/*
 * Saves a record as a pretty-printed JSON file in an Outbox directory under the sandbox home. The
 * file takes the first numbered name not yet used for its kind, and the full path is returned.
 */
#include "pf/ui/Outbox.h"

#include <cstdio>

#include "pf/foundation/FileManager.h"
#include "pf/foundation/Json.h"
#include "pf/foundation/Sandbox.h"

namespace pf {

std::string Outbox::path() {
    std::string dir = Sandbox::homePath() + "/Outbox";
    // The directory is created on first use.
    if (!FileManager::isDirectory(dir)) FileManager::createDirectory(dir);
    return dir;
}

std::string Outbox::write(const std::string& kind, const Dictionary& record, Error* error) {
    std::string dir = path();
    // The first free name wins: kind "post" with post-0001 and post-0002 present writes
    // /post-0003.json.
    for (int n = 1; n < 100000; ++n) {
        char name[48];
        std::snprintf(name, sizeof name, "/%s-%04d.json", kind.c_str(), n);
        std::string file = dir + name;
        if (FileManager::exists(file)) continue;
        // A failed write returns an empty path; writeFile fills in the error.
        if (!FileManager::writeFile(file, Json::writeData(Value(record), true), 0600, error)) return {};
        return file;
    }
    // This is reached only when numbers 1 through 99999 are all taken for this kind.
    if (error) *error = Error::withDescription("pf.Outbox", 1, "The outbox is full.");
    return {};
}

}  // namespace pf
