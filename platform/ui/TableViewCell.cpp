/*
 * Builds and lays out one table row. The labels, image view, selected background and accessory
 * glyph are created only when first asked for or needed, and each addition calls setNeedsLayout.
 * layoutSubviews then places everything from the current state: the editing flag indents the
 * content, a showing delete button shifts it left, and an accessory narrows it. Selection and
 * highlight share one path, updateSelectionLook, which adds or removes the selected background
 * view. prepareForReuse puts editing, selection, delete button, animations and alpha back before
 * the table reuses the cell.
 */
#include "pf/ui/TableViewCell.h"

#include "pf/graphics/GraphicsContext.h"

namespace pf {

namespace {

constexpr float kCellMargin = 15;
constexpr float kAccessoryWidth = 33;
constexpr float kDeleteButtonWidth = 74;
constexpr float kEditingIndent = 38;
constexpr float kEditingControlSize = 22;

// The chevron, checkmark or detail button drawn at the right of a row.
class AccessoryGlyph : public View {
public:
    // Only the two detail-button kinds take touches; the chevron and checkmark let taps fall
    // through to the row. The glyph is always 20 by 20.
    AccessoryGlyph(TableViewCell::AccessoryType type) : View(Rect(0, 0, 20, 20)), type_(type) {
        setBackgroundColor(Color::clear());
        setOpaque(false);
        setUserInteractionEnabled(type == TableViewCell::AccessoryType::DetailButton ||
                                  type == TableViewCell::AccessoryType::DetailDisclosureButton);
    }
    // On the 20 by 20 bounds the checkmark runs through (3,10), (8,15) and (17,4), and the chevron
    // through (7,4), (13,10) and (7,16).
    void drawRect(GraphicsContext& ctx, const Rect&) override {
        Rect b = bounds();
        ctx.save();
        ctx.setLineWidth(2);
        ctx.beginPath();
        switch (type_) {
            case TableViewCell::AccessoryType::Checkmark:
                ctx.setStrokeColor(tintColor());
                ctx.moveTo({b.minX() + 3, b.midY()});
                ctx.lineTo({b.minX() + 8, b.midY() + 5});
                ctx.lineTo({b.maxX() - 3, b.minY() + 4});
                break;
            case TableViewCell::AccessoryType::DisclosureIndicator:
                ctx.setStrokeColor(Color::rgb(199, 199, 204));
                ctx.moveTo({b.midX() - 3, b.midY() - 6});
                ctx.lineTo({b.midX() + 3, b.midY()});
                ctx.lineTo({b.midX() - 3, b.midY() + 6});
                break;
            // This branch draws the circle for DetailButton and DetailDisclosureButton; None never
            // reaches it, because setAccessoryType makes no glyph for None.
            default:
                ctx.setStrokeColor(tintColor());
                ctx.setLineWidth(1);
                ctx.addEllipse(b.insetBy(1, 1));
                break;
        }
        ctx.strokePath();
        ctx.restore();
    }

private:
    TableViewCell::AccessoryType type_;
};

}  // namespace

// The cell starts 320 wide and kDefaultHeight tall. Its separator starts at (15, 43.5) and is 305
// wide, hidden until the table calls setSeparatorStyle.
TableViewCell::TableViewCell(Style style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, kDefaultHeight)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::white());
    contentView_ = make<View>(bounds());
    contentView_->setBackgroundColor(Color::clear());
    addSubview(contentView_);
    separator_ = make<View>(Rect(kCellMargin, kDefaultHeight - 0.5f, 320 - kCellMargin, 0.5f));
    separator_->setBackgroundColor(Color::rgb(200, 199, 204));
    separator_->setUserInteractionEnabled(false);
    separator_->setHidden(true);
    addSubview(separator_);
}

TableViewCell::~TableViewCell() = default;

// Made on first call: Subtitle uses size 16 and the others 17. Value2 then overrides that with a
// 12-point, right-aligned label in the tint colour.
Ref<Label> TableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = make<Label>();
        textLabel_->setFont(Font::systemFont(style_ == Style::Subtitle ? 16 : 17));
        textLabel_->setBackgroundColor(Color::clear());
        if (style_ == Style::Value2) {
            textLabel_->setFont(Font::systemFont(12));
            textLabel_->setTextColor(tintColor());
            textLabel_->setTextAlignment(TextAlignment::Right);
        }
        contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

// The Default style gets nullptr on every call and never creates the label. Value2 falls to the
// default branch at size 15.
Ref<Label> TableViewCell::detailTextLabel() {
    if (style_ == Style::Default) return nullptr;
    if (!detailTextLabel_) {
        detailTextLabel_ = make<Label>();
        detailTextLabel_->setBackgroundColor(Color::clear());
        switch (style_) {
            case Style::Subtitle: detailTextLabel_->setFont(Font::systemFont(12)); break;
            case Style::Value1:
                detailTextLabel_->setFont(Font::systemFont(17));
                detailTextLabel_->setTextColor(Color::rgb(142, 142, 147));
                detailTextLabel_->setTextAlignment(TextAlignment::Right);
                break;
            default: detailTextLabel_->setFont(Font::systemFont(15)); break;
        }
        contentView_->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

Ref<ImageView> TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = make<ImageView>();
        // It goes in at index 0, so it sits behind any labels already in the content view.
        contentView_->insertSubview(imageView_, 0);
        setNeedsLayout();
    }
    return imageView_;
}

// Editing is turned off first. setEditing hides the delete button only when the cell was editing,
// so the explicit hide below covers a row that was merely swiped.
void TableViewCell::prepareForReuse() {
    setEditing(false, false);
    setHighlighted(false);
    setSelected(false);
    hideDeleteConfirmation();
    // A fade still running, such as a deselect fade, is dropped, and alpha goes back to 1 so the
    // next row shows fully.
    if (isAnimating()) removeAllAnimations();
    setAlpha(1);
}

void TableViewCell::setBackgroundView(const Ref<View>& view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = view;
    // Index 0 puts the background under the content view and every other subview.
    if (view) insertSubview(view, 0);
    setNeedsLayout();
}

// Once setSelectedBackgroundView has been called, even with nullptr, the grey default is never
// made again; that is how nullptr hides the selection.
Ref<View> TableViewCell::selectedBackgroundView() {
    if (!selectedBackgroundView_ && !customSelectedBackground_) {
        selectedBackgroundView_ = make<View>(bounds());
        selectedBackgroundView_->setBackgroundColor(Color::rgb(217, 217, 217));
    }
    return selectedBackgroundView_;
}

void TableViewCell::setSelectedBackgroundView(const Ref<View>& view) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = view;
    customSelectedBackground_ = true;
    updateSelectionLook(false);
}

void TableViewCell::setSelectionStyle(SelectionStyle style) {
    selectionStyle_ = style;
    updateSelectionLook(false);
}

void TableViewCell::setSelected(bool selected, bool animated) {
    if (selected == selected_) return;
    selected_ = selected;
    updateSelectionLook(animated);
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    updateSelectionLook(animated);
}

void TableViewCell::updateSelectionLook(bool animated) {
    // A cell with SelectionStyle::None never shows the background, whatever its selected or
    // highlighted state.
    bool show = (selected_ || highlighted_) && selectionStyle_ != SelectionStyle::None;
    if (textLabel_) textLabel_->setHighlighted(show);
    if (detailTextLabel_) detailTextLabel_->setHighlighted(show);
    if (imageView_) imageView_->setHighlighted(show);
    // While showing, the getter makes the default view lazily. While hiding, only the field is
    // read, so no view is created just to be removed.
    auto bg = show ? selectedBackgroundView() : selectedBackgroundView_;
    if (!bg) return;
    if (show && bg->superview().get() != this) {
        bg->setFrame(bounds());
        // Index 1 when a background view exists, so the selected view sits above it and below the
        // content view.
        insertSubview(bg, backgroundView_ ? 1 : 0);
        bg->setAlpha(1);
        if (animated) {
            // Alpha is set to 0 outside the animation, then fades to 1 over 0.2 seconds.
            performWithoutAnimation([&] { bg->setAlpha(0); });
            animate(0.2, [&] { bg->setAlpha(1); });
        }
    } else if (!show && bg->superview().get() == this) {
        if (animated) {
            // Fades out, as a deselected row does on the phone. The fade may end after the cell
            // is gone (a reload or a popped screen drops it), so the cell is held weakly.
            Ref<View> keep = bg;
            Weak<TableViewCell> cell = std::static_pointer_cast<TableViewCell>(weak_from_this().lock());
            animate(
                0.3, [&] { bg->setAlpha(0); },
                [keep, cell](bool) {
                    auto me = cell.lock();
                    if (!me || !(me->selected_ || me->highlighted_)) keep->removeFromSuperview();
                    keep->setAlpha(1);
                });
        } else {
            bg->removeFromSuperview();
        }
    }
}

void TableViewCell::setAccessoryType(AccessoryType type) {
    // Setting the same type does nothing. Otherwise the glyph is rebuilt, and it is added only
    // when no custom accessory view is set, because that view takes precedence.
    if (type == accessoryType_) return;
    accessoryType_ = type;
    if (builtInAccessory_) builtInAccessory_->removeFromSuperview();
    builtInAccessory_ = type == AccessoryType::None ? nullptr : make<AccessoryGlyph>(type);
    if (builtInAccessory_ && !accessoryView_) addSubview(builtInAccessory_);
    setNeedsLayout();
}

void TableViewCell::setAccessoryView(const Ref<View>& view) {
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = view;
    if (view) {
        if (builtInAccessory_) builtInAccessory_->removeFromSuperview();
        addSubview(view);
    } else if (builtInAccessory_) {
        addSubview(builtInAccessory_);
    }
    setNeedsLayout();
}

void TableViewCell::setSeparatorInset(const EdgeInsets& inset) {
    separatorInset_ = inset;
    setNeedsLayout();
}

void TableViewCell::setSeparatorStyle(bool visible, const Color& color) {
    separator_->setHidden(!visible);
    separator_->setBackgroundColor(color);
}

void TableViewCell::setEditing(bool editing, bool animated, Action onEditingControl) {
    // A repeated call with the same state returns early, so its onEditingControl action is
    // dropped. Turning editing on always makes a fresh control.
    if (editing == editing_) return;
    editing_ = editing;
    if (editing) {
        // The control starts at x = -22, just off the left edge. layoutSubviews moves it to x = 8,
        // so an animated call slides it in.
        editingControl_ = make<Button>(Rect(-kEditingControlSize, (bounds().size.height - kEditingControlSize) / 2,
                                            kEditingControlSize, kEditingControlSize));
        editingControl_->setBackgroundColor(Color::rgb(255, 59, 48));
        editingControl_->setCornerRadius(kEditingControlSize / 2);
        editingControl_->setTitle("−", Control::StateNormal);
        editingControl_->setTitleColor(Color::white(), Control::StateNormal);
        editingControl_->addTarget(std::move(onEditingControl), Control::TouchUpInside);
        addSubview(editingControl_);
    } else {
        hideDeleteConfirmation();
        if (editingControl_) editingControl_->removeFromSuperview();
        editingControl_.reset();
    }
    // When animated, the layout runs inside the animation block, so the content indent and control
    // slide together over 0.3 seconds.
    if (animated) animate(0.3, [&] { layoutSubviews(); });
    else setNeedsLayout();
}

void TableViewCell::showDeleteConfirmation(const std::string& title, Action onDelete) {
    // At most one delete button exists at a time, and a second call keeps the first one's action.
    if (deleteButton_) return;
    // The button starts just past the right edge, at x = width, and is animated to width - 74.
    // Meanwhile layoutSubviews shifts the content 74 points left.
    deleteButton_ = make<Button>(Rect(bounds().size.width, 0, kDeleteButtonWidth, bounds().size.height));
    deleteButton_->setTitle(title, Control::StateNormal);
    deleteButton_->setTitleColor(Color::white(), Control::StateNormal);
    deleteButton_->setBackgroundColor(Color::rgb(255, 59, 48));
    deleteButton_->addTarget(std::move(onDelete), Control::TouchUpInside);
    // Below the separator, so the line stays drawn across the button.
    insertSubviewBelow(deleteButton_, separator_);
    animate(0.25, [&] {
        deleteButton_->setFrame(
            {bounds().size.width - kDeleteButtonWidth, 0, kDeleteButtonWidth, bounds().size.height});
        layoutSubviews();
    });
}

void TableViewCell::hideDeleteConfirmation() {
    if (!deleteButton_) return;
    // The field is emptied before removal, so showingDeleteConfirmation is false and the next
    // layout uses no shift.
    auto button = std::move(deleteButton_);
    button->removeFromSuperview();
    setNeedsLayout();
}

void TableViewCell::layoutSubviews() {
    Rect b = bounds();
    float w = b.width(), h = b.height();
    if (backgroundView_) backgroundView_->setFrame(b);
    if (selectedBackgroundView_ && selectedBackgroundView_->superview().get() == this)
        selectedBackgroundView_->setFrame(b);
    separator_->setFrame(
        {separatorInset_.left, h - 0.5f, std::max(0.f, w - separatorInset_.left - separatorInset_.right), 0.5f});
    float shift = deleteButton_ ? kDeleteButtonWidth : 0;
    float indent = editing_ ? kEditingIndent : 0;
    Ref<View> accessory = accessoryView_ ? accessoryView_ : builtInAccessory_;
    // Examples at w = 320: with a built-in glyph and no editing, 320 - 33 = 287. With a 50-wide
    // custom view, 320 - (33 + 30) = 257. While editing with no accessory, 320 - 38 = 282.
    float contentWidth =
        w - indent -
        (accessory ? kAccessoryWidth + (accessoryView_ ? accessoryView_->bounds().size.width - 20 : 0) : 0);
    // x is 38 while editing, -74 while the delete button shows, and -36 with both.
    contentView_->setFrame({indent - shift, 0, contentWidth, h});
    if (editingControl_)
        editingControl_->setFrame({8 - shift, (h - kEditingControlSize) / 2, kEditingControlSize, kEditingControlSize});
    if (accessory) {
        Size s = accessory->bounds().size;
        // A 20-wide glyph at w = 320 lands at x = 320 - 15 - 20 = 285, or 211 while the delete
        // button shows.
        accessory->setFrame({w - kCellMargin - s.width - shift, (h - s.height) / 2, s.width, s.height});
    }
    if (deleteButton_) deleteButton_->setFrame({w - kDeleteButtonWidth, 0, kDeleteButtonWidth, h});
    // The default styles' image, text and detail.
    float x = kCellMargin;
    float cw = contentWidth;
    if (imageView_ && imageView_->image()) {
        Size is = imageView_->image()->size();
        // The image is at most h - 4 tall and keeps its aspect ratio. A 60 by 60 image in a 44 row
        // becomes 40 by 40, and the labels then start at 15 + 40 + 15 = 70. An image of zero
        // height gets zero width.
        float ih = std::min(is.height, h - 4), iw = is.height > 0 ? is.width * ih / is.height : 0;
        imageView_->setFrame({x, (h - ih) / 2, iw, ih});
        x += iw + kCellMargin;
    } else if (imageView_) {
        imageView_->setFrame({x, 0, 0, 0});
    }
    // Label frames are in content-view coordinates, so right ends 15 points before the content
    // view's own edge.
    float right = cw - kCellMargin;
    switch (style_) {
        case Style::Default:
            if (textLabel_) textLabel_->setFrame({x, 0, std::max(0.f, right - x), h});
            break;
        case Style::Subtitle: {
            float th = textLabel_ ? textLabel_->font().lineHeight() : 0;
            float dh = detailTextLabel_ ? detailTextLabel_->font().lineHeight() : 0;
            // The two lines form one block centred vertically: top = (h - th - dh) / 2.
            float top = (h - th - dh) / 2;
            if (textLabel_) textLabel_->setFrame({x, top, std::max(0.f, right - x), th});
            if (detailTextLabel_) detailTextLabel_->setFrame({x, top + th, std::max(0.f, right - x), dh});
            break;
        }
        case Style::Value1: {
            // Value1 halves the space. With x = 15 and cw = 287, right is 272 and each label is
            // 128.5 wide.
            float half = (right - x) / 2;
            if (textLabel_) textLabel_->setFrame({x, 0, half, h});
            if (detailTextLabel_) detailTextLabel_->setFrame({x + half, 0, half, h});
            break;
        }
        case Style::Value2: {
            // Value2 uses a fixed 67-wide title, and its detail starts 73 points after x.
            if (textLabel_) textLabel_->setFrame({x, 0, 67, h});
            if (detailTextLabel_) detailTextLabel_->setFrame({x + 73, 0, std::max(0.f, right - x - 73), h});
            break;
        }
    }
}

}  // namespace pf
