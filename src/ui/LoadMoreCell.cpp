/*
 * Shows a paged list's paging state in a table row: centred text over a background image, plus a
 * gray spinner while a page loads. Lists take the row from loadMoreCellInTableView and switch it
 * with setState, which updates the text and the spinner together.
 */
#include "ui/LoadMoreCell.h"

#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"

namespace {
// Failed falls to the default and shares MoreAvailable's text, so after a failed request the row
// invites another pull.
const char* fixedText(int state) {
    switch (state) {
        case LoadMoreCell::Loading: return "正在加载更多...";
        case LoadMoreCell::NoMore: return "无更多内容";
        default: return "上拉加载更多...";
    }
}
}  // namespace

LoadMoreCell::LoadMoreCell() : pf::TableViewCell(Style::Default, kReuseIdentifier) {
    bgImageView_ = pf::make<pf::ImageView>();
    contentView()->addSubview(bgImageView_);
    loadTextLabel_ = pf::make<pf::Label>(pf::Rect(0, 0, 320, 44));
    loadTextLabel_->setTextAlignment(pf::TextAlignment::Center);
    loadTextLabel_->setBackgroundColor(pf::Color::clear());
    contentView()->addSubview(loadTextLabel_);
    loadingIndicator_ = pf::make<pf::ActivityIndicatorView>(pf::ActivityIndicatorView::Style::Gray);
    contentView()->addSubview(loadingIndicator_);
    setState(MoreAvailable);
}

// Only a new cell gets the theme's colour and font; a reused one keeps the styling it got when it
// was made. A queued cell that is not a LoadMoreCell casts to null, and a new one is made.
pf::Ref<LoadMoreCell> LoadMoreCell::loadMoreCellInTableView(pf::TableView& table) {
    if (auto reused = std::dynamic_pointer_cast<LoadMoreCell>(table.dequeueReusableCell(kReuseIdentifier)))
        return reused;
    auto cell = pf::make<LoadMoreCell>();
    cell->setSelectionStyle(SelectionStyle::None);
    auto& theme = ScreenServices::currentThemeManager();
    cell->loadTextLabel_->setTextColor(theme.getColorDicWithKey("kPublicRefreshTextColor"));
    cell->loadTextLabel_->setFont(theme.getFontWithIdentifier("kPublicRefreshTextSize"));
    return cell;
}

void LoadMoreCell::setState(int state) {
    if (state >= MoreAvailable && state <= NoMore) {
        setState(state, fixedText(state));
    } else {
        state_ = state;  // unknown states change nothing on screen
    }
}

// Outside 0 to 3 the text still changes, but the spinner keeps whatever it was doing.
void LoadMoreCell::setState(int state, const std::string& text) {
    if (state >= MoreAvailable && state <= NoMore) {
        if (state == Loading) loadingIndicator_->startAnimating();
        else loadingIndicator_->stopAnimating();
        loadingIndicator_->setHidden(state != Loading);
    }
    loadTextLabel_->setText(text);
    state_ = state;
    setNeedsLayout();
}

// On a 320×44 content view the spinner's frame is (80, 12, 20, 20), so its left edge is 80 points
// left of the centre.
void LoadMoreCell::layoutSubviews() {
    pf::TableViewCell::layoutSubviews();
    auto b = contentView()->bounds();
    bgImageView_->setFrame(b);
    loadTextLabel_->setFrame(b);
    // The spinner sits left of the centred text.
    loadingIndicator_->setFrame(pf::Rect(b.size.width / 2 - 80, b.size.height / 2 - 10, 20, 20));
}
