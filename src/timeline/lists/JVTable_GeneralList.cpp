/*
 * Drives a table of people and messages whose kind, set by setType, decides how rows are filled:
 * friend news (Trend), conversations, notices, and lists of users such as fans, follows,
 * recommended users and contacts. Every row is made from the registered JVTableCell_GLContract
 * class, loaded from a timeline or general nib depending on the kind; if that class cannot be
 * made, a plain subtitle row is used instead. cellForRowAtIndexPath gets or builds a row, runs the
 * fill method for the kind, sets the user's avatar and name for most kinds, and then layoutRow
 * sizes the labels against the screen width. Row heights come from one lazily made prototype row.
 * Taps open conversations, user pages or a login screen depending on the kind, swiping deletes
 * stored conversations, and for kinds that track follows a follow notification updates or inserts
 * users and reloads.
 */
#include "timeline/lists/JVTable_GeneralList.h"

#include "Quantaflow/JovaStatManager.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/RunInfo.h"
#include "model/Conversation.h"
#include "model/JVUser.h"
#include "model/ModelNotifications.h"
#include "model/Notice.h"
#include "model/PrivateMessage.h"
#include "model/Trend.h"
#include "people/JVDB_PrivateMessage.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Screen.h"
#include "timeline/lists/TimelineCellActions.h"
#include "ui/ImageHelpers.h"
#include "ui/JVRouter.h"
#include "ui/JVUI.h"
#include "ui/StringAdditions.h"
#include "ui/ThemeManager.h"

namespace {

// Rows are laid out against the main screen's width, not the table's own frame.
float screenWidth() { return pf::Screen::main().bounds().size.width; }

// A frame with zero height is replaced with a full-screen-width frame at the origin whose height
// is the screen height less 20 and 44 points. On a 320x568 screen that gives (0, 0, 320, 504). The
// given frame's origin and width are dropped. A missing frame, or one with a height, is passed on
// as it is.
std::optional<pf::Rect> defaultFrame(std::optional<pf::Rect> frame) {
    if (frame && frame->size.height == 0) {
        auto screen = pf::Screen::main().bounds().size;
        return pf::Rect(0, 0, screen.width, screen.height - 20 - 44);
    }
    return frame;
}

// Made once to measure rows: heights are the row class's answer.
JVTableCell_GLContract* measurer() {
    // The prototype is a function-local static that lasts for the whole run. If the registry has
    // no such class, or makes another type, the cast yields null and the height code falls back to
    // kRowHeight.
    static pf::Ref<pf::Object> prototype;
    if (!prototype) prototype = pf::ClassRegistry::create(JVTableCell_GLContract::kClassName);
    return dynamic_cast<JVTableCell_GLContract*>(prototype.get());
}

// Each new search starts just past the inserted text, so replacement text that contains the
// searched text is not replaced again. For example, "a\nb\n" with "\n" replaced by " " becomes "a
// b ".
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// Maps a contact's login type to a themed mark image. Any value not listed here returns nullptr,
// which layoutRow turns into no image.
const char* loginTypeMark(int32_t loginType) {
    switch (loginType) {
        case 1: return "mark_txweibo";
        case 2: return "mark_weibo";
        case 3: return "mark_renren";
        case 4: return "mark_addressbook";
        case 6: return "mark_qq";
        default: return nullptr;
    }
}

}  // namespace

// ---- Layout -------------------------------------------------------------------------------------------

JVTable_GeneralList::JVTable_GeneralList(std::optional<pf::Rect> frame) : JVTable_Base(defaultFrame(frame)) {}

// Clears the subscriptions that setType registered on lifetime_.
JVTable_GeneralList::~JVTable_GeneralList() { lifetime_.clear(); }

// The fill, layout, height and tap methods all branch on type_, so set it before rows are shown.
// Only kinds for which followsFollowChanges holds subscribe to kNotificationFollowChange.
void JVTable_GeneralList::setType(int32_t type) {
    type_ = type;
    if (followsFollowChanges(type))
        lifetime_.observe(pf::Action(self<JVTable_GeneralList>(), &JVTable_GeneralList::myFollowChanged),
                          kNotificationFollowChange);
}

void JVTable_GeneralList::setDataSource(const pf::Array& rows) {
    // Rows of the message and people lists hang under a thin separator; news and empty lists not.
    if (type_ != 0 && type_ != 10 && type_ != 11 && !rows.empty())
        tableView()->setTableHeaderView(pf::make<pf::ImageView>(themeManager().themedImageNamed("msg_seperateLine")));
    else if (rows.empty()) tableView()->setTableHeaderView(nullptr);
    // The header is settled first; the base class then stores the rows.
    JVTable_Base::setDataSource(rows);
}

pf::Ref<pf::NavigationController> JVTable_GeneralList::nav() const {
    return pf::cast<pf::NavigationController>(navC().lock());
}

// Finds the user a row stands for, whatever its model: the user itself, or the user of a
// conversation, trend or notice. A row past the end, or a model of any other type, gives null.
pf::Ref<JVUser> JVTable_GeneralList::userOfRow(size_t row) const {
    if (row >= dataSource().size()) return nullptr;
    const auto object = dataSource()[row].asObject();
    if (auto user = pf::cast<JVUser>(object)) return user;
    if (auto c = pf::cast<Conversation>(object)) return c->user();
    if (auto t = pf::cast<Trend>(object)) return t->user();
    if (auto n = pf::cast<Notice>(object)) return n->user();
    return nullptr;
}

// A dequeued row is reused as it is. Only a freshly made row gets its nib (the timeline nib for
// type 0, the general one otherwise), the box background on type 0, the navigation controller, no
// selection style and its cell type. The delegate is set again on every call. Returns null if the
// registry cannot make a JVTableCell_GLContract.
pf::Ref<JVCellBase> JVTable_GeneralList::reusedCellFrom(pf::TableView& table, const std::string& reuseId) {
    auto cell = std::dynamic_pointer_cast<JVCellBase>(table.dequeueReusableCell(reuseId));
    if (!cell) {
        cell = pf::cast<JVCellBase>(pf::ClassRegistry::create(JVTableCell_GLContract::kClassName));
        auto row = std::dynamic_pointer_cast<JVTableCell_GLContract>(cell);
        if (!row) return nullptr;
        row->loadNib(type_ == 0 ? JVTableCell_GLContract::kTimelineNib : JVTableCell_GLContract::kGeneralListNib,
                     reuseId);
        if (type_ == 0 && row->cellBgImageView())
            row->cellBgImageView()->setImage(Resizable::resizableImageNamed("timeline_box", {15, 15, 15, 15}));
        cell->setNavC(navC());
        cell->setSelectionStyle(pf::TableViewCell::SelectionStyle::None);
        row->setCellType(type_);
    }
    cell->setDelegate(std::static_pointer_cast<JVTableCellDelegate>(self<JVTable_GeneralList>()));
    return cell;
}

// ---- Table callbacks: rows ----------------------------------------------------------------------------

pf::Ref<pf::TableViewCell> JVTable_GeneralList::cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    // Rows past the end of the data source show the load-more row, so the table can report one
    // more row than there are models.
    const size_t row = size_t(indexPath.row);
    if (row >= dataSource().size()) return loadMoreCell(table);
    auto base = reusedCellFrom(table, type_ == 0 ? kTimelineReuseId : kGeneralListReuseId);
    auto cell = std::dynamic_pointer_cast<JVTableCell_GLContract>(base);
    // When the row class cannot be made, the plain subtitle row is used instead of a filled row.
    if (!cell) return plainRow(table, row);
    switch (type_) {
        case FriendNews: fillFriendNews(*cell, row); break;
        case Conversations: fillConversation(*cell, row); break;
        case Notices: fillNotice(*cell, row); break;
        case Fans:
        case Follows:
        case RecommendedUsers:
        case Contacts: fillUser(*cell, *base, row); break;
        default: break;
    }
    // Every row but news and notices shows its user (the conversation's peer) at the head.
    if (type_ != 0 && type_ != 2 && type_ != 10 && type_ != 11) {
        if (auto user = userOfRow(row)) {
            JVAvatar::setUserAvatar(cell->headImageView(), user->avatar());
            cell->setUserAttr(user->userAttr());
            // For contacts with an empty nickname this step is skipped, so the name keeps the
            // foreign nickname that fillUser put there.
            if (cell->nameLabel() && !(type_ == Contacts && user->nickname().empty()))
                cell->nameLabel()->setText(user->nickname());
        }
    }
    // Layout runs after filling because it sizes the labels to their new text.
    layoutRow(*cell, row);
    return base;
}

void JVTable_GeneralList::fillFriendNews(JVTableCell_GLContract& cell, size_t row) {
    auto trend = pf::cast<Trend>(dataSource()[row].asObject());
    if (!trend) return;
    auto user = trend->user();
    if (cell.newsLabel())
        cell.newsLabel()->setTextColor(themeManager().getColorDicWithKey("kMeNotificationMainTextColor"));
    cell.setUserAttr(user ? user->userAttr() : 0);
    // A run of news of one user shows the avatar once, on its first row.
    auto previous = row > 0 ? pf::cast<Trend>(dataSource()[row - 1].asObject()) : nullptr;
    // The avatar is hidden only when both trends have users with equal ids. The first row, and any
    // trend without a user, always shows an avatar.
    bool sameUser = previous && previous->user() && user && previous->user()->userId() == user->userId();
    if (sameUser) {
        // Both images are cleared on purpose, because a reused row would otherwise keep the
        // previous user's avatar and badge.
        if (cell.headImageView()) cell.headImageView()->setImage(nullptr);
        if (cell.verifyIcon()) cell.verifyIcon()->setImage(nullptr);
    } else {
        JVAvatar::setUserAvatar(cell.headImageView(), user ? user->avatar() : std::string());
    }
    // Returns the height the text needs; the text view, the date label and the marker are all
    // placed from it. For h = 40 and a text view at y = 10, the view becomes 45 tall and the date
    // sits at y = 50.
    float h = cell.setMultiLineNewsContent(trend->content(), user ? user->nickname() : std::string(), 245);
    if (auto text = cell.multiLineTextView()) {
        auto f = text->frame();
        f.size.height = h + 5;
        text->setFrame(f);
        if (auto sub = cell.subLabel()) {
            sub->setText(Additions::formatedDateString(trend->createTime()));
            auto s = sub->frame();
            s.origin.y = f.origin.y + h;
            sub->setFrame(s);
        }
    }
    if (auto marker = cell.timeline_line()) {
        auto m = marker->frame();
        // The last row gets an 8x8 dot at x = 21 only while loadMoreState() is 3. Every other row
        // gets a 2-point line at x = 24 that is h - 5 tall, never below zero.
        if (row + 1 == dataSource().size() && loadMoreState() == 3) {
            marker->setImage(themeManager().themedImageNamed("timeline_dot"));
            marker->setFrame(pf::Rect(21, m.origin.y, 8, 8));
        } else {
            marker->setImage(themeManager().themedImageNamed("timeline_line"));
            marker->setFrame(pf::Rect(24, m.origin.y, 2, std::max(0.0f, h - 5)));
        }
    }
}

void JVTable_GeneralList::fillConversation(JVTableCell_GLContract& cell, size_t row) {
    auto conversation = pf::cast<Conversation>(dataSource()[row].asObject());
    if (!conversation) return;
    if (auto news = cell.newsLabel()) {
        news->setTextColor(themeManager().getColorDicWithKey("kMePMNumberColor"));
        news->setFont(themeManager().getFontWithIdentifier("kMePMNumberSize"));
        // Three unread messages show as "(3)"; a count of zero or less clears the label.
        news->setText(conversation->unreadCount() >= 1 ? pf::format("(%d)", conversation->unreadCount())
                                                       : std::string());
    }
    auto message = conversation->message();
    std::string preview;
    if (message) {
        auto me = runInfo().user();
        // The signed-in user's own messages get a prefix. Types 3 and 2 show a bracketed tag
        // instead of the message text.
        if (me && message->userId() == me->userId()) preview = "我: ";
        if (message->type() == 3) preview += "[音频]";
        else if (message->type() == 2) preview += "[图片]";
        else preview += message->text();
    }
    if (cell.subLabel()) cell.subLabel()->setText(preview);
    if (auto time = cell.timeLabel(); time && message) {
        // A server creation time of 0 falls back to the locally recorded time.
        int64_t at = message->createTime() != 0 ? message->createTime() : message->createTimeLocal();
        time->setText(Additions::formatedDateString(at));
        time->sizeToFit();
        auto f = time->frame();
        // The label is right-aligned 10 points from the screen edge: a 40-point-wide label on a
        // 320-point screen goes to x = 270.
        f.origin.x = screenWidth() - 10 - f.size.width;
        time->setFrame(f);
    }
}

void JVTable_GeneralList::fillNotice(JVTableCell_GLContract& cell, size_t row) {
    auto notice = pf::cast<Notice>(dataSource()[row].asObject());
    if (!notice) return;
    auto user = notice->user();
    if (cell.newsLabel())
        cell.newsLabel()->setTextColor(themeManager().getColorDicWithKey("kMeNotificationMainTextColor"));
    // Unlike friend news, notices never hide repeated avatars, and the text view takes exactly h,
    // with the date placed at its bottom edge.
    JVAvatar::setUserAvatarOfNotice(cell.headImageView(), user ? user->avatar() : std::string());
    float h = cell.setMultiLineNewsContent(notice->content(), user ? user->nickname() : std::string(), 260);
    if (auto text = cell.multiLineTextView()) {
        auto f = text->frame();
        f.size.height = h;
        text->setFrame(f);
        if (auto sub = cell.subLabel()) {
            sub->setText(Additions::formatedDateString(notice->createTime()));
            auto s = sub->frame();
            s.origin.y = f.maxY();
            sub->setFrame(s);
        }
    }
}

void JVTable_GeneralList::fillUser(JVTableCell_GLContract& cell, JVCellBase& base, size_t row) {
    auto user = pf::cast<JVUser>(dataSource()[row].asObject());
    if (!user) return;
    JVAvatar::setUserAvatar(cell.headImageView(), user->avatar());
    if (auto name = cell.nameLabel())
        name->setText(type_ == Contacts && user->nickname().empty() ? user->foreignNickname() : user->nickname());
    std::string second = type_ == Contacts ? user->foreignNickname() : replaceAll(user->signature(), "\n", " ");
    if (type_ == RecommendedUsers) {
        if (auto recommend = cell.recommandLabel()) recommend->setText(user->reason());
        if (!user->reason().empty()) {
            second = user->reason();
            if (auto recommend = cell.recommandLabel()) recommend->setText(replaceAll(user->signature(), "\n", " "));
        } else if (auto recommend = cell.recommandLabel()) {
            recommend->setText("");
        }
    }
    if (cell.subLabel()) cell.subLabel()->setText(second);
    cell.setUserAttr(user->userAttr());
    base.setCellEntity(user);
    // The action button shows state 1 for a user already followed and 0 otherwise; the user is
    // also stored as the row's entity.
    cell.setActionBtnState(user->follow() ? 1 : 0);
}

void JVTable_GeneralList::layoutRow(JVTableCell_GLContract& cell, size_t row) {
    const float W = screenWidth();
    auto button = cell.actionButton();
    // L is the right limit for the text. With the action button on screen it is W - 10 - button
    // width - 5: for W = 320 and a 60-point button, L = 245. Without the button it is W - 10.
    const float L = button && button->superview() ? W - 10 - button->frame().size.width - 5 : W - 10;
    auto name = cell.nameLabel();
    // Without a name label the method stops here, and the other labels and the mark are not laid
    // out either.
    if (!name) return;
    name->sizeToFit();
    auto n = name->frame();
    // Contacts reserve 18 points after the name for the login mark, which is placed 6 points past
    // the name's right edge.
    n.size.width = std::min(n.size.width, L - n.origin.x - (type_ == Contacts ? 18 : 0));
    name->setFrame(n);
    if (auto news = cell.newsLabel()) {
        news->sizeToFit();
        auto f = news->frame();
        // The news label starts 5 points right of the name and runs to 20 points short of the
        // screen's width.
        news->setFrame(pf::Rect(n.maxX() + 5, n.origin.y, W - 20 - n.maxX(), f.size.height));
    }
    if (auto sub = cell.subLabel()) {
        auto s = sub->frame();
        s.size.width = L - s.origin.x;
        sub->setFrame(s);
    }
    if (auto mark = cell.typeImageView()) {
        // The mark is hidden for every kind except contacts.
        mark->setHidden(type_ != Contacts);
        if (type_ == Contacts) {
            auto user = userOfRow(row);
            const char* image = user ? loginTypeMark(user->loginType()) : nullptr;
            mark->setImage(image ? themeManager().themedImageNamed(image) : nullptr);
            mark->setFrame(pf::Rect(n.maxX() + 6, 9, 18, 18));
        }
    }
}

pf::Ref<pf::TableViewCell> JVTable_GeneralList::plainRow(pf::TableView& table, size_t row) {
    // The people subsystem has not registered its row: the name and the second line alone.
    auto cell = table.dequeueReusableCell("plainPeople");
    if (!cell) cell = pf::make<pf::TableViewCell>(pf::TableViewCell::Style::Subtitle, "plainPeople");
    // The second line is chosen by the model's type: trend or notice content, the conversation's
    // last message text, or else the user's signature.
    const auto object = dataSource()[row].asObject();
    auto user = userOfRow(row);
    cell->textLabel()->setText(user ? user->nickname() : std::string());
    std::string second;
    if (auto t = pf::cast<Trend>(object)) second = t->content();
    else if (auto n = pf::cast<Notice>(object)) second = n->content();
    else if (auto c = pf::cast<Conversation>(object); c && c->message()) second = c->message()->text();
    else if (user) second = user->signature();
    if (cell->detailTextLabel()) cell->detailTextLabel()->setText(second);
    return cell;
}

float JVTable_GeneralList::heightForRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) {
    const size_t row = size_t(indexPath.row);
    // The load-more row past the end uses kRowHeight. Recommended users have a fixed height,
    // notices and friend news are measured by the prototype row, and every other kind uses
    // kRowHeight.
    if (row >= dataSource().size()) return kRowHeight;
    if (type_ == RecommendedUsers) return kRecommendedRowHeight;
    auto m = measurer();
    if (type_ == Notices) return m ? m->cellHeightOfNotice(pf::cast<Notice>(dataSource()[row].asObject())) : kRowHeight;
    if (type_ == FriendNews)
        return m ? m->cellHeightOfFriendNews(pf::cast<Trend>(dataSource()[row].asObject())) : kRowHeight;
    return kRowHeight;
}

// ---- Actions: taps ------------------------------------------------------------------------------------

void JVTable_GeneralList::didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    const size_t row = size_t(indexPath.row);
    // A tap on the load-more row is passed to the base class. Among data rows, only conversations
    // react to a tap, by opening the conversation with the row's user.
    if (row >= dataSource().size()) return JVTable_Base::didSelectRowAtIndexPath(table, indexPath);
    if (type_ != Conversations) return;
    if (auto user = userOfRow(row))
        TimelineCellActions::pushScreen("JVMeConversationViewController",
                                        {{"user", pf::Value(pf::Ref<pf::Object>(user))}, {"userId", user->userId()}},
                                        nav());
}

void JVTable_GeneralList::cellClicked(JVCellBase& cell) {
    // Taps on a row's body go through didSelectRowAtIndexPath. A cell that is no longer in the
    // table is logged and ignored.
    auto path = tableView()->indexPathForCell(cell);
    if (!path) return ZVLogError("indexpath is nil");
    didSelectRowAtIndexPath(*tableView(), *path);
}

void JVTable_GeneralList::cellHeadImageClick(JVCellBase& cell) {
    // Head taps open a user page only for friend news, conversations and the kinds that track
    // follows. Recommended users are also logged to the stat manager before the page is pushed.
    if (type_ != FriendNews && type_ != Conversations && !followsFollowChanges(type_)) return;
    auto path = tableView()->indexPathForCell(cell);
    if (!path) return;
    auto user = userOfRow(size_t(path->row));
    if (!user) return;
    if (type_ == RecommendedUsers)
        JovaStatManager::sharedInstance().logRecommendUserView(user->userId(), user->recommendFlag());
    TimelineCellActions::pushScreen("JVUserViewController", {{"userId", user->userId()}}, nav());
}

void JVTable_GeneralList::cellActionTriggered(JVCellBase&) {
    // Here the action button only opens a modal login screen, and only for guests in kinds that
    // track follows; otherwise this handler does nothing.
    if (!followsFollowChanges(type_) || !runInfo().isGuestUser()) return;
    pf::Dictionary parameters{{"toFirstPageWhenLogined", false}, {"forceLogin", false}};
    JVRouter::shared()->openScreen("JVLoginViewController", parameters, nav(), JVRouter::Presentation::Modal);
}

bool JVTable_GeneralList::canEditRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) {
    // The load-more row can never be edited; data rows follow canTableViewEdit().
    if (size_t(indexPath.row) >= dataSource().size()) return false;
    return canTableViewEdit();
}

void JVTable_GeneralList::commitEditingStyle(pf::TableView& table, pf::TableViewCell::EditingStyle,
                                             pf::IndexPath indexPath) {
    const size_t row = size_t(indexPath.row);
    if (row >= dataSource().size()) return;
    auto conversation = pf::cast<Conversation>(dataSource()[row].asObject());
    auto store = JVDB_PrivateMessage::instance();
    // The row goes only when the store really deleted the conversation.
    if (!conversation || !store || !store->deleteConversations({conversation})) return;
    // The model row is removed before the table row, so the row count the table reads back already
    // matches.
    mutableDataSource().erase(row);
    table.deleteRowsAtIndexPaths({indexPath}, pf::TableView::RowAnimation::Automatic);
}

// ---- Actions: notifications ---------------------------------------------------------------------------

void JVTable_GeneralList::myFollowChanged(const pf::Notification& notification) {
    // A row of this list changed its own user already.
    if (auto cell = pf::cast<pf::TableViewCell>(notification.object().asObject());
        cell && tableView()->indexPathForCell(*cell))
        return;
    const pf::Value info(notification.userInfo());
    // A status other than 0 means the user was followed; 0 means unfollowed.
    const bool followed = info[kKeyOfStatus].intValue() != 0;
    auto user = pf::cast<JVUser>(info[kKeyOfFollowUser].asObject());
    if (user) {
        bool matched = false;
        // Only rows whose model is a JVUser are checked, and only the first one with a matching id
        // is updated.
        for (size_t i = 0; i < dataSource().size(); ++i) {
            auto row = pf::cast<JVUser>(dataSource()[i].asObject());
            if (!row || row->userId() != user->userId()) continue;
            row->setFollow(followed);
            matched = true;
            break;
        }
        // Only the signed-in user's own follows gain the newly followed user; fans, recommended
        // users and contacts are not lists of whom he follows.
        if (followed && !matched && isCurrentUserData() && type_ == Follows)
            mutableDataSource().insert(0, pf::Value(pf::Ref<pf::Object>(user)));
    }
    // The table reloads for every notification that gets this far, even one without a user, and
    // the owner is then told the data changed.
    tableView()->reloadData();
    tableDataSourceModified();
}
