/*
 * Makes one temporary application home per process on first use and deletes it at exit, gives each
 * input a fresh empty folder there, and aborts on failed checks.
 */
#include "FuzzSupport.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fuzz {

namespace fs = std::filesystem;

namespace {
struct Home {
    std::string path;
    Home() {
        std::string pattern = (fs::temp_directory_path() / "pffuzz.XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, so the string's own buffer holds the final path.
        if (!::mkdtemp(pattern.data())) fail("cannot make a temporary home", __FILE__, __LINE__);
        path = pattern;
        ::setenv("PF_APP_HOME", path.c_str(), 1);
    }
    ~Home() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};
}  // namespace

const std::string& home() {
    static Home h;
    return h.path;
}

std::string freshFolder(const std::string& name) {
    fs::path p = fs::path(home()) / name;
    std::error_code ec;
    fs::remove_all(p, ec);
    // This overwrites the error code from remove_all, so only a failed create stops the run.
    fs::create_directories(p, ec);
    if (ec) fail("cannot make a fresh folder", __FILE__, __LINE__);
    return p.string();
}

void fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, what);
    std::abort();
}

}  // namespace fuzz
