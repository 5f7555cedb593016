/*
 * Runs the write screen for a discussion, a comment, a forward or a help request. A post area
 * (input, count label, attachment row, toolbar and, for comments and forwards, the "同时" option
 * row) sits above a board area that holds the emoji or record board or is left to the keyboard.
 * Route parameters or a reopened draft set the type and origin fields, which viewDidLoad reads to
 * build the views; viewDidAppear fills the pre-string once and keeps autosave running. Text edits,
 * keyboard notifications and attachment changes end in wordNumTip, adjustResourceViewFrame or
 * adjustPostViewLocation, which set the frames through JVWriteRules. The voice clip, the picture
 * and the draft keeper are helpers made in the constructor; sending queues the keeper's draft, and
 * finish closes the screen once.
 */
#include "compose/screens/JVWriteViewController.h"

#include <algorithm>

#include "Quantaflow/JovaStatManager.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVFoundation/ZVUserDefaults.h"
#include "api/RunInfo.h"
#include "compose/DraftManager.h"
#include "compose/screens/JVATViewController.h"
#include "compose/SendInfosManager.h"
#include "compose/input/RequestTipDataManager.h"
#include "media/SoundPlayerManager.h"
#include "model/Info.h"
#include "model/InfoHead.h"
#include "model/InfoSummary.h"
#include "model/JVUser.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Keyboard.h"
#include "pf/ui/Screen.h"
#include "ui/JVSoundPlayer.h"
#include "timeline/widgets/RecordButton.h"
#include "ui/CustomStatusBar.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"
#include "ui/UINavigationItemJV.h"
#include "ui/ZVNavigationBarDecorator.h"
#include "ui/ZVSimpleHUD.h"

namespace {

// Tags of the toolbar buttons; buttonPressed reads the sender's tag back to choose the action, so
// each button must keep its own.
enum ToolbarTag { kAtTag = 1, kSubjectTag, kTopicTag, kEmojiTag, kImageTag, kVoiceTag };

// Deletes a cache file when the path is set and the file exists; a failed delete is only logged
// with the given message and never reported to the caller.
void removeIfThere(const std::string& path, const char* failureLog) {
    if (path.empty() || !pf::FileManager::exists(path)) return;
    if (!pf::FileManager::remove(path)) ZVLogInfo("%s", failureLog);
}

}  // namespace

// The keeper is given tempDraft as the source of its drafts; tempDraft guards the input view,
// which does not exist until viewDidLoad.
JVWriteViewController::JVWriteViewController()
    : clip_(pf::make<JVWriteVoiceClip>()),
      picture_(pf::make<JVWritePicture>()),
      // The keeper lives and dies with this screen, its autosave timer with it.
      drafts_(pf::make<JVWriteDraftKeeper>([this] { return tempDraft(); })) {}

JVWriteViewController::~JVWriteViewController() {
    // The board exists only after viewDidLoad, so it is reset only when it was built.
    if (aCustomBoard_) aCustomBoard_->reset();
}

void JVWriteViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    const pf::Value p(parameters);
    // A draft in the parameters wins: setDraft takes the type and origin from it and every other
    // parameter is ignored.
    if (auto draft = p["draft"].as<Draft>()) return setDraft(draft);
    controllerType_ = int(p["controllerType"].intValue());
    originalInfoId_ = p["originalInfoId"].stringValue();
    // originalInfo_ keeps its value when no data is passed.
    if (auto data = p["originalInfo"].asData()) originalInfo_ = *data;
    originInfo_ = p["originInfo"].as<Info>();
    originInfoSummary_ = p["originInfoSummary"].as<InfoSummary>();
    preString_ = p["preString"].stringValue();
    oldText_ = p["oldText"].stringValue();
    notDeletePrestr_ = p["notDeletePrestr"].boolValue();
    topicName_ = p["topicName"].stringValue();
}

// ---- Layout -------------------------------------------------------------------------------------------

void JVWriteViewController::setButtonImages(const pf::Ref<pf::Button>& button, const std::string& normal,
                                            const std::string& highlighted) {
    button->setImage(CustomDir::imageWithFileName(normal), pf::Control::StateNormal);
    button->setImage(CustomDir::imageWithFileName(highlighted), pf::Control::StateHighlighted);
}

void JVWriteViewController::showFaceImages() {
    setButtonImages(emojiOrKeyBoardButton_, "public_toolbar_buttonFace_normal",
                    "public_toolbar_buttonFace_highlighted");
}

void JVWriteViewController::showVoiceImages() {
    setButtonImages(recordButton_, "public_toolbar_buttonVoice_normal", "public_toolbar_buttonVoice_highlighted");
}

// Gives a toolbar button the keyboard look while its board is open, since tapping it again goes
// back to the keyboard.
void JVWriteViewController::showKeyboardImages(const pf::Ref<pf::Button>& button) {
    setButtonImages(button, "public_toolbar_buttonKeyboard_normal", "public_toolbar_buttonFace_selected");
}

// Builds the views in a fixed order (post area, content with input and count label, attachment
// row, toolbar, option row, board area); each step reads frames set by the one before. The type
// must be known by now, as the title, the limit and the option row follow from it.
void JVWriteViewController::viewDidLoad() {
    ZVViewController::viewDidLoad();
    auto me = self<JVWriteViewController>();
    // The callback holds the screen weakly: the picture is owned by the screen, and a strong
    // capture would keep both alive.
    picture_->attach(me, [weak = pf::Weak<JVWriteViewController>(me)] {
        if (auto screen = weak.lock()) {
            screen->adjustResourceViewFrame();
            screen->adjustPostViewLocation();
        }
    });
    auto& theme = themeManager();
    const float W = view()->bounds().size.width, H = view()->bounds().size.height;
    view()->setBackgroundColor(pf::Color::white());

    if (auto nav = navigationController()) ZVNavigationBarDecorator::decorateNavigationController(nav);
    JV::setCancelButtonWithTarget(*navigationItem(), pf::Action(me, &JVWriteViewController::backPressed));
    JV::setRightButtonWithTitle(*navigationItem(), "发送", pf::Action(me, &JVWriteViewController::sendMessage));
    JV::setCustomTitle(*navigationItem(), JVWriteRules::titleForType(controllerType_));
    wordsLimit_ = JVWriteRules::wordsLimitForType(controllerType_);
    const bool optionRow = controllerType_ == 1 || controllerType_ == 2;

    // Until the keyboard reports its frame, the post area ends where a board of kBoardHeight
    // begins.
    postView_ = pf::make<pf::View>(pf::Rect(0, 0, W, H - kBoardHeight));
    postView_->setBackgroundColor(pf::Color::clear());
    view()->addSubview(postView_);
    // The content reaches 5 points under the toolbar, which is added to the post area later and so
    // draws over it.
    contentView_ = pf::make<pf::View>(pf::Rect(0, 0, W, postView_->frame().size.height - kToolbarHeight + 5));
    contentView_->setBackgroundColor(pf::Color::white());
    if (auto bg = CustomDir::imageWithFileName("bg_textarea")) {
        auto texture = pf::make<pf::ImageView>(contentView_->bounds());
        texture->setImage(bg->resizable({0, 0, 0, 0}, pf::Image::ResizingMode::Tile));
        texture->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
        contentView_->addSubview(texture);
    }
    postView_->addSubview(contentView_);

    // The fixed 320 width and this height hold only until adjustPostViewLocation sets the input to
    // the view's width.
    inputTextView_ = pf::make<JVTextView>(pf::Rect(0, 0, 320, contentView_->frame().size.height - kCountRowHeight));
    inputTextView_->setFont(pf::Font::systemFont(16));
    inputTextView_->setBackgroundColor(pf::Color::clear());
    inputTextView_->setDelegate(std::static_pointer_cast<pf::TextViewDelegate>(me));
    contentView_->addSubview(inputTextView_);

    wordsLabel_ = pf::make<pf::Label>(pf::Rect(W - 60, 0, 50, kCountRowHeight));
    wordsLabel_->setTextAlignment(pf::TextAlignment::Right);
    wordsLabel_->setBackgroundColor(pf::Color::clear());
    wordsLabel_->setFont(theme.getFontWithIdentifier("kDiscussInputNumWordSize"));
    wordsLabel_->setTextColor(theme.getColorDicWithKey("kDiscussInputNumWordColor"));
    // Hidden until wordNumTip finds 99 or fewer units left and room to show them.
    wordsLabel_->setHidden(true);
    contentView_->addSubview(wordsLabel_);

    // The attachment row goes into the content view, so it must follow it; the toolbar reads the
    // post area's height.
    buildAttachmentRow();
    buildToolbar();

    additionalView_ =
        pf::make<pf::View>(pf::Rect(0, postView_->frame().size.height - kOptionRowHeight, W, kOptionRowHeight));
    additionalView_->setBackgroundColor(pf::Color::clear());
    additionalView_->setAutoresizingMask(pf::View::FlexibleTopMargin);
    if (auto bg = CustomDir::imageWithFileName("toolbar_sub_background")) {
        auto iv = pf::make<pf::ImageView>(additionalView_->bounds());
        iv->setImage(bg);
        additionalView_->addSubview(iv);
    }
    checkButton_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    checkButton_->setFrame(pf::Rect(10, 5, 20, 20));
    checkButton_->setImage(CustomDir::imageWithFileName("form_checkbox"), pf::Control::StateNormal);
    checkButton_->setImage(CustomDir::imageWithFileName("form_checkbox_checked"), pf::Control::StateSelected);
    checkButton_->addTarget(pf::Action(me, &JVWriteViewController::checkButtonPressed), pf::Control::TouchUpInside);
    additionalView_->addSubview(checkButton_);
    tipLabel_ = pf::make<pf::Label>(pf::Rect(36, 4, 200, 22));
    tipLabel_->setBackgroundColor(pf::Color::clear());
    tipLabel_->setTextColor(theme.getColorDicWithKey("kCommentMeanwhileOptionColor"));
    tipLabel_->setFont(theme.getFontWithIdentifier("kCommentMeanwhileOptionSize"));
    tipLabel_->setText(controllerType_ == 1 ? "同时转发" : "同时评论");
    additionalView_->addSubview(tipLabel_);
    additionalView_->setHidden(!optionRow);
    postView_->addSubview(additionalView_);
    // With the option row, the toolbar moves up by the row's height so the row sits under it at
    // the post area's bottom.
    if (optionRow) {
        pf::Rect tb = buttonsView_->frame();
        tb.origin.y = postView_->frame().size.height - kOptionRowHeight - kToolbarHeight;
        buttonsView_->setFrame(tb);
    }

    // The board area fills the bottom kBoardHeight points under the post area; the keyboard
    // handlers resize the two together.
    keyBordArea_ = pf::make<pf::View>(pf::Rect(0, H - kBoardHeight, W, kBoardHeight));
    keyBordArea_->setBackgroundColor(pf::Color::clear());
    aCustomBoard_ = pf::make<CustomBoard>(keyBordArea_->bounds());
    aCustomBoard_->setDelegate(std::static_pointer_cast<CustomBoardDelegate>(me));
    aCustomBoard_->setNeedSaveFile(true);
    keyBordArea_->addSubview(aCustomBoard_);
    view()->addSubview(keyBordArea_);

    // A reopened draft's text is shown at once; viewDidAppear then skips the pre-string.
    if (lastDraft()) inputTextView_->setText(lastDraft()->text());
    checkButton_->setSelected(flag_);
    // Marks the keyboard as hidden so the first viewDidAppear raises it.
    hasHideKeyBoard_ = true;
    adjustPostViewLocation();
    // Once for the screen's life: it appears again after every picker and the filter screen.
    lifetime().observe(pf::Action(me, &JVWriteViewController::keyboardWillShow),
                       pf::Keyboard::WillChangeFrameNotification);
    lifetime().observe(pf::Action(me, &JVWriteViewController::keyboardWillHide), pf::Keyboard::WillHideNotification);
}

void JVWriteViewController::buildToolbar() {
    auto me = self<JVWriteViewController>();
    const float W = view()->bounds().size.width;
    buttonsView_ = pf::make<pf::View>(pf::Rect(0, postView_->frame().size.height - kToolbarHeight, W, kToolbarHeight));
    auto bg = pf::make<pf::ImageView>(buttonsView_->bounds());
    bg->setImage(CustomDir::imageWithFileName("home_write_tooBarBackground"));
    buttonsView_->addSubview(bg);
    auto make = [&](int tag, float x, const char* normal, const char* highlighted) {
        auto b = pf::Button::buttonWithType(pf::Button::Type::Custom);
        b->setFrame(pf::Rect(x, 0, 44, 44));
        b->setTag(tag);
        setButtonImages(b, normal, highlighted);
        b->addTarget(pf::Action(me, &JVWriteViewController::buttonPressed), pf::Control::TouchUpInside);
        buttonsView_->addSubview(b);
        return b;
    };
    atButton_ = make(kAtTag, 4, "public_toolbar_buttonAt_normal", "public_toolbar_buttonAt_highlighted");
    topicButton_ = make(kTopicTag, 56, "public_toolbar_buttonTopic_normal", "public_toolbar_buttonTopic_highlighted");
    subjectButton_ =
        make(kSubjectTag, 108, "public_toolbar_buttonStar_normal", "public_toolbar_buttonStar_highlighted");
    emojiOrKeyBoardButton_ =
        make(kEmojiTag, 160, "public_toolbar_buttonFace_normal", "public_toolbar_buttonFace_highlighted");
    imageButton_ =
        make(kImageTag, 212, "public_toolbar_buttonPicture_normal", "public_toolbar_buttonPicture_highlighted");
    recordButton_ = make(kVoiceTag, 264, "public_toolbar_buttonVoice_normal", "public_toolbar_buttonVoice_highlighted");
    // The separator is added last so it lies over the background and the buttons along the top
    // edge.
    auto line = pf::make<pf::ImageView>(pf::Rect(0, 0, W, 1));
    line->setImage(CustomDir::imageWithFileName("home_write_tooBarSeperateLine"));
    buttonsView_->addSubview(line);
    postView_->addSubview(buttonsView_);
}

// The thumbnail and the play button start on the same frame; adjustResourceViewFrame shows one or
// both and moves the play button right when both are there.
void JVWriteViewController::buildAttachmentRow() {
    auto me = self<JVWriteViewController>();
    auto& theme = themeManager();
    resourcesView_ = pf::make<pf::View>(pf::Rect(0, 0, view()->bounds().size.width, kAttachmentRowHeight));
    resourcesView_->setBackgroundColor(pf::Color::clear());
    resourcesView_->setHidden(true);
    smallImage_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    smallImage_->setFrame(pf::Rect(10, 8, 25, 25));
    smallImage_->addTarget(pf::Action(me, &JVWriteViewController::previewImagePressed), pf::Control::TouchUpInside);
    resourcesView_->addSubview(smallImage_);
    playButton_ = pf::make<RecordButton>(pf::Rect(10, 8, 25, 25));
    clip_->setPlayButton(playButton_);
    playButton_->setImagesName("icon_attach_audio");
    playButton_->stopAnimation();
    playButton_->addTarget(pf::Action(me, &JVWriteViewController::playRecord), pf::Control::TouchUpInside);
    resourcesView_->addSubview(playButton_);
    duraLabel_ = pf::make<pf::Label>(pf::Rect(0, 0, 30, 21));
    duraLabel_->setBackgroundColor(pf::Color::clear());
    duraLabel_->setTextColor(theme.getColorDicWithKey("kDiscussVoiceNumColor"));
    duraLabel_->setFont(theme.getFontWithIdentifier("kDiscussVoiceNumSize"));
    resourcesView_->addSubview(duraLabel_);
    // Both delete badges look alike; each opens its own confirmation alert, which the alerts'
    // handler tells apart by message.
    auto badge = [&](void (JVWriteViewController::*action)()) {
        auto b = pf::Button::buttonWithType(pf::Button::Type::Custom);
        b->setFrame(pf::Rect(0, 0, 22, 22));
        b->setImage(CustomDir::imageWithFileName("audio_delete"), pf::Control::StateNormal);
        b->addTarget(pf::Action(me, action), pf::Control::TouchUpInside);
        resourcesView_->addSubview(b);
        return b;
    };
    recordDeleteBtn_ = badge(&JVWriteViewController::deleteRecordFile);
    imageDeleteBtn_ = badge(&JVWriteViewController::deleteImage);
    contentView_->addSubview(resourcesView_);
}

// Shows the row when there is a filtered picture or a clip and lays out whichever is present; with
// neither, only the row's visibility changes.
void JVWriteViewController::adjustResourceViewFrame() {
    const auto& model = picture_->model();
    // The picture counts only when its filtered file path is set, since that file is what the
    // thumbnail is drawn from.
    const bool picture = model && !model->editeFilterImage().empty();
    const bool clip = clip_->hasClip();
    resourcesView_->setHidden(!picture && !clip);
    if (!picture && !clip) return;
    playButton_->setHidden(!clip);
    duraLabel_->setHidden(!clip);
    recordDeleteBtn_->setHidden(!clip);
    smallImage_->setHidden(!picture);
    imageDeleteBtn_->setHidden(!picture);
    if (picture) {
        // The button draws its image at the image's own size: the picture goes in as a thumbnail
        // of the button's size, or it would spill over the text and the toolbar.
        auto picture = pf::Image::fromFile(model->editeFilterImage());
        smallImage_->setFrame(pf::Rect(10, 8, 25, 25));
        smallImage_->setImage(picture ? picture->aspectFill(smallImage_->bounds().size) : nullptr,
                              pf::Control::StateNormal);
        imageDeleteBtn_->setFrame(pf::Rect(smallImage_->frame().maxX() - 7, 0, 22, 22));
    }
    // Example: with a picture the play button sits at x 55 and its badge at 55 + 25 - 7 = 73, and
    // the duration label starts at x 85, y 17; without one the badge sits at 28.
    playButton_->setFrame(pf::Rect(picture ? 55 : 10, 8, 25, 25));
    recordDeleteBtn_->setFrame(pf::Rect(playButton_->frame().maxX() - 7, 0, 22, 22));
    // Beside the play button and below its delete badge, which would cover the first digit on a
    // level with the button; the text stays above the toolbar, which hides the row's foot.
    const pf::Rect play = playButton_->frame();
    duraLabel_->setFrame(pf::Rect(play.maxX() + 5, play.origin.y + 9, 30, 21));
    duraLabel_->setText(clip_->durationText());
}

// Recomputes every frame of the post area from its current height; it must run after any change of
// that height or of the attachment row's or count label's visibility, since the layout reads all
// three.
void JVWriteViewController::adjustPostViewLocation() {
    // Nothing to lay out before viewDidLoad has built the views.
    if (!postView_) return;
    const bool optionRow = controllerType_ == 1 || controllerType_ == 2;
    const bool attachments = !resourcesView_->isHidden();
    const bool count = !wordsLabel_->isHidden();
    const float W = view()->bounds().size.width;
    JVWriteRules::Layout l = JVWriteRules::layoutFor(postView_->frame().size.height, W, optionRow, attachments, count);
    contentView_->setFrame(l.content);
    inputTextView_->setFrame(l.input);
    resourcesView_->setFrame(l.attachments);
    // The label's bottom sits 5 points above the content's bottom, clearing the strip the toolbar
    // covers.
    wordsLabel_->setFrame(pf::Rect(W - 60, l.content.size.height - kCountRowHeight - 5, 50, kCountRowHeight));
    pf::Rect tb = buttonsView_->frame();
    // The toolbar and the option row are pinned to the bottom each time, as the post area's height
    // follows the keyboard.
    tb.origin.y = postView_->frame().size.height - kToolbarHeight - (optionRow ? kOptionRowHeight : 0);
    buttonsView_->setFrame(tb);
    pf::Rect ov = additionalView_->frame();
    ov.origin.y = postView_->frame().size.height - kOptionRowHeight;
    additionalView_->setFrame(ov);
}

// ---- Lifecycle ----------------------------------------------------------------------------------------

void JVWriteViewController::viewDidAppear(bool animated) {
    ZVViewController::viewDidAppear(animated);
    // The keyboard comes up only when no board is open and it was marked hidden, on the first
    // appearance or after viewWillDisappear.
    if (!hasEmojiBoard_ && !hasRecordBord_ && hasHideKeyBoard_) {
        hasHideKeyBoard_ = false;
        inputTextView_->becomeFirstResponder();
    }
    // Only the four types write behind a pre-string; any other type writes a plain discussion.
    if (!lastDraft() && !firstIn_ && controllerType_ >= 0 && controllerType_ <= 3) {
        inputTextView_->setText(preString_);
        // A forward puts the caret before the pre-string; the other types put it after it, counted
        // in UTF-16 units.
        inputTextView_->setSelectedRange(pf::Range(controllerType_ == 2 ? 0 : pf::text::utf16Length(preString_), 0));
    }
    // Runs once per screen: starts the input tips and sets the count label and the frames for
    // whatever text is there.
    if (!firstIn_) {
        RequestTipDataManager::sharedInstance()->startInputTip();
        wordNumTip();
        adjustResourceViewFrame();
        adjustPostViewLocation();
        firstIn_ = true;
    }
    // Autosave is restarted on each appearance when it is not running, as backPressed and finish
    // stop it; the timer's handle goes to lifetime().
    if (!drafts_->autosaveRunning()) lifetime().add(drafts_->startTimer());
}

// Drops the keyboard and marks it hidden, so the next appearance brings it back.
void JVWriteViewController::viewWillDisappear(bool animated) {
    ZVViewController::viewWillDisappear(animated);
    inputTextView_->resignFirstResponder();
    hasHideKeyBoard_ = true;
}

void JVWriteViewController::hidesKeyboard() { inputTextView_->resignFirstResponder(); }

// ---- Drafts and autosave ------------------------------------------------------------------------------

void JVWriteViewController::setDraft(const pf::Ref<Draft>& draft) {
    // One draft per screen: once a draft is there, a second is refused and logged.
    if (lastDraft()) {
        ZVLogInfo("此时草稿不为空，不能重设草稿");
        return;
    }
    if (!draft) return;
    // The old text is read from the draft passed in; everything else comes from the keeper's
    // reopened draft.
    const std::string oldText = draft->oldText();
    auto reopened = drafts_->reopen(draft);
    clip_->restore(reopened->audioFilePath(), reopened->duration());
    picture_->restore(reopened->aImageModel());
    flag_ = reopened->flag();
    // The draft stores its own type code, mapped back to the screen's type.
    controllerType_ = JVWriteRules::controllerTypeForDraftType(reopened->type());
    // Origin fields are restored only for comments and forwards, the old text only for comments
    // and only when not empty; empty origin data leaves originalInfo_ as it was.
    if (controllerType_ == 1 || controllerType_ == 2) {
        originalInfoId_ = reopened->originalArticleId();
        if (!reopened->originalData().empty()) originalInfo_ = reopened->originalData();
        if (controllerType_ == 1 && !oldText.empty()) oldText_ = oldText;
    }
}

// A snapshot of the screen's state stamped with the current time in seconds since 1970; before the
// input view exists its text is taken as empty.
pf::Ref<Draft> JVWriteViewController::tempDraft() {
    JVWriteDraftKeeper::Content c;
    c.controllerType = controllerType_;
    c.text = inputTextView_ ? inputTextView_->text() : std::string();
    c.topicName = topicName_;
    c.clipPath = clip_->path();
    c.clipDuration = clip_->duration();
    c.picture = picture_->model();
    c.originalInfoId = originalInfoId_;
    c.originalInfo = originalInfo_;
    c.flag = flag_;
    c.oldText = oldText_;
    return JVWriteDraftKeeper::draftOf(c, pf::Clock::current().now().timeIntervalSince1970());
}

void JVWriteViewController::saveDraft() {
    // The status bar shows only when the keeper reports the draft saved.
    if (!drafts_->saveDraft()) return;
    auto bar = CustomStatusBar::statusBar();
    bar->showWithText(std::string("成功保存到草稿箱"));
    // The timer holds the bar weakly and hides it after three seconds only if it is still there.
    pf::Weak<CustomStatusBar> weak = bar;
    pf::Timer::scheduled(3.0, false, [weak](pf::Timer&) {
        if (auto b = weak.lock()) b->hide();
    });
}

// Deletes the clip's file, when it has one, and the picture's files; the back sheet's "不保存" calls
// it.
void JVWriteViewController::clearFileCach() {
    if (clip_->path()) removeIfThere(*clip_->path(), "发讨论清理录音临时文件失败");
    picture_->removeFiles();
}

// ---- Send and cancel ----------------------------------------------------------------------------------

std::string JVWriteViewController::trimmedText() const {
    return pf::text::trimWhitespaceAndNewlines(inputTextView_->text());
}

// Either a recorded clip or a picture whose original image path is set.
bool JVWriteViewController::hasAttachment() const { return clip_->hasClip() || picture_->hasPicture(); }

void JVWriteViewController::sendMessage() {
    // A refusal shows its HUD and leaves the screen open; nothing is queued or logged.
    auto [title, message] = JVWriteRules::sendRefusal(controllerType_, inputTextView_->text(), hasAttachment());
    if (!title.empty()) return ZVSimpleHUD::showWithTitle(title, message);

    std::string userId, nickname, infoId, infoTitle;
    // The origin info is preferred over its summary; without both a user id and an info id nothing
    // is logged.
    if (originInfo_) {
        if (auto u = originInfo_->user()) userId = u->userId(), nickname = u->nickname();
        infoId = originInfo_->infoId();
        if (auto head = originInfo_->head()) infoTitle = head->title();
    } else if (originInfoSummary_) {
        if (auto u = originInfoSummary_->user()) userId = u->userId(), nickname = u->nickname();
        infoId = originInfoSummary_->infoId();
        infoTitle = originInfoSummary_->title();
    }
    if (!userId.empty() && !infoId.empty()) {
        auto& stat = JovaStatManager::sharedInstance();
        // A comment is logged for a comment or for a forward with "同时评论" ticked, a forward for a
        // forward or for a comment with "同时转发" ticked, so one send may log both.
        if (controllerType_ == 1 || (controllerType_ == 2 && flag_))
            stat.logNewsComment(userId, nickname, infoId, infoTitle);
        if (controllerType_ == 2 || (controllerType_ == 1 && flag_))
            stat.logNewsForward(userId, nickname, infoId, infoTitle);
    }

    // Sent as its writer, who may no longer be signed in: it waits in the queue until they are.
    if (auto draft = drafts_->takeForSending())
        SendInfosManager::sharedInstance()->addSendInfo(draft, drafts_->writerId());
    // The clip's playback stops and the keyboard drops before the screen closes.
    stopMyClip();
    inputTextView_->resignFirstResponder();
    finish();
}

void JVWriteViewController::finish() {
    // closing_ lets the close happen once, however many paths reach it.
    if (closing_) return;
    closing_ = true;
    drafts_->stopTimer();
    // The close callback is copied into the dismissal's completion and runs after the screen is
    // dismissed, when set.
    auto done = onClose_;
    dismissViewController(true, [done] {
        if (done) done();
    });
}

void JVWriteViewController::dismiss() {
    // Closes without keeping a draft.
    stopMyClip();
    noSaveDraft();
    finish();
}

void JVWriteViewController::backPressed() {
    // Autosave stops while the user decides; cancelling the sheet starts it again.
    drafts_->stopTimer();
    bool discarded = false;
    // A recording in progress is thrown away first and the controls it locked are unlocked.
    if (isRecording_) {
        aCustomBoard_->reset();
        clip_->discard("发讨论清理录音临时文件失败");
        isRecording_ = false;
        setControlsEnabled(true);
        discarded = true;
    }
    // With nothing to keep, the screen closes without asking, half a second later when a recording
    // was just dropped.
    if (trimmedText().empty() && !hasAttachment()) {
        inputTextView_->resignFirstResponder();
        if (discarded) lifetime().performAfterDelay(0.5, [this] { dismiss(); });
        else dismiss();
        return;
    }
    // Otherwise the user chooses between saving the draft and dropping it;
    // actionSheetClickedButtonAtIndex acts on the answer.
    auto sheet = pf::make<pf::ActionSheet>(
        "保存当前内容到草稿箱？", std::static_pointer_cast<pf::ActionSheetDelegate>(self<JVWriteViewController>()),
        std::string("取消"), std::string("不保存"), std::vector<std::string>{"保存"});
    sheet->setTag(kCancelSheetTag);
    sheet->showInView(view());
}

void JVWriteViewController::checkButtonPressed() {
    // The "同时" option, read by sendMessage's stats and stored in drafts.
    flag_ = !flag_;
    checkButton_->setSelected(flag_);
}

// ---- Toolbar and input modes --------------------------------------------------------------------------

void JVWriteViewController::showBoardArea() {
    // Returns the post area and the board area to the board's height, then lays out the post area
    // again.
    const float W = view()->bounds().size.width, H = view()->bounds().size.height;
    keyBordArea_->setHidden(false);
    postView_->setFrame(pf::Rect(0, 0, W, H - kBoardHeight));
    keyBordArea_->setFrame(pf::Rect(0, H - kBoardHeight, W, kBoardHeight));
    adjustPostViewLocation();
}

// Opens a picker screen modally with the given parameters, passing this screen under "delegate".
void JVWriteViewController::presentPicker(const std::string& className, const pf::Dictionary& parameters) {
    inputTextView_->becomeFirstResponder();
    pf::Dictionary p = parameters;
    p.set("delegate", pf::Value(pf::Ref<pf::Object>(self<JVWriteViewController>())));
    JVRouter::shared()->openScreen(className, p, self<JVWriteViewController>(), JVRouter::Presentation::Modal);
}

// Acts on the toolbar button by its tag; the emoji and voice buttons toggle their board, so a
// second tap folds it and brings the keyboard back.
void JVWriteViewController::buttonPressed(pf::Ref<pf::Object> sender) {
    auto button = pf::cast<pf::View>(sender);
    if (!button) return;
    switch (button->tag()) {
        case kAtTag: return presentPicker("JVATViewController", {});
        case kSubjectTag: return presentPicker("JVSpecialStrFilterViewController", {{"isTopic", false}});
        case kTopicTag: return presentPicker("JVSpecialStrFilterViewController", {{"isTopic", true}});
        case kEmojiTag:
            showBoardArea();
            if (hasEmojiBoard_) {
                inputTextView_->becomeFirstResponder();
                aCustomBoard_->foldEmojiView();
                showFaceImages();
                hasEmojiBoard_ = false;
            } else {
                inputTextView_->resignFirstResponder();
                showKeyboardImages(emojiOrKeyBoardButton_);
                showVoiceImages();
                aCustomBoard_->displayEmojiView();
                hasEmojiBoard_ = true;
                hasRecordBord_ = false;
            }
            return;
        case kVoiceTag:
            showBoardArea();
            if (hasRecordBord_) {
                // While recording, the record board cannot be folded.
                if (isRecording_) return;
                inputTextView_->becomeFirstResponder();
                showVoiceImages();
                aCustomBoard_->foldRecordView();
                hasRecordBord_ = false;
                return;
            }
            // With a clip already there, a second recording must be confirmed through the
            // re-record sheet.
            if (clip_->hasClip()) {
                auto sheet = pf::make<pf::ActionSheet>(
                    "请选择要进行的操作",
                    std::static_pointer_cast<pf::ActionSheetDelegate>(self<JVWriteViewController>()),
                    std::string("取消"), std::nullopt, std::vector<std::string>{"重新录音"});
                sheet->setTag(kRerecordSheetTag);
                sheet->showInView(view());
                return;
            }
            inputTextView_->resignFirstResponder();
            aCustomBoard_->displayRecordView();
            showKeyboardImages(recordButton_);
            showFaceImages();
            hasRecordBord_ = true;
            hasEmojiBoard_ = false;
            return;
        case kImageTag: {
            // The album is always offered; the camera only where the device has one.
            std::vector<std::string> sources{"本地相册"};
            if (pf::ImagePickerController::isSourceTypeAvailable(pf::ImagePickerController::SourceType::Camera))
                sources.push_back("拍照");
            auto sheet = pf::make<pf::ActionSheet>(
                "选择图片来源", std::static_pointer_cast<pf::ActionSheetDelegate>(self<JVWriteViewController>()),
                std::string("取消"), std::nullopt, sources);
            sheet->setTag(kPictureSheetTag);
            sheet->showInView(view());
            return;
        }
        default: return;
    }
}

// Any start of typing folds both boards and resets both toolbar icons, so the flags match what is
// on screen.
bool JVWriteViewController::textViewShouldBeginEditing(pf::TextView&) {
    hasEmojiBoard_ = hasRecordBord_ = hasHideKeyBoard_ = false;
    if (aCustomBoard_) {
        aCustomBoard_->foldEmojiView();
        aCustomBoard_->foldRecordView();
    }
    if (emojiOrKeyBoardButton_) showFaceImages();
    if (recordButton_) showVoiceImages();
    return true;
}

bool JVWriteViewController::textViewShouldChangeText(pf::TextView& view, pf::Range range, const std::string&) {
    // The pre-string is protected only on a discussion (type 0) opened with notDeletePrestr_.
    // Example: a pre-string of 6 UTF-16 units found at 0 refuses an edit at 5 and allows one at 6.
    if (!notDeletePrestr_ || controllerType_ != 0) return true;
    return JVWriteRules::editAllowed(view.text(), preString_, range);
}

void JVWriteViewController::textViewDidChange(pf::TextView&) {
    wordNumTip();
    adjustPostViewLocation();
}

// Switches the count to the negative colour when over the limit and shows it only with 99 or fewer
// units left. Example: limit 163 with 100 units typed shows 63; with 50 typed, 113 are left and
// the label hides.
void JVWriteViewController::wordNumTip() {
    if (!wordsLabel_) return;
    const std::string& text = inputTextView_->text();
    const int remaining = wordsLimit_ - int(pf::text::utf16Length(text));
    wordsLabel_->setTextColor(themeManager().getColorDicWithKey(remaining < 0 ? "kDiscussInputNegativeNumWordColor"
                                                                              : "kDiscussInputNumWordColor"));
    // An input squeezed to the label's own row height has no room to show it under the text.
    auto shown = JVWriteRules::remainingShown(wordsLimit_, text);
    const bool room = inputTextView_->frame().size.height > kCountRowHeight;
    wordsLabel_->setHidden(!shown || !room);
    if (shown) wordsLabel_->setText(std::to_string(*shown));
}

// Inserts emoji, special strings and @-names at the caret, refusing a caret inside a protected
// pre-string, then updates the count and the layout.
void JVWriteViewController::insertAtCaret(const std::string& text) {
    const std::string fixed = notDeletePrestr_ && controllerType_ == 0 ? preString_ : std::string();
    // The check compares the caret with the pre-string's length, so it takes the pre-string to
    // start the text.
    if (!JVWriteRules::insertionAllowed(fixed, inputTextView_->selectedRange().location)) return;
    inputTextView_->insertString(text);
    wordNumTip();
    adjustPostViewLocation();
}

void JVWriteViewController::emojiPressed(const std::string& text) { insertAtCaret(text); }

void JVWriteViewController::insertSpecialStr(const std::string& text) { insertAtCaret(text); }

void JVWriteViewController::atName(const std::string& name, bool isSource) {
    const std::string fixed = notDeletePrestr_ && controllerType_ == 0 ? preString_ : std::string();
    // Checked here as well so a refused insertion also leaves the recent list untouched.
    if (!JVWriteRules::insertionAllowed(fixed, inputTextView_->selectedRange().location)) return;
    insertAtCaret("@" + name + " ");
    auto& store = ZVUserDefaults::sharedInstance();
    auto load = [&](const char* key) {
        pf::Array list = store.arrayForKey(key).value_or(pf::Array());
        // A stored list of 21 or more entries is cut to its first 19 before the name is recorded.
        if (list.size() >= 21) {
            pf::Array cut;
            for (size_t i = 0; i < 19; ++i) cut.push_back(list[i]);
            list = cut;
        }
        return list;
    };
    const char* key = isSource ? JVATViewController::kKeyOfLastAtInfos : JVATViewController::kKeyOfLastAtFriends;
    pf::Array before = load(key);
    // The name moves to the front and the list keeps at most 20 entries.
    pf::Array after = JVWriteRules::recordRecentName(before, name);
    // The store is written only when the list changed.
    if (!(after == before)) store.setArray(after, key);
}

void JVWriteViewController::deleteChar() {
    const std::string fixed = notDeletePrestr_ && controllerType_ == 0 ? preString_ : std::string();
    // A caret at or before the pre-string's end cannot delete; at its end a delete would remove
    // its last character.
    if (!fixed.empty() && inputTextView_->selectedRange().location <= pf::text::utf16Length(fixed)) return;
    inputTextView_->deleteCustomEmoji();
    wordNumTip();
    adjustPostViewLocation();
}

// Shrinks the post area to what the keyboard leaves and gives the board area the keyboard's
// height; it runs on every keyboard frame change.
void JVWriteViewController::keyboardWillShow(const pf::Notification& n) {
    const pf::Rect end = pf::Keyboard::frameFromValue(pf::Value(n.userInfo())[pf::Keyboard::FrameEndUserInfoKey]);
    // A frame with no height, or starting at or below the screen's bottom, is the keyboard
    // leaving, and is ignored here.
    if (end.size.height <= 0 || end.origin.y >= pf::Screen::main().bounds().size.height) return;
    keyboardHeight_ = end.size.height;
    const float W = view()->bounds().size.width, H = view()->bounds().size.height;
    postView_->setFrame(pf::Rect(0, 0, W, H - keyboardHeight_));
    keyBordArea_->setFrame(pf::Rect(0, H - keyboardHeight_, W, keyboardHeight_));
    adjustPostViewLocation();
}

void JVWriteViewController::keyboardWillHide(const pf::Notification&) {
    // A hide flagged by isGestureHide_ leaves the frames and the hidden flag as they are.
    if (isGestureHide_) return;
    hasHideKeyBoard_ = true;
    const float W = view()->bounds().size.width, H = view()->bounds().size.height;
    postView_->setFrame(pf::Rect(0, 0, W, H - kBoardHeight));
    keyBordArea_->setFrame(pf::Rect(0, H - kBoardHeight, W, kBoardHeight));
    adjustPostViewLocation();
}

// ---- Voice clip ---------------------------------------------------------------------------------------

void JVWriteViewController::setControlsEnabled(bool enabled) {
    // Locks or unlocks every control while a recording runs, the send button included, so nothing
    // else can start meanwhile.
    inputTextView_->setUserInteractionEnabled(enabled);
    if (auto send = JV::rightButton(*navigationItem())) send->setEnabled(enabled);
    for (const auto& b : {atButton_, topicButton_, subjectButton_, emojiOrKeyBoardButton_, imageButton_, recordButton_,
                          smallImage_, checkButton_, imageDeleteBtn_})
        b->setEnabled(enabled);
    playButton_->setEnabled(enabled);
    // A disabled button shows its normal-state image, selected or not: while the controls are
    // off, the box's normal image is its ticked one when it is ticked, so it keeps its look.
    const bool ticked = !enabled && checkButton_->isSelected();
    checkButton_->setImage(CustomDir::imageWithFileName(ticked ? "form_checkbox_checked" : "form_checkbox"),
                           pf::Control::StateNormal);
}

void JVWriteViewController::startCustomRecord() {
    // Other playback pauses and the clip's duration restarts before the controls lock.
    SoundPlayerManager::sharedInstance()->pausePlay();
    clip_->resetDuration();
    setControlsEnabled(false);
    isRecording_ = true;
}

void JVWriteViewController::stopCustomRecord(const std::optional<std::string>& path, double duration) {
    // Ends a recording: unlocks the controls, folds the record board, brings the keyboard back and
    // hands the path and duration to the clip before the row is laid out again.
    isRecording_ = false;
    setControlsEnabled(true);
    aCustomBoard_->foldRecordView();
    hasRecordBord_ = false;
    showVoiceImages();
    inputTextView_->becomeFirstResponder();
    clip_->recorded(path, duration);
    adjustResourceViewFrame();
    adjustPostViewLocation();
    aCustomBoard_->reset();
}

void JVWriteViewController::deleteRecordFile() {
    // The message text is how alertViewClickedButtonAtIndex tells this alert from the picture's,
    // so the two must stay different.
    auto alert = pf::make<pf::AlertView>("", "删除该录音？",
                                         std::static_pointer_cast<pf::AlertViewDelegate>(self<JVWriteViewController>()),
                                         std::string("取消"), std::vector<std::string>{"删除"});
    alert->show();
}

void JVWriteViewController::deleteImage() {
    // This message must match the one alertViewClickedButtonAtIndex compares, character for
    // character.
    auto alert = pf::make<pf::AlertView>("", "删除该图片?",
                                         std::static_pointer_cast<pf::AlertViewDelegate>(self<JVWriteViewController>()),
                                         std::string("取消"), std::vector<std::string>{"删除"});
    alert->show();
}

void JVWriteViewController::alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) {
    // Cancel keeps the picture and the clip.
    if (index == alert.cancelButtonIndex()) return;
    // The picture's alert is recognised by its message; any other confirmed alert deletes the
    // clip.
    if (alert.message() == "删除该图片?") {
        smallImage_->setHidden(true);
        imageDeleteBtn_->setHidden(true);
        picture_->discard();
    } else {
        if (clip_->hasClip()) recordDeleteBtn_->setHidden(true);
        clip_->discard();
        aCustomBoard_->reset();
        showVoiceImages();
    }
    adjustResourceViewFrame();
    adjustPostViewLocation();
}

// ---- Sheets -------------------------------------------------------------------------------------------

void JVWriteViewController::actionSheetClickedButtonAtIndex(pf::ActionSheet& sheet, int64_t index) {
    if (sheet.tag() == kCancelSheetTag) {
        // Cancelling the back sheet leaves the screen open and restarts the autosave backPressed
        // stopped.
        if (index == sheet.cancelButtonIndex()) {
            lifetime().add(drafts_->startTimer());
            return;
        }
        stopMyClip();
        // "不保存" drops the draft and deletes the cache files; "保存" saves the draft and shows the
        // status bar.
        if (sheet.buttonTitleAtIndex(index) == "不保存") {
            noSaveDraft();
            clearFileCach();
        } else {
            saveDraft();
        }
        inputTextView_->resignFirstResponder();
        finish();
        return;
    }
    if (sheet.tag() == kRerecordSheetTag) {
        // Playback stops even when re-recording is cancelled.
        stopMyClip();
        if (index == sheet.cancelButtonIndex()) return;
        inputTextView_->resignFirstResponder();
        aCustomBoard_->displayRecordView();
        showKeyboardImages(recordButton_);
        showFaceImages();
        hasRecordBord_ = true;
        hasEmojiBoard_ = false;
        // The old clip goes only after the record board is open; the row is then laid out without
        // it.
        clip_->discard();
        recordDeleteBtn_->setHidden(true);
        adjustResourceViewFrame();
        adjustPostViewLocation();
        aCustomBoard_->reset();
        return;
    }
    // "拍照" picks the camera; any other button but cancel picks the album.
    if (sheet.tag() == kPictureSheetTag && index != sheet.cancelButtonIndex()) {
        inputTextView_->resignFirstResponder();
        picture_->pick(sheet.buttonTitleAtIndex(index) == "拍照");
    }
}
