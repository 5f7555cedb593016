/*
 * Edits the profile of the user handed in by the route: avatar, nickname, gender, birthday,
 * province and city, and signature. applyRouteParameters must run before viewDidLoad, since
 * viewDidLoad copies the user's fields into the current* members. Every later edit from the text
 * fields, the gender sheet, the date wheel or the city picker lands in those members. Saving
 * uploads a newly picked avatar first when there is one, then sends modifiedUser() to the server.
 * On success the fields are written back into user_ and the screen pops. t_ holds the one running
 * request, and datePickerOpen_ and the shared done bar record which picker is showing.
 */
#include "people/screens/users/JVMeProfileEditViewController.h"

#include <algorithm>
#include <cmath>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "people/screens/users/PeopleNotifications.h"
#include "pf/foundation/Bundle.h"
#include "people/screens/users/PeopleViews.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/DateFormat.h"
#include "pf/foundation/PropertyList.h"
#include "pf/foundation/Regex.h"
#include "pf/foundation/Text.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/AlertView.h"
#include "pf/ui/Keyboard.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "ui/ImageHelpers.h"
#include "ui/JVUI.h"
#include "ui/ThemeManager.h"
#include "ui/UINavigationItemJV.h"

// The wheel's starting point for a user with no birthday, 1 January 1990, built from calendar
// components in the formatter's calendar and time zone.
pf::Date JVMeProfileEditViewController::defaultWheelDate() {
    pf::DateComponents day;
    day.year = 1990;
    day.month = 1;
    day.day = 1;
    return pf::DateFormat::dateFromComponents(day);
}

namespace {

pf::Size screenSize() { return pf::Screen::main().bounds().size; }

// Zero seconds means "no birthday" and gives an empty label. Every other value is shown as year,
// month and day.
std::string birthdayText(double seconds) {
    return seconds == 0 ? std::string() : pf::DateFormat("yyyy年MM月dd日").format(pf::Date(seconds));
}

// 1 and 2 name the two genders. Every other value, including the 3 the gender sheet stores, reads
// as "保密".
const char* genderText(int32_t gender) { return gender == 1 ? "男" : gender == 2 ? "女" : "保密"; }

// Fixed geometry of the signature text view and its background box, in points. The box starts 247
// points down and is at least 142 high, and the text view is at least 57 high.
constexpr float kSignatureX = 18, kSignatureY = 275, kSignatureWidth = 284, kMinSignature = 57;
constexpr float kSignatureBoxY = 247, kMinSignatureBox = 142, kFormBottomMargin = 10;

}  // namespace

// ---- Layout -------------------------------------------------------------------------------------------

JVMeProfileEditViewController::JVMeProfileEditViewController() = default;

// A locate still running would keep calling back into this controller, so updates stop here as
// well as when the view disappears.
JVMeProfileEditViewController::~JVMeProfileEditViewController() {
    if (locationManager_) locationManager_->stopUpdatingLocation();
}

// The "user" entry is cast to JVUser. A missing or wrongly typed entry leaves user_ null, and
// reloadUIData and modifiedUser fall back to empty values or a fresh JVUser.
void JVMeProfileEditViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    user_ = pf::cast<JVUser>(pf::Value(parameters)["user"].asObject());
}

// The content area is the screen height less 64 points. Pickers and the done bar are placed
// relative to this height, not to the view's bounds.
float JVMeProfileEditViewController::viewHeight() const { return screenSize().height - 64; }

// Builds the fixed 320-point layout in a scroll view. Tags mark the views configView styles later:
// 9999 for the background, 1000 to 1004 for pictures and 100 to 104 for title labels. A tag only
// has to be unique inside its own parent, because viewWithTag is always asked of scrollView_ or
// pickDoneView_.
void JVMeProfileEditViewController::loadView() {
    JovaBaseViewController::loadView();
    const float W = screenSize().width, H = viewHeight();
    auto me = self<JVMeProfileEditViewController>();
    scrollView_ = pf::make<pf::ScrollView>(pf::Rect(0, 0, W, H));
    view()->addSubview(scrollView_);
    // A 1000-point-tall backdrop, so the themed background still shows when the content grows past
    // the screen.
    auto background = pf::make<pf::View>(pf::Rect(0, 0, W, 1000));
    background->setTag(9999);
    scrollView_->addSubview(background);

    auto border = pf::make<pf::ImageView>(pf::Rect(12, 12, 81, 81));
    border->setTag(1002);
    headImageView_ = pf::make<pf::ImageView>(pf::Rect(15, 15, 75, 75));
    // A transparent button over the avatar with the same frame, so a tap on the picture reaches
    // headImageClicked.
    headImageButton_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    headImageButton_->setFrame(headImageView_->frame());
    headImageButton_->addTarget(pf::Action(me, &JVMeProfileEditViewController::headImageClicked),
                                pf::Control::TouchUpInside);
    auto nameTitle = PeopleViews::clearLabel(pf::Rect(108, 14, 80, 18), "昵称");
    nameTitle->setTag(100);
    auto nameBg = pf::make<pf::ImageView>(pf::Rect(105, 36, 205, 40));
    nameBg->setTag(1000);
    nameTextField_ = pf::make<pf::TextField>(pf::Rect(113, 38, 190, 36));
    auto form = pf::make<pf::ImageView>(pf::Rect(10, 105, 300, 132));
    form->setTag(1001);
    const char* titles[] = {"性别", "生日", "所在地"};
    for (int i = 0; i < 3; ++i) {
        auto t = PeopleViews::clearLabel(pf::Rect(22, 117 + 44 * float(i), 64, 20), titles[i]);
        t->setTag(101 + i);
        scrollView_->addSubview(t);
    }
    genderLabel_ = pf::make<pf::TextField>(pf::Rect(92, 112, 190, 30));
    birthDateLabel_ = pf::make<pf::TextField>(pf::Rect(92, 156, 190, 30));
    auto arrowBirthday = pf::make<pf::ImageView>(pf::Rect(288, 164, 9, 14));
    arrowBirthday->setTag(1003);
    // The whole location row is one button. The province and city labels on it have interaction
    // turned off further down, so a tap on the text still reaches this button.
    locationButton_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    locationButton_->setFrame(pf::Rect(10, 193, 300, 44));
    locationButton_->addTarget(pf::Action(me, &JVMeProfileEditViewController::locationButtonClicked),
                               pf::Control::TouchUpInside);
    provinceLabel_ = PeopleViews::clearLabel(pf::Rect(96, 205, 60, 20));
    cityLabel_ = PeopleViews::clearLabel(pf::Rect(161, 205, 60, 20));
    auto arrowPlace = pf::make<pf::ImageView>(pf::Rect(288, 208, 9, 14));
    arrowPlace->setTag(1004);
    // The signature box starts at its minimum height. sizeSignature and textViewDidChange grow it
    // with the text.
    statementBgView_ = pf::make<pf::ImageView>(pf::Rect(10, kSignatureBoxY, 300, kMinSignatureBox));
    auto signatureTitle = PeopleViews::clearLabel(pf::Rect(22, 253, 64, 20), "签名");
    signatureTitle->setTag(104);
    statementTextView_ = pf::make<pf::TextView>(pf::Rect(kSignatureX, kSignatureY, kSignatureWidth, kMinSignature - 5));
    statementTextView_->setBackgroundColor(pf::Color::clear());
    for (const pf::Ref<pf::View>& v : std::initializer_list<pf::Ref<pf::View>>{
             border, headImageView_, headImageButton_, nameTitle, nameBg, nameTextField_, form, genderLabel_,
             birthDateLabel_, arrowBirthday, locationButton_, provinceLabel_, cityLabel_, arrowPlace, statementBgView_,
             signatureTitle, statementTextView_})
        scrollView_->addSubview(v);
    // The form's three rows sit on the form picture.
    for (const pf::Ref<pf::View>& v : std::initializer_list<pf::Ref<pf::View>>{
             genderLabel_, birthDateLabel_, locationButton_, provinceLabel_, cityLabel_, arrowBirthday, arrowPlace})
        scrollView_->bringSubviewToFront(v);
    // The three row titles were added before the form picture, so they are raised above it here,
    // like the row values just before.
    for (int64_t tag = 101; tag <= 103; ++tag) scrollView_->bringSubviewToFront(scrollView_->viewWithTag(tag));
    provinceLabel_->setUserInteractionEnabled(false);
    cityLabel_->setUserInteractionEnabled(false);

    // The done bar of the pickers: background, button backgrounds, confirm and cancel.
    pickDoneView_ = pf::make<pf::View>(pf::Rect(0, H, W, kDoneBarHeight));
    // The done bar starts just below the content area (y = H), out of sight. The date and city
    // pickers both share it, and its tags 100 to 102 hold backgrounds that configView themes.
    auto barBg = pf::make<pf::ImageView>(pf::Rect(0, 0, W, kDoneBarHeight));
    barBg->setTag(100);
    auto cancelBg = pf::make<pf::ImageView>(pf::Rect(10, 7, 60, 30));
    cancelBg->setTag(101);
    auto okBg = pf::make<pf::ImageView>(pf::Rect(W - 70, 7, 60, 30));
    okBg->setTag(102);
    auto confirm = pf::Button::buttonWithType(pf::Button::Type::Custom);
    confirm->setFrame(pf::Rect(W - 70, 7, 60, 30));
    confirm->setTag(kConfirmTag);
    confirm->setTitle(std::string("确定"), pf::Control::StateNormal);
    auto cancel = pf::Button::buttonWithType(pf::Button::Type::Custom);
    cancel->setFrame(pf::Rect(10, 7, 60, 30));
    cancel->setTag(kCancelTag);
    cancel->setTitle(std::string("取消"), pf::Control::StateNormal);
    // Confirm and cancel share one handler, which tells them apart by kConfirmTag.
    for (const auto& b : {confirm, cancel})
        b->addTarget(pf::Action(me, &JVMeProfileEditViewController::pickerViewDissmissClicked),
                     pf::Control::TouchUpInside);
    for (const pf::Ref<pf::View>& v : std::initializer_list<pf::Ref<pf::View>>{barBg, cancelBg, okBg, confirm, cancel})
        pickDoneView_->addSubview(v);
    view()->addSubview(pickDoneView_);
}

// Applies theme colours, fonts and images to the views loadView tagged. It must run after
// loadView, because each lookup casts viewWithTag's result and calls through it.
void JVMeProfileEditViewController::configView() {
    auto& theme = themeManager();
    for (int64_t tag = 100; tag <= 104; ++tag)
        if (auto title = pf::cast<pf::Label>(scrollView_->viewWithTag(tag))) {
            title->setTextColor(theme.getColorDicWithKey("kMeEditUserInfoTitleTextColor"));
            title->setFont(theme.getFontWithIdentifier("kMeEditUserInfoTitleTextSize"));
        }
    scrollView_->viewWithTag(9999)->setBackgroundColor(theme.getColorDicWithKey("kPublicMainBgColor"));
    pf::cast<pf::ImageView>(scrollView_->viewWithTag(1000))
        ->setImage(Resizable::resizableImageNamed("me_userNameBg", {6, 6, 6, 6}));
    pf::cast<pf::ImageView>(scrollView_->viewWithTag(1001))->setImage(theme.themedImageNamed("form_input_3rows"));
    // The avatar frame picture is shown only when the theme gives the timeline icon a border.
    // Otherwise the image is cleared.
    pf::cast<pf::ImageView>(scrollView_->viewWithTag(1002))
        ->setImage(theme.hasBorder("TimelineUserIcon") ? theme.themedImageNamed("user_border150") : nullptr);
    for (int64_t tag : {1003, 1004})
        pf::cast<pf::ImageView>(scrollView_->viewWithTag(tag))->setImage(theme.themedImageNamed("edit_arrow"));
    const pf::Color color = theme.getColorDicWithKey("kMeEditUserInfoTextColor");
    const pf::Font font = theme.getFontWithIdentifier("kMeEditUserInfoTextSize");
    for (const auto& f : {nameTextField_, genderLabel_, birthDateLabel_}) {
        f->setTextColor(color);
        f->setFont(font);
    }
    for (const auto& l : {provinceLabel_, cityLabel_}) {
        l->setTextColor(color);
        l->setFont(font);
    }
    statementTextView_->setTextColor(color);
    statementTextView_->setFont(font);
    statementBgView_->setImage(Resizable::resizableImageNamed("me_userNameBg", {6, 6, 6, 6}));
    pf::cast<pf::ImageView>(pickDoneView_->viewWithTag(100))->setImage(theme.themedImageNamed("picker_action_bg"));
    pf::cast<pf::ImageView>(pickDoneView_->viewWithTag(101))->setImage(theme.themedImageNamed("cancel_btn_bg"));
    pf::cast<pf::ImageView>(pickDoneView_->viewWithTag(102))->setImage(theme.themedImageNamed("ok_btn_bg"));
}

// Order matters here. configView needs the built views, and the current* members must be filled
// from user_ before reloadUIData reads them.
void JVMeProfileEditViewController::viewDidLoad() {
    JovaBaseViewController::viewDidLoad();
    configView();
    auto me = self<JVMeProfileEditViewController>();
    headImageButton_->setBackgroundImage(JVUI::userAvatarButtonHighlightImage(), pf::Control::StateHighlighted);

    // The pickers.
    const float W = screenSize().width, H = viewHeight();
    // ProvinceList.plist maps each province name to an array of cities. If it is missing or not a
    // dictionary, dict_ stays empty and citiesOf returns nothing for every province.
    if (auto path = pf::Bundle::main().pathForResource("ProvinceList", "plist"))
        if (auto table = pf::PropertyList::readFile(*path); table && table->asDictionary())
            dict_ = *table->asDictionary();
    cityPickerView_ = pf::make<pf::PickerView>(pf::Rect(0, H, W, kPickerHeight));
    cityPickerView_->setDataSource(std::static_pointer_cast<pf::PickerViewDataSource>(me));
    cityPickerView_->setDelegate(std::static_pointer_cast<pf::PickerViewDelegate>(me));
    cityPickerView_->setBackgroundColor(pf::Color::white());
    cityPickerView_->setHidden(true);
    // Beijing is the default wheel selection. It is also provinceArray()[0], so a wheel left at
    // row 0 agrees with selectedProvince_.
    selectedProvince_ = "北京";
    auto cities = citiesOf("北京");
    selectedCity_ = cities.empty() ? std::nullopt : std::optional<std::string>(cities.front());
    view()->addSubview(cityPickerView_);
    pickDoneView_->setBackgroundColor(pf::Color::rgb(240, 241, 242));
    // The bar is restyled as a flat grey strip with a hairline on top. The themed backgrounds are
    // taken out and the button titles are coloured directly.
    for (int64_t tag : {100, 101, 102})
        if (auto v = pickDoneView_->viewWithTag(tag)) v->removeFromSuperview();
    pf::cast<pf::Button>(pickDoneView_->viewWithTag(kConfirmTag))
        ->setTitleColor(pf::Color::rgb(21, 126, 251), pf::Control::StateNormal);
    pf::cast<pf::Button>(pickDoneView_->viewWithTag(kCancelTag))
        ->setTitleColor(pf::Color::black(), pf::Control::StateNormal);
    auto line = pf::make<pf::View>(pf::Rect(0, 0, W, 0.5f));
    line->setBackgroundColor(pf::Color::rgb(191, 191, 191));
    pickDoneView_->addSubview(line);
    pickDoneView_->setHidden(true);
    // The done bar is parked one bar-height below the content area. openDatePicker and
    // locationButtonClicked slide it up to H - 260.
    pickDoneView_->setFrame(pf::Rect(0, H + kDoneBarHeight, W, kDoneBarHeight));
    datePicker_ = pf::make<pf::DatePicker>(pf::Rect(0, 0, W, kPickerHeight));
    datePicker_->setDatePickerMode(pf::DatePicker::Mode::Date);
    datePicker_->setBackgroundColor(pf::Color::white());
    datePicker_->addTarget(pf::Action(me, &JVMeProfileEditViewController::datePickerChanged),
                           pf::Control::ValueChanged);

    updatedHeadImg_ = false;
    JV::setCustomTitle(*navigationItem(), "编辑资料");
    nameTextField_->setReturnKeyType(pf::ReturnKeyType::Done);
    statementTextView_->setReturnKeyType(pf::ReturnKeyType::Done);
    for (const auto& f : {nameTextField_, genderLabel_, birthDateLabel_})
        f->setDelegate(std::static_pointer_cast<pf::TextFieldDelegate>(me));
    statementTextView_->setDelegate(std::static_pointer_cast<pf::TextViewDelegate>(me));
    // The wheel becomes the birthday field's input view, so focusing that field shows the wheel in
    // place of a keyboard.
    birthDateLabel_->setInputView(datePicker_);
    scrollView_->setBackgroundColor(themeManager().getColorDicWithKey("kPublicMainBgColor"));
    // The keyboard observations are tied to lifetime(), so they end with the controller and need
    // no removal elsewhere.
    lifetime().observe(pf::Action(me, &JVMeProfileEditViewController::keyboardWillShow),
                       pf::Keyboard::WillShowNotification);
    lifetime().observe(pf::Action(me, &JVMeProfileEditViewController::keyboardWillHide),
                       pf::Keyboard::WillHideNotification);
    if (user_) {
        currentBirthday_ = user_->birthday();
        currentGender_ = user_->gender();
        currentSignature_ = user_->signature();
        currentName_ = user_->nickname();
    }
    reloadUIData();
}

// Shows user_ and the current* values in the form, then installs the back and save buttons.
void JVMeProfileEditViewController::reloadUIData() {
    auto me = self<JVMeProfileEditViewController>();
    // Avatars are shown from both plain and secure addresses.
    if (user_ && user_->avatar().rfind("http", 0) == 0) JVAvatar::setProfileAvatar(headImageView_, user_->avatar());
    nameTextField_->setText(user_ ? user_->nickname() : std::string());
    genderLabel_->setText(genderText(currentGender_));
    birthDateLabel_->setText(birthdayText(currentBirthday_));
    // Passing false enables the location button and paints the labels black. It starts no locate,
    // since only true calls needUseLocation.
    setAutoLocateEnabel(false);
    setProvince(user_ ? user_->province() : std::string(), user_ ? user_->city() : std::string());
    statementTextView_->setText(currentSignature_);
    sizeSignature();
    // The signature is read-only for a user whose userAttr is 6, and editable when there is no
    // user.
    statementTextView_->setEditable(!user_ || user_->userAttr() != 6);
    JV::setBackButtonWithTarget(*navigationItem(), pf::Action(me, &JVMeProfileEditViewController::backButtonPressed));
    JV::setRightButtonWithTitle(*navigationItem(), "保存",
                                pf::Action(me, &JVMeProfileEditViewController::updateUserToServer));
}

// Fits the text view to its text with no practical height cap, keeping 57 as the minimum. The text
// view gets the fitted height less 5 and the box gets it plus 80. For example, a fit of 30 gives H
// = 57, a text view 52 high and a box 137 high.
void JVMeProfileEditViewController::sizeSignature() {
    const float H = std::max(kMinSignature, statementTextView_->sizeThatFits(pf::Size(kSignatureWidth, 100000)).height);
    auto f = statementTextView_->frame();
    f.size.height = H - 5;
    statementTextView_->setFrame(f);
    auto bg = statementBgView_->frame();
    bg.size.height = H + 80;
    statementBgView_->setFrame(bg);
    scrollView_->setContentSize(pf::Size(screenSize().width, currentViewHeight()));
}

float JVMeProfileEditViewController::currentViewHeight() const {
    // The form ends with the signature box, which grows with the text (85 points longer than it
    // while typing, 142 at least). The content reaches the box's bottom and a margin, so that the
    // whole box can be scrolled out from under the keyboard; 300 points (or the text and 240)
    // would cut its end off, since the box starts 247 points down.
    const float h = std::floor(statementTextView_->sizeThatFits(pf::Size(kSignatureWidth, 100000)).height);
    // Worked through: a fit of 40 gives a box bottom of 247 + max(142, 125) = 389, so the height
    // is max(300, 399) = 399. A fit of 200 gives 247 + 285 = 532, so the height is max(440, 542) =
    // 542.
    const float boxBottom = kSignatureBoxY + std::max(kMinSignatureBox, h + 85);
    return std::max(h < 60 ? 300 : h + 240, boxBottom + kFormBottomMargin);
}

// ---- Lifecycle ----------------------------------------------------------------------------------------

void JVMeProfileEditViewController::viewWillDisappear(bool animated) {
    JovaBaseViewController::viewWillDisappear(animated);
    if (locationManager_) locationManager_->stopUpdatingLocation();
}

// ---- Actions: form ------------------------------------------------------------------------------------

std::optional<std::string> JVMeProfileEditViewController::nicknameProblem(const std::string& nickname) {
    // An empty nickname counts as no problem. checkNickname then passes without touching
    // currentName_, so the previous name is kept.
    if (nickname.empty()) return std::nullopt;
    // Compiled once on first use. A match is any character outside letters, digits, "_", "-" and
    // the CJK range the message calls 汉字. A failed compile skips the character test and leaves
    // only the length rule.
    static const auto other = pf::Regex::compile("[^_\\-0-9a-zA-Z\\x{4e00}-\\x{9fa5}]", pf::Regex::CaseInsensitive);
    if (other && other->firstMatch(nickname)) return std::string("昵称只能使用汉字、英文、数字、_、-");
    // Length is measured by JVUI::lengOfNickname, not by bytes, and must fall within 2 to 16
    // inclusive.
    const int length = JVUI::lengOfNickname(nickname);
    if (length < 2 || length > 16) return std::string("只可输入2-16个字符");
    return std::nullopt;
}

// The gate for most actions, including avatar, gender, signature and save. A bad name shows a HUD
// and stops the action. A good non-empty name is committed to currentName_ and the keyboard
// closes.
bool JVMeProfileEditViewController::checkNickname() {
    const std::string text = nameTextField_->text();
    if (auto problem = nicknameProblem(text)) {
        ZVSimpleHUD::showWithTitle(*problem, "");
        return false;
    }
    if (!text.empty()) {
        currentName_ = text;
        nameTextField_->resignFirstResponder();
    }
    return true;
}

bool JVMeProfileEditViewController::textFieldShouldReturn(pf::TextField& field) {
    if (&field == nameTextField_.get()) return checkNickname();
    return true;
}

// The birthday field returns true so its wheel input view appears. The gender field returns false
// so no keyboard opens, and shows a sheet only if the nickname passes. Any other field hides the
// done bar.
bool JVMeProfileEditViewController::textFieldShouldBeginEditing(pf::TextField& field) {
    if (&field == birthDateLabel_.get()) {
        openDatePicker();
        return true;
    }
    if (&field == genderLabel_.get()) {
        if (checkNickname()) {
            nameTextField_->resignFirstResponder();
            genderLabel_->resignFirstResponder();
            statementTextView_->resignFirstResponder();
            auto sheet = pf::make<pf::ActionSheet>(
                "性别", std::static_pointer_cast<pf::ActionSheetDelegate>(self<JVMeProfileEditViewController>()),
                std::optional<std::string>("取消"), std::nullopt, std::vector<std::string>{"男", "女", "保密"});
            sheet->showInView(view());
        }
        return false;
    }
    pickDoneView_->setHidden(true);
    return true;
}

// Both sheets report here and are told apart by kAvatarSheetTag. In the avatar sheet, index 0 is
// the library and index 1 is the camera only when a camera exists. Every other index returns.
void JVMeProfileEditViewController::actionSheetClickedButtonAtIndex(pf::ActionSheet& sheet, int64_t index) {
    if (sheet.tag() == kAvatarSheetTag) {
        const bool camera =
            pf::ImagePickerController::isSourceTypeAvailable(pf::ImagePickerController::SourceType::Camera);
        if (index != 0 && !(index == 1 && camera)) return;
        imagePicker_ = pf::make<pf::ImagePickerController>();
        imagePicker_->setSourceType(index == 0 ? pf::ImagePickerController::SourceType::PhotoLibrary
                                               : pf::ImagePickerController::SourceType::Camera);
        imagePicker_->setAllowsEditing(true);
        imagePicker_->setDelegate(
            std::static_pointer_cast<pf::ImagePickerControllerDelegate>(self<JVMeProfileEditViewController>()));
        // Not presented: slid up over the navigation controller's view.
        auto host = navigationController() ? navigationController()->view() : view();
        const auto bounds = host->bounds();
        // The picker's view starts one full height below the host and slides up to cover it in 0.3
        // seconds.
        imagePicker_->view()->setFrame(pf::Rect(0, bounds.size.height, bounds.size.width, bounds.size.height));
        host->addSubview(imagePicker_->view());
        // Shown without being presented: it hears of its appearing from here (its status bar).
        imagePicker_->viewWillAppear(true);
        pf::View::animate(0.3, [this, bounds] { imagePicker_->view()->setFrame(bounds); });
        return;
    }
    // Gender indices are taken relative to the first other button. For example, with that button
    // at 1, a tap on index 2 gives choice 1, which stores gender 2 ("女"). Out-of-range choices are
    // ignored.
    if (index == sheet.cancelButtonIndex()) return;
    const int64_t first = sheet.firstOtherButtonIndex();
    const int32_t genders[] = {1, 2, 3};
    const int64_t choice = index - first;
    if (choice < 0 || choice > 2) return;
    currentGender_ = genders[choice];
    genderLabel_->setText(genderText(currentGender_));
}

void JVMeProfileEditViewController::headImageClicked() {
    nameTextField_->resignFirstResponder();
    statementTextView_->resignFirstResponder();
    if (!checkNickname()) return;
    std::vector<std::string> buttons{"从相册选择"};
    if (pf::ImagePickerController::isSourceTypeAvailable(pf::ImagePickerController::SourceType::Camera))
        buttons.push_back("拍照");
    auto sheet = pf::make<pf::ActionSheet>(
        "", std::static_pointer_cast<pf::ActionSheetDelegate>(self<JVMeProfileEditViewController>()),
        std::optional<std::string>("取消"), std::nullopt, buttons);
    sheet->setTag(kAvatarSheetTag);
    sheet->showInView(view());
}

// The edited crop is preferred and the original is the fallback. Either way the picker slides away
// through the cancel path, and with no image nothing changes.
void JVMeProfileEditViewController::imagePickerControllerDidFinishPickingMedia(pf::ImagePickerController& picker,
                                                                               const pf::Dictionary& info) {
    const pf::Value i(info);
    auto image = pf::cast<pf::Image>(i["UIImagePickerControllerEditedImage"].asObject());
    if (!image) image = pf::cast<pf::Image>(i["UIImagePickerControllerOriginalImage"].asObject());
    if (image) {
        updatedHeadImg_ = true;
        updatePreviewImage(image);
        // origImage_ is what gets uploaded on save. headImageView_ only shows the clipped preview.
        origImage_ = image;
    }
    imagePickerControllerDidCancel(picker);
}

// Mirrors the manual showing: the picker hears of its disappearing, slides down and is removed
// when the animation completes. The lambdas hold pickerView, so clearing imagePicker_ right away
// does not cut the animation short.
void JVMeProfileEditViewController::imagePickerControllerDidCancel(pf::ImagePickerController&) {
    if (!imagePicker_) return;
    imagePicker_->viewWillDisappear(true);
    auto pickerView = imagePicker_->view();
    const auto f = pickerView->frame();
    pf::View::animate(
        0.3, [pickerView, f] { pickerView->setFrame(pf::Rect(0, f.size.height, f.size.width, f.size.height)); },
        [pickerView](bool) { pickerView->removeFromSuperview(); });
    imagePicker_ = nullptr;
}

// For a 300 by 200 picture the side is 200. A round theme draws it at (-50, 0, 300, 200) into a
// 200-point circle. Otherwise the width is 75 and the scale is 0.375, so it is drawn at (-18.75,
// 0, 112.5, 75) into a rounded square with a 3-point radius.
void JVMeProfileEditViewController::updatePreviewImage(const pf::Ref<const pf::Image>& image) {
    // The centred square of the picture, clipped round or with rounded corners by the theme.
    const auto size = image->size();
    const float side = std::min(size.width, size.height);
    const bool round = themeManager().isRoundImage("TimelineUserIcon");
    const float width = round ? side : 75;
    auto ctx = pf::GraphicsContext::imageContext(pf::Size(width, width), pf::Screen::main().scale(), false);
    if (round) ctx->addEllipse(pf::Rect(0, 0, width, width));
    else ctx->addRoundedRect(pf::Rect(0, 0, width, width), 3);
    ctx->clip();
    const float scale = width / side;
    ctx->drawImage(*image, pf::Rect(-(size.width - side) / 2 * scale, -(size.height - side) / 2 * scale,
                                    size.width * scale, size.height * scale));
    headImageView_->setImage(ctx->makeImage());
}

// Grows the content and scrolls to its bottom, so the signature box sits above the keyboard while
// typing.
void JVMeProfileEditViewController::textViewDidBeginEditing(pf::TextView&) {
    if (!checkNickname()) return;
    birthDateLabel_->resignFirstResponder();
    scrollView_->setContentSize(pf::Size(screenSize().width, currentViewHeight()));
    const float y = std::max(0.0f, scrollView_->contentSize().height - scrollView_->bounds().size.height);
    scrollView_->setContentOffset(pf::Point(0, y), true);
}

bool JVMeProfileEditViewController::textViewShouldChangeText(pf::TextView& view, pf::Range range,
                                                             const std::string& replacement) {
    // Deletions are always allowed.
    if (replacement.empty()) return true;
    const int64_t length = pf::text::utf16Length(view.text());
    // Return is used to finish the signature rather than insert a line break, as long as the text
    // is within the limit. Past the limit, the return falls through to the length check below.
    if (replacement == "\n") {
        if (length <= kSignatureLimit) {
            textViewDidEndEditing(view);
            return false;
        }
    }
    // The limit holds for what the text becomes, so typing never gets past 140.
    if (length - int64_t(range.length) + pf::text::utf16Length(replacement) <= kSignatureLimit) return true;
    showAlert("签名过长", "最多可输入140个字");
    return false;
}

// Resizes for the new text and jumps to the bottom without animation, so the line being typed
// stays in view.
void JVMeProfileEditViewController::textViewDidChange(pf::TextView&) {
    sizeSignature();
    const float y = std::max(0.0f, scrollView_->contentSize().height - scrollView_->bounds().size.height);
    scrollView_->setContentOffset(pf::Point(0, y), false);
    const float content = statementTextView_->sizeThatFits(pf::Size(kSignatureWidth, 100000)).height;
    auto bg = statementBgView_->frame();
    bg.size.height = content < kMinSignature ? kMinSignatureBox : content + 85;
    statementBgView_->setFrame(bg);
}

// This is the only place currentSignature_ is committed from the text view. Save calls it when the
// signature is still being edited.
void JVMeProfileEditViewController::textViewDidEndEditing(pf::TextView& view) {
    currentSignature_ = view.text();
    view.resignFirstResponder();
}

// dy is how far the keyboard's top moves. For example, a begin y of 568 and an end y of 352 give
// dy = -216, so a content height of 504 shrinks to 288. A keyboard moving down gives a positive
// dy, which min clamps away, leaving the full height.
void JVMeProfileEditViewController::keyboardWillShow(const pf::Notification& n) {
    const pf::Value info(n.userInfo());
    const float dy = pf::Keyboard::frameFromValue(info[pf::Keyboard::FrameEndUserInfoKey]).origin.y -
                     pf::Keyboard::frameFromValue(info[pf::Keyboard::FrameBeginUserInfoKey]).origin.y;
    auto f = scrollView_->View::frame();
    f.size.height = std::max(0.0f, viewHeight() + std::min(0.0f, dy));
    pf::View::animate(0.5, [this, f] { scrollView_->setFrame(f); });
}

void JVMeProfileEditViewController::keyboardWillHide(const pf::Notification&) {
    auto f = scrollView_->View::frame();
    f.size.height = viewHeight();
    scrollView_->setFrame(f);
}

// Closes every text input and both pickers, including the cover and the disabled bar buttons.
void JVMeProfileEditViewController::hidesKeyboard() {
    nameTextField_->resignFirstResponder();
    statementTextView_->resignFirstResponder();
    birthDateLabel_->resignFirstResponder();
    closePickers(true, true);
}

void JVMeProfileEditViewController::backButtonPressed() {
    willPopToPrevious();
    hidesKeyboard();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// A one-button alert with no delegate, so dismissing it does nothing further.
void JVMeProfileEditViewController::showAlert(const std::string& title, const std::string& message) {
    auto alert =
        pf::make<pf::AlertView>(title, message, pf::Weak<pf::AlertViewDelegate>(), std::optional<std::string>("确定"));
    alert->show();
}

// ---- Actions: saving ----------------------------------------------------------------------------------

void JVMeProfileEditViewController::updateUserToServer() {
    if (!checkNickname()) return;
    if (statementTextView_->isFirstResponder()) {
        if (pf::text::utf16Length(statementTextView_->text()) > kSignatureLimit)
            return showAlert("长度不符", "个人签名不能超过140字");
        textViewDidEndEditing(*statementTextView_);
    }
    auto me = self<JVMeProfileEditViewController>();
    ZVSimpleHUD::showProgressWithMessage("资料保存中...", pf::Value(),
                                         std::static_pointer_cast<ZVSimpleHUDDelegate>(me));
    if (t_) dataEngine().cancelTask(t_);
    t_ = nullptr;
    // A newly picked avatar is uploaded first as JPEG at 0.4 quality, with empty data if encoding
    // fails. uploadReturn then sends the profile. Without a new avatar the profile is sent
    // directly.
    if (updatedHeadImg_ && origImage_) {
        auto jpeg = origImage_->jpegData(0.4f);
        t_ = lifetime().add(
            dataEngine().uploadWithWithName("", jpeg.value_or(pf::Data()), 1, "jpg", 0,
                                            pf::Action(me, &JVMeProfileEditViewController::uploadReturn), {}));
        return;
    }
    t_ = lifetime().add(
        dataEngine().updateUser(*modifiedUser(), pf::Action(me, &JVMeProfileEditViewController::actionReturn), {}));
}

// Sends a copy of user_, or a fresh user, with the six editable fields overwritten from the
// current* state. Every other field, such as the avatar, comes from user_.
pf::Ref<JVUser> JVMeProfileEditViewController::modifiedUser() const {
    auto user = user_ ? user_->copy() : pf::make<JVUser>();
    user->setProvince(currentProvince_);
    user->setCity(currentCity_);
    user->setBirthday(currentBirthday_);
    user->setGender(currentGender_);
    user->setSignature(currentSignature_);
    user->setNickname(currentName_);
    return user;
}

// The locate HUD carries kLocatingContext and stops the location manager. Any other context is the
// save HUD and cancels the running request.
void JVMeProfileEditViewController::hudWasCanceled(const pf::Value& context) {
    if (context.stringValue() == kLocatingContext) {
        if (locationManager_) locationManager_->stopUpdatingLocation();
        return;
    }
    if (t_) dataEngine().cancelTask(t_);
    t_ = nullptr;
}

void JVMeProfileEditViewController::uploadReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    t_ = nullptr;
    if (!result->isSuccess()) return ZVSimpleHUD::showError(result->error(), "上传图片失败, 请稍后再试");
    // The returned address is set on user_ before modifiedUser() copies it, so the profile sent
    // next carries the new avatar.
    user_->setAvatar(result->data().stringValue());
    t_ = lifetime().add(dataEngine().updateUser(
        *modifiedUser(),
        pf::Action(self<JVMeProfileEditViewController>(), &JVMeProfileEditViewController::actionReturn), {}));
}

void JVMeProfileEditViewController::actionReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    t_ = nullptr;
    if (!result->isSuccess()) {
        // Error 1002 in the response domain gets a message asking to change the content. Every
        // other failure gets a generic retry message.
        const bool refused = result->error() && result->error()->code() == 1002 &&
                             result->error()->domain() == "kJovaResponseErrorDomain";
        return ZVSimpleHUD::showError(result->error(), refused ? "内容不够和谐，请修改" : "保存失败, 请稍后再试");
    }
    ZVSimpleHUD::showWithTitle("保存成功啦，名片焕然一新！", "");
    // On success the edited user becomes the app's current user, and the same fields are copied
    // back into user_. A refresh notification is posted before the screen pops.
    auto edited = modifiedUser();
    runInfo().updateCurrentUser(edited);
    user_->setProvince(edited->province());
    user_->setCity(edited->city());
    user_->setBirthday(edited->birthday());
    user_->setGender(edited->gender());
    user_->setSignature(edited->signature());
    user_->setNickname(edited->nickname());
    pf::NotificationCenter::defaultCenter().post(kNotificationRefreshSelfUserData);
    backButtonPressed();
}

// ---- Pickers ------------------------------------------------------------------------------------------

pf::Date JVMeProfileEditViewController::formatDateForProfile(pf::Date date) {
    return date.timeIntervalSince1970() == 0 ? pf::Date(1) : date;
}

// Resetting wheelTouched_ lets confirm tell a real pick from the default wheel date. The done bar
// slides to H - 260 above the wheel, which the birthday field shows as its input view.
void JVMeProfileEditViewController::openDatePicker() {
    showBgCoverView();
    // Without a birthday the wheel starts at a plausible date; left untouched it stores none.
    wheelTouched_ = false;
    datePicker_->setDate(currentBirthday_ != 0 ? pf::Date(currentBirthday_) : defaultWheelDate());
    datePickerOpen_ = true;
    const float W = screenSize().width, H = viewHeight();
    pickDoneView_->setHidden(false);
    view()->bringSubviewToFront(pickDoneView_);
    pf::View::animate(0.25, [this, W, H] { pickDoneView_->setFrame(pf::Rect(0, H - 260, W, kDoneBarHeight)); });
}

// Only the label follows the wheel. currentBirthday_ changes only on confirm.
void JVMeProfileEditViewController::datePickerChanged() {
    wheelTouched_ = true;
    birthDateLabel_->setText(birthdayText(formatDateForProfile(datePicker_->date()).timeIntervalSince1970()));
}

// Shows the committed birthday again, so a cancelled pick puts the label back.
void JVMeProfileEditViewController::doneDatePick() {
    birthDateLabel_->setText(birthdayText(currentBirthday_));
    birthDateLabel_->resignFirstResponder();
}

// Preselects the wheel from the current province and city. An unknown or empty province falls back
// to row 0 and an unknown city to row 0. selectedProvince_ is set before component 1 is reloaded,
// because the city rows are read from it.
void JVMeProfileEditViewController::locationButtonClicked() {
    nameTextField_->resignFirstResponder();
    statementTextView_->resignFirstResponder();
    showBgCoverView();
    if (!currentProvince_.empty()) selectedProvince_ = currentProvince_;
    if (!currentCity_.empty()) selectedCity_ = currentCity_;
    const auto& provinces = provinceArray();
    auto p = std::find(provinces.begin(), provinces.end(), currentProvince_);
    cityPickerView_->selectRow(p == provinces.end() ? 0 : int32_t(p - provinces.begin()), 0, false);
    cityPickerView_->reloadComponent(1);
    auto cities = citiesOf(currentProvince_);
    auto c = std::find(cities.begin(), cities.end(), currentCity_);
    cityPickerView_->selectRow(currentCity_.empty() || c == cities.end() ? 0 : int32_t(c - cities.begin()), 1, false);
    const float W = screenSize().width, H = viewHeight();
    cityPickerView_->setHidden(false);
    pickDoneView_->setHidden(false);
    view()->bringSubviewToFront(cityPickerView_);
    view()->bringSubviewToFront(pickDoneView_);
    pf::View::animate(0.3, [this, W, H] {
        cityPickerView_->setFrame(pf::Rect(0, H - kPickerHeight, W, kPickerHeight));
        pickDoneView_->setFrame(pf::Rect(0, H - 260, W, kDoneBarHeight));
    });
}

// Cities for a province from the plist, in file order. An unknown province or a non-array entry
// gives an empty list.
std::vector<std::string> JVMeProfileEditViewController::citiesOf(const std::string& province) const {
    std::vector<std::string> out;
    if (auto found = dict_.find(province))
        if (auto cities = found->asArray())
            for (const auto& c : *cities) out.push_back(c.stringValue());
    return out;
}

// A fixed order for the province wheel. Province names missing from the plist show no cities.
const std::vector<std::string>& JVMeProfileEditViewController::provinceArray() {
    static const std::vector<std::string> provinces{
        "北京", "上海",   "重庆", "天津", "安徽", "福建", "甘肃", "广东",   "广西",   "贵州", "海南", "河北",
        "河南", "黑龙江", "湖北", "湖南", "吉林", "江苏", "江西", "辽宁",   "内蒙古", "宁夏", "青海", "山东",
        "山西", "陕西",   "四川", "西藏", "新疆", "云南", "浙江", "钓鱼岛", "台湾",   "香港", "澳门", "海外"};
    return provinces;
}

int32_t JVMeProfileEditViewController::numberOfRowsInComponent(pf::PickerView&, int32_t component) {
    if (component == 0) return int32_t(provinceArray().size());
    // At least one city row is reported, so the wheel is never empty. titleForRow returns an empty
    // title for that row when there are no cities.
    return std::max<int32_t>(1, int32_t(citiesOf(selectedProvince_.value_or("")).size()));
}

std::optional<std::string> JVMeProfileEditViewController::titleForRow(pf::PickerView&, int32_t row, int32_t component) {
    if (component == 0)
        return row >= 0 && size_t(row) < provinceArray().size() ? provinceArray()[size_t(row)] : std::string();
    auto cities = citiesOf(selectedProvince_.value_or(""));
    return row >= 0 && size_t(row) < cities.size() ? cities[size_t(row)] : std::string();
}

// Changing province resets the city to its first entry, or to none, and turns the city wheel back
// to row 0. A city pick only takes effect when it is in range.
void JVMeProfileEditViewController::didSelectRow(pf::PickerView& picker, int32_t row, int32_t component) {
    if (component == 0) {
        if (row < 0 || size_t(row) >= provinceArray().size()) return;
        selectedProvince_ = provinceArray()[size_t(row)];
        auto cities = citiesOf(*selectedProvince_);
        selectedCity_ = cities.empty() ? std::nullopt : std::optional<std::string>(cities.front());
        picker.reloadComponent(1);
        picker.selectRow(0, 1, false);
        return;
    }
    auto cities = citiesOf(selectedProvince_.value_or(""));
    if (row >= 0 && size_t(row) < cities.size()) selectedCity_ = cities[size_t(row)];
}

// Confirm commits the open picker's value and cancel does not. Both then close that picker, and
// the city picker is checked before the date picker.
void JVMeProfileEditViewController::pickerViewDissmissClicked(pf::Ref<pf::Object> sender) {
    auto button = pf::cast<pf::Button>(sender);
    const bool confirm = button && button->tag() == kConfirmTag;
    if (confirm) {
        if (isCityPickerOpen()) {
            setProvince(selectedProvince_.value_or(""), selectedCity_.value_or(""));
        } else if (datePickerOpen_) {
            // An untouched wheel of a user without a birthday keeps "no birthday".
            if (currentBirthday_ != 0 || wheelTouched_)
                currentBirthday_ = formatDateForProfile(datePicker_->date()).timeIntervalSince1970();
        }
    }
    if (isCityPickerOpen()) return resignCityPickView();
    if (datePickerOpen_) {
        resignDatePickView();
        doneDatePick();
    }
}

// Both labels are sized to their text with the height kept at 20, and the city sits 5 points after
// the province. For example, a province at x 96 that is 30 wide puts the city at x 131.
void JVMeProfileEditViewController::setProvince(const std::string& province, const std::string& city) {
    currentProvince_ = province;
    currentCity_ = city;
    provinceLabel_->setText(province);
    provinceLabel_->sizeToFit();
    auto p = provinceLabel_->frame();
    p.size.height = 20;
    provinceLabel_->setFrame(p);
    cityLabel_->setText(city);
    cityLabel_->sizeToFit();
    auto c = cityLabel_->frame();
    cityLabel_->setFrame(pf::Rect(p.maxX() + 5, p.origin.y, c.size.width, 20));
}

// Locks or unlocks the back and save buttons while a picker is up, including the custom right
// button JV::rightButton finds.
void JVMeProfileEditViewController::setBarButtonsEnabled(bool on) {
    for (const auto& item : navigationItem()->leftBarButtonItems()) item->setEnabled(on);
    for (const auto& item : navigationItem()->rightBarButtonItems()) item->setEnabled(on);
    if (auto right = JV::rightButton(*navigationItem())) right->setEnabled(on);
}

// The cover is created once and only added when it is not already in the view. Each time it is
// added it fades to half black and the pickers are raised above it. The bar buttons are disabled
// on every call.
void JVMeProfileEditViewController::showBgCoverView() {
    const float W = screenSize().width;
    if (!coverView_) {
        coverView_ = pf::make<pf::View>(pf::Rect(0, 0, W, screenSize().height - 64));
        coverView_->setBackgroundColor(pf::Color::black());
        coverView_->setAlpha(0);
    }
    if (!coverView_->superview()) {
        view()->addSubview(coverView_);
        view()->bringSubviewToFront(cityPickerView_);
        view()->bringSubviewToFront(pickDoneView_);
        pf::View::animate(0.3, [this] { coverView_->setAlpha(0.5f); });
    }
    setBarButtonsEnabled(false);
}

// closePickers(true, false) leaves datePickerOpen_ as it was, (false, true) clears it, and (true,
// true) clears it too. Both slide the done bar down and remove the cover. The completion hides the
// views and re-enables the bar buttons.
void JVMeProfileEditViewController::closePickers(bool city, bool date) {
    const float W = screenSize().width, H = viewHeight();
    if (city) datePickerOpen_ = datePickerOpen_ && !date;
    if (date) datePickerOpen_ = false;
    pf::View::animate(
        0.3,
        [this, city, W, H] {
            if (city) cityPickerView_->setFrame(pf::Rect(0, H, W, kPickerHeight));
            pickDoneView_->setFrame(pf::Rect(0, H + kDoneBarHeight, W, kDoneBarHeight));
            if (coverView_) coverView_->setAlpha(0);
        },
        [this, city](bool) {
            if (city) cityPickerView_->setHidden(true);
            pickDoneView_->setHidden(true);
            if (coverView_) coverView_->removeFromSuperview();
            setBarButtonsEnabled(true);
        });
    if (city) cityPickerView_->setHidden(true);
}

void JVMeProfileEditViewController::resignCityPickView() { closePickers(true, false); }

void JVMeProfileEditViewController::resignDatePickView() { closePickers(false, true); }

// ---- Location -----------------------------------------------------------------------------------------

void JVMeProfileEditViewController::setAutoLocateEnabel(bool on) {
    locationButton_->setEnabled(!on);
    const pf::Color color = on ? pf::Color::rgb(204, 204, 204) : pf::Color::black();
    provinceLabel_->setTextColor(color);
    cityLabel_->setTextColor(color);
    if (on) needUseLocation();
}

// A new manager is made on each call. With permission denied, a HUD says so and nothing starts.
// Otherwise a cancellable locate HUD is shown, tagged with kLocatingContext, and updates start
// with a distance filter of 200 at best accuracy.
void JVMeProfileEditViewController::needUseLocation() {
    locationManager_ = pf::make<pf::LocationManager>();
    if (pf::LocationManager::authorizationStatus() == pf::LocationManager::Denied) {
        ZVSimpleHUD::showWithTitle("定位没有打开，无法定位啊，坑爹啊",
                                   "大哥请把你的定位功能打开吧, 策划们都还没有这个文案呢");
        return;
    }
    auto me = self<JVMeProfileEditViewController>();
    ZVSimpleHUD::showProgressWithMessage("正在定位...", pf::Value(kLocatingContext),
                                         std::static_pointer_cast<ZVSimpleHUDDelegate>(me));
    locationManager_->setDelegate(std::static_pointer_cast<pf::LocationManagerDelegate>(me));
    locationManager_->setDistanceFilter(200);
    locationManager_->setDesiredAccuracy(pf::LocationManager::kAccuracyBest);
    locationManager_->startUpdatingLocation();
}
