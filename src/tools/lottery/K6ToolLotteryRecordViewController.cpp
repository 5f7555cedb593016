/*
 * Shows the user's lottery prizes in a table, one row per prize record. viewDidLoad covers the
 * screen with a loading view and starts the record request. lotteryRecordReturn then either fills
 * lotteryRecordArray_, removes the loading view and reloads the table, or leaves the loading view
 * showing the failure with retryLoad as its retry. Each row lists copyable content lines, or shows
 * the prize name with an award button that pushes the result screen for that prize. Copy labels
 * made by any cell are kept weakly in copyLabels_, so a tap anywhere can clear their marks.
 */
#include "tools/lottery/K6ToolLotteryRecordViewController.h"

#include <algorithm>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "api/DataEngine.h"
#include "model/K6LotteryRecord.h"
#include "model/K6LotteryResult.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/DateFormat.h"
#include "pf/graphics/TextLayout.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "tools/lottery/K6BasePrizeView.h"
#include "tools/lottery/K6ToolLotteryResultViewController.h"
#include "ui/JVUI.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"
#include "ui/UINavigationItemJV.h"

namespace {

// Both the contents and their titles must be non-empty for a prize to show lines. heightOfMeed and
// cellForRowAtIndexPath use this same test, so each row's height matches what its cell draws.
bool hasLines(const K6LotteryMeed& meed) { return !meed.content().empty() && !meed.contentTitle().empty(); }

}  // namespace

K6ToolLotteryRecordViewController::~K6ToolLotteryRecordViewController() = default;

// ---- Layout ---------------------------------------------------------------------------------------

void K6ToolLotteryRecordViewController::viewDidLoad() {
    JovaBaseViewController::viewDidLoad();
    // This is a shared reference to the controller, used as the target of its actions and as the
    // table's data source and delegate.
    auto me = self<K6ToolLotteryRecordViewController>();
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
    JV::setCustomTitle(*navigationItem(), "我的奖品");
    JV::setBackButtonWithTarget(*navigationItem(),
                                pf::Action(me, &K6ToolLotteryRecordViewController::backButtonPressed), "返回");
    const pf::Size screen = pf::Screen::main().bounds().size;
    // The background, the loading view and the table all share one frame: the screen's width and
    // its height less 64.
    view()->insertSubview(JVUI::textureBackgroundView({0, 0, screen.width, screen.height - 64}), 0);
    loadingView_ = JVLoadingView::loadingHardBgView(pf::Rect(0, 0, screen.width, screen.height - 64),
                                                    pf::Action(me, &K6ToolLotteryRecordViewController::retryLoad));
    view()->addSubview(loadingView_);
    loadingView_->startLoading();
    // The request starts before the table exists. The table is then inserted below the loading
    // view, so the spinner covers it until the records arrive.
    loadLotteryRecord();
    recordTable_ = pf::make<pf::TableView>(pf::Rect(0, 0, screen.width, screen.height - 64));
    recordTable_->setSeparatorStyle(pf::TableView::SeparatorStyle::None);
    recordTable_->setBackgroundColor(pf::Color::clear());
    recordTable_->setDataSource(std::static_pointer_cast<pf::TableViewDataSource>(me));
    recordTable_->setDelegate(std::static_pointer_cast<pf::TableViewDelegate>(me));
    view()->insertSubviewBelow(recordTable_, loadingView_);
    tabGestureRecognizer_ = pf::make<pf::TapGestureRecognizer>(
        pf::Action(me, &K6ToolLotteryRecordViewController::tapPressGestureRecognized));
    // Taps still reach the cells and their buttons; the recognizer only clears copy marks on the
    // side.
    tabGestureRecognizer_->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(tabGestureRecognizer_);
}

float K6ToolLotteryRecordViewController::heightOfMeed(const K6LotteryMeed& meed) {
    // Two lines give 42 + 54 = 96; a prize without lines gets the 70 of the name row.
    return hasLines(meed) ? 42 + 27 * float(K6BasePrizeView::lineCount(meed)) : 70;
}

float K6ToolLotteryRecordViewController::heightForRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) {
    const size_t row = size_t(indexPath.row);
    // A row outside the array, or one holding no record, falls back to 70, just as
    // cellForRowAtIndexPath leaves such a cell empty.
    return row < lotteryRecordArray_.size() && lotteryRecordArray_[row] ? heightOfMeed(*lotteryRecordArray_[row]) : 70;
}

pf::Ref<pf::TableViewCell> K6ToolLotteryRecordViewController::cellForRowAtIndexPath(pf::TableView& table,
                                                                                    pf::IndexPath indexPath) {
    // Cells are reused under one identifier, so every call rebuilds the content from scratch.
    auto cell = table.dequeueReusableCell(kReuseIdentifier);
    if (!cell) cell = pf::make<pf::TableViewCell>(pf::TableViewCell::Style::Default, kReuseIdentifier);
    cell->setSelectionStyle(pf::TableViewCell::SelectionStyle::None);
    cell->setBackgroundColor(pf::Color::clear());
    cell->contentView()->setBackgroundColor(pf::Color::clear());
    // The loop runs over a copy of the subview list, because each removal changes the live list.
    for (const auto& v : std::vector<pf::Ref<pf::View>>(cell->contentView()->subviews())) v->removeFromSuperview();
    const size_t row = size_t(indexPath.row);
    // An out-of-range row or a null record yields a cleared, empty cell.
    if (row >= lotteryRecordArray_.size() || !lotteryRecordArray_[row]) return cell;
    const K6LotteryMeed& meed = *lotteryRecordArray_[row];
    ThemeManager& theme = themeManager();
    const pf::Ref<pf::View>& content = cell->contentView();
    const float width = pf::Screen::main().bounds().size.width;
    auto strip = pf::make<pf::ImageView>(pf::Rect(0, 0, width, 25));
    strip->setImage(CustomDir::imageWithFileName("lotteryItem"));
    content->addSubview(strip);
    auto makeLabel = [&](const pf::Rect& frame, const std::string& text, const char* fontKey) {
        auto label = pf::make<pf::Label>(frame);
        label->setText(text);
        label->setBackgroundColor(pf::Color::clear());
        label->setFont(theme.getFontWithIdentifier(fontKey));
        return label;
    };
    // The strip at the top of the row shows lotteryTime, converted to a date and formatted as
    // yyyy.MM.dd.
    auto date = makeLabel({20, 2, 80, 20}, pf::DateFormat::format(pf::Date(double(meed.lotteryTime())), "yyyy.MM.dd"),
                          "kLotteryContentTextSize");
    date->setTextColor(theme.getColorDicWithKey("kLotteryPromptTextColor"));
    content->addSubview(date);
    if (hasLines(meed)) {
        const pf::Font measureFont = pf::Font::systemFont(14);
        const pf::Font titleFont = theme.getFontWithIdentifier("kLotteryContentTextSize");
        const pf::Font valueFont = theme.getFontWithIdentifier("kLotteryPromptTextSize");
        for (size_t k = 0, n = K6BasePrizeView::lineCount(meed); k < n; ++k) {
            const std::string name = K6BasePrizeView::lineEntry(meed.contentTitle(), k);
            const std::string title = name.empty() ? "" : name + ":";
            const std::string value = K6BasePrizeView::lineEntry(meed.content(), k);
            // The pitch follows the measured line (an empty title still takes one); the widths are
            // those of the fonts the texts are drawn in, so neither label cuts its text off.
            const float h = pf::TextLayout::sizeOfString(title.empty() ? "0" : title, measureFont, 300).height;
            const float wt = K6BasePrizeView::measure(title, titleFont).width;
            // The value's width is capped at what is left of the screen after the title and a 10
            // margin. On a 320 wide screen with a title 40 wide, the cap is 320 - 58 - 10 = 252.
            const float wv = std::min(K6BasePrizeView::measure(value, valueFont).width, width - (wt + 18) - 10);
            // Lines start at 42, below the date strip. With a measured height of 20, the second
            // line sits at 42 + 27 = 69, the same 27 a line that heightOfMeed uses.
            const float y = 42 + float(k) * (h + 7);
            auto titleLabel = makeLabel({15, y, wt, 20}, title, "kLotteryContentTextSize");
            titleLabel->setTextColor(theme.getColorDicWithKey("kLotteryMainTextColor"));
            content->addSubview(titleLabel);
            // The value label begins 18 from the cell's edge plus the title width, and gets 5 of
            // padding. A negative cap is held at zero.
            auto copy = K6CopyLabel::create({wt + 18, y, std::max(wv, 0.f) + 5, 20});
            copy->setText(value);
            copy->setBackgroundColor(pf::Color::clear());
            copy->setTextColor(theme.getColorDicWithKey("kLotteryMainTextColor"));
            copy->setFont(theme.getFontWithIdentifier("kLotteryPromptTextSize"));
            copy->setDelegate(std::static_pointer_cast<K6CopyLabelDelegate>(self<K6ToolLotteryRecordViewController>()));
            // The tag is the label's index in copyLabels_ at the moment it is added.
            copy->setTag(int64_t(copyLabels_.size()));
            copyLabels_.push_back(copy);
            content->addSubview(copy);
        }
    } else {
        auto name = makeLabel({15, 39, 250, 20}, meed.name(), "kLotteryContentTextSize");
        name->setTextColor(theme.getColorDicWithKey("kLotteryMainTextColor"));
        content->addSubview(name);
        // A prize already received shows only its name; any other prize also gets the award button
        // at the row's right.
        if (!meed.isAward()) {
            auto award = pf::make<pf::Button>(pf::Rect(240, 36, 69, 25));
            award->setTitle("领奖", pf::Control::StateNormal);
            award->titleLabel()->setFont(pf::Font::systemFont(14));
            award->setBackgroundImage(CustomDir::imageWithFileName("lotteryButtonBig", pf::EdgeInsets{5, 5, 5, 5}),
                                      pf::Control::StateNormal);
            award->setTag(kAwardButtonTag);
            // The row is captured by value, so the button opens the prize of the row it was built
            // for. awardButtonPressed checks that row against the array again.
            const int64_t r = int64_t(row);
            award->addTarget(
                pf::Action(self<K6ToolLotteryRecordViewController>(), [this, r] { awardButtonPressed(r); }),
                pf::Control::TouchUpInside);
            content->addSubview(award);
        }
    }
    return cell;
}

// ---- Results --------------------------------------------------------------------------------------

void K6ToolLotteryRecordViewController::loadLotteryRecord() {
    // Any request still running is cancelled before a new one starts, so only one answer reaches
    // lotteryRecordReturn.
    if (requestLotteryRecord_) dataEngine().cancelTask(requestLotteryRecord_);
    // The task is registered with the controller's lifetime and kept in requestLotteryRecord_
    // until its answer arrives.
    requestLotteryRecord_ = lifetime().add(dataEngine().requestLotteryRecordWithObserver(
        pf::Action(self<K6ToolLotteryRecordViewController>(), &K6ToolLotteryRecordViewController::lotteryRecordReturn),
        {}));
}

void K6ToolLotteryRecordViewController::lotteryRecordReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    requestLotteryRecord_ = nullptr;
    // Anything other than a successful answer carrying a K6LotteryRecord counts as a failure. The
    // loading view then stays, showing the error if there is one and offering retryLoad.
    auto record = result && result->isSuccess() ? result->data().as<K6LotteryRecord>() : nullptr;
    if (!record) {
        loadingView_->failLoading(result ? result->error() : std::nullopt, "获取奖品记录");
        return;
    }
    lotteryRecordArray_.clear();
    // The array is rebuilt only on success, and null entries are skipped, so every row index maps
    // to a non-null record.
    if (record->meeds())
        for (const auto& m : *record->meeds())
            if (m) lotteryRecordArray_.push_back(m);
    loadingView_->stopLoading();
    loadingView_->removeFromSuperview();
    recordTable_->reloadData();
}

// ---- Actions --------------------------------------------------------------------------------------

void K6ToolLotteryRecordViewController::retryLoad() {
    // The spinner restarts on the loading view that is showing the failure, and the records are
    // requested again.
    loadingView_->startLoading();
    loadLotteryRecord();
}

void K6ToolLotteryRecordViewController::awardButtonPressed(int64_t row) {
    // A button built before a reload may point at a row that no longer exists; such presses are
    // ignored.
    if (row < 0 || size_t(row) >= lotteryRecordArray_.size()) return;
    auto result = pf::make<K6LotteryResult>();
    // The stored prize is wrapped in a result marked as a hit, so the factory on the result screen
    // never picks the nothing view for it.
    result->setIsHit(true);
    result->setMeed(lotteryRecordArray_[size_t(row)]);
    auto screen = pf::make<K6ToolLotteryResultViewController>();
    screen->setLotteryResult(result);
    // This flag makes the result screen load the prize's award information behind its own loading
    // view.
    screen->setIsFromRecordViewController(true);
    screen->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

void K6ToolLotteryRecordViewController::clearCopyLabelMark() {
    // Labels are held weakly, and any that their cells have released are skipped.
    for (const auto& weak : copyLabels_)
        if (auto label = weak.lock()) label->setBackgroundColor(pf::Color::clear());
}

void K6ToolLotteryRecordViewController::tapPressGestureRecognized() { clearCopyLabelMark(); }

void K6ToolLotteryRecordViewController::backButtonPressed() {
    // The pop is skipped when the controller is not inside a navigation controller.
    willPopToPrevious();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
