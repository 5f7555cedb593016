/*
 * Builds one Wheel scroll view per data-source component, side by side, and keeps on each only the
 * row views in sight. Building is lazy: setting the data source or delegate marks it stale, and
 * the next query, layout or move into a window rebuilds it, keeping selections by index. The
 * picker is every wheel's scroll delegate, so scrolling refills rows. When a wheel settles, it is
 * snapped onto a row and a changed row is reported to the delegate. Taps animate the wheel to the
 * tapped row and reach the delegate the same way.
 */
#include "pf/ui/PickerView.h"

#include <cmath>

#include "pf/ui/Label.h"
#include "pf/ui/TapGestureRecognizer.h"

namespace pf {

namespace {

// A wheel comes to rest with a row in the middle band.
class Wheel : public ScrollView {
public:
    Wheel(const Rect& frame, float rowHeight) : ScrollView(frame), rowHeight_(rowHeight) {
        setShowsVerticalScrollIndicator(false);
        setShowsHorizontalScrollIndicator(false);
        setAlwaysBounceVertical(true);
        setBackgroundColor(Color::clear());
        setDelaysContentTouches(false);
    }
    float rowHeight() const { return rowHeight_; }
    // The offset that shows a row in the band.
    float offsetFor(int32_t row) const { return float(row) * rowHeight_ - contentInset().top; }
    int32_t rowAtOffset(float y, int32_t rows) const {
        if (rows <= 0) return -1;
        // Rounds to the nearest row and clamps into range: offset 10 gives (10 + 92) / 32 = 3.19,
        // which is row 3.
        return std::clamp(int32_t(std::lround((y + contentInset().top) / rowHeight_)), 0, rows - 1);
    }
    int32_t rows = 0;
    std::map<int32_t, Ref<View>> rowViews;

protected:
    // A fling's resting offset is moved onto the nearest row's offset.
    void adjustTargetContentOffset(Point, Point& target) override { target.y = offsetFor(rowAtOffset(target.y, rows)); }

private:
    float rowHeight_;
};

}  // namespace

struct PickerView::Component {
    Ref<Wheel> wheel;
    // Stays -1 while the wheel has no rows; otherwise it is kept within 0..rows-1.
    int32_t selected = -1;
    std::vector<Ref<View>> spare;  // row views that left the wheel, for the delegate to reuse
};

PickerView::PickerView(const Rect& frame) : View(frame) { setBackgroundColor(Color::white()); }

PickerView::~PickerView() = default;

void PickerView::setDataSource(const Weak<PickerViewDataSource>& dataSource) {
    dataSource_ = dataSource;
    built_ = false;
    setNeedsLayout();
}

void PickerView::setDelegate(const Weak<PickerViewDelegate>& delegate) {
    delegate_ = delegate;
    built_ = false;
    setNeedsLayout();
}

void PickerView::didMoveToWindow() {
    View::didMoveToWindow();
    if (window() && !built_) build();
}

int32_t PickerView::numberOfComponents() {
    if (!built_) build();
    return int32_t(components_.size());
}

int32_t PickerView::numberOfRowsInComponent(int32_t c) {
    if (!built_) build();
    return c >= 0 && c < int32_t(components_.size()) ? components_[size_t(c)]->wheel->rows : 0;
}

Size PickerView::rowSizeForComponent(int32_t c) {
    if (!built_) build();
    if (c < 0 || c >= int32_t(components_.size())) return {};
    auto& w = components_[size_t(c)]->wheel;
    return {w->bounds().size.width, w->rowHeight()};
}

void PickerView::reloadAllComponents() {
    built_ = false;
    build();
}

void PickerView::reloadComponent(int32_t c) {
    if (!built_) {
        build();
        return;
    }
    auto ds = dataSource_.lock();
    if (!ds || c < 0 || c >= int32_t(components_.size())) return;
    auto& comp = *components_[size_t(c)];
    // Every row view is dropped rather than kept as a spare, so fillRows asks the delegate for
    // each visible row afresh.
    for (auto& [r, v] : comp.wheel->rowViews) v->removeFromSuperview();
    comp.wheel->rowViews.clear();
    comp.wheel->rows = std::max(0, ds->numberOfRowsInComponent(*this, c));
    comp.wheel->setContentSize({comp.wheel->bounds().size.width, comp.wheel->rows * comp.wheel->rowHeight()});
    // An earlier selection survives the reload when still in range; otherwise it is clamped to the
    // last row.
    comp.selected = comp.wheel->rows ? std::clamp(comp.selected, 0, comp.wheel->rows - 1) : -1;
    comp.wheel->setContentOffset({0, comp.wheel->offsetFor(std::max(0, comp.selected))});
    fillRows(c);
}

void PickerView::build() {
    built_ = true;
    // Selected rows are saved by component index, so a rebuild restores them, clamped to the new
    // row counts.
    std::vector<int32_t> keep;
    for (auto& c : components_) {
        keep.push_back(c->selected);
        c->wheel->removeFromSuperview();
    }
    components_.clear();
    auto ds = dataSource_.lock();
    auto d = delegate_.lock();
    // With no data source, the picker is left with no wheels and no band lines.
    if (!ds) return;
    int32_t n = std::max(0, ds->numberOfComponentsInPickerView(*this));
    Rect b = bounds();
    // Widths: the delegate's, and what is left shared among the rest.
    std::vector<float> widths(size_t(n), -1);
    float given = 0;
    int32_t open = 0;
    for (int32_t c = 0; c < n; ++c) {
        widths[size_t(c)] = d ? d->widthForComponent(*this, c) : -1;
        if (widths[size_t(c)] >= 0) given += widths[size_t(c)];
        else ++open;
    }
    // Bounds 320 and widths {100, -1, -1} give 100 taken and two open components, each 110 wide,
    // at x 0, 100 and 210. When every width is given, the row is centred: {100, 100} starts at 60.
    float share = open ? std::max(0.f, b.width() - given) / float(open) : 0;
    float x = 0;
    if (open == 0) x = std::max(0.f, (b.width() - given) / 2);
    for (int32_t c = 0; c < n; ++c) {
        float w = widths[size_t(c)] >= 0 ? widths[size_t(c)] : share;
        float rh = d ? d->rowHeightForComponent(*this, c) : -1;
        if (rh <= 0) rh = kDefaultRowHeight;
        auto comp = std::make_unique<Component>();
        comp->wheel = make<Wheel>(Rect(x, 0, w, b.height()), rh);
        // This inset puts row 0 in the middle band when the offset is at its lowest, -pad.
        float pad = (b.height() - rh) / 2;
        comp->wheel->setContentInset({pad, 0, pad, 0});
        comp->wheel->rows = std::max(0, ds->numberOfRowsInComponent(*this, c));
        comp->wheel->setContentSize({w, comp->wheel->rows * rh});
        comp->selected = comp->wheel->rows
                             ? std::clamp(size_t(c) < keep.size() ? keep[size_t(c)] : 0, 0, comp->wheel->rows - 1)
                             : -1;
        comp->wheel->setContentOffset({0, comp->wheel->offsetFor(std::max(0, comp->selected))});
        comp->wheel->ScrollView::setDelegate(Weak<ScrollViewDelegate>(self<PickerView>()));
        addSubview(comp->wheel);
        auto tap = make<TapGestureRecognizer>(Action(self<PickerView>(), &PickerView::onWheelTap));
        comp->wheel->addGestureRecognizer(tap);
        x += w;
        components_.push_back(std::move(comp));
    }
    // Rows are filled only after every wheel exists, so a delegate that queries the picker from
    // titleForRow or viewForRow sees every component.
    for (int32_t c = 0; c < n; ++c) fillRows(c);
    // The band lines are made once and reused; they are added again after the wheels on every
    // build.
    if (!bandTop_) {
        bandTop_ = make<View>(Rect());
        bandBottom_ = make<View>(Rect());
        for (auto& v : {bandTop_, bandBottom_}) {
            v->setBackgroundColor(Color::rgb(200, 199, 204));
            v->setUserInteractionEnabled(false);
        }
    }
    addSubview(bandTop_);
    addSubview(bandBottom_);
    setNeedsLayout();
}

void PickerView::fillRows(int32_t c) {
    auto& comp = *components_[size_t(c)];
    auto& wheel = *comp.wheel;
    auto d = delegate_.lock();
    float rh = wheel.rowHeight();
    Rect visible = wheel.bounds();
    // Visible rows come from the wheel's bounds. Offset -92, height 216 and 32-point rows give
    // floor(-2.875) = -3, raised to row 0, through floor(3.875) = row 3.
    int32_t first = std::max(0, int32_t(std::floor(visible.minY() / rh)));
    int32_t last = std::min(wheel.rows - 1, int32_t(std::floor(visible.maxY() / rh)));
    // Rows scrolled out of sight move to the spare list for reuse.
    for (auto it = wheel.rowViews.begin(); it != wheel.rowViews.end();) {
        if (it->first < first || it->first > last) {
            it->second->removeFromSuperview();
            comp.spare.push_back(it->second);
            it = wheel.rowViews.erase(it);
        } else {
            ++it;
        }
    }
    for (int32_t r = first; r <= last; ++r) {
        if (wheel.rowViews.count(r)) continue;
        Ref<View> reusing;
        if (!comp.spare.empty()) reusing = comp.spare.back();
        Ref<View> v = d ? d->viewForRow(*this, r, c, reusing) : nullptr;
        // A spare is taken off the list only when the delegate returned that very view.
        if (v && v == reusing) comp.spare.pop_back();
        if (!v) {
            // Without a delegate view, a spare Label is reused; a spare of any other kind stays
            // for the delegate.
            auto label = cast<Label>(reusing);
            if (label) comp.spare.pop_back();
            else label = make<Label>();
            label->setText(d ? d->titleForRow(*this, r, c).value_or("") : "");
            label->setFont(Font::systemFont(21));
            label->setTextAlignment(TextAlignment::Center);
            label->setBackgroundColor(Color::clear());
            v = label;
        }
        v->setFrame({0, r * rh, wheel.bounds().size.width, rh});
        wheel.addSubview(v);
        wheel.rowViews[r] = v;
    }
    // At most eight spares are kept; the rest are released.
    if (comp.spare.size() > 8) comp.spare.resize(8);
}

void PickerView::layoutSubviews() {
    if (!built_) build();
    Rect b = bounds();
    // The band is sized from the first component's row height alone.
    float rh = components_.empty() ? kDefaultRowHeight : components_[0]->wheel->rowHeight();
    float top = (b.height() - rh) / 2;
    if (bandTop_) {
        bandTop_->setHidden(!showsIndicator_);
        bandBottom_->setHidden(!showsIndicator_);
        bandTop_->setFrame({0, top, b.width(), 0.5f});
        bandBottom_->setFrame({0, top + rh - 0.5f, b.width(), 0.5f});
    }
}

int32_t PickerView::selectedRowInComponent(int32_t c) {
    if (!built_) build();
    return c >= 0 && c < int32_t(components_.size()) ? components_[size_t(c)]->selected : -1;
}

void PickerView::selectRow(int32_t row, int32_t c, bool animated) {
    if (!built_) build();
    if (c < 0 || c >= int32_t(components_.size())) return;
    auto& comp = *components_[size_t(c)];
    if (row < 0 || row >= comp.wheel->rows) return;
    comp.selected = row;
    // selected is set before scrolling, so when an animated scroll settles on this row the
    // delegate hears nothing.
    comp.wheel->setContentOffset({0, comp.wheel->offsetFor(row)}, animated);
}

Ref<View> PickerView::viewForRow(int32_t row, int32_t c) {
    if (!built_) build();
    if (c < 0 || c >= int32_t(components_.size())) return nullptr;
    auto& views = components_[size_t(c)]->wheel->rowViews;
    auto it = views.find(row);
    return it == views.end() ? nullptr : it->second;
}

Ref<ScrollView> PickerView::wheel(int32_t c) {
    if (!built_) build();
    return c >= 0 && c < int32_t(components_.size()) ? components_[size_t(c)]->wheel : nullptr;
}

int32_t PickerView::componentOf(const ScrollView& s) const {
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i]->wheel.get() == &s) return int32_t(i);
    return -1;
}

void PickerView::scrollViewDidScroll(ScrollView& s) {
    if (int32_t c = componentOf(s); c >= 0) fillRows(c);
}

void PickerView::scrollViewDidEndDragging(ScrollView& s, bool willDecelerate) {
    if (!willDecelerate) settled(s);
}

void PickerView::scrollViewDidEndDecelerating(ScrollView& s) { settled(s); }

void PickerView::scrollViewDidEndScrollingAnimation(ScrollView& s) { settled(s); }

void PickerView::settled(ScrollView& s) {
    int32_t c = componentOf(s);
    if (c < 0) return;
    auto& comp = *components_[size_t(c)];
    int32_t row = comp.wheel->rowAtOffset(s.contentOffset().y, comp.wheel->rows);
    if (row < 0) return;
    float exact = comp.wheel->offsetFor(row);
    // A wheel that stopped between rows is snapped exactly onto one.
    if (std::fabs(s.contentOffset().y - exact) > 0.01f) s.setContentOffset({0, exact});
    if (row == comp.selected) return;
    comp.selected = row;
    // Holds a reference to the picker so it lasts through the delegate call, even if the delegate
    // lets go of it.
    auto keep = self<PickerView>();
    if (auto d = delegate_.lock()) d->didSelectRow(*this, row, c);
}

void PickerView::onWheelTap(Ref<Object> sender) {
    auto tap = cast<GestureRecognizer>(sender);
    if (!tap) return;
    auto view = cast<ScrollView>(tap->view());
    int32_t c = view ? componentOf(*view) : -1;
    if (c < 0) return;
    auto& comp = *components_[size_t(c)];
    Point p = tap->locationInView(view.get());
    // The location is in wheel coordinates, which include the scroll offset, so dividing by the
    // row height gives the content row.
    int32_t row = int32_t(std::floor(p.y / comp.wheel->rowHeight()));
    if (row < 0 || row >= comp.wheel->rows || row == comp.selected) return;
    // Turns to the tapped row; the delegate hears of it once the wheel stops.
    comp.wheel->setContentOffset({0, comp.wheel->offsetFor(row)}, true);
}

}  // namespace pf
