/*
 * Builds and drives the input board, whose two pages sit in the same bounds. Each page is folded
 * to zero height at the bottom edge and unfolded by animation. customInit builds both pages once,
 * either when the board is first attached or on the first display call, and every display and fold
 * call runs it first. Recording is a tap-to-start, tap-to-stop cycle: startRecord opens an
 * AQRecorder on a fresh path, a repeating timer drives the ring, level bar and countdown, and
 * stopRecord decides whether the clip is kept before the delegate hears of it. Each emoticon key
 * carries its 1-based number as its tag, and emoticonText turns that number into the text sent to
 * the delegate.
 */
#include "compose/input/CustomBoard.h"

#include <cmath>
#include <mutex>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "compose/DraftManager.h"
#include "media/AQRecorder.h"
#include "media/SoundPlayerManager.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/PropertyList.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/Clock.h"
#include "pf/ui/Application.h"
#include "ui/AdScrollView.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"
#include "ui/ZVSimpleHUD.h"

namespace {

// Tip texts of the voice page, switched by recordButtonPressed and by reset.
constexpr const char* kTipIdle = "轻点话筒，开始录音";
constexpr const char* kTipRecording = "再次点击，上传录音";
// Tag by which progressView finds the ring among the subviews of recordView_.
constexpr int kRingTag = 1001;

// "pop_emotion.plist" gives the number of emoticons, "emotion.plist" the text of each number;
// both are read once.
struct EmoticonTexts {
    std::once_flag once;
    int count = 0;
    pf::Dictionary texts;
};

// call_once makes the two plists load only once. A missing or non-dictionary file leaves count at
// 0 or texts empty, and a count of 0 gives the emoticon page no pages at all.
EmoticonTexts& emoticons() {
    static EmoticonTexts e;
    std::call_once(e.once, [] {
        auto& bundle = pf::Bundle::main();
        if (auto path = bundle.pathForResource("pop_emotion", "plist"))
            if (auto root = pf::PropertyList::readFile(*path); root && root->asDictionary())
                e.count = int(root->asDictionary()->size());
        if (auto path = bundle.pathForResource("emotion", "plist"))
            if (auto root = pf::PropertyList::readFile(*path); root && root->asDictionary())
                e.texts = *root->asDictionary();
    });
    return e;
}

}  // namespace

CustomBoard::CustomBoard() = default;

CustomBoard::CustomBoard(const pf::Rect& frame) : pf::View(frame) {}

// Stops the timer and the recorder and turns the idle timer back on, so a board destroyed
// mid-recording leaves none of them running.
CustomBoard::~CustomBoard() {
    if (recordTimer_) recordTimer_->invalidate();
    if (recorder_ && recorder_->isRunning()) recorder_->stopRecording();
    if (isRecording_) pf::Application::sharedApplication().setIdleTimerDisabled(false);
}

// ---- Layout -------------------------------------------------------------------------------------------

int CustomBoard::emoticonCount() { return emoticons().count; }

std::string CustomBoard::emoticonText(int number) {
    // Looks the number up as a decimal string key, so 21 looks up "21".
    const pf::Value text = pf::Value(emoticons().texts)[std::to_string(number)];
    return text.stringValue();
}

pf::Rect CustomBoard::emoticonKeyFrame(int k) {
    // Seven columns on a 44-point pitch: k = 9 is column 2, row 1, which gives a 34 x 34 key at
    // (101.5, 68.5).
    const int column = k % 7, row = k / 7;
    return pf::Rect(13.5f + 44 * column, 24.5f + 44 * row, 34, 34);
}

void CustomBoard::didMoveToSuperview() { customInit(); }

void CustomBoard::customInit() {
    // recordView_ exists once the pages are built, so the pages are made only once however often
    // this runs.
    if (recordView_) return;
    auto background = pf::make<pf::ImageView>(bounds());
    background->setImage(CustomDir::imageWithFileName("input_background"));
    background->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(background);
    addRecordView();
    addEmojiView();
}

void CustomBoard::addRecordView() {
    auto& theme = themeManager();
    const pf::Rect b = bounds();
    // Starts folded, with zero height at the bottom edge; unfold animates it to the full bounds.
    recordView_ = pf::make<pf::View>(pf::Rect(0, b.size.height, b.size.width, 0));
    recordView_->setBackgroundColor(pf::Color::clear());
    recordView_->setAutoresizingMask(FlexibleHeight);
    recordView_->setClipsToBounds(true);
    // Centre of the board; every part of the voice page is placed relative to it.
    const float cx = b.size.width / 2, cy = b.size.height / 2;
    auto image = [&](const pf::Rect& frame, const char* name) {
        auto view = pf::make<pf::ImageView>(frame);
        view->setImage(CustomDir::imageWithFileName(name));
        view->setContentMode(pf::ContentMode::Center);
        recordView_->addSubview(view);
        return view;
    };
    image(pf::Rect(cx - 52, cy - 82, 105, 105), "home_audio_recordButton_background");
    // Ring with outer radius 42 and inner radius 37 and a clear track, so only the themed progress
    // arc shows.
    auto ring = JVRecordProgressView::initWithPosition(pf::Point(cx - 42, cy - 72), 42, 37, pf::Color::clear(),
                                                       theme.getColorDicWithKey("kPublicRecordRingColor"));
    ring->setTag(kRingTag);
    ring->setBackgroundColor(pf::Color::clear());
    recordView_->addSubview(ring);
    image(pf::Rect((b.size.width - 90) / 2, cy - 74, 90, 90), "home_audio_recordButton_volume");
    // Level bar whose height setVolume changes; setVolume also resets its width to 20 each time.
    volumeView_ = pf::make<pf::ImageView>(pf::Rect((b.size.width - 20) / 2, cy - 62, 20, 40));
    if (auto level = CustomDir::imageWithFileName("home_audio_recordButton_volumeControl"))
        volumeView_->setImage(level->resizable({3, 1, 9, 1}, pf::Image::ResizingMode::Stretch));
    recordView_->addSubview(volumeView_);
    image(pf::Rect(cx - 42, cy - 72, 85, 85), "home_audio_recordButton_microphoneLight");
    image(pf::Rect(cx - 42, cy - 72, 85, 85), "home_audio_recordButton_shell");
    auto label = [&](float y, const char* text) {
        auto l = pf::make<pf::Label>(pf::Rect(0, y, b.size.width, 21));
        l->setText(text);
        l->setTextColor(theme.getColorDicWithKey("kPublicRecordPageNotificationColor"));
        l->setFont(theme.getFontWithIdentifier("kPublicRecordPageNotificationSize"));
        l->setTextAlignment(pf::TextAlignment::Center);
        l->setBackgroundColor(pf::Color::clear());
        recordView_->addSubview(l);
        return l;
    };
    tipLabel_ = label(cy + 23, kTipIdle);
    // Countdown label, hidden until the recording passes kCountdownFrom.
    finishTime_ = label(cy + 54, "20");
    finishTime_->setHidden(true);
    microphoneButton_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    microphoneButton_->setFrame(pf::Rect(cx - 42, cy - 72, 85, 85));
    microphoneButton_->addTarget(pf::Action(self<CustomBoard>(), &CustomBoard::recordButtonPressed),
                                 pf::Control::TouchUpInside);
    recordView_->addSubview(microphoneButton_);
    addSubview(recordView_);
    // -50 gives the full 38-point bar as the idle look.
    setVolume(-50);
}

void CustomBoard::addEmojiView() {
    const pf::Rect b = bounds();
    emojiView_ = pf::make<pf::View>(pf::Rect(0, b.size.height, b.size.width, 0));
    emojiView_->setBackgroundColor(pf::Color::clear());
    emojiView_->setAutoresizingMask(FlexibleHeight);
    emojiView_->setClipsToBounds(true);
    const int n = emoticonCount();
    std::vector<pf::Ref<pf::View>> pages;
    auto me = self<CustomBoard>();
    // Each page is one board wide and placed at p times the width, side by side, for the scroll
    // view.
    for (int p = 0; p < pagesForEmoticons(n); ++p) {
        auto page = pf::make<pf::View>(pf::Rect(p * b.size.width, 0, b.size.width, 216));
        page->setBackgroundColor(pf::Color::clear());
        auto del = pf::Button::buttonWithType(pf::Button::Type::Custom);
        del->setFrame(pf::Rect(b.size.width - 47, 111.5f, 38, 35));
        del->setImage(CustomDir::imageWithFileName("button_emoticon_del"), pf::Control::StateNormal);
        del->addTarget(pf::Action(me, &CustomBoard::deleteChar), pf::Control::TouchUpInside);
        page->addSubview(del);
        // Stops at n on the last page, so 45 emoticons give pages of 20, 20 and 5 keys.
        for (int k = 0; k < kEmoticonsPerPage && p * kEmoticonsPerPage + k < n; ++k) {
            // Emoticon numbers start at 1, so key 0 on page 1 is number 21. The number names the
            // key's image and becomes the tag that didSelectAFace reads.
            const int m = p * kEmoticonsPerPage + k + 1;
            auto key = pf::Button::buttonWithType(pf::Button::Type::Custom);
            key->setFrame(emoticonKeyFrame(k));
            key->setImage(CustomDir::imageWithFileName("emoticon" + std::to_string(m)), pf::Control::StateNormal);
            key->setTag(m);
            key->addTarget(pf::Action(me, &CustomBoard::didSelectAFace), pf::Control::TouchUpInside);
            page->addSubview(key);
        }
        pages.push_back(page);
    }
    faceScrollView_ = AdScrollView::initWithFrame(pf::Rect(0, 0, b.size.width, 216), pages, true, false);
    if (auto control = faceScrollView_->pageControl()) {
        pf::Rect f = control->frame();
        // Moves the page dots to y 181, inside the 216-point page strip.
        f.origin.y = 181;
        control->setFrame(f);
    }
    emojiView_->addSubview(faceScrollView_);
    addSubview(emojiView_);
    // Applies a send-key request that was made before the page existed.
    if (needSendBtn_) setNeedSendBtn(true);
}

void CustomBoard::setNeedSendBtn(bool need) {
    needSendBtn_ = need;
    // Before the emoji page exists only the flag is kept; addEmojiView calls back here once it has
    // built the page.
    if (!emojiView_) return;
    if (!need) {
        if (sendBtn_) sendBtn_->removeFromSuperview();
        sendBtn_ = nullptr;
        return;
    }
    // Asking twice does not add a second key.
    if (sendBtn_) return;
    auto& theme = themeManager();
    const pf::Rect b = bounds();
    sendBtn_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    sendBtn_->setFrame(pf::Rect(b.size.width - 88, b.size.height - 52, 78, 42));
    sendBtn_->setTitle("发送", pf::Control::StateNormal);
    sendBtn_->titleLabel()->setFont(theme.getBoldFontWithIdentifier("kPublicEmoticonInputButtonTextSize"));
    sendBtn_->setTitleColor(theme.getColorDicWithKey("kPublicEmoticonInputButtonTextColor"), pf::Control::StateNormal);
    sendBtn_->setBackgroundImage(CustomDir::imageWithFileName("button_emoticon_send"), pf::Control::StateNormal);
    sendBtn_->setBackgroundImage(CustomDir::imageWithFileName("button_emoticon_send_highlighted"),
                                 pf::Control::StateHighlighted);
    sendBtn_->addTarget(pf::Action(self<CustomBoard>(), &CustomBoard::sendButton), pf::Control::TouchUpInside);
    emojiView_->addSubview(sendBtn_);
}

pf::Ref<JVRecordProgressView> CustomBoard::progressView() const {
    // Null before the pages are built, or when the tagged view is not a ring.
    return recordView_ ? std::dynamic_pointer_cast<JVRecordProgressView>(recordView_->viewWithTag(kRingTag)) : nullptr;
}

// ---- Pages --------------------------------------------------------------------------------------------

void CustomBoard::unfold(const pf::Ref<pf::View>& page) {
    const pf::Rect b = bounds();
    // The target frame uses the bounds as they are when the call is made.
    pf::View::animate(kFoldDuration, [page, b] { page->setFrame(pf::Rect(0, 0, b.size.width, b.size.height)); });
}

void CustomBoard::fold(const pf::Ref<pf::View>& page) {
    const pf::Rect b = bounds();
    pf::View::animate(kFoldDuration, [page, b] { page->setFrame(pf::Rect(0, b.size.height, b.size.width, 0)); });
}

void CustomBoard::displayRecordView() {
    // Builds the pages if needed, so these calls also work before the board is attached.
    customInit();
    fold(emojiView_);
    unfold(recordView_);
}

void CustomBoard::foldRecordView() {
    customInit();
    fold(recordView_);
}

void CustomBoard::displayEmojiView() {
    customInit();
    fold(recordView_);
    unfold(emojiView_);
}

void CustomBoard::foldEmojiView() {
    customInit();
    fold(emojiView_);
}

// ---- Recording ----------------------------------------------------------------------------------------

std::string CustomBoard::nextClipPath() const {
    // Without saving, every clip uses the same cache path and overwrites the one before it.
    if (!isSave_) {
        const std::string folder = ZVSandbox::libCachePath() + "/ImageCache";
        pf::FileManager::createDirectory(folder);
        return folder + "/record.amr";
    }
    // The second of the start names the clip; a clip of the same second gets a counter, so no
    // recording ever overwrites another one that a draft or the queue may still hold.
    const std::string folder = DraftManager::getSendingDraftFileDir();
    // The stem is whole seconds with no decimals; if stem S is taken, the clip becomes S-1.amr,
    // then S-2.amr and so on.
    const std::string stem = pf::format("%.f", pf::Clock::current().now().timeIntervalSince1970());
    std::string path = folder + "/" + stem + ".amr";
    for (int i = 1; pf::FileManager::exists(path); ++i) path = folder + "/" + stem + "-" + std::to_string(i) + ".amr";
    return path;
}

bool CustomBoard::startRecord() {
    if (!recorder_) recorder_ = std::make_unique<AQRecorder>();
    // Pauses any playback before the recorder starts, even when the start is then refused.
    SoundPlayerManager::sharedInstance()->pausePlay();
    if (recorder_->isRunning()) {
        ZVLogInfo("last recording haven't been stopped!");
        return false;
    }
    const std::string path = nextClipPath();
    if (!recorder_->startRecording(path)) {
        // Removes whatever the failed start may have left at the path; recordFile_ keeps its
        // previous value.
        pf::FileManager::remove(path);
        return false;
    }
    recordFile_ = path;
    return true;
}

void CustomBoard::recordButtonPressed() {
    auto& app = pf::Application::sharedApplication();
    if (!isRecording_) {
        finishTime_->setHidden(true);
        // Clears the last interval and the ring before a new attempt.
        clickInterval_ = 0;
        if (auto ring = progressView()) ring->setProgress(0);
        startDate_ = pf::Clock::current().now();
        if (!startRecord()) {
            // No input to record from: the page stays idle and says so.
            ZVSimpleHUD::showWithTitle("录音失败", "");
            return;
        }
        // Replaces any leftover timer; lifetime_ also takes the new one.
        stopTimer();
        recordTimer_ = pf::Timer::scheduled(kTick, true, [this](pf::Timer&) { updateCircularProgress(); });
        lifetime_.add(recordTimer_);
        // Keeps the screen awake during recording; the stop tap, reset and the destructor turn
        // this off again.
        app.setIdleTimerDisabled(true);
        if (auto d = delegate()) d->startCustomRecord();
        // Set only after a successful start, so after a failed start the next tap is another
        // start.
        isRecording_ = true;
        tipLabel_->setText(kTipRecording);
        return;
    }
    tipLabel_->setText(kTipIdle);
    stopTimer();
    // Wall time between the two taps, kept separate from the recorder's own duration.
    clickInterval_ = pf::Clock::current().now().timeIntervalSince(startDate_);
    ZVLogInfo("_clickInterval  %f", clickInterval_);
    app.setIdleTimerDisabled(false);
    // stopRecord must run before the delegate call: it may delete a short clip and clear
    // recordFile_, and then the delegate gets nullopt.
    stopRecord();
    isRecording_ = false;
    if (auto d = delegate()) d->stopCustomRecord(recordFile_, recorder_ ? recorder_->recordedSeconds() : 0.0);
}

void CustomBoard::updateCircularProgress() {
    // Stops the timer once recording has ended or when there is no recorder.
    if (!isRecording_ || !recorder_) return stopTimer();
    const double t = recorder_->recordedSeconds();
    // Counts down from 20: at t = 75.3 the label shows 14.
    if (t > kCountdownFrom && t <= kLimitSeconds) {
        finishTime_->setHidden(false);
        finishTime_->setText(std::to_string(int(kLimitSeconds - t)));
    }
    // Within 91 s the ring shows the share of the limit already used: t = 45.5 fills half of it.
    if (t / kStopAfter <= 1) {
        if (auto ring = progressView()) ring->setProgress(float(t / kStopAfter));
        setVolume(recorder_->currentPower());
        return;
    }
    // Past 91 s the board stops the recording on its own.
    ZVLogInfo("录音不能超过90秒");
    stopTimer();
    stopRecord();
    isRecording_ = false;
    // The delegate hears of this automatic stop only when the kept duration is at least one
    // second.
    if (duration_ >= 1.0) {
        pf::Application::sharedApplication().setIdleTimerDisabled(false);
        if (auto d = delegate()) d->stopCustomRecord(recordFile_, t);
    }
}

void CustomBoard::stopRecord() {
    if (!recorder_) return;
    // A recorder that is not running has nothing to stop, so duration_ and recordFile_ stay as
    // they were.
    if (!recorder_->isRunning()) {
        ZVLogInfo("录音太短");
        return;
    }
    recorder_->stopRecording();
    duration_ = recorder_->recordedSeconds();
    // Clips of 2 s or less are refused: both 1.8 s and exactly 2.0 s delete the file and clear
    // recordFile_.
    if (duration_ <= kMinimumClipSeconds) {
        ZVLogInfo("你点得太快了");
        ZVSimpleHUD::showWithTitle("录音失败", "说话时间太短");
        if (recordFile_ && pf::FileManager::exists(*recordFile_)) pf::FileManager::remove(*recordFile_);
        recordFile_.reset();
    } else {
        ZVLogInfo("完成录音");
    }
}

void CustomBoard::stopTimer() {
    if (recordTimer_) recordTimer_->invalidate();
    recordTimer_ = nullptr;
}

void CustomBoard::setVolume(float level) {
    if (!volumeView_) return;
    // Magnitude over 50, capped at 1: -50 gives a 38-point bar, -25 gives 19 and 0 gives 0.
    const float r = std::fabs(level) / 50;
    pf::Rect f = volumeView_->frame();
    f.size.height = r < 1 ? 38 * r : 38;
    f.size.width = 20;
    volumeView_->setFrame(f);
}

void CustomBoard::reset() {
    // Stops the recorder directly rather than through stopRecord, so there is no length check, no
    // HUD and no delegate call.
    if (recorder_ && recorder_->isRunning()) recorder_->stopRecording();
    if (isRecording_) pf::Application::sharedApplication().setIdleTimerDisabled(false);
    recordFile_.reset();
    if (tipLabel_) tipLabel_->setText(kTipIdle);
    if (auto ring = progressView()) ring->setProgress(0);
    stopTimer();
    isRecording_ = false;
    clickInterval_ = 0;
    setVolume(-50);
    if (finishTime_) finishTime_->setHidden(true);
}

// ---- Emoticon keys ------------------------------------------------------------------------------------

void CustomBoard::didSelectAFace(pf::Ref<pf::Object> sender) {
    // The key's tag is the emoticon number that addEmojiView set.
    auto key = pf::cast<pf::View>(sender);
    if (!key) return;
    if (auto d = delegate()) d->emojiPressed(emoticonText(int(key->tag())));
}

void CustomBoard::deleteChar(pf::Ref<pf::Object>) {
    if (auto d = delegate()) d->deleteChar();
}

void CustomBoard::sendButton(pf::Ref<pf::Object>) {
    if (auto d = delegate()) d->sendBtnPressed();
}
