// The tab header of the detail screen: comments, reposts and praises with their counts. A tap on
// another tab selects it and tells the screen (JVInfoSectionCellDelegate).
#pragma once

#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/TableViewCell.h"

class JVInfoSectionCellDelegate {
public:
    virtual ~JVInfoSectionCellDelegate() = default;
    virtual void commentListButtonPressed() = 0;
    virtual void repostListButtonPressed() = 0;
    virtual void praiseListButtonPressed() = 0;
};

class JVInfoSectionCell : public pf::TableViewCell {
public:
    static constexpr float kHeight = 51;
    JVInfoSectionCell();

    int32_t index() const { return index_; }
    void setSectionSelected(int32_t index);
    void setCommentCount(int32_t count);
    void setRepostCount(int32_t count);
    void setPraiseCount(int32_t count);
    void commentButtonPressed();
    void repostButtonPressed();
    void praiseButtonPressed();

    void setDelegate(pf::Weak<JVInfoSectionCellDelegate> d) { delegate_ = std::move(d); }
    const pf::Ref<pf::Button>& commentButton() const { return buttons_[0]; }
    const pf::Ref<pf::Button>& repostButton() const { return buttons_[1]; }
    const pf::Ref<pf::Button>& praiseButton() const { return buttons_[2]; }
    const pf::Ref<pf::ImageView>& bgImageView() const { return bgImageView_; }
    const pf::Ref<pf::ImageView>& pBgImageView() const { return pBgImageView_; }
    // Wires the buttons to this cell (once; a cell needs its own Ref for that).
    void wire();

private:
    void setCount(int32_t tab, const char* format, int32_t count);
    void tap(int32_t tab);

    int32_t index_ = 0;
    pf::Ref<pf::Button> buttons_[3];
    pf::Ref<pf::ImageView> bgImageView_;
    pf::Ref<pf::ImageView> pBgImageView_;
    pf::Weak<JVInfoSectionCellDelegate> delegate_;
    bool wired_ = false;
};
