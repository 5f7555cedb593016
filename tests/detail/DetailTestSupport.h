// Shared pieces of the detail tests: blocks built from reply JSON by the real model with the
// real measurer, a block-cell delegate that records what it hears, and a table that shows
// blocks as the detail screen's content rows.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "detail/blocks/JVInfoBlockCellFactory.h"
#include "model/ImageItem.h"
#include "model/InfoBlock.h"
#include "model/InfoTextMeasurer.h"
#include "model/SpecialItem.h"
#include "pf/foundation/Json.h"
#include "pf/ui/TableView.h"
#include "support/base/Installed.h"
#include "support/base/SettingsAsFound.h"
#include "support/ui/RowTable.h"
#include "support/ui/UiDriver.h"
#include "timeline/TimelineTheme.h"
#include "ui/RichInfoTextMeasurer.h"

namespace detailtest {

// A block of the reply; a type without a model class becomes a plain block of that type.
inline pf::Ref<InfoBlock> block(const std::string& json) {
    // Parses the reply; a parse failure is a non-fatal test failure naming the input, and the
    // function then returns null so the caller's own checks fail next.
    auto v = pf::Json::parse(std::string_view(json));
    EXPECT_TRUE(v.has_value()) << json;
    if (!v) return nullptr;
    // The model's factory is tried first; only when it returns no block does a plain InfoBlock
    // take the dictionary, and a value that is not a dictionary leaves that plain block
    // uninitialised.
    if (auto b = InfoBlock::infoBlockWithDictinary(*v)) return b;
    auto plain = pf::make<InfoBlock>();
    if (auto d = v->asDictionary()) plain->initWithDictionary(*d);
    return plain;
}

// Formats a rectangle as "x,y,width,height" with %g, so whole numbers print without decimals: {15,
// 40, 290, 31} gives "15,40,290,31". Two frames can then be compared as strings, with both shown
// in a failure message.
inline std::string rect(pf::Rect r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%g,%g,%g,%g", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return buf;
}

// What a block-cell delegate heard, one line a call.
struct RecordingBlockDelegate : pf::Object, JVInfoBlockCellDelegate {
    // One entry per delegate call, in arrival order: a one-word tag followed by the call's
    // arguments, separated by spaces, so a test checks a whole call against one string.
    std::vector<std::string> calls;
    void videoDidClickWithUrl(const std::string& url, const std::string& id) override {
        calls.push_back("video " + url + " " + id);
    }
    void imageDidClickWithPreviewImageUrl(const std::string& preview, const std::string& original, JVInfoBlockCell&,
                                          pf::Rect frame) override {
        calls.push_back("image " + preview + " " + original + " " + rect(frame));
    }
    void voteItemDidClickAtIndex(int32_t i, JVInfoBlockCell&) override { calls.push_back("vote " + std::to_string(i)); }
    void pkItemDidClickAtIndex(int32_t i, JVInfoBlockCell&) override { calls.push_back("pk " + std::to_string(i)); }
    void audioDidClickWithUrl(const std::string& url) override { calls.push_back("audio " + url); }
    void imageDidClickAtIndex(int32_t i, const std::vector<pf::Ref<ImageItem>>& g, JVInfoBlockCell&) override {
        // Only the tapped index and the gallery's size are kept, for example "gallery 2/5", not
        // the items themselves.
        calls.push_back("gallery " + std::to_string(i) + "/" + std::to_string(g.size()));
    }
    // The item is dereferenced for its title, so this call must be given a non-null item.
    void specialItemDidClick(const pf::Ref<SpecialItem>& item) override { calls.push_back("special " + item->title()); }
    // std::to_string of a bool prints 1 or 0, so switching the alarm on records "alarm 1".
    void setLiveAlarm(bool on, JVInfoBlockCell&) override { calls.push_back("alarm " + std::to_string(on)); }
    void betMatchDidClickAtIndex(int32_t i, JVInfoBlockCell&) override { calls.push_back("bet " + std::to_string(i)); }
    void gameButtonDidClickAtIndex(int32_t tag, JVInfoBlockCell&) override {
        calls.push_back("game " + std::to_string(tag));
    }
    void toolDidClickAtIndex(int32_t i, JVInfoBlockCell&) override { calls.push_back("tool " + std::to_string(i)); }
    void headImageDidClickWithUrl(const std::string& url) override { calls.push_back("head " + url); }
    // Returns the newest entry, or an empty string when nothing was heard, so a test can check it
    // without first checking the count.
    std::string last() const { return calls.empty() ? std::string() : calls.back(); }
};

// Blocks shown as content rows, as the detail screen shows them.
class BlockTable : public pftest::RowTable<BlockTable, InfoBlock, JVInfoBlockCell> {
public:
    // A weak reference: the table does not keep the delegate alive. BlockTableTest holds the
    // recorder strongly and assigns it here in SetUp.
    pf::Weak<JVInfoBlockCellDelegate> owner;
    std::string infoId = "9001";

    static pf::Ref<BlockTable> in(pftest::UiDriver& ui) {
        // The table is built in the driver's window on the timeline's main background colour.
        return RowTable::in(ui, TimelineTheme::color("kPublicMainBgColor"));
    }

protected:
    pf::Ref<pf::TableViewCell> cellForRow(pf::TableView& t, int32_t row) override {
        // The last-row flag is true only for the final block: with three blocks, only row 2 gets
        // it.
        auto cell =
            JVInfoBlockCellFactory::cellWithBlock(rows[size_t(row)], t, row + 1 == int32_t(rows.size()), infoId);
        // A block the factory makes no cell for still gets an empty TableViewCell, because the
        // table needs a cell for every row.
        if (!cell) return pf::make<pf::TableViewCell>();
        // The info id and the delegate are set on every cell this returns, so any tap on any row
        // reaches the same owner.
        cell->setCurrentInfoId(infoId);
        cell->setDelegate(owner);
        return cell;
    }
    // Heights come from the same factory as the cells. They are measured with whichever text
    // measurer is installed when the table asks.
    float heightOfRow(int32_t row) override { return JVInfoBlockCellFactory::cellHeightWithBlock(rows[size_t(row)]); }
};

struct BlockTableTest : ::testing::Test {
    // Declared first, so it is constructed before all other members and destroyed after them.
    const pftest::SettingsAsFound settings_;  // the text-only mode, which the session stores
    pftest::UiDriver ui;
    pf::Ref<RecordingBlockDelegate> owner = pf::make<RecordingBlockDelegate>();
    pf::Ref<BlockTable> table;
    // Optional, so the measurer's installation can be started in SetUp and ended in TearDown, at
    // points the test chooses.
    std::optional<pftest::Installed> measurer_;

    void SetUp() override {
        // The measurer is installed before the table is built, because row heights are measured
        // through it.
        measurer_.emplace(&InfoTextMeasurer::install, &InfoTextMeasurer::current,
                          std::make_shared<RichInfoTextMeasurer>());
        table = BlockTable::in(ui);
        table->owner = owner;
    }
    // Ends the installation while the table and the driver still exist.
    void TearDown() override { measurer_.reset(); }
    // The cell type defaults to JVInfoBlockCell. A test names a subclass to get the row's cell as
    // that type.
    template <class Cell = JVInfoBlockCell>
    pf::Ref<Cell> cell(int32_t row) {
        return table->cell<Cell>(row);
    }
    void picture(const std::string& name) {
        // Layout runs first so the picture shows current frames; the file goes to the screens
        // folder of the artifacts directory as name.png.
        ui.layout();
        ui.writePNG(pftest::UiDriver::artifactsDir() + "/screens/" + name + ".png");
    }
};

}  // namespace detailtest
