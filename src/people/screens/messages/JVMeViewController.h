// The me tab: the signed-in user's own screen, two pages side by side under a two-segment title,
// "消息泡" (the bubbles, JVMeMsgPopoViewController) and "我的主页" (the own home page, made by
// class name as "JVUserViewController" and reached through JVMeHomePage). The home screen's me
// button opens it by class name; a guest gets the login screen instead. "设置" pushes the
// settings screen by class name.
// It is the hub of the unread counters: it hears the request hub's poll
// ("NotificationOfUnreadMessageCount"), posts it on as "Notification_PopoUnreadCount", and
// follows that notification to redraw its two badges, the bubbles and the home page's counts.
// Screens inside it push through currentInstance()/customPushViewController().
#pragma once

#include "pf/ui/ScrollView.h"
#include "people/screens/messages/JVUnreadCountView.h"
#include "ui/JVRichViewController.h"
#include "pf/runtime/Notification.h"
#include "ui/ZVSegmentedControl.h"

class JVMeHomePage;
class JVMeMsgPopoViewController;

class JVMeViewController : public JVRichViewController, public ZVSegmentedControlDelegate {
public:
    static constexpr int32_t kFansBadgeCap = 9999;
    static constexpr float kSegmentWidth = 92;

    JVMeViewController();
    ~JVMeViewController() override;

    // The live me tab, or null.
    static pf::Ref<JVMeViewController> currentInstance();
    // Pushes the screen (bottom bar hidden) on the live me tab's navigation controller; does
    // nothing without one.
    static void customPushViewController(const pf::Ref<pf::ViewController>& screen, bool animated);
    // A screen made by class name with route parameters; the "not available yet" page for a
    // class that is not part of the application.
    static pf::Ref<pf::ViewController> screenNamed(const std::string& className, const pf::Dictionary& parameters);
    // The class of the own home page ("JVUserViewController"); tests put a stand-in in its place.
    static void setHomePageClassName(std::string className);

    // ---- Layout --------------------------------------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;

    // ---- Lifecycle -----------------------------------------------------------------------------
    void viewWillAppear(bool animated) override;

    // ---- Counters ------------------------------------------------------------------------------
    void setUnreadPopoCountInNavBar(int32_t count);
    void setNewFansCountInNavBar(int32_t count);
    void refreshUnreadCountViewByLocalData();
    void setPopocount(int32_t dynamic, int32_t notice, int32_t msg, int32_t praise, int32_t mentionComment,
                      int32_t mentionDiscuss, int32_t comment);
    void unreadCountDidReceive(pf::Ref<pf::Notification> notification);
    void unreadCountChanged(pf::Ref<pf::Notification> notification);

    // ---- Actions -------------------------------------------------------------------------------
    void segClicked();
    void valueDidChanged(ZVSegmentedControl& control) override;
    void settingsButtonPressed();
    void backButtonPressed();

    const pf::Ref<ZVSegmentedControl>& tabSegmentControl() const { return tabSegmentControl_; }
    const pf::Ref<JVUnreadCountView>& unreadViewPopo() const { return unreadViewPopo_; }
    const pf::Ref<JVUnreadCountView>& unreadViewMe() const { return unreadViewMe_; }
    const pf::Ref<pf::ScrollView>& scrollView() const { return scrollView_; }
    const pf::Ref<JVMeMsgPopoViewController>& msgViewC() const { return msgViewC_; }
    const pf::Ref<pf::ViewController>& userViewC() const { return userViewC_; }
    JVMeHomePage* homePage() const;

private:
    void addPage(const pf::Ref<pf::ViewController>& page, const pf::Rect& frame);

    pf::Ref<ZVSegmentedControl> tabSegmentControl_;
    pf::Ref<JVUnreadCountView> unreadViewPopo_;
    pf::Ref<JVUnreadCountView> unreadViewMe_;
    pf::Ref<pf::ScrollView> scrollView_;
    pf::Ref<JVMeMsgPopoViewController> msgViewC_;
    pf::Ref<pf::ViewController> userViewC_;
};
