// The head row of an info: the head picture (a tap opens the full-size one) and the title.
#pragma once

#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/TableViewCell.h"

// Only referenced through `pf::Ref` here, so its definition is not needed in this header.
class InfoHead;

// The owner gets the full-size head image URL, not the one shown in the row.
class JVInfoHeadCellDelegate {
public:
    virtual ~JVInfoHeadCellDelegate() = default;
    virtual void headImageDidClickWithUrl(const std::string& url) = 0;
};

class JVInfoHeadCell : public pf::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "InfoHeadCell";
    JVInfoHeadCell();

    static float heightWithHead(const pf::Ref<InfoHead>& head);
    void prepareWithHead(const pf::Ref<InfoHead>& head);
    void imageButtonPressed();

    void setDelegate(pf::Weak<JVInfoHeadCellDelegate> d) { delegate_ = std::move(d); }
    const std::string& headImageUrl() const { return headImageUrl_; }
    const pf::Ref<pf::View>& headImgView() const { return headImgView_; }
    const pf::Ref<pf::ImageView>& headImageView() const { return headImageView_; }
    const pf::Ref<pf::Button>& coverButton() const { return coverButton_; }
    const pf::Ref<pf::Label>& titleLabel() const { return titleLabel_; }

private:
    // Weak, so the row never keeps its screen alive; taps after the screen is gone do nothing.
    pf::Weak<JVInfoHeadCellDelegate> delegate_;
    std::string headImageUrl_;
    pf::Ref<pf::View> headImgView_;
    pf::Ref<pf::ImageView> headImageView_;
    pf::Ref<pf::Button> coverButton_;
    pf::Ref<pf::Label> titleLabel_;
    pf::Ref<pf::ImageView> headBg_;
    // Set by the first `prepareWithHead`, so the button's target is added once per cell.
    bool wired_ = false;
};
