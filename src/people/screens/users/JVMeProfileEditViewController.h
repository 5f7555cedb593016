// "编辑资料": the signed-in user edits avatar, nickname, gender, birthday, province and city and
// signature; "保存" uploads a newly picked avatar first, then sends the record, refreshes the
// session's user and the own home page and closes. Pickers: a date wheel for the birthday, a
// two-column province and city wheel, a done bar above whichever is open and a dimming cover;
// the automatic location mode sits on the location stand-in. Opened by the own home page with
// {"user": the JVUser}. Hub: uploadWithWithName, updateUser. Posts
// "Notification_RefreshSelfUserData"; observes the keyboard notifications.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "model/JVUser.h"
#include "pf/runtime/Notification.h"
#include "pf/ui/ActionSheet.h"
#include "pf/ui/Button.h"
#include "pf/ui/DatePicker.h"
#include "pf/ui/ImagePickerController.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/LocationManager.h"
#include "pf/ui/PickerView.h"
#include "pf/ui/ScrollView.h"
#include "pf/ui/TextField.h"
#include "pf/ui/TextView.h"
#include "ui/JVRouter.h"
#include "ui/JovaBaseViewController.h"
#include "ui/ZVSimpleHUD.h"

// The class implements the callbacks of each control it holds: the text fields, text view, avatar
// action sheet, image picker, province and city wheel, location manager and HUD. Through
// JVRoutable it also takes route parameters, so one object receives all of this screen's events.
class JVMeProfileEditViewController : public JovaBaseViewController,
                                      public pf::TextFieldDelegate,
                                      public pf::TextViewDelegate,
                                      public pf::ActionSheetDelegate,
                                      public pf::ImagePickerControllerDelegate,
                                      public pf::PickerViewDataSource,
                                      public pf::PickerViewDelegate,
                                      public pf::LocationManagerDelegate,
                                      public ZVSimpleHUDDelegate,
                                      public JVRoutable {
public:
    // Length limit for the signature text view, in the units textViewShouldChangeText and
    // sizeSignature work with.
    static constexpr int32_t kSignatureLimit = 140;
    // Tag that marks the avatar action sheet; actionSheetClickedButtonAtIndex receives the sheet
    // itself and can tell it apart by this value.
    static constexpr int64_t kAvatarSheetTag = 201;
    // Tag values for confirm and cancel controls, distinct from each other and from the avatar
    // sheet tag.
    static constexpr int64_t kConfirmTag = 103, kCancelTag = 104;
    // Heights of an open picker and of the done bar above it. Together they take 216 + 44 = 260
    // points from the bottom of the view.
    static constexpr float kPickerHeight = 216, kDoneBarHeight = 44;
    // A user without a birthday finds the wheel here.
    // Where the birthday wheel starts for a user without one: 1990-01-01 00:00 in the local zone.
    static pf::Date defaultWheelDate();
    // Context value for the locating step; hudWasCanceled and the task callbacks receive a
    // pf::Value context, which lets them tell this step apart.
    static constexpr const char* kLocatingContext = "定位";

    JVMeProfileEditViewController();
    ~JVMeProfileEditViewController() override;
    // Takes the user to edit before the view loads. The layout methods then read that user.
    void applyRouteParameters(const pf::Dictionary& parameters) override;  // initWithUser:

    // ---- Layout --------------------------------------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;
    void configView();
    // Fills the controls from the screen's current values.
    void reloadUIData();
    float currentViewHeight() const;

    // ---- Lifecycle -----------------------------------------------------------------------------
    void viewWillDisappear(bool animated) override;

    // ---- Actions: form -------------------------------------------------------------------------
    // The nickname check: empty passes; other characters than Chinese, letters, digits, "_" and
    // "-" or a length outside 2..16 (a Chinese character counts 2) fail with a HUD.
    bool checkNickname();
    // Testable form of the nickname check, with no HUD: it returns the problem text, or nothing
    // when the name passes. For example, one Chinese character counts 2 and passes; nine count 18
    // and fail; "a" counts 1 and fails.
    static std::optional<std::string> nicknameProblem(const std::string& nickname);
    // Gender and birthday are text fields too, so taps on them arrive here as well as taps on the
    // nickname.
    bool textFieldShouldBeginEditing(pf::TextField& field) override;
    bool textFieldShouldReturn(pf::TextField& field) override;
    void actionSheetClickedButtonAtIndex(pf::ActionSheet& sheet, int64_t index) override;
    void headImageClicked();
    void imagePickerControllerDidFinishPickingMedia(pf::ImagePickerController& picker,
                                                    const pf::Dictionary& info) override;
    void imagePickerControllerDidCancel(pf::ImagePickerController& picker) override;
    // Shows a newly picked avatar in the head image view. The picked image is what updatedHeadImg_
    // tells the save to upload first.
    void updatePreviewImage(const pf::Ref<const pf::Image>& image);
    void textViewDidBeginEditing(pf::TextView& view) override;
    // Receives the edited range and the replacement before they are applied, so an edit that
    // breaks the signature limit can be refused here.
    bool textViewShouldChangeText(pf::TextView& view, pf::Range range, const std::string& replacement) override;
    void textViewDidChange(pf::TextView& view) override;
    void textViewDidEndEditing(pf::TextView& view) override;
    // Keyboard notifications are observed so the scroll view can keep the field being edited
    // visible.
    void keyboardWillShow(const pf::Notification& notification);
    void keyboardWillHide(const pf::Notification& notification);
    void hidesKeyboard() override;
    void backButtonPressed();

    // ---- Actions: saving -----------------------------------------------------------------------
    void updateUserToServer();
    pf::Ref<JVUser> modifiedUser() const;
    // The context tells which pending step the cancelled HUD belonged to.
    void hudWasCanceled(const pf::Value& context) override;
    // Result of the avatar upload. Only a final success should lead on to sending the record.
    void uploadReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    // Result of updateUser. On success it refreshes the session user, posts the refresh
    // notification and closes the screen.
    void actionReturn(pf::Ref<ZVTaskResult> result, pf::Value context);

    // ---- Pickers and location ------------------------------------------------------------------
    static pf::Date formatDateForProfile(pf::Date date);
    void openDatePicker();
    void datePickerChanged();
    void doneDatePick();
    void resignDatePickView();
    void locationButtonClicked();
    void resignCityPickView();
    void setProvince(const std::string& province, const std::string& city);
    void pickerViewDissmissClicked(pf::Ref<pf::Object> sender);
    void showBgCoverView();
    // Switches the automatic location mode that sits on the location control.
    void setAutoLocateEnabel(bool on);
    void needUseLocation();
    // Two columns: province, then city.
    int32_t numberOfComponentsInPickerView(pf::PickerView&) override { return 2; }
    // The city column's row count depends on the province chosen in the first column.
    int32_t numberOfRowsInComponent(pf::PickerView& picker, int32_t component) override;
    // Each column is 125 points wide, 250 for the wheel.
    float widthForComponent(pf::PickerView&, int32_t) override { return 125; }
    float rowHeightForComponent(pf::PickerView&, int32_t) override { return 45; }
    std::optional<std::string> titleForRow(pf::PickerView& picker, int32_t row, int32_t component) override;
    void didSelectRow(pf::PickerView& picker, int32_t row, int32_t component) override;
    // Province names in the order the wheel shows them.
    static const std::vector<std::string>& provinceArray();
    // The province table the picker reads (the bundle's "ProvinceList.plist").
    const pf::Dictionary& provinceTable() const { return dict_; }
    // Replaces the province table the picker reads, so a test can supply one instead of the bundle
    // file.
    void setProvinceTable(const pf::Dictionary& table) { dict_ = table; }

    // ---- What a test reads ---------------------------------------------------------------------
    const pf::Ref<JVUser>& user() const { return user_; }
    const std::string& currentName() const { return currentName_; }
    int32_t currentGender() const { return currentGender_; }
    double currentBirthday() const { return currentBirthday_; }
    const std::string& currentSignature() const { return currentSignature_; }
    const std::string& currentProvince() const { return currentProvince_; }
    const std::string& currentCity() const { return currentCity_; }
    const std::optional<std::string>& selectedProvince() const { return selectedProvince_; }
    const std::optional<std::string>& selectedCity() const { return selectedCity_; }
    bool updatedHeadImg() const { return updatedHeadImg_; }
    const pf::Ref<pf::ImageView>& headImageView() const { return headImageView_; }
    const pf::Ref<pf::Button>& headImageButton() const { return headImageButton_; }
    const pf::Ref<pf::TextField>& nameTextField() const { return nameTextField_; }
    const pf::Ref<pf::TextField>& genderLabel() const { return genderLabel_; }
    const pf::Ref<pf::TextField>& birthDateLabel() const { return birthDateLabel_; }
    const pf::Ref<pf::Label>& provinceLabel() const { return provinceLabel_; }
    const pf::Ref<pf::Label>& cityLabel() const { return cityLabel_; }
    const pf::Ref<pf::Button>& locationButton() const { return locationButton_; }
    const pf::Ref<pf::TextView>& statementTextView() const { return statementTextView_; }
    const pf::Ref<pf::ImageView>& statementBgView() const { return statementBgView_; }
    const pf::Ref<pf::ScrollView>& scrollView() const { return scrollView_; }
    const pf::Ref<pf::View>& pickDoneView() const { return pickDoneView_; }
    const pf::Ref<pf::PickerView>& cityPickerView() const { return cityPickerView_; }
    const pf::Ref<pf::DatePicker>& datePicker() const { return datePicker_; }
    const pf::Ref<pf::View>& coverView() const { return coverView_; }
    const pf::Ref<pf::LocationManager>& locationManager() const { return locationManager_; }
    // Open means the wheel exists and is not hidden. A wheel not yet created counts as closed.
    bool isCityPickerOpen() const { return cityPickerView_ && !cityPickerView_->isHidden(); }
    // Read from a flag rather than from the view, so it is only as accurate as the open and close
    // paths that set it.
    bool isDatePickerOpen() const { return datePickerOpen_; }

private:
    void setBarButtonsEnabled(bool on);
    // Each flag closes one of the two pickers, so one call can close either or both.
    void closePickers(bool city, bool date);
    void showAlert(const std::string& title, const std::string& message);
    // City list for one province, read from the province table.
    std::vector<std::string> citiesOf(const std::string& province) const;
    void sizeSignature();
    float viewHeight() const;

    // The user being edited, taken from the route parameters.
    pf::Ref<JVUser> user_;
    // Edited values, held apart from user_ until the save builds the record from them.
    std::string currentName_, currentSignature_, currentProvince_, currentCity_;
    int32_t currentGender_ = 3;
    double currentBirthday_ = 0;
    // updatedHeadImg_ marks a newly picked avatar that saving must upload before the record.
    // datePickerOpen_ backs isDatePickerOpen.
    bool updatedHeadImg_ = false, datePickerOpen_ = false, wheelTouched_ = false;
    // Avatar shown before any picking.
    pf::Ref<const pf::Image> origImage_;
    // The running upload or update task, if any.
    pf::Ref<ZVTaskFacade> t_;
    pf::Dictionary dict_;
    // Province and city picked on the wheel. They are unset until the wheel or location supplies
    // them.
    std::optional<std::string> selectedProvince_, selectedCity_;
    pf::Ref<pf::ImagePickerController> imagePicker_;
    pf::Ref<pf::LocationManager> locationManager_;

    pf::Ref<pf::ScrollView> scrollView_;
    pf::Ref<pf::ImageView> headImageView_, statementBgView_;
    pf::Ref<pf::Button> headImageButton_, locationButton_;
    pf::Ref<pf::TextField> nameTextField_, genderLabel_, birthDateLabel_;
    pf::Ref<pf::Label> provinceLabel_, cityLabel_;
    pf::Ref<pf::TextView> statementTextView_;
    // pickDoneView_ is the done bar above the open picker; coverView_ is the dimming cover behind
    // it.
    pf::Ref<pf::View> pickDoneView_, coverView_;
    pf::Ref<pf::PickerView> cityPickerView_;
    pf::Ref<pf::DatePicker> datePicker_;
};
