// Posts one file with text fields as a multipart form, streaming the file from disk: the body
// (prefix, file bytes, suffix) is spooled in 32 KB pieces to a temporary file that the HTTP
// client reads while sending, so memory stays bounded whatever the file size. Runs on the run
// loop of the thread that starts it and reports to one ZVHTTPFileUploadDelegate. The reply goes
// to a response parser as every API reply does, so it is held to ZVHTTPConnection's limit
// (kMaxResponseLength, 8 MiB): a longer one fails as a lost connection does (2017).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ZVKits/ZVHTTPEngine/ZVHTTPConnection.h"
#include "ZVKits/ZVHTTPEngine/ZVURLEncode.h"
#include "pf/foundation/Data.h"
#include "pf/foundation/Error.h"
#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"
#include "pf/net/HttpConnection.h"

class ZVHTTPFileUpload;

class ZVHTTPFileUploadDelegate {
public:
    virtual ~ZVHTTPFileUploadDelegate() = default;
    // upload:didFinishWithResponseData:
    virtual void uploadDidFinish(ZVHTTPFileUpload& upload, const pf::Data& responseData) = 0;
    // upload:didFailWithError:
    virtual void uploadDidFail(ZVHTTPFileUpload& upload, const pf::Error& error) = 0;
    // upload:didSendBytes:withTotalBytes:
    virtual void uploadDidSendBytes(ZVHTTPFileUpload& upload, uint64_t sent, uint64_t total) {}
};

class ZVHTTPFileUpload : public pf::Object, public pf::HttpConnectionDelegate {
public:
    static constexpr const char* kErrorDomain = "kZVHTTPFileUploadErrorDomain";
    enum ErrorCode : int64_t {
        kCannotOpenFile = 2013,
        kBadArguments = 2014,  // no URL, no file path, a missing file or an unreadable size
        kBusy = 2015,          // started while an upload runs
        kReadFailed = 2016,
        kUploadFailed = 2017,  // the body could not be sent, a status other than 200, a transport failure
    };
    static constexpr size_t kBufferSize = 32768;
    static constexpr int64_t kMaxResponseLength = ZVHTTPConnection::kMaxResponseLength;

    ZVHTTPFileUpload();
    ~ZVHTTPFileUpload() override;

    // "-----------<UUID>", made once per process.
    static std::string generateBoundary();

    void start();
    void cancel();  // nothing is reported
    void stopUploadWithErrorCode(int64_t code);

    void setDelegate(pf::Weak<ZVHTTPFileUploadDelegate> delegate) { delegate_ = std::move(delegate); }
    pf::Ref<ZVHTTPFileUploadDelegate> delegate() const { return delegate_.lock(); }
    const std::string& url() const { return url_; }
    void setUrl(std::string url) { url_ = std::move(url); }
    const pf::Dictionary& customHeaders() const { return customHeaders_; }  // kept, not sent
    void setCustomHeaders(pf::Dictionary headers) { customHeaders_ = std::move(headers); }
    const pf::Dictionary& parameters() const { return parameters_; }
    void setParameters(pf::Dictionary parameters) { parameters_ = std::move(parameters); }
    const std::string& filePath() const { return filePath_; }
    void setFilePath(std::string path) { filePath_ = std::move(path); }
    const std::string& fileKeyName() const { return fileKeyName_; }
    void setFileKeyName(std::string name) { fileKeyName_ = std::move(name); }
    const std::string& fileName() const { return fileName_; }
    void setFileName(std::string name) { fileName_ = std::move(name); }
    uint32_t parametersEncoding() const { return parametersEncoding_; }
    void setParametersEncoding(uint32_t encoding) { parametersEncoding_ = encoding; }
    uint64_t bodyLength() const { return bodyLength_; }
    const std::string& boundary() const { return boundary_; }
    bool isRunning() const { return connection_ != nullptr; }

    // pf::HttpConnectionDelegate
    void connectionDidReceiveResponse(pf::HttpConnection& connection, const pf::HttpResponse& response) override;
    void connectionDidReceiveData(pf::HttpConnection& connection, const pf::Data& data) override;
    void connectionDidSendBodyData(pf::HttpConnection& connection, int64_t bytesWritten, int64_t totalBytesWritten,
                                   int64_t totalBytesExpected) override;
    void connectionDidFinishLoading(pf::HttpConnection& connection) override;
    void connectionDidFailWithError(pf::HttpConnection& connection, const pf::Error& error) override;

private:
    pf::Data generateBodyPrefixData(const std::string& boundary) const;
    pf::Data generateBodySuffixData(const std::string& boundary) const;
    // Writes prefix, file and suffix to the spool file; 0 or the error code. Sets `collision`
    // when the boundary occurs in the file's bytes.
    int64_t spoolBody(const std::string& boundary, bool& collision);

    pf::Weak<ZVHTTPFileUploadDelegate> delegate_;
    std::string url_;
    pf::Dictionary customHeaders_;
    pf::Dictionary parameters_;
    std::string filePath_;
    std::string fileKeyName_;
    std::string fileName_;
    uint32_t parametersEncoding_ = kCFStringEncodingUTF8;
    pf::Ref<pf::HttpConnection> connection_;
    std::string boundary_;
    std::string spoolPath_;
    uint64_t bodyLength_ = 0;
    std::optional<pf::Data> responseData_;
};
