/*
 * Shows the header of a live broadcast: the picture, a cover button over it, and a bottom strip
 * with the time and state text and a reminder checkbox. generatorViewWithLiveClass reduces a
 * LiveInfoSummary (its first live item) or a LiveInfoBlock to live_ and a state number, then sets
 * the strip, picture and play icon for that state. Taps on the cover button go to the delegate:
 * states 1, 2 and 4 play, and state 0 asks to set the reminder or, when hasAlarm_ is already set,
 * confirms its removal through an alert first. The shown code only reads hasAlarm_ and asks the
 * delegate for any change.
 */
#include "timeline/widgets/LiveHeadView.h"

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "model/LiveInfoBlock.h"
#include "model/LiveInfoSummary.h"
#include "model/LiveItem.h"
#include "timeline/TimelineTheme.h"

namespace {

struct LiveFacts {
    std::string imageUrl, timeLabel;
};

// After customInitData, live_ holds a LiveItem or a LiveInfoBlock. Any other object yields an
// empty URL and time label.
LiveFacts factsOf(const pf::Ref<pf::Object>& live) {
    if (auto item = pf::cast<LiveItem>(live)) return {item->imageUrl(), item->timeLabel()};
    if (auto block = pf::cast<LiveInfoBlock>(live)) return {block->imageUrl(), block->timeLabel()};
    return {};
}

}  // namespace

LiveHeadView::LiveHeadView() : LiveHeadView(pf::Rect()) {}

LiveHeadView::LiveHeadView(const pf::Rect& frame) : pf::View(frame) { customInit(); }

void LiveHeadView::customInit() {
    // Frames come from the bounds at construction. With the default constructor these are zero, so
    // widths such as sw - 156 start negative until layoutSubviews and generatorViewWithLiveClass
    // set them again.
    const float w = bounds().size.width, h = bounds().size.height;
    headImageView_ = pf::make<pf::ImageView>(bounds());
    headImageView_->setBackgroundColor(TimelineTheme::color("kPublicMainBgColor"));
    headImageView_->setContentMode(pf::ContentMode::ScaleAspectFill);
    headImageView_->setClipsToBounds(true);
    addSubview(headImageView_);
    coverBtn_ = pf::make<pf::Button>(bounds());
    stateView_ = pf::make<pf::View>(pf::Rect(0, h - kStripHeight, w, kStripHeight));
    stateView_->setBackgroundColor(pf::Color::clear());
    stateView_->setAutoresizingMask(FlexibleTopMargin);
    addSubview(stateView_);
    const float sw = stateView_->bounds().size.width, sh = stateView_->bounds().size.height;
    stateBg_ = pf::make<pf::ImageView>(stateView_->bounds());
    stateBg_->setImage(TimelineTheme::stretchable("bg_live_title", {0, 200, 0, 0}));
    stateView_->addSubview(stateBg_);
    stateLabel_ = pf::make<pf::Label>(pf::Rect(79, 0, sw - 156, kStripHeight));
    stateLabel_->setBackgroundColor(pf::Color::clear());
    stateLabel_->setFont(TimelineTheme::font("kTimelineLiveTimeSize"));
    TimelineTheme::colorLabel(*stateLabel_, "kTimelineLiveTimeColor");
    stateView_->addSubview(stateLabel_);
    // Added after the strip, so the cover button lies over both the picture and the strip and
    // receives the taps there.
    addSubview(coverBtn_);
    remindBtn_ = pf::make<pf::Button>(pf::Rect(sw - 72, 0, 62, sh));
    remindBtn_->setImage(TimelineTheme::image("form_checkbox.png"), pf::Control::StateNormal);
    remindBtn_->setImage(TimelineTheme::image("form_checkbox_checked.png"), pf::Control::StateSelected);
    remindBtn_->setContentHorizontalAlignment(pf::Control::HorizontalAlignment::Left);
    // Shows the reminder; taps go to the block.
    remindBtn_->setUserInteractionEnabled(false);
    stateView_->addSubview(remindBtn_);
    remindLabel_ = pf::make<pf::Label>(pf::Rect(sw - 43, 0, 38, sh));
    remindLabel_->setFont(TimelineTheme::font("kTimelineLiveRemindSize"));
    TimelineTheme::colorLabel(*remindLabel_, "kTimelineLiveRemindColor");
    remindLabel_->setBackgroundColor(pf::Color::clear());
    remindLabel_->setText("提醒我");
    stateView_->addSubview(remindLabel_);
}

void LiveHeadView::didMoveToSuperview() {
    // Wires the tap action only on the first move into a superview; wired_ keeps later moves from
    // adding the target again.
    if (wired_ || !superview()) return;
    wired_ = true;
    coverBtn_->addTarget(pf::Action(self<LiveHeadView>(), &LiveHeadView::coverBtnPressed), pf::Control::TouchUpInside);
}

// Recomputes only the frames that track the size. The state label's frame is left to
// generatorViewWithLiveClass, which sizes it by state.
void LiveHeadView::layoutSubviews() {
    const float w = bounds().size.width, h = bounds().size.height;
    headImageView_->setFrame(bounds());
    coverBtn_->setFrame(bounds());
    stateView_->setFrame(pf::Rect(0, h - kStripHeight, w, kStripHeight));
    stateBg_->setFrame(stateView_->bounds());
    const float sw = stateView_->bounds().size.width, sh = stateView_->bounds().size.height;
    remindBtn_->setFrame(pf::Rect(sw - 67, 0, 62, sh));
    remindLabel_->setFrame(pf::Rect(sw - 43, 0, 38, sh));
}

void LiveHeadView::customInitData(const pf::Ref<pf::Object>& liveClass) {
    // Reset first, so empty or unknown input leaves no live_ and a state of -1, which the tap
    // handler ignores.
    live_ = nullptr;
    liveState_ = -1;
    if (auto summary = pf::cast<LiveInfoSummary>(liveClass)) {
        if (!summary->liveItems() || summary->liveItems()->empty()) {
            ZVLogAlert("LiveInfoSummary liveItems count = 0");
            return;
        }
        auto item = summary->liveItems()->front();
        live_ = item;
        // A null front item leaves live_ null and the state at -1.
        if (item) liveState_ = item->getCurrentLiveState();
    } else if (auto block = pf::cast<LiveInfoBlock>(liveClass)) {
        live_ = block;
        liveState_ = block->getCurrentLiveState();
    }
}

void LiveHeadView::generatorViewWithLiveClass(const pf::Ref<pf::Object>& liveClass) {
    customInitData(liveClass);
    // Without a live object the view keeps whatever the previous configuration showed.
    if (!live_) return;
    const LiveFacts facts = factsOf(live_);
    const float sw = stateView_->bounds().size.width;
    stateLabel_->setText(facts.timeLabel);
    // These are the defaults for every state, undone below where a state differs, so a reused view
    // drops the look of its previous live.
    setUserInteractionEnabled(true);
    remindBtn_->setHidden(true);
    remindLabel_->setHidden(true);
    coverBtn_->setImageEdgeInsets({-24, -24, 6, -24});
    stateLabel_->setFrame(pf::Rect(79, 0, sw - 79, kStripHeight));
    const pf::Size pictureSize = headImageView_->frame().size;
    switch (liveState_) {
        case 0: {
            // Narrowed to leave room for the reminder; with a strip 320 wide, the label runs 164
            // points from x 79.
            stateLabel_->setFrame(pf::Rect(79, 0, sw - 156, kStripHeight));
            remindBtn_->setHidden(false);
            remindLabel_->setHidden(false);
            remindBtn_->setSelected(hasAlarm_);
            coverBtn_->setImage(nullptr, pf::Control::StateNormal);
            auto placeholder = TimelineTheme::placeholderOfSize(pictureSize);
            TimelineTheme::showPicture(headImageView_, facts.imageUrl, pictureSize, placeholder);
            break;
        }
        case 1:
        case 2:
        case 4: {
            // The state text is appended to the time label already set above.
            const char* state = liveState_ == 1 ? " 即将开始" : liveState_ == 2 ? "火热进行中" : "录像已更新";
            stateLabel_->setText(facts.timeLabel + state);
            coverBtn_->setImage(TimelineTheme::image("button_videoPlay"), pf::Control::StateNormal);
            auto placeholder = TimelineTheme::image("photo_default_bg");
            TimelineTheme::showUnresizedPicture(headImageView_, facts.imageUrl, placeholder);
            break;
        }
        default: {
            // Any other state turns off touches for the whole view, so the cover button does
            // nothing.
            setUserInteractionEnabled(false);
            stateLabel_->setText("已结束");
            coverBtn_->setImage(nullptr, pf::Control::StateNormal);
            auto placeholder = TimelineTheme::placeholderOfSize(pictureSize);
            TimelineTheme::showUnresizedPicture(headImageView_, facts.imageUrl, placeholder);
            break;
        }
    }
}

void LiveHeadView::coverBtnPressed() { realStatePressed(); }

void LiveHeadView::realStatePressed() {
    auto d = delegate();
    switch (liveState_) {
        case 1:
        case 2:
        case 4:
            if (d) d->playLive();
            break;
        case 0:
            // Without a reminder, one tap asks for it. Removing one goes through the alert, whose
            // choice arrives in alertViewClickedButtonAtIndex.
            if (!hasAlarm_) {
                if (d) d->setAlarm(true);
            } else {
                auto alert = pf::make<pf::AlertView>("", "删除这条直播的提醒？",
                                                     pf::Weak<pf::AlertViewDelegate>(self<LiveHeadView>()), "取消",
                                                     std::vector<std::string>{"删除"});
                alert->show();
            }
            break;
        default: break;
    }
}

void LiveHeadView::alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) {
    // Any non-cancel button toggles against hasAlarm_ as it is at click time, which after this
    // confirmation means asking for false.
    if (index == alert.cancelButtonIndex()) return;
    if (auto d = delegate()) d->setAlarm(!hasAlarm_);
}
