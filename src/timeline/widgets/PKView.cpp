/*
 * Builds and fills the two-sided vote view. PKButton stacks a support text over a count. PKView
 * lays out two names, two wrapping descriptions, two such buttons, a split divider with a VS mark
 * and a hidden winner mark. generatorViewWithItems does the work on every fill: it measures both
 * sides through fillSide, picks the open or the voted look from the items' selected flags and
 * isFinish_, places the buttons under the taller side, resizes the view, and then places the
 * divider and winner mark from that total height. Taps reach the delegate through pkButtonPressed
 * once wireButtons has hooked both buttons, either when the view gets a superview or on its first
 * fill.
 */
#include "timeline/widgets/PKView.h"

#include <algorithm>

#include "model/VoteItem.h"
#include "pf/graphics/TextLayout.h"
#include "timeline/TimelineTheme.h"

namespace {

// Answers 0 both for a missing item and for an empty description, so a side without text adds no
// height. Otherwise it gives the wrapped height at the given width in the 14-point system font.
float descriptionHeight(const pf::Ref<VoteItem>& item, float width) {
    if (!item || item->desc().empty()) return 0;
    return pf::TextLayout::sizeOfString(item->desc(), pf::Font::systemFont(14), width).height;
}

// Answers null both for a null list and for an index past its end, so callers can ask for side B
// of a one-item list without a size check.
pf::Ref<VoteItem> itemAt(const JVList<VoteItem>& items, size_t i) {
    return items && items->size() > i ? (*items)[i] : nullptr;
}

}  // namespace

PKButton::PKButton() : PKButton(pf::Rect()) {}

PKButton::PKButton(const pf::Rect& frame) : pf::Button(frame, Type::Custom) { customInit(); }

// Reads the button's bounds at construction. The text sits 5 from the top and the count sits on
// the bottom 21 points, and both widen with the button through the autoresizing mask.
void PKButton::customInit() {
    const float w = bounds().size.width, h = bounds().size.height;
    supportLabel_ = pf::make<pf::Label>(pf::Rect(0, 5, w, 21));
    supportLabel_->setBackgroundColor(pf::Color::clear());
    supportLabel_->setTextAlignment(pf::TextAlignment::Center);
    supportLabel_->setFont(TimelineTheme::font("kNewsPkButtonTextSize"));
    TimelineTheme::colorLabel(*supportLabel_, "kNewsPkButtonTextColor");
    supportLabel_->setAutoresizingMask(FlexibleWidth);
    // Uses side A's number colour here; PKView recolours side B's count after construction.
    supportNum_ = pf::make<pf::Label>(pf::Rect(0, h - 21, w, 21));
    supportNum_->setBackgroundColor(pf::Color::clear());
    supportNum_->setTextAlignment(pf::TextAlignment::Center);
    supportNum_->setFont(TimelineTheme::font("kNewsPkButtonNumberSize"));
    TimelineTheme::colorLabel(*supportNum_, "kNewsPkAButtonNumberColor");
    supportNum_->setAutoresizingMask(FlexibleWidth);
    addSubview(supportLabel_);
    addSubview(supportNum_);
}

PKView::PKView() : PKView(pf::Rect()) {}

PKView::PKView(const pf::Rect& frame) : pf::View(frame) { customInit(); }

void PKView::customInit() {
    const float w = bounds().size.width;
    // Each side gets half the width less 10, which leaves a 20-point gutter in the middle for the
    // divider and the VS mark. For example, a width of 290 gives sides 135 wide, starting at 0 and
    // at 155.
    const float half = w / 2 - 10;
    nameA_ = pf::make<pf::Label>(pf::Rect(0, 0, half, 21));
    nameB_ = pf::make<pf::Label>(pf::Rect(w / 2 + 10, 0, half, 21));
    TimelineTheme::colorLabel(*nameA_, "kNewsPkATitleColor");
    TimelineTheme::colorLabel(*nameB_, "kNewsPkBTitleColor");
    textA_ = pf::make<pf::Label>(nameA_->frame());
    textB_ = pf::make<pf::Label>(nameB_->frame());
    for (auto& name : {nameA_, nameB_}) {
        name->setFont(TimelineTheme::font("kNewsPkTitleSize"));
        name->setBackgroundColor(pf::Color::clear());
    }
    for (auto& text : {textA_, textB_}) {
        text->setNumberOfLines(0);
        text->setLineBreakMode(pf::LineBreakMode::WordWrap);
        TimelineTheme::colorLabel(*text, "kNewsPkIntroColor");
        text->setFont(TimelineTheme::font("kNewsPkIntroSize"));
        text->setBackgroundColor(pf::Color::clear());
    }
    buttonA_ = pf::make<PKButton>(pf::Rect(0, 0, half, 43));
    buttonA_->setImage(TimelineTheme::image("home_btn_blue"), pf::Control::StateNormal);
    buttonA_->setImage(TimelineTheme::image("home_btn_blue_voted"), pf::Control::StateDisabled);
    buttonA_->setTag(kTagA);
    buttonB_ = pf::make<PKButton>(pf::Rect(w / 2 + 10, 0, half, 43));
    buttonB_->setImage(TimelineTheme::image("home_btn_red"), pf::Control::StateNormal);
    buttonB_->setImage(TimelineTheme::image("home_btn_red_voted"), pf::Control::StateDisabled);
    buttonB_->setTag(kTagB);
    TimelineTheme::colorLabel(*buttonB_->supportNum(), "kNewsPkBButtonNumberColor");
    for (auto& b : {buttonA_, buttonB_}) b->setAdjustsImageWhenDisabled(false);

    upLine_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 1, 0));
    downLine_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 1, 0));
    for (auto& line : {upLine_, downLine_}) line->setImage(TimelineTheme::image("home_vertical_line"));
    vsIcon_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 13, 8));
    vsIcon_->setImage(TimelineTheme::image("home_iconVS"));
    winImage_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 35, 35));
    winImage_->setImage(TimelineTheme::image("pk_win"));
    winImage_->setHidden(true);

    // Spelling out the element type lets labels, buttons and image views share one braced list.
    // The order of this list is also the drawing order, so the winner mark is added last and lies
    // above the buttons.
    for (const pf::Ref<pf::View>& v : std::initializer_list<pf::Ref<pf::View>>{
             nameA_, nameB_, textA_, textB_, buttonA_, buttonB_, upLine_, vsIcon_, downLine_, winImage_})
        addSubview(v);
}

void PKView::didMoveToSuperview() {
    if (superview()) wireButtons();
}

// Runs both from didMoveToSuperview and from generatorViewWithItems. The flag makes sure the
// targets are added at most once, however often either path runs.
void PKView::wireButtons() {
    // The buttons may be lent to a host's view; their target stays this view, held weakly.
    if (wired_) return;
    wired_ = true;
    for (auto& b : {buttonA_, buttonB_})
        b->addTarget(pf::Action(self<PKView>(), &PKView::pkButtonPressed), pf::Control::TouchUpInside);
}

float PKView::getPKViewHeight(const JVList<VoteItem>& items, float width) {
    const float w = width / 2 - 10;
    // Takes the taller of the two descriptions at the same half width that the view lays out with.
    return std::max(descriptionHeight(itemAt(items, 0), w), descriptionHeight(itemAt(items, 1), w)) + 73;
}

float PKView::fillSide(const pf::Ref<VoteItem>& item, const pf::Ref<pf::Label>& name, const pf::Ref<pf::Label>& text,
                       const pf::Ref<PKButton>& button, const std::string& color) {
    // A missing side changes none of its labels and adds no height.
    if (!item) return 0;
    name->setText(color + "方:" + item->title());
    text->setText(item->desc());
    const pf::Rect n = name->frame();
    // The name label's current width is the measuring width, which is why the caller resets the
    // names to the half width before calling this.
    const float d = descriptionHeight(item, n.size.width);
    text->setFrame(pf::Rect(n.origin.x, n.origin.y + 24, n.size.width, d));
    // The supported side reads "已支持" plus its colour, and the other side reads "支持" plus its
    // colour. The voted branch of the caller may shorten the latter further.
    button->supportLabel()->setText((item->selected() ? "已支持" : "支持") + color + "方");
    // A negative count shows as 0.
    button->supportNum()->setText(std::to_string(std::max(item->count(), 0)));
    return d + 24;
}

void PKView::generatorViewWithItems(const JVList<VoteItem>& items) {
    wireButtons();
    const float w = bounds().size.width;
    const float half = w / 2 - 10;
    // The view is hidden when the list is null or empty. itemAt already copes with a null list, so
    // "any" only decides visibility and whether items are fetched.
    const bool any = items && !items->empty();
    setHidden(!any);
    pf::Ref<VoteItem> a = any ? itemAt(items, 0) : nullptr;
    pf::Ref<VoteItem> b = any ? itemAt(items, 1) : nullptr;

    // Restores the half width before measuring, because the end of each fill widens the names.
    nameA_->setFrame(pf::Rect(0, 0, half, 21));
    nameB_->setFrame(pf::Rect(w / 2 + 10, 0, half, 21));
    const float heightA = fillSide(a, nameA_, textA_, buttonA_, "蓝");
    const float heightB = fillSide(b, nameB_, textB_, buttonB_, "红");

    // Either side being selected counts as voted. A finished vote takes the same disabled look
    // even when nobody voted.
    const bool voted = (a && a->selected()) || (b && b->selected());
    const float h = std::max(heightA, heightB);
    if (!voted && !isFinish_) {
        setUserInteractionEnabled(true);
        for (auto& button : {buttonA_, buttonB_}) {
            button->setEnabled(true);
            button->supportLabel()->setFont(TimelineTheme::font("kNewsPkButtonTextSize"));
            TimelineTheme::colorLabel(*button->supportLabel(), "kNewsPkButtonTextColor");
            button->supportNum()->setFont(TimelineTheme::font("kNewsPkButtonNumberSize"));
        }
        TimelineTheme::colorLabel(*buttonA_->supportNum(), "kNewsPkAButtonNumberColor");
        TimelineTheme::colorLabel(*buttonB_->supportNum(), "kNewsPkBButtonNumberColor");
    } else {
        setUserInteractionEnabled(false);
        for (auto& button : {buttonA_, buttonB_}) button->setEnabled(false);
        // After a vote, the side that was not supported shows only its colour name, while the
        // supported side keeps the "已支持" text that fillSide set.
        if (a && a->selected()) buttonB_->supportLabel()->setText("红方");
        else if (b && b->selected()) buttonA_->supportLabel()->setText("蓝方");
        for (auto& button : {buttonA_, buttonB_}) {
            button->supportLabel()->setFont(TimelineTheme::font("kNewsPkVotedButtonTextSize"));
            button->supportNum()->setFont(TimelineTheme::font("kNewsPkVotedButtonNumberSize"));
            TimelineTheme::colorLabel(*button->supportNum(), "kNewsPkVotedButtonNumberColor");
        }
        TimelineTheme::colorLabel(*buttonA_->supportLabel(), "kNewsPkAVotedButtonTextColor");
        TimelineTheme::colorLabel(*buttonB_->supportLabel(), "kNewsPkBVotedButtonTextColor");
        // A finished vote moves both support texts up to y 2. Both take side A's label frame,
        // which is valid because both buttons are built the same size.
        if (isFinish_) {
            pf::Rect top = buttonA_->supportLabel()->frame();
            top.origin.y = 2;
            buttonA_->supportLabel()->setFrame(top);
            buttonB_->supportLabel()->setFrame(top);
        }
    }

    // The buttons sit 5 below the taller side. For example, descriptions 40 and 20 high give side
    // heights 64 and 44, so h is 64, the buttons start at 69 and the view ends up 69 + 43 = 112
    // high.
    buttonA_->setFrame(pf::Rect(0, h + 5, half, buttonA_->frame().size.height));
    buttonB_->setFrame(pf::Rect(w / 2 + 10, h + 5, half, buttonB_->frame().size.height));
    const float total = h + 5 + buttonA_->frame().size.height;
    const float fw = frame().size.width;
    // The origin is reset to (0, 0) here, so hosts must place the view again after each fill.
    setFrame(pf::Rect(0, 0, fw, total));

    // Leaves a 15-point gap in the middle: the 8-point VS mark plus 7 points of space. With a
    // total height of 112, each line is 48.5 long, the gap runs from 48.5 to 63.5 and the mark
    // sits from 52 to 60, which leaves 3.5 clear on each side.
    const float line = (total - 8 - 7) / 2;
    upLine_->setFrame(pf::Rect(fw / 2, 0, 1, line));
    downLine_->setFrame(pf::Rect(fw / 2, total - line, 1, line));
    vsIcon_->setFrame(pf::Rect(fw / 2 - 6, total / 2 - 4, 13, 8));

    const int32_t countA = a ? a->count() : 0, countB = b ? b->count() : 0;
    // The winner mark shows only on a finished vote with unequal raw counts, and a tie hides it.
    // It sits 5 left of and 9 above the top-left corner of the winning button.
    if (isFinish_ && countA != countB) {
        const pf::Rect winner = (countA > countB ? buttonA_ : buttonB_)->frame();
        winImage_->setFrame(pf::Rect(winner.origin.x - 5, winner.origin.y - 9, 35, 35));
        winImage_->setHidden(false);
    } else {
        winImage_->setHidden(true);
    }

    // Widens the names to half the full width once the measuring is done.
    nameA_->setFrame(pf::Rect(0, 0, w / 2, 21));
    nameB_->setFrame(pf::Rect(w / 2 + 10, 0, w / 2, 21));
}

// Maps the button tag to a side for the delegate: kTagA gives 0 and kTagB gives 1. Any other
// sender, or the lack of a delegate, is ignored.
void PKView::pkButtonPressed(pf::Ref<pf::Object> sender) {
    auto button = pf::cast<pf::View>(sender);
    if (!button) return;
    auto d = delegate();
    if (!d) return;
    if (button->tag() == kTagA) d->selectItem(0);
    else if (button->tag() == kTagB) d->selectItem(1);
}
