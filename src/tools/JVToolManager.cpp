/*
 * Runs the download and installation of tool packages: a waiting queue and a downloading queue
 * feed at most kMaxConcurrentDownloads transfers, each finished package is checked and unpacked on
 * a background queue, and the result is written to the JVDB_Tool store. Requests come in through
 * downloadToolWithId or the upgrade path (upgradeTool, then a detail request, then
 * onToolDetailReturn), fills run on the manager's own download thread, and every phase is posted
 * as a notification on the main thread with the tool id as its object. An item waits under its
 * tool id until it starts and is keyed by its URL from then on, which is how transfer callbacks
 * and pauses find it. fillLock_ serialises fills and suspensions, transfersLock_ guards the
 * running transfers, and installLock_ keeps an unpack, the server-list merge and the upgrade
 * bookkeeping from interleaving. Network changes suspend the queue, resume it on Wi-Fi and ask
 * before it goes on over cellular.
 */
#include "tools/JVToolManager.h"

#include <algorithm>

#include "Quantaflow/JovaStatManager.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "ZVKits/ZVFoundation/ZVVersionUtil.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "api/AlertPresenter.h"
#include "api/ApiConfiguration.h"
#include "api/ApiServices.h"
#include "api/DataEngine.h"
#include "api/JVUtil.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Url.h"
#include "model/JVToolServices.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/runtime/Notification.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/Reachability.h"
#include "pf/runtime/Thread.h"
#include "tools/JVDB_Tool.h"
#include "tools/ZVZipFilePackage.h"
#include "tools/ZipArchive.h"
#include "ui/ImageServiceConfiguration.h"
#include "ui/StringAdditions.h"

namespace {

// Guards only the creation and release of the shared manager, not the manager's work.
std::mutex& sharedLock() {
    static std::mutex lock;
    return lock;
}

// The reference is allocated on the heap and never freed, so no static destructor tears the
// manager down at exit.
pf::Ref<JVToolManager>& sharedManager() {
    static pf::Ref<JVToolManager>& manager = *new pf::Ref<JVToolManager>();  // its thread may outlive main
    return manager;
}

// What a tool model asks of this subsystem: state writes to the store, the end of an upgrade.
class ToolServices : public JVToolServices {
public:
    void updateLocalToolState(const std::string& toolId, int32_t state) override {
        JVDB_Tool::instance()->updateLocalToolState(toolId, state);
    }
    void upgradeDidFinish(const pf::Ref<JVTool>& tool) override { JVToolManager::instance()->upgradeDidFinish(tool); }
    // Each call reaches the shared manager through instance(), which builds a new one if it was
    // released.
    bool isDirExistForUrlFile(const std::string& actUrl, const std::string& toolId) override {
        return JVToolManager::instance()->isDirExistForUrlFile(actUrl, toolId);
    }
};

// "a.tkset" passes; "a.tkset.zip", a name without a dot, and "a.tkset?x=1" (its last dot precedes
// "tkset?x=1") fail. The comparison is case-sensitive.
bool hasPackageSuffix(const std::string& url) {
    auto dot = url.rfind('.');
    return dot != std::string::npos && url.compare(dot + 1, std::string::npos, "tkset") == 0;
}

bool isHttps(const std::string& url) { return url.rfind("https://", 0) == 0; }

// A suspended item waits under its URL; one waiting after a request waits under its tool id,
// which can never be a URL (it must be a safe path component).
bool isSuspended(const JVToolQueueItem& item) { return item.queueId() == item.urlString(); }

// "a/b/c.zip" gives "c.zip"; a path without a slash is returned whole.
std::string lastPathComponent(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The hosts of the object-storage image service: its storage origin and its image origin.
bool isStorageServiceHost(const std::string& host) {
    // An empty host never matches, even when a configured origin has no host either.
    return !host.empty() && (pf::Url(ObjectStorageImageHost()).host() == host || pf::Url(ImageHost()).host() == host);
}

}  // namespace

// Creation happens once under sharedLock: initilize starts the thread, the queues and the network
// observer, then the tool services are installed so tool models can reach the store and this
// manager. Later calls return the same manager until releaseInstance.
pf::Ref<JVToolManager> JVToolManager::instance() {
    std::lock_guard guard(sharedLock());
    auto& manager = sharedManager();
    if (!manager) {
        manager = pf::make<JVToolManager>();
        manager->initilize();
        installServices();
    }
    return manager;
}

void JVToolManager::installServices() { JVToolServices::install(std::make_shared<ToolServices>()); }

// The reference is moved out under the lock, so the next instance() builds a fresh manager while
// this one is torn down outside the lock: queues emptied, the network observer dropped, then the
// download thread cancelled and joined.
void JVToolManager::releaseInstance() {
    pf::Ref<JVToolManager> manager;
    {
        std::lock_guard guard(sharedLock());
        manager = std::move(sharedManager());
    }
    if (!manager) return;
    manager->clearDownloadQueue();
    manager->lifetime_.clear();
    if (manager->thread_) {
        manager->thread_->cancel();
        manager->thread_->join();
    }
}

// Default hooks: tool details come from the current data engine, upgrades are logged to
// statistics, and the cellular prompt is a two-button alert that hands the clicked index back.
// Each hook is checked for emptiness before use.
JVToolManager::JVToolManager() {
    detailRequester_ = [](const std::string& toolId, pf::Action observer, pf::Value context) {
        ApiServices::currentDataEngine().requestToolDetail(toolId, observer, context);
    };
    upgradeRecorder_ = [](const std::string& toolId, const std::string& toolName) {
        JovaStatManager::sharedInstance().logToolUpgrade(toolId, toolName);
    };
    promptPresenter_ = [](std::function<void(int)> clicked) {
        if (auto presenter = AlertPresenter::shared()) {
            presenter->showAlert(kCellularPromptTitle, "", "取消", {"继续下载"}, std::move(clicked));
        }
    };
}

JVToolManager::~JVToolManager() = default;

void JVToolManager::initilize() {
    // The thread is started only once, so a repeated initilize keeps the running one.
    if (!thread_) thread_ = pf::Thread::start("ZVDownload", 0.6);
    queueWait_->initializeQueue();
    queueDownloading_->initializeQueue();
    // Weak: a change may be posted on another thread while the manager is being let go.
    pf::Weak<JVToolManager> weak = self<JVToolManager>();
    lifetime_.observe(pf::NetworkStatusChangedNotification, {}, [weak](const pf::Notification& notification) {
        if (auto manager = weak.lock()) manager->reachabilityDidChange(notification);
    });
    pf::Reachability::shared().startMonitoring();
}

// ---------------------------------------------------------------------------------------------
// Download side

void JVToolManager::requestFill() {
    // A fill runs on the download thread when there is one, so fills asked for from any thread run
    // one after another there; without a thread it runs on the caller. The weak capture lets a
    // released manager skip the fill.
    pf::Weak<JVToolManager> weak = self<JVToolManager>();
    auto fill = [weak] {
        if (auto manager = weak.lock()) manager->downloadNext();
    };
    if (thread_) {
        thread_->perform(fill);
    } else {
        fill();
    }
}

// The phase and the item are added to this copy of extra, so keys the caller adds (percent, unzip)
// travel with them to the main thread.
void JVToolManager::report(const std::string& phase, const pf::Ref<JVToolQueueItem>& item, pf::Dictionary extra) {
    extra.set("result", phase);
    extra.set("item", pf::Value(item));
    notifyDownloadStateOnMain(extra);
}

void JVToolManager::downloadToolWithId(const std::string& toolId, const std::string& url) {
    // Asked for by the user (on the cellular network after the tool's own prompt): the queue goes on.
    heldByNetwork_ = false;
    // A suspended item waits under its URL, so both keys of the waiting queue are asked.
    if (queueWait_->findItemWithQueueId(toolId) || queueWait_->findItemWithQueueId(url) ||
        queueDownloading_->findItemWithQueueId(url)) {
        // A repeat still gets a fill, since the network hold was just lifted.
        ZVLogInfo("has a repeat download item");
        requestFill();
        return;
    }
    // A new item waits under its tool id; downloadNext switches it to its URL when it starts.
    auto item = pf::make<JVToolQueueItem>();
    item->setUniqueId(toolId);
    item->setUrlString(url);
    item->setQueueId(toolId);
    // The start is reported before any check, so a refused URL is heard as a start followed by a
    // fail.
    report(kKeyOfDownloadStart, item);

    if (!hasPackageSuffix(url)) {
        report(kKeyOfDownloadFail, item);
        ZVLogError("下载的文件后缀不符: %s", url.c_str());
        return;
    }
    // packageFileOfTool is empty when the id fails isSafePathComponent, which is also why a
    // waiting tool id can never equal a URL.
    if (!isHttps(url) || !packageFileOfTool(toolId)) {
        report(kKeyOfDownloadFail, item);
        ZVLogError("refusing tool package %s from %s", toolId.c_str(), url.c_str());
        return;
    }
    ZVLogInfo("add to download %s url %s", toolId.c_str(), url.c_str());
    queueWait_->enqueueItem(item);
    requestFill();
}

// Under fillLock_, moves items from waiting to downloading until kMaxConcurrentDownloads run or
// nothing waits: with a limit of 2 and one running, one item starts. Nothing starts while the
// network holds the queue.
void JVToolManager::downloadNext() {
    std::lock_guard guard(fillLock_);
    if (heldByNetwork_) return;
    while (queueDownloading_->queueCount() < size_t(kMaxConcurrentDownloads)) {
        auto item = queueWait_->dequeueItem();
        if (!item) break;
        // A suspended item's tool was told it paused; it hears the start again, so its icon
        // shows the download running instead of a pause that is over.
        if (isSuspended(*item)) report(kKeyOfDownloadStart, item);
        // From here on the item is keyed by its URL, the only thing the transfer callbacks know it
        // by.
        item->setQueueId(item->urlString());
        queueDownloading_->enqueueItem(item);
        startDownloadItem(item);
    }
}

void JVToolManager::startDownloadItem(const pf::Ref<JVToolQueueItem>& item) {
    pf::Error error;
    auto destination = packageFileOfTool(item->uniqueId());
    // Nothing is retried: the slot is freed and a fail reported, and the loop in downloadNext, the
    // only caller, goes on to the next waiting item.
    if (!destination || !pf::FileManager::createDirectory(dirOfDownload(), true, &error)) {
        // Free the slot and say so, so that the queue keeps moving.
        ZVLogInfo("can't create the download folder: %s", error.localizedDescription().c_str());
        queueDownloading_->removeItemWithQueueId(item->queueId());
        report(kKeyOfDownloadFail, item);
        return;
    }
    ZVLogInfo("start download %s url %s", item->uniqueId().c_str(), item->urlString().c_str());
    // Recorded so unzipItem can find the package by its last path component.
    item->setDownloadFilePath(*destination);
    auto download = pf::make<ZVHTTPDownload>();
    download->setDestinationFilePath(*destination);
    download->setUrl(item->urlString());
    download->setDelegate(pf::Weak<ZVHTTPDownloadDelegate>(self<JVToolManager>()));
    {
        std::lock_guard transfers(transfersLock_);
        transfers_.push_back(
            {download, pf::RunLoop::currentShared()});  // before start: a file already there finishes inside start
    }
    download->start();
}

// Matches by object identity; a download not in the list changes nothing.
void JVToolManager::takeTransfer(const ZVHTTPDownload& download) {
    std::lock_guard transfers(transfersLock_);
    auto it =
        std::find_if(transfers_.begin(), transfers_.end(), [&](auto& t) { return t.download.get() == &download; });
    if (it != transfers_.end()) transfers_.erase(it);
}

// Cancels on the run loop the download was started from and blocks until that is done; with no
// loop, or when already on it, it cancels directly, which also keeps the call from waiting on
// itself.
void JVToolManager::cancelAndWait(const Transfer& transfer) {
    if (!transfer.loop || transfer.loop->isCurrent()) {
        transfer.download->cancel();
    } else {
        auto download = transfer.download;
        transfer.loop->performAndWait([download] { download->cancel(); });
    }
}

// Counts transfers started and not yet finished, failed or paused.
size_t JVToolManager::runningTransferCount() const {
    std::lock_guard transfers(transfersLock_);
    return transfers_.size();
}

void JVToolManager::downloadDidReceiveBytes(ZVHTTPDownload& download, int64_t received, int64_t expected) {
    auto item = queueDownloading_->findItemWithQueueId(download.url());
    if (!item) return;
    pf::Dictionary extra;
    // An unknown length gives no finite fraction: the ring stays where it is at 0.
    extra.set("percent", expected > 0 ? std::clamp(double(received) / double(expected), 0.0, 1.0) : 0.0);
    report(kKeyOfDownloadProgress, item, extra);
}

// Finds the item before freeing its slot, drops the transfer, and hands the unpack to a background
// queue that holds a strong reference, so the unpack outlives a release. The next fill starts at
// once on the callback's thread.
void JVToolManager::downloadDidFinish(ZVHTTPDownload& download, const std::string&) {
    const std::string url = download.url();
    auto item = queueDownloading_->findItemWithQueueId(url);
    takeTransfer(download);
    queueDownloading_->removeItemWithQueueId(url);
    if (!item) {
        ZVLogEmergency("找不到下载对应的item");
        return;
    }
    report(kKeyOfDownloadUnzip, item);
    auto manager = self<JVToolManager>();
    pf::DispatchQueue::global(pf::DispatchQueue::Priority::Default).async([manager, item] {
        manager->unzipItem(item);
    });
    downloadNext();
}

// Frees the slot whether or not the item is still known; only a known item hears the fail.
void JVToolManager::downloadDidFail(ZVHTTPDownload& download, const pf::Error& error) {
    ZVLogInfo("download error %s", error.localizedDescription().c_str());
    const std::string url = download.url();
    takeTransfer(download);
    auto item = queueDownloading_->findItemWithQueueId(url);
    queueDownloading_->removeItemWithQueueId(url);
    if (item) report(kKeyOfDownloadFail, item);
    downloadNext();
}

std::optional<std::string> JVToolManager::downloadRedirect(ZVHTTPDownload&, const std::string& originalUrl,
                                                           const std::string& redirectUrl) {
    // An empty target yields no address; any other goes through the query rules of
    // packageRedirectTarget.
    if (redirectUrl.empty()) return std::nullopt;
    return packageRedirectTarget(originalUrl, redirectUrl);
}

// An original carrying the query x=1, redirected within the service to a target without '?',
// yields the target plus "?x=1". The redirect is returned unchanged when the original is not from
// the storage service, the target host is empty or outside the service, the target has its own
// query, or the original has no query or ends in '?'.
std::string JVToolManager::packageRedirectTarget(const std::string& originalUrl, const std::string& redirectUrl) {
    // The storage service may send a package on to an address without the query it was asked
    // with, and still need that query there. It goes along only within the service.
    const pf::Url original(originalUrl), target(redirectUrl);
    const bool fromStorage = Additions::isVLTImageUrl(originalUrl) || isStorageServiceHost(original.host());
    const bool sameService =
        !target.host().empty() && (target.host() == original.host() || isStorageServiceHost(target.host()));
    const size_t mark = originalUrl.find('?');
    if (!fromStorage || !sameService || redirectUrl.find('?') != std::string::npos || mark == std::string::npos ||
        mark + 1 == originalUrl.size())
        return redirectUrl;
    return redirectUrl + "?" + originalUrl.substr(mark + 1);
}

// Looks first for a running download under the tool's URL, then for a waiting item under the tool
// id or the URL; the first waiting match is removed, reported as paused and ends the search. The
// error is logged only when neither was found.
void JVToolManager::pauseDownloadTool(const pf::Ref<JVTool>& tool) {
    if (!tool) return;
    bool found = false;
    if (queueDownloading_->findItemWithQueueId(tool->actUrl())) {
        ZVLogInfo("find an downloading item , remove");
        pauseDownloadWithToolUrl(tool->actUrl(), false);
        found = true;
    }
    // A download the network suspended waits under its URL; pausing it keeps it from resuming
    // with the network.
    for (const std::string& key : {tool->toolId(), tool->actUrl()}) {
        // An empty key is skipped, so an empty id or URL matches nothing.
        auto waiting = key.empty() ? nullptr : queueWait_->findItemWithQueueId(key);
        if (!waiting) continue;
        ZVLogInfo("find a wait item, remove from queue");
        queueWait_->removeItemWithQueueId(key);
        report(kKeyOfDownloadPause, waiting);
        return;
    }
    if (!found) ZVLogError("Can't find a tool to pause *******************");
}

// With pauseAll set the caller is suspending everything, so no refill follows.
void JVToolManager::pauseDownloadWithToolUrl(const std::string& url, bool pauseAll) {
    if (url.empty()) {
        ZVLogError("找不到正在下载的tool 的url");
        return;
    }
    Transfer transfer;
    {
        std::lock_guard transfers(transfersLock_);
        auto it = std::find_if(transfers_.begin(), transfers_.end(), [&](auto& t) { return t.download->url() == url; });
        // Without a running transfer for the URL the call returns here and the downloading queue
        // is left as it is.
        if (it == transfers_.end()) return;
        transfer = *it;
        transfers_.erase(it);
    }
    // Saves the section progress, so a later download resumes; no lock is held while waiting.
    cancelAndWait(transfer);
    // The slot is freed only after the cancel has finished; when the item is already gone only the
    // log runs, with an empty id.
    auto item = queueDownloading_->findItemWithQueueId(url);
    ZVLogInfo("remove download %s url %s", item ? item->uniqueId().c_str() : "", url.c_str());
    if (item) report(kKeyOfDownloadPause, item);
    queueDownloading_->removeItemWithQueueId(url);
    if (!pauseAll) downloadNext();
}

// Suspended items go to index 0 of the waiting queue keeping their URL as queue id, which
// isSuspended reads as suspended, so downloadNext reports their start again when they resume.
void JVToolManager::pauseTheQueue() {
    // Taken under the fill lock, so no item is caught between its slot and its transfer.
    std::vector<pf::Ref<JVToolQueueItem>> suspended;
    {
        std::lock_guard guard(fillLock_);
        while (auto item = queueDownloading_->dequeueItem()) {
            queueWait_->enqueueItem(item, 0);
            suspended.push_back(item);
        }
    }
    // Each tool hears the pause, so its icon shows a paused download that a tap resumes, not a
    // frozen ring that a tap cannot pause.
    for (const auto& item : suspended) {
        // Their slots are already empty, so this call only cancels the transfer and reports
        // nothing; the report below covers each item once.
        pauseDownloadWithToolUrl(item->urlString(), true);
        report(kKeyOfDownloadPause, item);
    }
}

// Lifts the hold and fills; the second call finds nothing to do when the first filled every slot
// or emptied the waiting queue.
void JVToolManager::resumeTheQueue() {
    heldByNetwork_ = false;
    downloadNext();
    downloadNext();
}

// Running downloads are cancelled and moved to waiting, then every waiting item is dropped; their
// tools hear a pause but no fail.
void JVToolManager::clearDownloadQueue() {
    pauseTheQueue();
    queueWait_->removeAllItem();
}

void JVToolManager::reachabilityDidChange(const pf::Notification&) {
    auto status = pf::Reachability::shared().currentStatus();
    // No network and cellular both hold and suspend the queue; Wi-Fi lifts the hold; any other
    // status changes nothing.
    if (status == pf::Reachability::NotReachable) {
        heldByNetwork_ = true;
        pauseTheQueue();
    } else if (status == pf::Reachability::ReachableViaWiFi) {
        // What the network suspended goes on once it costs nothing, on the download thread as
        // after a request.
        heldByNetwork_ = false;
        requestFill();
    } else if (status == pf::Reachability::ReachableViaWWAN) {
        heldByNetwork_ = true;
        pauseTheQueue();
        pf::Weak<JVToolManager> weak = self<JVToolManager>();
        auto prompt = [weak] {
            auto manager = weak.lock();
            // The prompt is shown only from the main thread; a manager released meanwhile shows
            // none.
            if (!manager || !manager->promptPresenter_) return;
            manager->promptPresenter_([weak](int index) {
                if (auto m = weak.lock()) m->alertViewClickedButtonAtIndex(index);
            });
        };
        if (pf::Thread::isMainThread()) {
            prompt();
        } else {
            pf::DispatchQueue::main().async(prompt);
        }
    }
}

// Any button but index 0 lifts the hold and fills; index 0 leaves the queue held until the next
// network change or a new request.
void JVToolManager::alertViewClickedButtonAtIndex(int buttonIndex) {
    if (buttonIndex != 0) resumeTheQueue();
}

// The dictionary is captured by value and the manager kept alive until the main queue posts it.
void JVToolManager::notifyDownloadStateOnMain(const pf::Dictionary& userInfo) {
    auto manager = self<JVToolManager>();
    pf::DispatchQueue::main().async([manager, userInfo] { manager->doNoticeThing(userInfo); });
}

void JVToolManager::doNoticeThing(const pf::Dictionary& userInfo) {
    const std::string phase = userInfo["result"].stringValue();
    std::string object;
    // Upgrade phases carry the tool under "tool", the rest carry the queue item; either way the
    // notification's object is the tool id, empty when neither is present.
    if (phase.rfind("keyOfUpgrade", 0) == 0) {
        if (auto tool = userInfo["tool"].as<JVTool>()) object = tool->toolId();
    } else if (auto item = userInfo["item"].as<JVToolQueueItem>()) {
        object = item->uniqueId();
    }
    pf::NotificationCenter::defaultCenter().post(JVTool::kDownloadToolItemNotification, pf::Value(object), userInfo);
}

// ---------------------------------------------------------------------------------------------
// Installation side

std::string JVToolManager::rootDir() { return pf::joinPath(ZVSandbox::appSupportPath(), "qinfuzaotools"); }

// The download folder sits inside rootDir and holds one package file per tool.
std::string JVToolManager::dirOfDownload() const { return pf::joinPath(rootDir(), "download"); }

// The MD5 of the URL followed by the tool id, so a new package URL gets a new folder and two tools
// sharing a URL get separate ones; empty when safePathComponent refuses the name.
std::optional<std::string> JVToolManager::dirNameOfUrl(const std::string& url, const std::string& toolId) const {
    return pf::safePathComponent(JVUtil::md5OfString(url) + toolId);
}

// Empty when the URL or the id is empty or no folder name can be made.
std::optional<std::string> JVToolManager::fullPathOfUrl(const std::string& url, const std::string& toolId) const {
    if (url.empty() || toolId.empty()) {
        ZVLogEmergency("full Path url error");
        return std::nullopt;
    }
    auto name = dirNameOfUrl(url, toolId);
    if (!name) return std::nullopt;
    return rootDir() + "/" + *name;
}

bool JVToolManager::isDirExistForUrlFile(const std::string& url, const std::string& toolId) const {
    auto path = fullPathOfUrl(url, toolId);
    return path && pf::FileManager::exists(*path);
}

// "<id>.zip" in the download folder, only for an id passing isSafePathComponent.
std::optional<std::string> JVToolManager::packageFileOfTool(const std::string& toolId) const {
    if (!pf::isSafePathComponent(toolId)) return std::nullopt;
    auto name = pf::safePathComponent(toolId + ".zip");
    if (!name) return std::nullopt;
    return dirOfDownload() + "/" + *name;
}

// A file at the final package path means the download completed but is not unpacked yet, counted
// as 0.9; otherwise the partial download is scaled into 0 to 0.9, so half a download reads 0.45.
float JVToolManager::getToolDownProgress(const std::string& toolId) const {
    auto file = packageFileOfTool(toolId);
    if (!file) return 0;
    if (pf::FileManager::exists(*file)) return 0.9f;
    return 0.9f * ZVHTTPDownload::downloadProgressWithFilePath(*file);
}

// False when the path is missing as well as when removal fails.
bool JVToolManager::deletePath(const std::string& path) {
    return pf::FileManager::exists(path) && pf::FileManager::remove(path);
}

bool JVToolManager::extractingArchive(const std::string& fileName, const std::string& dstFile) {
    return unpackPackage(fileName, dstFile, true);
}

// Both names must pass isSafePathComponent. A package lacking the k5toolpackage entry or
// index.html is deleted and refused before anything is unpacked.
bool JVToolManager::unpackPackage(const std::string& fileName, const std::string& dstFile, bool deleteWhenUnpacked) {
    if (!pf::isSafePathComponent(fileName) || !pf::isSafePathComponent(dstFile)) return false;
    const std::string package = dirOfDownload() + "/" + fileName;
    const char* problem = nullptr;
    if (!ZVZipFilePackage::locateFileInZip(package, "k5toolpackage")) {
        problem = "%s is an invalid TKSET pack";
    } else if (!ZVZipFilePackage::locateFileInZip(package, "index.html")) {
        problem = "%s is not a complete TKSET file";
    }
    if (problem) {
        ZVLogInfo(problem, package.c_str());
        ZVLogInfo("删除invalid下载的文件,%s", package.c_str());
        pf::FileManager::remove(package);
        return false;
    }
    ZipArchive archive;
    // Unpacks into rootDir/dstFile; the archive is closed whether the open or the unpack failed.
    bool ok = archive.unzipOpenFile(package) && archive.unzipFileTo(rootDir() + "/" + dstFile);
    if (!ok) ZVLogInfo("解压失败");
    archive.unzipCloseFile();
    // A failed unpack always deletes the package, so the next attempt downloads it afresh; a
    // successful one keeps it unless asked to delete.
    if (!ok || deleteWhenUnpacked) {
        ZVLogInfo("删除下载的文件,%s", package.c_str());
        pf::FileManager::remove(package);
    }
    return ok;
}

// Runs on a background queue after a download finishes; it only reads the item and reports through
// the main thread.
void JVToolManager::unzipItem(const pf::Ref<JVToolQueueItem>& item) {
    const std::string toolId = item->uniqueId();
    const std::string fileName = lastPathComponent(item->downloadFilePath());
    auto dirName = dirNameOfUrl(item->urlString(), toolId);
    bool ok = false;
    installStep(InstallStep::UnpackWillLock, toolId);
    {
        // A merge waits for the whole unpack, and an unpack started during a merge sees its rows.
        std::lock_guard install(installLock_);
        auto store = JVDB_Tool::instance();
        // Without a row nothing could find the folder: the package waits for a later attempt.
        if (!dirName || !store->getLocalTool(toolId)) {
            ZVLogInfo("no local record of tool %s, the package is kept", toolId.c_str());
        } else if (unpackPackage(fileName, *dirName, false)) {
            installStep(InstallStep::UnpackUnpacked, toolId);
            // The row is read again after the unpack, since the first read only proved it existed;
            // if it has gone, the new folder is removed because no row points at it.
            if (auto row = store->getLocalTool(toolId)) {
                ok = recordInstalled(row, *dirName);
            } else {
                ZVLogInfo("download and extract finish, but local record missed!");
                pf::Error error;
                if (!pf::FileManager::remove(rootDir() + "/" + *dirName, &error)) {
                    ZVLogError("delete file error %s", error.localizedDescription().c_str());
                }
            }
            if (ok) {
                const std::string package = dirOfDownload() + "/" + fileName;
                ZVLogInfo("删除下载的文件,%s", package.c_str());
                pf::FileManager::remove(package);
            }
        }
    }
    // Reported with unzip set: done only when the row was written, fail for a missing row, a
    // refused package or a failed write.
    pf::Dictionary extra;
    extra.set("unzip", true);
    report(ok ? kKeyOfDownloadDone : kKeyOfDownloadFail, item, extra);
}

bool JVToolManager::recordInstalled(const pf::Ref<JVLocalToolRecord>& row, const std::string& dirName) {
    // The previous folder is removed only when it differs from the new one and passes
    // isSafePathComponent; a removal error is logged and the install goes on.
    if (!row->path().empty() && row->path() != dirName && pf::isSafePathComponent(row->path())) {
        pf::Error error;
        const std::string old = rootDir() + "/" + row->path();
        if (pf::FileManager::exists(old) && !pf::FileManager::remove(old, &error)) {
            ZVLogError("删除旧版的目录出错 %s", error.localizedDescription().c_str());
        } else {
            ZVLogDebug("delete previous dir %s", old.c_str());
        }
    }
    row->setPath(dirName);
    // Folder, version and state in one write: a merge never sees the folder without the rest.
    if (auto tool = row->tool()) {
        row->setVersion(tool->version());
        tool->setLocalToolStateNoUpdateDB(JVTool::kToolReady);
    }
    // Answers the store's result; the in-memory row and tool are changed even when the write
    // fails.
    return JVDB_Tool::instance()->insertToolRecord({row});
}

// Reads the rows in stored order. A download or upgrade left unfinished by an earlier run becomes
// kToolDownloadWaiting or kToolUpgradeWaiting, and the progress comes from any partial package
// file, 0 when the id has no package path.
std::vector<pf::Ref<JVTool>> JVToolManager::getLocalToolList() {
    std::vector<pf::Ref<JVTool>> tools;
    for (const auto& row : JVDB_Tool::instance()->getOrderToolArray()) {
        auto tool = row->tool();
        if (!tool) continue;
        switch (tool->localToolState()) {
            case JVTool::kToolDownloading:
            case JVTool::kToolDownloadPaused:
            case JVTool::kToolDownloadFailed:
            case JVTool::kToolInterrupted: tool->setLocalToolState(JVTool::kToolDownloadWaiting); break;
            case JVTool::kToolUpgrading:
            case JVTool::kToolUpgradePaused:
            case JVTool::kToolUpgradeFailed: tool->setLocalToolState(JVTool::kToolUpgradeWaiting); break;
            default: break;
        }
        auto file = packageFileOfTool(tool->toolId());
        tool->setProgress(file ? ZVHTTPDownload::downloadProgressWithFilePath(*file) : 0.0f);
        tools.push_back(tool);
    }
    return tools;
}

// Merges the server's list into the store under installLock_: each listed tool takes its position
// as order, offline tools go to offlines and keep no row, tools with a version beyond any known go
// to needUpdates unless their stored state was kToolReady, and the whole table is replaced at the
// end. States are set without store writes; the replace writes them with the rows.
std::vector<pf::Ref<JVTool>> JVToolManager::compareWithLocalToolList(const std::vector<pf::Ref<JVTool>>& serverTools,
                                                                     std::vector<pf::Ref<JVTool>>& offlines,
                                                                     std::vector<pf::Ref<JVTool>>& needUpdates) {
    offlines.clear();
    needUpdates.clear();
    installStep(InstallStep::MergeWillLock, "");
    // Queued behind a running unpack, which may be filling a folder this merge would judge.
    std::lock_guard install(installLock_);
    auto store = JVDB_Tool::instance();
    auto local = store->getLocalToolListOfCurrentUser();
    installStep(InstallStep::MergeReadStore, "");
    JVDB_Tool::RecordArray rows;
    std::vector<pf::Ref<JVTool>> answer;
    auto removeFolder = [&](const std::string& url, const std::string& id) {
        if (auto path = fullPathOfUrl(url, id)) deletePath(*path);
    };

    int32_t index = 0;
    for (const auto& t : serverTools) {
        const int32_t i = index++;
        // Null entries and empty ids are skipped but still use up a position.
        if (!t || t->toolId().empty()) continue;
        const std::string id = t->toolId();
        auto found = local.find(id);
        pf::Ref<JVLocalToolRecord> r = found == local.end() ? nullptr : found->second;
        const bool isPackage = t->type() == 2;

        if (t->offline()) {
            offlines.push_back(t);
            // An offline tool is never added to rows, so the final replace drops its row; its
            // folder is removed here.
            if (r) removeFolder(t->actUrl(), id);
        } else if (r) {
            // A row without an archived tool counts as waiting.
            const int32_t storedState = r->tool() ? r->tool()->localToolState() : JVTool::kToolDownloadWaiting;
            bool checkProgress = false;
            if (!isPackage) {
                t->setLocalToolStateNoUpdateDB(JVTool::kToolReady);
            } else if (ZVVersionUtil::compare(r->version(), t->version()) >= 0) {
                checkProgress = true;
                if (isDirExistForUrlFile(t->actUrl(), id)) {
                    // Only a folder whose row says ready counts as installed; a folder left by an
                    // unfinished install is removed and the tool waits to download again.
                    if (storedState == JVTool::kToolReady) {
                        r->setPath(dirNameOfUrl(t->actUrl(), id).value_or(""));
                        checkProgress = false;
                    } else {
                        removeFolder(t->actUrl(), id);
                        t->setLocalToolStateNoUpdateDB(JVTool::kToolDownloadWaiting);
                    }
                } else {
                    t->setLocalToolStateNoUpdateDB(JVTool::kToolDownloadWaiting);
                }
            } else if (r->tool() && ZVVersionUtil::compare(r->tool()->version(), t->version()) >= 0) {
                // The newer version is the one already known: the upgrade is pending.
                t->setHasNewVersion(getToolDownProgress(id) <= 0);
                // With no partial package hasNewVersion is set and the tool stays ready; with one
                // at 0.45, hasNewVersion stays false and the check below sets kToolDownloadPaused.
                t->setLocalToolStateNoUpdateDB(JVTool::kToolReady);
                checkProgress = true;
            } else {
                // A version newer than any known: an unfinished download is of an older package.
                t->setHasNewVersion(true);
                if (storedState != JVTool::kToolReady) needUpdates.push_back(t);
                // Running downloads of the older package are stopped through their URL queue id.
                for (const auto& item : queueDownloading_->array()) {
                    if (item->uniqueId() == id) pauseDownloadWithToolUrl(item->queueId(), false);
                }
                // Every file in the download folder whose name begins with "<id>.zip" is deleted,
                // the package itself included.
                if (auto file = packageFileOfTool(id)) {
                    const std::string prefix = lastPathComponent(*file);
                    if (auto names = pf::FileManager::contentsOfDirectory(dirOfDownload())) {
                        for (const auto& name : *names) {
                            if (name.rfind(prefix, 0) == 0) pf::FileManager::remove(dirOfDownload() + "/" + name);
                        }
                    }
                }
                t->setLocalToolStateNoUpdateDB(JVTool::kToolReady);
            }
            // A partial package makes the tool paused instead of waiting, as an upgrade when
            // hasNewVersion is set.
            if (checkProgress) {
                t->setProgress(getToolDownProgress(id));
                if (t->progress() > 0) {
                    t->setLocalToolStateNoUpdateDB(t->hasNewVersion() ? JVTool::kToolUpgradePaused
                                                                      : JVTool::kToolDownloadPaused);
                }
            }
            // The row takes the server's tool object, so the replace stores its new state and
            // fields.
            r->setTool(t);
            answer.push_back(t);
            r->setOrder(i);
            rows.push_back(r);
        } else {
            auto row = JVLocalToolRecord::initWithJVTool(t);
            if (!isPackage) {
                t->setLocalToolStateNoUpdateDB(JVTool::kToolReady);
            } else if (isDirExistForUrlFile(t->actUrl(), id)) {
                row->setPath(dirNameOfUrl(t->actUrl(), id).value_or(""));
            } else {
                t->setLocalToolStateNoUpdateDB(JVTool::kToolDownloadWaiting);
            }
            answer.push_back(t);
            row->setOrder(i);
            rows.push_back(row);
        }
        // After the loop, local holds only the stored tools the server did not list.
        local.erase(id);
    }

    // Tools the server no longer lists lose their package folder with their row.
    for (const auto& [id, row] : local) {
        // Only type 2 tools lose a folder here; every unlisted row goes with the replace.
        if (row->tool() && row->tool()->type() == 2) removeFolder(row->tool()->actUrl(), id);
    }
    // A server list given twice with the same id keeps the last position.
    JVDB_Tool::RecordArray unique;
    // Walks the rows from the end keeping the first copy of each id: ids A, B, A give rows A(0),
    // B(1), A(2) and unique A(2), B(1).
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (std::none_of(unique.begin(), unique.end(), [&](auto& u) { return u->toolId() == (*it)->toolId(); })) {
            unique.push_back(*it);
        }
    }
    // The store's answer is not checked, and answer still lists any duplicate ids in server order.
    store->replaceAllToolRecord(unique);
    return answer;
}

// Logs the upgrade, then asks for the tool's detail with the tool as context; onToolDetailReturn
// continues when it arrives. A missing hook skips its step.
void JVToolManager::upgradeTool(const pf::Ref<JVTool>& tool) {
    if (!tool || tool->toolId().empty()) {
        ZVLogError("toolId 为空");
        return;
    }
    if (upgradeRecorder_) upgradeRecorder_(tool->toolId(), tool->name());
    if (detailRequester_) {
        detailRequester_(tool->toolId(), pf::Action(self<JVToolManager>(), &JVToolManager::onToolDetailReturn),
                         pf::Value(tool));
    }
}

void JVToolManager::onToolDetailReturn(pf::Ref<ZVTaskResult> result, pf::Value context) {
    auto tool = context.as<JVTool>();
    auto reportUpgrade = [&](const char* phase, const pf::Ref<JVTool>& t) {
        pf::Dictionary info;
        info.set("result", phase);
        info.set("tool", pf::Value(t));
        notifyDownloadStateOnMain(info);
    };
    // Only a successful result whose data is a JVTool counts as detail.
    auto detail = result && result->isSuccess() ? result->data().as<JVTool>() : nullptr;
    pf::Ref<JVTool> stored;
    if (detail) {
        std::lock_guard install(installLock_);
        auto store = JVDB_Tool::instance();
        auto row = store->getLocalTool(detail->toolId());
        stored = row ? row->tool() : nullptr;
        if (stored) {
            // Versions order as dotted numbers: 1.10 is newer than 1.9.
            if (ZVVersionUtil::compare(detail->version(), row->version()) > 0) {
                if (!detail->version().empty()) stored->setVersion(detail->version());
                if (!detail->actUrl().empty()) stored->setActUrl(detail->actUrl());
                if (!detail->minClientVer().empty()) stored->setMinClientVer(detail->minClientVer());
                stored->setLoginType(detail->loginType());
                stored->setOffline(detail->offline());
                stored->setLocalToolStateNoUpdateDB(JVTool::kToolUpgradeWaiting);
            }
            store->insertToolRecord({row});
        }
    }
    if (!stored) {
        // No detail, or a tool the store no longer holds: nothing to upgrade.
        if (tool) reportUpgrade(kKeyOfUpgradeFail, tool);
        return;
    }
    // The download starts from the detail's URL even when its version was not newer;
    // downloadToolWithId only refills when that URL is already queued.
    reportUpgrade(kKeyOfUpgradeStart, stored);
    downloadToolWithId(detail->toolId(), detail->actUrl());
}

// Called through the tool services when a tool model's upgrade ends. Under installLock_ it records
// the folder made from the tool's URL as installed, with the version of the row's archived tool,
// or of the given tool when the row has none; without a row or a folder name nothing happens.
void JVToolManager::upgradeDidFinish(const pf::Ref<JVTool>& tool) {
    if (!tool) return;
    std::lock_guard install(installLock_);
    auto row = JVDB_Tool::instance()->getLocalTool(tool->toolId());
    auto name = dirNameOfUrl(tool->actUrl(), tool->toolId());
    if (!row || !name) return;
    if (!row->tool()) row->setVersion(tool->version());
    recordInstalled(row, *name);
}
