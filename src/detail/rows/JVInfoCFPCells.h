// The state rows under the tabs of the detail screen: the empty row (the tab's empty text under
// a sad face), the failed row (a retry link that switches to a loading look at once and asks
// the screen again) and the padding row below a short list.
#pragma once

#include "detail/rows/JVInfoListRowDelegate.h"
#include "pf/ui/ActivityIndicatorView.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/TableViewCell.h"

class JVInfoCFPNoContentCell : public pf::TableViewCell {
public:
    static constexpr float kHeight = 123;
    JVInfoCFPNoContentCell();
    const pf::Ref<pf::Label>& descLabel() const { return descLabel_; }

private:
    pf::Ref<pf::Label> descLabel_;
    pf::Ref<pf::ImageView> bgImageView_, tipImageView_;
};

class JVInfoCFPRequestFailedCell : public pf::TableViewCell {
public:
    static constexpr float kHeight = 123;
    JVInfoCFPRequestFailedCell();
    void configView();
    void retryButtonPressed();
    void setDelegate(pf::Weak<JVInfoListRowDelegate> d);

    const pf::Ref<pf::Label>& failedLabel() const { return failedLabel_; }
    const pf::Ref<pf::Button>& retryButton() const { return retryButton_; }
    const pf::Ref<pf::View>& loadingView() const { return loadingView_; }
    const pf::Ref<pf::View>& loadFailedView() const { return loadFailedView_; }

private:
    pf::Weak<JVInfoListRowDelegate> delegate_;
    pf::Ref<pf::Label> failedLabel_, loadingLabel_;
    pf::Ref<pf::Button> retryButton_;
    pf::Ref<pf::View> loadingView_, loadFailedView_;
    pf::Ref<pf::ActivityIndicatorView> indicator_;
    pf::Ref<pf::ImageView> bgImageView_, sadImage_, smileImage_;
    bool wired_ = false;
};

class JVInfoCFPPaddingCell : public pf::TableViewCell {
public:
    static constexpr float kHeight = 5;
    JVInfoCFPPaddingCell();
};
