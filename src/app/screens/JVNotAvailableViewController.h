// What the router opens for a screen class that is not part of the application yet: a plain page
// that says so, with the class name in small print for whoever reads the log. Pushed, it has the
// back button; presented, a close button.
#pragma once

#include <string>

#include "ZVKits/ZVViewController/ZVViewController.h"
#include "pf/ui/Label.h"

class JVNotAvailableViewController : public ZVViewController {
public:
    static constexpr const char* kTitle = "暂未开放";
    static constexpr const char* kMessage = "这个页面还在建设中，敬请期待";

    explicit JVNotAvailableViewController(std::string className = {});

    const std::string& className() const { return className_; }
    const pf::Ref<pf::Label>& messageLabel() const { return messageLabel_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void back();
    void close();

    std::string className_;
    pf::Ref<pf::Label> messageLabel_;
    pf::Ref<pf::Label> classLabel_;
};
