/*
 * Drives the launch screen. viewDidLoad starts a silent login through the shared LoginEngine and,
 * alongside it, the head-info request. Each result handler records its own end: loginFinished_ for
 * the login and a present headInfos_ for the request. Each handler calls finish only when the
 * other result has also ended, and finished_ lets finish report success once. A failed login with
 * no stored user ends the start through loadDidFail instead. Refused accounts are removed from the
 * stored list, and the head-info answer is archived in user defaults for later starts.
 */
#include "app/screens/JVLoadingViewController.h"

#include <random>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/AlertPresenter.h"
#include "api/ApiConfiguration.h"
#include "api/DataEngine.h"
#include "api/LoginEngine.h"
#include "api/RunInfo.h"
#include "app/JovaActionOnLoginManager.h"
#include "model/JVUser.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/KeyedArchiver.h"
#include "pf/foundation/KeyedUnarchiver.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/net/CookieStorage.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/ui/Screen.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"

namespace {

// This login type is used when no stored user exists; it is handed to LoginModel::modelWithType.
constexpr int32_t kGuestLogin = 5;
constexpr const char* kLaunchPicture = "Default";

// Keeps only the array elements whose object is a HeadInfo. A value that is not an array gives an
// empty list, and elements of other kinds are skipped.
std::vector<pf::Ref<HeadInfo>> headInfosOf(const pf::Value& value) {
    std::vector<pf::Ref<HeadInfo>> out;
    if (const pf::Array* items = value.asArray())
        for (const pf::Value& item : *items)
            if (auto info = std::dynamic_pointer_cast<HeadInfo>(item.asObject())) out.push_back(info);
    return out;
}

uint32_t random32() {
    // Seeded once from the device's random source on the first call; later calls continue the same
    // sequence.
    static std::mt19937 generator{std::random_device{}()};
    return uint32_t(generator());
}

}  // namespace

JVLoadingViewController::JVLoadingViewController() { setWantsFullScreenLayout(true); }

JVLoadingViewController::~JVLoadingViewController() = default;

// ---- Layout -----------------------------------------------------------------------------------------

void JVLoadingViewController::loadView() {
    pf::Rect bounds = pf::Screen::main().bounds();
    auto view = pf::make<pf::View>(bounds);
    view->setBackgroundColor(pf::Color::black());
    bgImageView_ = pf::make<pf::ImageView>(bounds);
    bgImageView_->setContentMode(pf::ContentMode::ScaleAspectFill);
    bgImageView_->setClipsToBounds(true);
    view->addSubview(bgImageView_);
    indicatorView_ = pf::make<pf::ActivityIndicatorView>(pf::ActivityIndicatorView::Style::White);
    // Places the spinner centred horizontally, 90 points above the bottom edge.
    indicatorView_->setCenter({bounds.size.width / 2, bounds.size.height - 90});
    view->addSubview(indicatorView_);
    setView(view);
}

void JVLoadingViewController::prepareInBackground(std::function<void()> then) {
    // Decoding the full-screen picture is the largest piece of the first frame; the named-image
    // cache hands the worker's result to the screen (or the screen decodes it, if it comes first).
    pf::DispatchQueue::global(pf::DispatchQueue::Priority::High).async([then] {
        ScreenServices::currentThemeManager().customInitConfigTable();
        CustomDir::imageWithFileName(kLaunchPicture);
        if (then) then();
    });
}

void JVLoadingViewController::viewDidLoad() {
    indicatorView_->setColor(ScreenServices::currentThemeManager().getColorDicWithKey("kLoaderProcessColor"));
    indicatorView_->startAnimating();

    // The server session starts afresh with this login.
    pf::CookieStorage::shared().deleteCookiesForUrl(APIBaseURL());

    // A stored user signs in again with its own login type and credentials. Without one, a guest
    // model of type kGuestLogin is used.
    pf::Ref<JVUser> user = ScreenServices::currentRunInfo().user();
    pf::Ref<LoginModel> model;
    if (user) {
        model = LoginModel::modelWithType(uint32_t(user->loginType()));
        model->setUsername(user->username());
        model->setPassword(user->password());
    } else {
        model = LoginModel::modelWithType(kGuestLogin);
    }
    LoginEngine& engine = LoginEngine::sharedInstance();
    // The engine is shared, so it is reset and given this screen's model, delegate and the
    // 10-second kLoginTimeout before the login starts.
    engine.reset();
    engine.setLoginModel(model);
    engine.setDontSendNotification(true);
    engine.setDelegate(std::dynamic_pointer_cast<LoginEngineDelegate>(self<JVLoadingViewController>()));
    engine.setTimeout(kLoginTimeout);
    engine.asyncLogin();

    // The task is created once per controller and registered with lifetime_. cancelHeadInfosTask
    // clears the reference after the answer is handled.
    if (!requestHeadInfosTask_)
        requestHeadInfosTask_ = lifetime_.add(ScreenServices::currentDataEngine().requestHeadInfoListWithObserver(
            pf::Action(self<JVLoadingViewController>(), &JVLoadingViewController::onRequestHeadInfosResult), {}));

    // After the requests are on their way: a worker may still be decoding the picture (see
    // prepareInBackground), and waiting for it must not hold the sign-in back.
    bgImageView_->setImage(CustomDir::imageWithFileName(kLaunchPicture));
}

// ---- Results ----------------------------------------------------------------------------------------

void JVLoadingViewController::onRequestHeadInfosResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    // Making headInfos_ present first marks the request as answered for loginDidSuccess and
    // loginDidFail, even when the answer failed.
    headInfos_.emplace();
    RunInfo& runInfo = ScreenServices::currentRunInfo();
    if (result && result->isSuccess() && result->data().isArray()) {
        requestHeadInfosSuccess_ = true;
        auto items = headInfosOf(result->data());
        // Only a non-empty list replaces the archive; an empty or failed answer keeps the list
        // stored by earlier starts.
        if (!items.empty()) {
            *headInfos_ = items;
            pf::Array archived;
            for (const auto& item : items) archived.push_back(pf::Value(pf::Ref<pf::Object>(item)));
            pf::UserDefaults& defaults = pf::UserDefaults::standard();
            defaults.setObject(pf::Value(pf::KeyedArchiver::archivedData(pf::Value(std::move(archived)))),
                               kKeyOfHeadInfos);
            defaults.synchronizeInBackground();
        }
    }
    // A successful answer with no entries means no cover. Otherwise, a failed answer falls back to
    // the stored covers and one is picked at random. For example, with 3 infos, random32() % 3
    // gives index 0, 1 or 2. With nothing stored either, there is no cover.
    if (requestHeadInfosSuccess_ && headInfos_->empty()) {
        runInfo.setHasCover(false);
    } else {
        runInfo.setHasCover(true);
        if (headInfos_->empty()) *headInfos_ = storedHeadInfos();
        if (!headInfos_->empty()) runInfo.setHeadInfoIndex(int32_t(random32() % uint32_t(headInfos_->size())));
        else runInfo.setHasCover(false);
    }
    // Whichever result arrives last calls finish. If the login is still running here, its delegate
    // callback does it later.
    if (loginFinished_) finish();
    cancelHeadInfosTask();
}

void JVLoadingViewController::loginDidSuccess() {
    loginFinished_ = true;
    if (headInfos_) finish();
}

void JVLoadingViewController::loginDidFail(const pf::Error& error) {
    loginFinished_ = true;
    RunInfo& runInfo = ScreenServices::currentRunInfo();
    // With a stored user, a failed login still lets the start go on. Only codes 104, 105 and 108
    // also drop the account and set the forced-login reason to the matching message.
    if (runInfo.user()) {
        const char* reason = nullptr;
        switch (error.code()) {
            case 104: reason = "用户名或密码错误"; break;
            case 105: reason = "当前帐号已被冻结"; break;
            case 108: reason = "第三方帐号认证失败"; break;
            default: break;
        }
        if (reason) {
            dropCurrentUser();
            runInfo.setForceLoginReason(reason);
        }
        if (headInfos_) finish();
        return;
    }
    // Nobody could be signed in, not even the guest: the start ends here.
    finished_ = true;
    cancelHeadInfosTask();
    if (indicatorView_) {
        indicatorView_->stopAnimating();
        indicatorView_->setHidden(true);
    }
    if (auto d = delegate()) d->loadDidFail();
}

// Both cases show the restart alert, and neither delegate method is called.
void JVLoadingViewController::loginNeedsRegister() { forceClose(); }
void JVLoadingViewController::loginNeedsChangeNickname() { forceClose(); }

void JVLoadingViewController::forceClose() {
    ZVLogError("加载页面登录返回 昵称已存在, 提示重新启动~");
    pf::make<pf::AlertView>("帐号异常", "需要重新启动",
                            std::dynamic_pointer_cast<pf::AlertViewDelegate>(self<JVLoadingViewController>()),
                            std::string("确定"))
        ->show();
}

// Any button drops the stored current user and ends the process with status 0. The next start then
// begins with the next stored account or the guest.
void JVLoadingViewController::alertViewClickedButtonAtIndex(pf::AlertView&, int64_t) {
    dropCurrentUser();
    AlertPresenter::shared()->exitProcess(0);
}

void JVLoadingViewController::finish() {
    // The guard lets loadDidSuccuss be sent at most once, whichever path reaches finish.
    if (finished_) return;
    finished_ = true;
    if (auto d = delegate()) d->loadDidSuccuss();
}

void JVLoadingViewController::cancelHeadInfosTask() {
    if (!requestHeadInfosTask_) return;
    requestHeadInfosTask_->cancel();
    requestHeadInfosTask_ = nullptr;
}

// ---- Stored accounts --------------------------------------------------------------------------------

std::optional<std::string> JVLoadingViewController::deleteCurrentUser() {
    RunInfo& runInfo = ScreenServices::currentRunInfo();
    pf::Ref<JVUser> current = runInfo.user();
    std::optional<std::string> dropped;
    JVList<JVUser> users = runInfo.users();
    // Matches by userId and erases only the first match. For example, with stored users A and B
    // and current user A, B becomes the stored current user and A's id is returned. If the current
    // user is not in the list, nothing is erased and nullopt is returned, but the session user is
    // still cleared.
    if (current && users) {
        for (auto it = users->begin(); it != users->end(); ++it) {
            if (*it && (*it)->userId() == current->userId()) {
                dropped = (*it)->userId();
                users->erase(it);
                break;
            }
        }
    }
    runInfo.setUser(nullptr);
    pf::Value next;
    if (users && !users->empty()) next = pf::Value(pf::Ref<pf::Object>(users->front()));
    else next = RunInfo::storedUserRecord(RunInfo::kKeyOfGuestUser);
    RunInfo::storeUserRecord(next, RunInfo::kKeyOfCurrentUser);
    runInfo.storeUserList();
    pf::UserDefaults::standard().synchronizeInBackground();
    return dropped;
}

void JVLoadingViewController::dropCurrentUser() {
    // The server would not sign the account in: its sign-in goes, not what its user wrote.
    if (std::optional<std::string> dropped = deleteCurrentUser())
        JovaActionOnLoginManager::services()->invalidateAccount(*dropped);
}

std::vector<pf::Ref<HeadInfo>> JVLoadingViewController::storedHeadInfos() {
    auto data = pf::UserDefaults::standard().dataForKey(kKeyOfHeadInfos);
    // Missing or empty data gives an empty list. A failed unarchive also gives an empty list, as
    // does an archive holding no HeadInfo objects.
    if (!data || data->empty()) return {};
    auto root = pf::KeyedUnarchiver::unarchiveObject(*data);
    return root ? headInfosOf(*root) : std::vector<pf::Ref<HeadInfo>>{};
}
