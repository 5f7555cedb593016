// A row of the calendar's event list: the time the action runs from on the page's day, its
// description with a type tag, a video mark for a live broadcast, and a bell when a reminder is
// set (an arrow otherwise). Filled by K6CalendarTable.
#pragma once

#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/TableViewCell.h"
#include "ui/ScreenServices.h"

class K6CalendarTableCell : public pf::TableViewCell, protected ScreenServices {
public:
    static constexpr float kHeight = 63;

    explicit K6CalendarTableCell(const std::string& reuseIdentifier);
    void configView();

    const pf::Ref<pf::ImageView>& videoImageView() const { return videoImageView_; }
    const pf::Ref<pf::Label>& timeLabel() const { return timeLabel_; }
    const pf::Ref<pf::Label>& descriptionLabel() const { return descriptionLabel_; }
    const pf::Ref<pf::ImageView>& bellImageView() const { return bellImageView_; }
    const pf::Ref<pf::ImageView>& arrowImageView() const { return arrowImageView_; }
    const pf::Ref<pf::View>& seperateLineImageView() const { return seperateLineImageView_; }

private:
    pf::Ref<pf::ImageView> videoImageView_;
    pf::Ref<pf::Label> timeLabel_;
    pf::Ref<pf::Label> descriptionLabel_;
    pf::Ref<pf::ImageView> bellImageView_;
    pf::Ref<pf::ImageView> arrowImageView_;
    pf::Ref<pf::View> seperateLineImageView_;
};
