// One information source: a header with its banner, avatar, name, subscriber count, type mark,
// description and editors, above its infos (the pinned ones first, then its timeline paged
// backwards 25 at a time, with pull-to-refresh). Opened by class name with {"sourceId"} (and an
// optional {"navTitle"}) or {"source"}; the user home page embeds it for a nickname that names a
// source. Hub: requestSourceWithId, requestTopInfoListOfSource, requestInfoListOfSource,
// subscribeSourceWithId, unsubscribeSourceWithId. Posts "Notification_SourceSubsStateChange".
#pragma once

#include <string>
#include <vector>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "model/InfoSummary.h"
#include "model/Source.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/NavigationItem.h"
#include "timeline/lists/JVTable_InfoList.h"
#include "ui/JVRichViewController.h"
#include "ui/JVRouter.h"
#include "ui/ZVSimpleHUD.h"

class JVSourceViewController : public JVRichViewController,
                               public JVTableAction,
                               public ZVSimpleHUDDelegate,
                               public JVRoutable {
public:
    static constexpr int32_t kPageSize = 25;
    static constexpr float kHeaderHeight = 140, kHeaderHeightTwoRows = 165;
    // The editors' first row, under a description of one line; kept this far below the description.
    static constexpr float kEditorsTop = 118, kEditorsGap = 4, kHeaderBottomGap = 8;
    static constexpr int kEditorButtons = 4;

    JVSourceViewController();
    ~JVSourceViewController() override;
    // initWithSourceId:andNavTitle: and initWithSource: through the router's parameters.
    void applyRouteParameters(const pf::Dictionary& parameters) override;
    void setSource(const pf::Ref<Source>& source);

    const pf::Ref<Source>& source() const { return source_; }
    const std::string& sourceId() const { return sourceId_; }
    void setSourceId(const std::string& id) { sourceId_ = id; }
    // The host that handles the rows' taps (the page itself when none), the stack pages are
    // pushed on, and the host's navigation item (kept only).
    pf::Ref<JVRichViewController> vc() const { return vc_.lock(); }
    void setVc(const pf::Ref<JVRichViewController>& vc) { vc_ = vc; }
    pf::Ref<pf::NavigationController> navC() const { return navC_.lock(); }
    void setNavC(const pf::Ref<pf::NavigationController>& nav) { navC_ = nav; }
    void setNavItem(const pf::Ref<pf::NavigationItem>& item) { navItem_ = item; }

    // ---- Layout --------------------------------------------------------------------------------
    void viewDidLoad() override;
    void awakeFromNibCustom();
    void reloadUI();

    // ---- Actions -------------------------------------------------------------------------------
    void backButtonPressed();
    void retryLoading() override;
    void loadMoreInfoWithTopInfo(bool withTop);
    void clickSubscribe();
    void editorBtnClicked(pf::Ref<pf::Object> sender);
    void hudWasCanceled(const pf::Value& context) override;

    // ---- Results -------------------------------------------------------------------------------
    void sourceDataReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    void dataReturnTopHotInfoList(pf::Ref<ZVTaskResult> result, pf::Value context);
    void dataReturnInfoList(pf::Ref<ZVTaskResult> result, pf::Value context);
    void subsActionReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    void unsubsActionReturn(pf::Ref<ZVTaskResult> result, pf::Value context);

    // ---- Table callbacks -----------------------------------------------------------------------
    void tableLoadMoreTriggered(PullListView& table, const pf::Value& lastObject) override;
    bool tableRefreshTriggered(PullListView& table) override;

    const pf::Ref<JVTable_InfoList>& table() const { return table_; }
    const pf::Ref<pf::View>& headerView() const { return headerView_; }
    const pf::Ref<pf::Label>& sourceNameLabel() const { return sourceNameLabel_; }
    const pf::Ref<pf::Label>& sourceSubscribCountLabel() const { return sourceSubscribCountLabel_; }
    const pf::Ref<pf::Label>& descLabel() const { return descLabel_; }
    const pf::Ref<pf::Label>& authorStaticLabel() const { return authorStaticLabel_; }
    const pf::Ref<pf::ImageView>& typeImageView() const { return typeImageView_; }
    const pf::Ref<pf::ImageView>& descBgImageView() const { return descBgImageView_; }
    pf::Ref<pf::Button> author(int i) const { return authors_[i]; }
    const pf::Ref<pf::Button>& subscribeButton() const { return subscribeButton_; }
    const std::vector<pf::Ref<InfoSummary>>& topHotInfos() const { return topHotInfos_; }
    bool isPullRefresh() const { return isPullRefresh_; }

private:
    void requestSource();
    void endPullRefresh();
    void changeSubscription(const pf::Ref<ZVTaskResult>& result, bool wasSubscribed);
    pf::Ref<JVRichViewController> rowHost();

    pf::Ref<Source> source_;
    std::string sourceId_, navTitle_;
    std::vector<pf::Ref<InfoSummary>> topHotInfos_;
    pf::Ref<JVTable_InfoList> table_;
    bool isPullRefresh_ = false;
    pf::Ref<ZVTaskFacade> tLoad_, tAction_;
    pf::Weak<JVRichViewController> vc_;
    pf::Weak<pf::NavigationController> navC_;
    pf::Weak<pf::NavigationItem> navItem_;
    pf::Ref<pf::View> headerView_;
    pf::Ref<pf::ImageView> adImageView_, adMask_, headImageView_, typeImageView_, descBgImageView_;
    pf::Ref<pf::Label> sourceNameLabel_, sourceSubscribCountLabel_, descLabel_, authorStaticLabel_;
    pf::Ref<pf::Button> authors_[kEditorButtons];
    pf::Ref<pf::Button> subscribeButton_;
};
