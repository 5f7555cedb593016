// A statistics receiver inside the test process: HTTPS on 127.0.0.1 and a free port, with the
// test CA's server certificate, answering every request with the scripted status and body and
// recording it. The upload body is AES-enciphered gzip labelled "Content-Encoding: gzip", which
// a general-purpose server would try to inflate before the handler sees it; this one keeps the
// bytes as sent.
//
//   pftest::StatReceiver receiver;
//   pf::HttpConfiguration::setExtraCaFile(receiver.caFile());
//   receiver.setReply(200, R"({"code":200})");
//   ... upload to receiver.url("/receiver") ...
//   auto lines = pftest::StatReceiver::decode(receiver.requests()[0].body, key);
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"

namespace pftest {

class StatReceiver {
public:
    struct Request {
        std::string method;
        std::string target;                          // path and query as sent
        std::map<std::string, std::string> headers;  // names in lower case
        std::string body;
        std::string header(const std::string& name) const;
    };

    StatReceiver();
    ~StatReceiver();
    StatReceiver(const StatReceiver&) = delete;
    StatReceiver& operator=(const StatReceiver&) = delete;

    std::string url(const std::string& path) const;   // "https://127.0.0.1:<port><path>"
    std::string caFile() const;
    void setReply(int status, std::string body);

    std::vector<Request> requests() const;
    size_t requestCount() const;

    // Deciphers (AES-128-ECB, PKCS#7) with the key text, inflates the gzip stream and parses
    // each line as JSON; nullopt when any step fails.
    static std::optional<std::vector<pf::Value>> decode(const std::string& body, const std::string& key);
    static std::optional<std::string> decipherAndInflate(const std::string& body, const std::string& key);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pftest
