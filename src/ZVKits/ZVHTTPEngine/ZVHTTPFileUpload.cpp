/*
 * Uploads one regular file as a multipart/form-data POST. start checks the arguments, then
 * spoolBody writes the whole body (string and number parameters, the file part's headers, the file
 * bytes, the closing boundary) into a temporary spool file, spooling again with a fresh boundary
 * whenever the boundary text turns up in a parameter, a name or the file. The request streams that
 * spool file with its exact Content-Length, and the connection callbacks collect the reply, report
 * bytes sent and end in uploadDidFinish or uploadDidFail. stopUploadWithErrorCode is the shared
 * teardown: it reports a non-zero code, cancels the connection and removes the spool file.
 */
#include "ZVKits/ZVHTTPEngine/ZVHTTPFileUpload.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <mutex>

#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "pf/foundation/WriteAll.h"
#include "pf/foundation/Crypto.h"
#include "pf/foundation/PrivateFiles.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/RunLoop.h"

namespace fs = std::filesystem;

namespace {

// Shared by every upload in the process; with the pid it keeps spool file names apart.
std::atomic<uint64_t> gSpoolCounter{0};

}  // namespace

ZVHTTPFileUpload::ZVHTTPFileUpload() = default;

// Covers an upload destroyed while still running: its connection is cancelled and its spool file
// removed.
ZVHTTPFileUpload::~ZVHTTPFileUpload() {
    if (connection_) connection_->cancel();
    if (!spoolPath_.empty()) ::unlink(spoolPath_.c_str());
}

// Made once per process and reused by every upload; start replaces it only for an upload whose
// body contains it.
std::string ZVHTTPFileUpload::generateBoundary() {
    static const std::string boundary = "-----------" + pf::Crypto::uuidString();
    return boundary;
}

// Non-string, non-number parameters get no part. The text ends with the file part's headers, so
// the file bytes written next become that part's content.
pf::Data ZVHTTPFileUpload::generateBodyPrefixData(const std::string& boundary) const {
    std::string text;
    for (const auto& [key, value] : parameters_) {
        if (!value.isString() && !value.isNumber()) continue;
        text += "\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + key + "\"\r\n\r\n" +
                value.stringValue();
    }
    text += "\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + fileKeyName_ + "\"; filename=\"" +
            fileName_ + "\"\r\n\r\n";
    return pf::Data::fromString(ZVURLEncode::bytesInEncoding(text, parametersEncoding_));
}

pf::Data ZVHTTPFileUpload::generateBodySuffixData(const std::string& boundary) const {
    return pf::Data::fromString(ZVURLEncode::bytesInEncoding("\r\n--" + boundary + "--\r\n", parametersEncoding_));
}

// Returns 0 or an error code, and sets collision when the boundary occurs in the body. On a
// collision it stops early, and start spools again with another boundary.
int64_t ZVHTTPFileUpload::spoolBody(const std::string& boundary, bool& collision) {
    collision = false;
    int in = ::open(filePath_.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return kCannotOpenFile;
    int out = pf::PrivateFiles::openNew(spoolPath_);
    if (out < 0) {
        ::close(in);
        return kUploadFailed;
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBufferSize]);
    if (!buffer) {
        ::close(in);
        ::close(out);
        return kReadFailed;
    }
    pf::Data prefix = generateBodyPrefixData(boundary);
    pf::Data suffix = generateBodySuffixData(boundary);
    // Every parameter is checked here, even one that generateBodyPrefixData skips.
    for (const auto& [key, value] : parameters_)
        if (key.find(boundary) != std::string::npos || value.stringValue().find(boundary) != std::string::npos)
            collision = true;
    if (fileKeyName_.find(boundary) != std::string::npos || fileName_.find(boundary) != std::string::npos)
        collision = true;
    int64_t result = pf::writeAll(out, prefix.bytes(), prefix.length()) ? int64_t(0) : int64_t(kUploadFailed);
    uint64_t length = prefix.length();
    // The boundary must not occur in the file: look across piece edges too.
    std::string carry;
    while (result == 0 && !collision) {
        ssize_t n = ::read(in, buffer.get(), kBufferSize);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result = kReadFailed;
            break;
        }
        if (n == 0) break;
        // carry keeps the window's last boundary.size() bytes, so a boundary split across two
        // reads is still found: with boundary "abcd", a read ending "ab" and the next starting
        // "cd" give the window "...abcd...".
        std::string window = carry + std::string(buffer.get(), size_t(n));
        if (window.find(boundary) != std::string::npos) collision = true;
        carry = window.size() > boundary.size() ? window.substr(window.size() - boundary.size()) : window;
        if (!pf::writeAll(out, buffer.get(), size_t(n))) result = kUploadFailed;
        // Counted even after a failed write; the failed result ends the loop.
        length += uint64_t(n);
    }
    if (result == 0 && !collision) {
        if (!pf::writeAll(out, suffix.bytes(), suffix.length())) result = kUploadFailed;
        length += suffix.length();
    }
    ::close(in);
    // A failing close also fails the spool.
    if (::close(out) != 0 && result == 0) result = kUploadFailed;
    bodyLength_ = length;
    return result;
}

void ZVHTTPFileUpload::start() {
    // Holds a reference so the object outlives any teardown below.
    auto keep = self<ZVHTTPFileUpload>();
    if (connection_) return stopUploadWithErrorCode(kBusy);
    struct stat st;
    // Only an existing regular file can be uploaded.
    if (url_.empty() || filePath_.empty() || ::stat(filePath_.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return stopUploadWithErrorCode(kBadArguments);
    if (fileKeyName_.empty()) fileKeyName_ = "data";
    if (fileName_.empty()) fileName_ = fs::path(filePath_).filename().string();

    spoolPath_ = ZVSandbox::tmpPath() +
                 pf::format("upload-%d-%llu.body", int(::getpid()), (unsigned long long)gSpoolCounter.fetch_add(1));
    std::string boundary = generateBoundary();
    // At most nine spools: a collision on attempt 8 fails with kUploadFailed.
    for (int attempt = 0;; ++attempt) {
        bool collision = false;
        int64_t code = spoolBody(boundary, collision);
        if (code != 0) return stopUploadWithErrorCode(code);
        if (!collision) break;
        // A boundary found inside the body would end the file part early: take a fresh one.
        if (attempt >= 8) return stopUploadWithErrorCode(kUploadFailed);
        boundary = "-----------" + pf::Crypto::uuidString();
    }
    boundary_ = boundary;

    pf::HttpRequest request(url_, pf::HttpRequest::kDefaultTimeout);  // a minute without progress fails
    request.setMethod("POST");
    // bodyLength_ counts prefix, file bytes and suffix, matching the spool file exactly.
    request.setHeader("Content-Length", pf::format("%llu", (unsigned long long)bodyLength_));
    request.setHeader("Content-Type", "multipart/form-data; boundary=\"" + boundary_ + "\"");
    request.setBodyFile(spoolPath_);
    request.setMaximumBodyLength(kMaxResponseLength);
    // Cleared so a reply that sends no body finishes with empty data.
    responseData_.reset();
    connection_ = pf::HttpConnection::start(request, std::static_pointer_cast<pf::HttpConnectionDelegate>(keep),
                                            pf::RunLoop::current());
}

void ZVHTTPFileUpload::cancel() {
    delegate_.reset();
    // The delegate is cleared first, so a cancel reports nothing, even with a non-zero code.
    stopUploadWithErrorCode(0);
}

void ZVHTTPFileUpload::stopUploadWithErrorCode(int64_t code) {
    auto keep = self<ZVHTTPFileUpload>();
    // Code 0 tears down without a report; the delegate hears a failure before the connection is
    // cancelled.
    if (code != 0)
        if (auto d = delegate()) d->uploadDidFail(*this, pf::Error(kErrorDomain, code));
    if (connection_) {
        connection_->cancel();
        connection_.reset();
    }
    if (!spoolPath_.empty()) {
        ::unlink(spoolPath_.c_str());
        spoolPath_.clear();
    }
}

void ZVHTTPFileUpload::connectionDidReceiveResponse(pf::HttpConnection& connection, const pf::HttpResponse& response) {
    // Callbacks from any connection but the current one, such as one already cancelled, are
    // ignored.
    if (&connection != connection_.get()) return;
    // Any status but 200 fails the upload.
    if (response.statusCode() != 200) return stopUploadWithErrorCode(kUploadFailed);
    responseData_ = pf::Data();
}

void ZVHTTPFileUpload::connectionDidReceiveData(pf::HttpConnection& connection, const pf::Data& data) {
    if (&connection != connection_.get()) return;
    if (!responseData_) responseData_ = pf::Data();
    responseData_->append(data);
}

void ZVHTTPFileUpload::connectionDidSendBodyData(pf::HttpConnection& connection, int64_t, int64_t totalBytesWritten,
                                                 int64_t) {
    if (&connection != connection_.get()) return;
    auto keep = self<ZVHTTPFileUpload>();
    if (auto d = delegate()) d->uploadDidSendBytes(*this, uint64_t(totalBytesWritten), bodyLength_);
}

void ZVHTTPFileUpload::connectionDidFinishLoading(pf::HttpConnection& connection) {
    if (&connection != connection_.get()) return;
    auto keep = self<ZVHTTPFileUpload>();
    pf::Data data = responseData_ ? *responseData_ : pf::Data();
    // Reported before teardown; the stop with code 0 adds no second report.
    if (auto d = delegate()) d->uploadDidFinish(*this, data);
    stopUploadWithErrorCode(0);
}

void ZVHTTPFileUpload::connectionDidFailWithError(pf::HttpConnection& connection, const pf::Error&) {
    if (&connection != connection_.get()) return;
    stopUploadWithErrorCode(kUploadFailed);
}
