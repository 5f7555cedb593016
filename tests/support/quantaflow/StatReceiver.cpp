/*
 * Runs a minimal HTTPS receiver on a loopback port using the process's shared test certificate.
 * One background thread accepts connections one at a time, reads a single request from each,
 * records it, answers with the scripted status and JSON body and closes. The mutex guards the
 * recorded requests and the reply, which setReply may change while the thread runs. decode turns a
 * recorded body into records by AES-128-ECB decryption with the given key, gzip inflation and one
 * JSON value per line.
 */
#include "support/quantaflow/StatReceiver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "foundation/Crypto.h"
#include "foundation/Json.h"
#include "support/net/TestCertificates.h"

namespace pftest {

struct StatReceiver::Impl {
    std::shared_ptr<TestCertificates> certificates = TestCertificates::shared();
    SSL_CTX* ctx = nullptr;
    int listenFd = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::thread thread;
    mutable std::mutex mutex;
    std::vector<Request> requests;
    int status = 200;
    std::string body = R"({"code":200})";

    void serve();
    void handle(int fd);
};

// Header names are stored lowercased, so the lookup lowercases the name first; an absent header
// gives an empty string.
std::string StatReceiver::Request::header(const std::string& name) const {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    auto it = headers.find(lower);
    return it == headers.end() ? std::string() : it->second;
}

StatReceiver::StatReceiver() : impl_(std::make_unique<Impl>()) {
    impl_->ctx = SSL_CTX_new(TLS_server_method());
    // One exception covers a failed context, certificate chain or key.
    if (!impl_->ctx || SSL_CTX_use_certificate_chain_file(impl_->ctx, impl_->certificates->certFile().c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(impl_->ctx, impl_->certificates->keyFile().c_str(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("StatReceiver: cannot load the test certificate");
    impl_->listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname then reads back.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(impl_->listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(impl_->listenFd, 16) != 0 ||
        ::getsockname(impl_->listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("StatReceiver: cannot listen");
    impl_->port = ntohs(addr.sin_port);
    impl_->thread = std::thread([impl = impl_.get()] { impl->serve(); });
}

// stopping is set before the shutdown so the serve loop ends; the listening descriptor is closed
// only after the join, so the thread never polls a closed one.
StatReceiver::~StatReceiver() {
    impl_->stopping = true;
    ::shutdown(impl_->listenFd, SHUT_RDWR);
    if (impl_->thread.joinable()) impl_->thread.join();
    ::close(impl_->listenFd);
    SSL_CTX_free(impl_->ctx);
}

void StatReceiver::Impl::serve() {
    while (!stopping) {
        pollfd p{listenFd, POLLIN, 0};
        // The 100 ms poll bounds how long the loop takes to notice stopping.
        if (::poll(&p, 1, 100) <= 0) continue;
        int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Connections are served one after another on this thread, so a slow client holds up the
        // next.
        handle(fd);
        ::close(fd);
    }
}

void StatReceiver::Impl::handle(int fd) {
    // SO_RCVTIMEO makes each read from a silent client fail after 5 s instead of blocking the
    // thread.
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    // A failed handshake closes the connection with nothing recorded.
    if (SSL_accept(ssl) != 1) {
        SSL_free(ssl);
        return;
    }
    std::string data;
    char buffer[16384];
    size_t headerEnd = std::string::npos;
    size_t contentLength = 0;
    Request request;
    for (;;) {
        // Stops once the head and contentLength body bytes are in; without Content-Length the body
        // counts as empty.
        if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + contentLength) break;
        int n = SSL_read(ssl, buffer, sizeof buffer);
        // A closed, failed or timed-out read ends reading; a request whose head never completed is
        // neither recorded nor answered.
        if (n <= 0) break;
        data.append(buffer, size_t(n));
        // The head is parsed once, when the blank line first appears in the data read so far.
        if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
            std::string head = data.substr(0, headerEnd);
            size_t lineEnd = head.find("\r\n");
            std::string first = head.substr(0, lineEnd);
            // The method runs up to the first space and the target lies between the first and
            // last: POST /stat HTTP/1.1 gives POST and /stat.
            size_t s1 = first.find(' '), s2 = first.rfind(' ');
            request.method = first.substr(0, s1);
            request.target = first.substr(s1 + 1, s2 - s1 - 1);
            size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
            while (pos < head.size()) {
                size_t next = head.find("\r\n", pos);
                if (next == std::string::npos) next = head.size();
                std::string line = head.substr(pos, next - pos);
                size_t colon = line.find(':');
                if (colon != std::string::npos) {
                    std::string name = line.substr(0, colon);
                    std::transform(name.begin(), name.end(), name.begin(),
                                   [](unsigned char c) { return std::tolower(c); });
                    size_t v = line.find_first_not_of(' ', colon + 1);
                    // Leading spaces of a value are dropped, and a repeated header keeps only its
                    // last value.
                    request.headers[name] = v == std::string::npos ? "" : line.substr(v);
                }
                pos = next + 2;
            }
            if (request.headers.count("content-length")) contentLength = std::stoul(request.headers["content-length"]);
        }
    }
    if (headerEnd != std::string::npos) {
        // substr clamps, so a body cut short keeps whatever arrived.
        request.body = data.substr(headerEnd + 4, contentLength);
        int replyStatus;
        std::string replyBody;
        {
            // Recording and reading the reply under one lock means a concurrent setReply applies
            // wholly or not at all.
            std::lock_guard lock(mutex);
            requests.push_back(request);
            replyStatus = status;
            replyBody = body;
        }
        // Connection: close matches serving one request per connection.
        std::string reply = "HTTP/1.1 " + std::to_string(replyStatus) + " Scripted\r\nContent-Type: application/json\r\n" +
                            "Content-Length: " + std::to_string(replyBody.size()) + "\r\nConnection: close\r\n\r\n" +
                            replyBody;
        SSL_write(ssl, reply.data(), int(reply.size()));
    }
    SSL_shutdown(ssl);
    SSL_free(ssl);
}

std::string StatReceiver::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(impl_->port) + path;
}

std::string StatReceiver::caFile() const { return impl_->certificates->caFile(); }

void StatReceiver::setReply(int status, std::string body) {
    std::lock_guard lock(impl_->mutex);
    impl_->status = status;
    impl_->body = std::move(body);
}

std::vector<StatReceiver::Request> StatReceiver::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

size_t StatReceiver::requestCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests.size();
}

// Returns nullopt when decryption fails or the plaintext is not one complete gzip stream.
std::optional<std::string> StatReceiver::decipherAndInflate(const std::string& body, const std::string& key) {
    auto plain = pf::Crypto::aes128EcbDecrypt(pf::Data::fromString(body), pf::Data::fromString(key));
    if (!plain) return std::nullopt;
    z_stream stream{};
    // Window bits 31, that is 15 plus 16, accept only gzip-wrapped data.
    if (inflateInit2(&stream, 31) != Z_OK) return std::nullopt;
    stream.next_in = plain->mutableBytes();
    stream.avail_in = uInt(plain->size());
    std::string out;
    char buffer[16384];
    int status;
    do {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        // Loops while inflate makes progress; only Z_STREAM_END counts as success, so truncated
        // input ends the loop as a failure.
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    } while (status == Z_OK);
    inflateEnd(&stream);
    if (status != Z_STREAM_END) return std::nullopt;
    return out;
}

// Empty text gives an empty list; a line that is not valid JSON, or a last record without its line
// feed, rejects the whole body.
std::optional<std::vector<pf::Value>> StatReceiver::decode(const std::string& body, const std::string& key) {
    auto text = decipherAndInflate(body, key);
    if (!text) return std::nullopt;
    std::vector<pf::Value> records;
    size_t pos = 0;
    while (pos < text->size()) {
        size_t end = text->find('\n', pos);
        if (end == std::string::npos) return std::nullopt;   // every record ends with a line feed
        auto value = pf::Json::parse(std::string_view(*text).substr(pos, end - pos));
        if (!value) return std::nullopt;
        records.push_back(std::move(*value));
        pos = end + 1;
    }
    return records;
}

}  // namespace pftest
