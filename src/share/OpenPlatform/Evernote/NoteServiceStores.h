// The note service's user store and note store: a small RPC client over HTTPS. Each call is a
// form POST to the store's address ("method" and the call's fields, the token among them, never
// in the address); the answer is JSON: the call's record on status 200, otherwise
// {"errorCode": n, "message": text}. Callbacks come on the calling thread's run loop. An answer is
// at most kMaxReplyBytes (4 MiB): a longer one fails the call with the transfer's error.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "pf/foundation/Error.h"

struct NoteServiceUser {
    std::string username;
    int64_t id = 0;
};

struct NoteServiceNote {
    std::string title;
    std::string content;
    std::string sourceURL;  // attributes
};

class NoteServiceStores {
public:
    static constexpr const char* kErrorDomain = "NoteServiceStoreErrorDomain";
    static constexpr int64_t kMaxReplyBytes = int64_t(4) << 20;

    using UserCallback = std::function<void(std::optional<NoteServiceUser> user, std::optional<pf::Error> error)>;
    using NoteCallback = std::function<void(std::optional<std::string> guid, std::optional<pf::Error> error)>;

    static void getUser(const std::string& userStoreUrl, const std::string& token, UserCallback done);
    static void createNote(const std::string& noteStoreUrl, const std::string& token, const NoteServiceNote& note,
                           NoteCallback done);
};
