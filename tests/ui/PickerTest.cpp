/*
 * Tests the wheel picker and the date picker built on it through a test UI driver: a data source
 * and delegate supply columns, rows, titles or views and widths, and the picker reports only user
 * selections back. Drags and taps are driven as simulated touches plus clock advances, then
 * checked as selected rows and content offsets. Date picker tests set the time zone offset and
 * mode before the date, read rows off the inner picker view, and check clamping to limits, minute
 * intervals and count-down durations. Rendering writes PNG screenshots.
 */
#include <gtest/gtest.h>

#include "support/ui/UiDriver.h"
#include "pf/ui/DatePicker.h"
#include "pf/ui/Label.h"
#include "pf/ui/PickerView.h"

using pf::make;
using pf::Point;
using pf::Rect;

namespace {

// One object serves as data source and delegate; column 0 has seven titles and column 1 three, and
// each user selection is stored as (row, component).
struct Teams : pf::Object, pf::PickerViewDataSource, pf::PickerViewDelegate {
    std::vector<std::vector<std::string>> columns{{"曼联", "切尔西", "阿森纳", "利物浦", "热刺", "曼城", "埃弗顿"},
                                                  {"1", "2", "3"}};
    std::vector<std::pair<int, int>> selections;
    int32_t numberOfComponentsInPickerView(pf::PickerView&) override { return int32_t(columns.size()); }
    int32_t numberOfRowsInComponent(pf::PickerView&, int32_t c) override { return int32_t(columns[size_t(c)].size()); }
    std::optional<std::string> titleForRow(pf::PickerView&, int32_t r, int32_t c) override {
        return columns[size_t(c)][size_t(r)];
    }
    void didSelectRow(pf::PickerView&, int32_t r, int32_t c) override { selections.push_back({r, c}); }
    // Column 0 is 200 wide and column 1 is 120, together the picker's 320 width, so a tap at x 260
    // lands in column 1.
    float widthForComponent(pf::PickerView&, int32_t c) override { return c == 0 ? 200 : 120; }
};

}  // namespace

TEST(PickerViewTest, ComponentsRowsTitlesAndSelection) {
    pftest::UiDriver ui;
    auto teams = make<Teams>();
    auto picker = make<pf::PickerView>(Rect(0, 352, 320, 216));
    picker->setDataSource(teams);
    picker->setDelegate(teams);
    ui.window().addSubview(picker);
    ui.layout();
    EXPECT_EQ(picker->numberOfComponents(), 2);
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 7);
    // The width comes from the delegate; the height is the 32-point row used throughout.
    EXPECT_EQ(picker->rowSizeForComponent(0), pf::Size(200, 32));
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    auto label = pf::cast<pf::Label>(picker->viewForRow(0, 0));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "曼联");
    // The selected row sits in the middle band.
    EXPECT_NEAR(label->convertPoint(label->bounds().center(), nullptr).y, 352 + 108, 0.01);

    // Selecting in code moves the wheel without calling didSelectRow.
    picker->selectRow(3, 0, false);
    EXPECT_EQ(picker->selectedRowInComponent(0), 3);
    EXPECT_TRUE(teams->selections.empty());  // the program's own choice is not reported

    // A drag up by about two rows settles exactly on a row and tells the delegate.
    ui.touchDown({100, 460});
    ui.advance(0.1);
    // The finger moves from y 460 to 395, 65 points up, about two 32-point rows, so row 3 becomes
    // row 5.
    ui.touchMove({100, 430});
    ui.touchMove({100, 395});
    ui.advance(0.5);
    ui.touchUp({100, 395});
    ui.advance(1);
    EXPECT_EQ(picker->selectedRowInComponent(0), 5);
    // The band centre is 216 / 2 = 108 points down, and row 5's centre is 5 * 32 + 16 = 176 in the
    // wheel, so the offset is 176 - 108 = 68, written 5 * 32 - 92.
    EXPECT_EQ(picker->wheel(0)->contentOffset().y, 5 * 32 - 92);
    ASSERT_EQ(teams->selections.size(), 1u);
    EXPECT_EQ(teams->selections[0], std::make_pair(5, 0));

    // Tapping the row below the band turns the wheel to it.
    ui.advance(1);
    // y 460 is the band centre, 352 + 108, so 460 + 32 is the next row down in column 1.
    ui.tapAt({260, 460 + 32});
    ui.advance(1);
    EXPECT_EQ(picker->selectedRowInComponent(1), 1);
    EXPECT_EQ(teams->selections.back(), std::make_pair(1, 1));
}

TEST(DatePickerTest, DateModeWheelsLimitsAndValueChanged) {
    pftest::UiDriver ui;
    auto picker = make<pf::DatePicker>(Rect(0, 352, 320, 216));
    // The offset is in seconds: 8 hours ahead of UTC.
    picker->setTimeZoneOffset(8 * 3600);
    picker->setDatePickerMode(pf::DatePicker::Mode::Date);
    // 2026-01-31 12:00 in Beijing.
    pf::Date jan31(1769832000.0);
    // Limits are 300 days before and 60 days after the starting date.
    picker->setMinimumDate(pf::Date(jan31.timeIntervalSince1970() - 300 * 86400.0));
    picker->setMaximumDate(pf::Date(jan31.timeIntervalSince1970() + 60 * 86400.0));
    picker->setDate(jan31);
    int changes = 0;
    auto counter = make<pf::Object>();
    picker->addTarget(pf::Action(counter, [&] { ++changes; }), pf::Control::ValueChanged);
    ui.window().addSubview(picker);
    ui.layout();
    auto& wheels = *picker->pickerView();
    EXPECT_EQ(wheels.numberOfComponents(), 3);
    EXPECT_EQ(wheels.numberOfRowsInComponent(0), 2);  // 2025 and 2026
    EXPECT_EQ(wheels.selectedRowInComponent(0), 1);
    EXPECT_EQ(wheels.selectedRowInComponent(1), 0);
    // Row 30 is the 31st when day rows start at the 1st.
    EXPECT_EQ(wheels.selectedRowInComponent(2), 30);
    EXPECT_EQ(pf::cast<pf::Label>(wheels.viewForRow(1, 0))->text(), "2026年");

    // Turning the month to February: the 31st rolls back to the 28th.
    auto month = wheels.wheel(1);
    pf::Point middle = month->convertPoint(month->bounds().center(), nullptr);
    // One row below the month wheel's centre is the next month; the day is clamped, so the date
    // moves 28 days rather than 31, and the day wheel follows to row 27 after settling.
    ui.tapAt({middle.x, middle.y + 32});
    ui.advance(1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(picker->date().timeIntervalSince1970(), jan31.timeIntervalSince1970() + 28 * 86400.0);
    ui.advance(1);
    EXPECT_EQ(wheels.selectedRowInComponent(2), 27);

    // Past the maximum (2026-04-01), the date stays at the maximum.
    ui.tapAt({middle.x, middle.y + 64});
    // Each tap at +64 is two rows down; after both, the date is held at the maximum.
    ui.advance(1);
    ui.tapAt({middle.x, middle.y + 64});
    ui.advance(1);
    EXPECT_EQ(picker->date().timeIntervalSince1970(), picker->maximumDate()->timeIntervalSince1970());
}

TEST(DatePickerTest, TimeAndCountDownModes) {
    pftest::UiDriver ui;
    auto picker = make<pf::DatePicker>(Rect(0, 352, 320, 216));
    // With offset 0, 9 * 3600 + 25 * 60 seconds reads directly as hour 9, minute 25.
    picker->setTimeZoneOffset(0);
    picker->setDatePickerMode(pf::DatePicker::Mode::Time);
    // A 5-minute interval gives 60 / 5 = 12 minute rows, and minute 25 is row 25 / 5 = 5, labelled
    // 25.
    picker->setMinuteInterval(5);
    picker->setDate(pf::Date(3600 * 9 + 60 * 25));
    ui.window().addSubview(picker);
    ui.layout();
    auto& wheels = *picker->pickerView();
    EXPECT_EQ(wheels.numberOfRowsInComponent(1), 12);
    EXPECT_EQ(wheels.selectedRowInComponent(0), 9);
    EXPECT_EQ(wheels.selectedRowInComponent(1), 5);
    EXPECT_EQ(pf::cast<pf::Label>(wheels.viewForRow(5, 1))->text(), "25");

    // Day and time: the day wheel names today, the others show the hour and minute.
    picker->setDatePickerMode(pf::DatePicker::Mode::DateAndTime);
    picker->setDate(ui.clock().now());
    // The today row's index is read, not assumed; the next row's label contains the pattern
    // checked below instead.
    int32_t today = wheels.selectedRowInComponent(0);
    EXPECT_EQ(pf::cast<pf::Label>(wheels.viewForRow(today, 0))->text(), "今天");
    EXPECT_NE(pf::cast<pf::Label>(wheels.viewForRow(today + 1, 0))->text().find("日 周"), std::string::npos);
    pf::Date next(ui.clock().now().timeIntervalSince1970() + 86400);
    // Setting the date one day later with animation moves the day wheel one row once it settles.
    picker->setDate(next, true);
    ui.advance(0.5);
    EXPECT_EQ(wheels.selectedRowInComponent(0), today + 1);

    picker->setDatePickerMode(pf::DatePicker::Mode::CountDownTimer);
    // 2 h 10 min 30 s is stored without its 30 seconds; with the 5-minute interval set earlier,
    // the hour row is 2 and the minute row 10 / 5 = 2.
    picker->setCountDownDuration(2 * 3600 + 10 * 60 + 30);
    EXPECT_EQ(picker->countDownDuration(), 2 * 3600 + 10 * 60);
    EXPECT_EQ(wheels.selectedRowInComponent(0), 2);
    EXPECT_EQ(wheels.selectedRowInComponent(1), 2);
}

TEST(DatePickerTest, Renders) {
    pftest::UiDriver ui;
    auto picker = make<pf::DatePicker>(Rect(0, 352, 320, 216));
    picker->setTimeZoneOffset(8 * 3600);
    picker->setDatePickerMode(pf::DatePicker::Mode::Date);
    picker->setDate(pf::Date(1769832000.0));
    ui.window().addSubview(picker);
    ui.layout();
    EXPECT_FALSE(ui.writePNG("date_picker.png").empty());
}

TEST(PickerViewTest, DelegateViewsAreReusedAsTheWheelTurns) {
    struct Colours : pf::Object, pf::PickerViewDataSource, pf::PickerViewDelegate {
        int made = 0, reused = 0;
        int32_t numberOfComponentsInPickerView(pf::PickerView&) override { return 1; }
        int32_t numberOfRowsInComponent(pf::PickerView&, int32_t) override { return 100; }
        // Counts fresh views against recycled ones; each returned view is tagged 1000 + row so the
        // test can tell which row it shows.
        pf::Ref<pf::View> viewForRow(pf::PickerView&, int32_t row, int32_t, const pf::Ref<pf::View>& reusing) override {
            auto v = reusing;
            if (v) ++reused;
            else ++made, v = make<pf::View>(Rect(0, 0, 10, 10));
            v->setTag(1000 + row);
            return v;
        }
    };
    pftest::UiDriver ui;
    auto colours = make<Colours>();
    auto picker = make<pf::PickerView>(Rect(0, 352, 320, 216));
    picker->setDataSource(colours);
    picker->setDelegate(colours);
    ui.window().addSubview(picker);
    ui.layout();
    EXPECT_EQ(picker->viewForRow(2, 0)->tag(), 1002);
    // Stepping to every third of 100 rows scrolls the whole column, so most rows are served by
    // recycled views: fewer than 20 made, more than 50 reused.
    for (int r = 0; r < 100; r += 3) picker->selectRow(r, 0, false);
    EXPECT_EQ(picker->viewForRow(99, 0)->tag(), 1099);
    EXPECT_LT(colours->made, 20);
    EXPECT_GT(colours->reused, 50);
}
