// "好友": the picker of the friend to write a private message to. The signed-in user's friends in
// sections by the initial of their nicknames, the recent contacts first ("近"), a search bar that
// filters by nickname and an index strip. Choosing a row hands the user to the delegate and
// closes the picker. Presented (in its own navigation controller) by the message list with
// {"delegate": an object adopting JVMeFriendsListVCDelegate}. The table comes from
// RequestTipDataManager; observes "NotificationOfUsersDicResult" while it fetches.
#pragma once

#include <string>
#include <vector>

#include "ZVKits/ZVViewController/ZVViewController.h"
#include "model/JVUser.h"
#include "pf/runtime/Notification.h"
#include "pf/ui/SearchBar.h"
#include "pf/ui/TableView.h"
#include "ui/JVCellBase.h"
#include "ui/JVLoadingView.h"
#include "ui/JVRouter.h"
#include "ui/ScreenServices.h"

class JVMeFriendsListVCDelegate {
public:
    virtual ~JVMeFriendsListVCDelegate() = default;
    virtual void viewDidSelectAUser(const pf::Ref<JVUser>& user) {}
};

class JVMeFriendsListViewController : public ZVViewController,
                                      public pf::TableViewDataSource,
                                      public pf::TableViewDelegate,
                                      public pf::SearchBarDelegate,
                                      public JVTableCellDelegate,
                                      public JVRoutable,
                                      protected ScreenServices {
public:
    static constexpr const char* kRecentTitle = "近";
    static constexpr float kRowHeight = 55, kHeaderHeight = 30, kSearchBarHeight = 44;

    JVMeFriendsListViewController();
    ~JVMeFriendsListViewController() override;
    void applyRouteParameters(const pf::Dictionary& parameters) override;
    std::shared_ptr<JVMeFriendsListVCDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<JVMeFriendsListVCDelegate> delegate) { delegate_ = std::move(delegate); }

    // ---- Layout --------------------------------------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;
    void setUpSearchBar();

    // ---- Actions -------------------------------------------------------------------------------
    void dismiss();
    void refresh();
    void refreshDone(const pf::Notification& notification);
    void reloadFriends(const pf::Dictionary& table);
    void searchFriends(const std::string& text);
    void filtFriends(const pf::Dictionary& table);
    void searchBarTextDidChange(pf::SearchBar& bar, const std::string& text) override;
    void searchBarCancelButtonClicked(pf::SearchBar& bar) override;
    void cellClicked(JVCellBase& cell) override;

    // ---- Table callbacks -----------------------------------------------------------------------
    int32_t numberOfSectionsInTableView(pf::TableView& table) override;
    int32_t numberOfRowsInSection(pf::TableView& table, int32_t section) override;
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView&, pf::IndexPath) override { return kRowHeight; }
    float heightForHeaderInSection(pf::TableView&, int32_t) override { return kHeaderHeight; }
    pf::Ref<pf::View> viewForHeaderInSection(pf::TableView& table, int32_t section) override;
    std::vector<std::string> sectionIndexTitlesForTableView(pf::TableView& table) override;
    int32_t sectionForSectionIndexTitle(pf::TableView& table, const std::string& title, int32_t index) override;
    void didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    void scrollViewDidEndDragging(pf::ScrollView& s, bool willDecelerate) override;

    // ---- What a test or a benchmark reads ------------------------------------------------------
    const std::vector<std::string>& keyArray() const { return keyArray_; }
    const pf::Dictionary& userDictionary() const { return userDictionary_; }
    const pf::Ref<pf::TableView>& tableView() const { return tableView_; }
    const pf::Ref<pf::SearchBar>& searchBar() const { return searchBar_; }
    const pf::Ref<JVLoadingView>& loadingView() const { return bgLoadingView_; }
    void setLatestUsers(std::vector<pf::Ref<JVUser>> users) { latestUser_ = std::move(users); }

private:
    pf::Ref<JVUser> userAt(pf::IndexPath indexPath) const;
    void showSortedKeys(bool moveHashLast);

    pf::Dictionary dataReturn_, userDictionary_, searchedDictionary_;
    std::vector<std::string> keyArray_;
    std::vector<pf::Ref<JVUser>> latestUser_;
    pf::Ref<pf::TableView> tableView_;
    pf::Ref<pf::SearchBar> searchBar_;
    pf::Ref<JVLoadingView> bgLoadingView_;
    std::weak_ptr<JVMeFriendsListVCDelegate> delegate_;
    bool observing_ = false;
};
