// The lists behind the tabs of a user's home page, one record a tab: the list handler, its
// loading placeholder, its refresh flag and the facts of its server list (type, context, texts).
// Tab numbers: 1 discussions, 2 subscriptions (no place in the bar), 3 praised infos, 4 comments
// (own page) or follows, 5 live reminders (own page) or fans, 6 drafts (own page, made through
// the compose subsystem's DraftsListMaker). The page makes them once, when it is built, and
// drives them; this class knows what each tab is and how a page of rows is added to its list.
#pragma once

#include <cstdint>
#include <vector>

#include "model/Draft.h"
#include "pf/foundation/Value.h"
#include "pf/runtime/Action.h"
#include "ui/JVLoadingView.h"
#include "ui/JVRichViewController.h"
#include "ui/JVTable_Base.h"

class JVUserTabs {
public:
    static constexpr int32_t kPageSize = 25;
    static constexpr int32_t kDraftsTab = 6;

    struct Tab {
        int32_t tab = 0;
        pf::Ref<JVTable_Base> list;
        pf::Ref<JVLoadingView> loading;
        bool needRefresh = false;
        int32_t listType = 0;
        const char* context = "";
        const char* failText = "";
        const char* emptyText = "";
    };

    // Everything a list needs from the page that shows it.
    struct Owner {
        pf::Ref<JVRichViewController> vc;
        pf::Weak<JVTableAction> delegate;
        pf::Weak<pf::Object> navigationController;
        pf::Action retry;  // the placeholders' retry link
    };

    // Position in the bar <-> tab number: positions 0-4 are tabs 1, 3, 4, 5, 6.
    static int32_t tabOfIndex(int32_t index);
    static int32_t indexOfTab(int32_t tab);
    // The field of the last row that the next page starts before.
    static int64_t pagingKey(const pf::Value& row, int32_t listType);

    void make(bool ownPage, const pf::Rect& frame, const Owner& owner);
    bool empty() const { return tabs_.empty(); }
    Tab* tabFor(int32_t tab);
    const Tab* tabFor(int32_t tab) const;
    Tab* tabOfList(const JVTable_Base& list);
    Tab* tabOfTable(const pf::View& table);
    Tab* tabOfContext(const std::string& context);
    // Every list but the drafts is fetched again from its first page when next shown.
    void setAllFlags();
    // The list's rows followed by the page; a full page leaves the load-more row on.
    static void addToTable(Tab& tab, const pf::Array* page);
    void showDrafts(const std::vector<pf::Ref<Draft>>& drafts);
    // Every list but the drafts loses its rows (the account changed).
    void emptyLists();

private:
    std::vector<Tab> tabs_;
};
