// The user's prizes ("我的奖品"): each with its date and either its content lines (values to copy
// with a long press) or its name with a "领奖" button while it has not been received, which opens
// the result screen for it. Pushed by the lottery screen's prizes button.
// Hub: requestLotteryRecordWithObserver.
#pragma once

#include <vector>

#include "model/K6LotteryMeed.h"
#include "pf/ui/TableView.h"
#include "pf/ui/TapGestureRecognizer.h"
#include "tools/lottery/K6CopyLabel.h"
#include "ui/JVLoadingView.h"
#include "ui/JovaBaseViewController.h"

class ZVTaskFacade;
class ZVTaskResult;

class K6ToolLotteryRecordViewController : public JovaBaseViewController,
                                          public pf::TableViewDataSource,
                                          public pf::TableViewDelegate,
                                          public K6CopyLabelDelegate {
public:
    static constexpr const char* kReuseIdentifier = "lotteryRecordCell";
    static constexpr int kAwardButtonTag = 1;

    ~K6ToolLotteryRecordViewController() override;

    void viewDidLoad() override;
    void loadLotteryRecord();
    void lotteryRecordReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    void retryLoad();
    void awardButtonPressed(int64_t row);
    void tapPressGestureRecognized();
    void clearCopyLabelMark() override;
    void backButtonPressed();

    // 42 + 27 a line for a prize with lines, 70 otherwise.
    static float heightOfMeed(const K6LotteryMeed& meed);

    int32_t numberOfRowsInSection(pf::TableView&, int32_t) override { return int32_t(lotteryRecordArray_.size()); }
    float heightForRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) override;
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;

    const pf::Ref<pf::TableView>& recordTable() const { return recordTable_; }
    const std::vector<pf::Ref<K6LotteryMeed>>& lotteryRecordArray() const { return lotteryRecordArray_; }
    const std::vector<pf::Weak<K6CopyLabel>>& copyLabels() const { return copyLabels_; }
    const pf::Ref<JVLoadingView>& loadingView() const { return loadingView_; }

private:
    pf::Ref<pf::TableView> recordTable_;
    std::vector<pf::Ref<K6LotteryMeed>> lotteryRecordArray_;
    pf::Ref<JVLoadingView> loadingView_;
    pf::Ref<pf::TapGestureRecognizer> tabGestureRecognizer_;
    pf::Ref<ZVTaskFacade> requestLotteryRecord_;
    std::vector<pf::Weak<K6CopyLabel>> copyLabels_;  // numbered by copyLabelIndex
};
