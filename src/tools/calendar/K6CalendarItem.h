// One day of the calendar tool's grid: a button titled with the day number, with a dot for an
// event day and a bar under a selected day. The grid (K6CalendarView) dates and marks its items
// and hears of a pressed one through K6CalendarItemDelegate.
#pragma once

#include "pf/foundation/Date.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "ui/ScreenServices.h"

class K6CalendarItem;

class K6CalendarItemDelegate {
public:
    virtual ~K6CalendarItemDelegate() = default;
    virtual void calendarDayPressed(K6CalendarItem& item) = 0;
};

class K6CalendarItem : public pf::Button, protected ScreenServices {
public:
    // The looks markItemWithState takes.
    enum State { InMonth = 1, OutOfMonth = 2, Selected = 3, Deselected = 4, EventDay = 5, NoEvent = 6, Today = 7 };

    static pf::Ref<K6CalendarItem> create(const pf::Rect& frame);
    explicit K6CalendarItem(const pf::Rect& frame);

    pf::Date date() const { return date_; }
    // Keeps 00:00 of the date's day and shows its day number.
    void setDate(pf::Date date);
    void setDelegate(std::weak_ptr<K6CalendarItemDelegate> delegate) { delegate_ = std::move(delegate); }

    void markItemWithState(int state);
    // Whether the day has events: its dot shows under every other look.
    bool hasEvent() const { return hasEvent_; }
    void setHasEvent(bool on);
    void calendarDayPressed();

    const pf::Ref<pf::ImageView>& eventMarker() const { return eventMarker_; }
    const pf::Ref<pf::ImageView>& selectionMarker() const { return selectionMarker_; }

private:
    pf::Date date_{0};
    bool hasEvent_ = false;
    std::weak_ptr<K6CalendarItemDelegate> delegate_;
    pf::Ref<pf::ImageView> eventMarker_;
    pf::Ref<pf::ImageView> selectionMarker_;
};
