// The input board that takes the keyboard's place under a text view, with two pages shown one
// at a time: a voice page that records an AMR clip (tap the microphone to start, tap again to
// stop; a progress ring over 91 s, a level bar, a countdown of the last 20 s, a hard stop after
// 91 s) and an emoticon page with paged grids of 20 keys, a delete key and, on request, a send
// key. It never edits text: everything goes to its delegate. Used by the write screen (clips
// kept in the send cache) and by the private-message conversation (with the send key).
//
//   auto board = pf::make<CustomBoard>(pf::Rect(0, 0, 320, 216));
//   board->setDelegate(self<MyScreen>());     // a CustomBoardDelegate
//   board->setNeedSaveFile(true);
//   board->displayEmojiView();
//
// One voice rule for every user of the board: a clip is delivered only when longer than
// kMinimumClipSeconds; a shorter one is deleted and "录音失败" / "说话时间太短" shown. A recorder that
// cannot start shows "录音失败" and leaves the page idle. Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compose/input/JVRecordProgressView.h"
#include "pf/runtime/Lifetime.h"
#include "pf/runtime/Timer.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/View.h"
#include "ui/ScreenServices.h"

class AQRecorder;
class AdScrollView;

class CustomBoardDelegate {
public:
    virtual ~CustomBoardDelegate() = default;
    virtual void startCustomRecord() {}
    // path: the clip, or none when the recording was refused as too short.
    virtual void stopCustomRecord(const std::optional<std::string>& path, double duration) {}
    virtual void emojiPressed(const std::string& text) = 0;
    virtual void deleteChar() = 0;
    virtual void sendBtnPressed() {}
};

class CustomBoard : public pf::View, protected ScreenServices {
public:
    static constexpr double kTick = 0.1;
    static constexpr double kMinimumClipSeconds = 2.0;  // a clip must be longer than this
    static constexpr double kCountdownFrom = 70.0;
    static constexpr double kLimitSeconds = 90.0;
    static constexpr double kStopAfter = 91.0;
    static constexpr int kEmoticonsPerPage = 20;
    static constexpr double kFoldDuration = 0.5;

    CustomBoard();
    explicit CustomBoard(const pf::Rect& frame);
    ~CustomBoard() override;

    std::shared_ptr<CustomBoardDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<CustomBoardDelegate> delegate) { delegate_ = std::move(delegate); }
    void setNeedSaveFile(bool save) { isSave_ = save; }
    bool needSaveFile() const { return isSave_; }
    void setNeedSendBtn(bool need);
    bool needSendBtn() const { return needSendBtn_; }

    void displayRecordView();
    void foldRecordView();
    void displayEmojiView();
    void foldEmojiView();
    // Ends a recording without telling the delegate and returns the voice page to its first state.
    void reset();
    // Level in dB (0 loudest): the bar is 38 x |level| / 50 high, 38 at most.
    void setVolume(float level);

    // ---- Actions ----------------------------------------------------------------------------
    void recordButtonPressed();
    void updateCircularProgress();
    void didSelectAFace(pf::Ref<pf::Object> sender);
    void deleteChar(pf::Ref<pf::Object> sender);
    void sendButton(pf::Ref<pf::Object> sender);

    // Pages of n emoticons, 20 a page.
    static int pagesForEmoticons(int count) {
        return count > 0 ? (count + kEmoticonsPerPage - 1) / kEmoticonsPerPage : 0;
    }
    // The frame of key k (0-19) on its page: seven columns, three rows.
    static pf::Rect emoticonKeyFrame(int k);
    // The text of emoticon number m (from 1) of "emotion.plist"; "" when it has none.
    static std::string emoticonText(int number);
    static int emoticonCount();

    bool isRecording() const { return isRecording_; }
    double duration() const { return duration_; }
    double clickInterval() const { return clickInterval_; }
    const std::optional<std::string>& recordFile() const { return recordFile_; }
    AQRecorder* recorder() const { return recorder_.get(); }
    const pf::Ref<pf::View>& recordView() const { return recordView_; }
    const pf::Ref<pf::View>& emojiView() const { return emojiView_; }
    const pf::Ref<AdScrollView>& faceScrollView() const { return faceScrollView_; }
    const pf::Ref<pf::ImageView>& volumeView() const { return volumeView_; }
    const pf::Ref<pf::Label>& tipLabel() const { return tipLabel_; }
    const pf::Ref<pf::Label>& finishTime() const { return finishTime_; }
    const pf::Ref<pf::Button>& sendBtn() const { return sendBtn_; }
    const pf::Ref<pf::Button>& microphoneButton() const { return microphoneButton_; }
    pf::Ref<JVRecordProgressView> progressView() const;

    void didMoveToSuperview() override;

private:
    void customInit();
    void addRecordView();
    void addEmojiView();
    bool startRecord();
    void stopRecord();
    void stopTimer();
    void unfold(const pf::Ref<pf::View>& page);
    void fold(const pf::Ref<pf::View>& page);
    std::string nextClipPath() const;

    bool isRecording_ = false;
    pf::Ref<pf::Timer> recordTimer_;
    pf::Date startDate_;
    std::optional<std::string> recordFile_;
    double duration_ = 0;
    bool isSave_ = false;
    bool needSendBtn_ = false;
    std::weak_ptr<CustomBoardDelegate> delegate_;
    double clickInterval_ = 0;
    pf::Ref<pf::View> recordView_;
    pf::Ref<pf::View> emojiView_;
    pf::Ref<AdScrollView> faceScrollView_;
    pf::Ref<pf::ImageView> volumeView_;
    pf::Ref<pf::Label> tipLabel_;
    pf::Ref<pf::Label> finishTime_;
    pf::Ref<pf::Button> sendBtn_;
    pf::Ref<pf::Button> microphoneButton_;
    std::unique_ptr<AQRecorder> recorder_;
    pf::Lifetime lifetime_;  // last: the progress timer stops first
};
