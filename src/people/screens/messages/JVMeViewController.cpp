#include "people/screens/messages/JVMeViewController.h"

#include "api/ApiNotifications.h"
#include "api/RunInfo.h"
#include "model/JVUser.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "people/JVDB_PrivateMessage.h"
#include "people/screens/messages/JVMeHomePage.h"
#include "people/screens/messages/JVMeMsgPopoViewController.h"
#include "people/screens/messages/MessageNotifications.h"
#include "ui/JVRouter.h"
#include "ui/ThemeManager.h"
#include "ui/UINavigationItemJV.h"

namespace {

// The live me tab; not retained, cleared when it goes.
JVMeViewController* current = nullptr;

std::string& homePageClass() {
    static std::string name = "JVUserViewController";
    return name;
}

float contentHeight() { return pf::Screen::main().bounds().size.height - 64; }

int32_t countOf(const pf::Value& counts, const char* key) { return counts[key].intValue(); }

}  // namespace

JVMeViewController::JVMeViewController() {
    setHideAudioBar(true);
    current = this;
}

JVMeViewController::~JVMeViewController() {
    if (current == this) current = nullptr;
}

pf::Ref<JVMeViewController> JVMeViewController::currentInstance() {
    return current ? current->self<JVMeViewController>() : nullptr;
}

void JVMeViewController::customPushViewController(const pf::Ref<pf::ViewController>& screen, bool animated) {
    auto me = currentInstance();
    auto nav = me ? me->navigationController() : nullptr;
    if (!screen || !nav) return;
    screen->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(screen, animated);
}

pf::Ref<pf::ViewController> JVMeViewController::screenNamed(const std::string& className,
                                                            const pf::Dictionary& parameters) {
    pf::Ref<pf::ViewController> screen;
    if (pf::ClassRegistry::isRegistered(className))
        screen = std::dynamic_pointer_cast<pf::ViewController>(pf::ClassRegistry::create(className));
    if (!screen) {
        screen =
            std::dynamic_pointer_cast<pf::ViewController>(pf::ClassRegistry::create("JVNotAvailableViewController"));
        if (!screen) screen = pf::make<pf::ViewController>();
        return screen;
    }
    if (auto routable = std::dynamic_pointer_cast<JVRoutable>(screen)) routable->applyRouteParameters(parameters);
    return screen;
}

void JVMeViewController::setHomePageClassName(std::string className) {
    homePageClass() = className.empty() ? std::string("JVUserViewController") : std::move(className);
}

// ---- Layout -------------------------------------------------------------------------------------------

void JVMeViewController::loadView() {
    JVRichViewController::loadView();
    const float W = pf::Screen::main().bounds().size.width;
    const float h = contentHeight();
    pf::Rect root = view()->frame();
    view()->setFrame(pf::Rect(root.origin.x, root.origin.y, root.size.width, h));

    auto me = self<JVMeViewController>();
    tabSegmentControl_ = pf::make<ZVSegmentedControl>(pf::Rect((W - kSegmentWidth) / 2, 5, kSegmentWidth * 2, 22));
    auto stretch = [this](const char* name) {
        auto image = themeManager().themedImageNamed(name);
        return image ? pf::Ref<const pf::Image>(image->resizable({0, 10, 0, 10})) : nullptr;
    };
    tabSegmentControl_->setBackgroundImage(stretch("selector_bg"));
    tabSegmentControl_->setSelectedItemBackgroundImage(stretch("selected"));
    tabSegmentControl_->setLeftItemText("消息泡");
    tabSegmentControl_->setRightItemText("我的主页");
    for (const auto& button : {tabSegmentControl_->leftButton(), tabSegmentControl_->rightButton()}) {
        button->setTitleColor(themeManager().getColorDicWithKey("kPublicActionbarTabTextColor"),
                              pf::Control::StateNormal);
        button->setTitleColor(themeManager().getColorDicWithKey("kPublicActionbarTabActiveTextColor"),
                              pf::Control::StateSelected);
    }
    tabSegmentControl_->setValue(0);
    tabSegmentControl_->setDelegate(std::static_pointer_cast<ZVSegmentedControlDelegate>(me));
    navigationItem()->setTitleView(tabSegmentControl_);

    // Each badge straddles its segment's top right corner, clear of the segment's centred title
    // ("我的主页" runs to within a few points of its segment's edge).
    auto badgeOn = [this](const pf::Ref<pf::Button>& button) {
        pf::Rect b = button->frame();
        auto badge =
            pf::make<JVUnreadCountView>(pf::Rect(b.origin.x + b.size.width - JVUnreadCountView::kMinWidth / 2, -8,
                                                 JVUnreadCountView::kMinWidth, JVUnreadCountView::kHeight));
        tabSegmentControl_->addSubview(badge);
        return badge;
    };
    unreadViewPopo_ = badgeOn(tabSegmentControl_->leftButton());
    unreadViewMe_ = badgeOn(tabSegmentControl_->rightButton());

    scrollView_ = pf::make<pf::ScrollView>(view()->frame());
    scrollView_->setContentSize(pf::Size(2 * W, h));
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setBounces(false);
    scrollView_->setScrollEnabled(false);

    msgViewC_ = pf::make<JVMeMsgPopoViewController>();
    auto user = runInfo().user();
    userViewC_ = screenNamed(
        homePageClass(), {{"userId", user ? user->userId() : std::string()}, {"isInMeVC", true}, {"isMyself", true}});
    addPage(msgViewC_, pf::Rect(0, 0, W, h));
    addPage(userViewC_, pf::Rect(W, 0, W, h));
    view()->addSubview(scrollView_);
}

void JVMeViewController::addPage(const pf::Ref<pf::ViewController>& page, const pf::Rect& frame) {
    addChildViewController(page);
    page->view()->setFrame(frame);
    scrollView_->addSubview(page->view());
    page->didMoveToParentViewController(self<pf::ViewController>());
}

void JVMeViewController::viewDidLoad() {
    JVRichViewController::viewDidLoad();
    auto me = self<JVMeViewController>();
    lifetime().observe(pf::Action(me, &JVMeViewController::unreadCountDidReceive), kNotificationOfUnreadMessageCount);
    lifetime().observe(pf::Action(me, &JVMeViewController::unreadCountChanged), kNotificationPopoUnreadCount);
    // The pages are children: what they started stops when the me tab leaves the stack.
    lifetime().onClear([weak = pf::Weak<JVMeViewController>(me)] {
        auto tab = weak.lock();
        if (!tab) return;
        if (tab->msgViewC_) {
            tab->msgViewC_->stopPopos();
            tab->msgViewC_->lifetime().clear();
        }
        if (auto page = std::dynamic_pointer_cast<ZVViewController>(tab->userViewC_)) page->lifetime().clear();
    });
    if (runInfo().isGuestUser()) {
        login();
        return;
    }
    JV::setBackButtonWithTarget(*navigationItem(), pf::Action(me, &JVMeViewController::backButtonPressed), "返回");
    JV::setRightButtonWithTitle(*navigationItem(), "设置", pf::Action(me, &JVMeViewController::settingsButtonPressed));
    segClicked();
    refreshUnreadCountViewByLocalData();
}

JVMeHomePage* JVMeViewController::homePage() const { return dynamic_cast<JVMeHomePage*>(userViewC_.get()); }

// ---- Lifecycle ----------------------------------------------------------------------------------------

void JVMeViewController::viewWillAppear(bool animated) {
    JVRichViewController::viewWillAppear(animated);
    if (userChanged()) {
        setUserChanged(false);
        JVDB_PrivateMessage::reset();
        refreshUnreadCountViewByLocalData();
    }
}

// ---- Counters -----------------------------------------------------------------------------------------

void JVMeViewController::setUnreadPopoCountInNavBar(int32_t count) {
    if (unreadViewPopo_) unreadViewPopo_->setCount(count);
}

void JVMeViewController::setNewFansCountInNavBar(int32_t count) {
    if (unreadViewMe_) unreadViewMe_->setCount(std::min(count, kFansBadgeCap));
}

void JVMeViewController::setPopocount(int32_t dynamic, int32_t notice, int32_t msg, int32_t praise,
                                      int32_t mentionComment, int32_t mentionDiscuss, int32_t comment) {
    pf::Dictionary counts{{kKeyOfAdviceCount, notice},
                          {kKeyOfAtmeCommentCount, mentionComment},
                          {kKeyOfAtmeDiscussCount, mentionDiscuss},
                          {kKeyOfCommentCount, comment},
                          {kKeyOfDynamicCount, dynamic},
                          {kKeyOfLetterCount, msg},
                          {kKeyOfPraiseCount, praise}};
    if (msgViewC_) msgViewC_->setPopoUnreadCount(&counts);
}

void JVMeViewController::refreshUnreadCountViewByLocalData() {
    RunInfo& r = runInfo();
    setPopocount(r.unreadDynamicCount(), r.unreadNoticeCount(), r.unreadMessageCount(), r.unreadPraiseCount(),
                 r.unreadMentionCommentCount(), r.unreadMentionDiscussCount(), r.unreadCommentCount());
    setUnreadPopoCountInNavBar(r.unreadDynamicCount() + r.unreadNoticeCount() + r.unreadMessageCount() +
                               r.unreadPraiseCount() + r.unreadMentionCommentCount() + r.unreadMentionDiscussCount() +
                               r.unreadCommentCount());
    setNewFansCountInNavBar(r.unreadFansCount());
    if (auto page = homePage()) {
        page->setNewFansCount(r.unreadFansCount(), r.totalFansCount());
        page->setFollowsTotalCount(r.totalFollowCount());
    }
}

void JVMeViewController::unreadCountDidReceive(pf::Ref<pf::Notification> notification) {
    if (!notification) return;
    const pf::Dictionary& info = notification->userInfo();
    pf::NotificationCenter::defaultCenter().post(kNotificationPopoUnreadCount, {}, info);
    const pf::Value counts(info);
    setUnreadPopoCountInNavBar(countOf(counts, kKeyOfAtmeCommentCount) + countOf(counts, kKeyOfAtmeDiscussCount) +
                               countOf(counts, kKeyOfCommentCount) + countOf(counts, kKeyOfPraiseCount) +
                               countOf(counts, kKeyOfLetterCount) + countOf(counts, kKeyOfAdviceCount) +
                               countOf(counts, kKeyOfDynamicCount));
    setNewFansCountInNavBar(countOf(counts, kKeyOfNewFansCount));
    if (auto page = homePage()) {
        page->setNewFansCount(countOf(counts, kKeyOfNewFansCount), countOf(counts, kKeyOfTotalFans));
        page->setFollowsTotalCount(runInfo().totalFollowCount());
    }
}

void JVMeViewController::unreadCountChanged(pf::Ref<pf::Notification> notification) {
    setNewFansCountInNavBar(runInfo().unreadFansCount());
    if (auto page = homePage()) page->setNewFansCount(runInfo().unreadFansCount(), -1);
    if (!notification) return;
    const pf::Dictionary& info = notification->userInfo();
    if (msgViewC_) msgViewC_->setPopoUnreadCount(info.empty() ? nullptr : &info);
}

// ---- Actions ------------------------------------------------------------------------------------------

void JVMeViewController::segClicked() {
    const float W = pf::Screen::main().bounds().size.width;
    const uint32_t v = tabSegmentControl_->value() == 1 ? 1 : 0;
    scrollView_->scrollRectToVisible(pf::Rect(float(v) * W, 0, W, contentHeight()), true);
    if (v == 1) msgViewC_->stopPopos();
    else msgViewC_->runPopos();
}

void JVMeViewController::valueDidChanged(ZVSegmentedControl&) { segClicked(); }

void JVMeViewController::settingsButtonPressed() {
    JVRouter::shared()->openScreen("JVSettingsViewController", {}, self<pf::ViewController>(),
                                   JVRouter::Presentation::Push);
}

void JVMeViewController::backButtonPressed() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
