/*
 * Implements the topic and subject picker. viewDidLoad builds a search bar over a table and loads
 * the full name table once into allArray_. Each text change runs searchText, which filters from
 * that full list into resultArray_, and the table callbacks read rows from resultArray_ by index.
 * Tapping a row, or pressing return in the field, sends the wrapped name to the delegate through
 * insertSpecialStr. Either path then calls backPressed, which dismisses the screen only once,
 * after a short delay.
 */
#include "compose/screens/JVSpecialStrFilterViewController.h"

#include "compose/input/RequestTipDataManager.h"
#include "compose/screens/WritePopTableviewCell.h"
#include "model/HanziAndPinYinModel.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Text.h"
#include "pf/graphics/AttributedString.h"
#include "ui/ImageHelpers.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"
#include "ui/UINavigationItemJV.h"
#include "ui/ZVNavigationBarDecorator.h"

namespace {

// An entry that is not a HanziAndPinYinModel gives an empty name rather than failing, so such a
// row shows no text.
std::string hanziOf(const pf::Value& v) {
    auto m = v.as<HanziAndPinYinModel>();
    return m ? m->originHanzi() : std::string();
}

}  // namespace

// Only "isTopic" and "delegate" are read. A delegate object that is not a SpecialStrFilterDelegate
// is ignored, and the earlier one is kept. isTopic_ has to be set before viewDidLoad, which reads
// it for the title, placeholder and table choice.
void JVSpecialStrFilterViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    const pf::Value p(parameters);
    isTopic_ = p["isTopic"].boolValue();
    if (auto d = std::dynamic_pointer_cast<SpecialStrFilterDelegate>(p["delegate"].asObject())) delegate_ = d;
}

// Each entry is checked against its hanzi, then its jianPin, then its pinYin, with both sides
// lower-cased. The first hit adds the entry once, so the result has no duplicates. For example,
// typing "AB" becomes "ab" and keeps an entry whose jianPin is "xaby". Values that are not models
// are dropped, except when the text is empty, where `all` is returned unchanged.
pf::Array JVSpecialStrFilterViewController::filter(const pf::Array& all, const std::string& text) {
    if (text.empty()) return all;
    const std::string needle = pf::text::toLower(text);
    pf::Array out;
    for (const auto& v : all) {
        auto m = v.as<HanziAndPinYinModel>();
        if (!m) continue;
        if (pf::text::toLower(m->originHanzi()).find(needle) != std::string::npos ||
            pf::text::toLower(m->jianPin()).find(needle) != std::string::npos ||
            pf::text::toLower(m->pinYin()).find(needle) != std::string::npos)
            out.push_back(v);
    }
    return out;
}

// The trailing space is part of what gets inserted into the write screen's text.
std::string JVSpecialStrFilterViewController::wrapped(const std::string& name, bool topic) {
    return topic ? "#" + name + "# " : "*" + name + "* ";
}

// ---- Layout -------------------------------------------------------------------------------------------

void JVSpecialStrFilterViewController::viewDidLoad() {
    ZVViewController::viewDidLoad();
    auto me = self<JVSpecialStrFilterViewController>();
    auto& theme = themeManager();
    // Width and height are read once at load. The 44-high bar and the table below it are laid out
    // from these values and never again.
    const float W = view()->bounds().size.width, H = view()->bounds().size.height;
    view()->setBackgroundColor(theme.getColorDicWithKey("kPublicMainBgColor"));
    if (auto nav = navigationController()) ZVNavigationBarDecorator::decorateNavigationController(nav);
    JV::setCloseButtonWithTarget(*navigationItem(), pf::Action(me, &JVSpecialStrFilterViewController::backPressed));
    JV::setCustomTitle(*navigationItem(), isTopic_ ? "#" : "*");

    auto bar = pf::make<pf::View>(pf::Rect(0, 0, W, 44));
    bar->setBackgroundColor(pf::Color::white(0.93f));
    // The field stops 40 points short of the right side, leaving room for the clear button at W -
    // 46.
    searchTextField_ = pf::make<pf::TextField>(pf::Rect(10, 7, W - 20 - 40, 30));
    searchTextField_->setBackgroundColor(pf::Color::white());
    searchTextField_->setPlaceholder(isTopic_ ? "输入你想要#(关联)的话题" : "输入你想要*(关联)的主题");
    searchTextField_->setReturnKeyType(pf::ReturnKeyType::Done);
    searchTextField_->setDelegate(std::static_pointer_cast<pf::TextFieldDelegate>(me));
    bar->addSubview(searchTextField_);
    clearBtn_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    clearBtn_->setFrame(pf::Rect(W - 46, 7, 40, 30));
    clearBtn_->setTitle("清除", pf::Control::StateNormal);
    clearBtn_->setTitleColor(theme.getColorDicWithKey("kThemeInputTextColor"), pf::Control::StateNormal);
    clearBtn_->titleLabel()->setFont(pf::Font::systemFont(13));
    clearBtn_->addTarget(pf::Action(me, &JVSpecialStrFilterViewController::clearSearchText),
                         pf::Control::TouchUpInside);
    // The button stays hidden while the field is empty; searchText and clearSearchText keep it in
    // step with the text.
    clearBtn_->setHidden(true);
    bar->addSubview(clearBtn_);
    view()->addSubview(bar);

    aTableView_ = pf::make<pf::TableView>(pf::Rect(0, 44, W, H - 44));
    aTableView_->setBackgroundColor(pf::Color::clear());
    aTableView_->setDataSource(std::static_pointer_cast<pf::TableViewDataSource>(me));
    aTableView_->setDelegate(std::static_pointer_cast<pf::TableViewDelegate>(me));
    view()->addSubview(aTableView_);

    // Table 0 is read for topics and table 3 otherwise. A missing table gives an empty list, so
    // the screen shows no rows and searchText skips filtering.
    allArray_ = RequestTipDataManager::sharedInstance()->getPinYinTable(isTopic_ ? 0 : 3).value_or(pf::Array());
    resultArray_ = allArray_;
    aTableView_->reloadData();
    // The observer is tied to the screen's lifetime. Every text-change notification it receives
    // reruns the search.
    lifetime().observe(pf::TextField::TextDidChangeNotification, {}, [this](const pf::Notification&) { searchText(); });
}

// ---- Actions ------------------------------------------------------------------------------------------

void JVSpecialStrFilterViewController::searchText() {
    // Filtering always starts from the full list, not the last result, so deleting characters
    // widens the list again.
    const std::string& text = searchTextField_->text();
    clearBtn_->setHidden(text.empty());
    if (text.empty()) resultArray_ = allArray_;
    else if (!allArray_.empty()) resultArray_ = filter(allArray_, text);
    aTableView_->reloadData();
}

// Confirming inserts the raw typed text, not a list entry, so a name missing from the table can
// still be inserted. An empty field inserts nothing and just closes the screen.
void JVSpecialStrFilterViewController::searchResult() {
    searchTextField_->resignFirstResponder();
    const std::string text = searchTextField_->text();
    if (!text.empty())
        if (auto d = delegate_.lock()) d->insertSpecialStr(wrapped(text, isTopic_));
    backPressed();
}

void JVSpecialStrFilterViewController::clearSearchText() {
    // With nothing to clear, this returns early and skips a needless reload.
    if (searchTextField_->text().empty()) return;
    searchTextField_->setText("");
    clearBtn_->setHidden(true);
    // searchText is called directly so the full list comes back at once.
    searchText();
}

void JVSpecialStrFilterViewController::backPressed() {
    // closing_ makes closing happen only once. Without it, a row tap followed quickly by a return
    // would schedule two dismissals.
    if (closing_) return;
    closing_ = true;
    searchTextField_->resignFirstResponder();
    // The dismissal waits 0.3 s after the keyboard is resigned. lifetime() ties the delayed block
    // to this screen.
    lifetime().performAfterDelay(0.3, [this] { dismissViewController(true); });
}

bool JVSpecialStrFilterViewController::textFieldShouldReturn(pf::TextField&) {
    searchResult();
    // searchResult has already inserted the text and started closing; returning false tells the
    // field not to process the return any further.
    return false;
}

// ---- Table callbacks ----------------------------------------------------------------------------------

int32_t JVSpecialStrFilterViewController::numberOfRowsInSection(pf::TableView&, int32_t) {
    return int32_t(resultArray_.size());
}

float JVSpecialStrFilterViewController::heightForRowAtIndexPath(pf::TableView&, pf::IndexPath) {
    return WritePopTableviewCell::kHeight;
}

pf::Ref<pf::TableViewCell> JVSpecialStrFilterViewController::cellForRowAtIndexPath(pf::TableView& table,
                                                                                   pf::IndexPath indexPath) {
    // Cells are reused. A new cell gets configView once; a reused cell keeps its views, and only
    // its contents are reset below.
    auto cell =
        std::dynamic_pointer_cast<WritePopTableviewCell>(table.dequeueReusableCell(WritePopTableviewCell::kIdentifier));
    if (!cell) {
        cell = pf::make<WritePopTableviewCell>();
        cell->configView();
    }
    auto& theme = themeManager();
    // Topic rows have no icon. Subject rows look up an avatar URL by name and fall back to a
    // default image, so a reused cell never keeps the previous row's icon.
    cell->setHasIcon(!isTopic_);
    const std::string name = hanziOf(resultArray_[size_t(indexPath.row)]);
    if (!isTopic_) {
        auto icons = RequestTipDataManager::sharedInstance()->getSubjectNameToUrlDic().value_or(pf::Dictionary());
        const std::string url = pf::Value(icons)[name].stringValue();
        if (!url.empty()) JVAvatar::setSubjectAvatar(cell->subjectIcon(), url);
        else cell->subjectIcon()->setImage(CustomDir::imageWithFileName("theme_avatar_default"));
    }
    const pf::Font font = theme.getFontWithIdentifier("kThemeInputThinkTextSize");
    pf::AttributedString text(name, {.font = font, .color = theme.getColorDicWithKey("kThemeInputThinkTextColor")});
    // The typed text is searched for only in the hanzi name, so a row that matched by pinyin alone
    // gets no highlight.
    const std::string typed = searchTextField_->text();
    if (!typed.empty()) {
        const pf::Range at = pf::text::rangeOf(name, typed);
        if (at.found()) text.setColor(at, theme.getColorDicWithKey("kThemeInputTextColor"));
    }
    cell->label()->setAttributedText(text);
    cell->label()->setOnlyCatchTouchesOnLinks(true);
    cell->adjustLocation();
    return cell;
}

void JVSpecialStrFilterViewController::didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    // This inserts the row's hanzi name, not the typed text.
    if (auto d = delegate_.lock()) d->insertSpecialStr(wrapped(hanziOf(resultArray_[size_t(indexPath.row)]), isTopic_));
    backPressed();
}

void JVSpecialStrFilterViewController::scrollViewDidScroll(pf::ScrollView&) {
    // Scrolling the list hides the keyboard.
    if (searchTextField_) searchTextField_->resignFirstResponder();
}
