// The detail of one calendar action: its title, times and description under the title "活动详情".
// Pushed by the calendar's event list (K6CalendarTable) on a row tap. Calls no hub operation.
#pragma once

#include <string>

#include "model/K6Action.h"
#include "pf/ui/Label.h"
#include "ui/JovaBaseViewController.h"

class K6ToolCalendarDetailViewController : public JovaBaseViewController {
public:
    const std::string& actionId() const { return actionId_; }
    void setActionId(const std::string& actionId) { actionId_ = actionId; }
    // The row's action, shown when given.
    void setAction(pf::Ref<K6Action> action) { action_ = std::move(action); }

    void viewDidLoad() override;
    void backButtonPressed();

    const pf::Ref<pf::Label>& titleLabel() const { return titleLabel_; }
    const pf::Ref<pf::Label>& timeLabel() const { return timeLabel_; }
    const pf::Ref<pf::Label>& descriptionLabel() const { return descriptionLabel_; }

private:
    std::string actionId_;
    pf::Ref<K6Action> action_;
    pf::Ref<pf::Label> titleLabel_, timeLabel_, descriptionLabel_;
};
