// Files and folders of the device (the application home) that a test counts on being absent, as
// on a new device: removed when the scope begins and again when it ends, so neither an earlier
// test of the process nor this one leaves them to a later one. A fixture's member:
//
//   const pftest::WithoutFiles appInfo_{AppInfoManager::localFilePath()};
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "pf/foundation/FileManager.h"

namespace pftest {

class WithoutFiles {
public:
    WithoutFiles(std::initializer_list<std::string> paths) : paths_(paths) { remove(); }
    explicit WithoutFiles(const std::string& path) : WithoutFiles({path}) {}
    ~WithoutFiles() { remove(); }
    WithoutFiles(const WithoutFiles&) = delete;
    WithoutFiles& operator=(const WithoutFiles&) = delete;

private:
    // Removed whether it is there or not: remove() first waits for a write of the path still
    // waiting on the file writer's thread (an earlier test's, whose reply came last), which a look
    // at the disk would miss; readFile would then give that write's data to this test.
    void remove() const {
        for (const auto& path : paths_) pf::FileManager::remove(path);
    }
    std::vector<std::string> paths_;
};

}  // namespace pftest
