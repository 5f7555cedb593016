// Fetches one URL into a file. A probe asks for the whole resource with "Range: bytes=0-" to
// learn its length and whether the server serves ranges; a resumable resource of 2 MiB or more
// then comes in up to three parallel byte-range sections written straight into a pre-sized
// partial file ("D.N.download"), with the per-section progress kept in a side file ("D.N.dss")
// so that a later download of the same destination asks only for the missing ranges. At the
// end the partial file becomes the destination.
//
// A resumed download never mixes two versions of a file: the first reply's validator (its strong
// ETag, else its Last-Modified) is kept beside the sections ("D.N.validator") and every section
// request carries it as If-Range. A probe whose validator differs from the saved one, a section
// answered 200 instead of its range, or a range from another version, discards the partial file
// and the download starts again from zero. Without a validator a download resumes unchecked, as
// side files written before validators were kept do.
//
// Runs on the run loop of the thread that calls start and reports there. A started download
// keeps itself alive until it has reported its end, even when its starter keeps no reference.
// Only a 206 whose Content-Range matches the asked range is written at a section's offset, and
// a final length that differs from the announced one is a failure.
//
// A download takes at most maximumLength() bytes (maximumFileLength() unless its starter sets
// less): a longer announced length fails before the partial file is made, and a body of unknown
// length that runs past it fails with what arrived of it removed, since it cannot be resumed.
// A failure is reported only once the side files are as they will stay: the progress saved, or
// what cannot be resumed removed.
// Its transfers are never copied into the URL cache: the file is the copy.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "pf/foundation/Date.h"
#include "pf/foundation/Error.h"
#include "pf/foundation/Object.h"
#include "pf/net/HttpConnection.h"
#include "pf/runtime/RunLoop.h"

class ZVHTTPDownload;

class ZVHTTPDownloadDelegate {
public:
    virtual ~ZVHTTPDownloadDelegate() = default;
    // download:didFinishWithFilePath:
    virtual void downloadDidFinish(ZVHTTPDownload& download, const std::string& filePath) = 0;
    // download:didFailWithError:
    virtual void downloadDidFail(ZVHTTPDownload& download, const pf::Error& error) = 0;
    // download:originalUrl:redirectUrl: the URL to follow instead; nullopt follows as is.
    virtual std::optional<std::string> downloadRedirect(ZVHTTPDownload& download, const std::string& originalUrl,
                                                        const std::string& redirectUrl) {
        return std::nullopt;
    }
    // download:didReceiveBytes:withBytesExpected: (expected 0 or less when unknown)
    virtual void downloadDidReceiveBytes(ZVHTTPDownload& download, int64_t received, int64_t expected) {}
    // download:didReceiveSuggestedFileName:
    virtual void downloadDidReceiveSuggestedFileName(ZVHTTPDownload& download, const std::string& fileName) {}
};

class ZVHTTPDownload : public pf::Object, public pf::HttpConnectionDelegate {
public:
    static constexpr const char* kErrorDomain = "kZVHTTPDownloadErrorDomain";
    enum ErrorCode : int64_t {
        kBadArguments = 3002,  // no URL, or a destination that is neither empty nor absolute
        kStartedTwice = 3003,
        kBadResponse = 3004,       // a status, range or length the download cannot use
        kCannotCreateFile = 3005,  // the partial file cannot be made (or the length is past the cap)
    };
    static constexpr int kMaxSections = 10;
    static constexpr int64_t kMultiSectionThreshold = 2097152;
    // How often one download starts again because the server's copy changed before it gives up.
    static constexpr int kMaxRestarts = 3;

    ZVHTTPDownload();
    ~ZVHTTPDownload() override;

    void start();
    void cancel();  // from any thread; nothing is reported afterwards

    // The fraction already received of an unfinished download to `destination`, from its side
    // file; 0 when there is none.
    static float downloadProgressWithFilePath(const std::string& destination);
    static std::string uniqueFileNameWithUrl(const std::string& url);  // upper-case MD5 of the URL

    // A reply's "Content-Range: bytes 0-99/1000" (total -1 for "*"); nothing when it is malformed,
    // a position has more than 18 digits, or the end lies before the start.
    struct ContentRange {
        int64_t start = -1;
        int64_t end = -1;
        int64_t total = -1;
    };
    static std::optional<ContentRange> parseContentRange(const std::string& value);

    // The largest length a server may announce before a partial file of that size is made, and
    // the most a reply of unknown length may send before the download fails (3004): for every
    // download made from now on that sets no limit of its own.
    static int64_t maximumFileLength();
    static void setMaximumFileLength(int64_t bytes);
    // This download's own limit, set before it starts (a picture's, say).
    int64_t maximumLength() const { return maximumLength_; }
    void setMaximumLength(int64_t bytes) { maximumLength_ = bytes; }

    void setDelegate(pf::Weak<ZVHTTPDownloadDelegate> delegate);
    pf::Ref<ZVHTTPDownloadDelegate> delegate() const;
    const std::string& url() const { return url_; }
    void setUrl(std::string url) { url_ = std::move(url); }
    const std::string& destinationFilePath() const { return destinationFilePath_; }
    void setDestinationFilePath(std::string path) { destinationFilePath_ = std::move(path); }
    uint32_t numberOfDownloadConnections() const { return numberOfDownloadConnections_; }
    void setNumberOfDownloadConnections(uint32_t n) { numberOfDownloadConnections_ = n; }
    bool dontUseLocalFile() const { return dontUseLocalFile_; }
    void setDontUseLocalFile(bool on) { dontUseLocalFile_ = on; }
    double timeCosts() const { return timeCosts_; }
    const std::string& partialFilePath() const { return partialFilePath_; }
    const std::string& ssFilePath() const { return ssFilePath_; }
    const std::string& validatorFilePath() const { return validatorFilePath_; }
    // The validator the section requests carry as If-Range; "" when the server gave none.
    const std::string& validator() const { return validator_; }
    int64_t bytesReceived() const { return bytesReceived_; }
    int64_t bytesExpected() const { return bytesExpected_; }
    size_t sectionCount() const { return sections_.size(); }

    // pf::HttpConnectionDelegate
    void connectionDidReceiveResponse(pf::HttpConnection& connection, const pf::HttpResponse& response) override;
    void connectionDidReceiveData(pf::HttpConnection& connection, const pf::Data& data) override;
    void connectionDidFinishLoading(pf::HttpConnection& connection) override;
    void connectionDidFailWithError(pf::HttpConnection& connection, const pf::Error& error) override;

private:
    struct Section {
        pf::Ref<pf::HttpConnection> connection;  // null for a section already complete
        int64_t offset = 0;
        int64_t expected = 0;  // -1 for a resource of unknown length
        int64_t received = 0;
        bool answered = false;
    };

    void sendProbe();
    void probeResponse(const pf::HttpResponse& response);
    void restartFromZero();
    void dropSections();  // cancels the section connections and closes the partial file
    void removeSideFiles();
    void sectionResponse(Section& section, const pf::HttpResponse& response);
    void finishAll();
    void fail(const pf::Error& error);
    void failWithCode(int64_t code);
    void cancelOnThread();
    void persistsDownloadedSegmentSizes();
    void shouldPersistDownloadProgress() { needsPersist_ = true; }
    void reportFinish(const std::string& path);
    void endReported();
    int sectionIndexOf(const pf::HttpConnection& connection) const;
    int64_t offsetOfSesionWithIndex(int index) const;
    pf::HttpRequest requestWithRedirects(const std::string& url) const;

    mutable std::mutex delegateLock_;
    pf::Weak<ZVHTTPDownloadDelegate> delegate_;
    std::string url_;
    std::string destinationFilePath_;
    uint32_t numberOfDownloadConnections_ = 3;
    bool dontUseLocalFile_ = false;
    double timeCosts_ = 0;
    pf::Date startTime_;
    std::string partialFilePath_;
    std::string ssFilePath_;
    std::string validatorFilePath_;
    std::string validator_;
    uint32_t requestedConnections_ = 3;
    int restarts_ = 0;
    pf::Ref<pf::HttpConnection> httpConnection_;  // the probe
    std::vector<Section> sections_;
    int fileHandle_ = -1;
    int64_t bytesReceived_ = 0;
    int64_t bytesExpected_ = 0;
    int64_t maximumLength_;
    uint32_t finishCount_ = 0;
    std::atomic<bool> needsPersist_{false};
    std::shared_ptr<pf::RunLoop> downloadThread_;
    bool isReadyForUse_ = true;
    bool ended_ = false;
    pf::Ref<ZVHTTPDownload> keepAlive_;
    pf::Ref<pf::Object> resignObserver_;
};
