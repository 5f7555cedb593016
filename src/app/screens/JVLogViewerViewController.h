// The file log ("文件日志"): "log.txt" of the log folder as text, read whole and decoded as UTF-8
// with a bad sequence shown as U+FFFD; its paragraphs are laid out as they scroll into view, so
// a full log of a megabyte opens at once. Pushed by the feedback screen's leftward swipe (router:
// "JVLogViewerViewController"). Hub: none.
#pragma once

#include <optional>
#include <string>

#include "ZVKits/ZVViewController/ZVViewController.h"
#include "pf/ui/ScrollView.h"
#include "pf/ui/TextView.h"
#include "ui/JVRouter.h"

class JVLogViewerViewController : public ZVViewController, public JVRoutable {
public:
    void applyRouteParameters(const pf::Dictionary&) override {}

    // The log's text, or none when the file does not exist.
    static std::optional<std::string> readLog();

    void loadView() override;
    void viewDidLoad() override;
    void backButtonPressed();

    const pf::Ref<pf::TextView>& logTextView() const { return logTextView_; }
    const pf::Ref<pf::ScrollView>& scrollView() const { return scrollView_; }

private:
    void fitContent();

    pf::Ref<pf::ScrollView> scrollView_;
    pf::Ref<pf::TextView> logTextView_;
};
