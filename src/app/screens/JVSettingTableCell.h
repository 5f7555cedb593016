// The settings row: a title, a right-hand text, an arrow, a switch, an optional button and a
// left text, each shown or hidden by its owner (the settings, push, picture and about screens).
// The switch's change and the button's press reach the delegate.
#pragma once

#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/Switch.h"
#include "pf/ui/TableViewCell.h"

class JVSettingTableCell;

// Both operations are optional.
class JVSettingTableCellDelegate {
public:
    virtual ~JVSettingTableCellDelegate() = default;
    virtual void switchValueDidChangeAtCell(JVSettingTableCell& cell) {}
    virtual void buttonPressedAtCell(JVSettingTableCell& cell) {}
};

class JVSettingTableCell : public pf::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "SettingTableCell";
    static constexpr float kHeight = 44;
    static constexpr int64_t kBackgroundTag = 10, kSelectedBackgroundTag = 11;

    JVSettingTableCell();

    // Re-applies the theme; owners call it after making or reusing the cell.
    void configView();
    void switchValueDidChange();
    void buttonDidPressed();

    void setDelegate(pf::Weak<JVSettingTableCellDelegate> delegate) { delegate_ = std::move(delegate); }
    const pf::Ref<pf::View>& maskView() const { return maskView_; }
    const pf::Ref<pf::Label>& titleLabel() const { return titleLabel_; }
    const pf::Ref<pf::Label>& descLabel() const { return descLabel_; }
    const pf::Ref<pf::ImageView>& arrowImageView() const { return arrowImageView_; }
    const pf::Ref<pf::Label>& leftDescLabel() const { return leftDescLabel_; }
    const pf::Ref<pf::Switch>& swtch() const { return swtch_; }
    const pf::Ref<pf::Button>& button() const { return button_; }

private:
    pf::Weak<JVSettingTableCellDelegate> delegate_;
    pf::Ref<pf::View> maskView_;
    pf::Ref<pf::Label> titleLabel_;
    pf::Ref<pf::Label> descLabel_;
    pf::Ref<pf::ImageView> arrowImageView_;
    pf::Ref<pf::Label> leftDescLabel_;
    pf::Ref<pf::Switch> swtch_;
    pf::Ref<pf::Button> button_;
};
