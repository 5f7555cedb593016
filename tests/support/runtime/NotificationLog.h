// Every post of the named notifications while the log lives, in order, with its object and
// user info.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "pf/foundation/Value.h"
#include "pf/runtime/Lifetime.h"
#include "pf/runtime/NotificationCenter.h"

namespace pftest {

struct NotificationLog {
    struct Post {
        std::string name;
        pf::Value object;
        pf::Dictionary userInfo;
    };
    std::vector<Post> posts;
    pf::Lifetime lifetime;
    explicit NotificationLog(std::initializer_list<const char*> names) {
        for (const char* name : names)
            lifetime.observe(name, {}, [this](const pf::Notification& n) {
                posts.push_back({n.name(), n.object(), n.userInfo()});
            });
    }
    size_t count(const std::string& name) const {
        size_t n = 0;
        for (const auto& p : posts) n += p.name == name;
        return n;
    }
};

}  // namespace pftest
