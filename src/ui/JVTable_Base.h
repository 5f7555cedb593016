// The list handler that owns its PullListView: it keeps the row objects, answers the table's
// questions, adds a load-more row below a non-empty list and tells its delegate when the user
// pulls to refresh or wants the next page. Feature lists derive from it and make their rows.
//
//   auto list = JVTable_Base::create<JVTable_Comment>(pf::Rect(0, 64, 320, 504));
//   list->setDelegate(self<JVTableAction>());
//   list->setDataSource(page);               // then setLoadMoreState(0, 2 or 3)
#pragma once

#include <cstdint>

#include "pf/foundation/Value.h"
#include "ui/LoadMoreCell.h"
#include "ui/PullListView.h"
#include "ui/ScreenServices.h"

class JVTable_Base;

// The owner of a JVTable_Base list; every event is optional.
class JVTableAction {
public:
    virtual ~JVTableAction() = default;
    // The next page is wanted; `lastObject` is the last row object (Null for an empty list).
    virtual void tableLoadMoreTriggered(PullListView&, const pf::Value& lastObject) {}
    // The user pulled to refresh. Return true when the refresh is handled (the owner then calls
    // doneRefreshTableViewData); false lets the list end it by itself.
    virtual bool tableRefreshTriggered(PullListView&) { return false; }
    virtual void tableScrolls(pf::ScrollView&) {}
    virtual void tableBeiginDrag(pf::ScrollView&) {}
    virtual void tableEndDrag(pf::ScrollView&, bool willDecelerate) {}
    virtual void tableDidEndDecelerate(pf::ScrollView&) {}
    virtual void tableDataSourceModified(JVTable_Base&) {}
};

class JVTable_Base : public pf::Object,
                     public pf::TableViewDataSource,
                     public pf::TableViewDelegate,
                     public PullListViewDelegate,
                     protected ScreenServices {
public:
    // The prefix of the settings keys under which lists record their last successful refresh.
    static constexpr const char* kRefreshStateKey = "tempKey";
    static constexpr double kRefreshEndDelay = 0.3;

    // Makes a list (of a subclass) with a table of the screen's width, 360 high, or the frame.
    template <class T = JVTable_Base>
    static pf::Ref<T> create(std::optional<pf::Rect> frame = std::nullopt) {
        auto list = pf::make<T>(frame);
        list->customInit();
        return list;
    }

    explicit JVTable_Base(std::optional<pf::Rect> frame = std::nullopt);
    ~JVTable_Base() override;

    const pf::Ref<PullListView>& tableView() const { return tableView_; }
    const pf::Array& dataSource() const { return dataSource_; }
    void setDataSource(const pf::Array& rows);
    pf::Ref<JVTableAction> delegate() const { return delegate_.lock(); }
    void setDelegate(pf::Weak<JVTableAction> d) { delegate_ = std::move(d); }
    const pf::Weak<pf::Object>& navC() const { return navC_; }
    void setNavigationController(pf::Weak<pf::Object> nav) { navC_ = std::move(nav); }

    bool needShowLoadMoreCell() const { return needShowLoadMoreCell_; }
    void setNeedShowLoadMoreCell(bool on) { needShowLoadMoreCell_ = on; }
    int loadMoreState() const { return loadMoreState_; }
    void setLoadMoreState(int state);
    const pf::Ref<LoadMoreCell>& currentLoadMoreCell() const { return currentLoadMoreCell_; }
    void setCurrentLoadMoreCell(pf::Ref<LoadMoreCell> c) { currentLoadMoreCell_ = std::move(c); }
    bool canTableViewEdit() const { return canTableViewEdit_; }
    void setCanTableViewEdit(bool on) { canTableViewEdit_ = on; }
    int64_t tag() const { return tag_; }
    void setTag(int64_t t) { tag_ = t; }
    bool isCurrentUserData() const { return isCurrentUserData_; }
    void setIsCurrentUserData(bool on) { isCurrentUserData_ = on; }
    bool canPullRefresh() const { return canPullRefresh_; }
    void setCanPullRefresh(bool on);
    // For a screen that lays the page texture under the list itself: the list then draws none,
    // so the texture is not drawn twice.
    void dropTextureBackground() { tableView_->setBackgroundView(nullptr); }

    // This list's own refresh key: the prefix, the list's class and, when set, its tag, so one
    // list's refresh never shows as another's.
    std::string refreshStateKey() const;

    void loadMoreData(const pf::Value& lastObject);
    void refreshDataSource();
    // The owner calls this when the answer to a refresh has arrived.
    void doneRefreshTableViewData();
    // Subclasses call this after changing the rows themselves.
    void tableDataSourceModified();

    int32_t numberOfRowsInSection(pf::TableView&, int32_t section) override;
    // Subclasses make their rows; for the row after the last object they return loadMoreCell().
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    void scrollViewDidScroll(pf::ScrollView& s) override;
    void scrollViewWillBeginDragging(pf::ScrollView& s) override;
    void scrollViewDidEndDragging(pf::ScrollView& s, bool willDecelerate) override;
    void scrollViewWillBeginDecelerating(pf::ScrollView& s) override;
    void scrollViewDidEndDecelerating(pf::ScrollView& s) override;
    void pullListViewDidTriggerRefresh(PullListView&) override;
    void pullListViewDidTriggerLoadMore(PullListView&) override;

protected:
    // The set-up, once the list has its own Ref (create() runs it).
    virtual void customInit();
    // Subclasses register for notifications here.
    virtual void additionInitialize() {}
    // The load-more row in the list's current state, remembered as the current one.
    pf::Ref<LoadMoreCell> loadMoreCell(pf::TableView& table);
    pf::Array& mutableDataSource() { return dataSource_; }

private:
    void updateState();
    pf::Value lastObject() const;

    pf::Ref<PullListView> tableView_;
    pf::Array dataSource_;
    pf::Weak<JVTableAction> delegate_;
    pf::Weak<pf::Object> navC_;
    pf::Ref<LoadMoreCell> currentLoadMoreCell_;
    bool needShowLoadMoreCell_ = false, canTableViewEdit_ = false, isCurrentUserData_ = false;
    bool canPullRefresh_ = false;
    int loadMoreState_ = 0;
    int64_t tag_ = 0;
};
