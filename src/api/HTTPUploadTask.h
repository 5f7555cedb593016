// Runs one multipart file upload (ZVHTTPFileUpload) as a task: progress results {"totalSize",
// "writtenSize"} while the body goes out, then the reply parsed by the named response parser
// (on the task's work queue; a reply it finds no result in is the malformed-reply failure, 999,
// as for every API request), or a failure with the upload's error. A parser name that names no
// parser class delivers nothing.
#pragma once

#include <string>

#include "ZVKits/ZVHTTPEngine/ZVHTTPFileUpload.h"
#include "ZVKits/ZVTask/ZVTask.h"

class HTTPUploadTask : public ZVTask, public ZVHTTPFileUploadDelegate {
public:
    using ZVTask::ZVTask;
    ~HTTPUploadTask() override;

    void run() override;
    void cancel() override;
    void parseResponseData(const pf::Data& data);

    void uploadDidFinish(ZVHTTPFileUpload& upload, const pf::Data& responseData) override;
    void uploadDidFail(ZVHTTPFileUpload& upload, const pf::Error& error) override;
    void uploadDidSendBytes(ZVHTTPFileUpload& upload, uint64_t sent, uint64_t total) override;

    const pf::Ref<ZVHTTPFileUpload>& upload() const { return upload_; }
    void setUpload(pf::Ref<ZVHTTPFileUpload> upload) { upload_ = std::move(upload); }
    const std::string& responseParserName() const { return responseParserName_; }
    void setResponseParserName(std::string name) { responseParserName_ = std::move(name); }

private:
    pf::Ref<ZVHTTPFileUpload> upload_;
    std::string responseParserName_;
};
