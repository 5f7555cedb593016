// The UI kit against the local portal running in-process: avatars from the portal as image host
// (then from memory, with no second request), the guest asked to sign in, and the forced-update
// alert of a code-15 reply opening the update address and ending the application.
#include <cstdlib>

#include <gtest/gtest.h>

#include "ScreenDoubles.h"
#include "ZVKits/ZVViewController/ZVPortraitNavigationController.h"
#include "api/ApiServices.h"
#include "api/DataEngine.h"
#include "api/DeviceInitIdRefetcher.h"
#include "api/LoginEngine.h"
#include "api/RunInfo.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/RunLoop.h"
#include "pf/ui/Application.h"
#include "support/api/SessionAsFound.h"
#include "support/base/ServiceAddress.h"
#include "support/base/SettingsAsFound.h"
#include "support/base/TempDir.h"
#include "support/portal/RunningPortal.h"
#include "support/ui/UiDriverAlerts.h"
#include "ui/ImageHelpers.h"
#include "ui/JovaBaseViewController.h"
#include "ui/ScreenServices.h"
#include "ui/UIAlertPresenter.h"
#include "ui/UINavigationItemJV.h"
#include "ui/WebImageManager.h"
#include "ui/ZVNavigationBarDecorator.h"

namespace {

// Records which LoginEngine callback arrived as a string, and a failure also records the error
// code. signIn waits until this string is non-empty.
class Heard : public pf::Object, public LoginEngineDelegate {
public:
    void loginDidSuccess() override { outcome = "success"; }
    void loginDidFail(const pf::Error& error) override { outcome = "fail " + std::to_string(error.code()); }
    void loginNeedsRegister() override { outcome = "register"; }
    void loginNeedsChangeNickname() override { outcome = "nickname"; }
    std::string outcome;
};

// A content screen that shows the signed-in user's avatar and name.
class ProfileScreen : public JovaBaseViewController {
public:
    // The avatar view is public so the tests can read the image it ends up showing.
    pf::Ref<pf::ImageView> avatar = pf::make<pf::ImageView>(pf::Rect(15, 15, 30, 30));
    void viewDidLoad() override {
        JovaBaseViewController::viewDidLoad();
        view()->setBackgroundColor(pf::Color::white());
        JV::setCustomTitle(*navigationItem(), "我的主页");
        auto name = pf::make<pf::Label>(pf::Rect(55, 15, 250, 30));
        // Name and avatar are filled in only when a user is signed in. Otherwise the label stays
        // empty and the avatar keeps its initial image.
        if (auto user = ApiServices::currentRunInfo().user()) {
            name->setText(user->nickname());
            JVAvatar::setUserAvatar(avatar, user->avatar());
        }
        view()->addSubview(avatar);
        view()->addSubview(name);
    }
};

class UiKitEndToEnd : public ::testing::Test {
protected:
    // The sign-ins' keys and accounts, in the session and as stored, and the key's refetcher.
    const pftest::SettingsAsFound settings_;
    const pftest::SessionAsFound session_;

    void SetUp() override {
        // Points the API base URL at the in-process portal. Image host addresses are formed from
        // the origin plus a trailing slash.
        addresses_.pointServiceAt("APIBaseURL", portal->baseUrl());
        addresses_.pointServiceAt("ImageHost", portal->origin() + "/");
        // Called for its side effect of creating the shared refetcher before any sign-in.
        DeviceInitIdRefetcher::sharedInstance();
    }
    void TearDown() override {
        // Clears the user so the next test starts signed out, then puts the service addresses
        // back.
        ApiServices::currentRunInfo().setUser(nullptr);
        addresses_.restore();
    }
    pftest::ScopedConfiguration addresses_;
    // Runs a login of the given type and returns the delegate's outcome. If nothing arrives within
    // 20 seconds, it returns an empty string.
    std::string signIn(uint32_t type, const std::string& username, const std::string& password) {
        auto engine = pf::make<LoginEngine>();
        auto heard = pf::make<Heard>();
        engine->setDelegate(heard);
        auto model = LoginModel::modelWithType(type);
        model->setUsername(username);
        model->setPassword(password);
        engine->setLoginModel(model);
        engine->asyncLogin();
        pf::RunLoop::main().runUntil([&] { return !heard->outcome.empty(); }, 20.0);
        return heard->outcome;
    }
    // Each call builds a new ProfileScreen inside a decorated navigation controller. The layout
    // makes the screen load its view, which starts the avatar request.
    pf::Ref<ProfileScreen> show() {
        auto screen = pf::make<ProfileScreen>();
        auto nav = ZVPortraitNavigationController::withRootViewController(screen);
        ZVNavigationBarDecorator::decorateNavigationController(nav);
        ui.window().setRootViewController(nav);
        ui.layout();
        return screen;
    }

    jvuitest::Doubles doubles;
    pftest::UiDriver ui;
    pftest::RunningPortal portal;
    pftest::TempDir cacheFolder{"imagecache"};
    // The web image manager caches into a fresh temporary folder, so no picture is found on disk
    // from an earlier run.
    ScreenServices::Replacement images{
        {.webImageManager = pf::make<WebImageManager>(pf::make<WebImageCache>(cacheFolder.path()))}};
};

}  // namespace

TEST_F(UiKitEndToEnd, AvatarsComeFromTheImageHostThenFromMemory) {
    ASSERT_EQ(signIn(0, "yunzhong", "k5demo123"), "success");
    auto user = ApiServices::currentRunInfo().user();
    ASSERT_TRUE(user);
    // rfind at position 0 is a prefix test: the avatar address must start with the portal origin
    // and "/static/".
    ASSERT_EQ(user->avatar().rfind(portal->origin() + "/static/", 0), 0u) << user->avatar();

    auto first = show();
    auto placeholder = first->avatar->image();
    // Waits until the view's image changes from the one it showed first, meaning the download has
    // been applied.
    ASSERT_TRUE(pftest::runUntil([&] { return first->avatar->image() != placeholder; }));
    ui.advance(0.2);
    ui.writePNG(jvuitest::screenPNG("JovaBaseViewController", "signed-in"));
    auto served = portal->imageRequests();
    // Exactly one image request reached the portal.
    ASSERT_EQ(served.size(), 1u);
    // The avatar style of the theme decides the effect; the image host's "resize" form the size.
    auto asked = JVAvatar::setUserAvatar(user->avatar());
    ASSERT_TRUE(asked.url);
    EXPECT_EQ(portal->origin() + served[0], pf::text::percentDecode(asked.url->absoluteString()).value_or(""));
    EXPECT_NE(served[0].find("resize="), std::string::npos) << served[0];
    auto picture = first->avatar->image();

    auto second = show();
    // A second screen gets the very same image object right away, taken from the in-memory cache.
    EXPECT_EQ(second->avatar->image(), picture) << "from memory at once";
    EXPECT_EQ(portal->imageRequests().size(), 1u) << "no second request";
}

TEST_F(UiKitEndToEnd, TheGuestIsAskedToSignIn) {
    // Type 5 with empty credentials signs in as a guest, as the next check confirms.
    ASSERT_EQ(signIn(5, "", ""), "success");
    ASSERT_TRUE(ApiServices::currentRunInfo().isGuestUser());
    auto screen = show();
    // checkLoginState returns false for a guest and opens a modal login screen through the router
    // double.
    EXPECT_FALSE(screen->checkLoginState());
    ASSERT_EQ(doubles.router->opened.size(), 1u);
    EXPECT_EQ(doubles.router->opened[0].className, "JVLoginViewController");
    EXPECT_EQ(doubles.router->opened[0].presentation, JVRouter::Presentation::Modal);
}

TEST_F(UiKitEndToEnd, ForcedUpdateOpensTheAddressAndEndsTheApplication) {
    std::vector<int> exits;
    std::vector<std::string> opened;
    // Records each opened URL and reports success, so no real URL is opened.
    pf::Application::sharedApplication().setURLOpener([&](const pf::Url& url) {
        opened.push_back(url.absoluteString());
        return true;
    });
    ScreenServices::Replacement alerts(
        {.alertPresenter = std::make_shared<UIAlertPresenter>([&](int status) { exits.push_back(status); })});
    ASSERT_EQ(signIn(5, "", ""), "success");
    // The portal answers the info-detail path with reply code 15 and an update URL, which is what
    // triggers the forced-update alert.
    portal::Fault fault;
    fault.path = "/info/getInfoDetail.json";
    fault.resCode = 15;
    fault.data = pf::Dictionary{{"updateUrl", "https://update.k5community.example/latest"}};
    portal->addFault(fault);

    struct Observer : pf::Object {
        int results = 0;
        void onResult() { ++results; }
    };
    auto observer = pf::make<Observer>();
    show();
    auto facade =
        ApiServices::currentDataEngine().requestInfoWithId("1", pf::Action(observer, &Observer::onResult), {});
    ASSERT_TRUE(pftest::runUntil([] { return pftest::visibleAlert() != nullptr; }, 20));
    auto alert = pftest::visibleAlert();
    EXPECT_EQ(alert->message(), "当前版本过低，请升级应用");
    // Time is advanced past the alert's fade so the screenshot shows it fully drawn.
    ui.advance(pf::AlertView::kFadeDuration + 0.05);
    pftest::writeScreenPNG(jvuitest::screenPNG("UIAlertPresenter", "forced-update"));
    ASSERT_TRUE(pftest::pressAlertButton(ui, "升级"));
    ASSERT_TRUE(pftest::runUntil([&] { return !exits.empty(); }));
    // The update URL from the fault is opened exactly once, and the exit callback receives status
    // 0.
    EXPECT_EQ(opened, std::vector<std::string>{"https://update.k5community.example/latest"});
    EXPECT_EQ(exits, std::vector<int>{0});
    // The request keeps its task for good, as the application ends; this process goes on.
    ApiServices::currentDataEngine().cancelTask(facade);
    // Clears the opener so later tests do not write into this test's destroyed vector.
    pf::Application::sharedApplication().setURLOpener(nullptr);
}
