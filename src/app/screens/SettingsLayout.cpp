/*
 * Builds two layout pieces for the settings screens: a root view holding one full-size plain
 * table, and a themed header with an inset title. Both return new views for the caller to place.
 */
#include "app/screens/SettingsLayout.h"

#include "pf/ui/Label.h"
#include "pf/ui/Screen.h"
#include "ui/ThemeManager.h"

namespace SettingsLayout {

// Fills the `table` out-parameter as well as returning the root. The root is 320 wide and the
// screen height less 64 for the bars. The resizing mask lets the table follow the root if its
// frame changes.
pf::Ref<pf::View> tableScreenView(pf::Ref<pf::TableView>& table) {
    auto root = pf::make<pf::View>(pf::Rect(0, 0, 320, pf::Screen::main().bounds().size.height - 64));
    table = pf::make<pf::TableView>(root->bounds(), pf::TableView::Style::Plain);
    table->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    table->setBackgroundColor(pf::Color::clear());
    table->setSeparatorStyle(pf::TableView::SeparatorStyle::None);
    root->addSubview(table);
    return root;
}

pf::Ref<pf::View> titledSectionHeader(ThemeManager& theme, float width, float height, const std::string& title) {
    auto header = pf::make<pf::View>(pf::Rect(0, 0, width, height));
    header->setBackgroundColor(theme.getColorDicWithKey("SortTextBgColor"));
    auto label = pf::make<pf::Label>(pf::Rect(20, 0, width - 10, height));
    label->setBackgroundColor(pf::Color::clear());
    label->setTextColor(theme.getColorDicWithKey("SortTextColor"));
    label->setFont(theme.getFontWithIdentifier("SortTextSize"));
    label->setText(title);
    header->addSubview(label);
    return header;
}

}  // namespace SettingsLayout
