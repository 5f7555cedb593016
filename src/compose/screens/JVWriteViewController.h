// The write screen: a signed-in user writes a discussion (type 0), a comment (1), a repost (2) or
// a help request (3), with emoticons, @-mentions, #topics#, *subjects*, at most one picture and
// one voice clip. "发送" checks the input, hands a Draft to the send queue and closes; "取消" offers
// to keep a draft. While open, the input is autosaved to the drafts box every 30 s. Drafts and
// the post are the writer's, the account signed in when the screen opened (JVWriteDraftKeeper).
// Opened modally by class name (the router's write entry, the detail screen's comment, repost and
// reply, the hot topic's bar, the album) with "controllerType", "originalInfoId", "originalInfo",
// "originInfo" / "originInfoSummary", "preString", "oldText", "notDeletePrestr", "topicName", or
// with "draft" by the drafts list. No hub calls of its own (SendInfosManager posts); starts the
// input tips. Observes the keyboard and the player's "kKeyOfPlayStateChangeNotification".
#pragma once

#include <optional>
#include <string>

#include "ZVKits/ZVViewController/ZVViewController.h"
#include "compose/input/CustomBoard.h"
#include "compose/screens/JVWriteDraftKeeper.h"
#include "compose/screens/JVWritePicture.h"
#include "compose/screens/JVWriteRules.h"
#include "compose/screens/JVWriteVoiceClip.h"
#include "compose/input/JVTextView.h"
#include "model/Draft.h"
#include "model/ImageModel.h"
#include "pf/foundation/Data.h"
#include "pf/ui/ActionSheet.h"
#include "pf/ui/AlertView.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/TextView.h"
#include "ui/JVRouter.h"
#include "ui/ScreenServices.h"

class Info;
class InfoSummary;
class RecordButton;

// The @-picker's answer: one call per chosen name.
class JVATViewControllerDelegate {
public:
    virtual ~JVATViewControllerDelegate() = default;
    virtual void atName(const std::string& name, bool isSource) = 0;
};

// The topic and subject picker's answer: the whole text to insert ("#话题# ", "*主题* ").
class SpecialStrFilterDelegate {
public:
    virtual ~SpecialStrFilterDelegate() = default;
    virtual void insertSpecialStr(const std::string& text) = 0;
};

class JVWriteViewController : public ZVViewController,
                              protected ScreenServices,
                              public JVRoutable,
                              public CustomBoardDelegate,
                              public pf::TextViewDelegate,
                              public pf::ActionSheetDelegate,
                              public pf::AlertViewDelegate,
                              public JVATViewControllerDelegate,
                              public SpecialStrFilterDelegate {
public:
    static constexpr double kAutosaveInterval = JVWriteDraftKeeper::kAutosaveInterval;
    static constexpr float kToolbarHeight = JVWriteRules::kToolbarHeight;
    static constexpr float kOptionRowHeight = JVWriteRules::kOptionRowHeight;
    static constexpr float kBoardHeight = 216;
    static constexpr float kCountRowHeight = JVWriteRules::kCountRowHeight;
    static constexpr float kAttachmentRowHeight = JVWriteRules::kAttachmentRowHeight;
    static constexpr int kCancelSheetTag = 111;
    static constexpr int kPictureSheetTag = 110;
    static constexpr int kRerecordSheetTag = 112;
    static constexpr int kMaxPictureUnits = JVWritePicture::kMaxPictureUnits;
    static constexpr double kMaxClipSeconds = JVWriteVoiceClip::kMaxClipSeconds;

    JVWriteViewController();
    ~JVWriteViewController() override;
    void applyRouteParameters(const pf::Dictionary& parameters) override;

    // ---- Context (before the view loads) ----------------------------------------------------
    void setControllerType(int type) { controllerType_ = type; }
    int controllerType() const { return controllerType_; }
    void setOriginalInfoId(const std::string& id) { originalInfoId_ = id; }
    void setOriginalInfo(const std::optional<pf::Data>& data) { originalInfo_ = data; }
    void setOriginInfo(const pf::Ref<Info>& info) { originInfo_ = info; }
    void setOriginInfoSummary(const pf::Ref<InfoSummary>& info) { originInfoSummary_ = info; }
    void setPreString(const std::string& s) { preString_ = s; }
    void setOldText(const std::string& s) { oldText_ = s; }
    void setNotDeletePrestr(bool on) { notDeletePrestr_ = on; }
    void setTopicName(const std::string& s) { topicName_ = s; }
    // Reopens a stored draft: it leaves the drafts box (its media move to the send cache) and an
    // autosaved copy is written at once, so it is never only in memory.
    void setDraft(const pf::Ref<Draft>& draft);
    // Told once the screen has closed (sent, saved, discarded or closed empty).
    void setOnClose(std::function<void()> done) { onClose_ = std::move(done); }

    // ---- Layout ------------------------------------------------------------------------------
    void viewDidLoad() override;

    // ---- Lifecycle ---------------------------------------------------------------------------
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void hidesKeyboard() override;

    // ---- Actions -----------------------------------------------------------------------------
    void backPressed();
    void sendMessage();
    void checkButtonPressed();
    void buttonPressed(pf::Ref<pf::Object> sender);
    void playRecord() { clip_->togglePlay(); }
    void deleteRecordFile();
    void deleteImage();
    void previewImagePressed() { picture_->preview(); }
    void autoSaveDraft() { drafts_->autoSaveDraft(); }
    void saveDraft();
    void noSaveDraft() { drafts_->noSaveDraft(); }
    void clearFileCach();
    pf::Ref<Draft> tempDraft();
    void wordNumTip();
    void adjustPostViewLocation();
    void adjustResourceViewFrame();
    void keyboardWillShow(const pf::Notification& n);
    void keyboardWillHide(const pf::Notification& n);

    // Board, pickers, text view, sheets, alerts, image picker.
    void startCustomRecord() override;
    void stopCustomRecord(const std::optional<std::string>& path, double duration) override;
    void emojiPressed(const std::string& text) override;
    void deleteChar() override;
    void atName(const std::string& name, bool isSource) override;
    void insertSpecialStr(const std::string& text) override;
    bool textViewShouldBeginEditing(pf::TextView& view) override;
    bool textViewShouldChangeText(pf::TextView& view, pf::Range range, const std::string& replacement) override;
    void textViewDidChange(pf::TextView& view) override;
    void actionSheetClickedButtonAtIndex(pf::ActionSheet& sheet, int64_t index) override;
    void alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) override;

    // ---- State, for the owner and tests ------------------------------------------------------------
    const pf::Ref<JVTextView>& inputTextView() const { return inputTextView_; }
    const pf::Ref<CustomBoard>& customBoard() const { return aCustomBoard_; }
    const pf::Ref<pf::Label>& wordsLabel() const { return wordsLabel_; }
    const pf::Ref<pf::View>& contentView() const { return contentView_; }
    const pf::Ref<pf::View>& postView() const { return postView_; }
    const pf::Ref<pf::View>& resourcesView() const { return resourcesView_; }
    const pf::Ref<pf::View>& additionalView() const { return additionalView_; }
    const pf::Ref<pf::Button>& checkButton() const { return checkButton_; }
    const pf::Ref<pf::Button>& emojiOrKeyBoardButton() const { return emojiOrKeyBoardButton_; }
    const pf::Ref<pf::Button>& recordButton() const { return recordButton_; }
    const pf::Ref<pf::Button>& imageButton() const { return imageButton_; }
    const pf::Ref<pf::Button>& atButton() const { return atButton_; }
    const pf::Ref<pf::Button>& topicButton() const { return topicButton_; }
    const pf::Ref<pf::Button>& subjectButton() const { return subjectButton_; }
    const pf::Ref<RecordButton>& playButton() const { return playButton_; }
    const pf::Ref<pf::Label>& duraLabel() const { return duraLabel_; }
    const pf::Ref<pf::Button>& recordDeleteBtn() const { return recordDeleteBtn_; }
    const pf::Ref<pf::Button>& smallImage() const { return smallImage_; }
    const pf::Ref<Draft>& lastDraft() const { return drafts_->lastDraft(); }
    const std::optional<std::string>& amrFilePath() const { return clip_->path(); }
    double duration() const { return clip_->duration(); }
    const pf::Ref<ImageModel>& imageModel() const { return picture_->model(); }
    // The picture: its picker, the filter screen and its files.
    const pf::Ref<JVWritePicture>& picture() const { return picture_; }
    bool flag() const { return flag_; }
    int wordsLimit() const { return wordsLimit_; }
    bool hasEmojiBoard() const { return hasEmojiBoard_; }
    bool hasRecordBord() const { return hasRecordBord_; }
    bool isRecording() const { return isRecording_; }
    bool autosaveRunning() const { return drafts_->autosaveRunning(); }

private:
    void buildToolbar();
    void buildAttachmentRow();
    void setButtonImages(const pf::Ref<pf::Button>& button, const std::string& normal, const std::string& highlighted);
    void showFaceImages();
    void showVoiceImages();
    void showKeyboardImages(const pf::Ref<pf::Button>& button);
    void showBoardArea();
    void setControlsEnabled(bool enabled);
    void dismiss();
    void finish();
    void stopMyClip() { clip_->stopIfPlaying(); }
    void insertAtCaret(const std::string& text);
    std::string trimmedText() const;
    bool hasAttachment() const;
    void presentPicker(const std::string& className, const pf::Dictionary& parameters);

    int controllerType_ = 0;
    std::string originalInfoId_;
    std::optional<pf::Data> originalInfo_;
    pf::Ref<Info> originInfo_;
    pf::Ref<InfoSummary> originInfoSummary_;
    std::string preString_, oldText_, topicName_;
    bool notDeletePrestr_ = false;

    bool hasHideKeyBoard_ = false, hasEmojiBoard_ = false, hasRecordBord_ = false, isGestureHide_ = false,
         isRecording_ = false;
    pf::Ref<JVWriteVoiceClip> clip_;
    pf::Ref<JVWritePicture> picture_;
    pf::Ref<JVWriteDraftKeeper> drafts_;
    bool flag_ = false;
    int wordsLimit_ = 2000;
    bool firstIn_ = false;
    float keyboardHeight_ = kBoardHeight;
    bool closing_ = false;
    std::function<void()> onClose_;

    pf::Ref<pf::View> postView_, contentView_, buttonsView_, keyBordArea_, resourcesView_, additionalView_;
    pf::Ref<JVTextView> inputTextView_;
    pf::Ref<pf::Button> atButton_, topicButton_, subjectButton_, emojiOrKeyBoardButton_, imageButton_, recordButton_;
    pf::Ref<pf::Button> checkButton_, recordDeleteBtn_, imageDeleteBtn_, smallImage_;
    pf::Ref<pf::Label> tipLabel_, wordsLabel_, duraLabel_;
    pf::Ref<RecordButton> playButton_;
    pf::Ref<CustomBoard> aCustomBoard_;
};
