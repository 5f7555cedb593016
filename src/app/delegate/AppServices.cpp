#include "app/delegate/AppServices.h"

#include "Quantaflow/DATracker.h"
#include "ZVKits/ZVHTTPEngine/ZVHTTPCacheManager.h"
#include "ZVKits/ZVTask/ZVTaskEngine.h"
#include "api/AlertPresenter.h"
#include "api/DataEngine.h"
#include "api/HTTPDownloadTask.h"
#include "api/SendInfoTask.h"
#include "api/ShareLibraryServices.h"
#include "app/JovaCacheManager.h"
#include "app/JovaCacheStatusBar.h"
#include "app/screens/JVViewControllerSwitch.h"
#include "ZVKits/ZVFoundation/ZVUserDefaults.h"
#include "compose/DraftManager.h"
#include "compose/JVImageProcess.h"
#include "compose/SendInfosManager.h"
#include "compose/SendStatusBanner.h"
#include "media/AQRecorder.h"
#include "media/CaptureSampleSource.h"
#include "media/SoundPlayerManager.h"
#include "model/JVToolServices.h"
#include "people/JVDB_PrivateMessage.h"
#include "people/PrivateMessageLocal.h"
#include "people/SendPrivateMsgTask.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/ui/Application.h"
#include "pf/ui/Screen.h"
#include "share/OpenPlatform/Evernote/NoteServiceSession.h"
#include "share/OpenPlatform/OpenDataManager.h"
#include "share/OpenPlatform/OpenPlatformServices.h"
#include "share/ShareInstall.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "tools/JVToolManager.h"
#include "ui/CustomStatusBar.h"
#include "ui/DiskURLCache.h"
#include "ui/JVRouter.h"
#include "ui/JVSoundPlayer.h"
#include "ui/RichInfoTextMeasurer.h"
#include "ui/StringAdditions.h"
#include "ui/UIAlertPresenter.h"
#include "ui/WebImageCache.h"
#include "ui/WebImageManager.h"

bool AppAccountChangeServices::isSharePlatformAuthorized(int32_t platformId) {
    auto platform = OpenPlatformFactory::instance().getOpenPlatformInstance(platformId);
    return platform && platform->authorized();
}

void AppAccountChangeServices::handAccessTokenToSharePlatform(int32_t platformId, const std::string& tokenText) {
    if (auto platform = OpenPlatformFactory::instance().getOpenPlatformInstance(platformId))
        platform->OnAccessTokenRet(tokenText);
}

void AppAccountChangeServices::resetPrivateMessageStore() {
    // A fresh store of the current user; made once (asking for the shared one first would open
    // and check the same file twice when none was open), and opened on a worker: the account
    // change that asks for it is on the way to the home screen.
    JVDB_PrivateMessage::resetInBackground();
}

void AppAccountChangeServices::forgetSignIn(const std::string& userId) {
    // The URL cache follows the account signed in now before that account's cache folder goes.
    if (auto cache = std::dynamic_pointer_cast<DiskURLCache>(ZVHTTPCacheManager::sharedInstance().cache()))
        cache->reload();
    AccountChangeServices::invalidateAccount(userId);
    ZVUserDefaults::sharedInstance().clearDataWithUser(userId);
    NoteServiceSession::removeCredentialsOfUser(userId);
    OpenDataManager::forgetUser(userId);
}

void AppAccountChangeServices::invalidateAccount(const std::string& userId) {
    if (userId.empty()) return;
    // A refusal is no removal: the post on its way stops and waits, still a draft, with the
    // account's other posts until it signs in again; its drafts and letters stay where they are.
    SendInfosManager::sharedInstance()->holdInfosOfUser(userId);
    forgetSignIn(userId);
}

void AppAccountChangeServices::removeAccountData(const std::string& userId) {
    if (userId.empty()) return;
    // Its posts leave the send queue before its drafts folder goes, so that none of them fails
    // later and makes that folder again.
    SendInfosManager::sharedInstance()->removeInfosOfUser(userId);
    forgetSignIn(userId);
    JVDB_PrivateMessage::removeStoreOfUser(userId);
    DraftManager::removeAllDraftsForUserId(userId);
}

namespace {

// The tracker's background time is the application's: begun and ended on the main thread.
DATracker::BackgroundTaskHandlers applicationBackgroundTime() {
    DATracker::BackgroundTaskHandlers handlers;
    handlers.begin = [] {
        auto& app = pf::Application::sharedApplication();
        auto id = std::make_shared<pf::Application::BackgroundTaskIdentifier>(pf::Application::InvalidBackgroundTask);
        *id = app.beginBackgroundTask([id] {
            if (*id == pf::Application::InvalidBackgroundTask) return;
            pf::Application::sharedApplication().endBackgroundTask(*id);
            *id = pf::Application::InvalidBackgroundTask;
        });
        return uint64_t(*id);
    };
    handlers.end = [](uint64_t id) { pf::Application::sharedApplication().endBackgroundTask(id); };
    return handlers;
}

// The send queue's progress and results in the status-bar tip banner.
class StatusBarSendBanner : public SendStatusBanner {
public:
    void showWithText(const std::string& text) override { CustomStatusBar::statusBar()->showWithText(text); }
    void hide() override { CustomStatusBar::statusBar()->hide(); }
};

}  // namespace

void AppServices::install(std::function<void(int)> exitProcess) {
    AlertPresenter::setShared(std::make_shared<UIAlertPresenter>(std::move(exitProcess)));
    JVRouter::setShared(JVViewControllerSwitch::sharedInstance());
    // The share library behind the request hub, the messenger glue and the share screens.
    ShareLibraryServices::setShared(std::make_shared<OpenPlatformServices>());
    ShareInstall::install();
    SendInfoTask::setImagePreparer([](const ImageModel& picture, int32_t useType) {
        return JVImageProcess::sharedInstance().uploadImageDataWithModel(picture, useType);
    });
    SendInfosManager::sharedInstance()->setBanner(std::make_shared<StatusBarSendBanner>());
    DataEngine::setPrivateMessageSender(SendPrivateMsgTask::start);
    JovaActionOnLoginManager::setServices(std::make_shared<AppAccountChangeServices>());
    DATracker::sharedTracker()->setBackgroundTaskHandlers(applicationBackgroundTime());
    JVToolManager::installServices();
    JovaCacheStatusBar::setTipPresenter(CustomStatusBar::tipPresenter());
    RichInfoTextMeasurer::install();
    // The image loader over the one image cache, which the cache cleaning empties too.
    WebImageManager::setSharedManager(pf::make<WebImageManager>(WebImageCache::sharedImageCache()));
    JovaCacheManager::setImageCacheCleaner([] { WebImageCache::sharedImageCache()->cleanDisk(); });
    // The one sound player behind the UI kit's player, and the microphone behind the recorder.
    JVSoundPlayer::setShared(SoundPlayerManager::sharedInstance());
    CaptureSampleSource::install();
    // What the UI kit knows of object-storage pictures and of the screen, for the layers below.
    HTTPDownloadTask::setObjectStorageImageTest(Additions::isVLTImageUrl);
    PrivateMessageLocal::setObjectStorageTest(Additions::isVLTImageUrl);
    PrivateMessageLocal::setScreenScale(pf::Screen::main().scale());
}

std::vector<std::string> AppServices::unset() {
    std::vector<std::string> out;
    auto check = [&out](bool installed, const char* name) {
        if (!installed) out.emplace_back(name);
    };
    check(bool(std::dynamic_pointer_cast<UIAlertPresenter>(AlertPresenter::shared())), "AlertPresenter");
    check(bool(std::dynamic_pointer_cast<JVViewControllerSwitch>(JVRouter::shared())), "JVRouter");
    check(bool(std::dynamic_pointer_cast<OpenPlatformServices>(ShareLibraryServices::shared())),
          "ShareLibraryServices");
    check(SendInfoTask::hasInstalledImagePreparer(), "SendInfoTask image preparer");
    check(DataEngine::hasPrivateMessageSender(), "DataEngine private-message sender");
    check(bool(std::dynamic_pointer_cast<StatusBarSendBanner>(SendInfosManager::sharedInstance()->banner())),
          "SendInfosManager banner");
    check(bool(std::dynamic_pointer_cast<AppAccountChangeServices>(JovaActionOnLoginManager::services())),
          "AccountChangeServices");
    check(DATracker::sharedTracker()->hasBackgroundTaskHandlers(), "DATracker background handlers");
    auto cache = std::dynamic_pointer_cast<DiskURLCache>(ZVHTTPCacheManager::sharedInstance().cache());
    check(cache && cache->dataSource(), "DiskURLCache data source");
    check(bool(JVToolServices::current()), "JVToolServices");
    check(JovaCacheStatusBar::hasTipPresenter(), "JovaCacheStatusBar tip presenter");
    check(!std::dynamic_pointer_cast<const PlainInfoTextMeasurer>(InfoTextMeasurer::current()), "InfoTextMeasurer");
    check(JovaCacheManager::hasImageCacheCleaner(), "image-cache cleaner");
    check(bool(WebImageManager::sharedManager()), "image loader");
    check(bool(std::dynamic_pointer_cast<SoundPlayerManager>(JVSoundPlayer::shared())), "audio player");
    check(AQRecorder::hasDefaultInputFactory(), "recorder input");
    return out;
}
