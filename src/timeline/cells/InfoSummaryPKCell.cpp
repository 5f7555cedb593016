/*
 * Fills the PK row from top to bottom with a running y: the title line, the digest, an optional
 * state line, then the PK view sized by its own items. Once the PK view has laid out its two side
 * buttons, updateContent moves them either back into that view or onto the cell's content view,
 * depending on whether voting is still open. A chosen side comes back through selectItem and goes
 * to the delegate with this cell.
 */
#include "timeline/cells/InfoSummaryPKCell.h"

#include "model/PKInfoSummary.h"
#include "timeline/TimelineTheme.h"
#include "timeline/widgets/VoteFinishView.h"

void InfoSummaryPKCell::loadLayout() {
    InfoSummaryBaseCell::loadLayout();
    titleLabel_ = makeLabel(pf::Rect(15, 60, 290, 25));
    contentLabel_ = makeContentLabel(pf::Rect(15, 97, 290, 0));
    endTip_ = makeLabel(pf::Rect(15, 107, 120, 14));
    aPkView_ = pf::make<PKView>(pf::Rect(15, 121, 290, 116));
    contentView()->addSubview(aPkView_);
}

void InfoSummaryPKCell::updateContent() {
    InfoSummaryBaseCell::updateContent();
    const auto& info = infoSummary();
    if (!info) return;
    titleLabel_->setFont(TimelineTheme::systemFont("kTimelineTitleSize"));
    TimelineTheme::colorLabel(*titleLabel_, "kTimelineTitleColor");
    contentLabel_->setTextColor(TimelineTheme::color("kTimelineContentColor"));
    endTip_->setFont(TimelineTheme::font("kNewsPkStatusSize"));
    TimelineTheme::colorLabel(*endTip_, "kNewsPkStatusColor");
    pkInfo_ = pf::cast<PKInfoSummary>(info);

    // y starts at the bottom of the title line as showTitleLine reports it; each later part adds
    // its height plus a gap only when it is shown.
    float y = showTitleLine(*titleLabel_, 87);
    contentLabel_->setFrame(pf::Rect(15, y + 10, 290, 0));
    fillContentLabel(*contentLabel_);
    if (!contentLabel_->isHidden()) y += contentLabel_->frame().size.height + 10;

    // A missing PK summary gives an empty item list and counts as neither finished nor voted, so
    // its side buttons go onto the cell.
    const auto& items = pkInfo_ ? pkInfo_->pkItems() : JVList<VoteItem>();
    const bool finished = pkInfo_ && pkInfo_->finished();
    const bool voted = VoteFinishView::anySelected(items);
    if (finished || voted) {
        endTip_->setText(finished ? "PK已结束" : "你已投票");
        const pf::Size size = endTip_->frame().size;
        endTip_->setFrame(pf::Rect(15, y + 10, size.width, size.height));
        endTip_->setHidden(false);
        y += 24;
    } else {
        endTip_->setHidden(true);
    }

    // The view is placed at y with zero height before generatorViewWithItems, and the height that
    // call leaves on the frame is then kept at the same origin.
    aPkView_->setFrame(pf::Rect(15, y, 290, 0));
    aPkView_->setIsFinish(finished);
    aPkView_->generatorViewWithItems(items);
    aPkView_->setFrame(pf::Rect(15, y, 290, aPkView_->frame().size.height));
    aPkView_->setDelegate(self<InfoSummaryPKCell>());

    // The side buttons live in the PK view while it only shows results, and on the cell while
    // they take votes, so a reused cell never keeps them in the wrong place. The PK view has just
    // laid them out in its own coordinates.
    const pf::Point origin = aPkView_->frame().origin;
    for (const auto& button : {aPkView_->buttonA(), aPkView_->buttonB()}) {
        const pf::Rect frame = button->frame();
        button->removeFromSuperview();
        if (finished || voted) {
            aPkView_->insertSubview(button, 0);
        } else {
            // The PK view stops taking touches and the buttons take them instead, shifted by the
            // view's origin into content-view coordinates. Example: a button at (10, 20) in a view
            // at (15, 121) lands at (25, 141).
            aPkView_->setUserInteractionEnabled(false);
            button->setFrame(
                pf::Rect(frame.origin.x + origin.x, frame.origin.y + origin.y, frame.size.width, frame.size.height));
            contentView()->addSubview(button);
        }
    }
}

void InfoSummaryPKCell::selectItem(int32_t side) {
    if (auto d = delegate()) d->votedInfoItem(self<InfoSummaryBaseCell>(), side);
}
