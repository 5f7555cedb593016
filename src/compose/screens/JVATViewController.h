// The @-picker of the write screen: the signed-in user's friends and subscribed sources on two
// tabs, each a letter-indexed table under a search bar with the recently mentioned names on top;
// checked rows collect as avatars in a strip at the bottom, and "完成" hands every chosen name back
// through atName, in the order of choosing. Opened modally by class name from the write screen's
// @ button ("delegate"). No hub calls of its own: the input tips data fetches the tables.
// Observes "NotificationOfSourcesDicResult" and, when it asked for them, "NotificationOfUsersDicResult".
#pragma once

#include <string>
#include <vector>

#include "compose/screens/AtObject.h"
#include "compose/screens/JVWriteViewController.h"
#include "pf/ui/HorizontalTableView.h"
#include "pf/ui/SearchBar.h"
#include "pf/ui/TableView.h"
#include "ui/JVCellBase.h"

class JVATViewController : public ZVViewController,
                           protected ScreenServices,
                           public JVRoutable,
                           public JVTableCellDelegate,
                           public pf::HorizontalTableViewDelegate,
                           public pf::TableViewDataSource,
                           public pf::TableViewDelegate,
                           public pf::SearchBarDelegate {
public:
    static constexpr const char* kKeyOfLastAtFriends = "kKeyOfLastAtFriends";
    static constexpr const char* kKeyOfLastAtInfos = "kKeyOfLastAtInfos";
    static constexpr const char* kRecentIndexKey = "近";
    static constexpr const char* kRecentFriendsKey = "最近@好友";
    static constexpr const char* kRecentInfosKey = "最近@资讯源";
    static constexpr const char* kSearchIndexTitle = "🔍";
    static constexpr const char* kCellIdentifier = "GeneraList";
    static constexpr int64_t kStripAvatarTag = 140;
    static constexpr int64_t kStripBadgeTag = 150;

    JVATViewController();
    void applyRouteParameters(const pf::Dictionary& parameters) override;
    void setDelegate(std::weak_ptr<JVATViewControllerDelegate> d) { delegate_ = std::move(d); }

    // ---- Layout ------------------------------------------------------------------------------
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // ---- Actions -----------------------------------------------------------------------------
    void atSourcesPressed(pf::Ref<pf::Object> sender);
    void finishSelected();
    void backPressed();
    void resetDataWithFriendsData(const pf::Dictionary& table);
    void resetDataWithSourcesData(const pf::Dictionary& table);
    void refreshUsersTable(const pf::Notification& notification);
    void refreshSourcesTable(const pf::Notification& notification);
    // The recent section's rows: for each name, the first entity of the name's letter section with
    // that nickname (type 1) or source name (type 2); names without a row are skipped.
    static pf::Array objectsWithStrings(const pf::Array& names, int type, const pf::Dictionary& table);
    void searchFriends(const std::string& text);
    void searchSources(const std::string& text);
    void serchText(const std::string& text);
    bool checkisSelectWithObject(const std::string& customId) const;
    void cancelSelectObject(const pf::Ref<AtObject>& object, bool isSelect);
    void hideKeyboard();

    // ---- Table callbacks ---------------------------------------------------------------------
    int32_t numberOfSectionsInTableView(pf::TableView& table) override;
    int32_t numberOfRowsInSection(pf::TableView& table, int32_t section) override;
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView&, pf::IndexPath) override { return 55; }
    float heightForHeaderInSection(pf::TableView&, int32_t) override { return 30; }
    pf::Ref<pf::View> viewForHeaderInSection(pf::TableView& table, int32_t section) override;
    std::vector<std::string> sectionIndexTitlesForTableView(pf::TableView& table) override;
    int32_t sectionForSectionIndexTitle(pf::TableView& table, const std::string& title, int32_t index) override;
    void didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    void scrollViewWillBeginDragging(pf::ScrollView&) override { hideKeyboard(); }
    void cellClicked(JVCellBase& cell) override;
    void searchBarTextDidChange(pf::SearchBar& bar, const std::string& text) override;
    void searchBarSearchButtonClicked(pf::SearchBar& bar) override;
    int numberOfCells(pf::HorizontalTableView&) override { return int(selectResults_.size()); }
    pf::Ref<pf::View> cellViewForRect(pf::HorizontalTableView&, const pf::Rect& rect) override;
    void fillCell(pf::HorizontalTableView&, pf::View& cell, int index) override;
    void didSelectCell(pf::HorizontalTableView&, pf::View& cell, pf::View* previous, int index) override;

    // ---- What the tests look at --------------------------------------------------------------
    bool isSelectInfo() const { return isSelectInfo_; }
    // The keys each table shows now ("近" first when there are recent names).
    const std::vector<std::string>& shownKeys(bool sources) const { return tab(sources).shownKeys; }
    std::vector<std::string> shownNames(bool sources, const std::string& key) const;
    const std::vector<pf::Ref<AtObject>>& selectResults() const { return selectResults_; }
    const pf::Ref<pf::TableView>& friendsTableView() const { return friends_.table; }
    const pf::Ref<pf::TableView>& infoTableView() const { return sources_.table; }
    const pf::Ref<pf::SearchBar>& friendsSearchBar() const { return friends_.bar; }
    const pf::Ref<pf::SearchBar>& infoSearchBar() const { return sources_.bar; }
    const pf::Ref<pf::Button>& friendsBtn() const { return friendsBtn_; }
    const pf::Ref<pf::Button>& infoSourcesBtn() const { return infoSourcesBtn_; }
    const pf::Ref<pf::Button>& finishBtn() const { return finishBtn_; }
    const pf::Ref<pf::View>& aView() const { return aView_; }
    const pf::Ref<pf::View>& tipView() const { return tipView_; }
    const pf::Ref<pf::Label>& tipLabel1() const { return tipLabel1_; }
    const pf::Ref<pf::Label>& tipLabel2() const { return tipLabel2_; }
    const pf::Ref<pf::HorizontalTableView>& selectImagesTableView() const { return selectImagesTableView_; }

private:
    // One tab's tables: the full one with its keys, what the table shows now, and its views.
    struct Tab {
        bool isSource = false;
        pf::Dictionary all;                // section key (recent under its long key) to entities
        std::vector<std::string> allKeys;  // "近" for the recent section
        pf::Dictionary shownRows;
        std::vector<std::string> shownKeys;
        pf::Ref<pf::TableView> table;
        pf::Ref<pf::SearchBar> bar;
    };
    Tab& tab(bool sources) { return sources ? sources_ : friends_; }
    const Tab& tab(bool sources) const { return sources ? sources_ : friends_; }
    Tab& tabOf(const pf::TableView& table) { return &table == sources_.table.get() ? sources_ : friends_; }
    Tab& currentTab() { return tab(isSelectInfo_); }
    static const char* recentKey(const Tab& t) { return t.isSource ? kRecentInfosKey : kRecentFriendsKey; }
    static pf::Array rowsOf(const Tab& t, const pf::Dictionary& rows, const std::string& key);
    void resetData(Tab& t, const pf::Dictionary& table);
    void search(Tab& t, const std::string& text);
    void showTip(const std::string& text, bool secondLine);
    void chooseRow(Tab& t, pf::IndexPath indexPath);
    void dismissPicker();
    void updateFinishButton();

    std::weak_ptr<JVATViewControllerDelegate> delegate_;
    Tab friends_, sources_;
    bool isSelectInfo_ = false;
    bool askedForFriends_ = false;
    bool closing_ = false;
    std::vector<pf::Ref<AtObject>> selectResults_;
    pf::Ref<pf::HorizontalTableView> selectImagesTableView_;
    pf::Ref<pf::View> bgView_, aView_, tipView_, selectResultView_;
    pf::Ref<pf::Button> friendsBtn_, infoSourcesBtn_, finishBtn_;
    pf::Ref<pf::ImageView> tipImageView_;
    pf::Ref<pf::Label> tipLabel1_, tipLabel2_;
};
