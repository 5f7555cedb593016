// The calendar's event list: one 63-point row per action (K6CalendarTableCell) with its time,
// type tag, live mark and reminder bell; a tap pushes the action's detail screen on navC. The
// table is its own data source and delegate. The calendar screen shows three, one day each.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "model/K6Action.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/TableView.h"

class K6CalendarTableCell;

class K6CalendarTable : public pf::TableView, public pf::TableViewDataSource, public pf::TableViewDelegate {
public:
    using EventArray = std::vector<pf::Ref<K6Action>>;
    static constexpr const char* kReuseIdentifier = "calendarTableCell";

    static pf::Ref<K6CalendarTable> create(const pf::Rect& frame);
    explicit K6CalendarTable(const pf::Rect& frame);

    // The rows, in order; the calendar screen hands each page the actions of its day.
    const std::shared_ptr<EventArray>& eventArray() const { return eventArray_; }
    void setEventArray(std::shared_ptr<EventArray> events) { eventArray_ = std::move(events); }
    void setNavC(pf::Weak<pf::NavigationController> nav) { navC_ = std::move(nav); }
    // The day the page lists: each row shows the hours its action runs on that day.
    const std::optional<pf::Date>& day() const { return day_; }
    void setDay(std::optional<pf::Date> day) { day_ = day; }

    // When (server milliseconds) the action runs from on the day: its earliest span that touches
    // the day, cut to the day's start; none when no span touches it. A span that ends before it
    // starts counts as its start alone.
    static std::optional<int64_t> startOnDay(const K6Action& action, pf::Date day);
    // Fills a row for an action: every field is set, so a reused row keeps nothing of its past.
    // Without a day the time is the start of the first span.
    static void fillCell(K6CalendarTableCell& cell, const K6Action& action, std::optional<pf::Date> day = std::nullopt);

    int32_t numberOfSectionsInTableView(pf::TableView&) override { return 1; }
    int32_t numberOfRowsInSection(pf::TableView&, int32_t) override;
    float heightForRowAtIndexPath(pf::TableView&, pf::IndexPath) override { return 63; }
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;

private:
    std::shared_ptr<EventArray> eventArray_;
    std::optional<pf::Date> day_;
    pf::Weak<pf::NavigationController> navC_;
};
