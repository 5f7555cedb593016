// The demo's first screen: a table of sample topics under an orange navigation bar; a tapped row
// opens the detail screen on the navigation stack.
#pragma once

#include <string>
#include <vector>

#include "pf/ui/TableView.h"
#include "pf/ui/ViewController.h"

class DemoListController : public pf::ViewController, public pf::TableViewDataSource, public pf::TableViewDelegate {
public:
    void loadView() override;
    void viewDidLoad() override;
    // Opens the detail of a row, as a tap on it does.
    void openRow(int32_t row, bool animated);

    int32_t numberOfRowsInSection(pf::TableView&, int32_t) override;
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    std::optional<std::string> titleForHeaderInSection(pf::TableView&, int32_t) override;
    void didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;

private:
    struct Topic {
        std::string title;
        std::string detail;
    };
    std::vector<Topic> topics_;
    pf::Ref<pf::TableView> table_;
};
