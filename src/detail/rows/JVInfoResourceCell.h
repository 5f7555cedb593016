// The resource row of the detail screen: the resource's title, its description and two choice
// buttons, or, once a choice is made, one line naming the chosen item. A button tap goes to the
// delegate (the detail screen sends the choice to the server and reconfigures the row).
#pragma once

#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/TableViewCell.h"
#include "ui/RichAttributedLabel.h"

class JVInfoResourceCell;
class Resource;

class JVInfoResourceCellDelegate {
public:
    virtual ~JVInfoResourceCellDelegate() = default;
    virtual void resourceDidClickAtIndex(int32_t index, JVInfoResourceCell& cell) = 0;
};

class JVInfoResourceCell : public pf::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "InfoResourceCell";
    static constexpr float kChoiceHeight = 31;

    JVInfoResourceCell();

    static float heightWithResource(const pf::Ref<Resource>& resource);
    void prepareWithResource(const pf::Ref<Resource>& resource);
    void buttonPressed(pf::Ref<pf::Object> sender);
    void layoutSubviews() override;

    void setDelegate(pf::Weak<JVInfoResourceCellDelegate> d) { delegate_ = std::move(d); }
    const pf::Ref<Resource>& resource() const { return resource_; }
    const pf::Ref<pf::Label>& titleLabel() const { return titleLabel_; }
    const pf::Ref<RichAttributedLabel>& descLabel() const { return descLabel_; }
    const pf::Ref<pf::Button>& button1() const { return button1_; }
    const pf::Ref<pf::Button>& button2() const { return button2_; }
    const pf::Ref<pf::View>& selectedView() const { return selectedView_; }
    const pf::Ref<pf::Label>& selectedLabel() const { return selectedLabel_; }
    const pf::Ref<pf::ImageView>& bgImageView() const { return bgImageView_; }

private:
    pf::Weak<JVInfoResourceCellDelegate> delegate_;
    pf::Ref<Resource> resource_;
    pf::Ref<pf::Label> titleLabel_;
    pf::Ref<RichAttributedLabel> descLabel_;
    pf::Ref<pf::Button> button1_, button2_;
    pf::Ref<pf::View> selectedView_;
    pf::Ref<pf::Label> selectedLabel_;
    pf::Ref<pf::ImageView> bgImageView_;
    bool wired_ = false;
};
