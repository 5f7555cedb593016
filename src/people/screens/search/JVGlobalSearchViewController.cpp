/*
 * A two-tab search screen, with one tab for info and one for users. Typing fills a suggestion list
 * from that tab's local search history, topped up with server tips. Submitting a key runs a paged
 * search for the selected tab and shows the rows in that tab's pull list. Each tab keeps its own
 * state through `tab(info)` and `current()`: history store, suggestions, results, page count,
 * pending task and last searched key. `isInfoButtonSelected_` chooses the tab, and visibility
 * decides which of the stacked lists or loading views is on screen. Follow and unfollow taps on
 * user rows post a follow-change notification, which this controller also observes so it can
 * update the row.
 */
#include "people/screens/search/JVGlobalSearchViewController.h"

#include <algorithm>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "model/InfoSearchResult.h"
#include "model/ModelNotifications.h"
#include "model/UserSearchResult.h"
#include "people/screens/search/cells/JVGlobalSearchInfoCell.h"
#include "people/screens/search/cells/JVGlobalSearchRecordCell.h"
#include "people/screens/search/cells/JVGlobalSearchUserCell.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Text.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Keyboard.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "pf/ui/TapGestureRecognizer.h"
#include "pf/ui/Touch.h"
#include "ui/ImageHelpers.h"
#include "ui/JVRouter.h"
#include "ui/ThemeManager.h"

namespace {

// Every frame here is computed from the main screen's size, not from the view's bounds.
pf::Size screenSize() { return pf::Screen::main().bounds().size; }

// These context strings are given to the progress HUD. `hudWasCanceled` compares against them to
// learn which request to cancel.
constexpr const char* kFollowContext = "follow";
constexpr const char* kUnfollowContext = "unfollow";

}  // namespace

// ---- Layout -------------------------------------------------------------------------------------------

JVGlobalSearchViewController::JVGlobalSearchViewController() {
    // A stored value of 0 selects the info tab. Any other stored value selects the user tab.
    isInfoButtonSelected_ = pf::UserDefaults::standard().integerForKey(kLastSearchTabIndex) == 0;
    // The info and user tabs each keep a separate local history store, constructed with 0 and 1
    // respectively.
    info_.records = std::make_unique<SearchRecordsManager>(0);
    user_.records = std::make_unique<SearchRecordsManager>(1);
}

JVGlobalSearchViewController::~JVGlobalSearchViewController() {
    // The same tab index is also saved in `viewWillDisappear`, so it is stored while the
    // controller is still alive.
    pf::UserDefaults::standard().setInteger(isInfoButtonSelected_ ? 0 : 1, kLastSearchTabIndex);
}

void JVGlobalSearchViewController::loadView() {
    JovaBaseViewController::loadView();
    const auto screen = screenSize();
    auto& theme = themeManager();
    auto me = self<JVGlobalSearchViewController>();
    // The fake navigation bar is 64 points tall. The input background runs from x 8 to
    // screen.width-64, which leaves room for the cancel button at screen.width-60. On a 320-wide
    // screen: background 8–256, text field 36–254, cancel button 260–314.
    nvView_ = pf::make<pf::View>(pf::Rect(0, 0, screen.width, 64));
    naviBGImageView_ = pf::make<pf::ImageView>(nvView_->bounds());
    naviBGImageView_->setImage(theme.themedImageNamed("navigation_background_ios7"));
    inputBGImageView_ = pf::make<pf::ImageView>(pf::Rect(8, 27, screen.width - 72, 30));
    inputBGImageView_->setImage(Resizable::resizableImageNamed("main_search_input", {8, 8, 8, 8}));
    inputICon_ = pf::make<pf::ImageView>(pf::Rect(16, 35, 14, 14));
    inputICon_->setImage(theme.themedImageNamed("main_search_icon"));
    searchTextField_ = pf::make<pf::TextField>(pf::Rect(36, 27, screen.width - 102, 30));
    searchTextField_->setTextColor(theme.getColorDicWithKey("kMainSearchTextColor"));
    searchTextField_->setFont(theme.getFontWithIdentifier("kMainSearchTextSize"));
    searchTextField_->setPlaceholder("搜索资讯/人");
    searchTextField_->setReturnKeyType(pf::ReturnKeyType::Search);
    // The controller is its own text-field delegate. `textFieldShouldReturn` and
    // `textFieldDidBeginEditing` drive searching and suggestions.
    searchTextField_->setDelegate(std::static_pointer_cast<pf::TextFieldDelegate>(me));
    cancelButton_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    cancelButton_->setFrame(pf::Rect(screen.width - 60, 27, 54, 30));
    cancelButton_->setTitle(std::string("取消"), pf::Control::StateNormal);
    cancelButton_->setBackgroundColor(pf::Color::clear());
    cancelButton_->setTitleColor(theme.getColorDicWithKey("kPublicNavbarButtonTextColor"), pf::Control::StateNormal);
    cancelButton_->setTitleColor(theme.getColorDicWithKey("kPublicNavbarButtonTextHightlightColor"),
                                 pf::Control::StateHighlighted);
    cancelButton_->titleLabel()->setFont(theme.getFontWithIdentifier("kPublicNavbarButtonSize"));
    cancelButton_->addTarget(pf::Action(me, &JVGlobalSearchViewController::cancelButtonPressed),
                             pf::Control::TouchUpInside);
    // The background image is added first so the later views draw on top of it.
    for (const pf::Ref<pf::View>& v : std::initializer_list<pf::Ref<pf::View>>{
             naviBGImageView_, inputBGImageView_, inputICon_, searchTextField_, cancelButton_})
        nvView_->addSubview(v);
    view()->addSubview(nvView_);

    // The content area starts right below the 64-point bar and fills the rest of the screen.
    const float contentHeight = screen.height - 64;
    contentView_ = pf::make<pf::View>(pf::Rect(0, 64, screen.width, contentHeight));
    contentView_->setBackgroundColor(pf::Color::patternWithImage(theme.themedImageNamed("home_mainBg")));
    view()->addSubview(contentView_);
    // Each half of the tab strip is a label that draws the title and the active/normal colours. A
    // transparent custom button with the same frame sits on top to catch taps. Both buttons call
    // `tabButtonPressed`, which tells them apart by sender.
    const float half = screen.width / 2;
    infoButtonBGLabel_ = pf::make<pf::Label>(pf::Rect(0, 0, half, kTabStripHeight));
    infoButtonBGLabel_->setText("资讯");
    userButtonBGLabel_ = pf::make<pf::Label>(pf::Rect(half, 0, half, kTabStripHeight));
    userButtonBGLabel_->setText("用户");
    infoButton_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    infoButton_->setFrame(infoButtonBGLabel_->frame());
    userButton_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    userButton_->setFrame(userButtonBGLabel_->frame());
    for (const auto& l : {infoButtonBGLabel_, userButtonBGLabel_}) {
        l->setTextAlignment(pf::TextAlignment::Center);
        l->setFont(theme.getFontWithIdentifier("kMainSearchTabSize"));
        contentView_->addSubview(l);
    }
    for (const auto& b : {infoButton_, userButton_}) {
        b->addTarget(pf::Action(me, &JVGlobalSearchViewController::tabButtonPressed), pf::Control::TouchUpInside);
        contentView_->addSubview(b);
    }
    // All four lists share one frame below the tab strip and are stacked on top of each other.
    // Only visibility decides which one the user sees.
    const pf::Rect listFrame(0, kTabStripHeight, screen.width, contentHeight - kTabStripHeight);
    infoRecordsTableView_ = pf::make<pf::TableView>(listFrame, pf::TableView::Style::Plain);
    userRecordsTableView_ = pf::make<pf::TableView>(listFrame, pf::TableView::Style::Plain);
    infoResultsTableView_ = pf::make<PullListView>(listFrame);
    userResultsTableView_ = pf::make<PullListView>(listFrame);
    for (const pf::Ref<pf::TableView>& t : std::initializer_list<pf::Ref<pf::TableView>>{
             infoRecordsTableView_, userRecordsTableView_, infoResultsTableView_, userResultsTableView_}) {
        t->setBackgroundColor(pf::Color::clear());
        t->setSeparatorStyle(pf::TableView::SeparatorStyle::None);
        // The controller is data source and delegate for all four tables. The table callbacks use
        // `isRecordsTable` and `isResultsTable` to tell which one is asking.
        t->setDataSource(std::static_pointer_cast<pf::TableViewDataSource>(me));
        t->setDelegate(std::static_pointer_cast<pf::TableViewDelegate>(me));
        contentView_->addSubview(t);
    }
}

void JVGlobalSearchViewController::viewDidLoad() {
    JovaBaseViewController::viewDidLoad();
    setHideAudioBar(true);
    auto me = self<JVGlobalSearchViewController>();
    // Text changes are observed only when the notification's object is this text field.
    lifetime().observe(pf::Action(me, &JVGlobalSearchViewController::textDidChange),
                       pf::TextField::TextDidChangeNotification, pf::Value(pf::Ref<pf::Object>(searchTextField_)));
    lifetime().observe(pf::Action(me, &JVGlobalSearchViewController::keyboardFrameWillChange),
                       pf::Keyboard::WillChangeFrameNotification);
    lifetime().observe(pf::Action(me, &JVGlobalSearchViewController::keyboardFrameDidChange),
                       pf::Keyboard::DidChangeFrameNotification);
    lifetime().observe(pf::Action(me, &JVGlobalSearchViewController::userFollowStateDidChange),
                       kNotificationFollowChange);
    // Applies the stored tab's label colours. `hideAllLists` then hides everything until the first
    // suggestion list is ready.
    selectInfoTab(isInfoButtonSelected_);
    for (const auto& results : {infoResultsTableView_, userResultsTableView_}) {
        // The pull delegate is a raw `this`; `pullListViewDidTriggerLoadMore` handles its
        // load-more triggers.
        results->setShowHeaderView(false);
        results->setPullDelegate(this);
    }
    hideAllLists();
    // Both loading views take the results list's frame. Inserting them at index 0 places them
    // beneath the tab strip and the lists.
    const auto bounds = infoResultsTableView_->View::frame();
    for (auto* loading : {&infoLoadingView_, &userLoadingView_}) {
        *loading = JVLoadingView::loadingHardBgView(bounds,
                                                    pf::Action(me, &JVGlobalSearchViewController::reloadButtonPressed));
        (*loading)->setHidden(true);
        contentView_->insertSubview(*loading, 0);
    }
    // A tap anywhere in the view hides the keyboard, except on the views filtered out by
    // `gestureRecognizerShouldReceiveTouch`.
    auto tap = pf::make<pf::TapGestureRecognizer>(pf::Action(me, &JVGlobalSearchViewController::hidesKeyboard));
    tap->setDelegate(std::static_pointer_cast<pf::GestureRecognizerDelegate>(me));
    view()->addGestureRecognizer(tap);
    // An empty key shows only local history, because `requestHotWordsWithKey` never asks the
    // server for an empty key.
    requestHotWordsWithKey("");
}

// The null check is needed because `viewDidLoad` calls this before the two loading views are
// created.
void JVGlobalSearchViewController::hideAllLists() {
    for (const pf::Ref<pf::View>& v :
         std::initializer_list<pf::Ref<pf::View>>{infoRecordsTableView_, userRecordsTableView_, infoResultsTableView_,
                                                  userResultsTableView_, infoLoadingView_, userLoadingView_})
        if (v) v->setHidden(true);
}

// Every list gets the same height, clamped at 0 so a tall keyboard cannot produce a negative
// frame. The loading views then copy the info results frame, which matches all the others.
void JVGlobalSearchViewController::setListHeight(float height) {
    for (const pf::Ref<pf::View>& t : std::initializer_list<pf::Ref<pf::View>>{
             infoRecordsTableView_, userRecordsTableView_, infoResultsTableView_, userResultsTableView_}) {
        auto f = t->frame();
        f.size.height = std::max(0.0f, height);
        t->setFrame(f);
    }
    for (const auto& loading : {infoLoadingView_, userLoadingView_})
        if (loading) loading->setTheFrame(infoResultsTableView_->View::frame(), pf::Size(0, 0));
}

// ---- Lifecycle ----------------------------------------------------------------------------------------

void JVGlobalSearchViewController::viewWillAppear(bool animated) {
    JovaBaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    // Full list height is the screen minus the 64-point bar and the tab strip. If no results list
    // is showing, the keyboard is about to come up for the focused field, so its height is taken
    // off. Otherwise the user came back to visible results and the lists use the full height.
    const float full = screenSize().height - 64 - kTabStripHeight;
    if (infoResultsTableView_->isHidden() && userResultsTableView_->isHidden()) {
        setListHeight(full - pf::Keyboard::kHeight);
        searchTextField_->becomeFirstResponder();
    } else {
        setListHeight(full);
    }
    // When the base controller's `userChanged` flag is set, both tabs drop their results and page
    // counts and reload. The flag is then cleared so this runs once.
    if (userChanged()) {
        for (bool info : {true, false}) {
            tab(info).results.clear();
            tab(info).hasMore = false;
            tab(info).currentPage = 0;
            resultsTableView(info)->reloadData();
        }
        setUserChanged(false);
    }
}

void JVGlobalSearchViewController::viewWillDisappear(bool animated) {
    JovaBaseViewController::viewWillDisappear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
    // Saves the tab index every time the screen leaves, in addition to the destructor.
    pf::UserDefaults::standard().setInteger(isInfoButtonSelected_ ? 0 : 1, kLastSearchTabIndex);
}

// ---- Actions ------------------------------------------------------------------------------------------

std::string JVGlobalSearchViewController::trimmedText() const {
    // Every key used for suggestions, searching and tab comparisons is the field's text with
    // whitespace trimmed.
    return pf::text::trimWhitespace(searchTextField_->text());
}

// Cancels a pending task through the data engine and clears the handle. A null handle only gets
// cleared.
void JVGlobalSearchViewController::dropRequest(pf::Ref<ZVTaskFacade>& task) {
    if (task) dataEngine().cancelTask(task);
    task = nullptr;
}

// Words shorter than 18 UTF-16 units are returned unchanged. Longer ones keep their first 17 units
// plus "...", so a 25-unit word becomes 17 units followed by "...".
std::string JVGlobalSearchViewController::cutWord(const std::string& word) {
    if (pf::text::utf16Length(word) < 18) return word;
    return pf::text::substringTo(word, 17) + "...";
}

// Dropping the earlier tips request first stops a late reply from appending to the new list. Local
// matches come first in `hotWords`, and `localRecordCount` remembers how many there are so rows
// can choose the history or search icon.
void JVGlobalSearchViewController::requestHotWordsWithKey(const std::string& key) {
    dropRequest(requestHotWordsTask_);
    inputKey_ = key;
    auto& t = current();
    t.hotWords = t.records->resultsWithKey(key);
    t.localRecordCount = t.hotWords.size();
    // Results and loading views are hidden too, so the suggestion list is the only thing shown
    // once it appears.
    hideAllLists();
    // The server is asked only when local matches don't already fill `kMaxSuggestions` and the key
    // is non-empty. The second argument is 1 on the info tab and 2 on the user tab. In that case
    // the list is shown by `onRequestHotWordsResult`.
    if (t.localRecordCount < kMaxSuggestions && !key.empty()) {
        requestHotWordsTask_ = lifetime().add(dataEngine().requestInputTips(
            key, isInfoButtonSelected_ ? 1 : 2,
            pf::Action(self<JVGlobalSearchViewController>(), &JVGlobalSearchViewController::onRequestHotWordsResult),
            {}));
        return;
    }
    recordsTableView(isInfoButtonSelected_)->setHidden(false);
    recordsTableView(isInfoButtonSelected_)->reloadData();
}

// Server tips are appended after the local history entries. On failure only the local entries
// remain. Either way the current tab's suggestion list is then shown.
void JVGlobalSearchViewController::onRequestHotWordsResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    auto& t = current();
    if (result->isSuccess()) {
        if (auto tips = result->data().asArray())
            for (const auto& tip : *tips) t.hotWords.push_back(tip.stringValue());
    } else {
        ZVLogInfo("服务器获取热词失败");
    }
    requestHotWordsTask_ = nullptr;
    hideAllLists();
    recordsTableView(isInfoButtonSelected_)->setHidden(false);
    recordsTableView(isInfoButtonSelected_)->reloadData();
}

// An empty key is ignored. A non-empty key is saved to history and moved to the front of the
// suggestions (erased first, so it appears only once). Both suggestion tables reload.
void JVGlobalSearchViewController::searchWithKey(const std::string& key) {
    if (key.empty()) return;
    auto& t = current();
    t.records->addSearchRecord(key);
    std::erase(t.hotWords, key);
    t.hotWords.insert(t.hotWords.begin(), key);
    infoRecordsTableView_->reloadData();
    userRecordsTableView_->reloadData();
    searchingKey_ = key;
    // Every pending request is cancelled. Both tabs' page counts return to 0, so each tab's next
    // reply replaces its old rows instead of appending to them.
    dropRequest(requestHotWordsTask_);
    dropRequest(info_.searchTask);
    dropRequest(user_.searchTask);
    info_.currentPage = user_.currentPage = 0;
    // Only the current tab is searched now. The other tab searches again when it is selected,
    // because its `currentSearchKey` no longer matches.
    for (const pf::Ref<pf::View>& v : std::initializer_list<pf::Ref<pf::View>>{
             infoRecordsTableView_, userRecordsTableView_, infoResultsTableView_, userResultsTableView_})
        v->setHidden(true);
    // The current tab's loading view shows a spinner until `onSearchResult` decides between
    // results, empty message and failure.
    auto& loading = loadingView(isInfoButtonSelected_);
    loading->setHidden(false);
    loading->startLoading();
    // Clearing `hasMore` removes the load-more row while the first page is loading.
    t.hasMore = false;
    requestPage(isInfoButtonSelected_);
}

// `currentPage` counts pages already loaded, so the request asks for the next one. Example: after
// one loaded page, `currentPage` is 1 and page 2 is requested. The info search passes an extra
// `true` argument that the user search lacks.
void JVGlobalSearchViewController::requestPage(bool info) {
    auto me = self<JVGlobalSearchViewController>();
    auto& t = tab(info);
    t.searchTask = lifetime().add(info ? dataEngine().searchInfosWithString(
                                             searchingKey_, t.currentPage + 1, kPageSize, true,
                                             pf::Action(me, &JVGlobalSearchViewController::onSearchInfosResult), {})
                                       : dataEngine().searchUsersWithString(
                                             searchingKey_, t.currentPage + 1, kPageSize,
                                             pf::Action(me, &JVGlobalSearchViewController::onSearchUsersResult), {}));
}

// Cancels every pending request so only one page request runs, marks the load-more cell as
// loading, and asks for the selected tab's next page.
void JVGlobalSearchViewController::loadMore() {
    dropRequest(requestHotWordsTask_);
    dropRequest(info_.searchTask);
    dropRequest(user_.searchTask);
    if (loadMoreCell_) loadMoreCell_->setState(LoadMoreCell::Loading);
    requestPage(isInfoButtonSelected_);
}

void JVGlobalSearchViewController::onSearchInfosResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    onSearchResult(true, result);
}
void JVGlobalSearchViewController::onSearchUsersResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    onSearchResult(false, result);
}

// Handles replies for both tabs. A reply with `currentPage` still 0 is a first page, so the old
// rows are cleared before the new ones are appended.
void JVGlobalSearchViewController::onSearchResult(bool info, const pf::Ref<ZVTaskResult>& result) {
    auto& t = tab(info);
    auto& loading = loadingView(info);
    auto& list = resultsTableView(info);
    loading->stopLoading();
    if (t.currentPage == 0) t.results.clear();
    if (result->isSuccess()) {
        size_t n = 0;
        // `n` is the number of items in this reply. A missing item list adds nothing and leaves
        // `n` at 0.
        auto add = [&](const auto& items) {
            if (!items) return;
            for (const auto& item : *items) t.results.push_back(pf::Value(pf::Ref<pf::Object>(item)));
            n = items->size();
        };
        if (info) {
            if (auto r = pf::cast<InfoSearchResult>(result->data().asObject())) add(r->infos());
        } else if (auto r = pf::cast<UserSearchResult>(result->data().asObject())) {
            add(r->users());
        }
        // The page count advances only on success. `hasMore` is true only when the reply was a
        // full page. Example: if `kPageSize` were 20, 20 items keep load-more on, while 7 items
        // turn it off. The footer state passed to the list follows `hasMore`.
        ++t.currentPage;
        t.hasMore = n == size_t(kPageSize);
        if (!t.results.empty()) {
            list->setloadFootViewState(t.hasMore ? 0 : 3);
            loading->setHidden(true);
        } else {
            loading->setHidden(false);
            loading->emptyMessage(kEmptyText);
        }
    } else if (t.currentPage > 0) {
        if (loadMoreCell_) loadMoreCell_->setState(LoadMoreCell::Failed);
        loading->setHidden(true);
        ZVSimpleHUD::showError(result->error(), "加载失败");
    } else {
        t.results.clear();
        loading->setHidden(false);
        loading->failLoading(result->error(), "搜索");
    }
    // `currentSearchKey` is recorded only when the reply succeeded or rows exist.
    // `tabButtonPressed` relies on it to skip a repeat search.
    if (result->isSuccess() || !t.results.empty()) t.currentSearchKey = searchingKey_;
    t.searchTask = nullptr;
    // The results list is shown only when it has rows. Both suggestion lists and the other tab's
    // list and loading view are hidden so this tab's outcome is the only one visible.
    list->setHidden(t.results.empty());
    infoRecordsTableView_->setHidden(true);
    userRecordsTableView_->setHidden(true);
    resultsTableView(!info)->setHidden(true);
    loadingView(!info)->setHidden(true);
    list->reloadData();
}

// Tapping the already selected tab does nothing beyond hiding the keyboard.
void JVGlobalSearchViewController::tabButtonPressed(pf::Ref<pf::Object> sender) {
    searchTextField_->resignFirstResponder();
    const bool info = sender == pf::Ref<pf::Object>(infoButton_);
    if (info == isInfoButtonSelected_) return;
    selectInfoTab(info);
    hideAllLists();
    const std::string text = trimmedText();
    auto& t = current();
    // With empty input the new tab shows its history suggestions. If the input equals this tab's
    // last searched key, its earlier outcome is shown again without a request: the rows if there
    // are any, otherwise the loading view with its empty or failure message.
    if (text.empty()) return requestHotWordsWithKey(text);
    if (text == t.currentSearchKey) {
        if (!t.results.empty()) resultsTableView(info)->setHidden(false);
        else loadingView(info)->setHidden(false);
        return;
    }
    searchWithKey(text);
}

// Only the flag and the two tab labels' colours change here. Callers decide which lists to show.
void JVGlobalSearchViewController::selectInfoTab(bool info) {
    auto& theme = themeManager();
    isInfoButtonSelected_ = info;
    auto style = [&](const pf::Ref<pf::Label>& label, bool active) {
        label->setBackgroundColor(
            theme.getColorDicWithKey(active ? "kMainSearchTabActivedBgColor" : "kMainSearchTabNormalBgColor"));
        label->setTextColor(
            theme.getColorDicWithKey(active ? "kMainSearchTabActivedColor" : "kMainSearchTabNormalColor"));
    };
    style(infoButtonBGLabel_, info);
    style(userButtonBGLabel_, !info);
}

void JVGlobalSearchViewController::cancelButtonPressed() {
    searchTextField_->resignFirstResponder();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Retries the last searched key. If that key is empty, `searchWithKey` ignores it.
void JVGlobalSearchViewController::reloadButtonPressed() { searchWithKey(searchingKey_); }

// Does nothing unless the login check passes. Button tags are row*100 plus 1, 2 or 3 (set in
// `cellForRowAtIndexPath`), so dividing by 100 gives the row: tag 502 means row 5. A row past the
// current user results is ignored.
void JVGlobalSearchViewController::changeFollow(pf::Ref<pf::Object> sender, bool follow) {
    if (!checkLoginState()) return;
    auto button = pf::cast<pf::Button>(sender);
    if (!button) return;
    const size_t row = size_t(button->tag() / 100);
    if (row >= user_.results.size()) return;
    actionUser_ = pf::cast<JVUser>(user_.results[row].asObject());
    if (!actionUser_) return;
    auto me = self<JVGlobalSearchViewController>();
    // The HUD context tells `hudWasCanceled` whether to cancel the follow or the unfollow request.
    ZVSimpleHUD::showProgressWithMessage(follow ? "正在添加关注" : "正在取消关注",
                                         pf::Value(follow ? kFollowContext : kUnfollowContext),
                                         std::static_pointer_cast<ZVSimpleHUDDelegate>(me));
    // Each reply names the user it was sent for, so overlapping follows never mix their users.
    const pf::Value forUser(actionUser_->userId());
    // Follow and unfollow keep separate task handles. A new request of one kind cancels only the
    // pending request of the same kind.
    if (follow) {
        dropRequest(followTask_);
        followTask_ = lifetime().add(dataEngine().addFollowWithUid(
            actionUser_->userId(), pf::Action(me, &JVGlobalSearchViewController::onFollowResult), forUser));
    } else {
        dropRequest(unfollowTask_);
        unfollowTask_ = lifetime().add(dataEngine().deleteFollowWithUid(
            actionUser_->userId(), pf::Action(me, &JVGlobalSearchViewController::onUnfollowResult), forUser));
    }
}

void JVGlobalSearchViewController::followButtonPressed(pf::Ref<pf::Object> sender) { changeFollow(sender, true); }
void JVGlobalSearchViewController::unfollowButtonPressed(pf::Ref<pf::Object> sender) { changeFollow(sender, false); }

// Looks for the row user with the id carried by the reply. If the results have since changed and
// no row matches, a bare user holding only that id is built, so the notification still names
// someone.
pf::Ref<JVUser> JVGlobalSearchViewController::userOfReply(const pf::Value& context) const {
    const std::string id = context.stringValue();
    for (const auto& row : user_.results)
        if (auto user = pf::cast<JVUser>(row.asObject()); user && user->userId() == id) return user;
    auto user = pf::make<JVUser>();
    user->setUserId(id);
    return user;
}

// On success the HUD is hidden and a follow-change notification with status 1 is posted. This
// controller observes that notification too, so `userFollowStateDidChange` updates the row. On
// failure the error HUD replaces the progress HUD.
void JVGlobalSearchViewController::onFollowResult(pf::Ref<ZVTaskResult> result, pf::Value context) {
    followTask_ = nullptr;
    if (!result->isSuccess()) {
        actionUser_ = nullptr;
        return ZVSimpleHUD::showError(result->error(), "添加关注失败, 请稍后再试");
    }
    ZVSimpleHUD::hideAnimated(true);
    pf::NotificationCenter::defaultCenter().post(
        kNotificationFollowChange, pf::Value(pf::Ref<pf::Object>(self<JVGlobalSearchViewController>())),
        pf::Dictionary{{kKeyOfStatus, 1}, {kKeyOfFollowUser, pf::Value(pf::Ref<pf::Object>(userOfReply(context)))}});
    actionUser_ = nullptr;
}

// Mirrors `onFollowResult` but posts status 0, which `userFollowStateDidChange` turns into
// `setFollow(false)`.
void JVGlobalSearchViewController::onUnfollowResult(pf::Ref<ZVTaskResult> result, pf::Value context) {
    unfollowTask_ = nullptr;
    if (!result->isSuccess()) {
        actionUser_ = nullptr;
        return ZVSimpleHUD::showError(result->error(), "取消关注失败, 请稍后再试");
    }
    ZVSimpleHUD::hideAnimated(true);
    pf::NotificationCenter::defaultCenter().post(
        kNotificationFollowChange, pf::Value(pf::Ref<pf::Object>(self<JVGlobalSearchViewController>())),
        pf::Dictionary{{kKeyOfStatus, 0}, {kKeyOfFollowUser, pf::Value(pf::Ref<pf::Object>(userOfReply(context)))}});
    actionUser_ = nullptr;
}

// Cancelling the progress HUD cancels only the request whose context it was shown with.
void JVGlobalSearchViewController::hudWasCanceled(const pf::Value& context) {
    if (context.stringValue() == kFollowContext) dropRequest(followTask_);
    if (context.stringValue() == kUnfollowContext) dropRequest(unfollowTask_);
}

// Handles follow changes posted by any sender. Only the first user row with the same id is
// updated: status 1 sets follow, status 0 clears it, and any other status leaves the flag as it
// is. In every case that single row (section 0) is reloaded.
void JVGlobalSearchViewController::userFollowStateDidChange(const pf::Notification& notification) {
    const pf::Value info(notification.userInfo());
    auto user = pf::cast<JVUser>(info[kKeyOfFollowUser].asObject());
    if (!user) return;
    const int64_t status = info[kKeyOfStatus].intValue();
    for (size_t i = 0; i < user_.results.size(); ++i) {
        auto row = pf::cast<JVUser>(user_.results[i].asObject());
        if (!row || row->userId() != user->userId()) continue;
        if (status == 1) row->setFollow(true);
        else if (status == 0) row->setFollow(false);
        userResultsTableView_->reloadRowsAtIndexPaths({pf::IndexPath(0, int32_t(i))},
                                                      pf::TableView::RowAnimation::None);
        return;
    }
}

void JVGlobalSearchViewController::textDidChange(const pf::Notification&) {
    // Nothing is asked while the input method is still composing.
    const pf::Range marked = searchTextField_->markedTextRange();
    if (marked.location != pf::Range::notFound && marked.length > 0) return;
    // The trimmed text becomes the new suggestion key, which also replaces any visible results
    // with the suggestion list.
    requestHotWordsWithKey(trimmedText());
}

// On focus, suggestions are refreshed only when the text differs from the key they were last built
// for, so plain refocusing sends no new request.
void JVGlobalSearchViewController::textFieldDidBeginEditing(pf::TextField&) {
    if (trimmedText() != inputKey_) requestHotWordsWithKey(trimmedText());
}

// The return key submits a search with the trimmed text. An empty text field is ignored by
// `searchWithKey`.
bool JVGlobalSearchViewController::textFieldShouldReturn(pf::TextField& field) {
    field.resignFirstResponder();
    searchWithKey(trimmedText());
    return true;
}

void JVGlobalSearchViewController::keyboardFrameWillChange(const pf::Notification& n) {
    // Any keyboard movement clears `isResigningKeyboard_`, so the next scroll may put the keyboard
    // away again.
    isResigningKeyboard_ = false;
    const pf::Rect end = pf::Keyboard::frameFromValue(pf::Value(n.userInfo())[pf::Keyboard::FrameEndUserInfoKey]);
    // An end frame starting at or below the screen's bottom means the keyboard is leaving, so the
    // lists grow back to full height.
    if (end.origin.y >= screenSize().height) setListHeight(screenSize().height - 64 - kTabStripHeight);
}

void JVGlobalSearchViewController::keyboardFrameDidChange(const pf::Notification& n) {
    isResigningKeyboard_ = false;
    const pf::Rect end = pf::Keyboard::frameFromValue(pf::Value(n.userInfo())[pf::Keyboard::FrameEndUserInfoKey]);
    // A keyboard ending on screen shortens the lists by its height. Example: screen 568 and
    // keyboard 216 give 568 - 64 - 216 - tab strip height.
    if (end.origin.y < screenSize().height) setListHeight(screenSize().height - 64 - end.size.height - kTabStripHeight);
}

void JVGlobalSearchViewController::hidesKeyboard() { searchTextField_->resignFirstResponder(); }

bool JVGlobalSearchViewController::gestureRecognizerShouldReceiveTouch(pf::GestureRecognizer&, const pf::Touch& touch) {
    // Buttons, table rows and the text field keep their own taps.
    for (auto v = touch.view(); v; v = v->superview())
        if (pf::cast<pf::Button>(v) || pf::cast<pf::TableViewCell>(v) || pf::cast<pf::TextField>(v)) return false;
    return true;
}

// ---- Table callbacks ----------------------------------------------------------------------------------

bool JVGlobalSearchViewController::isRecordsTable(const pf::TableView& table, bool* info) const {
    // `*info` is written only on a match. Callers start it at true, so a table that matches
    // neither check is treated as the info tab.
    if (&table == infoRecordsTableView_.get()) return *info = true, true;
    if (&table == userRecordsTableView_.get()) return *info = false, true;
    return false;
}

bool JVGlobalSearchViewController::isResultsTable(const pf::TableView& table, bool* info) const {
    if (&table == infoResultsTableView_.get()) return *info = true, true;
    if (&table == userResultsTableView_.get()) return *info = false, true;
    return false;
}

// A suggestion table shows at most `kMaxSuggestions` words. It shows one extra clear-history row
// only while the input is empty and there are words. Example: 12 words with a cap of 10 and empty
// input give 11 rows.
int32_t JVGlobalSearchViewController::numberOfRowsInSection(pf::TableView& table, int32_t) {
    bool info = true;
    if (isRecordsTable(table, &info)) {
        const auto& words = tab(info).hotWords;
        size_t n = std::min(words.size(), kMaxSuggestions);
        if (inputKey_.empty() && !words.empty()) ++n;
        return int32_t(n);
    }
    // A results table shows its rows plus one load-more row while `hasMore` is set.
    if (isResultsTable(table, &info)) return int32_t(tab(info).results.size() + (tab(info).hasMore ? 1 : 0));
    return 0;
}

// The whole text gets the given font and colour. Only the first occurrence of `key` is recoloured
// with the link colour. An empty key or no match leaves the text plain.
pf::AttributedString JVGlobalSearchViewController::highlighted(const std::string& text, const std::string& key,
                                                               const pf::Font& font, const pf::Color& color) const {
    pf::AttributedString s(text, {.font = font, .color = color});
    if (!key.empty()) {
        const pf::Range at = pf::text::rangeOf(text, key);
        if (at.location != pf::Range::notFound)
            s.setAttributes(at, {.font = font, .color = themeManager().getColorDicWithKey("kPublicLinkColor")});
    }
    return s;
}

pf::Ref<pf::TableViewCell> JVGlobalSearchViewController::cellForRowAtIndexPath(pf::TableView& table,
                                                                               pf::IndexPath indexPath) {
    auto& theme = themeManager();
    const size_t row = size_t(indexPath.row);
    bool info = true;
    if (isRecordsTable(table, &info)) {
        const auto& t = tab(info);
        const size_t words = std::min(t.hotWords.size(), kMaxSuggestions);
        // Suggestion rows come first. Rows below `localRecordCount` are history entries and get
        // the history icon; later rows are server tips. Long words are shortened by `cutWord`
        // before the input key is highlighted.
        if (row < words) {
            auto cell = pf::cast<JVGlobalSearchRecordCell>(
                table.dequeueReusableCell(JVGlobalSearchRecordCell::kReuseIdentifier));
            if (!cell) {
                cell = pf::make<JVGlobalSearchRecordCell>();
                cell->bgImageView()->setImage(theme.themedImageNamed("home_write_tableCellBackground"));
                cell->recordLabel()->setCenterVertically(true);
            }
            cell->iconImageView()->setImage(theme.themedImageNamed(
                row < t.localRecordCount ? "main_searchlist_icon_history" : "main_searchlist_icon_search"));
            cell->recordLabel()->setAttributedText(highlighted(cutWord(t.hotWords[row]), inputKey_,
                                                               theme.getFontWithIdentifier("kMainSearchListSize"),
                                                               theme.getColorDicWithKey("kMainSearchListColor")));
            return cell;
        }
        // The row right after the suggestions is the clear-history row. Its styling is set only
        // when the cell is first created.
        if (row == words) {
            auto cell = table.dequeueReusableCell("ClearCell");
            if (!cell) {
                cell = pf::make<pf::TableViewCell>(pf::TableViewCell::Style::Default, "ClearCell");
                cell->setBackgroundColor(pf::Color::clear());
                cell->textLabel()->setTextAlignment(pf::TextAlignment::Center);
                cell->textLabel()->setFont(theme.getFontWithIdentifier("kMainSearchListSize"));
                cell->textLabel()->setTextColor(theme.getColorDicWithKey("kPublicLinkColor"));
                cell->textLabel()->setHighlightedTextColor(theme.getColorDicWithKey("kPublicLinkHighlightColor"));
                auto selected = pf::make<pf::View>(cell->bounds());
                selected->setBackgroundColor(theme.getColorDicWithKey("kPublicCellHightlightColor"));
                cell->setSelectedBackgroundView(selected);
            }
            cell->textLabel()->setText("清除搜索历史");
            return cell;
        }
        // Any other suggestion-table row gets an empty, transparent cell.
        auto blank = table.dequeueReusableCell("BlankCell");
        if (!blank) blank = pf::make<pf::TableViewCell>(pf::TableViewCell::Style::Default, "BlankCell");
        blank->setBackgroundColor(pf::Color::clear());
        return blank;
    }
    // A table that is not a suggestion table is handled as a results table. `info` keeps its
    // starting value if the table matches neither check.
    isResultsTable(table, &info);
    const auto& t = tab(info);
    if (row >= t.results.size()) {
        // The load-more cell is stored so that `loadMore` and `onSearchResult` can switch its
        // state to loading or failed.
        loadMoreCell_ = LoadMoreCell::loadMoreCellInTableView(table);
        loadMoreCell_->setState(LoadMoreCell::MoreAvailable);
        return loadMoreCell_;
    }
    if (info) {
        auto cell =
            pf::cast<JVGlobalSearchInfoCell>(table.dequeueReusableCell(JVGlobalSearchInfoCell::kReuseIdentifier));
        if (!cell) {
            cell = pf::make<JVGlobalSearchInfoCell>();
            cell->bgImageView()->setImage(theme.themedImageNamed("home_write_tableCellBackground"));
            cell->infoTitleLabel()->setCenterVertically(true);
        }
        auto summary = pf::cast<InfoSummary>(t.results[row].asObject());
        // A summary whose `infoType` is 10 shows a fixed text. A missing summary or an empty title
        // shows a placeholder. In result rows the highlighted key is `searchingKey_`, not the
        // typed input.
        std::string title = summary && summary->infoType() == 10   ? "这个是讨论。。。"
                            : summary && !summary->title().empty() ? summary->title()
                                                                   : "这个资讯标题为空";
        cell->infoTitleLabel()->setAttributedText(highlighted(title, searchingKey_,
                                                              theme.getFontWithIdentifier("kMainSearchListSize"),
                                                              theme.getColorDicWithKey("kMainSearchListColor")));
        return cell;
    }
    auto cell = pf::cast<JVGlobalSearchUserCell>(table.dequeueReusableCell(JVGlobalSearchUserCell::kReuseIdentifier));
    if (!cell) {
        cell = pf::make<JVGlobalSearchUserCell>();
        cell->bgImageView()->setImage(theme.themedImageNamed("home_write_tableCellBackground"));
        cell->nicknameLabel()->setCenterVertically(true);
        cell->boardImageView()->setImage(theme.themedImageNamed("user_borderTimeline"));
        cell->followButton()->setBackgroundImage(theme.themedImageNamed("button_add"), pf::Control::StateNormal);
        cell->followedButton()->setBackgroundImage(theme.themedImageNamed("button_added"), pf::Control::StateNormal);
        cell->eachfollowedButton()->setBackgroundImage(theme.themedImageNamed("button_addedBoth"),
                                                       pf::Control::StateNormal);
        // Button targets are added once, when the cell is created. On reuse the tags below are
        // rewritten, so taps always resolve to the row currently shown.
        auto me = self<JVGlobalSearchViewController>();
        cell->followButton()->addTarget(pf::Action(me, &JVGlobalSearchViewController::followButtonPressed),
                                        pf::Control::TouchUpInside);
        for (const auto& b : {cell->followedButton(), cell->eachfollowedButton()})
            b->addTarget(pf::Action(me, &JVGlobalSearchViewController::unfollowButtonPressed),
                         pf::Control::TouchUpInside);
        cell->signatureLabel()->setTextColor(theme.getColorDicWithKey("kSquareFriendslistReasonTextColor"));
        cell->signatureLabel()->setFont(theme.getFontWithIdentifier("kSquareFriendslistReasonTextSize"));
    }
    auto user = pf::cast<JVUser>(t.results[row].asObject());
    if (!user) return cell;
    pf::Font font = theme.getFontWithIdentifier("kPublicContactsNameTextSize");
    // Nicknames of 14 or more UTF-16 units use a font 2 points smaller than the theme size.
    if (pf::text::utf16Length(user->nickname()) >= 14) font = font.withSize(font.pointSize - 2);
    cell->nicknameLabel()->setAttributedText(
        highlighted(user->nickname(), searchingKey_, font, theme.getColorDicWithKey("kPublicContactsNameTextColor")));
    // The default avatar is set first so a reused cell never keeps the previous user's picture
    // when this user has none.
    cell->avatarImageView()->setImage(theme.themedImageNamed(pf::format("user_avatar_default_%d", 60)));
    if (!user->avatar().empty()) JVAvatar::setUserAvatar(cell->avatarImageView(), user->avatar());
    cell->signatureLabel()->setText(user->signature());
    cell->vImageView()->setImage(user->isVIP() ? theme.themedImageNamed("home_iconV") : nullptr);
    auto me = runInfo().user();
    const bool mine = me && me->userId() == user->userId();
    // Tags encode row*100 plus 1 for follow, 2 for followed and 3 for mutual; `changeFollow`
    // recovers the row by dividing by 100.
    cell->followButton()->setTag(int64_t(row) * 100 + 1);
    cell->followedButton()->setTag(int64_t(row) * 100 + 2);
    cell->eachfollowedButton()->setTag(int64_t(row) * 100 + 3);
    // All three buttons are hidden on the signed-in user's own row. Otherwise the add button shows
    // when not followed, the mutual button when both `follow` and `followed` are set, and the
    // followed button when only `follow` is set.
    cell->followButton()->setHidden(mine || user->follow());
    cell->eachfollowedButton()->setHidden(mine || !(user->follow() && user->followed()));
    cell->followedButton()->setHidden(mine || !(user->follow() && !user->followed()));
    return cell;
}

// Fixed heights: 42 for suggestion rows, 44 for the load-more row, 42 for info results and 55 for
// user results.
float JVGlobalSearchViewController::heightForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    bool info = true;
    if (isRecordsTable(table, &info)) return 42;
    isResultsTable(table, &info);
    if (size_t(indexPath.row) >= tab(info).results.size()) return 44;
    return info ? 42 : 55;
}

void JVGlobalSearchViewController::didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    searchTextField_->resignFirstResponder();
    const size_t row = size_t(indexPath.row);
    bool info = true;
    if (isRecordsTable(table, &info)) {
        auto& t = tab(info);
        const size_t words = std::min(t.hotWords.size(), kMaxSuggestions);
        // Tapping a suggestion searches it and then puts it in the text field. Tapping the clear
        // row erases the tab's local history and every suggestion, including server tips, then
        // reloads the table.
        if (row < words) {
            const std::string word = t.hotWords[row];
            searchWithKey(word);
            searchTextField_->setText(word);
        } else if (row == words) {
            t.records->clearSearchRecords();
            t.hotWords.clear();
            t.localRecordCount = 0;
            table.reloadData();
        }
        return;
    }
    isResultsTable(table, &info);
    auto& t = tab(info);
    // The load-more row exists only while `hasMore` is set, so tapping it requests the next page.
    if (row >= t.results.size()) return loadMore();
    auto nav = navigationController();
    // Result rows open the info or user screen through the router, pushed onto this navigation
    // stack with the row's id.
    if (info) {
        if (auto summary = pf::cast<InfoSummary>(t.results[row].asObject()))
            JVRouter::shared()->openScreen("JVInfoViewController", {{"infoId", summary->infoId()}}, nav,
                                           JVRouter::Presentation::Push);
    } else if (auto user = pf::cast<JVUser>(t.results[row].asObject())) {
        JVRouter::shared()->openScreen("JVUserViewController", {{"userId", user->userId()}}, nav,
                                       JVRouter::Presentation::Push);
    }
}

void JVGlobalSearchViewController::scrollViewDidScroll(pf::ScrollView&) {
    // The first scroll after the keyboard changed puts it away once.
    if (isResigningKeyboard_ || !searchTextField_->isFirstResponder()) return;
    // Setting the flag lets the keyboard be put away only once; the keyboard notifications clear
    // it again.
    isResigningKeyboard_ = true;
    searchTextField_->resignFirstResponder();
}

void JVGlobalSearchViewController::pullListViewDidTriggerLoadMore(PullListView& list) {
    bool info = true;
    // A pull on a results list loads more only when that tab still has more pages.
    if (isResultsTable(list, &info) && tab(info).hasMore) loadMore();
}
