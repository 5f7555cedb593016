// One praise under an info: avatar, "%@ 称赞了这篇讨论" and the time. Also the praise row of
// the timeline's praise list, which makes it by name ("JVInfoPraiseCell").
#pragma once

#include "detail/rows/JVInfoListRowDelegate.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/TableViewCell.h"
#include "timeline/lists/NeighbourRows.h"

// Satisfies `JVInfoPraiseCellContract` through `prepareWithPraise`, so list code that only knows
// the contract can fill this row.
class JVInfoPraiseCell : public pf::TableViewCell, public JVInfoPraiseCellContract {
public:
    // Row height; the constructor uses it for the cell frame, the background and the highlight
    // overlay.
    static constexpr float kHeight = 50;
    JVInfoPraiseCell();

    void configView();
    void prepareWithPraise(const pf::Ref<Praise>& praise) override;
    void avatarButtonPressed();
    // Overridden so the highlight overlay stays hidden.
    void setHighlighted(bool highlighted, bool animated = false) override;

    void setDelegate(pf::Weak<JVInfoListRowDelegate> d) { delegate_ = std::move(d); }
    const pf::Ref<pf::ImageView>& topLineImageView() const { return topLineImageView_; }
    const pf::Ref<pf::Label>& contentLabel() const { return contentLabel_; }
    const pf::Ref<pf::Label>& timeLabel() const { return timeLabel_; }
    const pf::Ref<pf::ImageView>& vImageView() const { return vImageView_; }
    const pf::Ref<pf::ImageView>& highlightedImageView() const { return highlightedImageView_; }
    const pf::Ref<pf::Button>& avatarButton() const { return avatarButton_; }

private:
    // Weak, so the row never keeps its owner alive.
    pf::Weak<JVInfoListRowDelegate> delegate_;
    pf::Ref<pf::ImageView> bg_, topLineImageView_, avatarImageView_, vImageView_, highlightedImageView_;
    pf::Ref<pf::Button> avatarButton_;
    pf::Ref<pf::Label> contentLabel_, timeLabel_;
    // Set on the first `prepareWithPraise` so the avatar target is added once per cell.
    bool wired_ = false;
};
