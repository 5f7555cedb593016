/*
 * Runs a ZVHTTPDownload as a task and relays its delegate callbacks as task results. run makes the
 * task the download's delegate and starts it; cancel clears the delegate before cancelling. A
 * process-wide, mutex-guarded test decides which URLs are object-storage images. redirectTarget
 * uses that test to choose how much of the original query a redirect keeps, through
 * ImageRedirect::carryQuery.
 */
#include "api/HTTPDownloadTask.h"

#include <mutex>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "api/ImageRedirect.h"
#include "pf/foundation/Crypto.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Text.h"
#include "pf/foundation/Url.h"

namespace {

// Guards every read and write of the shared test, since the setter may run on another thread than
// the downloads.
std::mutex testLock;
std::function<bool(const std::string&)>& objectStorageTest() {
    // This is a function-local static, built on first use. The default test lower-cases the URL
    // first, so "VLT=1" matches too.
    static std::function<bool(const std::string&)> test = [](const std::string& url) {
        return pf::text::contains(pf::text::toLower(url), "vlt=1");
    };
    return test;
}

bool isObjectStorageImage(const std::string& url) {
    std::lock_guard lock(testLock);
    // An empty function installed through the setter makes every URL count as not object storage,
    // instead of throwing on the call.
    return objectStorageTest() && objectStorageTest()(url);
}

}  // namespace

HTTPDownloadTask::~HTTPDownloadTask() = default;

void HTTPDownloadTask::setObjectStorageImageTest(std::function<bool(const std::string&)> test) {
    std::lock_guard lock(testLock);
    objectStorageTest() = std::move(test);
}

std::function<bool(const std::string&)> HTTPDownloadTask::objectStorageImageTest() {
    std::lock_guard lock(testLock);
    return objectStorageTest();
}

std::string HTTPDownloadTask::uniqueFileNameWithUrl(const std::string& url) {
    // An empty URL gives "" rather than a hash, and run then leaves the destination unset.
    if (url.empty()) return "";
    return pf::text::toUpper(pf::Crypto::md5Hex(url));
}

// The query may carry what only the storage service should see, so all of it follows a redirect
// only within that service: to the same host, or to another address the object-storage test
// names as the service's (judged by the target's origin alone, which no path can fake).
static bool isSameStorageService(const std::string& originalUrl, const std::string& redirectUrl) {
    pf::Url from(originalUrl), to(redirectUrl);
    // A target that does not parse or has no host never counts as the same service.
    if (!to.isValid() || to.host().empty()) return false;
    if (from.isValid() && from.host() == to.host()) return true;
    std::string origin = to.scheme() + "://" + to.host();
    if (to.port() >= 0) origin += ":" + std::to_string(to.port());
    return isObjectStorageImage(origin + "/");
}

std::string HTTPDownloadTask::redirectTarget(const std::string& originalUrl, const std::string& redirectUrl) {
    // URLs that fail the object-storage test follow the redirect exactly as given.
    if (!isObjectStorageImage(originalUrl)) return redirectUrl;
    return ImageRedirect::carryQuery(originalUrl, redirectUrl, isSameStorageService(originalUrl, redirectUrl));
}

void HTTPDownloadTask::run() {
    ZVTask::run();
    // With no download set, the run ends without delivering any result.
    if (!download_) return;
    if (download_->destinationFilePath().empty()) {
        std::string name = uniqueFileNameWithUrl(download_->url());
        if (!name.empty()) {
            std::string folder = pf::joinPath(ZVSandbox::libCachePath(), "ImageCache");
            // If the folder can neither be found nor created, only a warning is logged and the
            // path inside it is still set.
            if (!pf::FileManager::isDirectory(folder) && !pf::FileManager::createDirectory(folder))
                ZVLogWarning("不能创建ImageCache 目录");
            download_->setDestinationFilePath(pf::joinPath(folder, name));
        }
    }
    // The delegate is set before start, so every callback from this download reaches the task.
    download_->setDelegate(std::static_pointer_cast<ZVHTTPDownloadDelegate>(self<HTTPDownloadTask>()));
    download_->start();
}

void HTTPDownloadTask::cancel() {
    ZVTask::cancel();
    if (download_) {
        // The delegate is cleared before cancelling, so a cancelled download sends no further
        // results to this task.
        download_->setDelegate({});
        download_->cancel();
    }
}

void HTTPDownloadTask::downloadDidFinish(ZVHTTPDownload&, const std::string& filePath) {
    // The finished file's path is the success data. Finish and failure pass true, while progress
    // reports pass false.
    notifyWithResultInWorkThread(ZVTaskResult::successResultWithData(pf::Value(filePath)), true);
}

void HTTPDownloadTask::downloadDidFail(ZVHTTPDownload&, const pf::Error& error) {
    notifyWithResultInWorkThread(ZVTaskResult::failResultWithError(error), true);
}

std::optional<std::string> HTTPDownloadTask::downloadRedirect(ZVHTTPDownload&, const std::string& originalUrl,
                                                              const std::string& redirectUrl) {
    return redirectTarget(originalUrl, redirectUrl);
}

void HTTPDownloadTask::downloadDidReceiveBytes(ZVHTTPDownload&, int64_t received, int64_t expected) {
    // Both sizes are passed on exactly as the download reports them.
    pf::Dictionary progress{{"totalSize", pf::Value(expected)}, {"receivedSize", pf::Value(received)}};
    notifyWithResultInWorkThread(ZVTaskResult::progressResultWithData(pf::Value(std::move(progress))), false);
}

void HTTPDownloadTask::downloadDidReceiveSuggestedFileName(ZVHTTPDownload&, const std::string&) {
    // The name chosen before the download started stays.
}
