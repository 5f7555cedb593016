/*
 * Draws one message of a conversation as a bubble and runs the work that message still needs.
 * writePrivateMessage is the entry point: it resets the cell, picks the side and avatar, lays out
 * text (type 1), a picture (type 2) or a voice clip (any other type), computes cellHeight_, and
 * then, by the message's state, starts a send or a picture download, or joins one already under
 * way. Results arrive as notifications that every cell hears, so sendActionReturn and
 * loadImageReturn first filter on the shown message (pml_). A failure shows a mark whose action
 * sheet either retries through redoCellFailAction or hands the cell to the delegate's cellRemoved.
 */
#include "people/screens/messages/conversation/JVTable_Conversation_Cell.h"

#include <algorithm>
#include <cmath>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "compose/JVImageProcess.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Screen.h"
#include "ui/ImageHelpers.h"
#include "ui/JVSoundPlayer.h"
#include "ui/JVUI.h"
#include "ui/ThemeManager.h"

namespace {

// Own messages are placed from the right edge of this width, the peer's from the left.
float screenWidth() { return pf::Screen::main().bounds().size.width; }

// The clip the shared player holds now is this message's (same address, or the same data).
bool playerHolds(const PrivateMessageLocal& m) {
    auto player = JVSoundPlayer::shared();
    // A stopped player holds nothing. A message with a URL is matched by URL, otherwise by its
    // data wrapped as a chat SoundIdentifier; with neither, it is never matched.
    if (!player || player->getPlayerState() == JVSoundPlayer::Stopped) return false;
    if (!m.audioUrl().empty()) return player->getPlayingUrl() == m.audioUrl();
    if (m.audioData().empty()) return false;
    auto id = pf::make<SoundIdentifier>();
    id->setIsChat(true);
    id->setSoundData(m.audioData());
    return player->isEqualWithSoundIdentifer(id);
}

}  // namespace

// Only views that live as long as the cell are made here; the text view comes from cellInit and is
// made again by resetCell.
JVTable_Conversation_Cell::JVTable_Conversation_Cell()
    : pf::TableViewCell(pf::TableViewCell::Style::Default, kReuseIdentifier) {
    headImageView_ = pf::make<pf::ImageView>(pf::Rect(10, 0, 30, 30));
    headImageBorderView_ = pf::make<pf::ImageView>(pf::Rect(10, 0, 30, 30));
    sentenceBgView_ = pf::make<pf::ImageView>(pf::Rect(46, 0, 60, 40));
    sentenceBgView_->setUserInteractionEnabled(true);
    verifyIcon_ = pf::make<pf::ImageView>(pf::Rect(32, 22, 11, 11));
    indicator_ = pf::make<pf::ActivityIndicatorView>(pf::ActivityIndicatorView::Style::Gray);
    indicator_->setHidesWhenStopped(true);
    // Views added later draw above earlier ones, so the border covers the avatar and the spinner
    // sits above the rest.
    contentView()->addSubview(sentenceBgView_);
    contentView()->addSubview(headImageView_);
    contentView()->addSubview(headImageBorderView_);
    contentView()->addSubview(verifyIcon_);
    contentView()->addSubview(indicator_);
}

void JVTable_Conversation_Cell::cellInit() {
    sentenceTextView_ = pf::make<JVMeTextView>(pf::Rect(58, 10, 207, 36));
    sentenceTextView_->setMaxWidth(kMaxTextWidth);
    contentView()->addSubview(sentenceTextView_);
    indicator_->setFrame(pf::Rect(0, 0, 20, 15));
}

// Clears whatever the previous message left. The text view is replaced rather than emptied because
// the picture view and the button are added inside it. The failure button is only detached and
// kept for showFail to reuse. Clearing sendObservers_ stops a reused cell from hearing the send of
// its old message.
void JVTable_Conversation_Cell::resetCell() {
    pml_ = nullptr;
    if (durationLabel_) durationLabel_->removeFromSuperview();
    durationLabel_ = nullptr;
    indicator_->stopAnimating();
    if (failButton_) failButton_->removeFromSuperview();
    const auto inBubble = sentenceBgView_->subviews();
    for (const auto& v : inBubble) v->removeFromSuperview();
    volumeImgView_ = nullptr;
    contentImageView_ = nullptr;
    if (sentenceTextView_) sentenceTextView_->removeFromSuperview();
    sentenceTextView_ = pf::make<JVMeTextView>(pf::Rect(58, 10, 207, 36));
    sentenceTextView_->setMaxWidth(kMaxTextWidth);
    sentenceTextView_->setBackgroundColor(pf::Color::clear());
    contentView()->addSubview(sentenceTextView_);
    sendObservers_.clear();
}

// Example: on a 320-point screen an own avatar sits at x 280, so its 30 points end 10 from the
// edge. The verified icon and its image both depend on userAttr() being 6.
void JVTable_Conversation_Cell::setIsMyOwnMsg(bool mine) {
    isMine_ = mine;
    const float W = screenWidth();
    auto user = mine ? runInfo().user() : talkTo_;
    const float x = mine ? W - 40 : 10;
    headImageView_->setFrame(pf::Rect(x, 0, 30, 30));
    headImageBorderView_->setFrame(pf::Rect(x, 0, 30, 30));
    JVAvatar::setUserAvatar(headImageView_, user ? user->avatar() : std::string());
    verifyIcon_->setFrame(pf::Rect(mine ? W - 18 : 32, 22, 11, 11));
    verifyIcon_->setImage(user && user->userAttr() == 6 ? themeManager().themedImageNamed("home_iconV") : nullptr);
    verifyIcon_->setHidden(!(user && user->userAttr() == 6));
    auto bubble = themeManager().themedImageNamed(mine ? "coversation_me_bg" : "coversation_other_bg");
    sentenceBgView_->setImage(bubble ? bubble->resizable({15, 15, 15, 15}, pf::Image::ResizingMode::Stretch) : nullptr);
    sentenceTextView_->setTheColor(
        themeManager().getColorDicWithKey(mine ? "kMePMMyselfMessageTextColor" : "kMePMOtherPersonMessageTextColor"));
}

// Height is capped first, and the width follows from the proportions and is then capped. If the
// limits are 100 and 203: a 400×200 picture gives h 100, w 200, result 200×100; a 1000×100 picture
// gives w 203 and height 203 / 10 = 20.3.
pf::Size JVTable_Conversation_Cell::fitSizeOfImage(pf::Size size) {
    const float W = size.width, H = size.height;
    // A picture without a size has no proportions: nothing to show, and nothing to divide by.
    if (!(W > 0) || !(H > 0) || !std::isfinite(W) || !std::isfinite(H)) return pf::Size(0, 0);
    const float h = std::min(H, PrivateMessageLocal::kBubblePictureHeight);
    const float w = std::min(h * W / H, PrivateMessageLocal::kBubblePictureWidth);
    const float ratio = W / H;
    return ratio == 0 ? pf::Size(w, 1) : pf::Size(w, w / ratio);
}

pf::Size JVTable_Conversation_Cell::fitSizeOfImage(const pf::Ref<const pf::Image>& image) {
    return image ? fitSizeOfImage(image->size()) : pf::Size(0, 0);
}

// Views added after the spinner, such as the duration label, would otherwise cover it.
void JVTable_Conversation_Cell::spin() {
    contentView()->bringSubviewToFront(indicator_);
    indicator_->startAnimating();
}

// Clearing first means a cell holds at most one send observer, even when writePrivateMessage and
// redoCellFailAction both attach one.
void JVTable_Conversation_Cell::observeSendReturn() {
    sendObservers_.clear();
    sendObservers_.observe(pf::Action(self<JVTable_Conversation_Cell>(), &JVTable_Conversation_Cell::sendActionReturn),
                           PrivateMessageLocal::kNotificationMsgSendReturn);
}

void JVTable_Conversation_Cell::writePrivateMessage(const pf::Ref<PrivateMessageLocal>& message) {
    resetCell();
    pml_ = message;
    if (!pml_) return;
    PrivateMessageLocal& m = *pml_;
    auto me = runInfo().user();
    setIsMyOwnMsg(me && m.userId() == me->userId());
    const float W = screenWidth();
    pf::Size size;
    float margin = 0;
    auto self = this->self<JVTable_Conversation_Cell>();
    // A new button for each message; the old one left with the text view that resetCell replaced.
    button_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    button_->setBackgroundColor(pf::Color::clear());
    button_->addTarget(pf::Action(self, &JVTable_Conversation_Cell::cellClicked), pf::Control::TouchUpInside);
    if (m.type() == 1) {
        margin = 10;
        // The length is counted in UTF-16 units and clamped, so a 1000-unit text shows its first
        // kShownCharacters units and a short text shows whole.
        sentenceTextView_->setTheText(pf::text::substring(
            m.text(), pf::Range(0, std::min<int64_t>(int64_t(kShownCharacters), pf::text::utf16Length(m.text())))));
        size = sentenceTextView_->sizeThatFits(pf::Size(kMaxTextWidth, 10000));
    } else if (m.type() == 2) {
        margin = 3;
        pf::Ref<pf::Image> shown = m.origSizeImage() ? m.origSizeImage() : m.thumbImage();
        // A download starts only if no picture is present and none is loading, loaded or failed,
        // so drawing the row again never starts a second one and a failed one waits for the user.
        if (!shown && m.state() != PrivateMessageLocal::kStateImageLoading &&
            m.state() != PrivateMessageLocal::kStateImageLoaded &&
            m.state() != PrivateMessageLocal::kStateImageLoadFailed) {
            m.downloadImageObserver(pf::Action(self, &JVTable_Conversation_Cell::loadImageReturn));
            spin();
        }
        // With no picture yet the view, placeholder included, has no size until loadImageReturn
        // resizes it.
        size = shown ? fitSizeOfImage(shown) : pf::Size(0, 0);
        contentImageView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, size.width, size.height));
        contentImageView_->setImage(shown ? shown : themeManager().themedImageNamed("image_default"));
        sentenceTextView_->addSubview(contentImageView_);
    } else {
        margin = 0;
        // A voice message swaps the bubble for the audio box, stretched between different caps for
        // each side.
        auto box = themeManager().themedImageNamed(isMine_ ? "audioBox_pmMe" : "audioBox_pm");
        if (box)
            sentenceBgView_->setImage(
                box->resizable(isMine_ ? pf::EdgeInsets{0, 20, 0, 20} : pf::EdgeInsets{0, 30, 0, 20},
                               pf::Image::ResizingMode::Stretch));
        size.width = JVUI::audioBarLengthWithDuration(float(m.duration() / 1000), kMaxTextWidth);
        // Without the box image the bar is 28 high.
        size.height = box ? box->size().height : 28;
        volumeImgView_ = pf::make<pf::ImageView>(pf::Rect(isMine_ ? 9 : 17, 6, 16, 16));
        volumeImgView_->setImage(themeManager().themedImageNamed("icon_speaker_3"));
        sentenceBgView_->addSubview(volumeImgView_);
        button_->setBackgroundImage(JVUI::buttonHighlightImage(), pf::Control::StateHighlighted);
    }
    button_->setFrame(pf::Rect(0, 0, size.width, size.height));
    sentenceTextView_->addSubview(button_);

    // Example, an own text 100 wide with margin 10 on a 320-point screen: the text starts at 320 −
    // 63 − 100 = 157, and the bubble, 100 + 7 + 20 = 127 wide, starts at 320 − 46 − 127 = 147.
    const float textX = isMine_ ? W - (margin + 53) - size.width : margin + 53;
    sentenceTextView_->setFrame(pf::Rect(textX, margin, size.width, size.height));
    const float bubbleW = size.width + 7 + 2 * margin, bubbleH = size.height + 2 * margin;
    sentenceBgView_->setFrame(pf::Rect(isMine_ ? W - 46 - bubbleW : 46, 0, bubbleW, bubbleH));
    // The voice button is moved into the bubble so the whole bubble takes the tap.
    if (m.type() == 3) {
        // A voice bubble's button covers the whole bubble.
        button_->removeFromSuperview();
        button_->setFrame(pf::Rect(0, 0, bubbleW, bubbleH));
        sentenceBgView_->addSubview(button_);
    }
    const pf::Rect bubble = sentenceBgView_->frame();
    // The spinner goes on the side away from the avatar (left of an own bubble, right of the
    // peer's), centred on the bubble's height.
    float indicatorX = isMine_ ? bubble.origin.x - 25 : bubble.maxX() + 5;
    indicator_->setFrame(pf::Rect(indicatorX, bubble.origin.y + (bubble.size.height - 15) / 2, 20, 15));
    if (m.type() == 3) {
        // Clips of at least one second show their length where the spinner was, and the spinner
        // moves 25 points further out.
        if (m.duration() >= 1000) {
            durationLabel_ =
                pf::make<pf::Label>(pf::Rect(indicatorX, bubble.origin.y + (bubble.size.height - 25) / 2, 20, 25));
            durationLabel_->setBackgroundColor(pf::Color::clear());
            durationLabel_->setTextColor(themeManager().getColorDicWithKey("kMePMVoiceTimeColor"));
            durationLabel_->setFont(themeManager().getFontWithIdentifier("kMePMVoiceTimeSize"));
            durationLabel_->setText(JVUI::formateAudioDuration(float(m.duration())));
            durationLabel_->setTextAlignment(isMine_ ? pf::TextAlignment::Right : pf::TextAlignment::Left);
            contentView()->addSubview(durationLabel_);
            pf::Rect f = indicator_->frame();
            indicator_->setFrame(f.offsetBy(isMine_ ? -25 : 25, 0));
        }
        // A row drawn again while its clip plays resumes the speaker animation.
        if (playerHolds(m)) startVolumnAnimation();
    }
    // Example: a text 36 high with margin 10 gives 36 + 20 + 15 = 71.
    cellHeight_ = size.height + 2 * margin + 15;

    switch (m.state()) {
        case PrivateMessageLocal::kStateWaiting:
            // The observer is attached before the send starts, so a result posted at once still
            // reaches this cell.
            observeSendReturn();
            m.setState(PrivateMessageLocal::kStateSending);
            sendMessage();
            spin();
            break;
        case PrivateMessageLocal::kStateImageLoading:
            spin();
            if (!m.imgDownTask()) {
                m.downloadImageObserver(pf::Action(self, &JVTable_Conversation_Cell::loadImageReturn));
            } else {
                // Another cell started the download (the row was made again meanwhile): this one
                // hears its end too, or it would spin over an empty picture for good.
                auto& centre = pf::NotificationCenter::defaultCenter();
                // Removing first keeps the cell from being registered twice when the row is
                // written again.
                centre.removeObserver(static_cast<const void*>(this),
                                      PrivateMessageLocal::kNotificationImageLoadReturn);
                centre.addObserver(pf::Action(self, &JVTable_Conversation_Cell::loadImageReturn),
                                   PrivateMessageLocal::kNotificationImageLoadReturn);
            }
            break;
        case PrivateMessageLocal::kStateSending:
            observeSendReturn();
            // A sending message without its own task either re-listens to a send still listed in
            // the run-wide task dictionary under its local id, or is sent anew.
            if (!m.sendTask()) {
                if (runInfo().msgSendTaskDict().has(m.msgIdLocal())) m.reListenToSendOfLocalId();
                else sendMessage();
            }
            spin();
            break;
        case PrivateMessageLocal::kStateImageLoadFailed:
        case PrivateMessageLocal::kStateSendFailed: showFail(); break;
        default: break;
    }
}

// The delegate hears of the send before anything starts.
void JVTable_Conversation_Cell::sendMessage() {
    if (!pml_) return;
    if (auto d = delegate()) d->messageBeginSending();
    PrivateMessageLocal& m = *pml_;
    m.setState(PrivateMessageLocal::kStateSending);
    if (talkTo_) m.setDstUserId(talkTo_->userId());
    if (m.type() == 1) return m.startSending();
    // Picture and voice cancel any earlier task. With a URL already present the upload is done and
    // only the message is sent; otherwise the resource is uploaded first.
    if (m.type() == 2 || m.type() == 3) {
        if (m.sendTask()) m.sendTask()->cancel();
        m.setSendTask(nullptr);
        if ((m.type() == 2 && !m.imageUrl().empty()) || (m.type() == 3 && !m.audioUrl().empty()))
            return m.startSending();
        return uploadResource();
    }
    ZVLogError("坑爹的私信type");
}

void JVTable_Conversation_Cell::uploadResource() {
    if (!pml_) return;
    PrivateMessageLocal& m = *pml_;
    if (m.sendTask()) m.sendTask()->cancel();
    m.setSendTask(nullptr);
    // The upload's result goes to the message's uploadReturn, not to this cell.
    pf::Action observer(pml_, &PrivateMessageLocal::uploadReturn);
    if (m.origSizeImage()) {
        // The original picture is re-encoded as JPEG at the shared zip rate and uploaded as kind
        // 1; voice data goes as kind 3.
        auto jpeg = m.origSizeImage()->jpegData(JVImageProcess::sharedInstance().getZipRate());
        if (jpeg) m.setSendTask(dataEngine().uploadWithWithName("", *jpeg, 1, "jpg", 0, observer, {}));
    } else if (!m.audioData().empty()) {
        m.setSendTask(dataEngine().uploadWithWithName("", m.audioData(), 3, "amr", 0, observer, {}));
    }
}

// ---- Outcomes -----------------------------------------------------------------------------------------

void JVTable_Conversation_Cell::sendActionReturn(pf::Ref<pf::Notification> notification) {
    // Every cell hears each send result, so results for another message are dropped here.
    if (!notification || !pml_ || notification->object().asObject() != pf::Ref<pf::Object>(pml_)) return;
    auto result = notification->userInfo()[PrivateMessageLocal::kKeyOfResult].as<ZVTaskResult>();
    if (!result) return;
    if (result->isSuccess()) indicator_->stopAnimating();
    // A picture or voice send that succeeds with null data counts as failed, as does a message
    // already marked send-failed.
    const bool emptyUpload = result->isSuccess() && result->data().isNull() && pml_->type() != 1;
    if (!result->isSuccess() || emptyUpload || pml_->state() == PrivateMessageLocal::kStateSendFailed) showFail();
}

void JVTable_Conversation_Cell::loadImageReturn(pf::Ref<pf::Notification> notification) {
    if (!notification || !pml_ || notification->object().asObject() != pf::Ref<pf::Object>(pml_)) return;
    // Drops the observer that joined another cell's download, so a later download is not heard
    // twice.
    pf::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this),
                                                           PrivateMessageLocal::kNotificationImageLoadReturn);
    // Only a loaded state with a thumbnail counts; the view is resized to it and the list is asked
    // to refresh, since the row's height changes. Anything else shows the failure mark.
    if (pml_->state() == PrivateMessageLocal::kStateImageLoaded && pml_->thumbImage()) {
        indicator_->stopAnimating();
        if (contentImageView_) {
            contentImageView_->setImage(pml_->thumbImage());
            pf::Rect f = contentImageView_->frame();
            contentImageView_->setFrame(pf::Rect(f.origin, fitSizeOfImage(pml_->thumbImage())));
        }
        if (auto d = delegate()) d->cellNeedRefresh(*this);
        return;
    }
    showFail();
}

void JVTable_Conversation_Cell::showFail() {
    indicator_->stopAnimating();
    // The button is made once per cell and reused, placed wherever the spinner stands.
    if (!failButton_) {
        failButton_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
        failButton_->setImage(themeManager().themedImageNamed("upload_fail"), pf::Control::StateNormal);
        failButton_->addTarget(
            pf::Action(self<JVTable_Conversation_Cell>(), &JVTable_Conversation_Cell::presentActionSheet),
            pf::Control::TouchUpInside);
    }
    failButton_->setFrame(indicator_->frame());
    contentView()->addSubview(failButton_);
}

void JVTable_Conversation_Cell::presentActionSheet() {
    if (!pml_) return;
    sheet_ = pf::make<pf::ActionSheet>(
        "", std::static_pointer_cast<pf::ActionSheetDelegate>(self<JVTable_Conversation_Cell>()), std::nullopt,
        std::nullopt);
    // The first button retries (a resend for a failed send, a reload otherwise), the second
    // deletes, the last cancels.
    sheet_->addButtonWithTitle(pml_->state() == PrivateMessageLocal::kStateSendFailed ? "重新发送" : "重新加载");
    sheet_->setDestructiveButtonIndex(sheet_->addButtonWithTitle("删除信息"));
    sheet_->setCancelButtonIndex(sheet_->addButtonWithTitle("取消"));
    auto nav = navC_.lock();
    // The sheet shows over the navigation view while it still exists, else over this cell.
    sheet_->showInView(nav ? nav->view() : contentView());
}

void JVTable_Conversation_Cell::actionSheetClickedButtonAtIndex(pf::ActionSheet&, int64_t index) {
    // The cancel index matches neither branch and does nothing.
    if (index == 0) redoCellFailAction();
    else if (index == 1) {
        if (auto d = delegate()) d->cellRemoved(*this);
    }
}

void JVTable_Conversation_Cell::redoCellFailAction() {
    if (!pml_) return;
    indicator_->stopAnimating();
    if (failButton_) failButton_->removeFromSuperview();
    // A failed picture load downloads again; any other failure is sent again, with the observer
    // attached first.
    if (pml_->state() == PrivateMessageLocal::kStateImageLoadFailed) {
        spin();
        pml_->downloadImageObserver(
            pf::Action(self<JVTable_Conversation_Cell>(), &JVTable_Conversation_Cell::loadImageReturn));
        return;
    }
    pml_->setState(PrivateMessageLocal::kStateSending);
    spin();
    observeSendReturn();
    sendMessage();
}

void JVTable_Conversation_Cell::cellClicked() {
    // Tapping a picture that failed to load retries at once instead of going to the delegate.
    if (pml_ && pml_->type() == 2 && pml_->state() == PrivateMessageLocal::kStateImageLoadFailed)
        return redoCellFailAction();
    if (auto d = delegate()) d->cellActionTriggered(*this);
}

void JVTable_Conversation_Cell::startVolumnAnimation() {
    if (!volumeImgView_) return;
    std::vector<pf::Ref<const pf::Image>> frames;
    // Three frames cycle once a second.
    for (int i = 1; i <= 3; ++i) frames.push_back(themeManager().themedImageNamed(pf::format("icon_speaker_%d", i)));
    volumeImgView_->setAnimationImages(frames);
    volumeImgView_->setAnimationDuration(1.0);
    volumeImgView_->startAnimating();
    // The weak capture keeps the callback from holding the view; clearing lifetime_ stops the
    // animation.
    lifetime_.onClear([v = pf::Weak<pf::ImageView>(volumeImgView_)] {
        if (auto view = v.lock()) view->stopAnimating();
    });
}

void JVTable_Conversation_Cell::stopVolumnAnimation() {
    if (volumeImgView_) volumeImgView_->stopAnimating();
}
