// A row of a table: a content view that holds what the row shows (the default styles put an
// image, a text label and a detail label in it), a background view, a selected background view
// shown while highlighted or selected, an accessory at the right (disclosure chevron, checkmark,
// detail button, or a view of one's own), and a separator line at the bottom. Cells are reused:
// a table hands a cell that scrolled away to the next row that needs one of the same reuse
// identifier, after prepareForReuse.
//
//   auto cell = table.dequeueReusableCell("news");
//   if (!cell) cell = pf::make<pf::TableViewCell>(pf::TableViewCell::Style::Subtitle, "news");
//   cell->textLabel()->setText(item.title);
#pragma once

#include <string>

#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/View.h"

namespace pf {

class TableViewCell : public View {
public:
    enum class Style { Default, Value1, Value2, Subtitle };
    enum class SelectionStyle { None, Blue, Gray, Default };
    enum class AccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
    enum class EditingStyle { None, Delete, Insert };
    static constexpr float kDefaultHeight = 44;

    explicit TableViewCell(Style style = Style::Default, std::string reuseIdentifier = {});
    ~TableViewCell() override;

    Style style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // For a cell made by class name, which learns its reuse identifier after it was made.
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }
    // Puts the cell back as new before it shows another row; subclasses extend it.
    virtual void prepareForReuse();

    const Ref<View>& contentView() const { return contentView_; }
    Ref<Label> textLabel();
    Ref<Label> detailTextLabel();  // nullptr in the Default style
    Ref<ImageView> imageView();

    const Ref<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(const Ref<View>& view);
    // A light grey view unless replaced; nullptr hides the selection.
    Ref<View> selectedBackgroundView();
    void setSelectedBackgroundView(const Ref<View>& view);

    SelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(SelectionStyle style);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated = false);

    AccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(AccessoryType type);
    const Ref<View>& accessoryView() const { return accessoryView_; }
    void setAccessoryView(const Ref<View>& view);

    // The separator line, indented from the left by the inset (set by the table).
    EdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(const EdgeInsets& inset);
    void setSeparatorStyle(bool visible, const Color& color);
    const Ref<View>& separatorView() const { return separator_; }

    // In a table's editing mode an editable row shows a red delete control at the left (which
    // asks for the delete button when tapped) and its content moves right.
    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated, Action onEditingControl = Action());
    const Ref<Button>& editingControl() const { return editingControl_; }

    // Swipe-to-delete: the content slides left and a delete button shows at the right.
    bool showingDeleteConfirmation() const { return deleteButton_ != nullptr; }
    void showDeleteConfirmation(const std::string& title, Action onDelete);
    void hideDeleteConfirmation();
    const Ref<Button>& deleteConfirmationButton() const { return deleteButton_; }

    void layoutSubviews() override;

private:
    void updateSelectionLook(bool animated);

    Style style_;
    std::string reuseIdentifier_;
    Ref<View> contentView_;
    Ref<Label> textLabel_, detailTextLabel_;
    Ref<ImageView> imageView_;
    Ref<View> backgroundView_, selectedBackgroundView_;
    Ref<View> accessoryView_, builtInAccessory_;
    Ref<View> separator_;
    Ref<Button> deleteButton_;
    Ref<Button> editingControl_;
    EdgeInsets separatorInset_{0, 15, 0, 0};
    SelectionStyle selectionStyle_ = SelectionStyle::Default;
    AccessoryType accessoryType_ = AccessoryType::None;
    bool selected_ = false;
    bool highlighted_ = false;
    bool customSelectedBackground_ = false;
    bool editing_ = false;
};

}  // namespace pf
