// The global search: two tabs, infos and users. Typing shows suggestions (the tab's history words
// first, then the server's input tips); submitting shows a paged result list (info titles, or
// users with follow buttons); a result opens the info or the user through the router. The tab
// last used is remembered ("kLastSearchTabIndex"). Opened by the home screen's search button by
// class name. Hub: searchInfosWithString, searchUsersWithString, requestInputTips,
// addFollowWithUid, deleteFollowWithUid. Posts and observes "Notification_FollowChange"; observes
// the text field's change and the keyboard's frame changes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "model/InfoSummary.h"
#include "model/JVUser.h"
#include "people/SearchRecordsManager.h"
#include "pf/runtime/Notification.h"
#include "pf/ui/Button.h"
#include "pf/ui/GestureRecognizer.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/TableView.h"
#include "pf/ui/TextField.h"
#include "ui/JVLoadingView.h"
#include "ui/JovaBaseViewController.h"
#include "ui/LoadMoreCell.h"
#include "ui/PullListView.h"
#include "ui/ZVSimpleHUD.h"

// Acts as data source and delegate for all four table views, the two suggestion lists and the two
// result lists, so each table callback must first tell which table called. The pull-list, HUD and
// gesture delegate roles are taken by the same object.
class JVGlobalSearchViewController : public JovaBaseViewController,
                                     public pf::TableViewDataSource,
                                     public pf::TableViewDelegate,
                                     public pf::TextFieldDelegate,
                                     public PullListViewDelegate,
                                     public ZVSimpleHUDDelegate,
                                     public pf::GestureRecognizerDelegate {
public:
    // A class constant, so both tabs share it, while currentPage and hasMore are kept per tab.
    static constexpr int32_t kPageSize = 25;
    static constexpr size_t kMaxSuggestions = 10;
    static constexpr float kTabStripHeight = 35;
    static constexpr const char* kLastSearchTabIndex = "kLastSearchTabIndex";
    // In English: "no related information found, try another keyword"; a fixed message with no
    // placeholders.
    static constexpr const char* kEmptyText = "没有搜索到相关信息，换个关键词试试吧";

    JVGlobalSearchViewController();
    ~JVGlobalSearchViewController() override;

    // ---- Layout --------------------------------------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;

    // ---- Lifecycle -----------------------------------------------------------------------------
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- Actions -------------------------------------------------------------------------------
    void requestHotWordsWithKey(const std::string& key);
    void searchWithKey(const std::string& key);
    void loadMore();
    void tabButtonPressed(pf::Ref<pf::Object> sender);
    void selectInfoTab(bool info);
    void cancelButtonPressed();
    void reloadButtonPressed();
    void followButtonPressed(pf::Ref<pf::Object> sender);
    void unfollowButtonPressed(pf::Ref<pf::Object> sender);
    void hudWasCanceled(const pf::Value& context) override;
    void textDidChange(const pf::Notification& notification);
    void keyboardFrameWillChange(const pf::Notification& notification);
    void keyboardFrameDidChange(const pf::Notification& notification);
    void userFollowStateDidChange(const pf::Notification& notification);
    void hidesKeyboard() override;
    bool textFieldShouldReturn(pf::TextField& field) override;
    void textFieldDidBeginEditing(pf::TextField& field) override;
    bool gestureRecognizerShouldReceiveTouch(pf::GestureRecognizer& recognizer, const pf::Touch& touch) override;
    // The shown text of a suggestion word: its first 17 characters and "..." from 18 on.
    static std::string cutWord(const std::string& word);

    // ---- Results -------------------------------------------------------------------------------
    void onRequestHotWordsResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onSearchInfosResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onSearchUsersResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onFollowResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onUnfollowResult(pf::Ref<ZVTaskResult> result, pf::Value context);

    // ---- Table callbacks -----------------------------------------------------------------------
    int32_t numberOfRowsInSection(pf::TableView& table, int32_t section) override;
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    void scrollViewDidScroll(pf::ScrollView& s) override;
    void pullListViewDidTriggerRefresh(PullListView&) override {}
    void pullListViewDidTriggerLoadMore(PullListView& list) override;

    // ---- What a test reads ---------------------------------------------------------------------
    bool isInfoTabSelected() const { return isInfoButtonSelected_; }
    const pf::Ref<pf::TextField>& searchTextField() const { return searchTextField_; }
    // The screen holds each list and loading view twice, once per tab. In every accessor here the
    // flag picks the info tab when true and the user tab otherwise.
    const pf::Ref<pf::TableView>& recordsTableView(bool info) const {
        return info ? infoRecordsTableView_ : userRecordsTableView_;
    }
    const pf::Ref<PullListView>& resultsTableView(bool info) const {
        return info ? infoResultsTableView_ : userResultsTableView_;
    }
    const pf::Ref<JVLoadingView>& loadingView(bool info) const { return info ? infoLoadingView_ : userLoadingView_; }
    // Suggestions, history count, results, page, more-flag and key are each read from that tab's
    // own Tab record, so the two tabs keep them apart.
    const std::vector<std::string>& suggestionWords(bool info) const { return tab(info).hotWords; }
    size_t historyCount(bool info) const { return tab(info).localRecordCount; }
    const pf::Array& results(bool info) const { return tab(info).results; }
    int32_t currentPage(bool info) const { return tab(info).currentPage; }
    bool hasMore(bool info) const { return tab(info).hasMore; }
    const std::string& resultsKey(bool info) const { return tab(info).currentSearchKey; }
    // Dereferences the owned manager without a check, so the Tab's records pointer must be set
    // before this is called.
    SearchRecordsManager& recordsManager(bool info) { return *tab(info).records; }
    const std::string& inputKey() const { return inputKey_; }
    const pf::Ref<LoadMoreCell>& loadMoreCell() const { return loadMoreCell_; }
    const pf::Ref<pf::Button>& tabButton(bool info) const { return info ? infoButton_ : userButton_; }
    // The user whose follow state a request is changing; none once its answer came.
    const pf::Ref<JVUser>& actionUser() const { return actionUser_; }

private:
    // All per-tab search state in one record. The screen keeps two of them, info_ and user_, so
    // switching tabs keeps each tab's history, suggestions, result pages and search request apart.
    struct Tab {
        // Owned by the Tab through unique_ptr, which makes Tab movable but not copyable.
        std::unique_ptr<SearchRecordsManager> records;
        std::vector<std::string> hotWords;
        // How many entries of hotWords are history words, which are listed before the input tips.
        size_t localRecordCount = 0;
        pf::Array results;
        int32_t currentPage = 0;
        bool hasMore = false;
        std::string currentSearchKey;
        // Each tab has its own search request, while the hot-word and follow requests are single
        // members held once for the whole screen.
        pf::Ref<ZVTaskFacade> searchTask;
    };
    // Maps the flag to a record: true gives info_, false gives user_. The const overload does the
    // same for the read-only accessors.
    Tab& tab(bool info) { return info ? info_ : user_; }
    const Tab& tab(bool info) const { return info ? info_ : user_; }
    // Follows isInfoButtonSelected_, so once the selection flips, every call through current()
    // reaches the other tab's record.
    Tab& current() { return tab(isInfoButtonSelected_); }
    void hideAllLists();
    // Takes the task handle by reference, so it can change the member it is given rather than a
    // copy.
    void dropRequest(pf::Ref<ZVTaskFacade>& task);
    void requestPage(bool info);
    void onSearchResult(bool info, const pf::Ref<ZVTaskResult>& result);
    void onFollowChange(bool follow, const pf::Ref<ZVTaskResult>& result);
    void changeFollow(pf::Ref<pf::Object> sender, bool follow);
    // The user a follow reply was sent for (its context is the user's id).
    pf::Ref<JVUser> userOfReply(const pf::Value& context) const;
    void setListHeight(float height);
    std::string trimmedText() const;
    // Both report whether the table is one of their pair and, through the out-pointer, which tab
    // owns it.
    bool isRecordsTable(const pf::TableView& table, bool* info) const;
    bool isResultsTable(const pf::TableView& table, bool* info) const;
    pf::AttributedString highlighted(const std::string& text, const std::string& key, const pf::Font& font,
                                     const pf::Color& color) const;

    Tab info_, user_;
    // The info tab counts as selected from construction.
    bool isInfoButtonSelected_ = true, isResigningKeyboard_ = false;
    std::string inputKey_, searchingKey_;
    pf::Ref<ZVTaskFacade> requestHotWordsTask_, followTask_, unfollowTask_;
    pf::Ref<JVUser> actionUser_;

    pf::Ref<pf::View> nvView_, contentView_;
    pf::Ref<pf::ImageView> naviBGImageView_, inputBGImageView_, inputICon_;
    pf::Ref<pf::TextField> searchTextField_;
    pf::Ref<pf::Button> cancelButton_, infoButton_, userButton_;
    pf::Ref<pf::Label> infoButtonBGLabel_, userButtonBGLabel_;
    pf::Ref<pf::TableView> infoRecordsTableView_, userRecordsTableView_;
    pf::Ref<PullListView> infoResultsTableView_, userResultsTableView_;
    pf::Ref<LoadMoreCell> loadMoreCell_;
    pf::Ref<JVLoadingView> infoLoadingView_, userLoadingView_;
};
