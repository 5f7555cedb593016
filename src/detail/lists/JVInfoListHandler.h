// The lower half of the detail screen: the tab header (section 1) and the comment, repost and
// praise lists under it (section 2), each loaded in pages of 25 as its load-more row comes into
// view. It answers the screen's table for those sections, carries out the row actions (reply,
// repost of a repost, delete one's own) and keeps lists and counts in step with the
// "Notification_MyCommentChange", "Notification_MyDiscussChange" and "Notification_MyPraiseChange"
// it observes (ignoring the screen's own posts and other infos).
// Hub: requestComments/Reposts/PraisesWithInfoId, deleteCommentWithId, deleteDiscussWithId.
//
//   lists_ = pf::make<JVInfoListHandler>(weakOwner);
//   lists_->attach(infoTableView_, view(), richTextDelegate);   // once the table exists
#pragma once

#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "detail/rows/JVInfoListRowDelegate.h"
#include "detail/rows/JVInfoSectionCell.h"
#include "pf/runtime/Lifetime.h"
#include "pf/runtime/Notification.h"
#include "pf/ui/ActionSheet.h"
#include "pf/ui/AlertView.h"
#include "ui/LoadMoreCell.h"
#include "ui/PullListView.h"
#include "ui/ScreenServices.h"
#include "ui/ZVSimpleHUD.h"

class Comment;
class Info;
class JVInfoRichTextDelegate;
class JVUser;
class Praise;

// What the lists need of the screen they sit in.
class JVInfoListOwner {
public:
    virtual ~JVInfoListOwner() = default;
    virtual const std::string& shownInfoId() const = 0;
    // The screen: the object of the changes the lists announce, whose own posts they ignore.
    virtual pf::Ref<pf::Object> screenObject() = 0;
    // The loaded info, or nothing while none is shown (lists then have no rows).
    virtual pf::Ref<Info> shownInfo() const = 0;
    // The base screen's login check: false (and the login screen) for a guest.
    virtual bool passesLoginCheck() = 0;
    virtual void showUser(const pf::Ref<JVUser>& user) = 0;
    virtual void openWriteScreen(int32_t controllerType, const std::string& preString,
                                 const std::optional<std::string>& oldText) = 0;
    // The info's praised flag changed from elsewhere: the toolbar follows.
    virtual void praiseStateChanged() = 0;
};

class JVInfoListHandler : public pf::Object,
                          public JVInfoSectionCellDelegate,
                          public JVInfoListRowDelegate,
                          public pf::ActionSheetDelegate,
                          public pf::AlertViewDelegate,
                          public ZVSimpleHUDDelegate,
                          protected ScreenServices {
public:
    static constexpr int32_t kPageSize = 25;
    static constexpr int32_t kHeaderSection = 1;
    static constexpr int32_t kListSection = 2;
    enum Tab : uint32_t { Comments = 0, Reposts = 1, Praises = 2 };

    explicit JVInfoListHandler(pf::Weak<JVInfoListOwner> owner);
    // The table the sections live in, the view sheets show in and the rich-text delegate of rows.
    void attach(const pf::Ref<PullListView>& table, const pf::Ref<pf::View>& sheetView,
                JVInfoRichTextDelegate* richText);
    // Observes the change notifications (once the handler has its own Ref).
    void startObserving();
    // Stops every request and observer (the screen left its stack).
    void stop() { lifetime_.clear(); }

    // ---- Table: sections 1 and 2 -----------------------------------------------------------------
    int32_t numberOfRows(int32_t section) const;
    float heightForRow(pf::IndexPath path);
    pf::Ref<pf::TableViewCell> cellForRow(pf::TableView& table, pf::IndexPath path);
    void didSelectRow(pf::IndexPath path);
    void pullListDidTriggerLoadMore();

    // ---- Tabs and paging ---------------------------------------------------------------------------
    void commentListButtonPressed() override { showTab(Comments); }
    void repostListButtonPressed() override { showTab(Reposts); }
    void praiseListButtonPressed() override { showTab(Praises); }
    void showTab(Tab tab);
    void loadMore(Tab tab);
    void retryLoadingCFP() override;
    void onRequestCommentsResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onRequestRepostsResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onRequestPraisesResult(pf::Ref<ZVTaskResult> result, pf::Value context);

    // ---- Row actions -------------------------------------------------------------------------------
    void avatarButtonPressedAtCell(pf::TableViewCell& cell) override;
    void replyToComment(const pf::Ref<pf::Object>& comment);
    void repostToRepost(const pf::Ref<pf::Object>& repost);
    void actionSheetClickedButtonAtIndex(pf::ActionSheet& sheet, int64_t index) override;
    void alertViewDidDismissWithButtonIndex(pf::AlertView& alert, int64_t index) override;
    void hudWasCanceled(const pf::Value& context) override;
    void onDeleteCommentResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onDeleteRepostResult(pf::Ref<ZVTaskResult> result, pf::Value context);

    // ---- Changes: the screen's own and those announced by others -----------------------------------
    // A vote made a comment: counted, and listed first when the comments are loaded; a vote
    // that made none changes nothing here.
    void commentAdded(const pf::Ref<Comment>& comment);
    // The current user praised (with the server's praise) or withdrew the praise.
    void praiseAdded(const pf::Ref<Praise>& praise);
    void praiseWithdrawn();
    void commentDidChange(const pf::Notification& notification);
    void repostDidChange(const pf::Notification& notification);
    void praiseDidChange(const pf::Notification& notification);
    // The tab header, when on screen, shows the info's counts again.
    void updateHeaderCounts();

    // ---- State (tests read it) -----------------------------------------------------------------------
    uint32_t currentIndex() const { return currentIndex_; }
    // The items of a tab, or nothing while its first page has not come.
    const std::optional<std::vector<pf::Ref<pf::Object>>>& list(Tab tab) const { return tabs_[tab].list; }
    bool more(Tab tab) const { return tabs_[tab].more; }
    bool failed(Tab tab) const { return tabs_[tab].failed; }
    bool isRunning(Tab tab) const { return tabs_[tab].task != nullptr; }
    const pf::Ref<LoadMoreCell>& loadMoreCell() const { return loadMoreCell_; }
    pf::Ref<JVInfoSectionCell> sectionCell() const { return sectionCell_.lock(); }
    // Whether a measured row height is kept for the item (only while the item is listed).
    bool keepsHeightOf(const pf::Object* item) const { return itemHeights_.count(item) != 0; }

private:
    struct TabState {
        std::optional<std::vector<pf::Ref<pf::Object>>> list;
        bool more = true;
        bool failed = false;
        pf::Ref<ZVTaskFacade> task;
    };

    void onPage(Tab tab, const pf::Ref<ZVTaskResult>& result);
    // Section 2 again, keeping the rows above it (a gallery row keeps its picture).
    void reloadListSection();
    void reloadIfCurrent(Tab tab);
    void finish(pf::Ref<ZVTaskFacade>& task);
    void changeCount(int32_t delta, const int32_t& (Info::*get)() const, void (Info::*set)(int32_t));
    void showSheet(const std::string& first, int64_t tag);
    void confirm(const std::string& message, int64_t tag);
    std::optional<size_t> indexOfId(Tab tab, const std::string& id) const;
    pf::Ref<pf::Object> selectedItem(Tab tab) const;
    std::optional<size_t> indexOfMyPraise() const;
    std::string currentUserId() const;
    // The owner, when the notification concerns its info and was not posted by its screen.
    pf::Ref<JVInfoListOwner> ownerConcernedBy(const pf::Notification& n) const;
    float cachedHeight(const pf::Ref<pf::Object>& item);
    // Takes the item out of the tab's list, and its measured height with it.
    void removeItem(Tab tab, size_t index);
    pf::Ref<pf::TableViewCell> headerCell(const Info& info);
    pf::Ref<pf::TableViewCell> itemCell(pf::TableView& table, int32_t row, const pf::Ref<pf::Object>& item);
    pf::Ref<pf::TableViewCell> lastCell(pf::TableView& table);

    pf::Weak<JVInfoListOwner> owner_;
    pf::Weak<PullListView> table_;
    pf::Weak<pf::View> sheetView_;
    JVInfoRichTextDelegate* richText_ = nullptr;

    std::array<TabState, 3> tabs_;
    uint32_t currentIndex_ = 0;
    int32_t currentRow_ = -1;
    pf::Ref<pf::Object> selectedItem_;  // the list item last tapped
    // The item a running delete concerns, by id, so that list changes meanwhile do not matter.
    std::string deletingCommentId_, deletingRepostId_;
    pf::Ref<ZVTaskFacade> deleteCommentTask_, deleteRepostsTask_;
    // Measured heights by item; an entry leaves with its item, as a later item may be made at the
    // same address.
    std::unordered_map<const pf::Object*, float> itemHeights_;
    pf::Ref<LoadMoreCell> loadMoreCell_;
    pf::Weak<JVInfoSectionCell> sectionCell_;
    pf::Lifetime lifetime_;
};
