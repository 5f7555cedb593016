/*
 * Lays a data source's sections and rows out down a scroll view, making cells only for rows in
 * view and recycling the rest in a pool keyed by reuse identifier. rebuildModel caches each
 * section's top, header and footer heights and running row offsets; layout, hit testing and the
 * rect queries all read that cache, and needsReload_ marks it stale so most queries rebuild it
 * lazily first. layoutTable runs on layout and on every content offset change: it recycles cells
 * that left the bounds, makes cells for rows that entered, places headers and footers, and frames
 * the section index strip. Touches highlight the pressed row and select it on release over that
 * same row, through the delegate's will/did hooks.
 */
#include "pf/ui/TableView.h"

#include <algorithm>
#include <stdexcept>

#include "pf/graphics/GraphicsContext.h"
#include "pf/runtime/RunLoop.h"
#include "pf/ui/Label.h"

namespace pf {

namespace {

// Automatic header and footer heights used when neither the delegate nor a fixed section height
// gives one: a titled plain band, a titled grouped band, and the gap an untitled grouped header or
// footer still takes.
constexpr float kPlainTitleHeight = 22;
constexpr float kGroupedTitleHeight = 38;
constexpr float kGroupedGap = 18;
// Width of the section index strip, which is framed against the right edge of the visible bounds.
constexpr float kIndexWidth = 15;

// The default header and footer of a section: its title on the table's grouped or plain band.
class SectionTitleView : public View {
public:
    // The 320x22 frame is only a starting size; placeHeadersAndFooters sets the real frame to the
    // table's width and the section's header or footer height. Grouped headers show their title
    // upper-cased, while grouped footers keep its case.
    SectionTitleView(const std::string& title, bool grouped, bool footer) : View(Rect(0, 0, 320, 22)) {
        grouped_ = grouped;
        setBackgroundColor(grouped ? Color::clear() : Color::rgb(247, 247, 247));
        label_ = make<Label>();
        label_->setText(grouped && !footer ? upper(title) : title);
        label_->setFont(grouped ? Font::systemFont(footer ? 13 : 14) : Font::boldSystemFont(17));
        label_->setTextColor(grouped ? Color::rgb(109, 109, 114) : Color::black());
        label_->setBackgroundColor(Color::clear());
        addSubview(label_);
    }
    // Grouped titles sit 6 above the band's bottom, plain titles are centred. For example, a
    // 38-high grouped band with a 17-high line gives y = 38 - 17 - 6 = 15. A band shorter than the
    // line clamps y to 0.
    void layoutSubviews() override {
        Rect b = bounds();
        float h = label_->font().lineHeight();
        float y = grouped_ ? b.height() - h - 6 : (b.height() - h) / 2;
        label_->setFrame({15, std::max(0.f, y), std::max(0.f, b.width() - 30), h});
    }
    // Changes only the ASCII letters a to z, so bytes of multi-byte UTF-8 characters, which all
    // lie at or above 0x80, pass through unchanged.
    static std::string upper(std::string s) {
        for (auto& c : s)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        return s;
    }

private:
    Ref<Label> label_;
    bool grouped_ = false;
};

// The search entry of the index: a magnifier drawn in the strip's colour, so it never depends on
// an emoji font being installed.
class IndexMagnifier : public View {
public:
    explicit IndexMagnifier(const Color& color) : color_(color) { setBackgroundColor(Color::clear()); }
    void drawRect(GraphicsContext& ctx, const Rect&) override {
        const Rect b = bounds();
        // The glyph is sized from the smaller side less a 4 margin, and nothing is drawn when that
        // leaves no room. For a 15x16 slot, side = 11, the ring radius is about 3.6, and the
        // ring's centre sits about 1.3 up and left of the slot's centre.
        const float side = std::min(b.width(), b.height()) - 4;
        if (side <= 0) return;
        const float r = side * 0.33f;
        const Point c(b.midX() - side * 0.12f, b.midY() - side * 0.12f);
        ctx.setStrokeColor(color_);
        ctx.setLineWidth(1.5f);
        ctx.beginPath();
        ctx.addEllipse(Rect(c.x - r, c.y - r, 2 * r, 2 * r));
        ctx.strokePath();
        ctx.beginPath();
        // The handle starts on the ring at the lower right, 45 degrees from its centre, and runs
        // out to 0.45 of the side from that centre.
        ctx.moveTo(Point(c.x + r * 0.7f, c.y + r * 0.7f));
        ctx.lineTo(Point(c.x + side * 0.45f, c.y + side * 0.45f));
        ctx.strokePath();
    }

private:
    Color color_;
};

// The strip of section letters at the right edge; touching or sliding over it jumps.
class SectionIndexStrip : public View {
public:
    // Adds one subview per title, in title order, with the search sentinel becoming a magnifier.
    // jump relies on that order, because it passes a subview's position to the table as the title
    // index.
    SectionIndexStrip(TableView* table, const std::vector<std::string>& titles, const Color& color,
                      const Color& background)
        : table_(table) {
        setBackgroundColor(background);
        for (auto& t : titles) {
            if (t == TableView::kSectionIndexSearch) {
                addSubview(make<IndexMagnifier>(color));
                continue;
            }
            auto l = make<Label>();
            l->setText(t);
            l->setFont(Font::boldSystemFont(11));
            l->setTextColor(color);
            l->setTextAlignment(TextAlignment::Center);
            l->setBackgroundColor(Color::clear());
            addSubview(l);
        }
    }
    // table_ is a raw pointer, so the table calls this when it is destroyed or when it replaces
    // the strip; afterwards jump does nothing.
    void detach() { table_ = nullptr; }
    // The band of one title, evenly spaced and centred vertically.
    Rect slot(size_t i) const {
        size_t n = subviews().size();
        Rect b = bounds();
        float h = std::min(16.f, n ? b.height() / float(n) : 0.f);
        float top = b.minY() + (b.height() - h * float(n)) / 2;
        return {b.minX(), top + h * float(i), b.width(), h};
    }
    void layoutSubviews() override {
        for (size_t i = 0; i < subviews().size(); ++i) subviews()[i]->setFrame(slot(i));
    }
    void touchesBegan(const TouchSet& t, const Event&) override { jump(t); }
    void touchesMoved(const TouchSet& t, const Event&) override { jump(t); }
    void touchesEnded(const TouchSet&, const Event&) override {}
    void touchesCancelled(const TouchSet&, const Event&) override {}

private:
    // Only the first touch counts. Picks the first slot whose bottom lies below the touch, so a
    // touch above the block lands on the first title and a touch below it on the last.
    void jump(const TouchSet& t) {
        if (!table_ || t.empty() || subviews().empty()) return;
        Point p = t[0]->locationInView(this);
        for (size_t i = 0; i < subviews().size(); ++i) {
            Rect s = slot(i);
            if (p.y < s.maxY() || i + 1 == subviews().size()) {
                table_->scrollToSectionIndexTitle(i);
                return;
            }
        }
    }
    TableView* table_;
};

}  // namespace

// The default row height is the table's rowHeight, so a delegate that does not override this still
// gets uniform rows.
float TableViewDelegate::heightForRowAtIndexPath(TableView& table, IndexPath) { return table.rowHeight(); }

TableView::TableView(const Rect& frame, Style style) : ScrollView(frame), style_(style) {
    setBackgroundColor(style == Style::Grouped ? Color::rgb(239, 239, 244) : Color::white());
    setAlwaysBounceVertical(true);
}

// Detaches the strip because it holds a raw pointer back to this table, and it could outlive the
// table while anything else still references it.
TableView::~TableView() {
    if (auto strip = std::dynamic_pointer_cast<SectionIndexStrip>(indexView_)) strip->detach();
}

// Only marks the model stale; sections are re-read at the next layout or at the next query that
// checks needsReload_.
void TableView::setDataSource(const Weak<TableViewDataSource>& dataSource) {
    dataSource_ = dataSource;
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setDelegate(const Weak<TableViewDelegate>& delegate) {
    tableDelegate_ = delegate;
    // The same object also serves as the scroll view delegate. That delegate is built from a
    // locked reference, so if the table delegate is already gone, the scroll delegate becomes
    // empty.
    ScrollView::setDelegate(Weak<ScrollViewDelegate>(delegate.lock()));
    needsReload_ = true;
    setNeedsLayout();
}

// ---- Look -----------------------------------------------------------------------------------

void TableView::setRowHeight(float h) {
    // rowHeight_ is read directly when there is no delegate, and through the default
    // heightForRowAtIndexPath otherwise, so every row offset has to be rebuilt.
    rowHeight_ = h;
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setSeparatorStyle(SeparatorStyle style) {
    separatorStyle_ = style;
    // Only the cells on screen are updated here; cells made later pick the new setting up in
    // makeCell through configureCell.
    for (auto& [p, c] : visible_) configureCell(*c, p);
}

void TableView::setSeparatorColor(const Color& color) {
    separatorColor_ = color;
    for (auto& [p, c] : visible_) configureCell(*c, p);
}

void TableView::setSeparatorInset(const EdgeInsets& inset) {
    separatorInset_ = inset;
    for (auto& [p, c] : visible_) configureCell(*c, p);
}

// The header view's frame height sets where the first section starts, so the whole model has to be
// rebuilt.
void TableView::setTableHeaderView(const Ref<View>& view) {
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = view;
    if (view) addSubview(view);
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setTableFooterView(const Ref<View>& view) {
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    tableFooterView_ = view;
    if (view) addSubview(view);
    needsReload_ = true;
    setNeedsLayout();
}

// The background goes in at index 0, behind everything else; makeCell then inserts cells at index
// 1 so they stay above it. It takes no touches, so touches reach the table itself.
void TableView::setBackgroundView(const Ref<View>& view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = view;
    if (view) {
        view->setUserInteractionEnabled(false);
        insertSubview(view, 0);
        view->setFrame(bounds());
    }
}

// ---- Model ----------------------------------------------------------------------------------

void TableView::rebuildModel() {
    // The flag is cleared first, so the queries that rebuild lazily don't recurse. Sections start
    // below the table header view, or at 0 without one. With no data source there are no sections.
    needsReload_ = false;
    sections_.clear();
    auto ds = dataSource();
    auto d = tableDelegate();
    float y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
    if (!ds) return;
    // A negative section count from the data source is treated as 0, and likewise for row counts
    // below.
    int32_t n = std::max(0, ds->numberOfSectionsInTableView(*this));
    sections_.resize(size_t(n));
    bool grouped = style_ == Style::Grouped;
    for (int32_t s = 0; s < n; ++s) {
        Section& sec = sections_[size_t(s)];
        sec.y = y;
        // Decides a header or footer height in order. A delegate height of 0 or more wins;
        // otherwise a fixed section header or footer height of 0 or more; otherwise a default
        // based on whether the data source gives a title. For example, a grouped section with a
        // header title and no footer title gets 38 and 18.
        auto auto_ = [&](bool footer) {
            float given =
                d ? (footer ? d->heightForFooterInSection(*this, s) : d->heightForHeaderInSection(*this, s)) : -1;
            if (given >= 0) return given;
            float fixed = footer ? sectionFooterHeight_ : sectionHeaderHeight_;
            if (fixed >= 0) return fixed;
            bool titled = footer ? ds->titleForFooterInSection(*this, s).has_value()
                                 : ds->titleForHeaderInSection(*this, s).has_value();
            if (grouped) return titled ? kGroupedTitleHeight : kGroupedGap;
            return titled ? kPlainTitleHeight : 0.f;
        };
        sec.header = auto_(false);
        sec.footer = auto_(true);
        int32_t rows = std::max(0, ds->numberOfRowsInSection(*this, s));
        // rowY holds rows + 1 running offsets from the top of the section's rows, with rowY[r + 1]
        // as the bottom of row r. Row heights of 44 and 60 give {0, 44, 104}. Negative heights
        // count as 0.
        sec.rowY.resize(size_t(rows) + 1);
        float ry = 0;
        sec.rowY[0] = 0;
        for (int32_t r = 0; r < rows; ++r) {
            ry += std::max(0.f, d ? d->heightForRowAtIndexPath(*this, {s, r}) : rowHeight_);
            sec.rowY[size_t(r) + 1] = ry;
        }
        y += sec.height();
    }
    // The index strip is rebuilt only when the titles differ from the cached ones, so an ordinary
    // reload keeps the existing strip.
    if (ds->sectionIndexTitlesForTableView(*this) != indexTitles_) updateIndexView();
}

// With no sections, content is just the header view. Otherwise it ends at the bottom of the last
// section, and the footer view adds its own height beneath that.
float TableView::contentHeight() const {
    float h = sections_.empty() ? (tableHeaderView_ ? tableHeaderView_->frame().height() : 0)
                                : sections_.back().y + sections_.back().height();
    if (tableFooterView_) h += tableFooterView_->frame().height();
    return h;
}

bool TableView::validRow(IndexPath p) const {
    return p.section >= 0 && p.section < int32_t(sections_.size()) && p.row >= 0 &&
           p.row < sections_[size_t(p.section)].rows();
}

// Row rects are in content coordinates and span the full table width. For example, with a section
// at y = 100, a 22 header and rowY {0, 44, 104}, row 1 gets y = 166 and height 60.
Rect TableView::rowRect(IndexPath p) const {
    if (!validRow(p)) return Rect::null();
    const Section& s = sections_[size_t(p.section)];
    float y = s.y + s.header + s.rowY[size_t(p.row)];
    return {0, y, tableWidth(), s.rowY[size_t(p.row) + 1] - s.rowY[size_t(p.row)]};
}

void TableView::reloadData() {
    // Each visible cell goes through enqueue, so the delegate hears didEndDisplayingCell and
    // pooled cells can be reused by the layout below.
    for (auto& [p, c] : visible_) enqueue(c, p);
    visible_.clear();
    for (auto& [s, v] : headers_) v->removeFromSuperview();
    for (auto& [s, v] : footers_) v->removeFromSuperview();
    headers_.clear();
    footers_.clear();
    std::set<IndexPath> keep;
    needsReload_ = true;
    rebuildModel();
    // Selections are kept by index path, not by item, so only those that now fall outside the new
    // counts are dropped.
    for (auto& p : selected_)
        if (validRow(p)) keep.insert(p);
    selected_ = std::move(keep);
    layoutTable();
}

// Rebuilds first if the model is stale, so the count reflects the data source's current answer.
int32_t TableView::numberOfSections() {
    if (needsReload_) rebuildModel();
    return int32_t(sections_.size());
}

int32_t TableView::numberOfRowsInSection(int32_t section) {
    if (needsReload_) rebuildModel();
    return section >= 0 && section < int32_t(sections_.size()) ? sections_[size_t(section)].rows() : 0;
}

// ---- Cells ----------------------------------------------------------------------------------

Ref<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
    // The pool works last in, first out. prepareForReuse runs before the cell is handed out.
    // Returns null when no cell with this identifier is pooled.
    auto it = pool_.find(identifier);
    if (it == pool_.end() || it->second.empty()) return nullptr;
    auto cell = std::move(it->second.back());
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

void TableView::registerCell(const std::string& identifier, std::function<Ref<TableViewCell>()> factory) {
    factories_[identifier] = std::move(factory);
}

// Falls back in order: a pooled cell, then a registered factory, then a default cell carrying the
// identifier, so that cell can be pooled once it scrolls away. This overload therefore never
// returns null.
Ref<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier, IndexPath) {
    if (auto c = dequeueReusableCell(identifier)) return c;
    auto it = factories_.find(identifier);
    if (it != factories_.end()) return it->second();
    return make<TableViewCell>(TableViewCell::Style::Default, identifier);
}

size_t TableView::reusePoolSize() const {
    size_t n = 0;
    for (auto& [id, list] : pool_) n += list.size();
    return n;
}

void TableView::enqueue(const Ref<TableViewCell>& cell, IndexPath p) {
    cell->removeFromSuperview();
    if (auto d = tableDelegate()) d->didEndDisplayingCell(*this, *cell, p);
    // A cell with an empty reuse identifier is not pooled; it is dropped after leaving the view.
    if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
}

void TableView::configureCell(TableViewCell& cell, IndexPath p) {
    // Grouped tables leave the separator off the last row of each section. An invalid path counts
    // as not last.
    bool last = validRow(p) && p.row + 1 == sections_[size_t(p.section)].rows();
    bool visibleLine = separatorStyle_ == SeparatorStyle::SingleLine && !(style_ == Style::Grouped && last);
    cell.setSeparatorStyle(visibleLine, separatorColor_);
    cell.setSeparatorInset(separatorInset_);
}

Ref<TableViewCell> TableView::makeCell(IndexPath p) {
    auto ds = dataSource();
    // A missing data source or a null cell still yields a plain cell, so every wanted row gets a
    // view.
    Ref<TableViewCell> cell = ds ? ds->cellForRowAtIndexPath(*this, p) : nullptr;
    if (!cell) cell = make<TableViewCell>();
    Rect r = rowRect(p);
    // Frame, selection and separators are set without animation, so a reused cell doesn't animate
    // over from its old row.
    performWithoutAnimation([&] {
        cell->setFrame(r);
        cell->setSelected(selected_.count(p) > 0);
        configureCell(*cell, p);
    });
    if (editing_ || cell->isEditing()) performWithoutAnimation([&] { applyEditing(*cell, p, false); });
    if (auto d = tableDelegate()) d->willDisplayCell(*this, *cell, p);
    // Cells go in just above the background view, or at the bottom without one. That keeps
    // headers, footers and the index strip, added later with addSubview or brought to the front,
    // above them.
    insertSubview(cell, backgroundView_ ? 1 : 0);
    cell->layoutIfNeeded();
    return cell;
}

void TableView::layoutTable() {
    // inLayout_ keeps the setters called below from starting a second, nested pass while this one
    // is halfway through.
    if (inLayout_) return;
    inLayout_ = true;
    if (needsReload_) rebuildModel();
    float width = tableWidth();
    float height = contentHeight();
    // Content size is set only when it actually changes.
    if (!(contentSize() == Size(width, height))) setContentSize({width, height});
    Rect visible = bounds();
    if (backgroundView_) backgroundView_->setFrame(visible);
    if (tableHeaderView_) {
        Rect f = tableHeaderView_->frame();
        tableHeaderView_->setFrame({0, 0, width, f.height()});
    }
    if (tableFooterView_) {
        Rect f = tableFooterView_->frame();
        // The footer view is pinned to the bottom of the content, below the last section.
        tableFooterView_->setFrame({0, height - f.height(), width, f.height()});
    }
    // The rows in view now.
    std::vector<IndexPath> want = indexPathsForRowsInRect(visible);
    std::set<IndexPath> wanted(want.begin(), want.end());
    // Cells whose rows left the bounds are recycled. Cells that stay get their frame refreshed,
    // since a rebuild may have moved or resized their rows.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (!wanted.count(it->first)) {
            enqueue(it->second, it->first);
            it = visible_.erase(it);
        } else {
            Rect r = rowRect(it->first);
            if (!(it->second->frame() == r)) it->second->setFrame(r);
            ++it;
        }
    }
    // Because visible_ is checked first, a row that is still on screen keeps its existing cell
    // rather than getting a fresh one.
    for (auto& p : want)
        if (!visible_.count(p)) visible_[p] = makeCell(p);
    placeHeadersAndFooters(visible);
    // The strip follows the visible bounds, inside the top and bottom insets, and is raised above
    // cells and headers each pass.
    if (indexView_) {
        EdgeInsets in = contentInset();
        indexView_->setFrame({visible.maxX() - kIndexWidth, visible.minY() + in.top, kIndexWidth,
                              std::max(0.f, visible.height() - in.top - in.bottom)});
        bringSubviewToFront(indexView_);
    }
    inLayout_ = false;
}

void TableView::placeHeadersAndFooters(const Rect& visible) {
    auto ds = dataSource();
    auto d = tableDelegate();
    float width = tableWidth();
    float pinTop = visible.minY() + contentInset().top;
    std::set<int32_t> seenH, seenF;
    for (int32_t s = 0; s < int32_t(sections_.size()); ++s) {
        const Section& sec = sections_[size_t(s)];
        // Sections are in ascending order, so the loop stops at the first one below the bounds and
        // skips the ones entirely above.
        if (sec.y > visible.maxY()) break;
        if (sec.y + sec.height() < visible.minY()) continue;
        auto place = [&](bool footer, std::map<int32_t, Ref<View>>& views, std::set<int32_t>& seen) {
            float h = footer ? sec.footer : sec.header;
            if (h <= 0) return;
            float y = footer ? sec.y + sec.height() - h : sec.y;
            if (style_ == Style::Plain && !footer) {
                // Plain headers stay at the top while their section scrolls under them.
                y = std::clamp(pinTop, sec.y, sec.y + sec.height() - sec.footer - h);
                y = std::max(y, sec.y);
            }
            Rect r(0, y, width, h);
            if (!r.intersects(visible)) return;
            seen.insert(s);
            auto it = views.find(s);
            if (it == views.end()) {
                // Views come first from the delegate, then from a data-source title. A section for
                // which neither gives one is asked again on every pass while it stays in view.
                Ref<View> v =
                    d ? (footer ? d->viewForFooterInSection(*this, s) : d->viewForHeaderInSection(*this, s)) : nullptr;
                if (!v && ds) {
                    auto title = footer ? ds->titleForFooterInSection(*this, s) : ds->titleForHeaderInSection(*this, s);
                    if (title) v = make<SectionTitleView>(*title, style_ == Style::Grouped, footer);
                }
                if (!v) return;
                addSubview(v);
                it = views.emplace(s, v).first;
            } else if (style_ == Style::Plain && !footer) {
                // Raises an existing pinned header above views added after it, such as headers and
                // footers created on later passes.
                bringSubviewToFront(it->second);
            }
            if (!(it->second->frame() == r)) it->second->setFrame(r);
        };
        place(false, headers_, seenH);
        place(true, footers_, seenF);
    }
    // Removes any header or footer that was not placed on this pass, because its section scrolled
    // away or its band left the bounds.
    auto drop = [](std::map<int32_t, Ref<View>>& views, const std::set<int32_t>& seen) {
        for (auto it = views.begin(); it != views.end();) {
            if (!seen.count(it->first)) {
                it->second->removeFromSuperview();
                it = views.erase(it);
            } else {
                ++it;
            }
        }
    };
    drop(headers_, seenH);
    drop(footers_, seenF);
}

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    layoutTable();
}

// While the model is stale, or the table is off-window, nothing happens here; the next
// layoutSubviews does the pass instead.
void TableView::contentOffsetDidChange() {
    // Rows come and go as the content moves, frame by frame.
    if (!needsReload_ && window()) layoutTable();
}

void TableView::boundsSizeDidChange(Size oldSize) {
    // Only a width change invalidates the model. Visible cells are reframed right away so they
    // match the new width before the next layout.
    if (oldSize.width != bounds().size.width) {
        needsReload_ = true;
        for (auto& [p, c] : visible_) c->setFrame(rowRect(p));
    }
}

// Lays out first so the answer matches the current offset. Rows that are off screen return null,
// not a new cell.
Ref<TableViewCell> TableView::cellForRowAtIndexPath(IndexPath p) {
    layoutTable();
    auto it = visible_.find(p);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<Ref<TableViewCell>> TableView::visibleCells() {
    layoutTable();
    std::vector<Ref<TableViewCell>> out;
    for (auto& [p, c] : visible_) out.push_back(c);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    layoutTable();
    std::vector<IndexPath> out;
    for (auto& [p, c] : visible_) out.push_back(p);
    return out;
}

// Returns rows that reach into the rectangle, in section and row order, skipping zero-height rows.
std::vector<IndexPath> TableView::indexPathsForRowsInRect(const Rect& rect) {
    if (needsReload_) rebuildModel();
    std::vector<IndexPath> out;
    if (rect.isNull()) return out;
    float top = rect.minY(), bottom = rect.maxY();
    // Sections in order; binary search for the first one that reaches the rectangle.
    auto first = std::partition_point(sections_.begin(), sections_.end(),
                                      [top](const Section& s) { return s.y + s.height() <= top; });
    for (auto it = first; it != sections_.end() && it->y < bottom; ++it) {
        int32_t s = int32_t(it - sections_.begin());
        float rowsTop = it->y + it->header;
        // rowY[r + 1] is the bottom of row r.
        auto lo = std::upper_bound(it->rowY.begin() + 1, it->rowY.end(), top - rowsTop);
        for (auto r = int32_t(lo - it->rowY.begin()) - 1; r < it->rows(); ++r) {
            float y0 = rowsTop + it->rowY[size_t(r)];
            if (y0 >= bottom) break;
            if (it->rowY[size_t(r) + 1] > it->rowY[size_t(r)]) out.push_back({s, r});
        }
    }
    return out;
}

// Expects a fresh model; indexPathForRowAtPoint rebuilds it first. Returns none for a point in a
// section's header or footer, or in no section.
std::optional<IndexPath> TableView::rowAt(Point p) const {
    for (size_t s = 0; s < sections_.size(); ++s) {
        const Section& sec = sections_[s];
        float top = sec.y + sec.header;
        if (p.y < sec.y || p.y >= sec.y + sec.height()) continue;
        if (p.y < top || p.y >= top + sec.rowsHeight()) return std::nullopt;
        auto it = std::upper_bound(sec.rowY.begin() + 1, sec.rowY.end(), p.y - top);
        int32_t r = int32_t(it - sec.rowY.begin()) - 1;
        if (r < sec.rows()) return IndexPath(int32_t(s), r);
    }
    return std::nullopt;
}

// Points left or right of the table's width hit no row.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) {
    if (needsReload_) rebuildModel();
    if (p.x < 0 || p.x >= tableWidth()) return std::nullopt;
    return rowAt(p);
}

// Searches only the cells on screen, so a cell that has been recycled or was never shown yields
// none.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) {
    for (auto& [p, c] : visible_)
        if (c.get() == &cell) return p;
    return std::nullopt;
}

// An invalid path gives a zero rect here, while rowRect itself gives a null one.
Rect TableView::rectForRowAtIndexPath(IndexPath p) {
    if (needsReload_) rebuildModel();
    return validRow(p) ? rowRect(p) : Rect::zero();
}

Rect TableView::rectForSection(int32_t s) {
    if (needsReload_) rebuildModel();
    if (s < 0 || s >= int32_t(sections_.size())) return Rect::zero();
    return {0, sections_[size_t(s)].y, tableWidth(), sections_[size_t(s)].height()};
}

// Relies on rectForSection returning an empty rect for an out-of-range section before sections_ is
// indexed.
Rect TableView::rectForHeaderInSection(int32_t s) {
    Rect r = rectForSection(s);
    if (r.isEmpty()) return r;
    return {0, r.minY(), r.width(), sections_[size_t(s)].header};
}

Rect TableView::rectForFooterInSection(int32_t s) {
    Rect r = rectForSection(s);
    if (r.isEmpty()) return r;
    float h = sections_[size_t(s)].footer;
    return {0, r.maxY() - h, r.width(), h};
}

Ref<View> TableView::headerViewForSection(int32_t s) {
    layoutTable();
    auto it = headers_.find(s);
    return it == headers_.end() ? nullptr : it->second;
}

Ref<View> TableView::footerViewForSection(int32_t s) {
    layoutTable();
    auto it = footers_.find(s);
    return it == footers_.end() ? nullptr : it->second;
}

// Each position works out an offset and clamps it to the scrollable range. For Middle, with a row
// midY of 500, a visible height of 600 and a top inset of 64, y = 500 - 300 - 64 = 136. None
// scrolls only when the row is partly hidden, and only far enough to show it.
void TableView::scrollToRowAtIndexPath(IndexPath p, ScrollPosition position, bool animated) {
    if (needsReload_) rebuildModel();
    if (!validRow(p)) return;
    Rect r = rowRect(p);
    Rect b = bounds();
    EdgeInsets in = contentInset();
    float visibleH = b.height() - in.top - in.bottom;
    float y = b.minY();
    switch (position) {
        case ScrollPosition::Top: y = r.minY() - in.top; break;
        case ScrollPosition::Middle: y = r.midY() - visibleH / 2 - in.top; break;
        case ScrollPosition::Bottom: y = r.maxY() - visibleH - in.top; break;
        case ScrollPosition::None:
            if (r.minY() < b.minY() + in.top) y = r.minY() - in.top;
            else if (r.maxY() > b.minY() + in.top + visibleH) y = r.maxY() - visibleH - in.top;
            break;
    }
    y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset({b.minX(), y}, animated);
}

// ---- Selection ------------------------------------------------------------------------------

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
    // Returns the first path in the set's order, which is not necessarily the most recently
    // selected one.
    if (selected_.empty()) return std::nullopt;
    return *selected_.begin();
}

// A programmatic selection that calls no delegate hooks. With single selection or an empty path,
// other rows are cleared first, iterating over a copy because deselecting erases from selected_.
// An empty or invalid path leaves nothing newly selected.
void TableView::selectRowAtIndexPath(std::optional<IndexPath> p, bool animated, ScrollPosition position) {
    if (needsReload_) rebuildModel();
    if (!allowsMultipleSelection_ || !p) {
        for (auto& old : std::vector<IndexPath>(selected_.begin(), selected_.end()))
            if (!p || old != *p) deselectRowAtIndexPath(old, animated);
    }
    if (!p || !validRow(*p)) return;
    selected_.insert(*p);
    if (auto it = visible_.find(*p); it != visible_.end()) it->second->setSelected(true, animated);
    if (position != ScrollPosition::None) scrollToRowAtIndexPath(*p, position, animated);
}

void TableView::deselectRowAtIndexPath(IndexPath p, bool animated) {
    selected_.erase(p);
    if (auto it = visible_.find(p); it != visible_.end()) it->second->setSelected(false, animated);
}

// The delegate may redirect or veto the row through willSelect. keep holds a strong reference so
// the table survives callbacks that release it. With multiple selection, tapping a selected row
// toggles it off.
void TableView::userSelect(IndexPath p) {
    auto d = tableDelegate();
    auto keep = self<TableView>();
    std::optional<IndexPath> target = d ? d->willSelectRowAtIndexPath(*this, p) : p;
    if (!target || !validRow(*target)) return;
    if (allowsMultipleSelection_ && selected_.count(*target)) {
        std::optional<IndexPath> off = d ? d->willDeselectRowAtIndexPath(*this, *target) : target;
        if (!off) return;
        deselectRowAtIndexPath(*off, false);
        if (d) d->didDeselectRowAtIndexPath(*this, *off);
        return;
    }
    if (!allowsMultipleSelection_) {
        for (auto& old : std::vector<IndexPath>(selected_.begin(), selected_.end())) {
            if (old == *target) continue;
            // The delegate may veto each deselection, in which case that row stays selected
            // alongside the new one.
            std::optional<IndexPath> off = d ? d->willDeselectRowAtIndexPath(*this, old) : old;
            if (!off) continue;
            deselectRowAtIndexPath(*off, false);
            if (d) d->didDeselectRowAtIndexPath(*this, *off);
        }
    }
    selected_.insert(*target);
    if (auto it = visible_.find(*target); it != visible_.end()) it->second->setSelected(true, false);
    if (d) d->didSelectRowAtIndexPath(*this, *target);
}

// Uses only the first touch. While a delete button is showing, the whole touch sequence is
// swallowed. No highlight happens when selection is off, in editing, or when the delegate refuses
// it.
void TableView::touchesBegan(const TouchSet& touches, const Event&) {
    pressed_.reset();
    swallowTouches_ = false;
    if (indexPathShowingDeleteConfirmation()) {
        // A touch anywhere else puts the delete button away, and does nothing more.
        hideDeleteConfirmation();
        swallowTouches_ = true;
        return;
    }
    if (!allowsSelection_ || editing_ || touches.empty()) return;
    auto p = indexPathForRowAtPoint(touches[0]->locationInView(this));
    if (!p) return;
    auto d = tableDelegate();
    if (d && !d->shouldHighlightRowAtIndexPath(*this, *p)) return;
    pressed_ = p;
    if (auto cell = cellForRowAtIndexPath(*p)) cell->setHighlighted(true);
}

// A drag keeps the highlight; touchesEnded decides by where the finger lifts.
void TableView::touchesMoved(const TouchSet&, const Event&) {}

// Selects only when the release lands on the same row as the press, so dragging off the row
// cancels the tap.
void TableView::touchesEnded(const TouchSet& touches, const Event&) {
    if (swallowTouches_ || !pressed_) return;
    auto p = *pressed_;
    pressed_.reset();
    if (auto cell = cellForRowAtIndexPath(p)) cell->setHighlighted(false);
    auto now = indexPathForRowAtPoint(touches[0]->locationInView(this));
    if (now == p) userSelect(p);
}

void TableView::touchesCancelled(const TouchSet&, const Event&) {
    if (pressed_)
        if (auto cell = cellForRowAtIndexPath(*pressed_)) cell->setHighlighted(false);
    pressed_.reset();
}

// ---- Section index --------------------------------------------------------------------------

void TableView::updateIndexView() {
    // The old strip is detached before removal because it points back at this table. The new strip
    // uses the tint colour unless a colour is set, and gets its frame on the next layoutTable.
    auto ds = dataSource();
    indexTitles_ = ds ? ds->sectionIndexTitlesForTableView(*this) : std::vector<std::string>{};
    if (auto strip = std::dynamic_pointer_cast<SectionIndexStrip>(indexView_)) {
        strip->detach();
        strip->removeFromSuperview();
    }
    indexView_.reset();
    if (indexTitles_.empty()) return;
    indexView_ = make<SectionIndexStrip>(this, indexTitles_, indexColor_.value_or(tintColor()),
                                         indexBackground_.value_or(Color::clear()));
    addSubview(indexView_);
}

// The colour reaches an existing strip by rebuilding it. Without a strip, it applies when a strip
// is next created.
void TableView::setSectionIndexColor(const std::optional<Color>& color) {
    indexColor_ = color;
    if (indexView_) updateIndexView();
}

void TableView::setSectionIndexBackgroundColor(const std::optional<Color>& color) {
    indexBackground_ = color;
    if (indexView_) updateIndexView();
}

// Returns the title's slot in table coordinates, or a null rect when there is no strip or the
// index is out of range.
Rect TableView::rectForSectionIndexTitle(size_t index) {
    layoutTable();
    auto strip = std::dynamic_pointer_cast<SectionIndexStrip>(indexView_);
    if (!strip || index >= indexTitles_.size()) return Rect::null();
    strip->layoutIfNeeded();
    return strip->convertRect(strip->slot(index), this);
}

void TableView::scrollToSectionIndexTitle(size_t index) {
    auto ds = dataSource();
    if (!ds || index >= indexTitles_.size()) return;
    // The data source maps the title to a section, and out-of-range answers are ignored. Scrolling
    // stops first, then the section's top lands under the top inset without animation, clamped to
    // the scrollable range.
    int32_t s = ds->sectionForSectionIndexTitle(*this, indexTitles_[index], int32_t(index));
    if (s < 0 || s >= numberOfSections()) return;
    stopScrolling();
    Rect r = rectForSection(s);
    float y = std::clamp(r.minY() - contentInset().top, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset({contentOffset().x, y});
}

}  // namespace pf
