/*
 * Builds and looks up the list records behind a user's home-page tabs. make creates each list in
 * tab order, wires it to the page and gives it its own loading placeholder. The page then finds
 * records by tab number, list object, table view or request context, each a linear scan over
 * tabs_. addToTable appends a fetched page of server rows, showDrafts replaces the draft rows
 * wholesale, and emptyLists clears the server lists. The static pair converts between tab-bar
 * positions and tab numbers.
 */
#include "people/screens/users/JVUserTabs.h"

#include "compose/DraftsListMaker.h"
#include "model/Comment.h"
#include "model/InfoSummary.h"
#include "model/JVUser.h"
#include "model/Praise.h"
#include "timeline/lists/JVTable_Comment.h"
#include "timeline/lists/JVTable_GeneralList.h"
#include "timeline/lists/JVTable_InfoList.h"
#include "timeline/lists/JVTable_Subject.h"

// Out-of-range positions give 0, which no record has, so tabFor(0) returns null; e.g. position 2
// gives tab 4.
int32_t JVUserTabs::tabOfIndex(int32_t index) {
    static const int32_t tabs[] = {1, 3, 4, 5, 6};
    return index >= 0 && index < 5 ? tabs[index] : 0;
}

// Tab 2 (subscriptions) and out-of-range numbers give -1, meaning no bar position; e.g. tab 5
// reads positions[4] = 3.
int32_t JVUserTabs::indexOfTab(int32_t tab) {
    static const int32_t positions[] = {0, -1, 1, 2, 3, 4};
    return tab >= 1 && tab <= 6 ? positions[tab - 1] : -1;
}

// The result is the maxTime of the next page request. List type 19 (the live list) pages on
// pageTime rather than time. Rows of any other class give -1, the same value showListTab passes
// for a first page.
int64_t JVUserTabs::pagingKey(const pf::Value& row, int32_t listType) {
    const auto object = row.asObject();
    if (auto info = pf::cast<InfoSummary>(object)) return listType == 19 ? info->pageTime() : info->time();
    if (auto praise = pf::cast<Praise>(object)) return praise->createTime();
    if (auto comment = pf::cast<Comment>(object)) return comment->createTime();
    if (auto user = pf::cast<JVUser>(object)) return user->time();
    return -1;
}

void JVUserTabs::make(bool ownPage, const pf::Rect& frame, const Owner& owner) {
    // Every list reports to the page's table-action delegate and pushes through the page's
    // navigation controller.
    auto setUp = [&](const pf::Ref<JVTable_Base>& list) {
        list->setDelegate(owner.delegate);
        list->setNavigationController(owner.navigationController);
    };
    // Each tab gets its own placeholder with the list's frame and a clear background; its retry
    // link is the owner's action.
    auto placeholder = [&] {
        auto loading = JVLoadingView::loadingHardBgView(frame, owner.retry);
        loading->setBackgroundColor(pf::Color::clear());
        return loading;
    };
    // Records are pushed in call order, so tabs_ runs 1, 2, 3, then 4 and 5 (plus 6 on the own
    // page). needRefresh starts false here and is set by setAllFlags at the end.
    auto add = [&](int32_t tab, const pf::Ref<JVTable_Base>& list, int32_t listType, const char* context,
                   const char* failText, const char* emptyText) {
        setUp(list);
        tabs_.push_back({tab, list, placeholder(), false, listType, context, failText, emptyText});
    };
    // Clearing first makes a second call replace the records instead of doubling them.
    tabs_.clear();
    auto discussions = JVTable_Base::create<JVTable_InfoList>(frame);
    discussions->setVc(owner.vc);
    if (!ownPage) discussions->setNeedCareDiscussState(false);
    add(1, discussions, 1, "publishList", "获取我的发布", ownPage ? "你还没有发表讨论" : "Ta还没有发表任何讨论");
    auto subjects = JVTable_Base::create<JVTable_Subject>(frame);
    subjects->setIsCurrentUserData(ownPage);
    if (!ownPage) subjects->setType(2);
    // Subscriptions have no bar position and an empty empty-text.
    add(2, subjects, 2, "subscribeList", "获取订阅", "");
    auto praised = JVTable_Base::create<JVTable_InfoList>(frame);
    praised->setIsShowPraiseLastTime(true);
    praised->setIsCurrentUserData(ownPage);
    praised->setVc(owner.vc);
    add(3, praised, 3, "praiseList", "获取我赞", ownPage ? "你还没赞过呢！看到好的记得要赞哦" : "Ta还没有称赞");
    if (ownPage) {
        auto comments = JVTable_Base::create<JVTable_Comment>(frame);
        comments->setIsMyComments(true);
        comments->setVc(owner.vc);
        add(4, comments, 4, "commentList", "获取我的评论", "你还没评论过");
        auto live = JVTable_Base::create<JVTable_InfoList>(frame);
        live->setNeedCareDiscussState(false);
        live->setIsLiveInfolist(true);
        live->setVc(owner.vc);
        add(5, live, 19, "liveList", "获取我订阅的直播", "你还没有订阅的直播");
        // A null maker result, or one that is not a JVTable_Base, leaves the cast null.
        auto drafts = std::dynamic_pointer_cast<JVTable_Base>(DraftsListMaker::make(frame));
        // Without the compose screens the tab still counts the drafts, over a plain list.
        if (!drafts) drafts = JVTable_Base::create(frame);
        // Drafts are filled by showDrafts and never paged, so they show no load-more row; list
        // type 0 and an empty context mean no server request is tied to them.
        drafts->setNeedShowLoadMoreCell(false);
        add(kDraftsTab, drafts, 0, "", "", "你没有草稿");
    } else {
        // Follows (tab 4, type 6) and fans (tab 5, type 5) share one list class and mode; only the
        // tab number, list type, context and texts differ.
        for (auto [tab, type, context, failText, emptyText] :
             {std::tuple{4, 6, "followList", "获取我的关注", "Ta还没有关注任何人"},
              std::tuple{5, 5, "fansList", "获取我的粉丝", "Ta还没有粉丝"}}) {
            auto people = JVTable_Base::create<JVTable_GeneralList>(frame);
            people->setType(JVTable_GeneralList::Fans);
            people->setVc(owner.vc);
            add(tab, people, type, context, failText, emptyText);
        }
    }
    // Every list but the drafts is then due for a first-page fetch when shown.
    setAllFlags();
}

JVUserTabs::Tab* JVUserTabs::tabFor(int32_t tab) {
    for (auto& t : tabs_)
        if (t.tab == tab) return &t;
    return nullptr;
}

// Reuses the non-const scan; the lookup itself changes nothing.
const JVUserTabs::Tab* JVUserTabs::tabFor(int32_t tab) const { return const_cast<JVUserTabs*>(this)->tabFor(tab); }

JVUserTabs::Tab* JVUserTabs::tabOfList(const JVTable_Base& list) {
    for (auto& t : tabs_)
        if (t.list.get() == &list) return &t;
    return nullptr;
}

// Matches by table-view identity, for callbacks that only hand over the table.
JVUserTabs::Tab* JVUserTabs::tabOfTable(const pf::View& table) {
    for (auto& t : tabs_)
        if (t.list->tableView().get() == &table) return &t;
    return nullptr;
}

JVUserTabs::Tab* JVUserTabs::tabOfContext(const std::string& context) {
    for (auto& t : tabs_)
        if (context == t.context) return &t;
    return nullptr;
}

void JVUserTabs::setAllFlags() {
    for (auto& t : tabs_) t.needRefresh = t.tab != kDraftsTab;
}

// Existing rows are copied and the page is appended. A page of 25 or more rows (more than
// kPageSize - 1) leaves the state MoreAvailable with the row shown; 10 rows, or a null page, give
// NoMore and hide it. To replace rows, the caller empties the list first.
void JVUserTabs::addToTable(Tab& tab, const pf::Array* page) {
    pf::Array rows = tab.list->dataSource();
    if (page)
        for (const auto& r : *page) rows.push_back(r);
    const bool more = page && page->size() > size_t(kPageSize - 1);
    tab.list->setLoadMoreState(more ? LoadMoreCell::MoreAvailable : LoadMoreCell::NoMore);
    tab.list->setNeedShowLoadMoreCell(more);
    tab.list->setDataSource(rows);
}

// On the other-user page there is no drafts record and nothing happens; otherwise each Draft is
// wrapped as an object value.
void JVUserTabs::showDrafts(const std::vector<pf::Ref<Draft>>& drafts) {
    auto t = tabFor(kDraftsTab);
    if (!t) return;
    pf::Array rows;
    for (const auto& d : drafts) rows.push_back(pf::Value(pf::Ref<pf::Object>(d)));
    t->list->setDataSource(rows);
}

// Clears tabs 1 to 4 and reloads their tables at once, so no stale rows remain on screen.
void JVUserTabs::emptyLists() {
    for (int32_t tab : {1, 2, 3, 4})
        if (auto t = tabFor(tab)) {
            t->list->setDataSource({});
            t->list->tableView()->reloadData();
        }
}
