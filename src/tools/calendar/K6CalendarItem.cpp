/*
 * A day button for the calendar grid with two hidden overlays: a dot for an event day and a bar
 * for the selected day. setDate truncates the date to midnight and titles the button with the day
 * number. markItemWithState resets the looks before applying one state, and a press marks the item
 * selected and then tells the weakly held delegate. Items must be made through create, because
 * only create wires the press.
 */
#include "tools/calendar/K6CalendarItem.h"

#include "pf/foundation/Text.h"
#include "pf/runtime/Clock.h"
#include "tools/NSDateCalendar.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"

K6CalendarItem::K6CalendarItem(const pf::Rect& frame) : pf::Button(frame) {
    setBackgroundColor(pf::Color::white());
    titleLabel()->setFont(themeManager().getFontWithIdentifier("kToolCalDaySize"));
    // The overlays sit at fixed positions in item coordinates: a 4 by 4 dot at (20,35) and a 27 by
    // 2 bar at (9,35).
    eventMarker_ = pf::make<pf::ImageView>(pf::Rect(20, 35, 4, 4));
    eventMarker_->setImage(CustomDir::imageWithFileName("tool_cal_event_marker"));
    eventMarker_->setHidden(true);
    addSubview(eventMarker_);
    selectionMarker_ = pf::make<pf::ImageView>(pf::Rect(9, 35, 27, 2));
    selectionMarker_->setImage(CustomDir::imageWithFileName("tool_cal_event_actived"));
    selectionMarker_->setHidden(true);
    addSubview(selectionMarker_);
}

pf::Ref<K6CalendarItem> K6CalendarItem::create(const pf::Rect& frame) {
    auto item = pf::make<K6CalendarItem>(frame);
    // An item built with the constructor alone never reacts to a touch.
    item->addTarget(pf::Action(item, &K6CalendarItem::calendarDayPressed), TouchUpInside);
    return item;
}

void K6CalendarItem::setDate(pf::Date date) {
    // Rebuilding the date from year, month and day drops the time of day, so date() compares by
    // day.
    date_ = calendar::dateWithYear(calendar::year(date), calendar::month(date), calendar::day(date));
    setTitle(pf::format("%d", calendar::day(date_)), StateNormal);
}

void K6CalendarItem::setHasEvent(bool on) {
    hasEvent_ = on;
    eventMarker_->setHidden(!on);
}

void K6CalendarItem::markItemWithState(int state) {
    // Each call first restores the plain look, so states do not pile up. The title font is not
    // reset here, so a font set by Selected, by Today, or by Deselected on today stays until one
    // of those sets it again.
    eventMarker_->setHidden(!hasEvent_);
    selectionMarker_->setHidden(true);
    setAlpha(1.0f);
    ThemeManager& theme = themeManager();
    setTitleColor(theme.getColorDicWithKey("kToolCalDayColor"), StateNormal);
    switch (state) {
        case InMonth: setTitleColor(theme.getColorDicWithKey("kToolCalDayColor"), StateNormal); break;
        case OutOfMonth: setTitleColor(theme.getColorDicWithKey("kToolCalDayOutColor"), StateNormal); break;
        case Selected:
            selectionMarker_->setHidden(false);
            setTitleColor(theme.getColorDicWithKey("kToolCalDayActivedColor"), StateNormal);
            titleLabel()->setFont(theme.getFontWithIdentifier("kToolCalDayActivedSize"));
            break;
        case Deselected:
            selectionMarker_->setHidden(true);
            // A deselected item on today's date is dimmed to 0.6 and given today's colour and
            // font.
            if (calendar::isEqualDayWithDate(date_, pf::Clock::current().now())) {
                setAlpha(0.6f);
                setTitleColor(theme.getColorDicWithKey("kToolCalTodayColor"), StateNormal);
                titleLabel()->setFont(theme.getFontWithIdentifier("kToolCalTodaySize"));
            }
            break;
        // EventDay and NoEvent change only the dot, after the reset above.
        case EventDay: setHasEvent(true); break;
        case NoEvent: setHasEvent(false); break;
        case Today:
            setTitleColor(theme.getColorDicWithKey("kToolCalTodayColor"), StateNormal);
            titleLabel()->setFont(theme.getFontWithIdentifier("kToolCalTodaySize"));
            break;
        default: break;
    }
}

void K6CalendarItem::calendarDayPressed() {
    // The item selects itself before the delegate hears of it.
    markItemWithState(Selected);
    if (auto delegate = delegate_.lock()) delegate->calendarDayPressed(*this);
}
