/*
 * Gives the copy label its long-press menu. create turns on touches and attaches the recogniser.
 * The press handler asks the delegate to clear other marks, takes first responder and shows the
 * menu. copy, reached through performEditAction, writes the pasteboard.
 */
#include "tools/lottery/K6CopyLabel.h"

#include "pf/ui/MenuController.h"
#include "pf/ui/Pasteboard.h"

pf::Ref<K6CopyLabel> K6CopyLabel::create(const pf::Rect& frame) {
    auto label = pf::make<K6CopyLabel>(frame);
    label->setUserInteractionEnabled(true);
    label->attachlongPressHandler();
    return label;
}

void K6CopyLabel::attachlongPressHandler() {
    // A second call keeps the single recogniser, so one press never fires twice.
    if (longPressGestureRecognizer_) return;
    longPressGestureRecognizer_ = pf::make<pf::LongPressGestureRecognizer>(
        pf::Action(self<K6CopyLabel>(), &K6CopyLabel::longPressGestureRecognized));
    addGestureRecognizer(longPressGestureRecognizer_);
}

void K6CopyLabel::longPressGestureRecognized() {
    // Only the start of a press counts, not its moves and end.
    if (longPressGestureRecognizer_ && longPressGestureRecognizer_->state() != pf::GestureRecognizer::State::Began)
        return;
    if (auto delegate = delegate_.lock()) delegate->clearCopyLabelMark();
    // Being first responder lets the shared menu send its Copy action to this label.
    becomeFirstResponder();
    setBackgroundColor(highlightColor());
    auto& menu = pf::MenuController::sharedMenuController();
    // The menu points at the label's frame, given in its superview's coordinates.
    menu.setTargetRect(frame(), superview());
    menu.setMenuVisible(true, true);
}

void K6CopyLabel::copy() {
    pf::Pasteboard::generalPasteboard().setString(text());
    // Clearing the background also makes isHighlightedForCopy false again.
    setBackgroundColor(pf::Color::clear());
}
