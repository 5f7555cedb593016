/*
 * Shows one subject: a table whose first section holds a rebuilt header picture and whose second,
 * present only when the subject has sources, holds a single tall row wrapping a source list.
 * Loading goes through requestSubject to dataReturn, which stores subject_, drops the loading view
 * and redraws; "subscribe all" goes through subscribeAll to actionReturn, which marks the returned
 * sources, posts one notification each and reloads the subject. Subscription changes from
 * elsewhere arrive in sourceSubscribed, which tells this page's own rows apart by their owner, the
 * sourceListOwner_ container made once in loadView.
 */
#include "people/screens/sources/JVSubjectViewController.h"

#include <algorithm>
#include <cmath>

#include "Quantaflow/JovaStatManager.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/DataEngine.h"
#include "model/ModelNotifications.h"
#include "model/Source.h"
#include "people/screens/users/PeopleViews.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/Screen.h"
#include "ui/ImageHelpers.h"
#include "ui/JVUI.h"
#include "ui/RemoteImage.h"
#include "ui/ThemeManager.h"
#include "ui/UINavigationItemJV.h"

namespace {

pf::Size screenSize() { return pf::Screen::main().bounds().size; }

}  // namespace

// ---- Layout -------------------------------------------------------------------------------------------

JVSubjectViewController::JVSubjectViewController() = default;

JVSubjectViewController::~JVSubjectViewController() = default;

void JVSubjectViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    pf::Value p(parameters);
    subjectId_ = p["subjectId"].stringValue();
    subjectName_ = p["subjectName"].stringValue();
    navTitle_ = p["navTitle"].stringValue();
}

void JVSubjectViewController::loadView() {
    JVRichViewController::loadView();
    JV::setCustomTitle(*navigationItem(), "主题");
    const auto screen = screenSize();
    // The table fills the screen height less 64 points; it is sized once here and not relaid out
    // later.
    const pf::Rect frame(0, 0, screen.width, screen.height - 20 - 44);
    tableView_ = pf::make<pf::TableView>(frame, pf::TableView::Style::Plain);
    tableView_->setBackgroundView(JVUI::textureBackgroundView(frame));
    tableView_->setSeparatorStyle(pf::TableView::SeparatorStyle::None);
    auto me = self<JVSubjectViewController>();
    tableView_->setDataSource(std::static_pointer_cast<pf::TableViewDataSource>(me));
    tableView_->setDelegate(std::static_pointer_cast<pf::TableViewDelegate>(me));
    // Made once and kept for the page's whole life, so the owner every row reports stays the same
    // object across rebuilds of the source list; its height is set when the list row is built.
    sourceListOwner_ = pf::make<pf::View>(pf::Rect(0, 0, screen.width, 0));
}

void JVSubjectViewController::viewDidLoad() {
    JVRichViewController::viewDidLoad();
    // The back button is only added when the page sits in a navigation stack.
    if (navigationController())
        JV::setBackButtonWithTarget(*navigationItem(), pf::Action(self<JVSubjectViewController>(),
                                                                  &JVSubjectViewController::backButtonPressed));
    view()->addSubview(tableView_);
    // The loading view is shown before the request so that dataReturn can either fail it or remove
    // it.
    showLoading();
    // A route title replaces the default title set in loadView.
    if (!navTitle_.empty()) JV::setCustomTitle(*navigationItem(), navTitle_);
    requestSubject();
    // The observation is bound to the page's lifetime, so it ends with the page.
    lifetime().observe(pf::Action(self<JVSubjectViewController>(), &JVSubjectViewController::sourceSubscribed),
                       kNotificationSourceSubsStateChange);
}

// Builds a new header every call and replaces adScrollView_; it runs from dataReturn and again
// from each build of the first section's cell, and with no subject it still draws an empty picture
// with a heat of 0.
void JVSubjectViewController::reloadHeader() {
    const float W = screenSize().width;
    auto& theme = themeManager();
    auto picture = pf::make<pf::ImageView>(pf::Rect(0, 0, W, kHeaderHeight));
    picture->setContentMode(pf::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    picture->setBackgroundColor(pf::Color::rgb(0x4A, 0x5A, 0x6E));
    if (subject_) RemoteImage::setSizedImageWithUrl(picture, subject_->headImageUrl(), {320, 0});
    auto mask = pf::make<pf::ImageView>(picture->bounds());
    mask->setImage(theme.themedImageNamed("source_filter4skin"));
    picture->addSubview(mask);
    auto title =
        PeopleViews::clearLabel(pf::Rect(110, 10, 200, 20), subject_ ? subject_->subjectName() : std::string());
    title->setTextColor(theme.getColorDicWithKey("kSubThemePicTitleColor"));
    title->setFont(theme.getFontWithIdentifier("kSubThemePicTitleSize"));
    auto heat = PeopleViews::clearLabel(pf::Rect(110, 30, 150, 20),
                                        pf::format("热度: %d", subject_ ? subject_->subscribeCount() : 0));
    heat->setTextColor(theme.getColorDicWithKey("kSubThemePicHeatColor"));
    heat->setFont(theme.getFontWithIdentifier("kSubThemePicHeatSize"));
    // Up to three lines, begun under the heat's words (the font's tall lines would run the first
    // into them from y 40), inside the picture; a longer text ends in "…".
    const pf::Font summaryFont = theme.getFontWithIdentifier("kSubThemePicSummarySize");
    // Example: a line height of 15.5 gives a line of 16, so the label is min(48, 106 - 48 = 58) =
    // 48 tall; a line height of 21 would give 63, capped at 58 to stay inside the picture.
    const float descTop = 48, line = std::ceil(summaryFont.lineHeight());
    auto desc = PeopleViews::clearLabel(pf::Rect(110, descTop, 200, std::min(3 * line, kHeaderHeight - descTop)),
                                        subject_ ? subject_->subjectDesc() : std::string());
    desc->setNumberOfLines(3);
    desc->setLineBreakMode(pf::LineBreakMode::TruncateTail);
    desc->setTextColor(theme.getColorDicWithKey("kSubThemePicSummaryColor"));
    desc->setFont(summaryFont);
    // The texts are dark: a light plate under them keeps them readable over any picture.
    auto plate = pf::make<pf::ImageView>(pf::Rect(104, 4, W - 110, kHeaderHeight - 4));
    plate->setImage(Resizable::resizableImageNamed("source_titleBg", {4, 4, 4, 4}));
    picture->addSubview(plate);
    for (const pf::Ref<pf::Label>& l : {title, heat, desc}) picture->addSubview(l);
    // The old header is taken out of whatever cell held it before the new one replaces it.
    if (adScrollView_) adScrollView_->removeFromSuperview();
    adScrollView_ = AdScrollView::initWithFrame(pf::Rect(0, 0, W, kHeaderHeight), {picture}, false, false);
}

// ---- Actions ------------------------------------------------------------------------------------------

void JVSubjectViewController::backButtonPressed() {
    // willPopToPrevious runs before the pop, while the page is still on the stack.
    willPopToPrevious();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void JVSubjectViewController::requestSubject() {
    // Only one load is in flight at a time; a retry or a reload after subscribing cancels the
    // pending one.
    if (tLoad_) dataEngine().cancelTask(tLoad_);
    // Once loaded, the subject's own id wins over the routed one; the name is sent only when there
    // is no id at all.
    const std::string id = subject_ && !subject_->subjectId().empty() ? subject_->subjectId() : subjectId_;
    tLoad_ = lifetime().add(dataEngine().requestSubjectWithId(
        id, id.empty() ? subjectName_ : std::string(),
        pf::Action(self<JVSubjectViewController>(), &JVSubjectViewController::dataReturn), {}));
}

void JVSubjectViewController::retryLoading() {
    if (auto loading = loadingBgView()) loading->startLoading();
    requestSubject();
}

// Zero when there is no subject yet or the subject has no source list; the section count, row
// height and section title all follow from this.
size_t JVSubjectViewController::sourceCount() const {
    auto sources = subject_ ? subject_->sources() : nullptr;
    return sources ? sources->size() : 0;
}

void JVSubjectViewController::sourceSubscribed(const pf::Notification& notification) {
    // The page's own rows changed the shared sources already.
    auto object = notification.object().asObject();
    // Rows built by this page post with sourceListOwner_ as their object and have already updated
    // the shared Source objects, so only the subscribe-all state is checked again.
    if (object && object == pf::Ref<pf::Object>(sourceListOwner_)) {
        isAllSubscribed();
        return;
    }
    const pf::Value info(notification.userInfo());
    auto changed = pf::cast<Source>(info[kKeyOfSource].asObject());
    auto sources = subject_ ? subject_->sources() : nullptr;
    // Otherwise the matching source is found by id; a status of non-zero adds one to its count and
    // zero takes one away, and the list row is reloaded when the source section is present.
    if (changed && sources) {
        for (auto& source : *sources) {
            if (source->sourceId() != changed->sourceId()) continue;
            const bool on = info[kKeyOfStatus].intValue() != 0;
            source->setIsSubscribed(!source->isSubscribed());
            source->setSubscribeCount(source->subscribeCount() + (on ? 1 : -1));
            if (tableView_->numberOfSections() > 1)
                tableView_->reloadRowsAtIndexPaths({pf::IndexPath(1, 0)}, pf::TableView::RowAnimation::None);
            break;
        }
    }
    isAllSubscribed();
}

bool JVSubjectViewController::isAllSubscribed() {
    navigationItem()->setRightBarButtonItem(nullptr);
    auto sources = subject_ ? subject_->sources() : nullptr;
    // With no sources, everything counts as subscribed, so subscribeAll then does nothing.
    if (!sources) return true;
    return std::all_of(sources->begin(), sources->end(), [](const pf::Ref<Source>& s) { return s->isSubscribed(); });
}

void JVSubjectViewController::subscribeAll() {
    // A progress HUD with this page as its delegate lets the user cancel, which ends in
    // hudWasCanceled.
    if (isAllSubscribed() || !subject_) return;
    auto me = self<JVSubjectViewController>();
    ZVSimpleHUD::showProgressWithMessage("正在订阅...", std::static_pointer_cast<ZVSimpleHUDDelegate>(me));
    if (tAction_) dataEngine().cancelTask(tAction_);
    tAction_ = lifetime().add(dataEngine().subscribeSubjectWithId(
        subject_->subjectId(), pf::Action(me, &JVSubjectViewController::actionReturn), {}));
}

void JVSubjectViewController::hudWasCanceled(const pf::Value&) {
    // Cancelling the HUD drops the pending subscribe-all task, so actionReturn is not expected for
    // it.
    if (tAction_) dataEngine().cancelTask(tAction_);
    tAction_ = nullptr;
}

// ---- Results ------------------------------------------------------------------------------------------

void JVSubjectViewController::dataReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    tLoad_ = nullptr;
    // Anything but a successful result carrying a Subject counts as a failure; nothing is shown
    // when the loading view is already gone.
    auto subject = result->isSuccess() ? pf::cast<Subject>(result->data().asObject()) : nullptr;
    if (!subject) {
        if (!loadingBgView()) return;
        // Error code 1001 gets its own message; every other error goes through the loading view's
        // generic failure text.
        if (result->error() && result->error()->code() == 1001)
            loadingBgView()->failLoadingWithErrorDescription("该游戏主题不存在");
        else loadingBgView()->failLoading(result->error(), "获取主题");
        return;
    }
    subject_ = subject;
    JovaStatManager::sharedInstance().logSubjectView(subject_->subjectId(), subject_->subjectName());
    if (auto loading = loadingBgView()) {
        loading->stopLoading();
        loading->removeFromSuperview();
    }
    // The header is built before reloadData so the first section has a fresh one to place.
    isAllSubscribed();
    reloadHeader();
    tableView_->reloadData();
}

void JVSubjectViewController::actionReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    tAction_ = nullptr;
    if (!result->isSuccess()) return ZVSimpleHUD::showError(result->error(), "订阅全部失败, 请稍后再试");
    ZVSimpleHUD::hideAnimated(true);
    const pf::Value data = result->data();
    // A successful reply is expected to be a dictionary with a "sourceIds" array; without it
    // nothing changes past hiding the HUD.
    const pf::Array* ids = data.isDictionary() ? data["sourceIds"].asArray() : nullptr;
    auto sources = subject_->sources();
    if (!ids || !sources) return;
    for (const auto& id : *ids) {
        for (auto& source : *sources) {
            if (source->sourceId() != id.stringValue()) continue;
            // Sources already subscribed are skipped, so each newly subscribed source gets exactly
            // one notification and one stat entry.
            if (!source->isSubscribed()) {
                source->setIsSubscribed(true);
                pf::NotificationCenter::defaultCenter().post(
                    kNotificationSourceSubsStateChange, pf::Value(),
                    pf::Dictionary{{kKeyOfStatus, 1}, {kKeyOfSource, pf::Value(pf::Ref<pf::Object>(source))}});
                JovaStatManager::sharedInstance().logSourceSubscribe(source->subjectId(), source->subjectName(),
                                                                     source->sourceId(), source->sourceName());
            }
            break;
        }
    }
    // The subject is requested again so counts and flags come from the server; an empty id list
    // leaves the current data as it is.
    if (!ids->empty()) requestSubject();
}

// ---- Table callbacks ----------------------------------------------------------------------------------

int32_t JVSubjectViewController::numberOfSectionsInTableView(pf::TableView&) { return sourceCount() > 0 ? 2 : 1; }

// Before the subject loads, every section is empty; afterwards each section has one row.
int32_t JVSubjectViewController::numberOfRowsInSection(pf::TableView&, int32_t) { return subject_ ? 1 : 0; }

pf::Ref<pf::TableViewCell> JVSubjectViewController::cellForRowAtIndexPath(pf::TableView& table,
                                                                          pf::IndexPath indexPath) {
    const float W = screenSize().width;
    if (indexPath.section == 0) {
        auto cell = table.dequeueReusableCell("ad_cell");
        if (!cell) {
            cell = pf::make<pf::TableViewCell>(pf::TableViewCell::Style::Value2, "ad_cell");
            cell->setSelectionStyle(pf::TableViewCell::SelectionStyle::None);
            cell->setBackgroundColor(pf::Color::clear());
        }
        // The header is rebuilt each time the cell is built, and the new one is moved into the
        // dequeued cell.
        reloadHeader();
        cell->contentView()->addSubview(adScrollView_);
        return cell;
    }
    // The whole source list lives in one row; for example, 4 sources give a row of 4 × 50 = 200
    // points. This branch is only reached when sourceCount is above zero, so subject_ and its
    // sources exist here.
    const float height = kSourceRowHeight * float(sourceCount());
    auto cell = table.dequeueReusableCell("dropdown_cell");
    if (!cell) {
        cell = pf::make<pf::TableViewCell>(pf::TableViewCell::Style::Default, "dropdown_cell");
        cell->setSelectionStyle(pf::TableViewCell::SelectionStyle::None);
        cell->setBackgroundColor(pf::Color::clear());
        cell->setFrame(pf::Rect(0, 0, W, height));
    } else {
        // A reused cell is emptied first so an old list does not remain under the new one.
        for (const auto& v : cell->contentView()->subviews()) v->removeFromSuperview();
    }
    // The list goes into the page's owner container before it makes any row, so every row it
    // makes reports that container.
    for (const auto& v : sourceListOwner_->subviews()) v->removeFromSuperview();
    sourceListOwner_->setFrame(pf::Rect(0, 0, W, height));
    sourceList_ = JVSourceListView::init();
    sourceListOwner_->addSubview(sourceList_);
    sourceList_->setNavigationController(navigationController());
    sourceList_->setTableDataSource(*subject_->sources());
    // The inner list does not scroll; the outer table scrolls it with everything else.
    sourceList_->tableView()->setScrollEnabled(false);
    cell->contentView()->addSubview(sourceListOwner_);
    ZVLogInfo("cell for section 1");
    return cell;
}

float JVSubjectViewController::heightForRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) {
    return indexPath.section == 0 ? kHeaderHeight : kSourceRowHeight * float(sourceCount());
}

float JVSubjectViewController::heightForHeaderInSection(pf::TableView&, int32_t section) {
    // Only the source section has a header, with the number of sources in its title.
    return section == 0 ? 0 : kSectionHeaderHeight;
}

pf::Ref<pf::View> JVSubjectViewController::viewForHeaderInSection(pf::TableView&, int32_t section) {
    if (section == 0) return nullptr;
    return JVUI::tableHeaderOfSourceInfoWithTitle(pf::format("本主题有以下%d个资讯源", int(sourceCount())));
}
