// A keychain that can neither keep an item nor give one back while the scope lasts: its folder
// is moved aside and a plain file stands in its place (a file the program cannot write, whoever
// runs the tests, root included). The folder comes back when the scope ends.
//
//   const KeychainCannotKeep noKeychain;
//   EXPECT_FALSE(store->update(2, account));
#pragma once

#include <string>

#include "pf/foundation/FileManager.h"
#include "pf/foundation/Keychain.h"

namespace sharetest {

class KeychainCannotKeep {
public:
    KeychainCannotKeep() {
        const std::string file = pf::Keychain::filePath();
        folder_ = file.substr(0, file.rfind('/'));
        aside_ = folder_ + ".aside";
        moved_ = pf::FileManager::exists(folder_) && pf::FileManager::move(folder_, aside_);
        pf::FileManager::writeFile(folder_, std::string_view("not a folder"));
    }
    ~KeychainCannotKeep() {
        pf::FileManager::remove(folder_);
        if (moved_) pf::FileManager::move(aside_, folder_);
    }
    KeychainCannotKeep(const KeychainCannotKeep&) = delete;
    KeychainCannotKeep& operator=(const KeychainCannotKeep&) = delete;

private:
    std::string folder_, aside_;
    bool moved_ = false;
};

}  // namespace sharetest
