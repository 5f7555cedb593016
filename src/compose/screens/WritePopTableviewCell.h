// One row of the topic and subject picker: the name, and in subject mode the subject's icon in a
// frame on its left.
#pragma once

#include "pf/ui/ImageView.h"
#include "pf/ui/TableViewCell.h"
#include "ui/RichAttributedLabel.h"
#include "ui/ScreenServices.h"

class WritePopTableviewCell : public pf::TableViewCell, protected ScreenServices {
public:
    static constexpr const char* kIdentifier = "WritePopTableviewCellIdentifier";
    static constexpr float kHeight = 40;

    WritePopTableviewCell();
    // Once, after the row is made.
    void configView();
    // After each filling.
    void adjustLocation();

    bool hasIcon() const { return hasIcon_; }
    void setHasIcon(bool on) { hasIcon_ = on; }
    const pf::Ref<RichAttributedLabel>& label() const { return label_; }
    const pf::Ref<pf::ImageView>& subjectIcon() const { return subjectIcon_; }
    const pf::Ref<pf::ImageView>& iconBoarder() const { return iconBoarder_; }

private:
    bool hasIcon_ = false;
    pf::Ref<RichAttributedLabel> label_;
    pf::Ref<pf::ImageView> subjectIcon_, iconBoarder_, background_, separator_;
};
