// An error: a domain string, a numeric code and a user-info dictionary, as the phone's error
// objects were. Failures travel as Errors ("kZVHTTPConnectionErrorDomain" 2013, ...).
#pragma once

#include <cstdint>
#include <string>

#include "pf/foundation/Value.h"

namespace pf {

class Error {
public:
    static constexpr const char* kLocalizedDescriptionKey = "NSLocalizedDescription";
    static constexpr const char* kUnderlyingErrorKey = "NSUnderlyingError";

    Error() = default;
    Error(std::string domain, int64_t code, Dictionary userInfo = {})
        : domain_(std::move(domain)), code_(code), userInfo_(std::move(userInfo)) {}
    static Error withDescription(std::string domain, int64_t code, std::string description) {
        Dictionary info;
        info.set(kLocalizedDescriptionKey, std::move(description));
        return Error(std::move(domain), code, std::move(info));
    }

    const std::string& domain() const { return domain_; }
    int64_t code() const { return code_; }
    const Dictionary& userInfo() const { return userInfo_; }
    // The description in the user info, or a generic "domain error code" text.
    std::string localizedDescription() const {
        if (auto d = userInfo_.find(kLocalizedDescriptionKey); d && d->isString()) return *d->asString();
        return "The operation couldn't be completed. (" + domain_ + " error " + std::to_string(code_) + ".)";
    }

    bool is(const std::string& domain, int64_t code) const { return domain_ == domain && code_ == code; }
    bool operator==(const Error& o) const { return domain_ == o.domain_ && code_ == o.code_; }

private:
    std::string domain_;
    int64_t code_ = 0;
    Dictionary userInfo_;
};

}  // namespace pf
