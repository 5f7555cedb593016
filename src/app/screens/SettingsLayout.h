// Layout pieces the settings screens share: the content view holding one plain, clear table
// without separators, and the 30-point titled section header of the settings and bubble screens.
#pragma once

#include <string>

#include "pf/ui/TableView.h"

class ThemeManager;

namespace SettingsLayout {

// The screen's root view below the bars, with `table` made to fill it.
pf::Ref<pf::View> tableScreenView(pf::Ref<pf::TableView>& table);
// A header across the table in "SortTextBgColor" with the title in "SortTextColor"/"SortTextSize".
pf::Ref<pf::View> titledSectionHeader(ThemeManager& theme, float width, float height, const std::string& title);

}  // namespace SettingsLayout
