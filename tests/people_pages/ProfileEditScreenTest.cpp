// Profile editing against the portal: the nickname rules, the signature's 140 while typing and at
// save, the signature box scrolled whole above the keyboard, avatars from secure addresses, the save with its upload
// and its failures, and the pickers (an unknown province, a province without cities, cancelling, the untouched wheel of
// a user without a birthday) with the location mode on the stand-in.
#include <gtest/gtest.h>

#include "api/ApiServices.h"
#include "pf/foundation/DateFormat.h"

#include "PeoplePagesTestSupport.h"
#include "api/RunInfo.h"
#include "people/screens/users/JVMeProfileEditViewController.h"
#include "people/screens/users/PeopleNotifications.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Text.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/ui/AlertView.h"
#include "ui/UINavigationItemJV.h"

using namespace pptest;

namespace {

// Joins n copies of s; n of 0 or less gives an empty string. The tests use it to build text of an
// exact length, e.g. repeat of one Chinese character 8 times is 8 characters.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// SetUp signs in the demo user and decorates the navigation controller, so the screens have the
// right bar button that JV::rightButton checks.
class ProfileEditScreenTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsDemoUser());
        ZVNavigationBarDecorator::decorateNavigationController(navigation().self<pf::NavigationController>());
    }
    void TearDown() override {
        fastForwardBy(2);  // the HUDs' own timers end
        // LocationMode changes the static authorization status and starts a manager; reset keeps
        // that from reaching the next test.
        pf::LocationManager::reset();
        ScreenTest::TearDown();
    }
    // With no user given, a copy of the signed-in user is edited, so the run info's user changes
    // only through a save. The user goes in as the "user" route parameter, wrapped as an object
    // Value, and show puts the screen up.
    pf::Ref<JVMeProfileEditViewController> open(pf::Ref<JVUser> user = nullptr) {
        if (!user) user = ApiServices::currentRunInfo().user()->copy();
        auto screen =
            pf::cast<JVMeProfileEditViewController>(pf::ClassRegistry::create("JVMeProfileEditViewController"));
        screen->applyRouteParameters({{"user", pf::Value(pf::Ref<pf::Object>(user))}});
        return show(screen);
    }
    // Returns the title of the most recently shown alert, or an empty string when no alert is
    // visible.
    static std::string lastAlert() {
        auto alerts = pf::AlertView::visibleAlerts();
        return alerts.empty() ? std::string() : alerts.back()->title();
    }
    // updateUserToServer only starts the request; runUntilIdle lets the portal answer and the
    // screen's callbacks run before the test looks at HUDs, requests or the user.
    void save(JVMeProfileEditViewController& screen) {
        screen.updateUserToServer();
        runUntilIdle();
    }
};

// nicknameProblem gives no value for an accepted name. Eight Chinese characters pass and nine
// fail, as do one letter, while eight ASCII letters pass. So a Chinese character counts as two
// toward the 2 to 16 limit: 8 × 2 = 16, 9 × 2 = 18. The empty name raises no problem at all, and a
// space anywhere, even leading, or an @ breaks the character rule.
TEST_F(ProfileEditScreenTest, NicknameRules) {
    const struct {
        std::string name;
        const char* problem;
    } cases[] = {
        {"a", "只可输入2-16个字符"},
        {"ab", nullptr},
        {repeat("卡", 8), nullptr},
        {repeat("卡", 9), "只可输入2-16个字符"},
        {"卡组@达人", "昵称只能使用汉字、英文、数字、_、-"},
        {"卡组 达人", "昵称只能使用汉字、英文、数字、_、-"},
        {" 卡组", "昵称只能使用汉字、英文、数字、_、-"},
        {"card_fan", nullptr},
        {"card-fan", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        auto problem = JVMeProfileEditViewController::nicknameProblem(c.name);
        // value_or("") turns "no problem" into an empty string, so the nullptr rows compare equal
        // to "".
        EXPECT_EQ(problem.value_or(""), c.problem ? c.problem : "") << c.name;
    }
    auto screen = open();
    // At save time a bad nickname shows its problem in the HUD and stops before any update request
    // goes out.
    screen->nameTextField()->setText("a");
    save(*screen);
    EXPECT_EQ(hudText(), "只可输入2-16个字符");
    EXPECT_TRUE(requestsTo(portal(), "/user/updateUser.json").empty());
}

// Length is counted in UTF-16 units. Typing the 140th character is accepted, and typing a 141st is
// refused with an alert. setText skips that typing check, so 141 characters can reach save, which
// shows a different alert and sends nothing.
TEST_F(ProfileEditScreenTest, TheSignatureStopsAt140) {
    auto screen = open();
    auto& text = *screen->statementTextView();
    ASSERT_TRUE(ui().tap(screen->statementTextView()));
    text.setText(repeat("字", 139));
    EXPECT_TRUE(ui().typeText("一"));
    EXPECT_EQ(pf::text::utf16Length(text.text()), 140);
    ui().typeText("二");
    EXPECT_EQ(pf::text::utf16Length(text.text()), 140) << "the 141st character is refused";
    EXPECT_EQ(lastAlert(), "签名过长");
    // Dismissing the typing alert leaves the alert shown by save as the only one that lastAlert
    // can report.
    for (auto& a : pf::AlertView::visibleAlerts()) a->dismissWithClickedButtonIndex(0, false);

    text.setText(repeat("字", 141));
    save(*screen);
    EXPECT_EQ(lastAlert(), "长度不符");
    EXPECT_TRUE(requestsTo(portal(), "/user/updateUser.json").empty());
    for (auto& a : pf::AlertView::visibleAlerts()) a->dismissWithClickedButtonIndex(0, false);
    // The keyboard is hidden and its animation given time to end before TearDown.
    screen->hidesKeyboard();
    fastForwardBy(1);
}

// For 0, 1, 3 and 8 repeats of a phrase, which wrap onto more lines as the text grows, the bottom
// of the signature box must be inside the content and inside the visible part of the form. No more
// than 20 points of content may lie below it.
TEST_F(ProfileEditScreenTest, TheWholeSignatureBoxScrollsAboveTheKeyboard) {
    auto screen = open();
    auto& text = *screen->statementTextView();
    ASSERT_TRUE(ui().tap(screen->statementTextView()));
    fastForwardBy(1);  // the keyboard is up and the form has shrunk above it
    auto& form = *screen->scrollView();
    ASSERT_LT(form.bounds().size.height, 300.f);
    for (int lines : {0, 1, 3, 8}) {
        SCOPED_TRACE(lines);
        text.setText(repeat("签名写得长一些好让它换行", lines));
        // setText alone does not report the change here, so textViewDidChange is called directly
        // to make the screen lay the box out again for the new text.
        screen->textViewDidChange(text);
        fastForwardBy(1);
        const pf::Rect box = screen->statementBgView()->frame();
        EXPECT_LE(box.maxY(), form.contentSize().height);
        EXPECT_LE(box.maxY(), form.contentOffset().y + form.bounds().size.height) << "the box's end is on screen";
        EXPECT_LE(form.contentSize().height - box.maxY(), 20.f) << "no empty stretch below the box";
    }
    writeScreenshot("JVMeProfileEditViewController-signature");
    screen->hidesKeyboard();
    fastForwardBy(1);
}

// Both the https and the http address on the local portal give an image, and an empty avatar gives
// none. leaveScreens(false) removes each screen before the next case opens one.
TEST_F(ProfileEditScreenTest, AvatarsOfSecureAddressesShow) {
    const struct {
        const char* avatar;
        bool shown;
    } cases[] = {{"https://127.0.0.1:9/static/avatars/a1.png", true},
                 {"http://127.0.0.1:9/static/avatars/a2.png", true},
                 {"", false}};
    for (const auto& c : cases) {
        auto user =
            userFromJson(R"({"userId":"10001","nickname":"云中漫步","avatar":")" + std::string(c.avatar) + R"("})");
        auto screen = open(user);
        EXPECT_EQ(bool(screen->headImageView()->image()), c.shown) << c.avatar;
        leaveScreens(false);
    }
}

// The copy is passed in, so the test can see the signature written onto that same object. The
// request also carries the unchanged gender "1". The run info's user takes the new nickname, one
// refresh notification is posted, and after a second the screen is no longer on top.
TEST_F(ProfileEditScreenTest, SaveSendsTheEditsAndRefreshesTheOwnPage) {
    NotificationLog log{kNotificationRefreshSelfUserData};
    auto user = ApiServices::currentRunInfo().user()->copy();
    auto screen = open(user);
    screen->nameTextField()->setText("云中漫步者");
    screen->statementTextView()->setText("新的签名：周末约战");
    // Called directly, as the end of editing on the device would be, before save reads the
    // signature.
    screen->textViewDidEndEditing(*screen->statementTextView());
    save(*screen);
    auto sent = requestsTo(portal(), "/user/updateUser.json");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(param(sent[0], "nickname"), "云中漫步者");
    EXPECT_EQ(param(sent[0], "signature"), "新的签名：周末约战");
    EXPECT_EQ(param(sent[0], "gender"), "1");
    EXPECT_EQ(ApiServices::currentRunInfo().user()->nickname(), "云中漫步者");
    EXPECT_EQ(user->signature(), "新的签名：周末约战");
    EXPECT_EQ(log.count(kNotificationRefreshSelfUserData), 1u);
    fastForwardBy(1);
    EXPECT_NE(top<JVMeProfileEditViewController>(), screen) << "the screen closed itself";
}

// Each case adds a fault on the update path and saves once. Code 1002 and 102 each have their own
// message, a cut connection gets the network message, and an unlisted code such as 999 gets the
// generic one. Each time the screen stays on top and keeps the typed name. fastForwardBy(2) lets
// the HUD end so the next hudText reads the new one.
TEST_F(ProfileEditScreenTest, FailedSavesSayWhyAndKeepTheEdits) {
    const struct {
        int resCode;
        bool cut;
        const char* text;
    } cases[] = {{1002, false, "内容不够和谐，请修改"},
                 {102, false, "昵称已存在"},
                 {0, true, "网络不给力, 请稍后再试"},
                 {999, false, "保存失败, 请稍后再试"}};
    auto screen = open();
    screen->nameTextField()->setText("新名字");
    for (const auto& c : cases) {
        portal::Fault fault;
        fault.path = "/user/updateUser.json";
        if (c.cut) fault.cutConnection = true;
        else fault.resCode = c.resCode;
        portal().get().addFault(fault);
        save(*screen);
        EXPECT_EQ(hudText(), c.text);
        EXPECT_EQ(top<JVMeProfileEditViewController>(), screen);
        EXPECT_EQ(screen->currentName(), "新名字");
        fastForwardBy(2);
    }
    // The portal's own answers: a nickname another user has, a refused word.
    screen->nameTextField()->setText("小梅同学");
    save(*screen);
    EXPECT_EQ(hudText(), "昵称已存在");
    fastForwardBy(2);
}

// A 60 × 40 single-colour image goes in as the edited image, which marks the avatar as changed.
// When the upload fails with 999, the HUD says so and the profile update is not sent. The next
// save uploads again, making two uploads, and sends one update whose avatar is the uploaded
// address containing "/u/".
TEST_F(ProfileEditScreenTest, AFailedUploadSendsNothingAndTheNextSaveUploadsAgain) {
    auto screen = open();
    auto ctx = pf::GraphicsContext::imageContext(pf::Size(60, 40), 1, true);
    ctx->setFillColor(pf::Color::rgb(0x3d, 0x8b, 0xe0));
    ctx->fillRect(pf::Rect(0, 0, 60, 40));
    auto picker = pf::make<pf::ImagePickerController>();
    screen->imagePickerControllerDidFinishPickingMedia(
        *picker, {{"UIImagePickerControllerEditedImage", pf::Value(pf::Ref<pf::Object>(ctx->makeImage()))}});
    EXPECT_TRUE(screen->updatedHeadImg());
    portal::Fault fault;
    fault.path = "/info/upload.json";
    fault.resCode = 999;
    portal().get().addFault(fault);
    save(*screen);
    EXPECT_EQ(hudText(), "上传图片失败, 请稍后再试");
    EXPECT_TRUE(requestsTo(portal(), "/user/updateUser.json").empty());
    fastForwardBy(2);
    save(*screen);
    EXPECT_EQ(requestsTo(portal(), "/info/upload.json").size(), 2u);
    auto sent = requestsTo(portal(), "/user/updateUser.json");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(param(sent[0], "avatar").find("/u/"), std::string::npos) << "the uploaded picture's address";
}

// For a province missing from the table, the wheel sits on row 0 while selectedProvince keeps the
// stored name. The city column shows a single empty row. The save button is disabled while the
// picker is open. Confirming without moving the wheel keeps the stored province and city.
TEST_F(ProfileEditScreenTest, ProvincePicker) {
    auto user = userFromJson(R"({"userId":"10001","nickname":"云中漫步","province":"火星","city":"奥林帕斯"})");
    auto screen = open(user);
    screen->locationButtonClicked();
    fastForwardBy(1);
    EXPECT_TRUE(screen->isCityPickerOpen());
    EXPECT_EQ(screen->cityPickerView()->selectedRowInComponent(0), 0) << "北京 for a province not in the list";
    EXPECT_EQ(screen->selectedProvince().value_or(""), "火星");
    EXPECT_EQ(screen->numberOfRowsInComponent(*screen->cityPickerView(), 1), 1);
    EXPECT_EQ(screen->titleForRow(*screen->cityPickerView(), 0, 1).value_or("?"), "");
    EXPECT_FALSE(JV::rightButton(*screen->navigationItem())->isEnabled()) << "no save while a picker is open";
    // Two columns of 125 points, centred, with rows 45 points high.
    auto picker = screen->cityPickerView();
    for (int32_t column : {0, 1}) {
        EXPECT_EQ(picker->rowSizeForComponent(column), pf::Size(125, 45)) << column;
        EXPECT_FLOAT_EQ(picker->wheel(column)->pf::View::frame().width(), 125) << column;
    }
    // The two 125 point columns are 250 points together, so the first starts at half of what is
    // left of the picker's width; the second starts where the first ends.
    EXPECT_FLOAT_EQ(picker->wheel(0)->pf::View::frame().minX(), (picker->bounds().width() - 250) / 2);
    EXPECT_FLOAT_EQ(picker->wheel(1)->pf::View::frame().minX(), picker->wheel(0)->pf::View::frame().maxX());
    writeScreenshot("JVMeProfileEditViewController-cityPicker");
    screen->pickerViewDissmissClicked(screen->pickDoneView()->viewWithTag(JVMeProfileEditViewController::kConfirmTag));
    fastForwardBy(1);
    EXPECT_EQ(screen->currentProvince(), "火星");
    EXPECT_EQ(screen->currentCity(), "奥林帕斯");
    EXPECT_FALSE(screen->isCityPickerOpen());
    EXPECT_TRUE(JV::rightButton(*screen->navigationItem())->isEnabled());

    // A province without cities.
    pf::Dictionary table = screen->provinceTable();
    table.set("海外", pf::Value(pf::Array()));
    screen->setProvinceTable(table);
    screen->locationButtonClicked();
    screen->didSelectRow(*screen->cityPickerView(), 35, 0);
    EXPECT_EQ(screen->selectedProvince().value_or(""), "海外");
    EXPECT_FALSE(screen->selectedCity());
    screen->pickerViewDissmissClicked(screen->pickDoneView()->viewWithTag(JVMeProfileEditViewController::kConfirmTag));
    fastForwardBy(1);
    EXPECT_EQ(screen->provinceLabel()->text(), "海外");
    EXPECT_EQ(screen->cityLabel()->text(), "");

    // Choosing and cancelling changes nothing.
    screen->locationButtonClicked();
    // Choosing a province row also selects a city in it. Cancel then leaves the province confirmed
    // before in place.
    screen->didSelectRow(*screen->cityPickerView(), 7, 0);
    EXPECT_EQ(screen->selectedCity().value_or(""), "广州");
    screen->pickerViewDissmissClicked(screen->pickDoneView()->viewWithTag(JVMeProfileEditViewController::kCancelTag));
    fastForwardBy(1);
    EXPECT_EQ(screen->currentProvince(), "海外");
}

// The demo user has a stored birthday. Moving the wheel 40 days ahead (86400 × 40 = 3,456,000
// seconds) changes the label at once through datePickerChanged. Cancel puts back both the label
// and the stored value.
TEST_F(ProfileEditScreenTest, BirthdayWheel) {
    auto withBirthday = open();
    const double stored = withBirthday->currentBirthday();
    ASSERT_NE(stored, 0);
    const std::string shown = withBirthday->birthDateLabel()->text();
    ASSERT_TRUE(ui().tap(withBirthday->birthDateLabel()));
    EXPECT_TRUE(withBirthday->isDatePickerOpen());
    withBirthday->datePicker()->setDate(pf::Date(stored + 86400 * 40));
    withBirthday->datePickerChanged();
    EXPECT_NE(withBirthday->birthDateLabel()->text(), shown);
    fastForwardBy(0.5);
    writeScreenshot("JVMeProfileEditViewController-datePicker");
    withBirthday->pickerViewDissmissClicked(
        withBirthday->pickDoneView()->viewWithTag(JVMeProfileEditViewController::kCancelTag));
    fastForwardBy(1);
    EXPECT_EQ(withBirthday->birthDateLabel()->text(), shown) << "cancel puts the stored date back";
    EXPECT_EQ(withBirthday->currentBirthday(), stored);
    leaveScreens(false);

    // Without a birthday the wheel starts on 1990-01-01 where the user is, east or west of UTC.
    const std::string zone = pf::DateFormat::defaultTimeZone();
    for (const char* here : {"America/Los_Angeles", "UTC", "Asia/Shanghai"}) {
        SCOPED_TRACE(here);
        pf::DateFormat::setDefaultTimeZone(here);
        auto screen = open(userFromJson(R"({"userId":"10001","nickname":"云中漫步"})"));
        ASSERT_TRUE(ui().tap(screen->birthDateLabel()));
        const auto shown = pf::DateFormat::components(screen->datePicker()->date());
        EXPECT_EQ(shown.year, 1990);
        EXPECT_EQ(shown.month, 1);
        EXPECT_EQ(shown.day, 1);
        EXPECT_EQ(shown.hour, 0);
        screen->pickerViewDissmissClicked(
            screen->pickDoneView()->viewWithTag(JVMeProfileEditViewController::kConfirmTag));
        fastForwardBy(1);
        // Confirming a wheel the user never moved keeps 0, with an empty label, rather than
        // storing the 1990-01-01 it showed.
        EXPECT_EQ(screen->currentBirthday(), 0) << "an untouched wheel keeps no birthday";
        EXPECT_EQ(screen->birthDateLabel()->text(), "");
        leaveScreens(false);
    }
    pf::DateFormat::setDefaultTimeZone(zone);
    // formatDateForProfile turns the epoch itself into 1 second, not the 0 that the cases above
    // keep for no birthday.
    EXPECT_EQ(JVMeProfileEditViewController::formatDateForProfile(pf::Date(0)).timeIntervalSince1970(), 1);
}

// Under Denied, turning the mode on disables the location button, shows the HUD text and starts no
// manager. Under Authorized it shows the locating HUD and starts a manager with a 200 m filter.
// Tapping the HUD's button stops that manager, and turning the mode off enables the button again.
TEST_F(ProfileEditScreenTest, LocationMode) {
    auto screen = open();
    EXPECT_TRUE(screen->locationButton()->isEnabled());
    pf::LocationManager::setAuthorizationStatus(pf::LocationManager::Denied);
    screen->setAutoLocateEnabel(true);
    EXPECT_FALSE(screen->locationButton()->isEnabled());
    EXPECT_EQ(hudText(), "定位没有打开，无法定位啊，坑爹啊大哥请把你的定位功能打开吧, 策划们都还没有这个文案呢");
    EXPECT_EQ(pf::LocationManager::updatingCount(), 0u);
    // Lets the denial HUD end so the next hudText reads the locating HUD.
    fastForwardBy(2);

    pf::LocationManager::setAuthorizationStatus(pf::LocationManager::Authorized);
    screen->setAutoLocateEnabel(true);
    EXPECT_EQ(hudText(), "正在定位...");
    ASSERT_TRUE(screen->locationManager());
    EXPECT_EQ(screen->locationManager()->distanceFilter(), 200);
    EXPECT_TRUE(screen->locationManager()->isUpdating());
    auto hud = ZVSimpleHUD::currentHUD();
    ASSERT_TRUE(hud && hud->button());
    ui().tap(hud->button());
    EXPECT_FALSE(screen->locationManager()->isUpdating()) << "closing the HUD stops locating";
    screen->setAutoLocateEnabel(false);
    EXPECT_TRUE(screen->locationButton()->isEnabled());
}

}  // namespace
