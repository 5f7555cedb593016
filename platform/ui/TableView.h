// A table: a vertical list of rows in sections, on a scroll view. The data source says how many
// sections and rows there are and makes the cell of a row; the delegate gives heights, section
// headers and footers, and hears selection. Only the rows in view have cells; a cell that
// scrolls away goes to a reuse pool by its identifier, so a list of 10,000 rows costs what a
// screen of them costs. Rows and sections are inserted, deleted and reloaded with animations
// (one batch between beginUpdates and endUpdates, with a completion); a row swiped to the left
// offers a delete button when the data source lets it be edited.
//
//   table_ = pf::make<pf::TableView>(pf::Rect(0, 64, 320, 504), pf::TableView::Style::Plain);
//   table_->setDataSource(self<TableViewDataSource>());
//   table_->setDelegate(self<TableViewDelegate>());
//   table_->insertRowsAtIndexPaths({{0, 0}}, pf::TableView::RowAnimation::Top);
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "pf/foundation/IndexPath.h"
#include "pf/ui/ScrollView.h"
#include "pf/ui/TableViewCell.h"

namespace pf {

class SwipeGestureRecognizer;
class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int32_t numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int32_t numberOfRowsInSection(TableView&, int32_t section) = 0;
    virtual Ref<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath indexPath) = 0;
    virtual std::optional<std::string> titleForHeaderInSection(TableView&, int32_t) { return std::nullopt; }
    virtual std::optional<std::string> titleForFooterInSection(TableView&, int32_t) { return std::nullopt; }
    // The letters of the index strip at the right edge, and the section a letter goes to.
    virtual std::vector<std::string> sectionIndexTitlesForTableView(TableView&) { return {}; }
    virtual int32_t sectionForSectionIndexTitle(TableView&, const std::string& title, int32_t index) { return index; }
    // Swipe-to-delete is offered for rows the data source lets be edited (the phone offered it
    // when the data source implemented the commit; here it says so).
    virtual bool canEditRowAtIndexPath(TableView&, IndexPath) { return false; }
    virtual void commitEditingStyle(TableView&, TableViewCell::EditingStyle, IndexPath) {}
};

// Every answer is optional. A negative height means "the table's default".
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual float heightForRowAtIndexPath(TableView& table, IndexPath indexPath);
    virtual float heightForHeaderInSection(TableView&, int32_t) { return -1; }
    virtual float heightForFooterInSection(TableView&, int32_t) { return -1; }
    virtual Ref<View> viewForHeaderInSection(TableView&, int32_t) { return nullptr; }
    virtual Ref<View> viewForFooterInSection(TableView&, int32_t) { return nullptr; }
    virtual void willDisplayCell(TableView&, TableViewCell&, IndexPath) {}
    virtual void didEndDisplayingCell(TableView&, TableViewCell&, IndexPath) {}
    virtual bool shouldHighlightRowAtIndexPath(TableView&, IndexPath) { return true; }
    // nullopt refuses the selection; another index path selects that row instead.
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, IndexPath p) { return p; }
    virtual void didSelectRowAtIndexPath(TableView&, IndexPath) {}
    virtual std::optional<IndexPath> willDeselectRowAtIndexPath(TableView&, IndexPath p) { return p; }
    virtual void didDeselectRowAtIndexPath(TableView&, IndexPath) {}
    virtual TableViewCell::EditingStyle editingStyleForRowAtIndexPath(TableView&, IndexPath) {
        return TableViewCell::EditingStyle::Delete;
    }
    virtual std::string titleForDeleteConfirmationButtonForRowAtIndexPath(TableView&, IndexPath) { return "删除"; }
    virtual void willBeginEditingRowAtIndexPath(TableView&, IndexPath) {}
    virtual void didEndEditingRowAtIndexPath(TableView&, IndexPath) {}
};

class TableView : public ScrollView {
public:
    enum class Style { Plain, Grouped };
    enum class RowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
    enum class ScrollPosition { None, Top, Middle, Bottom };
    enum class SeparatorStyle { None, SingleLine };
    static constexpr double kUpdateAnimationDuration = 0.3;

    explicit TableView(const Rect& frame, Style style = Style::Plain);
    ~TableView() override;

    Style style() const { return style_; }
    void setDataSource(const Weak<TableViewDataSource>& dataSource);
    Ref<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    // Also the scroll view's delegate. A wrapper that wants the scroll events too puts a
    // ScrollViewDelegateForwarder there afterwards: table->ScrollView::setDelegate(forwarder).
    void setDelegate(const Weak<TableViewDelegate>& delegate);
    Ref<TableViewDelegate> tableDelegate() const { return tableDelegate_.lock(); }

    // ---- Look -------------------------------------------------------------------------------
    float rowHeight() const { return rowHeight_; }
    void setRowHeight(float h);
    float sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(float h) { sectionHeaderHeight_ = h; }
    float sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(float h) { sectionFooterHeight_ = h; }
    SeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(SeparatorStyle style);
    const Color& separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const Color& color);
    EdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(const EdgeInsets& inset);
    const Ref<View>& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(const Ref<View>& view);
    const Ref<View>& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(const Ref<View>& view);
    // Fills the table behind everything, not scrolling.
    const Ref<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(const Ref<View>& view);

    // ---- Data -------------------------------------------------------------------------------
    void reloadData();
    int32_t numberOfSections();
    int32_t numberOfRowsInSection(int32_t section);

    // ---- Cells ------------------------------------------------------------------------------
    // A cell of the identifier that left the screen, prepared for reuse; nullptr when none.
    Ref<TableViewCell> dequeueReusableCell(const std::string& identifier);
    // With a factory registered for the identifier, never nullptr.
    void registerCell(const std::string& identifier, std::function<Ref<TableViewCell>()> factory);
    Ref<TableViewCell> dequeueReusableCell(const std::string& identifier, IndexPath indexPath);
    // The cell showing a row, when it is in view.
    Ref<TableViewCell> cellForRowAtIndexPath(IndexPath indexPath);
    std::vector<Ref<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::optional<IndexPath> indexPathForRowAtPoint(Point point);  // content coordinates
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);
    std::vector<IndexPath> indexPathsForRowsInRect(const Rect& rect);
    Rect rectForRowAtIndexPath(IndexPath indexPath);
    Rect rectForSection(int32_t section);
    Rect rectForHeaderInSection(int32_t section);
    Rect rectForFooterInSection(int32_t section);
    // The header or footer view showing for a section (plain headers stick to the top).
    Ref<View> headerViewForSection(int32_t section);
    Ref<View> footerViewForSection(int32_t section);
    void scrollToRowAtIndexPath(IndexPath indexPath, ScrollPosition position, bool animated);

    // ---- Updates ----------------------------------------------------------------------------
    void beginUpdates();
    // Applies the batch; the completion runs when its animations have ended.
    void endUpdates(std::function<void()> completion = {});
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& rows, RowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& rows, RowAnimation animation);
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& rows, RowAnimation animation);
    void insertSections(const std::vector<int32_t>& sections, RowAnimation animation);
    void deleteSections(const std::vector<int32_t>& sections, RowAnimation animation);
    void reloadSections(const std::vector<int32_t>& sections, RowAnimation animation);

    // ---- Selection --------------------------------------------------------------------------
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool on) { allowsSelection_ = on; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool on) { allowsMultipleSelection_ = on; }
    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const { return {selected_.begin(), selected_.end()}; }
    // As the program's own choice: the delegate is not told.
    void selectRowAtIndexPath(std::optional<IndexPath> indexPath, bool animated, ScrollPosition position);
    void deselectRowAtIndexPath(IndexPath indexPath, bool animated);

    // ---- Editing ----------------------------------------------------------------------------
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated = false);
    // The row showing its delete button after a swipe.
    std::optional<IndexPath> indexPathShowingDeleteConfirmation();
    void hideDeleteConfirmation();

    // ---- Section index ----------------------------------------------------------------------
    std::vector<std::string> sectionIndexTitles() const { return indexTitles_; }
    // The strip at the right edge (nullptr without titles), and where one title sits on it in
    // the table's coordinates.
    Ref<View> sectionIndexView() const { return indexView_; }
    // The index's letters and its band behind them (the tint colour and clear by default). The
    // title "🔍" (the phone's search entry) is drawn as a magnifier, whatever the fonts.
    static constexpr const char* kSectionIndexSearch = "\xF0\x9F\x94\x8D";
    std::optional<Color> sectionIndexColor() const { return indexColor_; }
    void setSectionIndexColor(const std::optional<Color>& color);
    std::optional<Color> sectionIndexBackgroundColor() const { return indexBackground_; }
    void setSectionIndexBackgroundColor(const std::optional<Color>& color);
    Rect rectForSectionIndexTitle(size_t index);
    void scrollToSectionIndexTitle(size_t index);

    // Number of cells ever made by the data source for this table; for tests of reuse.
    size_t reusePoolSize() const;

    void layoutSubviews() override;
    void didMoveToWindow() override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
    void contentOffsetDidChange() override;
    void boundsSizeDidChange(Size oldSize) override;

private:
    struct Section {
        float y = 0;  // top of the section in content coordinates
        float header = 0, footer = 0;
        std::vector<float> rowY;  // n + 1 offsets from the top of the first row
        float rowsHeight() const { return rowY.empty() ? 0 : rowY.back(); }
        float height() const { return header + rowsHeight() + footer; }
        int32_t rows() const { return rowY.empty() ? 0 : int32_t(rowY.size() - 1); }
    };
    struct Update {
        enum Kind { InsertRows, DeleteRows, ReloadRows, InsertSections, DeleteSections, ReloadSections } kind;
        std::vector<IndexPath> rows;
        std::vector<int32_t> sections;
        RowAnimation animation;
    };

    void rebuildModel();
    void layoutTable();
    void placeHeadersAndFooters(const Rect& visible);
    Ref<TableViewCell> makeCell(IndexPath p);
    void enqueue(const Ref<TableViewCell>& cell, IndexPath p);
    void configureCell(TableViewCell& cell, IndexPath p);
    Rect rowRect(IndexPath p) const;
    bool validRow(IndexPath p) const;
    float contentHeight() const;
    float tableWidth() const { return bounds().size.width; }
    void addUpdate(Update u);
    void applyUpdates(std::vector<Update> updates, std::function<void()> completion);
    void userSelect(IndexPath p);
    void onSwipe();
    void offerDelete(const Ref<TableViewCell>& cell, IndexPath p);
    void onEditingControl(Ref<Object> sender);
    void applyEditing(TableViewCell& cell, IndexPath p, bool animated);
    void commitDelete();
    void updateIndexView();
    std::optional<IndexPath> rowAt(Point contentPoint) const;

    Style style_;
    Weak<TableViewDataSource> dataSource_;
    Weak<TableViewDelegate> tableDelegate_;
    float rowHeight_ = TableViewCell::kDefaultHeight;
    float sectionHeaderHeight_ = -1, sectionFooterHeight_ = -1;
    SeparatorStyle separatorStyle_ = SeparatorStyle::SingleLine;
    Color separatorColor_ = Color::rgb(200, 199, 204);
    EdgeInsets separatorInset_{0, 15, 0, 0};
    Ref<View> tableHeaderView_, tableFooterView_, backgroundView_, indexView_;
    std::vector<std::string> indexTitles_;
    std::optional<Color> indexColor_, indexBackground_;

    std::vector<Section> sections_;
    bool needsReload_ = true;
    bool inLayout_ = false;
    std::map<IndexPath, Ref<TableViewCell>> visible_;
    std::map<int32_t, Ref<View>> headers_, footers_;
    std::unordered_map<std::string, std::vector<Ref<TableViewCell>>> pool_;
    std::unordered_map<std::string, std::function<Ref<TableViewCell>()>> factories_;

    int updateDepth_ = 0;
    std::vector<Update> pending_;
    std::vector<std::function<void()>> pendingCompletions_;

    std::set<IndexPath> selected_;
    std::optional<IndexPath> pressed_;
    bool swallowTouches_ = false;
    bool allowsSelection_ = true, allowsMultipleSelection_ = false, editing_ = false;
    Ref<SwipeGestureRecognizer> swipe_;
    Weak<TableViewCell> confirming_;
};

}  // namespace pf
