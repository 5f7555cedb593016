// A date picker: wheels for a date (year, month, day), a time (hour, minute), a day and time,
// or a count-down duration, in the phone's Chinese look ("2026年", "3月", "8日"). The date is
// kept within the minimum and maximum: a wheel turned past either rolls back to it. Settling a
// wheel sends ValueChanged to the targets.
//
//   auto picker = pf::make<pf::DatePicker>();
//   picker->setDatePickerMode(pf::DatePicker::Mode::Date);
//   picker->setMaximumDate(pf::Clock::current().now());
//   picker->addTarget(pf::Action(self(), &BirthdayScreen::onDate), pf::Control::ValueChanged);
#pragma once

#include <optional>

#include "pf/foundation/Date.h"
#include "pf/ui/Control.h"
#include "pf/ui/PickerView.h"

namespace pf {

class DatePicker : public Control, public PickerViewDataSource, public PickerViewDelegate {
public:
    enum class Mode { Time, Date, DateAndTime, CountDownTimer };

    explicit DatePicker(const Rect& frame = Rect(0, 0, 320, 216));
    ~DatePicker() override;

    Mode datePickerMode() const { return mode_; }
    void setDatePickerMode(Mode mode);
    Date date() const { return date_; }
    void setDate(Date date, bool animated = false);
    std::optional<Date> minimumDate() const { return minimum_; }
    void setMinimumDate(std::optional<Date> date);
    std::optional<Date> maximumDate() const { return maximum_; }
    void setMaximumDate(std::optional<Date> date);
    int minuteInterval() const { return minuteInterval_; }
    void setMinuteInterval(int minutes);
    // Seconds, in whole minutes, for the count-down mode.
    double countDownDuration() const { return countDown_; }
    void setCountDownDuration(double seconds);
    // Seconds east of UTC in which the wheels show the date; the device's zone by default.
    int timeZoneOffset() const { return tzOffset_; }
    void setTimeZoneOffset(int seconds);

    const Ref<PickerView>& pickerView();

    void layoutSubviews() override;
    void didMoveToWindow() override;

    int32_t numberOfComponentsInPickerView(PickerView&) override;
    int32_t numberOfRowsInComponent(PickerView&, int32_t component) override;
    std::optional<std::string> titleForRow(PickerView&, int32_t row, int32_t component) override;
    void didSelectRow(PickerView&, int32_t row, int32_t component) override;
    float widthForComponent(PickerView&, int32_t component) override;

private:
    struct Civil {
        int year, month, day, hour, minute, second;
    };
    Civil toCivil(Date d) const;
    Date fromCivil(const Civil& c) const;
    int firstYear() const;
    int lastYear() const;
    Date clamp(Date d) const;
    void showDate(bool animated);
    Date dateFromWheels() const;
    int64_t dayIndexOrigin() const;  // days since 1970 of the first row of the day wheel
    int64_t civilDay(Date d) const;

    Ref<PickerView> picker_;
    Mode mode_ = Mode::DateAndTime;
    Date date_;
    std::optional<Date> minimum_, maximum_;
    int minuteInterval_ = 1;
    double countDown_ = 0;
    int tzOffset_ = 0;
    int64_t anchorDay_ = 0;  // the day wheel spans years either side of it without limits
};

}  // namespace pf
