// Shared pieces of the timeline tests: summaries built from reply JSON by the real parser with
// the real measurer, a delegate that records what cells tell their owner, and a small table
// that shows summaries as timeline rows, as the list handlers do.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/InfoSummary.h"
#include "model/SpecialItem.h"
#include "pf/foundation/Json.h"
#include "pf/ui/TableView.h"
#include "support/base/Installed.h"
#include "support/base/SettingsAsFound.h"
#include "support/ui/RowTable.h"
#include "support/ui/UiDriver.h"
#include "timeline/InfoSummaryBaseCell.h"
#include "timeline/TimelineTheme.h"
#include "ui/RichInfoTextMeasurer.h"

namespace tltest {

inline pf::Ref<InfoSummary> summary(const std::string& reply, bool origin = false) {
    auto v = pf::Json::parse(std::string_view(reply));
    EXPECT_TRUE(v.has_value()) << reply;
    auto s = InfoSummary::infoSummaryWithDictionary(v ? *v : pf::Value(), origin);
    EXPECT_TRUE(s) << reply;
    return s;
}

// What an owner heard, one line a call ("praiseInfo 1", "videoPlay 42", ...).
struct RecordingOwner : pf::Object, InfoSummaryBaseCellDelegate, PraiseUserViewDelegate {
    std::vector<std::string> calls;
    void votedInfoItem(const pf::Ref<InfoSummaryBaseCell>&, int32_t index) override {
        calls.push_back("votedInfoItem " + std::to_string(index));
    }
    void praiseInfo(const pf::Ref<InfoSummaryBaseCell>&, bool flag) override {
        calls.push_back("praiseInfo " + std::to_string(flag));
    }
    void clickImageView(const pf::Ref<InfoSummaryBaseCell>&) override { calls.push_back("clickImageView"); }
    void previewHeadImageWithUrl(const std::string& url, pf::Rect, const pf::Ref<InfoSummaryBaseCell>&) override {
        calls.push_back("previewHeadImageWithUrl " + url);
    }
    void radioPlay(const pf::Ref<InfoSummaryBaseCell>&, bool flag) override {
        calls.push_back("radioPlay " + std::to_string(flag));
    }
    void audioPlay(const pf::Ref<InfoSummaryBaseCell>&, bool flag) override {
        calls.push_back("audioPlay " + std::to_string(flag));
    }
    void videoPlay(const pf::Ref<InfoSummary>& info) override { calls.push_back("videoPlay " + info->infoId()); }
    void galleryPressed(const pf::Ref<InfoSummary>& info, int32_t index) override {
        calls.push_back("galleryPressed " + info->infoId() + " " + std::to_string(index));
    }
    void specialPressed(const pf::Ref<SpecialItem>& item) override {
        calls.push_back("specialPressed " + item->title());
    }
    void subscribeLive(const pf::Ref<InfoSummary>& info, bool flag) override {
        calls.push_back("subscribeLive " + info->infoId() + " " + std::to_string(flag));
    }
    void requestCurrentCellData(const pf::Ref<InfoSummaryBaseCell>&) override {
        calls.push_back("requestCurrentCellData");
    }
    void cellButtonPressed(const pf::Ref<InfoSummaryBaseCell>&) override { calls.push_back("cellButtonPressed"); }
    void moreSpecialsPressed(const pf::Ref<InfoSummary>& info) override {
        calls.push_back("moreSpecialsPressed " + info->infoId());
    }
    void userInfoPressed(const pf::Ref<InfoSummaryBaseCell>&) override { calls.push_back("userInfoPressed"); }
    void userDidSelect(const pf::Ref<JVUser>&) override { calls.push_back("userDidSelect"); }

    std::string last() const { return calls.empty() ? std::string() : calls.back(); }
};

// A delegate that answers nothing: the cells must not need any optional operation.
struct SilentOwner : pf::Object, InfoSummaryBaseCellDelegate {};

// Summaries shown as timeline rows, with the row heights of the list handlers (width 290).
class TimelineTable : public pftest::RowTable<TimelineTable, InfoSummary, InfoSummaryBaseCell> {
public:
    pf::Weak<InfoSummaryBaseCellDelegate> owner;
    bool toolCells = false;

    // Below the status and navigation bars, on the page colour, as a list screen shows it.
    static pf::Ref<TimelineTable> in(pftest::UiDriver& ui) {
        return RowTable::in(ui, TimelineTheme::color("kPublicMainBgColor"));
    }

protected:
    pf::Ref<pf::TableViewCell> cellForRow(pf::TableView& t, int32_t row) override {
        auto cell = InfoSummaryBaseCell::initWithInfoSummary(rows[size_t(row)], t, toolCells);
        if (auto info = pf::cast<InfoSummaryBaseCell>(cell)) {
            info->setBackgroundColor(pf::Color::clear());
            info->setDelegate(owner);
            info->setTag(row);
            info->updateContent();
        }
        return cell;
    }
    float heightOfRow(int32_t row) override {
        return InfoSummaryBaseCell::heightForCell(rows[size_t(row)], 290, toolCells);
    }
};

// Installs the real measurer for a test, as the application does at start.
struct MeasuredTimeline : ::testing::Test {
    void SetUp() override {
        measurer_.emplace(&InfoTextMeasurer::install, &InfoTextMeasurer::current,
                          std::make_shared<RichInfoTextMeasurer>());
    }
    void TearDown() override { measurer_.reset(); }
    std::optional<pftest::Installed> measurer_;
};

// Timeline rows in a table on the driver's window, their owner recording what it hears.
struct TimelineTableTest : MeasuredTimeline {
    const pftest::SettingsAsFound settings_;  // the text-only mode, which the session stores
    pftest::UiDriver ui;
    pf::Ref<RecordingOwner> owner = pf::make<RecordingOwner>();
    pf::Ref<TimelineTable> table;

    void SetUp() override {
        MeasuredTimeline::SetUp();
        table = TimelineTable::in(ui);
        table->owner = owner;
    }
    // One row of the reply, drawn; its cell.
    template <class Cell = InfoSummaryBaseCell>
    pf::Ref<Cell> showOne(const std::string& reply) {
        table->show({summary(reply)});
        ui.layout();
        return table->cell<Cell>(0);
    }
    void picture(const std::string& name) {
        ui.writePNG(pftest::UiDriver::artifactsDir() + "/screens/" + name + ".png");
    }
};

}  // namespace tltest
