/*
 * Builds the detail screen for one calendar action when its view loads. Three labels are stacked
 * at fixed offsets: title, times and a wrapping description. They are filled from the action given
 * through setAction. The back button pops the screen off the navigation stack.
 */
#include "tools/calendar/K6ToolCalendarDetailViewController.h"

#include "model/K6ActionTime.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "tools/NSDateCalendar.h"
#include "ui/JVUI.h"
#include "ui/ThemeManager.h"
#include "ui/UINavigationItemJV.h"

// ---- Layout ---------------------------------------------------------------------------------------

void K6ToolCalendarDetailViewController::viewDidLoad() {
    JovaBaseViewController::viewDidLoad();
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
    JV::setCustomTitle(*navigationItem(), "活动详情");
    JV::setBackButtonWithTarget(
        *navigationItem(),
        pf::Action(self<K6ToolCalendarDetailViewController>(), &K6ToolCalendarDetailViewController::backButtonPressed),
        "返回");
    view()->setBackgroundColor(pf::Color::white());
    ThemeManager& theme = themeManager();
    // Labels span the main screen's width, inset 15 points on each side.
    const float width = pf::Screen::main().bounds().size.width;
    titleLabel_ = pf::make<pf::Label>(pf::Rect(15, 15, width - 30, 24));
    titleLabel_->setFont(theme.getBoldFontWithIdentifier("kToolCalTitleSize"));
    titleLabel_->setTextColor(theme.getColorDicWithKey("kToolCalTitleColor"));
    timeLabel_ = pf::make<pf::Label>(pf::Rect(15, 43, width - 30, 18));
    timeLabel_->setFont(theme.getFontWithIdentifier("kToolCalTimeSize"));
    timeLabel_->setTextColor(theme.getColorDicWithKey("kToolCalTimeColor"));
    descriptionLabel_ = pf::make<pf::Label>(pf::Rect(15, 70, width - 30, 0));
    descriptionLabel_->setNumberOfLines(0);
    descriptionLabel_->setFont(theme.getFontWithIdentifier("kToolCalTitleSize"));
    descriptionLabel_->setTextColor(theme.getColorDicWithKey("kToolCalTitleColor"));
    for (const auto& label : {titleLabel_, timeLabel_, descriptionLabel_}) view()->addSubview(label);
    // The labels are added before this check, so a screen without an action shows three empty
    // labels.
    if (!action_) return;
    // An empty title falls back to the action's description.
    titleLabel_->setText(action_->title().empty() ? action_->actionDescription() : action_->title());
    std::string times;
    // A missing time list is treated as empty. Span times are in milliseconds, so they are divided
    // by 1000 to build dates in seconds.
    for (const auto& span : action_->timeList() ? *action_->timeList() : std::vector<pf::Ref<K6ActionTime>>()) {
        if (!span) continue;
        const pf::Date start(span->startTime() / 1000.0), end(span->endTime() / 1000.0);
        // Spans are joined by two spaces on one line.
        if (!times.empty()) times += "  ";
        // A span into a later day names that day at its end too.
        times += calendar::dateStringFromType(start, "M月d日 HH:mm") + "-" +
                 calendar::dateStringFromType(end, calendar::isEqualDayWithDate(start, end) ? "HH:mm" : "M月d日 HH:mm");
    }
    timeLabel_->setText(times);
    // The description also falls back to the action's description when the detail is empty.
    const std::string text = action_->detail().empty() ? action_->actionDescription() : action_->detail();
    descriptionLabel_->setText(text);
    // The label was created with zero height. It is resized here to the height the text needs at
    // this width, plus 4.
    const float h = JVUI::fitHeightOfText(text, width - 30, descriptionLabel_->font());
    descriptionLabel_->setFrame({15, 70, width - 30, h + 4});
}

// ---- Actions --------------------------------------------------------------------------------------

void K6ToolCalendarDetailViewController::backButtonPressed() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
