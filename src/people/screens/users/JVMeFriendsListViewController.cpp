/*
 * Lets the user pick one friend from a sectioned, indexed list and hands the choice to a delegate
 * before dismissing. The section table (key to array of users) comes from RequestTipDataManager,
 * either as it was stored or after refresh, which waits for its notification. dataReturn_ keeps
 * the full table, userDictionary_ what is on screen, and keyArray_ the order of the sections;
 * every table callback reads the last two. Typing in the search bar filters dataReturn_ by
 * nickname into userDictionary_, and clearing it puts the full table back.
 */
#include "people/screens/users/JVMeFriendsListViewController.h"

#include <algorithm>

#include "compose/input/RequestTipDataManager.h"
#include "people/screens/users/cells/JVTableCell_GL.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Text.h"
#include "pf/ui/Screen.h"
#include "ui/ImageHelpers.h"
#include "ui/JVUI.h"
#include "ui/ThemeManager.h"
#include "ui/UINavigationItemJV.h"
#include "ui/ZVBarButtonItem.h"

namespace {

pf::Size screenSize() { return pf::Screen::main().bounds().size; }

// Keeps only keys whose value is a non-empty array and sorts them by byte value; for example
// {"B":[u], "A":[u], "C":[]} gives ["A", "B"].
std::vector<std::string> sortedKeys(const pf::Dictionary& table) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : table) {
        const pf::Array* users = value.asArray();
        if (users && !users->empty()) keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

}  // namespace

// ---- Layout -------------------------------------------------------------------------------------------

JVMeFriendsListViewController::JVMeFriendsListViewController() = default;
JVMeFriendsListViewController::~JVMeFriendsListViewController() = default;

void JVMeFriendsListViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    // The delegate is kept only when the routed object implements JVMeFriendsListVCDelegate;
    // otherwise the current one stays.
    if (auto d = std::dynamic_pointer_cast<JVMeFriendsListVCDelegate>(pf::Value(parameters)["delegate"].asObject()))
        delegate_ = d;
}

void JVMeFriendsListViewController::loadView() {
    ZVViewController::loadView();
    const auto screen = screenSize();
    auto me = self<JVMeFriendsListViewController>();
    view()->insertSubview(JVUI::textureBackgroundView(pf::Rect(0, 0, screen.width, screen.height)), 0);
    auto& theme = themeManager();
    navigationItem()->setLeftBarButtonItem(ZVBarButtonItem::barButtonItemWithTitle(
        "取消", theme.themedImageNamed("navigation_button"), theme.themedImageNamed("navigation_button_highlighted"),
        pf::Action(me, &JVMeFriendsListViewController::dismiss)));
    navigationItem()->setRightBarButtonItem(ZVBarButtonItem::barButtonItemWithTitle(
        "刷新", theme.themedImageNamed("navigation_button"), theme.themedImageNamed("navigation_button_highlighted"),
        pf::Action(me, &JVMeFriendsListViewController::refresh)));
    JV::setCustomTitle(*navigationItem(), "好友");
    tableView_ = pf::make<pf::TableView>(pf::Rect(0, 0, screen.width, screen.height - 64), pf::TableView::Style::Plain);
    tableView_->setSeparatorStyle(pf::TableView::SeparatorStyle::None);
    tableView_->setBackgroundColor(theme.getColorDicWithKey("kPublicMainBgColor"));
    tableView_->setSectionIndexColor(theme.getColorDicWithKey("kTimelineContentColor"));
    tableView_->setSectionIndexBackgroundColor(pf::Color::clear());
    tableView_->setDataSource(std::static_pointer_cast<pf::TableViewDataSource>(me));
    tableView_->setDelegate(std::static_pointer_cast<pf::TableViewDelegate>(me));
    // The loading view is created once, sits below the search bar's height and retries through
    // refresh; it also shows the empty and no-match messages.
    if (!bgLoadingView_)
        bgLoadingView_ =
            JVLoadingView::loadingHardBgView(pf::Rect(0, kSearchBarHeight, screen.width, screen.height - 108),
                                             pf::Action(me, &JVMeFriendsListViewController::refresh));
}

void JVMeFriendsListViewController::viewDidLoad() {
    ZVViewController::viewDidLoad();
    auto tips = RequestTipDataManager::sharedInstance();
    latestUser_ = tips->getLatestContactFriend();
    auto table = tips->getSortListOfUser();
    // A stored table is shown at once; only an empty or absent one triggers a network refresh.
    if (table && !table->empty()) reloadFriends(*table);
    else refresh();
}

void JVMeFriendsListViewController::setUpSearchBar() {
    // Built once, on the first reload or filter, and placed in the table header so it scrolls with
    // the list.
    if (searchBar_) return;
    const float W = screenSize().width;
    auto& theme = themeManager();
    searchBar_ = pf::make<pf::SearchBar>(pf::Rect(0, 0, W, kSearchBarHeight));
    searchBar_->setDelegate(std::static_pointer_cast<pf::SearchBarDelegate>(self<JVMeFriendsListViewController>()));
    // The bar shows the header's colour under it.
    searchBar_->backgroundView()->removeFromSuperview();
    searchBar_->setBarTintColor(theme.getColorDicWithKey("kPublicMainBgColor"));
    auto header = pf::make<pf::View>(pf::Rect(0, 0, W, kSearchBarHeight));
    header->setBackgroundColor(theme.getColorDicWithKey("kPublicMainBgColor"));
    header->addSubview(searchBar_);
    tableView_->setTableHeaderView(header);
}

// ---- Actions ------------------------------------------------------------------------------------------

void JVMeFriendsListViewController::dismiss() {
    auto nav = navigationController();
    // The page is dismissed through its navigation controller when it has one; nothing happens
    // unless that controller was presented.
    pf::Ref<pf::ViewController> presented = nav ? pf::Ref<pf::ViewController>(nav) : self<pf::ViewController>();
    if (presented->presentingViewController()) presented->dismissViewController(true);
}

void JVMeFriendsListViewController::refresh() {
    if (searchBar_) searchBar_->setText("");
    view()->addSubview(bgLoadingView_);
    bgLoadingView_->startLoading();
    // The observer is added once, however many refreshes run, so refreshDone runs once per result
    // notification.
    if (!observing_) {
        observing_ = true;
        lifetime().observe(
            pf::Action(self<JVMeFriendsListViewController>(), &JVMeFriendsListViewController::refreshDone),
            kNotificationOfUsersDicResult);
    }
    RequestTipDataManager::sharedInstance()->startRequestForUser();
}

void JVMeFriendsListViewController::refreshDone(const pf::Notification&) {
    // A failed fetch is not reported as such: the table stored before is shown.
    bgLoadingView_->stopLoading();
    bgLoadingView_->removeFromSuperview();
    // A missing table is treated as empty, which shows the empty message.
    reloadFriends(RequestTipDataManager::sharedInstance()->getSortListOfUser().value_or(pf::Dictionary()));
}

void JVMeFriendsListViewController::showSortedKeys(bool moveHashLast) {
    keyArray_ = sortedKeys(userDictionary_);
    // On a full reload "#" is moved after the letters, e.g. ["#", "A", "B"] becomes ["A", "B",
    // "#"]; filtering keeps plain sort order.
    if (moveHashLast) {
        auto hash = std::find(keyArray_.begin(), keyArray_.end(), "#");
        if (hash != keyArray_.end()) {
            keyArray_.erase(hash);
            keyArray_.push_back("#");
        }
    }
}

void JVMeFriendsListViewController::reloadFriends(const pf::Dictionary& table) {
    setUpSearchBar();
    dataReturn_ = table;
    userDictionary_ = table;
    // The emptiness test uses the same rule as the section keys, so a table of empty arrays also
    // counts as empty.
    if (sortedKeys(table).empty()) {
        bgLoadingView_->emptyMessage("你还没有关注任何人");
        view()->addSubview(bgLoadingView_);
        return;
    }
    if (!tableView_->superview()) view()->addSubview(tableView_);
    showSortedKeys(true);
    // The recent section is put first and stored only in userDictionary_, not in dataReturn_, so
    // searching and clearing the search never show it.
    if (!latestUser_.empty()) {
        keyArray_.insert(keyArray_.begin(), kRecentTitle);
        pf::Array recent;
        for (const auto& u : latestUser_) recent.push_back(pf::Value(pf::Ref<pf::Object>(u)));
        userDictionary_.set(kRecentTitle, pf::Value(std::move(recent)));
    }
    tableView_->reloadData();
}

void JVMeFriendsListViewController::searchFriends(const std::string& text) {
    searchedDictionary_ = pf::Dictionary();
    // Matching is a lower-cased substring test on the nickname, one section at a time; a section
    // with no matches is left out.
    const std::string needle = pf::text::toLower(text);
    for (const auto& [key, value] : dataReturn_) {
        const pf::Array* users = value.asArray();
        if (!users) continue;
        pf::Array found;
        for (const auto& u : *users)
            if (auto user = pf::cast<JVUser>(u.asObject());
                user && pf::text::toLower(user->nickname()).find(needle) != std::string::npos)
                found.push_back(u);
        if (!found.empty()) searchedDictionary_.set(key, pf::Value(std::move(found)));
    }
    filtFriends(searchedDictionary_);
}

void JVMeFriendsListViewController::filtFriends(const pf::Dictionary& table) {
    setUpSearchBar();
    userDictionary_ = table;
    if (!tableView_->superview()) view()->addSubview(tableView_);
    showSortedKeys(false);
    // With no match the message is laid over the table; otherwise any earlier message is taken
    // away.
    if (keyArray_.empty()) {
        bgLoadingView_->emptyMessage("木有哦");
        view()->addSubview(bgLoadingView_);
    } else {
        bgLoadingView_->removeFromSuperview();
    }
    tableView_->reloadData();
}

void JVMeFriendsListViewController::searchBarTextDidChange(pf::SearchBar&, const std::string& text) {
    // An empty text shows dataReturn_ again in plain sorted order and hides any message.
    if (!text.empty()) return searchFriends(text);
    bgLoadingView_->removeFromSuperview();
    userDictionary_ = dataReturn_;
    showSortedKeys(false);
    tableView_->reloadData();
}

void JVMeFriendsListViewController::searchBarCancelButtonClicked(pf::SearchBar& bar) {
    bar.setText("");
    bar.resignFirstResponder();
    searchBarTextDidChange(bar, "");
}

void JVMeFriendsListViewController::cellClicked(JVCellBase& cell) {
    // Taps reported by the cell's delegate go through the same path as a row selection.
    if (auto path = tableView_->indexPathForCell(cell)) didSelectRowAtIndexPath(*tableView_, *path);
}

// ---- Table callbacks ----------------------------------------------------------------------------------

pf::Ref<JVUser> JVMeFriendsListViewController::userAt(pf::IndexPath indexPath) const {
    // Out-of-range sections or rows, or a value that is not an array, give null, and
    // cellForRowAtIndexPath then returns the cell unfilled.
    if (indexPath.section < 0 || size_t(indexPath.section) >= keyArray_.size()) return nullptr;
    const pf::Value* users = userDictionary_.find(keyArray_[size_t(indexPath.section)]);
    if (!users || !users->asArray() || size_t(indexPath.row) >= users->asArray()->size()) return nullptr;
    return pf::cast<JVUser>((*users->asArray())[size_t(indexPath.row)].asObject());
}

int32_t JVMeFriendsListViewController::numberOfSectionsInTableView(pf::TableView&) { return int32_t(keyArray_.size()); }

int32_t JVMeFriendsListViewController::numberOfRowsInSection(pf::TableView&, int32_t section) {
    if (section < 0 || size_t(section) >= keyArray_.size()) return 0;
    const pf::Value* users = userDictionary_.find(keyArray_[size_t(section)]);
    return users && users->asArray() ? int32_t(users->asArray()->size()) : 0;
}

pf::Ref<pf::View> JVMeFriendsListViewController::viewForHeaderInSection(pf::TableView&, int32_t section) {
    if (section < 0 || size_t(section) >= keyArray_.size()) return nullptr;
    return JVUI::tableHeaderWithTitle(keyArray_[size_t(section)]);
}

std::vector<std::string> JVMeFriendsListViewController::sectionIndexTitlesForTableView(pf::TableView&) {
    // No index for fewer than three sections; otherwise the search symbol comes first, moving
    // every title one place to the right.
    if (keyArray_.size() < 3) return {};
    std::vector<std::string> titles{pf::TableView::kSectionIndexSearch};
    titles.insert(titles.end(), keyArray_.begin(), keyArray_.end());
    return titles;
}

int32_t JVMeFriendsListViewController::sectionForSectionIndexTitle(pf::TableView& table, const std::string& title,
                                                                   int32_t index) {
    if (title == pf::TableView::kSectionIndexSearch) {
        table.setContentOffset(pf::Point(0, 0), true);
        return -1;
    }
    // Undoes that shift: with titles [search, "A", "B", "C"], tapping "B" at index 2 gives section
    // 1. The search symbol scrolls to the top and returns -1 so no section is chosen.
    return index - 1;
}

pf::Ref<pf::TableViewCell> JVMeFriendsListViewController::cellForRowAtIndexPath(pf::TableView& table,
                                                                                pf::IndexPath indexPath) {
    auto cell = pf::cast<JVTableCell_GL>(table.dequeueReusableCell("GeneralList"));
    if (!cell) {
        // A new cell is made from the registry and its nib, and set up once; the same settings
        // then carry over to reused cells.
        cell = pf::cast<JVTableCell_GL>(pf::ClassRegistry::create(JVTableCell_GLContract::kClassName));
        cell->loadNib(JVTableCell_GLContract::kGeneralListNib, "GeneralList");
        cell->setCellType(JVTableCell_GL::FriendsPicker);
        cell->setSelectionStyle(pf::TableViewCell::SelectionStyle::None);
        cell->setDelegate(std::static_pointer_cast<JVTableCellDelegate>(self<JVMeFriendsListViewController>()));
    }
    auto user = userAt(indexPath);
    if (!user) return cell;
    cell->setCellEntity(user);
    auto name = cell->nameLabel();
    name->setText(user->nickname());
    name->sizeToFit();
    auto n = name->frame();
    // The name is capped to leave 70 points at the cell's right edge; for example, a cell 320 wide
    // with the name at x 60 lets a 250-point name be at most 190 wide.
    n.size.width = std::min(n.size.width, cell->frame().size.width - n.origin.x - 70);
    name->setFrame(n);
    cell->subLabel()->setText(user->signature());
    JVAvatar::setUserAvatar(cell->headImageView(), user->avatar());
    cell->setUserAttr(user->userAttr());
    auto news = cell->newsLabel()->frame();
    // The news label follows the name 5 points to its right, here at 60 + 190 + 5 = 255.
    news.origin.x = n.maxX() + 5;
    cell->newsLabel()->setFrame(news);
    return cell;
}

void JVMeFriendsListViewController::didSelectRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) {
    auto user = userAt(indexPath);
    if (!user) return;
    // The delegate hears of the user before the page is dismissed.
    if (auto d = delegate()) d->viewDidSelectAUser(user);
    dismiss();
}

void JVMeFriendsListViewController::scrollViewDidEndDragging(pf::ScrollView&, bool) {
    // Dragging the list hides the search keyboard.
    if (searchBar_) searchBar_->resignFirstResponder();
}
