/*
 * Runs the @ picker with two tabs, friends and sources. Each tab is a Tab with its table, its
 * search bar, a full section table (all, allKeys) and a filtered copy (shownRows, shownKeys). The
 * section tables come from RequestTipDataManager's stored dictionaries, keyed by section letter,
 * plus a recent section built from the names in ZVUserDefaults. The table callbacks find their Tab
 * with tabOf and read only the filtered copy. Choosing a row toggles an AtObject in
 * selectResults_, which the bottom strip shows; finishing hands each chosen name to the delegate
 * and dismisses the picker.
 */
#include "compose/screens/JVATViewController.h"

#include <algorithm>

#include "ZVKits/ZVFoundation/ZVUserDefaults.h"
#include "api/ResponseBuilding.h"
#include "compose/input/RequestTipDataManager.h"
#include "model/JVUser.h"
#include "model/Source.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Text.h"
#include "pf/ui/TapGestureRecognizer.h"
#include "timeline/lists/NeighbourRows.h"
#include "ui/ImageHelpers.h"
#include "ui/JVUI.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"
#include "ui/UINavigationItemJV.h"
#include "ui/ZVNavigationBarDecorator.h"

namespace {

constexpr float kTabHeight = 35;
constexpr float kBottomBarHeight = 45;
constexpr float kFinishWidth = 60;

// What a row shows and is chosen by: a friend or a source.
struct Entity {
    std::string id, name, avatar, detail;
    // chooseRow marks a friend as VIP when this is 6.
    int32_t userAttr = 0;
    bool isSource = false;
};

// Values that are neither JVUser nor Source give nullopt and are skipped by every caller. Line
// breaks in a signature become spaces, so it stays on the row's single detail line.
std::optional<Entity> entityOf(const pf::Value& v) {
    if (auto u = v.as<JVUser>()) {
        std::string signature = u->signature();
        std::replace(signature.begin(), signature.end(), '\n', ' ');
        std::replace(signature.begin(), signature.end(), '\r', ' ');
        return Entity{u->userId(), u->nickname(), u->avatar(), signature, u->userAttr(), false};
    }
    if (auto s = v.as<::Source>())
        return Entity{s->sourceId(), s->sourceName(), s->avatar(), s->sourceDesc(), s->userAttr(), true};
    return std::nullopt;
}

// Plain byte order, so "#" sorts before every letter; resetData moves it to the end.
std::vector<std::string> sortedKeys(const pf::Dictionary& table) {
    std::vector<std::string> keys;
    for (const auto& [key, rows] : table) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// A case-insensitive substring test; an empty needle matches every name.
bool containsIgnoringCase(const std::string& name, const std::string& needle) {
    return pf::text::toLower(name).find(pf::text::toLower(needle)) != std::string::npos;
}

}  // namespace

// isSource must be set before viewDidLoad, which picks placeholders and recent keys by it. The
// sources notification is observed for the picker's whole life, while the friends one is observed
// only when viewDidLoad asks for friends.
JVATViewController::JVATViewController() {
    friends_.isSource = false;
    sources_.isSource = true;
    // The sources are fetched afresh for every picker.
    RequestTipDataManager::sharedInstance()->startRequestForSource();
    lifetime().observe(kNotificationOfSourcesDicResult, {},
                       [this](const pf::Notification& n) { refreshSourcesTable(n); });
}

void JVATViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    const pf::Value p(parameters);
    // The delegate is kept only when the parameter has that type; it is held weakly and locked
    // when used.
    if (auto d = std::dynamic_pointer_cast<JVATViewControllerDelegate>(p["delegate"].asObject())) delegate_ = d;
}

// ---- Layout -------------------------------------------------------------------------------------------

void JVATViewController::viewDidLoad() {
    // Builds every view, then fills both tabs from the stored tables and shows the friends tab;
    // sizes are taken from the view's bounds at this point.
    ZVViewController::viewDidLoad();
    auto me = self<JVATViewController>();
    auto& theme = themeManager();
    const float W = view()->bounds().size.width, H = view()->bounds().size.height;
    view()->setBackgroundColor(theme.getColorDicWithKey("kPublicMainBgColor"));
    if (auto nav = navigationController()) ZVNavigationBarDecorator::decorateNavigationController(nav);
    JV::setCustomTitle(*navigationItem(), "@");
    JV::setCloseButtonWithTarget(*navigationItem(), pf::Action(me, &JVATViewController::backPressed));

    bgView_ = pf::make<pf::View>(view()->bounds());
    bgView_->setBackgroundColor(pf::Color::clear());
    bgView_->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    view()->addSubview(bgView_);

    // The two tabs.
    const pf::Font tabFont = pf::Font::boldSystemFont(theme.fontsizeWithIdentifier("kDiscussAtTabActiveSize"));
    auto makeTab = [&](const char* title, float x) {
        auto b = pf::Button::buttonWithType(pf::Button::Type::Custom);
        b->setFrame(pf::Rect(x, 0, W / 2, kTabHeight));
        b->setTitle(std::string(title), pf::Control::StateNormal);
        b->setTitleColor(theme.getColorDicWithKey("kDiscussAtTabColor"), pf::Control::StateNormal);
        b->setTitleColor(theme.getColorDicWithKey("kDiscussAtTabActiveColor"), pf::Control::StateSelected);
        b->titleLabel()->setFont(tabFont);
        // Both tabs call atSourcesPressed, which tells them apart by comparing the sender with
        // infoSourcesBtn_.
        b->addTarget(pf::Action(me, &JVATViewController::atSourcesPressed), pf::Control::TouchUpInside);
        view()->addSubview(b);
        return b;
    };
    friendsBtn_ = makeTab("好友", 0);
    infoSourcesBtn_ = makeTab("资讯源", W / 2);

    // The two tables, each with its search bar in its header.
    aView_ = pf::make<pf::View>(pf::Rect(0, kTabHeight, W, H - 74));
    aView_->setBackgroundColor(pf::Color::clear());
    view()->addSubview(aView_);
    // One controller is the data source and delegate of both tables, and tabOf maps a table back
    // to its Tab. The sources table starts hidden.
    for (Tab* t : {&sources_, &friends_}) {
        t->table = pf::make<pf::TableView>(aView_->bounds());
        t->table->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
        t->table->setBackgroundColor(theme.getColorDicWithKey("kPublicMainBgColor"));
        t->table->setSeparatorStyle(pf::TableView::SeparatorStyle::None);
        t->table->setSectionIndexColor(theme.getColorDicWithKey("kTimelineContentColor"));
        // The strip's bar lies over the table's last points.
        t->table->setContentInset({0, 0, kBottomBarHeight - 39, 0});
        t->table->setDataSource(std::static_pointer_cast<pf::TableViewDataSource>(me));
        t->table->setDelegate(std::static_pointer_cast<pf::TableViewDelegate>(me));
        auto header = pf::make<pf::View>(pf::Rect(0, 0, W, pf::SearchBar::kDefaultHeight));
        header->setBackgroundColor(theme.getColorDicWithKey("kPublicMainBgColor"));
        t->bar = pf::make<pf::SearchBar>(header->bounds());
        t->bar->setBarTintColor(theme.getColorDicWithKey("kPublicMainBgColor"));
        t->bar->setPlaceholder(t->isSource ? "搜索我的资讯源" : "搜索我的好友");
        t->bar->setDelegate(std::static_pointer_cast<pf::SearchBarDelegate>(me));
        header->addSubview(t->bar);
        t->table->setTableHeaderView(header);
        aView_->addSubview(t->table);
    }
    sources_.table->setHidden(true);

    // The tip over an empty or unmatched tab, below the search bar.
    tipView_ = pf::make<pf::View>(pf::Rect(0, kTabHeight + pf::SearchBar::kDefaultHeight, W, H - 74 - 44));
    tipView_->setBackgroundColor(pf::Color::clear());
    tipView_->setHidden(true);
    tipImageView_ = pf::make<pf::ImageView>(pf::Rect((W - 60) / 2, 60, 60, 60));
    tipImageView_->setImage(theme.themedImageNamed("msg_sad"));
    tipView_->addSubview(tipImageView_);
    const pf::Font tipFont = theme.getFontWithIdentifier("kPublicNotificationTextSize");
    const pf::Color tipColor = theme.getColorDicWithKey("kPublicNotificationTextColor");
    auto makeTipLabel = [&](float y) {
        auto l = pf::make<pf::Label>(pf::Rect(20, y, W - 40, 22));
        l->setFont(tipFont);
        l->setTextColor(tipColor);
        l->setTextAlignment(pf::TextAlignment::Center);
        l->setBackgroundColor(pf::Color::clear());
        tipView_->addSubview(l);
        return l;
    };
    tipLabel1_ = makeTipLabel(132);
    tipLabel2_ = makeTipLabel(156);
    tipLabel2_->setText("写下名字也能@TA");
    // A tap on the tip ends search-bar editing.
    tipView_->addGestureRecognizer(
        pf::make<pf::TapGestureRecognizer>(pf::Action(me, &JVATViewController::hideKeyboard)));
    view()->addSubview(tipView_);

    // The bottom bar: the strip of chosen avatars and "完成".
    selectResultView_ = pf::make<pf::View>(pf::Rect(0, H - kBottomBarHeight, W, kBottomBarHeight));
    selectResultView_->setBackgroundColor(pf::Color::white());
    selectResultView_->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleTopMargin);
    auto line = pf::make<pf::View>(pf::Rect(0, 0, W, 0.5f));
    line->setBackgroundColor(pf::Color::white(0, 0.15f));
    selectResultView_->addSubview(line);
    finishBtn_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    // Right-aligned with a 10-point margin: on a 320-point width it spans x 250 to 310.
    finishBtn_->setFrame(pf::Rect(W - 10 - kFinishWidth, 7, kFinishWidth, 31));
    finishBtn_->setTitle(std::string("完成"), pf::Control::StateNormal);
    finishBtn_->setBackgroundImage(CustomDir::imageWithFileName("button_toolbar_vice", pf::EdgeInsets{4, 4, 4, 4}),
                                   pf::Control::StateNormal);
    finishBtn_->setBackgroundImage(
        CustomDir::imageWithFileName("button_toolbar_vice_highlighted", pf::EdgeInsets{4, 4, 4, 4}),
        pf::Control::StateHighlighted);
    finishBtn_->setTitleColor(theme.getColorDicWithKey("kPublicKeyButtonTextColor"), pf::Control::StateNormal);
    finishBtn_->setTitleColor(pf::Color::white(0.7f), pf::Control::StateDisabled);
    finishBtn_->titleLabel()->setFont(pf::Font::systemFont(15));
    finishBtn_->addTarget(pf::Action(me, &JVATViewController::finishSelected), pf::Control::TouchUpInside);
    // Disabled until something is chosen; updateFinishButton keeps it in step with selectResults_.
    finishBtn_->setEnabled(false);
    // The strip takes the width left of the button: 320 - 60 - 20 = 240 points on a 320-point
    // width.
    selectImagesTableView_ = pf::make<pf::HorizontalTableView>(pf::Rect(10, 6, W - kFinishWidth - 20, 39), 38);
    selectImagesTableView_->setBackgroundColor(pf::Color::clear());
    selectImagesTableView_->setTableDelegate(std::static_pointer_cast<pf::HorizontalTableViewDelegate>(me));
    selectResultView_->addSubview(selectImagesTableView_);
    selectResultView_->addSubview(finishBtn_);
    view()->addSubview(selectResultView_);

    // Friends as stored; fetched when none are.
    auto tips = RequestTipDataManager::sharedInstance();
    const auto friends = tips->getSortListOfUser();
    // Only when nothing is stored does the picker ask for friends and listen for the answer; a
    // stored table is shown as it is, with no fetch.
    if (!friends || friends->empty()) {
        askedForFriends_ = true;
        tips->startRequestForUser();
        lifetime().observe(pf::Action(me, &JVATViewController::refreshUsersTable), kNotificationOfUsersDicResult);
    }
    // Both tabs fill at once from storage, with an empty dictionary when there is none; the
    // notifications refill them later.
    resetDataWithFriendsData(friends.value_or(pf::Dictionary()));
    resetDataWithSourcesData(tips->getSortListOfSource().value_or(pf::Dictionary()));
    // Always opens on the friends tab.
    atSourcesPressed(friendsBtn_);
}

void JVATViewController::viewWillAppear(bool animated) {
    ZVViewController::viewWillAppear(animated);
    // aView_ has no autoresizing mask, so it is resized to the current bounds here.
    aView_->setFrame(pf::Rect(0, kTabHeight, view()->bounds().size.width, view()->bounds().size.height - 74));
}

// ---- Actions ------------------------------------------------------------------------------------------

void JVATViewController::resetDataWithFriendsData(const pf::Dictionary& table) { resetData(friends_, table); }

void JVATViewController::resetDataWithSourcesData(const pf::Dictionary& table) { resetData(sources_, table); }

// Rebuilds the Tab from a section table and resets the filter to everything, whatever the search
// bar holds. Keys are sorted with "#" moved last, and a recent section goes first when any stored
// recent name matches a row: keys {"#", "A", "Z"} with a match become {kRecentIndexKey, "A", "Z",
// "#"}. The recent rows are stored under recentKey(t) but indexed by kRecentIndexKey, which rowsOf
// maps back.
void JVATViewController::resetData(Tab& t, const pf::Dictionary& table) {
    pf::Dictionary all = table;
    std::vector<std::string> keys = sortedKeys(table);
    if (!keys.empty() && keys.front() == "#") {
        keys.erase(keys.begin());
        keys.push_back("#");
    }
    const auto recent =
        ZVUserDefaults::sharedInstance().arrayForKey(t.isSource ? kKeyOfLastAtInfos : kKeyOfLastAtFriends);
    if (recent && !recent->empty()) {
        // Type 2 looks for sources, and 1 for friends.
        pf::Array rows = objectsWithStrings(*recent, t.isSource ? 2 : 1, table);
        // If no recent name matches a row, no recent section is added.
        if (!rows.empty()) {
            all.set(recentKey(t), pf::Value(rows));
            keys.insert(keys.begin(), kRecentIndexKey);
        }
    }
    t.all = all;
    t.allKeys = keys;
    t.shownRows = all;
    t.shownKeys = keys;
    if (t.table) t.table->reloadData();
    // The friends tab's own look follows its table, while it is the one shown.
    if (!t.isSource && !isSelectInfo_ && aView_) {
        aView_->setHidden(keys.empty());
        if (keys.empty()) showTip("你还没有好友", true);
        else tipView_->setHidden(true);
    }
}

// A notification object that is not a dictionary empties the tab.
void JVATViewController::refreshUsersTable(const pf::Notification& notification) {
    const pf::Dictionary* table = notification.object().asDictionary();
    resetDataWithFriendsData(table ? *table : pf::Dictionary());
}

void JVATViewController::refreshSourcesTable(const pf::Notification& notification) {
    const pf::Dictionary* table = notification.object().asDictionary();
    resetDataWithSourcesData(table ? *table : pf::Dictionary());
}

// Keeps the order of the stored names. Each name is looked up in the section of its letter and
// takes the first row of the right kind with exactly that name; a name with no such row is
// skipped. A type other than 1 or 2 gives an empty array.
pf::Array JVATViewController::objectsWithStrings(const pf::Array& names, int type, const pf::Dictionary& table) {
    pf::Array out;
    if (type != 1 && type != 2) return out;
    const pf::Value sections(table);
    for (const auto& n : names) {
        const std::string name = n.stringValue();
        if (name.empty()) continue;
        const pf::Array* rows = sections[ResponseBuilding::sectionLetter(name)].asArray();
        if (!rows) continue;
        for (const auto& row : *rows) {
            auto e = entityOf(row);
            if (e && e->isSource == (type == 2) && e->name == name) {
                out.push_back(row);
                break;
            }
        }
    }
    return out;
}

// kRecentIndexKey is the recent section's index title, and its rows live under recentKey(t). An
// absent or non-array section gives an empty array.
pf::Array JVATViewController::rowsOf(const Tab& t, const pf::Dictionary& rows, const std::string& key) {
    const pf::Value v = pf::Value(rows)[key == kRecentIndexKey ? std::string(recentKey(t)) : key];
    return v.asArray() ? *v.asArray() : pf::Array();
}

// Filters the Tab's full table by name into its shown copy, section by section, keeping only
// sections with a match. The recent section, when matched, comes first, and the others follow in
// sorted order. A row found both in the recent section and in its letter section matches in both.
void JVATViewController::search(Tab& t, const std::string& text) {
    t.shownKeys.clear();
    t.shownRows = pf::Dictionary();
    std::vector<std::string> collected;
    bool recentMatched = false;
    for (const auto& [key, value] : t.all) {
        pf::Array matches;
        if (const pf::Array* rows = value.asArray())
            for (const auto& row : *rows)
                if (auto e = entityOf(row); e && containsIgnoringCase(e->name, text)) matches.push_back(row);
        if (matches.empty()) continue;
        t.shownRows.set(key, pf::Value(matches));
        if (key == recentKey(t)) recentMatched = true;
        else collected.push_back(key);
    }
    std::sort(collected.begin(), collected.end());
    if (recentMatched) t.shownKeys.push_back(kRecentIndexKey);
    t.shownKeys.insert(t.shownKeys.end(), collected.begin(), collected.end());
}

void JVATViewController::searchFriends(const std::string& text) { search(friends_, text); }

void JVATViewController::searchSources(const std::string& text) { search(sources_, text); }

// Searches the current tab only and reloads its table; the other tab keeps its filter.
void JVATViewController::serchText(const std::string& text) {
    Tab& t = currentTab();
    search(t, text);
    t.table->reloadData();
    if (t.shownKeys.empty()) showTip(t.isSource ? "该资讯源不存在" : "该用户不存在", false);
    else tipView_->setHidden(true);
}

// Only the empty friends tab passes true, which shows the second line.
void JVATViewController::showTip(const std::string& text, bool secondLine) {
    tipView_->setHidden(false);
    tipLabel1_->setText(text);
    tipLabel2_->setHidden(!secondLine);
}

// Sender identity picks the tab; the buttons' selected state and backgrounds follow, and the
// chosen table is unhidden and brought to the front. An empty tab hides the table area and shows
// the empty tip. Otherwise the tab's own trimmed bar text is searched again, since resetData may
// have reset the filter, and an empty result shows the no-match tip.
void JVATViewController::atSourcesPressed(pf::Ref<pf::Object> sender) {
    hideKeyboard();
    const bool sources = sender == infoSourcesBtn_;
    Tab& t = tab(sources);
    Tab& other = tab(!sources);
    t.bar->setPlaceholder(sources ? "搜索我的资讯源" : "搜索我的好友");
    friendsBtn_->setSelected(!sources);
    infoSourcesBtn_->setSelected(sources);
    t.table->setHidden(false);
    other.table->setHidden(true);
    aView_->bringSubviewToFront(t.table);
    auto& theme = themeManager();
    const auto selected = theme.themedImageNamed("home_write_normalTab_selected.png");
    const auto normal = theme.themedImageNamed("home_write_normalTab_normal.png");
    friendsBtn_->setBackgroundImage(sources ? normal : selected, pf::Control::StateNormal);
    infoSourcesBtn_->setBackgroundImage(sources ? selected : normal, pf::Control::StateNormal);
    isSelectInfo_ = sources;

    if (t.allKeys.empty()) {
        aView_->setHidden(true);
        if (sources) showTip("你还没有订阅任何资讯源", false);
        else showTip("你还没有好友", true);
        return;
    }
    const std::string typed = pf::text::trimWhitespace(t.bar->text());
    // With no typed text, the tab's current filter is kept as it is.
    if (!typed.empty()) {
        search(t, typed);
        t.table->reloadData();
    }
    aView_->setHidden(false);
    if (t.shownKeys.empty()) showTip(sources ? "该资讯源不存在" : "该用户不存在", false);
    else tipView_->setHidden(true);
}

// Matches by customId only, across friends and sources alike.
bool JVATViewController::checkisSelectWithObject(const std::string& customId) const {
    return std::any_of(selectResults_.begin(), selectResults_.end(),
                       [&](const pf::Ref<AtObject>& o) { return o->customId() == customId; });
}

// Only visible rows are updated; a row scrolled in later reads its state from
// checkisSelectWithObject in cellForRowAtIndexPath. A people row shows the state on its check
// button, and a plain row as a checkmark.
void JVATViewController::cancelSelectObject(const pf::Ref<AtObject>& object, bool isSelect) {
    Tab& t = tab(object->isSource());
    for (const auto& path : t.table->indexPathsForVisibleRows()) {
        const pf::Array rows = rowsOf(t, t.shownRows, t.shownKeys[size_t(path.section)]);
        if (size_t(path.row) >= rows.size()) continue;
        auto e = entityOf(rows[size_t(path.row)]);
        if (!e || e->id != object->customId()) continue;
        auto cell = t.table->cellForRowAtIndexPath(path);
        if (auto row = std::dynamic_pointer_cast<JVTableCell_GLContract>(cell)) {
            if (const auto& check = row->multiSelectBtn()) check->setSelected(isSelect);
        } else if (cell) {
            cell->setAccessoryType(isSelect ? pf::TableViewCell::AccessoryType::Checkmark
                                            : pf::TableViewCell::AccessoryType::None);
        }
    }
}

void JVATViewController::hideKeyboard() {
    if (friends_.bar) friends_.bar->resignFirstResponder();
    if (sources_.bar) sources_.bar->resignFirstResponder();
}

void JVATViewController::chooseRow(Tab& t, pf::IndexPath indexPath) {
    // Paths outside the shown table, and rows that are neither friend nor source, are ignored.
    if (size_t(indexPath.section) >= t.shownKeys.size()) return;
    const pf::Array rows = rowsOf(t, t.shownRows, t.shownKeys[size_t(indexPath.section)]);
    if (size_t(indexPath.row) >= rows.size()) return;
    auto e = entityOf(rows[size_t(indexPath.row)]);
    if (!e) return;
    const bool wasOn = checkisSelectWithObject(e->id);
    // A fresh AtObject is made each time; the removal below matches the stored one by id.
    auto object = AtObject::customInitWithId(e->id, e->name, e->avatar, e->isSource);
    if (!e->isSource) object->setIsVip(e->userAttr == 6);
    cancelSelectObject(object, !wasOn);
    if (!wasOn) {
        selectResults_.push_back(object);
        const int last = int(selectResults_.size()) - 1;
        // Adding inserts one strip cell and scrolls to it; removing reloads the whole strip.
        selectImagesTableView_->insertCellAtIndex(last);
        selectImagesTableView_->scrollToLastCell(true);
    } else {
        auto it = std::find_if(selectResults_.begin(), selectResults_.end(),
                               [&](const pf::Ref<AtObject>& o) { return o->customId() == e->id; });
        if (it != selectResults_.end()) selectResults_.erase(it);
        selectImagesTableView_->reloadData();
    }
    updateFinishButton();
}

void JVATViewController::updateFinishButton() { finishBtn_->setEnabled(!selectResults_.empty()); }

void JVATViewController::finishSelected() {
    // closing_ keeps a second tap from calling the delegate again while the picker is going away.
    if (closing_) return;
    // The delegate gets each chosen name in the order chosen; when the delegate is gone, the
    // picker closes anyway.
    if (auto d = delegate_.lock())
        for (const auto& o : selectResults_) d->atName(o->name(), o->isSource());
    dismissPicker();
}

void JVATViewController::backPressed() { dismissPicker(); }

void JVATViewController::dismissPicker() {
    if (closing_) return;
    // Set before dismissing, so back and finish cannot both run.
    closing_ = true;
    hideKeyboard();
    dismissViewController(true);
}

// ---- Table callbacks ----------------------------------------------------------------------------------

int32_t JVATViewController::numberOfSectionsInTableView(pf::TableView& table) {
    return int32_t(tabOf(table).shownKeys.size());
}

int32_t JVATViewController::numberOfRowsInSection(pf::TableView& table, int32_t section) {
    Tab& t = tabOf(table);
    if (size_t(section) >= t.shownKeys.size()) return 0;
    return int32_t(rowsOf(t, t.shownRows, t.shownKeys[size_t(section)]).size());
}

pf::Ref<pf::View> JVATViewController::viewForHeaderInSection(pf::TableView& table, int32_t section) {
    Tab& t = tabOf(table);
    if (size_t(section) >= t.shownKeys.size()) return nullptr;
    const std::string& key = t.shownKeys[size_t(section)];
    // The recent section's header shows recentKey(t), not its index title.
    return JVUI::tableHeaderWithTitle(key == kRecentIndexKey ? std::string(recentKey(t)) : key);
}

std::vector<std::string> JVATViewController::sectionIndexTitlesForTableView(pf::TableView& table) {
    // The search index title comes first, so index title i stands for section i - 1.
    std::vector<std::string> titles{kSearchIndexTitle};
    const Tab& t = tabOf(table);
    titles.insert(titles.end(), t.shownKeys.begin(), t.shownKeys.end());
    return titles;
}

int32_t JVATViewController::sectionForSectionIndexTitle(pf::TableView& table, const std::string&, int32_t index) {
    // Index 0 scrolls to the top, where the search bar header sits, and returns -1 instead of a
    // section. Example: with titles {search, "A", "B"}, tapping "B" gives index 2 and section 1.
    if (index == 0) {
        table.scrollRectToVisible(pf::Rect(0, 0, view()->bounds().size.width, 44), true);
        return -1;
    }
    return index - 1;
}

pf::Ref<pf::TableViewCell> JVATViewController::cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    Tab& t = tabOf(table);
    const pf::Array rows = size_t(indexPath.section) < t.shownKeys.size()
                               ? rowsOf(t, t.shownRows, t.shownKeys[size_t(indexPath.section)])
                               : pf::Array();
    auto e = size_t(indexPath.row) < rows.size() ? entityOf(rows[size_t(indexPath.row)]) : std::nullopt;

    // Cells are made once per identifier. The people row comes from ClassRegistry by class name,
    // together with its nib; when that class is not a JVTableCell_GLContract, a plain subtitle
    // cell is used instead.
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    if (!cell) {
        auto made = pf::cast<JVCellBase>(pf::ClassRegistry::create(JVTableCell_GLContract::kClassName));
        if (auto row = std::dynamic_pointer_cast<JVTableCell_GLContract>(made)) {
            row->loadNib(JVTableCell_GLContract::kGeneralListNib, kCellIdentifier);
            made->setSelectionStyle(pf::TableViewCell::SelectionStyle::None);
            // The picker's rows have a smaller frame than the general list's: the avatar takes the
            // frame's size, or it would stand out of it.
            if (auto border = row->borderImageView()) {
                border->setImage(themeManager().themedImageNamed("user_border"));
                border->setFrame(pf::Rect(10, 10, 32, 32));
                if (auto head = row->headImageView()) head->setFrame(border->frame());
            }
            row->setCellType(7);
            // The row's taps come back through cellClicked.
            made->setDelegate(std::static_pointer_cast<JVTableCellDelegate>(self<JVATViewController>()));
            cell = made;
        } else {
            // Until the people row is there, a plain row still lets a name be chosen.
            cell = pf::make<pf::TableViewCell>(pf::TableViewCell::Style::Subtitle, kCellIdentifier);
        }
    }
    // An out-of-range path leaves e empty, and the cell comes back unfilled.
    if (!e) return cell;
    auto row = std::dynamic_pointer_cast<JVTableCell_GLContract>(cell);
    // The plain row shows the name, the detail and a checkmark on chosen entries.
    if (!row) {
        cell->textLabel()->setText(e->name);
        if (cell->detailTextLabel()) cell->detailTextLabel()->setText(e->detail);
        cell->setAccessoryType(checkisSelectWithObject(e->id) ? pf::TableViewCell::AccessoryType::Checkmark
                                                              : pf::TableViewCell::AccessoryType::None);
        return cell;
    }
    if (e->isSource) JVAvatar::setSourceAvatar(row->headImageView(), e->avatar);
    else JVAvatar::setUserAvatar(row->headImageView(), e->avatar);
    row->setUserAttr(e->userAttr);
    // The check state is set on every fill, so a reused row never keeps another entity's state.
    if (const auto& check = row->multiSelectBtn()) check->setSelected(checkisSelectWithObject(e->id));
    auto name = row->nameLabel();
    auto news = row->newsLabel();
    if (name && news) {
        name->setText(e->name);
        news->setText(e->detail);
        name->sizeToFit();
        news->sizeToFit();
        // A long signature stops at the row's edge.
        const float x = name->frame().maxX() + 5;
        // Example: a content width of 320 and a name ending at 150 put the detail at x 155 with
        // room 155, so a 200-point detail is cut to 155; room never goes below zero.
        const float room = std::max(0.f, cell->contentView()->bounds().size.width - 10 - x);
        news->setFrame(
            pf::Rect(x, name->frame().minY(), std::min(news->frame().width(), room), news->frame().height()));
    }
    return cell;
}

void JVATViewController::didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    // Deselects at once; the check state, not the selection highlight, shows what is chosen.
    table.deselectRowAtIndexPath(indexPath, true);
    chooseRow(tabOf(table), indexPath);
}

void JVATViewController::cellClicked(JVCellBase& cell) {
    // Uses the current tab's table, the only one shown; a cell not found there is ignored.
    Tab& t = currentTab();
    if (auto path = t.table->indexPathForCell(cell)) chooseRow(t, *path);
}

void JVATViewController::searchBarTextDidChange(pf::SearchBar&, const std::string& text) {
    // Typed text searches the current tab. Clearing the text restores both tabs' full tables and
    // reloads both, then shows the current tab's empty tip when it has no rows.
    if (!text.empty()) {
        serchText(text);
        return;
    }
    for (Tab* t : {&friends_, &sources_}) {
        t->shownKeys = t->allKeys;
        t->shownRows = t->all;
        t->table->reloadData();
    }
    Tab& t = currentTab();
    if (!t.shownKeys.empty()) tipView_->setHidden(true);
    else if (t.isSource) showTip("你还没有订阅任何资讯源", false);
    else showTip("你还没有好友", true);
}

void JVATViewController::searchBarSearchButtonClicked(pf::SearchBar& bar) {
    // Ends editing, then searches with the bar's text as typed, untrimmed.
    bar.resignFirstResponder();
    serchText(bar.text());
}

// ---- The strip of chosen avatars ----------------------------------------------------------------------

pf::Ref<pf::View> JVATViewController::cellViewForRect(pf::HorizontalTableView&, const pf::Rect& rect) {
    // Builds an empty strip cell: a 30-point avatar, its border over it, and an 11-point badge at
    // the avatar's lower right, at (22, 27.5). The tags let fillCell find the avatar and the badge
    // again in a reused cell.
    auto cell = pf::make<pf::View>(rect);
    cell->setBackgroundColor(pf::Color::clear());
    const pf::Rect avatarFrame(0, 4.5f, 30, 30);
    auto avatar = pf::make<pf::ImageView>(avatarFrame);
    avatar->setTag(kStripAvatarTag);
    cell->addSubview(avatar);
    auto border = pf::make<pf::ImageView>(avatarFrame);
    border->setImage(themeManager().themedImageNamed("user_borderTimeline"));
    cell->addSubview(border);
    auto badge = pf::make<pf::ImageView>(pf::Rect(avatarFrame.minX() + 22, avatarFrame.minY() + 23, 11, 11));
    badge->setTag(kStripBadgeTag);
    cell->addSubview(badge);
    return cell;
}

void JVATViewController::fillCell(pf::HorizontalTableView&, pf::View& cell, int index) {
    // An index outside selectResults_ leaves the cell as it is.
    if (index < 0 || size_t(index) >= selectResults_.size()) return;
    const auto& o = selectResults_[size_t(index)];
    auto avatar = pf::cast<pf::ImageView>(cell.viewWithTag(kStripAvatarTag));
    if (avatar) {
        if (o->avatarStr().empty()) avatar->setImage(themeManager().themedImageNamed("user_avatar_default_60"));
        else JVAvatar::setUserAvatar(avatar, o->avatarStr());
    }
    // The badge is cleared for non-VIP entries, so a reused cell never keeps an earlier entry's
    // badge.
    if (auto badge = pf::cast<pf::ImageView>(cell.viewWithTag(kStripBadgeTag)))
        badge->setImage(o->isVip() ? themeManager().themedImageNamed("home_iconV") : nullptr);
}

void JVATViewController::didSelectCell(pf::HorizontalTableView& strip, pf::View&, pf::View*, int index) {
    if (index < 0 || size_t(index) >= selectResults_.size()) return;
    // Copies the object before erasing it, since cancelSelectObject needs it to uncheck its row;
    // then the list, the finish button and the strip are updated.
    const auto object = selectResults_[size_t(index)];
    cancelSelectObject(object, false);
    selectResults_.erase(selectResults_.begin() + index);
    updateFinishButton();
    strip.deleteCellAtIndex(index);
}

// ---- What the tests look at ---------------------------------------------------------------------------

std::vector<std::string> JVATViewController::shownNames(bool sources, const std::string& key) const {
    // For tests: the names shown under a shown key; kRecentIndexKey reads the recent section.
    std::vector<std::string> out;
    const Tab& t = tab(sources);
    for (const auto& row : rowsOf(t, t.shownRows, key))
        if (auto e = entityOf(row)) out.push_back(e->name);
    return out;
}
