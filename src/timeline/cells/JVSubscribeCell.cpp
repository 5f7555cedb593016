/*
 * Builds the subscription row in code and drives its subscribe button. A constructor lays out
 * every view for a 50- or 52-point row. setCellType must come next, once the cell is held by a
 * Ref: it binds the tap actions and removes the views the chosen layout does not use.
 * subsButtonClick holds one subscribe or unsubscribe task at a time behind a progress HUD. finish
 * then updates the source's flag and count and the subtitle, and posts the state-change
 * notification with the list's owner as its object. Type-4 rows listen to that notification and
 * apply changes posted from other owners.
 */
#include "timeline/cells/JVSubscribeCell.h"

#include "Quantaflow/JovaStatManager.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/DataEngine.h"
#include "model/ModelNotifications.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/NotificationCenter.h"
#include "timeline/lists/TimelineCellActions.h"
#include "ui/JVUI.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"

namespace {

// Labels start with a clear background so the content view's pattern colour is not covered.
pf::Ref<pf::Label> makeLabel(const pf::Rect& frame) {
    auto label = pf::make<pf::Label>(frame);
    label->setBackgroundColor(pf::Color::clear());
    return label;
}

}  // namespace

// ---- Layout -------------------------------------------------------------------------------------------

JVSubscribeCell::JVSubscribeCell() : JVSubscribeCellView() { buildLayout(kSourceHeight); }

// A subject row uses the subject reuse identifier and height 52; otherwise the base identifier and
// height 50.
JVSubscribeCell::JVSubscribeCell(bool subjectRow)
    : JVSubscribeCellView(subjectRow ? kSubjectReuseIdentifier : kReuseIdentifier) {
    buildLayout(subjectRow ? kSubjectHeight : kSourceHeight);
}

pf::Ref<JVSubscribeCell> JVSubscribeCell::subjectCell() { return pf::make<JVSubscribeCell>(true); }

// The row's layout (the phone's "cell_source" and "cell_subject"), 320 wide.
void JVSubscribeCell::buildLayout(float h) {
    // Every vertical position below comes from h. Example: with h 50 the icon is at y 8, the title
    // at 7 and the subtitle at 27; with h 52 they are at 9, 8 and 28.
    setFrame(pf::Rect(0, 0, 320, h));
    auto content = contentView();
    fakeCellButton_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    fakeCellButton_->setFrame(pf::Rect(0, 0, 320, h));
    leftPartButton_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    leftPartButton_->setFrame(pf::Rect(0, 0, 220, h));
    cellIconView_ = pf::make<pf::ImageView>(pf::Rect(12, (h - 34) / 2, 34, 34));
    cellTitle_ = makeLabel(pf::Rect(56, h / 2 - 18, 160, 18));
    cellSubTitle_ = makeLabel(pf::Rect(56, h / 2 + 2, 160, 14));
    fakeheadImageButton_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    fakeheadImageButton_->setFrame(pf::Rect(0, 0, 216, h));
    cellRightTitle_ = makeLabel(pf::Rect(230, h / 2 - 18, 80, 18));
    staticLabelRight_ = makeLabel(pf::Rect(230, h / 2 + 2, 80, 14));
    // The status label ends at x 286, leaving room for the arrow that starts at 292.
    subsStatusLabel_ = makeLabel(pf::Rect(196, (h - 16) / 2, 90, 16));
    subsStatusLabel_->setTextAlignment(pf::TextAlignment::Right);
    subSubjectArrow_ = pf::make<pf::ImageView>(pf::Rect(292, (h - 12) / 2, 16, 12));
    subsButton_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    subsButton_->setFrame(pf::Rect(246, (h - 28) / 2, 64, 28));
    subsButton_->titleLabel()->setFont(pf::Font::systemFont(14));
    // Views are added in list order, so later ones lie above earlier ones. The head button (width
    // 216) covers nearly all of the left button (width 220), so taps there reach leftIconClick
    // unless the head button's interaction is turned off.
    for (const auto& v : std::vector<pf::Ref<pf::View>>{
             fakeCellButton_, leftPartButton_, cellIconView_, cellTitle_, cellSubTitle_, fakeheadImageButton_,
             cellRightTitle_, staticLabelRight_, subsStatusLabel_, subSubjectArrow_, subsButton_})
        content->addSubview(v);
    // awakeFromNib is called here at the end, after every label it themes exists.
    awakeFromNib();
}

void JVSubscribeCell::awakeFromNib() {
    ColorIdentifier::customInitLabelWithColorId(*cellTitle_, "kPublicContactsNameTextColor");
    cellTitle_->setFont(themeManager().getFontWithIdentifier("kPublicContactsNameTextSize"));
    ColorIdentifier::customInitLabelWithColorId(*cellSubTitle_, "kPublicContactsTelTextColor");
    cellSubTitle_->setFont(themeManager().getFontWithIdentifier("kPublicContactsTelTextSize"));
    ColorIdentifier::customInitLabelWithColorId(*cellRightTitle_, "kSubHeatThemeListHeatColor");
    cellRightTitle_->setFont(themeManager().getFontWithIdentifier("kSubHeatThemeListHeatNumSize"));
    ColorIdentifier::customInitLabelWithColorId(*staticLabelRight_, "kSubHeatThemeListHeatNumColor");
    staticLabelRight_->setFont(themeManager().getFontWithIdentifier("kSubHeatThemeListHeatSize"));
    ColorIdentifier::customInitLabelWithColorId(*subsStatusLabel_, "kSubThemeListSourceNumColor");
    subsStatusLabel_->setFont(themeManager().getFontWithIdentifier("kSubThemeListSourceNumSize"));
    // Only the highlighted state gets the highlight image; the normal state keeps no background
    // image.
    fakeCellButton_->setBackgroundImage(JVUI::buttonHighlightImage(), pf::Control::StateHighlighted);
    leftPartButton_->setBackgroundImage(JVUI::buttonHighlightImage(), pf::Control::StateHighlighted);
    cellIconView_->setUserInteractionEnabled(false);
}

void JVSubscribeCell::setCellType(int32_t type) {
    JVSubscribeCellView::setCellType(type);
    auto& theme = themeManager();
    // The actions are bound once the cell has its own Ref (made through the registry or make).
    auto me = std::static_pointer_cast<JVSubscribeCell>(shared_from_this());
    fakeCellButton_->addTarget(pf::Action(me, &JVSubscribeCell::cellClicked), pf::Control::TouchUpInside);
    leftPartButton_->addTarget(pf::Action(me, &JVSubscribeCell::cellClicked), pf::Control::TouchUpInside);
    fakeheadImageButton_->addTarget(pf::Action(me, &JVSubscribeCell::leftIconClick), pf::Control::TouchUpInside);
    subsButton_->addTarget(pf::Action(me, &JVSubscribeCell::subsButtonClick), pf::Control::TouchUpInside);
    // Types 0 to 2 are subject rows and take the subject background; types 3 to 5 take the source
    // background. Without the image the content view keeps its colour.
    const bool subjectRow = type <= 2;
    auto pattern = theme.themedImageNamed(subjectRow ? "sub_tablecellBg_104px" : "source_cell_bg");
    if (pattern) contentView()->setBackgroundColor(pf::Color::patternWithImage(pattern));
    auto out = [](const pf::Ref<pf::View>& v) { v->removeFromSuperview(); };
    // Each case removes the views its layout does not use from the superview. The members still
    // refer to them, so later setters write to detached views.
    switch (type) {
        case 0:
        case 2: {
            subSubjectArrow_->setImage(theme.themedImageNamed("sub_themeArrow_Down"));
            for (auto v : {pf::Ref<pf::View>(staticLabelRight_), pf::Ref<pf::View>(cellRightTitle_),
                           pf::Ref<pf::View>(subsButton_)})
                out(v);
            if (type == 2) out(subsStatusLabel_);
            if (type == 0) {
                // The heat line: a new label 12 points under the title, as wide and high as it.
                cellSubTitle_->removeFromSuperview();
                auto f = cellTitle_->frame();
                // Example: in a 52-point row the title is at y 8. The heat line goes to 25 and the
                // title moves up to 3, leaving 22 points between their tops.
                cellSubTitle_ = makeLabel(pf::Rect(f.origin.x, f.origin.y + 12 + 5, f.size.width, f.size.height));
                ColorIdentifier::customInitLabelWithColorId(*cellSubTitle_, "kSubThemeListHeatColor");
                cellSubTitle_->setFont(theme.getFontWithIdentifier("kSubThemeListHeatSize"));
                contentView()->addSubview(cellSubTitle_);
                ColorIdentifier::customInitLabelWithColorId(*cellTitle_, "kSubThemeListTitleColor");
                cellTitle_->setFont(theme.getFontWithIdentifier("kSubThemeListTitleSize"));
                cellTitle_->setFrame(f.offsetBy(0, -5));
            }
            break;
        }
        case 1:
            out(subsStatusLabel_);
            out(subsButton_);
            // With the head button turned off, its area falls through to leftPartButton_ and the
            // row tap. The title widens from 160 to 180 into the space the removed status label
            // leaves.
            fakeheadImageButton_->setUserInteractionEnabled(false);
            cellTitle_->setFrame(pf::Rect(cellTitle_->frame().origin, pf::Size(180, cellTitle_->frame().size.height)));
            break;
        case 3:
        case 4:
            out(staticLabelRight_);
            out(cellRightTitle_);
            out(subsStatusLabel_);
            out(subSubjectArrow_);
            // The whole-row button stops taking touches, so source rows answer only to the left
            // buttons and subsButton_.
            fakeCellButton_->setUserInteractionEnabled(false);
            cellTitle_->setFont(pf::Font::systemFont(16));
            if (type == 4) {
                for (auto v : {pf::Ref<pf::View>(cellIconView_), pf::Ref<pf::View>(cellTitle_),
                               pf::Ref<pf::View>(cellSubTitle_)})
                    v->setFrame(v->frame().offsetBy(-10, 0));
                // Clearing first drops any earlier registration, so setting type 4 again leaves
                // one observer.
                observer_.clear();
                observer_.observe(pf::Action(me, &JVSubscribeCell::sourceSubscribed),
                                  kNotificationSourceSubsStateChange);
            }
            break;
        case 5:
            for (auto v : {pf::Ref<pf::View>(subsButton_), pf::Ref<pf::View>(staticLabelRight_),
                           pf::Ref<pf::View>(cellRightTitle_), pf::Ref<pf::View>(subsStatusLabel_),
                           pf::Ref<pf::View>(subSubjectArrow_)})
                out(v);
            fakeCellButton_->setUserInteractionEnabled(false);
            cellTitle_->setFont(pf::Font::systemFont(16));
            break;
        default: break;
    }
}

void JVSubscribeCell::setSourceSubscribe(bool subscribed) {
    JVSubscribeCellView::setSourceSubscribe(subscribed);
    // Only source rows (types 3 and 4) restyle the button; other types stop after the base call.
    if (cellType() != 3 && cellType() != 4) return;
    auto& theme = themeManager();
    // The caps keep 4 points at each horizontal end of the button images unstretched while the
    // middle stretches.
    const pf::EdgeInsets caps{0, 4, 0, 4};
    auto image = [&](const char* name) {
        auto i = theme.themedImageNamed(name);
        return i ? i->resizable(caps, pf::Image::ResizingMode::Stretch) : nullptr;
    };
    subsButton_->setTitleColor(pf::Color::white(), pf::Control::StateNormal);
    subsButton_->setTitle(std::string(subscribed ? "已订阅" : "订阅"), pf::Control::StateNormal);
    subsButton_->setBackgroundImage(image(subscribed ? "button_vice" : "button"), pf::Control::StateNormal);
    subsButton_->setBackgroundImage(image(subscribed ? "button_vice_highlighted" : "button_highlighted"),
                                    pf::Control::StateHighlighted);
    // The grey title colour replaces the white set above, but only in the subscribed state.
    if (subscribed) subsButton_->setTitleColor(pf::Color(0.35f, 0.4f, 0.45f, 1), pf::Control::StateNormal);
}

// ---- Actions ------------------------------------------------------------------------------------------

void JVSubscribeCell::drop() {
    // With no task pending this does nothing. Otherwise it cancels the task, removes it from
    // lifetime_ and clears t_, so the cell holds at most one task.
    if (!t_) return;
    dataEngine().cancelTask(t_);
    lifetime_.remove(t_);
    t_ = nullptr;
}

void JVSubscribeCell::subsButtonClick() {
    auto source = cellEntity();
    if (!source) return;
    // Any request still held is cancelled before the new one starts, so repeated taps leave one
    // task.
    drop();
    auto me = std::static_pointer_cast<JVSubscribeCell>(shared_from_this());
    auto& stats = JovaStatManager::sharedInstance();
    // The request follows the current state: a subscribed row unsubscribes, any other row
    // subscribes. Each direction has its own callback, so finish knows the state before the
    // request.
    if (sourceSubscribe()) {
        ZVSimpleHUD::showProgressWithMessage("正在取消订阅...", std::static_pointer_cast<ZVSimpleHUDDelegate>(me));
        t_ = lifetime_.add(dataEngine().unsubscribeSourceWithId(
            source->sourceId(), pf::Action(me, &JVSubscribeCell::unsubsActionReturn), {}));
        stats.logSourceUnsubscribe(source->subjectId(), source->subjectName(), source->sourceId(),
                                   source->sourceName());
    } else {
        ZVSimpleHUD::showProgressWithMessage("正在添加订阅...", std::static_pointer_cast<ZVSimpleHUDDelegate>(me));
        t_ = lifetime_.add(dataEngine().subscribeSourceWithId(source->sourceId(),
                                                              pf::Action(me, &JVSubscribeCell::subsActionReturn), {}));
        stats.logSourceSubscribe(source->subjectId(), source->subjectName(), source->sourceId(), source->sourceName());
    }
}

void JVSubscribeCell::subsActionReturn(pf::Ref<ZVTaskResult> result, pf::Value) { finish(result, false); }
void JVSubscribeCell::unsubsActionReturn(pf::Ref<ZVTaskResult> result, pf::Value) { finish(result, true); }

void JVSubscribeCell::finish(const pf::Ref<ZVTaskResult>& result, bool wasSubscribed) {
    // Progress reports and empty results are ignored; only the final answer drops the task and
    // touches the row.
    if (!result || result->isProgress()) return;
    drop();
    if (!result->isSuccess())
        return ZVSimpleHUD::showError(result->error(),
                                      wasSubscribed ? "取消订阅失败, 请稍后再试" : "订阅失败, 请稍后再试");
    ZVSimpleHUD::hideAnimated(true);
    auto source = cellEntity();
    // Example: an unsubscribed source with 12 subscribers becomes subscribed with 13, and the
    // subtitle shows 13; unsubscribing from 13 gives 12.
    bool now = !wasSubscribed;
    setSourceSubscribe(now);
    source->setIsSubscribed(now);
    source->setSubscribeCount(source->subscribeCount() + (now ? 1 : -1));
    cellSubTitle_->setText(pf::format("%d人已订阅", source->subscribeCount()));
    // When the row has an owner, the owner is the object of the post, and sourceSubscribed
    // compares it with each receiving row's owner. Without an owner the object is empty.
    pf::Value owner = belongTo() ? pf::Value(pf::Ref<pf::Object>(belongTo())) : pf::Value();
    pf::NotificationCenter::defaultCenter().post(
        kNotificationSourceSubsStateChange, owner,
        {{kKeyOfStatus, now ? 1 : 0}, {kKeyOfSource, pf::Value(pf::Ref<pf::Object>(source))}});
}

void JVSubscribeCell::leftIconClick() {
    auto nav = navC();
    // Source rows open the source screen when they have an entity; every other type opens the
    // subject screen when a subject is set.
    if (cellType() == 3 || cellType() == 4) {
        if (cellEntity())
            TimelineCellActions::pushScreen("JVSourceViewController",
                                            {{"sourceId", cellEntity()->sourceId()}, {"navTitle", "资讯源"}}, nav);
        return;
    }
    ZVLogDebug("click subject head img");
    if (subject_)
        TimelineCellActions::pushScreen("JVSubjectViewController", {{"subjectId", subject_->subjectId()}}, nav);
}

void JVSubscribeCell::cellClicked() {
    // delegate_ is weak, so a tap after the delegate is gone does nothing.
    if (auto d = delegate_.lock()) d->cellClicked(*this);
}

// Cancelling the HUD cancels the pending request and clears t_.
void JVSubscribeCell::hudWasCanceled(const pf::Value&) { drop(); }

void JVSubscribeCell::sourceSubscribed(const pf::Notification& n) {
    // Only type-4 rows follow changes, and posts whose object is this row's own owner are skipped.
    if (cellType() != 4) return;
    if (auto owner = belongTo(); owner && n.object().asObject() == pf::Ref<pf::Object>(owner)) return;
    const pf::Value info(n.userInfo());
    auto source = pf::cast<Source>(info[kKeyOfSource].asObject());
    auto mine = cellEntity();
    // Only a row that shows the same source id is changed.
    if (!source || !mine || source->sourceId() != mine->sourceId()) return;
    // Status 1 adds one subscriber and sets the flag; any other value subtracts one and clears it.
    // Example: a count of 7 becomes 8 on status 1, and 6 otherwise.
    bool on = info[kKeyOfStatus].intValue() == 1;
    mine->setSubscribeCount(mine->subscribeCount() + (on ? 1 : -1));
    mine->setIsSubscribed(on);
    cellSubTitle_->setText(pf::format("%d人已订阅", mine->subscribeCount()));
}
