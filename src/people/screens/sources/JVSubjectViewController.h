// One game subject: a header picture with its name, heat and description, and the list of its
// information sources, each with its subscribe button. Opened by class name with {"subjectId"}
// (and an optional {"navTitle"}) or {"subjectName"}. Hub: requestSubjectWithId,
// subscribeSubjectWithId. Observes and posts "Notification_SourceSubsStateChange"; the page's own
// source rows report a container the page keeps for its whole life as their owner, so their
// notifications are told from those of other screens whenever the rows were made.
#pragma once

#include <string>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "model/Subject.h"
#include "pf/runtime/Notification.h"
#include "pf/ui/TableView.h"
#include "ui/AdScrollView.h"
#include "ui/JVRichViewController.h"
#include "ui/JVRouter.h"
#include "ui/JVSourceListView.h"
#include "ui/ZVSimpleHUD.h"

class JVSubjectViewController : public JVRichViewController,
                                public pf::TableViewDataSource,
                                public pf::TableViewDelegate,
                                public ZVSimpleHUDDelegate,
                                public JVRoutable {
public:
    static constexpr float kHeaderHeight = 106, kSourceRowHeight = 50, kSectionHeaderHeight = 25;

    JVSubjectViewController();
    ~JVSubjectViewController() override;
    void applyRouteParameters(const pf::Dictionary& parameters) override;

    // ---- Layout --------------------------------------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;
    void reloadHeader();

    // ---- Actions -------------------------------------------------------------------------------
    void backButtonPressed();
    void retryLoading() override;
    void sourceSubscribed(const pf::Notification& notification);
    bool isAllSubscribed();
    void subscribeAll();
    void hudWasCanceled(const pf::Value& context) override;

    // ---- Results -------------------------------------------------------------------------------
    void dataReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    void actionReturn(pf::Ref<ZVTaskResult> result, pf::Value context);

    // ---- Table callbacks -----------------------------------------------------------------------
    int32_t numberOfSectionsInTableView(pf::TableView& table) override;
    int32_t numberOfRowsInSection(pf::TableView& table, int32_t section) override;
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    float heightForHeaderInSection(pf::TableView& table, int32_t section) override;
    pf::Ref<pf::View> viewForHeaderInSection(pf::TableView& table, int32_t section) override;

    const pf::Ref<Subject>& subject() const { return subject_; }
    const pf::Ref<pf::TableView>& tableView() const { return tableView_; }
    const pf::Ref<AdScrollView>& adScrollView() const { return adScrollView_; }
    // The container the page's own source list sits in: the owner its rows report.
    const pf::Ref<pf::View>& sourceListOwner() const { return sourceListOwner_; }
    const pf::Ref<JVSourceListView>& sourceList() const { return sourceList_; }

private:
    void requestSubject();
    size_t sourceCount() const;

    std::string subjectId_, subjectName_, navTitle_;
    pf::Ref<Subject> subject_;
    pf::Ref<pf::TableView> tableView_;
    pf::Ref<AdScrollView> adScrollView_;
    pf::Ref<pf::View> sourceListOwner_;
    pf::Ref<JVSourceListView> sourceList_;
    pf::Ref<ZVTaskFacade> tLoad_, tAction_;
};
