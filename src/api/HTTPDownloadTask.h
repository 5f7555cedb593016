// Runs one resumable download (ZVHTTPDownload) as a task: progress results {"totalSize",
// "receivedSize"} while bytes arrive, then a success with the file path or a failure with the
// download's error. Without a destination the file goes to "ImageCache" in the caches folder,
// named by the upper-case MD5 of the URL, so the same URL always lands in the same file.
#pragma once

#include <functional>
#include <string>

#include "ZVKits/ZVHTTPEngine/ZVHTTPDownload.h"
#include "ZVKits/ZVTask/ZVTask.h"

class HTTPDownloadTask : public ZVTask, public ZVHTTPDownloadDelegate {
public:
    using ZVTask::ZVTask;
    ~HTTPDownloadTask() override;

    void run() override;
    void cancel() override;

    void downloadDidFinish(ZVHTTPDownload& download, const std::string& filePath) override;
    void downloadDidFail(ZVHTTPDownload& download, const pf::Error& error) override;
    std::optional<std::string> downloadRedirect(ZVHTTPDownload& download, const std::string& originalUrl,
                                                const std::string& redirectUrl) override;
    void downloadDidReceiveBytes(ZVHTTPDownload& download, int64_t received, int64_t expected) override;
    void downloadDidReceiveSuggestedFileName(ZVHTTPDownload& download, const std::string& fileName) override;

    // The file name of a URL's cached copy; "" for an empty URL.
    static std::string uniqueFileNameWithUrl(const std::string& url);
    // The URL to follow after a redirect: an object-storage image keeps its query when the
    // target has none: all of it within the same storage service (the same host, or an origin
    // the object-storage test accepts), only the image parameters ("resize", "k5_") elsewhere.
    static std::string redirectTarget(const std::string& originalUrl, const std::string& redirectUrl);
    // The object-storage image test of the UI kit, installed by it; by default a URL carrying "vlt=1".
    static void setObjectStorageImageTest(std::function<bool(const std::string&)> test);
    static std::function<bool(const std::string&)> objectStorageImageTest();

    const pf::Ref<ZVHTTPDownload>& download() const { return download_; }
    void setDownload(pf::Ref<ZVHTTPDownload> download) { download_ = std::move(download); }

private:
    pf::Ref<ZVHTTPDownload> download_;
};
