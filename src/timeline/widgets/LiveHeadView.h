// The picture block of a live broadcast: the cover filling the block, a strip along its bottom
// with the time and a state text, a reminder check box before the broadcast starts and a play
// symbol while there is something to watch. The whole block is one tap target, turned into
// "play" or "set / clear the reminder" for the delegate by the live state (0 not started, 1
// starting within 300 s, 2 live, 3 ended, 4 recording). The header never changes the reminder
// flag itself: the host sets hasAlarm and fills it again.
//
//   head->setHasAlarm(summary->isSubscribed());
//   head->generatorViewWithLiveClass(summary);   // a LiveInfoSummary or a LiveInfoBlock
//   head->setDelegate(self<MyCell>());
#pragma once

#include <cstdint>

#include "pf/ui/AlertView.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/View.h"

class LiveHeadViewDelegate {
public:
    virtual ~LiveHeadViewDelegate() = default;
    virtual void playLive() = 0;
    virtual void setAlarm(bool on) = 0;
    virtual void requestNewData() {}
    virtual void liveEnd() {}
};

class LiveHeadView : public pf::View, public pf::AlertViewDelegate {
public:
    static constexpr float kStripHeight = 35;

    LiveHeadView();
    explicit LiveHeadView(const pf::Rect& frame);

    pf::Ref<LiveHeadViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(pf::Weak<LiveHeadViewDelegate> d) { delegate_ = std::move(d); }
    bool hasAlarm() const { return hasAlarm_; }
    void setHasAlarm(bool on) { hasAlarm_ = on; }
    // The state of the live object held; -1 without one.
    int32_t liveState() const { return liveState_; }
    const pf::Ref<pf::Object>& liveObject() const { return live_; }

    const pf::Ref<pf::Button>& coverBtn() const { return coverBtn_; }
    const pf::Ref<pf::ImageView>& headImageView() const { return headImageView_; }
    const pf::Ref<pf::View>& stateView() const { return stateView_; }
    const pf::Ref<pf::ImageView>& stateBg() const { return stateBg_; }
    const pf::Ref<pf::Button>& remindBtn() const { return remindBtn_; }
    const pf::Ref<pf::Label>& remindLabel() const { return remindLabel_; }
    const pf::Ref<pf::Label>& stateLabel() const { return stateLabel_; }

    // Takes the first live item of a LiveInfoSummary, or a LiveInfoBlock, and its state.
    void customInitData(const pf::Ref<pf::Object>& liveClass);
    void generatorViewWithLiveClass(const pf::Ref<pf::Object>& liveClass);
    void coverBtnPressed();
    void realStatePressed();

    void alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) override;
    void layoutSubviews() override;
    void didMoveToSuperview() override;

private:
    void customInit();

    pf::Ref<pf::Button> coverBtn_;
    pf::Ref<pf::ImageView> headImageView_;
    pf::Ref<pf::View> stateView_;
    pf::Ref<pf::ImageView> stateBg_;
    pf::Ref<pf::Button> remindBtn_;
    pf::Ref<pf::Label> remindLabel_;
    pf::Ref<pf::Label> stateLabel_;
    pf::Weak<LiveHeadViewDelegate> delegate_;
    bool hasAlarm_ = false;
    bool wired_ = false;
    pf::Ref<pf::Object> live_;
    int32_t liveState_ = -1;
};
