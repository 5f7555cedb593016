/*
 * Shows a date, time, date-and-time or countdown value on a picker view it creates lazily, acting
 * as that picker's data source and delegate. Dates are split into civil fields by adding tzOffset_
 * and converting day numbers with the civil helpers. The date-and-time day wheel counts from
 * dayIndexOrigin, which is the minimum date's day or anchorDay_ minus kDayWheelSpan. Setters that
 * move the anchor, limits or interval reload the wheels and then reselect rows through showDate. A
 * user selection is read back by dateFromWheels, clamped, shown again and reported as
 * ValueChanged.
 */
#include "pf/ui/DatePicker.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "pf/runtime/Clock.h"

namespace pf {

namespace {

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, int m, int d) {
    // Counting the year from March puts the leap day last. Worked through for 1970-01-01: y
    // becomes 1969, era 4, yoe 369, doy 306, doe 135080, and 4*146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    // Floors toward negative infinity for years before 0; an era is 400 years, which is 146097
    // days.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int& y, int& m, int& d) {
    // Shifts the epoch to the same March-based origin as daysFromCivil, the reverse of its final
    // subtraction.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    // March-based month indexes 0 to 9 map to March through December and 10 to 11 to January and
    // February, which belong to the following year.
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

int daysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // m must be 1 to 12.
    return m == 2 && leap ? 29 : days[m - 1];
}

int localOffset() {
    time_t now = time(nullptr);
    struct tm tm {};
    localtime_r(&now, &tm);
    // tm_gmtoff is seconds east of UTC as it is at this moment, daylight saving included; it is
    // read only at construction.
    return int(tm.tm_gmtoff);
}

const char* const kWeekdays[] = {"周四", "周五", "周六", "周日", "周一", "周二", "周三"};  // 1970-01-01 was a Thursday
constexpr int kDayWheelSpan = 3650;  // days each way when no limits are set

std::string two(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

}  // namespace

// anchorDay_ is set in the body because civilDay needs tzOffset_ already set.
DatePicker::DatePicker(const Rect& frame) : Control(frame), date_(Clock::current().now()), tzOffset_(localOffset()) {
    setBackgroundColor(Color::white());
    anchorDay_ = civilDay(date_);
}

int64_t DatePicker::civilDay(Date d) const {
    Civil c = toCivil(d);
    return daysFromCivil(c.year, c.month, c.day);
}

DatePicker::~DatePicker() = default;

const Ref<PickerView>& DatePicker::pickerView() {
    if (!picker_) {
        picker_ = make<PickerView>(bounds());
        picker_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        picker_->setDataSource(Weak<PickerViewDataSource>(self<DatePicker>()));
        picker_->setDelegate(Weak<PickerViewDelegate>(self<DatePicker>()));
        addSubview(picker_);
        picker_->reloadAllComponents();
        // Runs after the reload so the rows it selects exist.
        showDate(false);
    }
    return picker_;
}

void DatePicker::didMoveToWindow() {
    Control::didMoveToWindow();
    if (window()) pickerView();
}

void DatePicker::layoutSubviews() {
    if (picker_) picker_->setFrame(bounds());
}

DatePicker::Civil DatePicker::toCivil(Date d) const {
    // Whole seconds are taken before the offset is added, and days are floored, so a local time of
    // -1 gives day -1 and 86399 seconds, or 23:59:59.
    double local = std::floor(d.timeIntervalSince1970()) + tzOffset_;
    auto days = int64_t(std::floor(local / 86400));
    auto secs = int64_t(local - double(days) * 86400);
    Civil c{};
    civilFromDays(days, c.year, c.month, c.day);
    c.hour = int(secs / 3600);
    c.minute = int(secs / 60 % 60);
    c.second = int(secs % 60);
    return c;
}

Date DatePicker::fromCivil(const Civil& c) const {
    // A day past the month's end is pulled back, so 31 February 2023 becomes the 28th.
    int day = std::min(c.day, daysInMonth(c.year, c.month));
    double s = double(daysFromCivil(c.year, c.month, day)) * 86400 + c.hour * 3600 + c.minute * 60 + c.second;
    return Date(s - tzOffset_);
}

// With no limits the year wheel runs from 1900 to 2100, which is 201 rows.
int DatePicker::firstYear() const { return minimum_ ? toCivil(*minimum_).year : 1900; }

int DatePicker::lastYear() const { return maximum_ ? toCivil(*maximum_).year : 2100; }

int64_t DatePicker::dayIndexOrigin() const { return minimum_ ? civilDay(*minimum_) : anchorDay_ - kDayWheelSpan; }

Date DatePicker::clamp(Date d) const {
    // Compared as seconds; a date outside the limits becomes the limit itself.
    if (minimum_ && d.timeIntervalSince1970() < minimum_->timeIntervalSince1970()) return *minimum_;
    if (maximum_ && d.timeIntervalSince1970() > maximum_->timeIntervalSince1970()) return *maximum_;
    return d;
}

void DatePicker::setDatePickerMode(Mode mode) {
    mode_ = mode;
    anchorDay_ = civilDay(date_);
    if (picker_) {
        picker_->reloadAllComponents();
        showDate(false);
    }
}

void DatePicker::setDate(Date date, bool animated) {
    date_ = clamp(date);
    int64_t day = civilDay(date_);
    if (day < dayIndexOrigin() || (!maximum_ && day > anchorDay_ + kDayWheelSpan)) {
        // Beyond the day wheel: centre it on the new day.
        anchorDay_ = day;
        // Only the day wheel of DateAndTime depends on the anchor, so no other wheel needs a
        // reload.
        if (picker_ && mode_ == Mode::DateAndTime) picker_->reloadComponent(0);
    }
    if (picker_) showDate(animated);
}

void DatePicker::setMinimumDate(std::optional<Date> d) {
    minimum_ = d;
    date_ = clamp(date_);
    if (picker_) {
        picker_->reloadAllComponents();
        showDate(false);
    }
}

void DatePicker::setMaximumDate(std::optional<Date> d) {
    maximum_ = d;
    date_ = clamp(date_);
    if (picker_) {
        picker_->reloadAllComponents();
        showDate(false);
    }
}

void DatePicker::setMinuteInterval(int minutes) {
    // Rows per hour are 60 / interval with integer division; an interval of 7 gives 8 rows, for
    // minutes 0 to 49.
    minuteInterval_ = std::clamp(minutes, 1, 30);
    if (picker_) {
        picker_->reloadAllComponents();
        showDate(false);
    }
}

void DatePicker::setCountDownDuration(double seconds) {
    // Floored to whole minutes and capped at 23:59; 125 seconds becomes 120.
    countDown_ = std::clamp(std::floor(seconds / 60) * 60, 0.0, 23 * 3600.0 + 59 * 60);
    if (picker_ && mode_ == Mode::CountDownTimer) showDate(false);
}

void DatePicker::setTimeZoneOffset(int seconds) {
    tzOffset_ = seconds;
    anchorDay_ = civilDay(date_);
    if (picker_) {
        picker_->reloadAllComponents();
        showDate(false);
    }
}

void DatePicker::showDate(bool animated) {
    Civil c = toCivil(date_);
    auto& p = *picker_;
    switch (mode_) {
        case Mode::Date:
            p.selectRow(c.year - firstYear(), 0, animated);
            p.selectRow(c.month - 1, 1, animated);
            p.selectRow(c.day - 1, 2, animated);
            break;
        case Mode::Time:
            p.selectRow(c.hour, 0, animated);
            // Minutes round down to the interval: 37 with an interval of 15 selects row 2, which
            // shows 30.
            p.selectRow(c.minute / minuteInterval_, 1, animated);
            break;
        case Mode::DateAndTime:
            p.selectRow(int32_t(daysFromCivil(c.year, c.month, c.day) - dayIndexOrigin()), 0, animated);
            p.selectRow(c.hour, 1, animated);
            p.selectRow(c.minute / minuteInterval_, 2, animated);
            break;
        case Mode::CountDownTimer:
            p.selectRow(int32_t(countDown_ / 3600), 0, animated);
            // For example, 5400 seconds selects row 1 on the hour wheel and minute 30 / interval
            // on the minute wheel.
            p.selectRow(int32_t(std::fmod(countDown_, 3600) / 60) / minuteInterval_, 1, animated);
            break;
    }
}

Date DatePicker::dateFromWheels() const {
    // Starting from the current date keeps the fields the mode doesn't show, such as seconds, or
    // the date in Time mode.
    Civil c = toCivil(date_);
    auto& p = *picker_;
    switch (mode_) {
        case Mode::Date:
            c.year = firstYear() + p.selectedRowInComponent(0);
            c.month = p.selectedRowInComponent(1) + 1;
            c.day = p.selectedRowInComponent(2) + 1;
            break;
        case Mode::Time:
            c.hour = p.selectedRowInComponent(0);
            c.minute = p.selectedRowInComponent(1) * minuteInterval_;
            break;
        case Mode::DateAndTime: {
            int y, m, d;
            civilFromDays(dayIndexOrigin() + p.selectedRowInComponent(0), y, m, d);
            c.year = y, c.month = m, c.day = d;
            c.hour = p.selectedRowInComponent(1);
            c.minute = p.selectedRowInComponent(2) * minuteInterval_;
            break;
        }
        case Mode::CountDownTimer: break;
    }
    return fromCivil(c);
}

int32_t DatePicker::numberOfComponentsInPickerView(PickerView&) {
    return mode_ == Mode::Date || mode_ == Mode::DateAndTime ? 3 : 2;
}

int32_t DatePicker::numberOfRowsInComponent(PickerView&, int32_t component) {
    int minutes = 60 / minuteInterval_;
    switch (mode_) {
        // The day wheel always has 31 rows; fromCivil pulls any day beyond the month's length
        // back.
        case Mode::Date: return component == 0 ? lastYear() - firstYear() + 1 : component == 1 ? 12 : 31;
        case Mode::Time:
        case Mode::CountDownTimer: return component == 0 ? 24 : minutes;
        case Mode::DateAndTime: {
            if (component != 0) return component == 1 ? 24 : minutes;
            int64_t last = maximum_ ? civilDay(*maximum_) : anchorDay_ + kDayWheelSpan;
            // Keeps at least one row even when the last day falls before the origin.
            return int32_t(std::max<int64_t>(1, last - dayIndexOrigin() + 1));
        }
    }
    return 0;
}

std::optional<std::string> DatePicker::titleForRow(PickerView&, int32_t row, int32_t component) {
    switch (mode_) {
        case Mode::Date:
            if (component == 0) return std::to_string(firstYear() + row) + "年";
            if (component == 1) return std::to_string(row + 1) + "月";
            return std::to_string(row + 1) + "日";
        case Mode::Time: return two(component == 0 ? row : row * minuteInterval_);
        case Mode::CountDownTimer:
            return component == 0 ? std::to_string(row) + "小时" : std::to_string(row * minuteInterval_) + "分钟";
        case Mode::DateAndTime: {
            if (component != 0) return two(component == 1 ? row : row * minuteInterval_);
            int64_t day = dayIndexOrigin() + row;
            int y, m, d;
            civilFromDays(day, y, m, d);
            // Today is found with the same offset as the rows, so both are in the picker's time
            // zone.
            Civil today = toCivil(Clock::current().now());
            if (day == daysFromCivil(today.year, today.month, today.day)) return std::string("今天");
            // Day 0 maps to index 0, matching the first entry; the double modulo keeps earlier
            // days in range, so day -1 gives 6, the last entry.
            return std::to_string(m) + "月" + std::to_string(d) + "日 " + kWeekdays[((day % 7) + 7) % 7];
        }
    }
    return std::nullopt;
}

float DatePicker::widthForComponent(PickerView&, int32_t component) {
    float w = bounds().size.width;
    // The day wheel takes half the width, and the hour and minute wheels a quarter each.
    if (mode_ == Mode::DateAndTime) return component == 0 ? w * 0.5f : w * 0.25f;
    return -1;
}

void DatePicker::didSelectRow(PickerView&, int32_t, int32_t) {
    if (mode_ == Mode::CountDownTimer) {
        // A countdown comes straight from the rows and leaves date_ unchanged.
        countDown_ =
            picker_->selectedRowInComponent(0) * 3600.0 + picker_->selectedRowInComponent(1) * minuteInterval_ * 60.0;
        sendActionsForControlEvents(ValueChanged);
        return;
    }
    Date wanted = dateFromWheels();
    Date kept = clamp(wanted);
    // A day past the end of the month, or a date past a limit, rolls the wheels back to it.
    date_ = kept;
    // Moves the wheels to the date that was kept, so a wheel left on 31 February rolls back to the
    // month's last day.
    showDate(true);
    sendActionsForControlEvents(ValueChanged);
}

}  // namespace pf
