// The extra last row of a paged list, showing the paging state: "上拉加载更多..." while more pages
// may follow or after a failed request, a spinner with "正在加载更多..." while one loads, and
// "无更多内容" at the end.
#pragma once

#include <string>

#include "pf/ui/ActivityIndicatorView.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/TableView.h"

class LoadMoreCell : public pf::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "LOADMORE_CELL";
    enum State { MoreAvailable = 0, Loading = 1, Failed = 2, NoMore = 3 };

    LoadMoreCell();

    // A reused load-more row of the table, or a new one styled by the theme.
    static pf::Ref<LoadMoreCell> loadMoreCellInTableView(pf::TableView& table);

    int state() const { return state_; }
    void setState(int state);
    void setState(int state, const std::string& text);

    const pf::Ref<pf::Label>& loadTextLabel() const { return loadTextLabel_; }
    const pf::Ref<pf::ActivityIndicatorView>& loadingIndicator() const { return loadingIndicator_; }
    const pf::Ref<pf::ImageView>& bgImageView() const { return bgImageView_; }

    void layoutSubviews() override;

private:
    int state_ = MoreAvailable;
    pf::Ref<pf::Label> loadTextLabel_;
    pf::Ref<pf::ActivityIndicatorView> loadingIndicator_;
    pf::Ref<pf::ImageView> bgImageView_;
};
