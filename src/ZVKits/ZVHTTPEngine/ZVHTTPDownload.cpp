/*
 * Downloads a URL to a file, possibly over several parallel ranged sections of one preallocated
 * partial file, and resumes from progress saved beside the destination. start resolves the
 * destination and hands back an existing file at once, unless told not to use local files;
 * otherwise sendProbe asks for "bytes=0-". probeResponse then decides whether the server supports
 * ranges, names the side files after the destination and total length, and starts one connection
 * per unfinished section. Each section writes with pwrite at its own offset, and finishAll renames
 * the partial file onto the destination. A changed server copy drops everything and probes again;
 * ended_ lets only one end be reported, and keepAlive_ holds the object from start until that
 * report.
 */
#include "ZVKits/ZVHTTPEngine/ZVHTTPDownload.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVFoundation/ZVPlatform.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "pf/foundation/Crypto.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/KeyedArchiver.h"
#include "pf/foundation/KeyedUnarchiver.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/ApplicationNotifications.h"
#include "pf/runtime/NotificationCenter.h"

namespace fs = std::filesystem;

namespace {

// 4 << 30 is 4294967296 bytes. Each download copies this value when it is constructed, so changing
// it affects only downloads created afterwards.
std::atomic<int64_t> gMaximumFileLength{int64_t(4) << 30};

pf::Error posixError(int code, const std::string& what) {
    return pf::Error::withDescription("NSPOSIXErrorDomain", code, what + ": " + std::strerror(code));
}

// Gives nullopt when the file is unreadable, is not an archived array, or holds a non-number. An
// empty array gives an empty vector, which the caller rejects.
std::optional<std::vector<int64_t>> loadSections(const std::string& path) {
    auto data = pf::FileManager::readFile(path);
    if (!data) return std::nullopt;
    auto value = pf::KeyedUnarchiver::unarchiveObject(*data);
    if (!value || !value->isArray()) return std::nullopt;
    std::vector<int64_t> out;
    for (const auto& v : *value->asArray()) {
        if (!v.isNumber()) return std::nullopt;
        out.push_back(v.longLongValue());
    }
    return out;
}

// A validator goes back to the server in a header line, so only printable ASCII of a sane
// length is kept.
bool isSendableValidator(const std::string& value) {
    // Tabs and any bytes outside 0x20 to 0x7E fail here, so such a validator is treated as absent.
    if (value.empty() || value.size() > 1024) return false;
    for (unsigned char c : value)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// What identifies this copy of the resource: its ETag, or Last-Modified when there is no ETag.
// A weak ETag never satisfies If-Range, so Last-Modified stands in for it.
std::string validatorOf(const pf::HttpResponse& response) {
    std::string etag = pf::text::trimWhitespace(response.header("ETag"));
    std::string value =
        !etag.empty() && etag.rfind("W/", 0) != 0 ? etag : pf::text::trimWhitespace(response.header("Last-Modified"));
    // An empty result means no If-Range is sent and a resume is not checked against the server's
    // copy.
    return isSendableValidator(value) ? value : std::string();
}

}  // namespace

int64_t ZVHTTPDownload::maximumFileLength() { return gMaximumFileLength.load(); }
// The value is atomic, so it may be set from any thread.
void ZVHTTPDownload::setMaximumFileLength(int64_t bytes) { gMaximumFileLength.store(bytes); }

ZVHTTPDownload::ZVHTTPDownload() : maximumLength_(maximumFileLength()) {}

// Progress still in flight is saved before the transfers are cancelled, so a dropped download can
// resume later.
ZVHTTPDownload::~ZVHTTPDownload() {
    resignObserver_.reset();
    if (!sections_.empty()) persistsDownloadedSegmentSizes();
    if (httpConnection_) httpConnection_->cancel();
    for (auto& s : sections_)
        if (s.connection) s.connection->cancel();
    if (fileHandle_ >= 0) ::close(fileHandle_);
}

void ZVHTTPDownload::setDelegate(pf::Weak<ZVHTTPDownloadDelegate> delegate) {
    // delegateLock_ guards delegate_ and downloadThread_, because cancel and setDelegate may run
    // on another thread.
    std::lock_guard lock(delegateLock_);
    delegate_ = std::move(delegate);
}

pf::Ref<ZVHTTPDownloadDelegate> ZVHTTPDownload::delegate() const {
    std::lock_guard lock(delegateLock_);
    return delegate_.lock();
}

// The same URL always maps to the same file name, which is what lets a later start find the
// finished file or its saved progress.
std::string ZVHTTPDownload::uniqueFileNameWithUrl(const std::string& url) { return pf::Crypto::md5HexUpper(url); }

pf::HttpRequest ZVHTTPDownload::requestWithRedirects(const std::string& url) const {
    // A transfer that stalls for a minute fails (and keeps its progress) instead of living for ever.
    pf::HttpRequest request(url, pf::HttpRequest::kDefaultTimeout);
    // const_pointer_cast is needed only because this is a const method; the hook keeps just a weak
    // reference, so a live request does not keep the download alive.
    pf::Weak<ZVHTTPDownload> weak = std::const_pointer_cast<ZVHTTPDownload>(self<ZVHTTPDownload>());
    request.setRedirectHook(
        [weak](const std::string& next, const pf::HttpResponse& redirect) -> std::optional<std::string> {
            auto me = weak.lock();
            if (!me) return next;
            auto d = me->delegate();
            if (!d || redirect.url().empty() || next.empty()) return next;
            // The delegate may replace the redirect target; an empty answer, or no delegate, keeps
            // the server's target.
            if (auto answer = d->downloadRedirect(*me, redirect.url(), next); answer && !answer->empty()) return answer;
            return next;
        });
    return request;
}

void ZVHTTPDownload::start() {
    auto keep = self<ZVHTTPDownload>();
    // The run loop is captured only on the first start, and every connection and deferred step is
    // later scheduled on it.
    if (isReadyForUse_) {
        std::lock_guard lock(delegateLock_);
        downloadThread_ = pf::RunLoop::currentShared();
    }
    // A second start reports kStartedTwice and changes none of the state of the first.
    if (!isReadyForUse_) {
        // Told, but the download already under way goes on.
        if (auto d = delegate()) d->downloadDidFail(*this, pf::Error(kErrorDomain, kStartedTwice));
        return;
    }
    isReadyForUse_ = false;
    // The self reference is dropped in endReported, after the finish, failure or cancel has been
    // handled.
    keepAlive_ = keep;  // until the end is reported
    resignObserver_ = pf::NotificationCenter::defaultCenter().addObserverForName(
        pf::ApplicationWillResignActiveNotification, {},
        [weak = pf::Weak<ZVHTTPDownload>(keep)](const pf::Notification&) {
            // When the application resigns active, progress saving is requested.
            if (auto me = weak.lock()) me->shouldPersistDownloadProgress();
        });

    if (url_.empty()) return failWithCode(kBadArguments);
    // A relative path is refused. An empty path becomes the library cache folder plus the MD5 name
    // of the URL.
    if (destinationFilePath_.empty() || destinationFilePath_[0] != '/') {
        if (!destinationFilePath_.empty()) return failWithCode(kBadArguments);
        destinationFilePath_ = ZVSandbox::libCachePath() + "/" + uniqueFileNameWithUrl(url_);
    }
    // An existing destination is reported as finished with no network traffic and a time of 0;
    // with dontUseLocalFile_ it is deleted first.
    if (fs::exists(destinationFilePath_)) {
        if (!dontUseLocalFile_) {
            timeCosts_ = 0;
            reportFinish(destinationFilePath_);
            return;
        }
        std::error_code ec;
        fs::remove(destinationFilePath_, ec);
    }
    startTime_ = ZVPlatform::now();
    // probeResponse overwrites numberOfDownloadConnections_ with the count actually used, so the
    // requested count is kept here for restartFromZero.
    requestedConnections_ = numberOfDownloadConnections_;
    sendProbe();
}

void ZVHTTPDownload::sendProbe() {
    pf::HttpRequest probe = requestWithRedirects(url_);
    // An open range from byte 0 makes a range-capable server answer 206 with a Content-Range,
    // which is how resumability is found. Bypassing the cache keeps that answer from a stored
    // copy.
    probe.setHeader("Range", "bytes=0-");
    probe.setCachePolicy(pf::HttpCachePolicy::ReloadIgnoringLocalCacheData);
    probe.setCacheStoragePolicy(pf::HttpCacheStoragePolicy::NotAllowed);
    httpConnection_ = pf::HttpConnection::start(
        probe, std::static_pointer_cast<pf::HttpConnectionDelegate>(self<ZVHTTPDownload>()), *downloadThread_);
}

void ZVHTTPDownload::removeSideFiles() {
    // The error_code overloads make a missing side file a no-op instead of an exception.
    std::error_code ec;
    fs::remove(ssFilePath_, ec);
    fs::remove(partialFilePath_, ec);
    fs::remove(validatorFilePath_, ec);
}

int64_t ZVHTTPDownload::offsetOfSesionWithIndex(int index) const {
    const Section& s = sections_[size_t(index)];
    // For example, a section at offset 500 that has received 120 bytes writes its next byte at
    // 620.
    return s.offset + s.received;
}

// Returns -1 for the probe and for any connection that is no longer a section.
int ZVHTTPDownload::sectionIndexOf(const pf::HttpConnection& connection) const {
    for (size_t i = 0; i < sections_.size(); ++i)
        if (sections_[i].connection.get() == &connection) return int(i);
    return -1;
}

void ZVHTTPDownload::connectionDidReceiveResponse(pf::HttpConnection& connection, const pf::HttpResponse& response) {
    auto keep = self<ZVHTTPDownload>();
    if (&connection == httpConnection_.get()) return probeResponse(response);
    int index = sectionIndexOf(connection);
    if (index >= 0) sectionResponse(sections_[size_t(index)], response);
}

void ZVHTTPDownload::probeResponse(const pf::HttpResponse& response) {
    int status = response.statusCode();
    // A 301 or 302 response is ignored here without failing.
    if (status == 301 || status == 302) return;
    bytesExpected_ = response.expectedContentLength();
    auto range = parseContentRange(response.header("Content-Range"));
    bool resumable = status == 206 && bytesExpected_ > 0 && !response.header("Content-Range").empty();
    if (resumable) {
        // The probe asked from byte 0: a range that starts elsewhere or names another total
        // would put every section at the wrong offset.
        if (!range || range->start != 0 || range->end != bytesExpected_ - 1 ||
            (range->total != -1 && range->total != bytesExpected_))
            return failWithCode(kBadResponse);
    } else if (status != 200) {
        return failWithCode(kBadResponse);
    }
    // An unknown length (-1) passes here and is capped while the data arrives.
    if (bytesExpected_ > maximumLength_) return failWithCode(kCannotCreateFile);
    unsigned long long named = bytesExpected_ > 0 ? (unsigned long long)bytesExpected_ : 0ULL;
    // Putting the total in the names means a size change on the server leads to new names, so old
    // progress is never found for a different file; for example "/c/X.1000.dss", or "/c/X.0.dss"
    // when the length is unknown.
    ssFilePath_ = pf::format("%s.%llu.dss", destinationFilePath_.c_str(), named);
    partialFilePath_ = pf::format("%s.%llu.download", destinationFilePath_.c_str(), named);
    validatorFilePath_ = pf::format("%s.%llu.validator", destinationFilePath_.c_str(), named);
    const std::string probeValidator = validatorOf(response);
    std::error_code ec;
    if (!resumable) removeSideFiles();
    std::string suggested = response.suggestedFilename();
    if (!suggested.empty())
        if (auto d = delegate()) d->downloadDidReceiveSuggestedFileName(*this, suggested);

    int count = 1;
    // Several sections are used only for a resumable file of at least kMultiSectionThreshold
    // bytes, with the count clamped to 1 to kMaxSections; a requested 0 ends as one section.
    if (resumable && bytesExpected_ >= kMultiSectionThreshold && numberOfDownloadConnections_ != 1)
        count = int(std::min<uint32_t>(std::max<uint32_t>(numberOfDownloadConnections_, 1), kMaxSections));

    // Saved progress counts only when it describes this very file and every entry fits its section.
    std::vector<int64_t> saved;
    if (resumable && fs::exists(ssFilePath_) && fs::exists(partialFilePath_) &&
        int64_t(fs::file_size(partialFilePath_, ec)) == bytesExpected_) {
        auto list = loadSections(ssFilePath_);
        bool valid = list && !list->empty() && list->size() <= size_t(kMaxSections);
        if (valid) {
            int n = int(list->size());
            for (int i = 0; i < n && valid; ++i) {
                // This uses the same split as the section layout below. For example, 1000 bytes
                // over 3 sections gives 333, 333 and 334, and each saved entry must lie between 0
                // and its size.
                int64_t size = bytesExpected_ / n + (i == n - 1 ? bytesExpected_ % n : 0);
                if ((*list)[size_t(i)] < 0 || (*list)[size_t(i)] > size) valid = false;
            }
        }
        // Progress kept with a validator counts only for that same copy; side files without
        // one (from a server that gives none, or written before validators were kept) resume
        // unchecked.
        if (valid && fs::exists(validatorFilePath_)) {
            auto kept = pf::FileManager::readFile(validatorFilePath_);
            if (!kept || kept->toString() != probeValidator || !isSendableValidator(probeValidator)) {
                valid = false;
                ZVConsole::writef("%s the server's copy changed, downloading from the start", description().c_str());
            }
        }
        if (valid) {
            saved = *list;
            // The saved count replaces the requested count, because section boundaries depend on
            // the number of sections.
            count = int(saved.size());
        }
    }
    // Without usable progress the partial file goes too, so it is recreated empty at the right
    // length.
    if (saved.empty()) removeSideFiles();
    validator_ = probeValidator;

    if (!fs::exists(partialFilePath_)) {
        int fd = ::open(partialFilePath_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        bool ok = fd >= 0;
        // Writing one byte at the last position makes the file exactly bytesExpected_ long, which
        // is the size the resume check compares. On failure the half-made file is removed.
        if (ok && bytesExpected_ > 0) {
            const unsigned char last = 0xFF;
            ok = ::pwrite(fd, &last, 1, off_t(bytesExpected_ - 1)) == 1;
        }
        if (fd >= 0) ::close(fd);
        if (!ok) {
            fs::remove(partialFilePath_, ec);
            return failWithCode(kCannotCreateFile);
        }
    }
    // The file is opened without O_TRUNC, so bytes kept from an earlier attempt stay in place for
    // the resumed sections.
    fileHandle_ = ::open(partialFilePath_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fileHandle_ < 0) return failWithCode(kCannotCreateFile);

    numberOfDownloadConnections_ = uint32_t(count);
    // Sections ask the URL the probe ended at, so redirects are not followed again.
    std::string sectionUrl = response.url().empty() ? url_ : response.url();
    // An unknown length gives one section with expected -1, no Range header and no If-Range.
    int64_t known = bytesExpected_ > 0 ? bytesExpected_ : -1;
    sections_.assign(size_t(count), Section{});
    bytesReceived_ = 0;
    for (int i = 0; i < count; ++i) {
        Section& s = sections_[size_t(i)];
        if (known > 0) {
            // For example, 1000 bytes over 3 sections gives offsets 0, 333 and 666 with lengths
            // 333, 333 and 334.
            s.offset = int64_t(i) * (known / count);
            s.expected = known / count + (i == count - 1 ? known % count : 0);
        } else {
            s.offset = 0;
            s.expected = -1;
        }
        if (i < int(saved.size())) s.received = saved[size_t(i)];
        bytesReceived_ += s.received;
    }
    for (int i = 0; i < count; ++i) {
        Section& s = sections_[size_t(i)];
        if (known > 0 && s.received >= s.expected) {
            ZVConsole::writef("%s section %d download finished, skip", description().c_str(), i);
            ++finishCount_;
            continue;
        }
        pf::HttpRequest request = requestWithRedirects(sectionUrl);
        if (known > 0)
            request.setHeader("Range", pf::format("bytes=%lld-%lld", (long long)(s.offset + s.received),
                                                  (long long)(s.offset + s.expected - 1)));
        // If-Range makes a server whose copy has changed answer with the whole new body (200)
        // instead of the range, and sectionResponse detects this.
        if (known > 0 && !validator_.empty()) request.setHeader("If-Range", validator_);
        request.setCachePolicy(pf::HttpCachePolicy::ReloadIgnoringLocalAndRemoteCacheData);
        request.setCacheStoragePolicy(pf::HttpCacheStoragePolicy::NotAllowed);
        s.connection = pf::HttpConnection::start(
            request, std::static_pointer_cast<pf::HttpConnectionDelegate>(self<ZVHTTPDownload>()), *downloadThread_);
    }
    // The probe is cancelled only after the sections start; its body is never written, since it is
    // not a section.
    httpConnection_->cancel();
    httpConnection_.reset();
    if (finishCount_ == sections_.size()) {
        // Every section was already complete: end on a later pass, as a transfer would.
        downloadThread_->perform([weak = pf::Weak<ZVHTTPDownload>(self<ZVHTTPDownload>())] {
            // The ended_ check keeps a cancel or failure in between from being followed by a
            // finish.
            if (auto me = weak.lock(); me && !me->ended_) me->finishAll();
        });
    }
}

void ZVHTTPDownload::sectionResponse(Section& section, const pf::HttpResponse& response) {
    int status = response.statusCode();
    // This repeats the condition under which If-Range was sent for the section.
    const bool askedIfRange = section.expected >= 0 && !validator_.empty();
    const std::string replyValidator = validatorOf(response);
    bool usable = false;
    if (section.expected < 0) {
        usable = status == 200 || status == 206;
    } else if (status == 206) {
        // A server that ignores If-Range may send this range of a newer copy.
        if (askedIfRange && !replyValidator.empty() && replyValidator != validator_) return restartFromZero();
        // Only the asked range may land at this section's offset.
        auto range = parseContentRange(response.header("Content-Range"));
        usable = range && range->start == section.offset + section.received &&
                 range->end == section.offset + section.expected - 1 &&
                 (range->total == -1 || range->total == bytesExpected_);
    } else if (status == 200) {
        // The whole body is acceptable only where the whole body belongs: one section, from 0.
        usable = sections_.size() == 1 && section.offset == 0 && section.received == 0 &&
                 (response.expectedContentLength() == -1 || response.expectedContentLength() == section.expected);
        if (usable && !replyValidator.empty()) {
            validator_ = replyValidator;  // the whole of whichever copy it is
        } else if (!usable && askedIfRange) {
            // If-Range did not match: the server's copy changed since the first reply.
            return restartFromZero();
        }
    }
    if (!usable) {
        ZVLogError("Download connection status code: %d", status);
        return failWithCode(kBadResponse);
    }
    // Data that arrives before a response is accepted is dropped by connectionDidReceiveData.
    section.answered = true;
}

void ZVHTTPDownload::dropSections() {
    for (auto& s : sections_)
        if (s.connection) s.connection->cancel();
    sections_.clear();
    // All sections share this descriptor, so it is closed only once they are dropped.
    if (fileHandle_ >= 0) {
        ::close(fileHandle_);
        fileHandle_ = -1;
    }
}

void ZVHTTPDownload::restartFromZero() {
    auto keep = self<ZVHTTPDownload>();
    ZVConsole::writef("%s the server's copy changed, downloading again from the start", description().c_str());
    dropSections();
    removeSideFiles();
    validator_.clear();
    // A copy that keeps changing under the download ends it; the next attempt starts afresh.
    if (++restarts_ > kMaxRestarts) return failWithCode(kBadResponse);
    bytesReceived_ = 0;
    finishCount_ = 0;
    numberOfDownloadConnections_ = requestedConnections_;
    // Progress is reported back at 0; the delegate may cancel from inside this report, which the
    // check below honours.
    if (auto d = delegate()) d->downloadDidReceiveBytes(*this, 0, bytesExpected_);
    if (ended_ || !downloadThread_) return;  // cancelled from the report
    sendProbe();
}

void ZVHTTPDownload::connectionDidReceiveData(pf::HttpConnection& connection, const pf::Data& data) {
    auto keep = self<ZVHTTPDownload>();
    int index = sectionIndexOf(connection);
    if (index < 0 || data.empty()) return;
    Section& s = sections_[size_t(index)];
    if (!s.answered) return;
    int64_t length = int64_t(data.length());
    // For example, a section expecting 333 bytes that has 300 and receives 50 more would reach
    // 350, so it fails before anything is written.
    if (s.expected >= 0 && s.received + length > s.expected) {
        ZVConsole::writef("%s section %d is overflow expected:%lld received:%lld", description().c_str(), index,
                          (long long)s.expected, (long long)(s.received + length));
        return failWithCode(kBadResponse);
    }
    // A reply of unknown length may not run on for ever: past the cap it is a length the
    // download cannot use.
    if (s.expected < 0 && bytesReceived_ + length > maximumLength_) return failWithCode(kBadResponse);
    ssize_t written = ::pwrite(fileHandle_, data.bytes(), data.length(), off_t(offsetOfSesionWithIndex(index)));
    // A zero errno is replaced by EIO, so the reported error always carries a nonzero code.
    if (written != ssize_t(data.length())) return fail(posixError(errno ? errno : EIO, "write " + partialFilePath_));
    s.received += length;
    bytesReceived_ += length;
    if (bytesExpected_ > 0 && bytesReceived_ > bytesExpected_)
        ZVConsole::writef(
            "*********************************%s didReceiveData %llu %llu *****************************************",
            description().c_str(), (unsigned long long)bytesReceived_, (unsigned long long)bytesExpected_);
    if (auto d = delegate()) d->downloadDidReceiveBytes(*this, bytesReceived_, bytesExpected_);
    // The exchange clears the request as it is served, so each request saves progress once, on the
    // download thread, while data is still arriving.
    if (needsPersist_.exchange(false)) persistsDownloadedSegmentSizes();
}

void ZVHTTPDownload::connectionDidFinishLoading(pf::HttpConnection& connection) {
    auto keep = self<ZVHTTPDownload>();
    int index = sectionIndexOf(connection);
    if (index < 0) return;
    Section& s = sections_[size_t(index)];
    s.connection.reset();
    // A known-length section that closes short of its length fails the whole download.
    if (s.expected >= 0 && s.received != s.expected) return failWithCode(kBadResponse);
    if (++finishCount_ == sections_.size()) finishAll();
}

void ZVHTTPDownload::finishAll() {
    auto keep = self<ZVHTTPDownload>();
    std::error_code ec;
    // A total that does not add up means the partial file cannot be trusted, so its side files go
    // and the next attempt starts from nothing.
    if (bytesExpected_ > 0 && bytesReceived_ != bytesExpected_) {
        ZVConsole::writef("unexcepted length, expected: %llu received: %llu", (unsigned long long)bytesExpected_,
                          (unsigned long long)bytesReceived_);
        // The file cannot be trusted: the next attempt starts from nothing.
        removeSideFiles();
        sections_.clear();
        return failWithCode(kBadResponse);
    }
    if (fileHandle_ >= 0) {
        ::fsync(fileHandle_);
        ::close(fileHandle_);
        fileHandle_ = -1;
    }
    fs::remove(ssFilePath_, ec);
    fs::remove(validatorFilePath_, ec);
    // The progress and validator files are removed before the rename; if the rename fails, the
    // partial file stays and a POSIX error is reported.
    fs::rename(partialFilePath_, destinationFilePath_, ec);
    sections_.clear();
    if (ec) return fail(posixError(ec.value(), "move " + partialFilePath_));
    timeCosts_ = ZVPlatform::now().timeIntervalSince(startTime_);
    reportFinish(destinationFilePath_);
}

void ZVHTTPDownload::connectionDidFailWithError(pf::HttpConnection& connection, const pf::Error& error) {
    auto keep = self<ZVHTTPDownload>();
    // Errors from connections that are no longer current are ignored.
    if (&connection != httpConnection_.get() && sectionIndexOf(connection) < 0) return;
    fail(error);
}

void ZVHTTPDownload::reportFinish(const std::string& path) {
    auto keep = self<ZVHTTPDownload>();
    // ended_ is set before the report, so a fail triggered from inside the callback is ignored.
    ended_ = true;
    if (auto d = delegate()) d->downloadDidFinish(*this, path);
    endReported();
}

void ZVHTTPDownload::failWithCode(int64_t code) { fail(pf::Error(kErrorDomain, code)); }

void ZVHTTPDownload::fail(const pf::Error& error) {
    auto keep = self<ZVHTTPDownload>();
    if (ended_) return;
    ended_ = true;
    // Whoever hears of the failure may look at the files at once, or hand the news to another
    // thread that does: the transfers stop, the progress is saved and what cannot be resumed is
    // gone before it is told.
    auto d = delegate();
    cancelOnThread();
    if (d) d->downloadDidFail(*this, error);
    endReported();
}

void ZVHTTPDownload::endReported() {
    resignObserver_.reset();
    // Dropping keepAlive_ may release the last reference; callers still hold their own keep until
    // they return.
    keepAlive_.reset();
}

void ZVHTTPDownload::cancel() {
    // The delegate is cleared first, so nothing is reported after a cancel.
    setDelegate({});
    auto keep = self<ZVHTTPDownload>();
    std::shared_ptr<pf::RunLoop> loop;
    {
        std::lock_guard lock(delegateLock_);
        loop = downloadThread_;
    }
    // Off the download thread, the work is posted to that loop and the captured keep holds the
    // object until it runs; if start never ran, there is no loop and the work is done here.
    if (loop && !loop->isCurrent()) {
        loop->perform([keep] {
            keep->cancelOnThread();
            keep->ended_ = true;
            keep->endReported();
        });
        return;
    }
    cancelOnThread();
    ended_ = true;
    endReported();
}

void ZVHTTPDownload::cancelOnThread() {
    setDelegate({});
    // A body of unknown length cannot be resumed: what arrived of it is only in the way.
    const bool discardPartial = !sections_.empty() && bytesExpected_ <= 0;
    if (!sections_.empty()) persistsDownloadedSegmentSizes();
    if (httpConnection_) {
        httpConnection_->cancel();
        httpConnection_.reset();
    }
    dropSections();
    if (discardPartial) removeSideFiles();
    std::lock_guard lock(delegateLock_);
    // Releasing the loop also stops restartFromZero from probing again after a cancel.
    downloadThread_.reset();
}

void ZVHTTPDownload::persistsDownloadedSegmentSizes() {
    // Nothing is saved before any byte arrives, once the file is complete, for an unknown length,
    // or before the probe has named the side files.
    if (bytesReceived_ == 0 || bytesReceived_ == bytesExpected_ || bytesExpected_ <= 0 || ssFilePath_.empty()) return;
    pf::Array list;
    for (const auto& s : sections_) list.push_back(pf::Value(s.received));
    pf::Data archive = pf::KeyedArchiver::archivedData(pf::Value(list));
    // The validator goes first: sections kept without it would later resume unchecked.
    std::error_code ec;
    bool validatorKept = true;
    // An empty validator removes any older validator file, so a stale value cannot mismatch later.
    if (validator_.empty()) fs::remove(validatorFilePath_, ec);
    else validatorKept = pf::FileManager::writeFile(validatorFilePath_, std::string_view(validator_));
    if (validatorKept && !archive.empty() && pf::FileManager::writeFile(ssFilePath_, archive))
        ZVConsole::write("persists the download progress");
    else ZVConsole::write("Failed to archive the download section sizes to disk");
}

// "bytes 0-99/1000"
std::optional<ZVHTTPDownload::ContentRange> ZVHTTPDownload::parseContentRange(const std::string& value) {
    std::string v = pf::text::trimWhitespace(value);
    if (v.size() < 6 || strncasecmp(v.c_str(), "bytes", 5) != 0) return std::nullopt;
    v = pf::text::trimWhitespace(v.substr(5));
    ContentRange r;
    size_t dash = v.find('-'), slash = v.find('/');
    if (dash == std::string::npos || slash == std::string::npos || slash < dash) return std::nullopt;
    std::string a = v.substr(0, dash), b = v.substr(dash + 1, slash - dash - 1), t = v.substr(slash + 1);
    auto number = [](const std::string& s) -> int64_t {
        if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 18) return -2;
        return std::stoll(s);
    };
    r.start = number(a);
    r.end = number(b);
    r.total = t == "*" ? -1 : number(t);
    if (r.start < 0 || r.end < r.start || r.total == -2) return std::nullopt;
    return r;
}

// Looks beside the destination for a progress file named "<name>.<total>.dss" and returns the sum
// of its section sizes over the total. For example, [250, 250] saved for 1000 bytes gives 0.5. The
// first file with a nonzero sum and total wins; no match gives 0.
float ZVHTTPDownload::downloadProgressWithFilePath(const std::string& destination) {
    fs::path dest(destination);
    fs::path folder = dest.parent_path();
    std::string name = dest.filename().string();
    std::error_code ec;
    if (name.empty() || !fs::is_directory(folder, ec)) return 0;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string file = entry.path().filename().string();
        if (file.size() < 3 || file.compare(file.size() - 3, 3, "dss") != 0 || file.rfind(name, 0) != 0) continue;
        auto parts = pf::text::componentsSeparatedBy(file, ".");
        if (parts.size() < 3) continue;
        const std::string& totalText = parts[parts.size() - 2];
        if (totalText.empty() || totalText.find_first_not_of("0123456789") != std::string::npos) continue;
        double total = std::stod(totalText);
        auto list = loadSections(entry.path().string());
        if (!list) continue;
        double sum = 0;
        for (int64_t v : *list) sum += double(v);
        if (sum != 0 && total != 0) return float(sum / total);
    }
    return 0;
}
