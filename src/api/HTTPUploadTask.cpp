/*
 * Drives a ZVHTTPFileUpload as a task. run makes the task the upload's delegate and starts it. The
 * upload's callbacks turn byte counts into progress results and the finished body into a parsed
 * result, and cancel detaches the delegate before cancelling the upload. Parsing is moved onto the
 * task's work queue, while failures and progress are notified from the callback's own thread.
 */
#include "api/HTTPUploadTask.h"

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/JovaResponseParser.h"

HTTPUploadTask::~HTTPUploadTask() = default;

void HTTPUploadTask::run() {
    ZVTask::run();
    // With no upload set, the task runs but never delivers anything.
    if (!upload_) return;
    upload_->setDelegate(std::static_pointer_cast<ZVHTTPFileUploadDelegate>(self<HTTPUploadTask>()));
    upload_->start();
}

void HTTPUploadTask::cancel() {
    ZVTask::cancel();
    if (upload_) {
        // The delegate is detached first, so once the upload is cancelled it has no delegate to
        // report to.
        upload_->setDelegate({});
        upload_->cancel();
    }
}

void HTTPUploadTask::parseResponseData(const pf::Data& data) {
    // An empty parser name drops the reply without delivering any result.
    if (responseParserName_.empty()) return;
    pf::Ref<JovaResponseParser> parser = JovaResponseParser::parserWithName(responseParserName_);
    if (!parser) {
        ZVLogError("Unknown response parser: %s", responseParserName_.c_str());
        return;
    }
    pf::Ref<ZVTaskResult> result = JovaResponseParser::resultOfReply(*parser, data);
    parser.reset();
    notifyWithResultInWorkThread(result, true);
}

void HTTPUploadTask::uploadDidFinish(ZVHTTPFileUpload&, const pf::Data& responseData) {
    // The lambda holds a strong reference, so the task stays alive until the work queue runs the
    // parse.
    auto me = self<HTTPUploadTask>();
    work_dispatch_queue().async([me, responseData] { me->parseResponseData(responseData); });
}

void HTTPUploadTask::uploadDidFail(ZVHTTPFileUpload&, const pf::Error& error) {
    notifyWithResultInWorkThread(ZVTaskResult::failResultWithError(error), true);
}

void HTTPUploadTask::uploadDidSendBytes(ZVHTTPFileUpload&, uint64_t sent, uint64_t total) {
    // Byte counts are stored as signed 64-bit values. For example, 3 of 10 bytes sent gives
    // {"totalSize": 10, "writtenSize": 3}.
    pf::Dictionary progress{{"totalSize", pf::Value(int64_t(total))}, {"writtenSize", pf::Value(int64_t(sent))}};
    notifyWithResultInWorkThread(ZVTaskResult::progressResultWithData(pf::Value(std::move(progress))), false);
}
