/*
 * Builds bar button items through factory functions, each filling one kind of content: a title, an
 * image, a custom view, a system item or a space. The setters store a value and then call the
 * change handler, so whatever registered it can redraw. `setAction` and `setTag` are inline in the
 * header and do not notify. `displayTitle` turns system items into fixed text, and `trigger` runs
 * the action with the item as the sender.
 */
#include "pf/ui/BarButtonItem.h"

namespace pf {

Ref<BarButtonItem> BarButtonItem::withTitle(const std::string& title, Style style, Action action) {
    auto item = make<BarButtonItem>();
    item->title_ = title;
    item->style_ = style;
    item->action_ = std::move(action);
    return item;
}

Ref<BarButtonItem> BarButtonItem::withImage(Ref<const Image> image, Style style, Action action) {
    auto item = make<BarButtonItem>();
    item->image_ = std::move(image);
    item->style_ = style;
    item->action_ = std::move(action);
    return item;
}

Ref<BarButtonItem> BarButtonItem::withCustomView(const Ref<View>& view) {
    auto item = make<BarButtonItem>();
    item->customView_ = view;
    return item;
}

Ref<BarButtonItem> BarButtonItem::withSystemItem(SystemItem system, Action action) {
    auto item = make<BarButtonItem>();
    item->systemItem_ = system;
    item->action_ = std::move(action);
    // Only Done and Save system items switch to the Done style; every other system item keeps the
    // default Plain style.
    if (system == SystemItem::Done || system == SystemItem::Save) item->style_ = Style::Done;
    return item;
}

// A fixed space gets no action, and its width is stored as given, negative values included.
Ref<BarButtonItem> BarButtonItem::fixedSpace(float width) {
    auto item = make<BarButtonItem>();
    item->systemItem_ = SystemItem::FixedSpace;
    item->width_ = width;
    return item;
}

Ref<BarButtonItem> BarButtonItem::flexibleSpace() {
    auto item = make<BarButtonItem>();
    item->systemItem_ = SystemItem::FlexibleSpace;
    return item;
}

// Each setter below stores the value first and then notifies, so a handler that reads the item
// sees the new value.
void BarButtonItem::setTitle(const std::string& title) {
    title_ = title;
    changed();
}

void BarButtonItem::setImage(Ref<const Image> image) {
    image_ = std::move(image);
    changed();
}

void BarButtonItem::setStyle(Style style) {
    style_ = style;
    changed();
}

void BarButtonItem::setCustomView(const Ref<View>& view) {
    customView_ = view;
    changed();
}

void BarButtonItem::setWidth(float width) {
    width_ = width;
    changed();
}

void BarButtonItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    changed();
}

void BarButtonItem::setTintColor(const std::optional<Color>& color) {
    tint_ = color;
    changed();
}

// Only the listed system items get fixed text. Spaces and icon items such as Camera or Trash fall
// through to `title_`; for example, a Camera item with no title set returns an empty string.
std::string BarButtonItem::displayTitle() const {
    if (!systemItem_) return title_;
    switch (*systemItem_) {
        case SystemItem::Done: return "完成";
        case SystemItem::Cancel: return "取消";
        case SystemItem::Edit: return "编辑";
        case SystemItem::Save: return "存储";
        case SystemItem::Add: return "+";
        case SystemItem::Undo: return "撤销";
        case SystemItem::Redo: return "重做";
        default: return title_;
    }
}

// A disabled item or a null action does nothing. `keep` holds a counted reference to the item for
// the length of the call and is the sender passed in the `Value`.
void BarButtonItem::trigger() {
    if (!enabled_ || action_.isNull()) return;
    auto keep = self<BarButtonItem>();
    action_(Value(Ref<Object>(keep)));
}

}  // namespace pf
