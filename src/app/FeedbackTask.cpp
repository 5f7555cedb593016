/*
 * Sends one feedback item in up to two HTTP steps. run() uploads the attachment first when the
 * file has at least one byte; otherwise it posts the form straight away. Both requests go through
 * the one subtask_ and come back to onUploadResult, which reads feedbackStatus_ to tell an upload
 * reply (keep the fileId, post the form) from the final one. finish() and cancel() share
 * finished_, so the observer hears at most once and the file is removed at most once.
 */
#include "app/FeedbackTask.h"

#include <typeinfo>

#include "ZVKits/ZVHTTPEngine/ZVHTTPConnection.h"
#include "ZVKits/ZVTask/ZVTaskEngine.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "api/ErrorUtil.h"
#include "api/HTTPRequestTask.h"
#include "app/AppServiceConfiguration.h"
#include "app/FeedbackResponseParser.h"
#include "app/FeedbackUploadAttachmentsResponseParser.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/Device.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Text.h"

// The parsers are found by name; these references keep them in every program that sends feedback.
extern const std::type_info* const kFeedbackParserClasses[];
const std::type_info* const kFeedbackParserClasses[] = {&typeid(FeedbackUploadAttachmentsResponseParser),
                                                        &typeid(FeedbackResponseParser)};

namespace {

std::string orNone(const std::optional<std::string>& text) {
    return text && !text->empty() ? *text : std::string("无");
}

}  // namespace

FeedbackTask::FeedbackTask(std::string productName, int32_t productId, int32_t feedbackId,
                           std::optional<std::string> username, std::optional<std::string> title,
                           std::optional<std::string> content, std::optional<std::string> filePath,
                           std::optional<std::string> contact, bool deleteFileIfDone, pf::Action observer,
                           pf::Value context)
    : ZVTask(std::move(observer), std::move(context)),
      productName_(std::move(productName)),
      productId_(productId),
      feedbackId_(feedbackId),
      username_(username ? *username : std::string("anonymous")),
      title_(orNone(title)),
      content_(orNone(content)),
      filePath_(std::move(filePath)),
      contact_(std::move(contact)),
      deleteFile_(deleteFileIfDone) {}

FeedbackTask::~FeedbackTask() { subtask_.cancel(); }

std::string FeedbackTask::fileName() const {
    if (!filePath_) return {};
    // With no '/' in the path, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path
    // is the name; "/tmp/log.zip" gives "log.zip".
    return filePath_->substr(filePath_->find_last_of('/') + 1);
}

std::string FeedbackTask::resolution() const {
    pf::Device& device = pf::Device::current();
    // Width and height are multiplied by the screen scale and cut to int: 375 and 667 at scale 2
    // read "750 * 1334".
    return pf::format("%d * %d; %s/%s; %s/%s", int(device.screenWidth() * device.screenScale()),
                      int(device.screenHeight() * device.screenScale()), device.model().c_str(),
                      device.systemVersion().c_str(), productName_.c_str(), pf::Bundle::main().bundleVersion().c_str());
}

void FeedbackTask::run() {
    ZVTask::run();
    (void)kFeedbackParserClasses;
    // A missing or empty path, a folder, an unknown size or an empty file all skip the upload; the
    // form then goes out without a fileId.
    auto size = filePath_ && !filePath_->empty() && pf::FileManager::isFile(*filePath_)
                    ? pf::FileManager::fileSize(*filePath_)
                    : std::nullopt;
    if (size && *size >= 1) {
        feedbackStatus_ = UploadingAttachment;
        uploadAttachments();
    } else {
        feedbackStatus_ = PostingForm;
        postFeedback();
    }
}

void FeedbackTask::cancel() {
    // cancelled_ is set before the subtask is cancelled, so a reply already on its way to
    // onUploadResult is dropped.
    cancelled_ = true;
    ZVTask::cancel();
    subtask_.cancel();
    // The zip is this task's own temporary file; a cancelled item leaves none behind.
    if (!finished_.exchange(true) && deleteFile_ && filePath_) pf::FileManager::remove(*filePath_);
}

void FeedbackTask::startRequest(const pf::Ref<ZVHTTPConnection>& connection, const char* parserName) {
    // The previous request is cancelled before the next one runs on the same subtask; both
    // requests report to onUploadResult, and the parser is found by its class name.
    subtask_.cancel();
    subtask_.run(connection, parserName, pf::Action(self<FeedbackTask>(), &FeedbackTask::onUploadResult));
}

void FeedbackTask::uploadAttachments() {
    auto connection =
        ZVHTTPConnection::connectionWithUrl(AppServiceConfiguration::feedbackServiceURL() + "/ft/file.fb?op=up");
    connection->setHTTPMethod(ZVHTTPConnection::MultipartPOST);
    pf::Dictionary parameters;
    parameters.set("name", "uploaded");
    parameters.set("filename", fileName());
    auto bytes = pf::FileManager::readFile(*filePath_);
    parameters.set("logfile", pf::Value(bytes ? *bytes : pf::Data()));
    connection->setParameters(std::move(parameters));
    startRequest(connection, "FeedbackUploadAttachmentsResponseParser");
}

void FeedbackTask::postFeedback() {
    auto connection =
        ZVHTTPConnection::connectionWithUrl(AppServiceConfiguration::feedbackServiceURL() + "/ft/commentInner.fb");
    connection->setHTTPMethod(ZVHTTPConnection::FormPOST);
    // The parameters are encoded as GB 18030, the same encoding the reply parsers decode.
    connection->setParametersEncoding(kCFStringEncodingGB_18030_2000);
    pf::Dictionary parameters;
    parameters.set("productId", pf::format("%d", productId_));
    parameters.set("feedbackId", pf::format("%d", feedbackId_));
    parameters.set("userName", username_);
    parameters.set("title", title_);
    parameters.set("content", content_);
    parameters.set("resolution", resolution());
    // fileId is set only after a successful upload, so the file name is sent only along with it.
    if (!fileId_.empty()) {
        parameters.set("fileId", fileId_);
        parameters.set("fileName", fileName());
    }
    if (contact_) parameters.set("contact", *contact_);
    connection->setParameters(std::move(parameters));
    startRequest(connection, "FeedbackResponseParser");
}

void FeedbackTask::onUploadResult(pf::Ref<ZVTaskResult> result) {
    if (cancelled_) return;
    // Only a success during the upload moves on to the form. A failed upload ends the task without
    // posting, and a success while PostingForm finishes it.
    if (result && result->isSuccess() && feedbackStatus_ == UploadingAttachment) {
        fileId_ = result->data().stringValue();
        feedbackStatus_ = PostingForm;
        postFeedback();
        return;
    }
    // A null result becomes an unexpected-response failure, so finish() always has an error to
    // report.
    if (!result) result = ZVTaskResult::failResultWithError(ErrorUtil::errorWithUnexpectedResponse());
    finish(result);
}

void FeedbackTask::finish(const pf::Ref<ZVTaskResult>& result) {
    // The exchange makes a second finish, or a finish after cancel, return at once.
    if (finished_.exchange(true)) return;
    // Removed first in every ending, so a failed item is never retried with the same zip.
    if (deleteFile_ && filePath_) pf::FileManager::remove(*filePath_);
    subtask_.clear();
    // On success the observer gets the task's context as data, not the service's reply.
    if (result->isSuccess()) notifyWithResultInWorkThread(ZVTaskResult::successResultWithData(context()), true);
    else notifyWithResultInWorkThread(ZVTaskResult::failResultWithError(*result->error()), true);
}
