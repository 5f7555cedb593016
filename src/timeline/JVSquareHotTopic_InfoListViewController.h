// The discussions of one hot topic: a header describing the topic (its name between # signs,
// picture, introduction, participants) above a timeline paged by page number, and a bar at the
// bottom that opens the write screen with the topic typed in. Opened by class name with
// "topicName" (a topic tapped in rich text, the router's type 5) or "topicId".
// Hub: requestInfoListWithTopicId. Observes "Notification_MyDiscussChange" (the user's new
// discussions of the topic go on top).
#pragma once

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "pf/ui/Button.h"
#include "timeline/lists/JVTable_InfoList.h"
#include "ui/JVRichViewController.h"
#include "ui/JVRouter.h"

class Topic;

class JVSquareHotTopic_InfoListViewController : public JVRichViewController, public JVTableAction, public JVRoutable {
public:
    static constexpr int32_t kPageSize = 25;

    JVSquareHotTopic_InfoListViewController() = default;
    static pf::Ref<JVSquareHotTopic_InfoListViewController> initWithTopicId(const std::string& topicId);
    static pf::Ref<JVSquareHotTopic_InfoListViewController> initWithTopicName(const std::string& topicName);
    static pf::Ref<JVSquareHotTopic_InfoListViewController> initWithTopic(const pf::Ref<Topic>& topic);
    void applyRouteParameters(const pf::Dictionary& parameters) override;

    // ---- Layout --------------------------------------------------------------------------------
    void viewDidLoad() override;
    // Rebuilds the list's header from the topic.
    void addHeadViewToTableWithTopicData(const pf::Ref<Topic>& topic);

    // ---- Actions -------------------------------------------------------------------------------
    void backButtonPressed();
    void retryLoading() override;
    void loadMoreData();
    void discussStateChange(const pf::Notification& notification);
    void joinTopic();

    // ---- Results -------------------------------------------------------------------------------
    void dataReturn(pf::Ref<ZVTaskResult> result, pf::Value context);

    // ---- Table callbacks -----------------------------------------------------------------------
    void tableLoadMoreTriggered(PullListView& table, const pf::Value& lastObject) override;
    bool tableRefreshTriggered(PullListView& table) override;

    std::string topicName() const;
    const pf::Ref<JVTable_InfoList>& infoListTable() const { return infoListTable_; }
    const pf::Ref<pf::Button>& joinButton() const { return joinButton_; }
    int32_t currPage() const { return currPage_; }

private:
    void addToTable(const pf::Array& rows);

    std::string topicId_, topicName_;
    pf::Ref<Topic> topic_;
    pf::Ref<JVTable_InfoList> infoListTable_;
    int32_t currPage_ = 1;
    bool isPullRefresh_ = false;
    pf::Ref<pf::Button> joinButton_;
    pf::Ref<ZVTaskFacade> t_;
};
