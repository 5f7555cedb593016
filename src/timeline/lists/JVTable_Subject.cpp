/*
 * Shows a single-section list where each subject row may be followed by one drop-down row holding
 * that subject's sources. dropDownOrNotArray_ mirrors the rows one to one: "0" marks a subject row
 * and "1" a drop-down row. subjectIndexOfCellIndex turns a row into a subject index through it, so
 * every insert or delete of a table row must first update the array at the same position. At most
 * one drop-down row is open at a time. A subscription notification adjusts the counters held by
 * the subjects in the data source and redraws the table.
 */
#include "timeline/lists/JVTable_Subject.h"

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "model/ModelNotifications.h"
#include "model/Source.h"
#include "model/Subject.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Screen.h"
#include "timeline/lists/JVTableCounts.h"
#include "ui/ImageHelpers.h"
#include "ui/JVSourceListView.h"
#include "ui/JVUI.h"
#include "ui/ThemeManager.h"

namespace {
// Subjects that are null or have no source list count as zero sources, which keeps row heights and
// the "mySub/total" label defined.
size_t sourcesOf(const pf::Ref<Subject>& j) { return j && j->sources() ? j->sources()->size() : 0; }
}  // namespace

// ---- Layout -------------------------------------------------------------------------------------------

JVTable_Subject::JVTable_Subject(std::optional<pf::Rect> frame) : JVTable_Base(frame) {}

// Clearing the lifetime drops the notification observer and any pending reopen before the table
// goes away.
JVTable_Subject::~JVTable_Subject() { lifetime_.clear(); }

void JVTable_Subject::additionInitialize() {
    JVTable_Base::additionInitialize();
    // This list never shows a load-more row.
    setNeedShowLoadMoreCell(false);
    iShowActionButton_ = true;
    isShowTableViewHeader_ = true;
    type_ = 0;
    // The observer is bound to this table through the lifetime, so it lasts until the lifetime is
    // cleared.
    lifetime_.observe(pf::Action(self<JVTable_Subject>(), &JVTable_Subject::sourceSubsStateChange),
                      kNotificationSourceSubsStateChange);
}

void JVTable_Subject::setDataSource(const pf::Array& subjects) {
    // New subjects reset the mirror to one "0" per subject, closing any open drop-down. It is
    // filled before the base takes the subjects, so the row mapping is ready for them.
    dropDownOrNotArray_.assign(subjects.size(), "0");
    JVTable_Base::setDataSource(subjects);
}

pf::Ref<Subject> JVTable_Subject::subjectAt(size_t index) const {
    return pf::cast<Subject>(dataSource()[index].asObject());
}

int32_t JVTable_Subject::subjectIndexOfCellIndex(int32_t row) const {
    // Rows outside the mirror, such as the load-more row after it, give -2.
    if (row < 0 || size_t(row) >= dropDownOrNotArray_.size()) return -2;
    if (dropDownOrNotArray_[size_t(row)] == "1") return -1;
    int32_t subjects = 0;
    // Counts subject rows up to and including this one. Example: with ["0","0","1","0"], row 3
    // gives three "0" entries and so index 2, while row 2 gives -1.
    for (int32_t i = 0; i <= row; ++i) subjects += dropDownOrNotArray_[size_t(i)] == "0";
    return subjects - 1;
}

// ---- Table callbacks ----------------------------------------------------------------------------------

int32_t JVTable_Subject::numberOfRowsInSection(pf::TableView&, int32_t) {
    // No subjects means no rows at all, not even load-more.
    if (dataSource().empty()) return 0;
    return int32_t(dropDownOrNotArray_.size()) + (needShowLoadMoreCell() ? 1 : 0);
}

float JVTable_Subject::heightForHeaderInSection(pf::TableView&, int32_t) { return isShowTableViewHeader_ ? 30 : 0; }

pf::Ref<pf::View> JVTable_Subject::viewForHeaderInSection(pf::TableView&, int32_t) {
    return isShowTableViewHeader_ ? JVUI::tableHeaderWithTitle("订阅的主题") : nullptr;
}

float JVTable_Subject::heightForRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) {
    int32_t index = subjectIndexOfCellIndex(indexPath.row);
    // Subject rows and the -2 load-more row are both 52 points high.
    if (index != -1) return kSubjectRowHeight;
    // A drop-down row directly follows its subject, so row - 1 finds the subject. The height is 50
    // per source, for example 150 for three sources.
    return kSourceRowHeight * float(sourcesOf(subjectAt(size_t(subjectIndexOfCellIndex(indexPath.row - 1)))));
}

pf::Ref<pf::TableViewCell> JVTable_Subject::cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    int32_t index = subjectIndexOfCellIndex(indexPath.row);
    if (index == -2) return loadMoreCell(table);
    const float W = pf::Screen::main().bounds().size.width;
    if (index == -1) {
        // Same row-above lookup as the height, so the list built here belongs to the subject just
        // opened.
        auto subject = subjectAt(size_t(subjectIndexOfCellIndex(indexPath.row - 1)));
        auto cell = table.dequeueReusableCell("dropdown_cell");
        if (!cell) {
            cell = pf::make<pf::TableViewCell>(pf::TableViewCell::Style::Default, "dropdown_cell");
            cell->setSelectionStyle(pf::TableViewCell::SelectionStyle::None);
        }
        // A reused drop-down cell is emptied and given a fresh source list each time, so no list
        // from another subject survives.
        for (const auto& v : cell->contentView()->subviews()) v->removeFromSuperview();
        auto list = JVSourceListView::init();
        // Layout 2 is used when action buttons are turned off; otherwise the list keeps its own
        // default layout.
        if (!iShowActionButton_) list->setLayout(2);
        list->setNavigationController(pf::cast<pf::NavigationController>(navC().lock()));
        cell->contentView()->addSubview(list);
        std::vector<pf::Ref<Source>> sources;
        if (subject && subject->sources()) sources = *subject->sources();
        list->setTableDataSource(sources);
        // The cell's frame takes the list's height, which should match the per-source height given
        // above.
        cell->setFrame(pf::Rect(0, 0, W, list->frame().size.height));
        return cell;
    }
    auto subject = subjectAt(size_t(index));
    auto cell =
        std::dynamic_pointer_cast<JVSubscribeCell>(table.dequeueReusableCell(JVSubscribeCell::kSubjectReuseIdentifier));
    if (!cell) {
        cell = JVSubscribeCell::subjectCell();
        cell->setCellType(type_);
        // Cell type and navigation controller are set only for a new cell; a dequeued one keeps
        // the values from its creation.
        cell->setNavC(pf::cast<pf::NavigationController>(navC().lock()));
    }
    // A subject is shown as open when the next mirror entry is a drop-down row; the last row is
    // never open.
    bool open =
        size_t(indexPath.row + 1) < dropDownOrNotArray_.size() && dropDownOrNotArray_[size_t(indexPath.row + 1)] == "1";
    cell->setIsDropListAppear(open);
    cell->subSubjectArrow()->setImage(themeManager().themedImageNamed(open ? "sub_themeArrow" : "sub_themeArrow_Down"));
    cell->setDelegate(std::static_pointer_cast<JVSubscribeCellDelegate>(self<JVTable_Subject>()));
    cell->setSubject(subject);
    cell->cellTitle()->setText(subject->subjectName());
    cell->cellTitle()->sizeToFit();
    auto head = cell->fakeheadImageButton()->frame();
    // The transparent head button is stretched to the title's right edge, so the picture and the
    // title form one tap area.
    head.size.width = cell->cellTitle()->frame().maxX() - head.origin.x;
    cell->fakeheadImageButton()->setFrame(head);
    cell->cellSubTitle()->setText(pf::format("热度 %d", subject->subscribeCount()));
    // Shows the subject's own mySubCount over its total number of sources.
    cell->subsStatusLabel()->setText(pf::format("已订阅%d/%zu", subject->mySubCount(), sourcesOf(subject)));
    JVAvatar::setSubjectAvatar(cell->cellIconView(), subject->avatar());
    return cell;
}

void JVTable_Subject::setArrow(int32_t row, bool open) {
    // Only a cell the table currently holds for that row is updated; if there is none, the arrow
    // is set when the row is next built.
    auto cell = std::dynamic_pointer_cast<JVSubscribeCell>(tableView()->cellForRowAtIndexPath(pf::IndexPath(0, row)));
    if (!cell) return;
    cell->setIsDropListAppear(open);
    cell->subSubjectArrow()->setImage(themeManager().themedImageNamed(open ? "sub_themeArrow" : "sub_themeArrow_Down"));
}

void JVTable_Subject::didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    int32_t index = subjectIndexOfCellIndex(indexPath.row);
    // The load-more row keeps the base behaviour; a tap on a drop-down row itself does nothing.
    if (index == -2) return JVTable_Base::didSelectRowAtIndexPath(table, indexPath);
    if (index == -1) return;
    // A subject without sources never opens; this is logged as an error.
    if (sourcesOf(subjectAt(size_t(index))) == 0) return ZVLogError("下拉列表中没有数据，错了");
    const int32_t row = indexPath.row;
    bool open = size_t(row + 1) < dropDownOrNotArray_.size() && dropDownOrNotArray_[size_t(row + 1)] == "1";
    if (open) {
        setArrow(row, false);
        // Closing removes the "1" from the mirror before deleting the table row, so the row count
        // already matches when the table asks.
        dropDownOrNotArray_.erase(dropDownOrNotArray_.begin() + row + 1);
        tableView()->deleteRowsAtIndexPaths({pf::IndexPath(0, row + 1)}, pf::TableView::RowAnimation::Top);
        return;
    }
    setArrow(row, true);
    auto openAt = std::find(dropDownOrNotArray_.begin(), dropDownOrNotArray_.end(), "1");
    // If no other drop-down is open, this subject opens at once.
    if (openAt == dropDownOrNotArray_.end()) return dropDownRowAtIndexPath(indexPath);
    // Another subject's sources are open: close them at once, open these a moment later.
    const int32_t k = int32_t(openAt - dropDownOrNotArray_.begin());
    dropDownOrNotArray_.erase(openAt);
    tableView()->deleteRowsAtIndexPaths({pf::IndexPath(0, k)}, pf::TableView::RowAnimation::None);
    // The subject owning the closed drop-down is the row just above it.
    setArrow(k - 1, false);
    // Deleting the row above moves this subject up by one. Example: a drop-down open at row 2 and
    // a tap on row 4 give target 3; a tap on row 0 keeps target 0.
    const int32_t target = k < row ? row - 1 : row;
    std::weak_ptr<JVTable_Subject> weak = self<JVTable_Subject>();
    // The reopen waits 0.25 seconds and holds the table weakly, so a table destroyed meanwhile
    // reopens nothing.
    lifetime_.performAfterDelay(kReopenDelay, [weak, target] {
        if (auto me = weak.lock()) me->dropDownRowAtIndexPath(pf::IndexPath(0, target));
    });
}

void JVTable_Subject::dropDownRowAtIndexPath(pf::IndexPath indexPath) {
    const int32_t r = indexPath.row;
    // The mirror is updated first, so numberOfRowsInSection already counts the inserted row.
    dropDownOrNotArray_.insert(dropDownOrNotArray_.begin() + r + 1, "1");
    tableView()->insertRowsAtIndexPaths({pf::IndexPath(0, r + 1)}, pf::TableView::RowAnimation::Top);
    // The subject scrolls to the top so that its newly shown sources sit below it.
    tableView()->scrollToRowAtIndexPath(indexPath, pf::TableView::ScrollPosition::Top, true);
    setArrow(r, true);
}

void JVTable_Subject::cellClicked(JVSubscribeCell& cell) {
    // A tap inside the subscribe cell follows the same path as selecting its row; cells the table
    // no longer knows are ignored.
    if (auto path = tableView()->indexPathForCell(cell)) didSelectRowAtIndexPath(*tableView(), *path);
}

// ---- Actions: notifications ---------------------------------------------------------------------------

std::optional<pf::IndexPath> JVTable_Subject::rowHolding(const pf::Value& poster) const {
    // A subscribe cell of a drop-down row posts with the view that holds its source list, which
    // sits inside one of this table's rows: the source it changed is already counted. The walk
    // goes past the source list's own cells, which belong to its inner table.
    for (auto view = pf::cast<pf::View>(poster.asObject()); view; view = view->superview())
        if (auto cell = pf::cast<pf::TableViewCell>(view))
            if (auto row = tableView()->indexPathForCell(*cell)) return row;
    // Nothing on the poster's view chain belongs to this table, so the change came from elsewhere.
    return std::nullopt;
}

void JVTable_Subject::sourceSubsStateChange(const pf::Notification& n) {
    // A poster inside this table means the source object has already been changed by the cell that
    // posted.
    const std::optional<pf::IndexPath> poster = rowHolding(n.object());
    const pf::Value info(n.userInfo());
    int status = info[kKeyOfStatus].intValue();
    auto source = pf::cast<Source>(info[kKeyOfSource].asObject());
    if (!source) return;
    // Status 1 is a subscribe and counts +1; any other status counts as an unsubscribe, -1.
    const int32_t d = status == 1 ? 1 : -1;
    pf::Ref<Subject> found;
    for (size_t i = 0; i < dataSource().size(); ++i) {
        auto subject = subjectAt(i);
        if (!subject || !subject->sources()) continue;
        for (const auto& s : *subject->sources()) {
            // The break below ends only the scan of one subject's sources, so every subject that
            // contains the source is adjusted once.
            if (s->sourceId() != source->sourceId()) continue;
            // Only changes from outside this table update the source's own flag and count here.
            if (!poster) {
                s->setIsSubscribed(status == 1);
                s->setSubscribeCount(s->subscribeCount() + d);
            }
            // Both subject counters are kept at zero or above.
            subject->setMySubCount(std::max(0, subject->mySubCount() + d));
            subject->setSubscribeCount(std::max(0, subject->subscribeCount() + d));
            // subscribeCountMinus receives -d: -1 for a subscribe and +1 for an unsubscribe.
            if (auto counts = std::dynamic_pointer_cast<JVTableCounts>(delegate())) counts->subscribeCountMinus(-d);
            tableView()->reloadData();
            found = subject;
            break;
        }
    }
    // Another user's list only adjusts its counts; refreshing is for the current user's own list.
    if (!isCurrentUserData()) return;
    bool anySubscribed = false;
    if (found && found->sources())
        for (const auto& s : *found->sources()) anySubscribed |= s->isSubscribed();
    // Refreshes when the source is in no shown subject, or when the last matching subject has no
    // subscribed source left.
    if (!found || !anySubscribed) refreshDataSource();
}
