// The list behind the people and message lists of the me tab and the user page: friend news,
// private-message conversations, notices, fans, follows, recommended users and contacts. The list
// type, set once, chooses the row's layout, filling, height and taps; every row is the people row
// "JVTableCell_GL" made by name (a plain row until the people subsystem registers it). User lists
// follow "Notification_FollowChange" posted elsewhere. The owner fills the rows page by page.
//
//   auto list = JVTable_Base::create<JVTable_GeneralList>(pf::Rect(0, 0, 320, 0));
//   list->setType(JVTable_GeneralList::Follows);
//   list->setIsCurrentUserData(true);
//   list->setDataSource(users);
#pragma once

#include <string>

#include "pf/runtime/Lifetime.h"
#include "pf/ui/ViewController.h"
#include "timeline/lists/NeighbourRows.h"
#include "ui/JVCellBase.h"
#include "ui/JVTable_Base.h"

class JVUser;

class JVTable_GeneralList : public JVTable_Base, public JVTableCellDelegate {
public:
    enum Type : int32_t {
        FriendNews = 0,
        Conversations = 1,
        Notices = 2,
        Fans = 3,
        Follows = 4,
        RecommendedUsers = 5,
        Contacts = 9,
    };
    static constexpr float kRowHeight = 55;
    static constexpr float kRecommendedRowHeight = 70;
    static constexpr const char* kTimelineReuseId = "timeline";
    static constexpr const char* kGeneralListReuseId = "GeneralList";

    // A frame of height 0 stands for the screen below the status and navigation bars.
    explicit JVTable_GeneralList(std::optional<pf::Rect> frame = std::nullopt);
    ~JVTable_GeneralList() override;

    int32_t type() const { return type_; }
    void setType(int32_t type);
    pf::Ref<pf::ViewController> vc() const { return vc_.lock(); }
    void setVc(pf::Weak<pf::ViewController> vc) { vc_ = std::move(vc); }

    void setDataSource(const pf::Array& rows);
    // A row cell: dequeued, or made by name with the type's layout; the list is its delegate.
    pf::Ref<JVCellBase> reusedCellFrom(pf::TableView& table, const std::string& reuseId);
    void myFollowChanged(const pf::Notification& notification);

    // Row cell events.
    void cellClicked(JVCellBase& cell) override;
    void cellHeadImageClick(JVCellBase& cell) override;
    void cellActionTriggered(JVCellBase& cell) override;
    void cellRemoved(JVCellBase&) override {}

    // Table callbacks.
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    bool canEditRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    void commitEditingStyle(pf::TableView& table, pf::TableViewCell::EditingStyle, pf::IndexPath indexPath) override;

    // The user a row of a user list (or the peer of a conversation, the author of news) shows.
    pf::Ref<JVUser> userOfRow(size_t row) const;
    static bool followsFollowChanges(int32_t type) { return type == 3 || type == 4 || type == 5 || type == 9; }

private:
    pf::Ref<pf::NavigationController> nav() const;
    void fillFriendNews(JVTableCell_GLContract& cell, size_t row);
    void fillConversation(JVTableCell_GLContract& cell, size_t row);
    void fillNotice(JVTableCell_GLContract& cell, size_t row);
    void fillUser(JVTableCell_GLContract& cell, JVCellBase& base, size_t row);
    void layoutRow(JVTableCell_GLContract& cell, size_t row);
    pf::Ref<pf::TableViewCell> plainRow(pf::TableView& table, size_t row);

    int32_t type_ = 0;
    pf::Weak<pf::ViewController> vc_;
    pf::Lifetime lifetime_;
};
