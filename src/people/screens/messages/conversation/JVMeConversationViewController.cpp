#include "people/screens/messages/conversation/JVMeConversationViewController.h"

#include <algorithm>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "app/AppNotifications.h"
#include "compose/JVImageProcess.h"
#include "compose/input/JVTextView.h"
#include "compose/input/RequestTipDataManager.h"
#include "media/SoundPlayerManager.h"
#include "model/ImageModel.h"
#include "model/PrivateMessage.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Keyboard.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "people/JVDB_PrivateMessage.h"
#include "people/screens/messages/MessageNotifications.h"
#include "ui/JVSoundPlayer.h"
#include "ui/JVUI.h"
#include "ui/ThemeManager.h"
#include "ui/UINavigationItemJV.h"
#include "ui/ZVSimpleHUD.h"

namespace {

using Messages = std::vector<pf::Ref<PrivateMessageLocal>>;

float chatHeight() { return pf::Screen::main().bounds().size.height - 64; }

}  // namespace

JVMeConversationViewController::JVMeConversationViewController(pf::Ref<JVUser> user) : user_(std::move(user)) {}

void JVMeConversationViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    if (auto user = parameters["user"].as<JVUser>()) user_ = user;
    if (!user_ && parameters.has("userId")) {
        user_ = pf::make<JVUser>();
        user_->setUserId(parameters["userId"].stringValue());
    }
}

// ---- Layout -------------------------------------------------------------------------------------------

void JVMeConversationViewController::loadView() {
    JovaBaseViewController::loadView();
    const float W = pf::Screen::main().bounds().size.width;
    auto me = self<JVMeConversationViewController>();
    if (!customInputView_) {
        customInputView_ = pf::make<CustomBoard>(pf::Rect(0, 0, W, 216));
        customInputView_->setDelegate(std::static_pointer_cast<CustomBoardDelegate>(me));
        customInputView_->setNeedSendBtn(true);
    }
    table_ = JVTable_Base::create<JVTable_Conversation>(pf::Rect(0, 0, W, chatHeight() - kInputBarHeight));
    table_->setNavigationController(navigationController());
    table_->setTalkTo(user_);
    table_->setDelegate(std::static_pointer_cast<JVTableAction>(me));
    table_->setOwner(std::static_pointer_cast<JVTable_ConversationOwner>(me));
    view()->setBackgroundColor(pf::Color(48 / 255.0f, 55 / 255.0f, 57 / 255.0f, 1));
    view()->setOpaque(true);
    JV::setBackButtonWithTarget(*navigationItem(), pf::Action(me, &JVMeConversationViewController::backButtonPressed));
    JV::setCustomTitle(*navigationItem(), user_ ? user_->nickname() : std::string());
}

void JVMeConversationViewController::viewDidLoad() {
    JovaBaseViewController::viewDidLoad();
    auto me = self<JVMeConversationViewController>();
    lifetime().observe(pf::Action(me, &JVMeConversationViewController::pmPushReceived),
                       kNotificationOfPrivateMessageReceived);
    lifetime().observe(pf::Action(me, &JVMeConversationViewController::keyboardWillChangeFrame),
                       pf::Keyboard::WillChangeFrameNotification);
    configInputBarView();
    const float W = pf::Screen::main().bounds().size.width;
    chatView_ = pf::make<pf::View>(pf::Rect(0, 0, W, chatHeight()));
    chatView_->addSubview(table_->tableView());
    chatView_->addSubview(inputBarView_);
    view()->addSubview(chatView_);
    resetChatView();
    sendingQueue_.clear();
    showLoading();

    Messages stored = user_ ? JVDB_PrivateMessage::instance()->getMessages(user_->userId()) : Messages();
    if (!stored.empty()) {
        table_->setTableData(stored);
        if (loadingBgView()) {
            loadingBgView()->stopLoading();
            loadingBgView()->removeFromSuperview();
        }
        getNewMessages();
    } else {
        loadMoreData();
    }
}

void JVMeConversationViewController::configInputBarView() {
    const float W = pf::Screen::main().bounds().size.width;
    auto me = self<JVMeConversationViewController>();
    inputBarView_ = pf::make<pf::View>(pf::Rect(0, chatHeight() - kInputBarHeight, W, kInputBarHeight));
    inputBarView_->setAutoresizingMask(pf::View::FlexibleWidth);
    auto barBg = pf::make<pf::ImageView>(inputBarView_->bounds());
    barBg->setTag(10);
    if (auto image = themeManager().themedImageNamed("msg_pm_write_toolBarBackground"))
        barBg->setImage(image->resizable({2, 2, 2, 2}));
    barBg->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    inputBarView_->addSubview(barBg);
    auto button = [&](float x, const char* image, void (JVMeConversationViewController::*action)()) {
        auto b = pf::Button::buttonWithType(pf::Button::Type::Custom);
        b->setFrame(pf::Rect(x, 4, 32, 32));
        b->setImage(themeManager().themedImageNamed(image), pf::Control::StateNormal);
        b->addTarget(pf::Action(me, action), pf::Control::TouchUpInside);
        b->setAutoresizingMask(pf::View::FlexibleTopMargin);
        inputBarView_->addSubview(b);
        return b;
    };
    alternateBtn_ = button(4, "public_toolbar_buttonVoice_normal", &JVMeConversationViewController::swithInput);
    emotionBtn_ =
        button(W - 72, "public_toolbar_buttonFace_normal", &JVMeConversationViewController::emotionButtonClicked);
    addImageBtn_ =
        button(W - 38, "public_toolbar_buttonPicture_normal", &JVMeConversationViewController::pickImageButtonClicked);
    imageViewInputTextBg_ = pf::make<pf::ImageView>(pf::Rect(40, 3, W - 116, kInputDefaultHeight + 1));
    imageViewInputTextBg_->setTag(11);
    if (auto image = themeManager().themedImageNamed("msg_pm_input"))
        imageViewInputTextBg_->setImage(image->resizable({8, 8, 8, 8}));
    inputBarView_->addSubview(imageViewInputTextBg_);
    inputTextView_ = pf::make<pf::TextView>(pf::Rect(42, 4, W - 120, kInputDefaultHeight));
    inputTextView_->setFont(pf::Font::systemFont(16));
    inputTextView_->setBackgroundColor(pf::Color::clear());
    inputTextView_->setReturnKeyType(pf::ReturnKeyType::Send);
    inputTextView_->setDelegate(std::static_pointer_cast<pf::TextViewDelegate>(me));
    inputBarView_->addSubview(inputTextView_);
}

void JVMeConversationViewController::resetChatView() {
    inputTextView_->setText("");
    inputViewAlterHeight(kInputDefaultHeight);
}

void JVMeConversationViewController::inputViewAlterHeight(float height) {
    height = std::clamp(height, kInputDefaultHeight, kInputMaxTextHeight);
    const float diff = height - previousHeight_;
    previousHeight_ = height;
    pf::Rect bar = inputBarView_->frame();
    const float barH = kInputBarHeight + (height - kInputDefaultHeight);
    inputBarView_->setFrame(pf::Rect(bar.origin.x, bar.origin.y - diff, bar.size.width, barH));
    pf::Rect field = inputTextView_->frame();
    inputTextView_->setFrame(pf::Rect(field.origin.x, field.origin.y, field.size.width, height));
    pf::Rect bg = imageViewInputTextBg_->frame();
    imageViewInputTextBg_->setFrame(pf::Rect(bg.origin.x, bg.origin.y, bg.size.width, height + 1));
    auto list = table_->tableView();
    pf::Rect l = list->bounds();
    list->setFrame(pf::Rect(0, 0, l.size.width, inputBarView_->frame().origin.y));
    const float content = list->contentSize().height, frameH = list->bounds().size.height;
    if (content > frameH) list->setContentOffset(pf::Point(0, content - frameH), false);
}

// ---- Lifecycle ----------------------------------------------------------------------------------------

void JVMeConversationViewController::willPopToPrevious() {
    if (timer_) timer_->invalidate();
    timer_ = nullptr;
    table_->stopPlayer();
    // The clips the player fetched for this conversation are not needed once it is left.
    SoundPlayerManager::clearTempAudioFile();
    JovaBaseViewController::willPopToPrevious();
}

void JVMeConversationViewController::backButtonPressed() {
    willPopToPrevious();
    view()->endEditing(true);
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Polling and pages --------------------------------------------------------------------------------

Messages JVMeConversationViewController::tableMessages() const { return table_->messages(); }

void JVMeConversationViewController::loadMoreData() {
    if (!user_) return;
    const Messages& shown = table_->messages();
    const int64_t maxTime = shown.empty() ? -1 : shown.front()->createTime();
    if (pageTask_) dataEngine().cancelTask(pageTask_);
    pageTask_ = lifetime().add(dataEngine().requestList(
        16, user_->userId(), -1, maxTime, kPageSize,
        pf::Action(self<JVMeConversationViewController>(), &JVMeConversationViewController::dataReturn), {}));
    // No request went out: the pull-down still ends.
    if (!pageTask_) table_->setLoadMoreData(std::nullopt);
}

void JVMeConversationViewController::retryLoading() {
    showLoading();
    loadMoreData();
}

void JVMeConversationViewController::dataReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (!result || result->isProgress()) return;
    pageTask_ = nullptr;
    if (!result->isSuccess()) {
        table_->setLoadMoreData(std::nullopt);
        if (loadingBgView() && table_->messages().empty()) {
            view()->addSubview(loadingBgView());
            loadingBgView()->failLoading(result->error(), "获取私信");
        }
        ZVLogError("获取私信失败");
        return;
    }
    if (loadingBgView()) {
        loadingBgView()->stopLoading();
        loadingBgView()->removeFromSuperview();
    }
    const pf::Array* rows = result->data().asArray();
    Messages page = privateMsgLocalsFromPrivateMsgs(rows ? *rows : pf::Array());
    if (table_->messages().empty()) {
        pf::NotificationCenter::defaultCenter().post(kNotificationUnreadPrivateMessageGot, {},
                                                     {{kKeyOfUserId, user_->userId()}});
        table_->setTableData(page);
        reSetTimer();
    } else {
        table_->setLoadMoreData(page);
    }
    if (!page.empty()) JVDB_PrivateMessage::instance()->insertMessage(page);
}

Messages JVMeConversationViewController::privateMsgLocalsFromPrivateMsgs(const pf::Array& page) const {
    Messages out;
    for (const auto& row : page) {
        auto message = row.as<PrivateMessage>();
        if (!message) continue;
        auto local = PrivateMessageLocal::messageWithPrivateMessage(*message);
        local->setIsLocal(false);
        local->setState(PrivateMessageLocal::kStateFromServer);
        local->setDstUserId(user_->userId());
        out.push_back(local);
    }
    return out;
}

void JVMeConversationViewController::getNewMessages() {
    if (!user_) return;
    if (isGettingNewMsg_) {
        ZVLogInfo("正在获取新私信");
        return;
    }
    isGettingNewMsg_ = true;
    const int64_t since = table_->messages().empty() ? -1 : table_->lastMsgCreateTime();
    pollTask_ = lifetime().add(dataEngine().requestList(
        16, user_->userId(), since, -1, kPageSize,
        pf::Action(self<JVMeConversationViewController>(), &JVMeConversationViewController::newlyDataReturn), {}));
    if (!pollTask_) {
        isGettingNewMsg_ = false;
        reSetTimer();
    }
}

void JVMeConversationViewController::newlyDataReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (!result || result->isProgress()) return;
    reSetTimer();
    isGettingNewMsg_ = false;
    pollTask_ = nullptr;
    if (!result->isSuccess()) return;
    pf::NotificationCenter::defaultCenter().post(kNotificationUnreadPrivateMessageGot, {},
                                                 {{kKeyOfUserId, user_->userId()}});
    const pf::Array* rows = result->data().asArray();
    if (!rows || rows->empty()) return;
    Messages page = privateMsgLocalsFromPrivateMsgs(*rows);
    JVDB_PrivateMessage::instance()->insertMessage(page);
    Messages all = page;
    for (const auto& m : table_->messages()) all.push_back(m);
    table_->setTableData(all);
    if (rows->size() == size_t(kPageSize)) getNewMessages();
}

void JVMeConversationViewController::reSetTimer() {
    if (timer_) {
        lifetime().remove(timer_);
        timer_->invalidate();
    }
    timer_ = lifetime().add(pf::Timer::scheduled(
        kPollInterval, true,
        pf::Action(self<JVMeConversationViewController>(), &JVMeConversationViewController::getNewMessages)));
}

void JVMeConversationViewController::pmPushReceived() { getNewMessages(); }

// ---- Writing ------------------------------------------------------------------------------------------

bool JVMeConversationViewController::sendMessage(const pf::Ref<PrivateMessageLocal>& message) {
    if (!message || !user_) return false;
    if (message->type() == 1 && message->text().empty()) return false;
    if (message->type() == 2 && message->origSizeImage() && message->origSizeImage()->size().height != 0) {
        // The thumbnail is 100 points high, scaled from the picture it is made of.
        const float height = message->origSizeImage()->size().height;
        message->setThumbImage(JVImageProcess::sharedInstance().scaledImage(message->origSizeImage(), 100.0f / height));
    }
    const double now = pf::Clock::current().now().secondsSince1970;
    auto me = runInfo().user();
    message->setIsLocal(true);
    message->setState(PrivateMessageLocal::kStateWaiting);
    message->setUserId(me ? me->userId() : std::string());
    message->setDstUserId(user_->userId());
    message->setMsgIdLocal(PrivateMessageLocal::newLocalId(now));
    message->setCreateTimeLocal(int64_t(now * 1000));
    sendingQueue_.push_back(message);
    writeMessageToTable(message);
    if (auto tips = RequestTipDataManager::sharedInstance()) tips->addContactFriend(user_);
    return true;
}

void JVMeConversationViewController::writeMessageToTable(const pf::Ref<PrivateMessageLocal>& message) {
    JVDB_PrivateMessage::instance()->insertMessage({message});
    Messages all = table_->messages();
    all.push_back(message);
    table_->setTableData(all);
}

bool JVMeConversationViewController::acceptsMore(const std::string& added) {
    if (JVUI::lengOfNickname(inputTextView_->text()) + JVUI::lengOfNickname(added) <= kMaxTextUnits) return true;
    ZVSimpleHUD::showWithTitle("", "输入过长");
    return false;
}

bool JVMeConversationViewController::textViewShouldChangeText(pf::TextView& view, pf::Range, const std::string& text) {
    if (text == "\n") {
        sendBtnPressed();
        return false;
    }
    return text.empty() || acceptsMore(text);
}

void JVMeConversationViewController::textViewDidChange(pf::TextView&) {
    inputViewAlterHeight(inputTextView_->contentSize().height);
}

void JVMeConversationViewController::textViewDidEndEditing(pf::TextView& view) { view.resignFirstResponder(); }

void JVMeConversationViewController::sendBtnPressed() {
    msgToSend_ = inputTextView_->text();
    resetChatView();
    auto message = pf::make<PrivateMessageLocal>();
    message->setType(1);
    message->setText(msgToSend_);
    sendMessage(message);
}

void JVMeConversationViewController::emojiPressed(const std::string& text) {
    if (!acceptsMore(text)) return;
    inputTextView_->setText(inputTextView_->text() + text);
    inputViewAlterHeight(inputTextView_->contentSize().height);
}

void JVMeConversationViewController::setTextWithCursor(const std::string& text, int64_t cursor) {
    inputTextView_->setText(text);
    inputTextView_->setSelectedRange(pf::Range(cursor, 0));
    inputViewAlterHeight(inputTextView_->contentSize().height);
}

void JVMeConversationViewController::deleteChar() {
    const std::string text = inputTextView_->text();
    const int64_t cursor = std::min<int64_t>(inputTextView_->selectedRange().location, pf::text::utf16Length(text));
    if (cursor < 1) return;
    const std::string before = pf::text::substring(text, pf::Range(0, cursor));
    const std::string after = pf::text::substringFrom(text, cursor);
    // A whole emoticon token goes at once when the text before the cursor ends with one.
    if (!before.empty() && before.back() == ']') {
        const size_t open = before.rfind('[');
        if (open != std::string::npos && JVTextView::isEmoticonCode(before.substr(open))) {
            const std::string kept = before.substr(0, open);
            return setTextWithCursor(kept + after, pf::text::utf16Length(kept));
        }
    }
    const std::string kept = pf::text::substring(before, pf::Range(0, cursor - 1));
    setTextWithCursor(kept + after, pf::text::utf16Length(kept));
}

void JVMeConversationViewController::startCustomRecord() {
    setInputBarEable(false);
    if (auto player = JVSoundPlayer::shared(); player && player->getPlayerState() == JVSoundPlayer::Playing)
        player->pausePlay();
    table_->setIsRecording(true);
}

void JVMeConversationViewController::stopCustomRecord(const std::optional<std::string>& path, double duration) {
    table_->setIsRecording(false);
    setInputBarEable(true);
    if (path && duration >= kMinClipSeconds) {
        if (auto clip = pf::FileManager::readFile(*path)) {
            auto message = pf::make<PrivateMessageLocal>();
            message->setType(3);
            message->setAudioData(*clip);
            message->setDuration(duration >= kMaxClipSeconds ? int64_t(kMaxClipSeconds * 1000)
                                                             : int64_t(duration * 1000));
            sendMessage(message);
        }
    }
    customInputView_->reset();
}

// ---- Input modes --------------------------------------------------------------------------------------

void JVMeConversationViewController::swithInput() {
    const bool toVoice = alternateBtn_->tag() == 0;
    alternateBtn_->setTag(toVoice ? 1 : 0);
    alternateBtn_->setImage(themeManager().themedImageNamed(toVoice ? "public_toolbar_buttonKeyboard_normal"
                                                                    : "public_toolbar_buttonVoice_normal"),
                            pf::Control::StateNormal);
    emotionBtn_->setTag(0);
    emotionBtn_->setImage(themeManager().themedImageNamed("public_toolbar_buttonFace_normal"),
                          pf::Control::StateNormal);
    inputTextView_->resignFirstResponder();
    inputTextView_->setInputView(toVoice ? pf::Ref<pf::View>(customInputView_) : nullptr);
    if (toVoice) customInputView_->displayRecordView();
    inputTextView_->becomeFirstResponder();
}

void JVMeConversationViewController::emotionButtonClicked() {
    const bool toEmoji = emotionBtn_->tag() == 0;
    emotionBtn_->setTag(toEmoji ? 1 : 0);
    emotionBtn_->setImage(themeManager().themedImageNamed(toEmoji ? "public_toolbar_buttonKeyboard_normal"
                                                                  : "public_toolbar_buttonFace_normal"),
                          pf::Control::StateNormal);
    alternateBtn_->setTag(0);
    alternateBtn_->setImage(themeManager().themedImageNamed("public_toolbar_buttonVoice_normal"),
                            pf::Control::StateNormal);
    inputTextView_->resignFirstResponder();
    inputTextView_->setInputView(toEmoji ? pf::Ref<pf::View>(customInputView_) : nullptr);
    if (toEmoji) customInputView_->displayEmojiView();
    inputTextView_->becomeFirstResponder();
}

void JVMeConversationViewController::setInputBarEable(bool on) {
    alternateBtn_->setEnabled(on);
    emotionBtn_->setEnabled(on);
    addImageBtn_->setEnabled(on);
}

// ---- Pictures -----------------------------------------------------------------------------------------

void JVMeConversationViewController::pickImageButtonClicked() {
    pickSheet_ = pf::make<pf::ActionSheet>(
        "", std::static_pointer_cast<pf::ActionSheetDelegate>(self<JVMeConversationViewController>()), std::nullopt,
        std::nullopt);
    pickSheet_->addButtonWithTitle("从相册选择");
    if (pf::ImagePickerController::isSourceTypeAvailable(pf::ImagePickerController::SourceType::Camera))
        pickSheet_->addButtonWithTitle("拍照");
    pickSheet_->setCancelButtonIndex(pickSheet_->addButtonWithTitle("取消"));
    pickSheet_->showInView(view());
}

void JVMeConversationViewController::actionSheetClickedButtonAtIndex(pf::ActionSheet& sheet, int64_t index) {
    const std::string title = sheet.buttonTitleAtIndex(index);
    if (title != "从相册选择" && title != "拍照") return;
    imagePickController_ = pf::make<pf::ImagePickerController>();
    imagePickController_->setSourceType(title == "拍照" ? pf::ImagePickerController::SourceType::Camera
                                                        : pf::ImagePickerController::SourceType::PhotoLibrary);
    imagePickController_->setDelegate(
        std::static_pointer_cast<pf::ImagePickerControllerDelegate>(self<JVMeConversationViewController>()));
    lifetime().performAfterDelay(
        0.5, [weak = pf::Weak<JVMeConversationViewController>(self<JVMeConversationViewController>())] {
            auto me = weak.lock();
            if (me && me->imagePickController_) me->presentViewController(me->imagePickController_, true);
        });
}

void JVMeConversationViewController::imagePickerControllerDidFinishPickingMedia(pf::ImagePickerController& picker,
                                                                                const pf::Dictionary& info) {
    const pf::Value picked(info);
    auto image = picked[pf::ImagePickerControllerOriginalImage].as<pf::Image>();
    if (!image) {
        // An edited picture alone is sent as it is, without the filter screen.
        auto edited = picked[pf::ImagePickerControllerEditedImage].as<pf::Image>();
        if (!edited) return imagePickerControllerDidCancel(picker);
        picker.dismissViewController(true);
        imagePickController_ = nullptr;
        auto message = pf::make<PrivateMessageLocal>();
        message->setType(2);
        message->setOrigSizeImage(edited);
        sendMessage(message);
        return;
    }
    JVImageProcess::sharedInstance().clearCachedFilterImage();
    picker.dismissViewController(false);
    imagePickController_ = nullptr;
    handleFilterImage(image);
}

void JVMeConversationViewController::imagePickerControllerDidCancel(pf::ImagePickerController& picker) {
    picker.dismissViewController(false);
    imagePickController_ = nullptr;
}

void JVMeConversationViewController::handleFilterImage(const pf::Ref<pf::Image>& picked) {
    auto photo = PhotoFilterHandOver::savePickedImage(picked);
    if (photo.preview) {
        auto me = self<JVMeConversationViewController>();
        JVRouter::shared()->openScreen(PhotoFilterHandOver::kScreenClassName,
                                       PhotoFilterHandOver::routeParameters(photo, me), me,
                                       JVRouter::Presentation::Modal);
        return;
    }
    photo.model->setEditeFilterImage(photo.model->editeImage());
    originPhotoChanged(photo.model);
}

void JVMeConversationViewController::originPhotoChanged(const pf::Ref<ImageModel>& model) {
    if (!model) return;
    if (!model->editeFilterImage().empty() && pf::FileManager::exists(model->editeFilterImage())) {
        selectImage_ = pf::Image::fromFile(model->editeFilterImage());
        if (selectImage_) {
            auto message = pf::make<PrivateMessageLocal>();
            message->setType(2);
            message->setOrigSizeImage(selectImage_);
            sendMessage(message);
        }
    }
    for (const std::string& path : {model->editeFilterImage(), model->originalImage(), model->editeImage()})
        if (!path.empty() && pf::FileManager::exists(path)) pf::FileManager::remove(path);
}

// ---- Keyboard and table -------------------------------------------------------------------------------

void JVMeConversationViewController::keyboardWillChangeFrame(pf::Ref<pf::Notification> notification) {
    if (!notification || !chatView_) return;
    const pf::Dictionary& info = notification->userInfo();
    const float h = chatHeight();
    auto topOf = [h](const pf::Rect& r) {
        const float screenH = pf::Screen::main().bounds().size.height;
        return r.origin.y >= screenH ? h : r.origin.y - 64;
    };
    const float begin = topOf(pf::Keyboard::frameFromValue(info[pf::Keyboard::FrameBeginUserInfoKey]));
    const float end = topOf(pf::Keyboard::frameFromValue(info[pf::Keyboard::FrameEndUserInfoKey]));
    const double duration = info[pf::Keyboard::AnimationDurationUserInfoKey].doubleValue();
    auto list = table_->tableView();
    const float barH = inputBarView_->frame().size.height;
    const bool longList = list->bounds().size.height >= h - barH - 80 && list->contentSize().height >= h - barH;
    auto chat = chatView_;
    auto bar = inputBarView_;
    auto change = [=] {
        if (longList) {
            pf::Rect f = chat->frame();
            chat->setFrame(f.offsetBy(0, end - begin));
        } else {
            pf::Rect b = bar->frame();
            bar->setFrame(pf::Rect(b.origin.x, end - b.size.height, b.size.width, b.size.height));
            pf::Rect l = list->bounds();
            list->setFrame(pf::Rect(0, 0, l.size.width, end - b.size.height));
        }
    };
    if (duration <= 0) change();
    else pf::View::animate(duration, change);
}

void JVMeConversationViewController::tableLoadMoreTriggered(PullListView&, const pf::Value&) { loadMoreData(); }

void JVMeConversationViewController::tableBeiginDrag(pf::ScrollView&) { view()->endEditing(true); }
