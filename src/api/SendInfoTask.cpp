/*
 * Runs a post as a chain of at most three uploads followed by one post request, with each step
 * started from the callback of the step before it. runSubTasks starts the first attachment kind
 * that has a record, in picture, audio, video order. Each upload handler keeps the returned URL
 * and starts the next kind that has a record. The last handler calls runPostTask, which picks the
 * discussion, comment or repost request by operation_. A run*Task answers false only when there is
 * no record of its kind, so a true answer stops the chain, whether an upload started or the task
 * already failed.
 */
#include "api/SendInfoTask.h"

#include <cmath>

#include "api/Endpoints.h"
#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVHTTPEngine/ZVHTTPConnection.h"
#include "ZVKits/ZVTask/ZVTaskEngine.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "api/ApiConfiguration.h"
#include "api/AuthorSession.h"
#include "api/HTTPRequestTask.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Text.h"
#include "model/ImageModel.h"
#include "model/UploadDataModel.h"

namespace {

// Guards both the preparer function and preparerInstalled, which must always change together.
std::mutex preparerLock;
bool preparerInstalled = false;
// A function-local static, so the plain file reader exists before anyone installs a preparer;
// setImagePreparer and runPicTask reach it only under preparerLock.
SendInfoTask::ImagePreparer& preparer() {
    static SendInfoTask::ImagePreparer p = [](const ImageModel& picture, int32_t) {
        return pf::FileManager::readFile(picture.originalImage());
    };
    return p;
}

// Everything after the last slash, or the whole path when it has none: "a/b/c.jpg" gives "c.jpg".
std::string fileName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file name up to its first dot.
std::string baseName(const std::string& path) {
    std::string name = fileName(path);
    // Example: "dir/clip.tar.gz" gives "clip"; a name starting with a dot, such as ".hidden",
    // gives an empty base, which runPicTask treats as no picture.
    return name.substr(0, name.find('.'));
}

std::string extension(const std::string& path) {
    std::string name = fileName(path);
    size_t dot = name.rfind('.');
    // The text after the last dot: "clip.tar.gz" gives "gz"; no dot, or a dot only at the start as
    // in ".hidden", gives an empty extension.
    return dot == std::string::npos || dot == 0 ? "" : name.substr(dot + 1);
}

}  // namespace

SendInfoTask::~SendInfoTask() = default;

void SendInfoTask::setImagePreparer(ImagePreparer p) {
    std::lock_guard lock(preparerLock);
    // A null preparer records "not installed" and puts the plain reader back in place, so
    // imagePreparer then answers null.
    preparerInstalled = bool(p);
    if (p) preparer() = std::move(p);
    else
        preparer() = [](const ImageModel& picture, int32_t) {
            return pf::FileManager::readFile(picture.originalImage());
        };
}

SendInfoTask::ImagePreparer SendInfoTask::imagePreparer() {
    std::lock_guard lock(preparerLock);
    // Answers a copy of the function, so the caller can run it outside the lock.
    return preparerInstalled ? preparer() : nullptr;
}

bool SendInfoTask::hasInstalledImagePreparer() {
    std::lock_guard lock(preparerLock);
    return preparerInstalled;
}

void SendInfoTask::run() {
    ZVTask::run();
    runSubTasks();
}

void SendInfoTask::cancel() {
    ZVTask::cancel();
    cancelTask();
}

// Cancels whichever request the subtask holds at the moment: an upload, or the post once startPost
// has handed it over.
void SendInfoTask::cancelTask() { subtask_.cancel(); }

pf::Ref<UploadDataModel> SendInfoTask::firstOfType(int32_t type) const {
    // Only the first record of each kind is ever uploaded; null records and later records of the
    // same kind are skipped.
    for (const auto& model : uploadModels_)
        if (model && model->type() == type) return model;
    return nullptr;
}

void SendInfoTask::failWithoutError() {
    // A bare Fail result with no error attached; the caller learns only that the post did not go.
    auto result = pf::make<ZVTaskResult>();
    result->setType(ZVTaskResult::Fail);
    notifyWithResultInWorkThread(result, true);
}

bool SendInfoTask::failForMissingAttachment() {
    // A post that went out without an attachment its author chose would be reported as sent
    // while the picture or clip is lost; failing keeps the whole post as the author's draft.
    failWithoutError();
    return true;
}

bool SendInfoTask::stopsForSignedOutAuthor() {
    // Without a session there is nothing to check, and the request goes out as it is.
    if (!session_ || session_->isSignedIn()) return false;
    notifyWithResultInWorkThread(ZVTaskResult::failResultWithError(AuthorSession::signedOutError()), true);
    return true;
}

bool SendInfoTask::startUpload(pf::Dictionary parameters,
                               void (SendInfoTask::*handler)(pf::Ref<ZVTaskResult>, pf::Value)) {
    // Counts as started: the chain ends here either way.
    if (stopsForSignedOutAuthor()) return true;
    // Every kind goes to the one upload endpoint; the "type" parameter tells picture (1), video
    // (2) and audio (3) apart.
    const Endpoint& endpoint = Endpoints::uploadAttachment;
    auto connection = ZVHTTPConnection::connectionWithUrl(endpoint.url());
    connection->setHTTPMethod(endpoint.method);
    connection->setParameters(std::move(parameters));
    // The subtask sends the request with session_ and calls handler on this task with the upload's
    // result.
    subtask_.run(connection, endpoint, pf::Action(self<SendInfoTask>(), handler), session_);
    return true;
}

bool SendInfoTask::runPicTask() {
    pf::Ref<UploadDataModel> model = firstOfType(1);
    if (!model) return false;
    // A record without an image model, or one with an empty path, leaves name empty, so no bytes
    // are read and the task fails below.
    const std::string original = model->imgModel() ? model->imgModel()->originalImage() : std::string();
    std::string name = baseName(original);
    std::optional<pf::Data> bytes;
    if (!name.empty()) {
        ImagePreparer prepare;
        {
            // The function is copied under the lock and called after the lock is released, so a
            // slow preparer never holds up setImagePreparer.
            std::lock_guard lock(preparerLock);
            prepare = preparer();
        }
        if (prepare) bytes = prepare(*model->imgModel(), 0);
    }
    // Reached when there is no name, no preparer, or the preparer answered nothing.
    if (!bytes) {
        ZVLogError("SendInfo:Pic is nil");
        return failForMissingAttachment();
    }
    // The extension is stored on the record and then read back from it for the parameters.
    model->setExt(extension(original));
    pf::Dictionary parameters{{"name", pf::Value(name)},
                              {"type", pf::Value(pf::format("%d", 1))},
                              {"ext", pf::Value(model->ext())},
                              {"data", pf::Value(std::move(*bytes))}};
    return startUpload(std::move(parameters), &SendInfoTask::onUploadPicResult);
}

bool SendInfoTask::runAudioTask() {
    // Kind 3 is the voice clip; its length goes up with it.
    pf::Ref<UploadDataModel> model = firstOfType(3);
    if (!model) return false;
    std::optional<pf::Data> bytes;
    if (!model->filePath().empty()) bytes = pf::FileManager::readFile(model->filePath());
    if (!bytes) {
        ZVLogError("audio data is nil");
        return failForMissingAttachment();
    }
    model->setExt(extension(model->filePath()));
    // Seconds are turned into whole milliseconds, truncated: 2.5678 s gives 2567. The value is
    // kept on the task because runDiscussTask sends it again with the audio URL.
    duration_ = static_cast<int32_t>(std::trunc(model->duration() * 1000));
    pf::Dictionary parameters{{"name", pf::Value(baseName(model->filePath()))},
                              {"type", pf::Value(pf::format("%d", 3))},
                              {"ext", pf::Value(model->ext())},
                              {"data", pf::Value(std::move(*bytes))},
                              {"duration", pf::Value(pf::format("%d", duration_))}};
    return startUpload(std::move(parameters), &SendInfoTask::onUploadAudioResult);
}

bool SendInfoTask::runVideoTask() {
    pf::Ref<UploadDataModel> model = firstOfType(2);
    if (!model) return false;
    std::optional<pf::Data> bytes;
    if (!model->filePath().empty()) bytes = pf::FileManager::readFile(model->filePath());
    if (!bytes) {
        ZVLogError("video data is nil");
        return failForMissingAttachment();
    }
    model->setExt(extension(model->filePath()));
    pf::Dictionary parameters{{"name", pf::Value(baseName(model->filePath()))},
                              {"type", pf::Value(pf::format("%d", 2))},
                              {"ext", pf::Value(model->ext())},
                              {"data", pf::Value(std::move(*bytes))}};
    return startUpload(std::move(parameters), &SendInfoTask::onUploadVideoResult);
}

void SendInfoTask::runSubTasks() {
    duration_ = 0;
    if (uploadModels_.empty()) {
        // Nothing to upload, so the text is posted at once.
        runPostTask();
        return;
    }
    // The first kind that has a record starts, and its handler carries the chain on to the later
    // kinds.
    if (runPicTask() || runAudioTask() || runVideoTask()) return;
    // Records exist, but none is of kind 1, 2 or 3; nothing can be attached, so the post fails.
    failWithoutError();
}

bool SendInfoTask::takeUploadResult(const pf::Ref<ZVTaskResult>& result, std::optional<std::string>& url) {
    // A progress report leaves the upload running and the subtask in place; the handler just waits
    // for the final result.
    if (result && result->isProgress()) return false;
    // The upload is over, so the subtask is freed for the next upload or for the post.
    subtask_.clear();
    // No result at all (the account went away during the upload) ends the post like a failure;
    // an author who left is told as such, so the post can wait for them.
    if (!result || !result->isSuccess()) {
        // A signed-out failure reaches the caller with its error; any other failure is reported
        // without one.
        if (result && AuthorSession::isSignedOutError(result->error())) notifyWithResultInWorkThread(result, true);
        else failWithoutError();
        return false;
    }
    // The upload's answer data is taken as the URL text itself.
    std::string text = result->data().stringValue();
    if (text.empty()) {
        // Taken but given no address: the post could not name the attachment, so it does not go.
        ZVLogError("SendInfo: upload answered without an address");
        failWithoutError();
        return false;
    }
    url = std::move(text);
    return true;
}

void SendInfoTask::onUploadPicResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (!takeUploadResult(result, picUrl_)) return;
    // After the picture, audio goes next if it has a record, otherwise video; the post starts only
    // when neither exists. A missing audio or video file also answers true, so a failed attachment
    // never leads to the post.
    if (!runAudioTask() && !runVideoTask()) runPostTask();
}

void SendInfoTask::onUploadAudioResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (!takeUploadResult(result, audioUrl_)) return;
    // Video, if there is a record of it, comes before the post.
    if (!runVideoTask()) runPostTask();
}

void SendInfoTask::onUploadVideoResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (!takeUploadResult(result, videoUrl_)) return;
    runPostTask();
}

void SendInfoTask::runPostTask() {
    // Any other operation value starts no request and reports no result.
    switch (operation_) {
        case Discuss: runDiscussTask(); break;
        case Comment: runCommentTask(); break;
        case Forward: runForwardTask(); break;
        default: break;
    }
}

void SendInfoTask::startPost(const Endpoint& endpoint, pf::Dictionary parameters) {
    if (stopsForSignedOutAuthor()) return;
    auto connection = ZVHTTPConnection::connectionWithUrl(endpoint.url());
    connection->setHTTPMethod(endpoint.method);
    connection->setParameters(std::move(parameters));
    // The post answers the caller directly, on the main thread.
    auto post = pf::make<HTTPRequestTask>(observer(), context());
    post->setAuthorSession(session_);
    post->setConnection(connection);
    post->setResponseParserName(responseParserName_);
    // Held so that cancelTask reaches the post as well.
    subtask_.hold(post->facade());
    ZVTaskEngine::sharedInstance().runTask(post);
}

std::string SendInfoTask::attachmentTokens() const {
    std::string tokens;
    // Each URL is wrapped in its own bracketed marker, in picture, audio, video order; a kind with
    // no uploaded URL adds nothing.
    if (picUrl_) tokens += "[图:" + *picUrl_ + "]";
    if (audioUrl_) tokens += "[音:" + *audioUrl_ + "]";
    if (videoUrl_) tokens += "[视:" + *videoUrl_ + "]";
    return tokens;
}

void SendInfoTask::runDiscussTask() {
    pf::Dictionary parameters;
    // Text is sent only when there is some.
    if (!text_.empty()) parameters.set("text", pf::Value(text_));
    if (picUrl_) parameters.set("imageUrl", pf::Value(*picUrl_));
    if (audioUrl_) {
        // The clip length in milliseconds goes out only together with the audio URL.
        parameters.set("audioUrl", pf::Value(*audioUrl_));
        parameters.set("duration", pf::Value(pf::format("%d", duration_)));
    }
    startPost(Endpoints::postDiscuss, std::move(parameters));
}

void SendInfoTask::runCommentTask() {
    // Attachments travel inside the comment text as markers appended to it; the text is then sent
    // even when empty.
    text_ += attachmentTokens();
    pf::Dictionary parameters;
    if (!infoId_.empty()) parameters.set("infoId", pf::Value(infoId_));
    parameters.set("text", pf::Value(text_));
    // The flag is sent as the string true or false; oldText goes only when the flag is set and
    // oldText is not empty.
    parameters.set("flag", pf::Value(flag_ ? "true" : "false"));
    if (flag_ && !oldText_.empty()) parameters.set("oldText", pf::Value(oldText_));
    startPost(Endpoints::commentInfoWithInfoId, std::move(parameters));
}

void SendInfoTask::runForwardTask() {
    std::string tokens = attachmentTokens();
    if (!tokens.empty()) {
        // The tokens belong to the reposter's own words, before the quoted chain of reposts.
        size_t chain = text_.find("//@");
        if (chain != std::string::npos) {
            std::string front = text_.substr(0, chain), back = text_.substr(chain);
            text_ = front + tokens + back;
            ZVConsole::writef("frontStr:%s\n backStr:%s\n,合并过的string:%s", front.c_str(), back.c_str(),
                              text_.c_str());
        } else {
            text_ += tokens;
            ZVConsole::writef("合并过的string:%s", text_.c_str());
        }
    }
    // A repost with neither words nor attachments goes with a fixed default text, so the text is
    // never empty.
    if (text_.empty()) text_ = "转发";
    pf::Dictionary parameters;
    if (!infoId_.empty()) parameters.set("infoId", pf::Value(infoId_));
    parameters.set("text", pf::Value(text_));
    parameters.set("flag", pf::Value(flag_ ? "true" : "false"));
    startPost(Endpoints::forwardInfoWithInfoId, std::move(parameters));
}
