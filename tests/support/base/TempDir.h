// A temporary folder that exists for the life of the object and is removed, with everything in
// it, when the object goes away. Tests use it for sandboxes, stores and fixture files.
#pragma once

#include <string>

namespace pftest {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "pftest");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace pftest
