/*
 * Shows a user's home page, or an information source's page when the lookup returns a source
 * instead of a user. A user request (by id, or by nickname when no id is known) ends in
 * dataReturn, which stores the user and, through reloadUIData, builds the layout once. The layout
 * is an outer table whose first row is the profile header, whose section header is the tab menu
 * and whose second row is a scroll view holding the current tab's list. Each tab owns a list, a
 * placeholder and a needRefresh flag; clickMenuTab and showListTab turn the flags into list
 * requests, which listReturn feeds back into the tab. Every request is recorded with a context
 * string, so a newer request of the same kind cancels the older one and the destructor cancels
 * whatever is still running.
 */
#include "people/users/JVUserViewController.h"

#include <algorithm>
#include <cmath>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/ApiNotifications.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "compose/DraftManager.h"
#include "model/Comment.h"
#include "model/InfoSummary.h"
#include "model/ModelNotifications.h"
#include "model/Praise.h"
#include "model/Subject.h"
#include "people/sources/JVSourceViewController.h"
#include "people/users/PeopleNotifications.h"
#include "people/users/PeopleViews.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Text.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Screen.h"
#include "ui/Escaped.h"
#include "ui/ImageHelpers.h"
#include "ui/JVUI.h"
#include "ui/RemoteImage.h"
#include "ui/ThemeManager.h"
#include "ui/UINavigationItemJV.h"

// Registers the class by name so pf::ClassRegistry::create("JVUserViewController") can make the
// page, as the me tab does.
PF_REGISTER_CLASS(JVUserViewController, pf::Object);

namespace {

pf::Size screenSize() { return pf::Screen::main().bounds().size; }

// Counters are shown clamped at zero: -3 is shown as "0" and 12 as "12".
std::string count(int32_t n) { return pf::format("%d", std::max(0, n)); }

// Context strings for the user-info request and the follow change. They tag both the request and
// its entry in tasks_, so endTask can cancel by kind.
constexpr const char* kReqUserInfo = "reqUserInfo";
constexpr const char* kChangeRelation = "changeRelation";

}  // namespace

// ---- Layout -------------------------------------------------------------------------------------------

JVUserViewController::JVUserViewController() = default;

// Cancels every request still recorded, so no result arrives for a page that no longer exists.
JVUserViewController::~JVUserViewController() {
    for (auto& t : tasks_) dataEngine().cancelTask(t.facade);
}

// A userId wins over a nickname. Without one, "nickname" is used, falling back to "userNickName".
// The explicit "isInMeVC" and "isMyself" keys are read last, so they override the comparison with
// the signed-in user.
void JVUserViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    const pf::Value p(parameters);
    auto me = runInfo().user();
    if (!p["userId"].stringValue().empty()) {
        userId_ = p["userId"].stringValue();
        isMyself_ = me && me->userId() == userId_;
    } else {
        userNickName_ = !p["nickname"].stringValue().empty() ? p["nickname"].stringValue() : p["userNickName"].stringValue();
        // An empty nickname never counts as the signed-in user's, even when both are empty.
        isMyself_ = me && !userNickName_.empty() && me->nickname() == userNickName_;
    }
    if (p.has("isInMeVC")) isInMeVC_ = p["isInMeVC"].boolValue();
    if (p.has("isMyself")) isMyself_ = p["isMyself"].boolValue();
}

void JVUserViewController::customPushViewController(const pf::Ref<pf::ViewController>& screen, bool animated) {
    // Inside the me tab the page's stack is the me tab's; pushed screens hide its bottom bar.
    if (isInMeVC_) screen->setHidesBottomBarWhenPushed(true);
    // Does nothing when none of the three navigation controllers exists.
    if (auto nav = listNavigationController()) nav->pushViewController(screen, animated);
}

// Tries the page's own navigation controller first, then its parent's (when the page is a child
// screen), then the inherited richNC().
pf::Ref<pf::NavigationController> JVUserViewController::listNavigationController() {
    if (auto nav = navigationController()) return nav;
    if (auto parent = parentViewController()) return parent->navigationController();
    return richNC();
}

// The account observers are added only if the page is known to be the signed-in user's when the
// view loads; a page that learns this later through dataReturn never gets them.
void JVUserViewController::viewDidLoad() {
    JVRichViewController::viewDidLoad();
    configView();
    auto me = self<JVUserViewController>();
    if (isMyself_) {
        lifetime().observe(pf::Action(me, &JVUserViewController::userInfoRefresh), kNotificationRefreshSelfUserData);
        lifetime().observe(pf::Action(me, &JVUserViewController::userDidChanged), kNotificationOfAccountDidChange);
    }
    needRefreshWhenAppear_ = false;
    if (navigationController())
        JV::setBackButtonWithTarget(*navigationItem(), pf::Action(me, &JVUserViewController::backButtonPressed));
    // In the me tab the signed-in user is already known, so the layout is built at once from
    // runInfo and then refreshed by the request. Other pages show a loading screen until
    // dataReturn has a user or a source.
    if (isInMeVC_) {
        user_ = runInfo().user();
        reloadUIData();
        initLoadingView();
    } else {
        showLoading();
    }
    requestUserInfo();
    // Set after requestUserInfo has cleared it, so the next tab switch or appearance asks for the
    // user again.
    needRefreshUserInfo_ = true;
    // Only affects tabs that already exist, which is the case in the me tab, where reloadUIData
    // above has built them.
    setAllTabFlags();
}

// Builds the header views once; which of them are shown is decided later by layoutForOwner. Tags
// matter: setButtonHighlight picks the avatar highlight for tag 11 and the rounded one for tag 1.
void JVUserViewController::configView() {
    auto& theme = themeManager();
    const float W = screenSize().width;
    auto me = self<JVUserViewController>();
    userProfileView_ = pf::make<pf::View>(pf::Rect(0, 0, W, kHeaderHeightInMeTab));
    userProfileView_->setBackgroundColor(pf::Color::clear());
    userProfileButton_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    userProfileButton_->setFrame(pf::Rect(0, 0, W, kHeaderHeightInMeTab));
    userProfileButton_->setTag(11);
    userProfileButton_->addTarget(pf::Action(me, &JVUserViewController::headImageClicked), pf::Control::TouchUpInside);
    // The border frame is 3 points larger on each side than the 73-point avatar, so it surrounds
    // it.
    headImageView_ = pf::make<pf::ImageView>(pf::Rect(12, 11, 73, 73));
    headBorder_ = pf::make<pf::ImageView>(pf::Rect(9, 8, 79, 79));
    headBorder_->setImage(theme.hasBorder("TimelineUserIcon") ? theme.themedImageNamed("user_border150") : nullptr);
    nameLabel_ = PeopleViews::clearLabel(pf::Rect(100, 12, 190, 24));
    nameLabel_->setTextColor(theme.getColorDicWithKey("kMeUserInfoNameColor"));
    nameLabel_->setFont(theme.getFontWithIdentifier("kMeUserInfoNameSize"));
    // The verification badge sits over the avatar's lower right corner.
    verifyIcon_ = pf::make<pf::ImageView>(pf::Rect(73, 72, 16, 16));
    rightArrow_ = pf::make<pf::ImageView>(pf::Rect(W - 20, 40, 9, 14));
    rightArrow_->setImage(theme.themedImageNamed("public_iconArrow"));

    relationArea_ = pf::make<pf::View>(pf::Rect(100, 42, 180, 44));
    followCountBg_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 180, 44));
    followCountBg_->setImage(theme.themedImageNamed("homepage_followBox"));
    const pf::Font numbers = theme.getBoldFontWithIdentifier("kMeUserInfoNumPASize");
    followCountLabel_ = PeopleViews::clearLabel(pf::Rect(0, 3, 90, 20));
    fansCountLabel_ = PeopleViews::clearLabel(pf::Rect(90, 3, 90, 20));
    followLabel_ = PeopleViews::clearLabel(pf::Rect(0, 23, 90, 17), "关注");
    fansLabel_ = PeopleViews::clearLabel(pf::Rect(90, 23, 90, 17), "粉丝");
    for (const auto& l : {followCountLabel_, fansCountLabel_}) {
        l->setTextColor(theme.getColorDicWithKey("kMeUserInfoNumPAColor"));
        l->setFont(numbers);
        l->setTextAlignment(pf::TextAlignment::Center);
    }
    for (const auto& l : {followLabel_, fansLabel_}) {
        l->setTextColor(theme.getColorDicWithKey("kMeUserInfoNumFanPAColor"));
        l->setFont(theme.getFontWithIdentifier("kMeUserInfoNumFanPASize"));
        l->setTextAlignment(pf::TextAlignment::Center);
    }
    auto followButton = pf::Button::buttonWithType(pf::Button::Type::Custom);
    followButton->setFrame(pf::Rect(0, 0, 90, 44));
    followButton->setTag(1);
    followButton->addTarget(pf::Action(me, &JVUserViewController::followCountClickd), pf::Control::TouchUpInside);
    auto fansButton = pf::Button::buttonWithType(pf::Button::Type::Custom);
    fansButton->setFrame(pf::Rect(90, 0, 90, 44));
    fansButton->setTag(1);
    fansButton->addTarget(pf::Action(me, &JVUserViewController::fansCountClicked), pf::Control::TouchUpInside);
    // The background is added first and the labels last, so labels draw above the buttons. Only
    // the two buttons take touches, so taps on the labels fall through to the button under them.
    for (const pf::Ref<pf::View>& v : std::initializer_list<pf::Ref<pf::View>>{
             followCountBg_, followButton, fansButton, followCountLabel_, fansCountLabel_, followLabel_, fansLabel_}) {
        v->setUserInteractionEnabled(v == followButton || v == fansButton);
        relationArea_->addSubview(v);
    }

    introArea_ = pf::make<pf::View>(pf::Rect(0, 0, W - 100, 80));
    statementLabel_ = PeopleViews::clearLabel(pf::Rect(15, 6, W - 130, 36));
    statementLabel_->setFont(theme.getFontWithIdentifier("kMeUserInfoSummarySize"));
    statementLabel_->setNumberOfLines(2);
    introArea_->addSubview(statementLabel_);
    // Five subject avatars of 26 points placed every 32 points: x runs 15, 47, 79, 111, 143.
    for (int i = 0; i < 5; ++i) {
        imgV_[i] = pf::make<pf::ImageView>(pf::Rect(15 + float(i) * 32, 46, 26, 26));
        introArea_->addSubview(imgV_[i]);
    }
    for (const pf::Ref<pf::View>& v : std::initializer_list<pf::Ref<pf::View>>{
             userProfileButton_, headImageView_, headBorder_, nameLabel_, verifyIcon_, rightArrow_, relationArea_})
        userProfileView_->addSubview(v);
}

// Before configView has run there are no header views, so only the flag is stored and layout waits
// for displayUserLayout.
void JVUserViewController::setIsMyself(bool myself) {
    isMyself_ = myself;
    if (!userProfileView_) return;
    layoutForOwner();
}

// Can be called repeatedly. The owner sees the follow and fan counters; anyone else sees the
// signature and subject avatars, moved next to the avatar at (85, 30) with their size kept.
void JVUserViewController::layoutForOwner() {
    if (isMyself_) {
        if (!relationArea_->superview()) userProfileView_->addSubview(relationArea_);
        introArea_->removeFromSuperview();
        return;
    }
    relationArea_->removeFromSuperview();
    statementLabel_->setTextColor(themeManager().getColorDicWithKey("kMeUserInfoSummaryColor"));
    auto f = introArea_->frame();
    introArea_->setFrame(pf::Rect(85, 30, f.size.width, f.size.height));
    userProfileView_->addSubview(introArea_);
}

// Runs once, the first time reloadUIData has a user. Everything built here depends on isMyself_
// and isInMeVC_, which is why dataReturn changes isMyself_ only while bgTableView_ is still null.
void JVUserViewController::displayUserLayout() {
    const auto screen = screenSize();
    layoutForOwner();
    heightHeaderSection_ = kHeaderHeightInMeTab;
    heightMaxTable_ = screen.height - 114;
    // Outside the me tab the header is resized to kHeaderHeight, and both the profile view and its
    // full-size button follow.
    if (!isInMeVC_) {
        heightHeaderSection_ = kHeaderHeight;
        for (const pf::Ref<pf::View>& v : std::initializer_list<pf::Ref<pf::View>>{userProfileButton_, userProfileView_}) {
            auto f = v->frame();
            f.size.height = kHeaderHeight;
            v->setFrame(f);
        }
    }
    initializeMenuTabs();
    view()->setBackgroundColor(pf::Color::patternWithImage(themeManager().themedImageNamed("home_mainBg")));

    // The outer table is 64 points shorter than the screen, leaving room for the navigation bar
    // and status bar.
    bgTableView_ = pf::make<pf::TableView>(pf::Rect(0, 0, screen.width, screen.height - 64), pf::TableView::Style::Plain);
    bgTableView_->setSeparatorStyle(pf::TableView::SeparatorStyle::None);
    bgTableView_->setBackgroundColor(pf::Color::clear());
    auto me = self<JVUserViewController>();
    bgTableView_->setDataSource(std::static_pointer_cast<pf::TableViewDataSource>(me));
    bgTableView_->setDelegate(std::static_pointer_cast<pf::TableViewDelegate>(me));
    refreshHeaderView_ = pf::make<PullRefreshHeaderView>(pf::Rect(0, -15, screen.width, 15));
    refreshHeaderView_->setDelegate(this);
    bgTableView_->addSubview(refreshHeaderView_);
    view()->addSubview(bgTableView_);

    // The badge class is created by name and may not exist; without it only newFans_ is stored.
    if (isMyself_) {
        // The me tab's badge of new fans, where that subsystem provides one.
        unreadViewMe_ = pf::cast<pf::View>(pf::ClassRegistry::create("JVUnreadCountView"));
        if (unreadViewMe_) {
            unreadViewMe_->setFrame(pf::Rect(260, 36, 20, 17));
            bgTableView_->addSubview(unreadViewMe_);
        }
        // A total of -1 leaves the stored fan count alone and only updates the badge.
        setNewFansCount(runInfo().unreadFansCount(), -1);
    }
    // Must run after the menu and relation area exist, since it only looks at their direct
    // subviews.
    setButtonHighlight();
    detailView_ = pf::make<pf::ScrollView>(pf::Rect(0, 0, screen.width, heightMaxTable_));
    detailView_->setBackgroundColor(pf::Color::clear());
    // detailView_ must exist before clickMenuTab, which empties it and puts the first tab's list
    // in.
    makeTabLists();
    adjustMenuLabel(0);
    clickMenuTab(1);
}

// Lays out one menu cell per tab with a name label tagged 11+10i, a number label tagged 12+10i and
// a button tagged i. The own and other name arrays hold 5 and 4 names, so menuTabCount() must not
// exceed those for the matching page.
void JVUserViewController::initializeMenuTabs() {
    auto& theme = themeManager();
    const float W = screenSize().width;
    widthMenuTab_ = isMyself_ ? kMenuTabWidthOwn : kMenuTabWidthOther;
    const float w = widthMenuTab_;
    menuView_ = pf::make<pf::ScrollView>(pf::Rect(0, 0, W, kTabBarHeight));
    menuView_->setBackgroundColor(pf::Color::patternWithImage(theme.themedImageNamed("user_tab_bg")));
    menuView_->setClipsToBounds(false);
    const int n = menuTabCount();
    for (int i = 0; i < n; ++i) {
        auto normal = pf::make<pf::ImageView>(pf::Rect(float(i) * w, 0, w, kTabBarHeight));
        normal->setImage(Resizable::resizableImageNamed("homepage_tab_normal", {10, 2, 10, 2}));
        menuView_->addSubview(normal);
    }
    // The highlight is a single view moved under the chosen tab; currentTabSelected reads the
    // chosen tab back from its x position.
    menuSelectBgView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, w, kTabBarHeight));
    menuSelectBgView_->setImage(Resizable::resizableImageNamed("homepage_tab_highlighted", {10, 2, 10, 2}));
    menuView_->addSubview(menuSelectBgView_);
    const char* own[] = {"发表", "赞", "评论", "直播", "草稿"};
    const char* other[] = {"发表", "赞", "关注", "粉丝"};
    auto me = self<JVUserViewController>();
    for (int i = 0; i < n; ++i) {
        auto name = PeopleViews::clearLabel(pf::Rect(float(i) * w - 1, 4, w, 23), isMyself_ ? own[i] : other[i]);
        name->setTag(11 + 10 * i);
        name->setTextAlignment(pf::TextAlignment::Center);
        auto number = PeopleViews::clearLabel(pf::Rect(float(i) * w, 20, w, 21), "0");
        number->setTag(12 + 10 * i);
        number->setTextAlignment(pf::TextAlignment::Center);
        menuView_->addSubview(name);
        menuView_->addSubview(number);
        auto button = pf::Button::buttonWithType(pf::Button::Type::Custom);
        button->setFrame(pf::Rect(float(i) * w, 0, w, kTabBarHeight));
        button->setTag(i);
        button->addTarget(pf::Action(me, &JVUserViewController::clickMenuBtn), pf::Control::TouchUpInside);
        menuView_->addSubview(button);
    }
    // The owner's menu is scrollable sideways; clickMenuTab scrolls it to keep the chosen tab in
    // view.
    if (isMyself_) {
        menuView_->setContentSize(pf::Size(320, 40));
        menuView_->setShowsHorizontalScrollIndicator(false);
    }
}

// Sets the highlighted background of each button that is a direct child of the four areas, by tag:
// 11 avatar style, 1 rounded rectangle, anything else the plain highlight. Areas not yet made are
// skipped.
void JVUserViewController::setButtonHighlight() {
    for (const pf::Ref<pf::View>& area : std::initializer_list<pf::Ref<pf::View>>{userProfileView_, relationArea_, menuView_, introArea_}) {
        if (!area) continue;
        for (const auto& v : area->subviews()) {
            auto button = pf::cast<pf::Button>(v);
            if (!button) continue;
            auto image = button->tag() == 11 ? JVUI::userAvatarButtonHighlightImage()
                         : button->tag() == 1 ? JVUI::buttonHighlightImageRoundRect()
                                              : JVUI::buttonHighlightImage();
            button->setBackgroundImage(image, pf::Control::StateHighlighted);
        }
    }
}

// With neither a user nor a user id, the page shows the source in a JVSourceViewController,
// replacing any earlier one, and none of the user layout is built.
void JVUserViewController::reloadUIData() {
    if (!user_ && userId_.empty()) {
        if (sourceVC_) {
            sourceVC_->view()->removeFromSuperview();
            sourceVC_->removeFromParentViewController();
        }
        sourceVC_ = pf::make<JVSourceViewController>();
        sourceVC_->setSource(source_);
        sourceVC_->setVc(self<JVRichViewController>());
        sourceVC_->setNavC(listNavigationController());
        sourceVC_->setNavItem(navigationItem());
        JV::setCustomTitle(*navigationItem(), "资讯源");
        addChildViewController(sourceVC_);
        view()->addSubview(sourceVC_->view());
        return;
    }
    JV::setCustomTitle(*navigationItem(), "个人主页");
    // The user layout is built on the first call that has a user or a user id; later calls only
    // refresh its contents.
    if (!bgTableView_) displayUserLayout();
    // Set before the user check, so a missing user clears the badge.
    verifyIcon_->setImage(user_ && user_->userAttr() == 6 ? themeManager().themedImageNamed("icon_vip") : nullptr);
    if (!user_) return;
    JVAvatar::setProfileAvatar(headImageView_, user_->avatar());
    nameLabel_->setText(user_->nickname());
    setTabCounters();
    if (!isMyself_) {
        reloadFollowState();
        statementLabel_->setText(user_->signature());
        auto subjects = user_->subjects();
        // At most five subject avatars are shown, and no more than the user has.
        for (size_t i = 0; subjects && i < subjects->size() && i < 5; ++i)
            RemoteImage::setImageWithURL(imgV_[i], Escaped::URLWithUnescapedString((*subjects)[i]->avatar()));
    } else {
        reloadDraftStatus();
        followCountLabel_->setText(count(user_->focusCount()));
        fansCountLabel_->setText(count(user_->fansCount()));
    }
}

// Menu number labels are found by tag. Positions 0 and 1 always show publish and praise counts; 2
// and 3 show comments and live items on the owner's page, and follows and fans on anyone else's.
void JVUserViewController::setTabCounters() {
    auto set = [this](int32_t index, int32_t n) {
        if (auto l = numberLabel(index)) l->setText(count(n));
    };
    set(0, user_->infoCount());
    set(1, user_->praiseCount());
    if (isMyself_) {
        set(2, user_->commentCount());
        set(3, user_->liveCount());
    } else {
        set(2, user_->focusCount());
        set(3, user_->fansCount());
    }
}

// The title follows the relationship: "加关注" when not following, "互相关注" when both follow each
// other, otherwise "已关注". The right button always runs changeRelationShip, which picks follow or
// unfollow from the same flag.
void JVUserViewController::reloadFollowState() {
    if (isMyself_ || !user_) return;
    const char* title = !user_->follow() ? "加关注" : user_->followed() ? "互相关注" : "已关注";
    JV::setRightButtonWithTitle(*navigationItem(), title, pf::Action(self<JVUserViewController>(), &JVUserViewController::changeRelationShip));
}

pf::Ref<pf::Button> JVUserViewController::followButton() const { return JV::rightButton(*const_cast<JVUserViewController*>(this)->navigationItem()); }

// Index 2 looks up tag 32; null before the menu exists or for a position it lacks.
pf::Ref<pf::Label> JVUserViewController::numberLabel(int32_t index) const {
    return menuView_ ? pf::cast<pf::Label>(menuView_->viewWithTag(12 + 10 * index)) : nullptr;
}

pf::Ref<pf::Label> JVUserViewController::nameLabelOfTab(int32_t index) const {
    return menuView_ ? pf::cast<pf::Label>(menuView_->viewWithTag(11 + 10 * index)) : nullptr;
}

// Part of JVUserPageContract. The badge hides at zero or less. The total is written into the user
// and the counter label only when it is 0 or more and a user is loaded; unlike count(), the label
// text is not clamped.
void JVUserViewController::setNewFansCount(int32_t newFans, int32_t totalFans) {
    newFans_ = newFans;
    if (unreadViewMe_) {
        // The badge shows its number through the class's own "count" property, set by name.
        unreadViewMe_->setHidden(newFans <= 0);
        if (auto routable = std::dynamic_pointer_cast<JVRoutable>(unreadViewMe_))
            routable->applyRouteParameters({{"count", newFans}});
    }
    if (totalFans >= 0 && user_) {
        user_->setFansCount(totalFans);
        if (fansCountLabel_) fansCountLabel_->setText(pf::format("%d", totalFans));
    }
}

// Ignored for a negative total or before the user is loaded.
void JVUserViewController::setFollowsTotalCount(int32_t total) {
    if (total < 0 || !user_) return;
    user_->setFocusCount(total);
    if (followCountLabel_) followCountLabel_->setText(pf::format("%d", total));
}

// ---- Tabs ---------------------------------------------------------------------------------------------

void JVUserViewController::makeTabLists() {
    // All lists share the frame of the detail area, whose height is heightMaxTable_.
    const float W = screenSize().width;
    const pf::Rect frame(0, 0, W, heightMaxTable_);
    auto me = self<JVUserViewController>();
    auto nav = listNavigationController();
    // Each list reports scrolling, paging and changes back to this page through JVTableAction, and
    // pushes screens on the page's navigation controller.
    auto setUp = [&](const pf::Ref<JVTable_Base>& list) {
        list->setDelegate(std::static_pointer_cast<JVTableAction>(me));
        list->setNavigationController(nav);
    };
    // Each tab gets its own placeholder, whose retry action re-runs the appearance refresh.
    auto placeholder = [&] {
        auto loading = JVLoadingView::loadingHardBgView(frame, pf::Action(me, &JVUserViewController::refreshWhenViewWillAppear));
        loading->setBackgroundColor(pf::Color::clear());
        return loading;
    };
    // Each entry is {tab, list, placeholder, needRefresh, list type for requestList, request
    // context, failure text, empty text}. The context string also keys the tab's request in tasks_
    // and finds the tab again in listReturn.
    tabs_.clear();
    {
        auto list = JVTable_Base::create<JVTable_InfoList>(frame);
        list->setVc(me);
        if (!isMyself_) list->setNeedCareDiscussState(false);
        setUp(list);
        tabs_.push_back({1, list, placeholder(), false, 1, "publishList", "获取我的发布",
                         isMyself_ ? "你还没有发表讨论" : "Ta还没有发表任何讨论"});
    }
    {
        auto list = JVTable_Base::create<JVTable_Subject>(frame);
        list->setIsCurrentUserData(isMyself_);
        if (!isMyself_) list->setType(2);
        setUp(list);
        tabs_.push_back({2, list, placeholder(), false, 2, "subscribeList", "获取订阅", ""});
    }
    {
        auto list = JVTable_Base::create<JVTable_InfoList>(frame);
        list->setIsShowPraiseLastTime(true);
        list->setIsCurrentUserData(isMyself_);
        list->setVc(me);
        setUp(list);
        tabs_.push_back({3, list, placeholder(), false, 3, "praiseList", "获取我赞",
                         isMyself_ ? "你还没赞过呢！看到好的记得要赞哦" : "Ta还没有称赞"});
    }
    // The owner's page has tabs 1 to 6 (publish, subscriptions, praise, comments, live, drafts);
    // anyone else's has 1 to 5 (publish, subscriptions, praise, follows, fans).
    if (isMyself_) {
        auto comments = JVTable_Base::create<JVTable_Comment>(frame);
        comments->setIsMyComments(true);
        comments->setVc(me);
        setUp(comments);
        tabs_.push_back({4, comments, placeholder(), false, 4, "commentList", "获取我的评论", "你还没评论过"});
        auto live = JVTable_Base::create<JVTable_InfoList>(frame);
        live->setNeedCareDiscussState(false);
        live->setIsLiveInfolist(true);
        live->setVc(me);
        setUp(live);
        tabs_.push_back({5, live, placeholder(), false, 19, "liveList", "获取我订阅的直播", "你还没有订阅的直播"});
        // Drafts are local: the tab has no list type or context, and its rows come from
        // reloadDraftStatus rather than a request.
        auto drafts = JVTable_Base::create<JVTable_Draft>(frame);
        drafts->setNeedShowLoadMoreCell(false);
        setUp(drafts);
        tabs_.push_back({6, drafts, placeholder(), false, 0, "", "", "你没有草稿"});
    } else {
        auto follows = JVTable_Base::create<JVTable_GeneralList>(frame);
        follows->setType(JVTable_GeneralList::Fans);
        follows->setVc(me);
        setUp(follows);
        tabs_.push_back({4, follows, placeholder(), false, 6, "followList", "获取我的关注", "Ta还没有关注任何人"});
        auto fans = JVTable_Base::create<JVTable_GeneralList>(frame);
        fans->setType(JVTable_GeneralList::Fans);
        fans->setVc(me);
        setUp(fans);
        tabs_.push_back({5, fans, placeholder(), false, 5, "fansList", "获取我的粉丝", "Ta还没有粉丝"});
    }
    // Every new tab starts out needing a first load, except drafts.
    setAllTabFlags();
}

// Linear search by tab number; null when the page lacks that tab, such as tab 6 on someone else's
// page.
JVUserViewController::Tab* JVUserViewController::tabFor(int32_t tab) {
    for (auto& t : tabs_)
        if (t.tab == tab) return &t;
    return nullptr;
}

const JVUserViewController::Tab* JVUserViewController::tabFor(int32_t tab) const {
    return const_cast<JVUserViewController*>(this)->tabFor(tab);
}

JVUserViewController::Tab* JVUserViewController::tabOfList(const JVTable_Base& list) {
    for (auto& t : tabs_)
        if (t.list.get() == &list) return &t;
    return nullptr;
}

pf::Ref<JVTable_Base> JVUserViewController::listOfTab(int32_t tab) const {
    auto t = tabFor(tab);
    return t ? t->list : nullptr;
}

pf::Ref<JVLoadingView> JVUserViewController::placeholderOfTab(int32_t tab) const {
    auto t = tabFor(tab);
    return t ? t->loading : nullptr;
}

bool JVUserViewController::needsRefresh(int32_t tab) const {
    auto t = tabFor(tab);
    return t && t->needRefresh;
}

void JVUserViewController::setAllTabFlags() {
    // Drafts (tab 6) are never marked because they are reloaded from local storage and never
    // requested.
    for (auto& t : tabs_) t.needRefresh = t.tab != 6;
}

// Maps a menu position to a tab number: position 1 is tab 3 and position 4 is tab 6. Out-of-range
// positions give 0, which no tab uses.
int32_t JVUserViewController::tabOfIndex(int32_t index) {
    static const int32_t tabs[] = {1, 3, 4, 5, 6};
    return index >= 0 && index < 5 ? tabs[index] : 0;
}

// The inverse of tabOfIndex. Tab 2 has no menu position and gives -1, as does any number outside 1
// to 6.
int32_t JVUserViewController::indexOfTab(int32_t tab) {
    static const int32_t positions[] = {0, -1, 1, 2, 3, 4};
    return tab >= 1 && tab <= 6 ? positions[tab - 1] : -1;
}

// The menu button's tag is its position, so the same value styles the labels and picks the tab.
void JVUserViewController::clickMenuBtn(pf::Ref<pf::Object> sender) {
    auto button = pf::cast<pf::Button>(sender);
    if (!button) return;
    adjustMenuLabel(int32_t(button->tag()));
    clickMenuTab(tabOfIndex(int32_t(button->tag())));
}

// Six positions are tried; those without both labels are skipped, so the loop fits both the
// five-tab and four-tab menus.
void JVUserViewController::adjustMenuLabel(int32_t index) {
    auto& theme = themeManager();
    for (int32_t i = 0; i < 6; ++i) {
        auto name = nameLabelOfTab(i);
        auto number = numberLabel(i);
        if (!name || !number) continue;
        const bool active = i == index;
        name->setTextColor(theme.getColorDicWithKey(active ? "kMeTabActiveTextColor" : "kMeTabTextColor"));
        name->setFont(theme.getFontWithIdentifier(active ? "kMeTabActiveTextSize" : "kMeTabTextSize"));
        number->setTextColor(theme.getColorDicWithKey(active ? "kMeTabActiveNumColor" : "kMeTabNumColor"));
        number->setFont(theme.getFontWithIdentifier(active ? "kMeTabActiveNumSize" : "kMeTabNumSize"));
    }
}

// Derives the tab from the highlight's x position: x = 2w gives position 2 and tab 4. Returns 0
// before the menu exists.
int32_t JVUserViewController::currentTabSelected() const {
    if (!menuSelectBgView_) return 0;
    return tabOfIndex(int32_t(menuSelectBgView_->frame().origin.x / widthMenuTab_));
}

// Selects a tab: moves the highlight, empties the detail area, sends any pending user-info
// request, then shows the drafts or the tab's list. A tab with no menu position is not shown.
void JVUserViewController::clickMenuTab(int32_t tab) {
    const int32_t p = indexOfTab(tab);
    const float w = widthMenuTab_, W = screenSize().width;
    if (isMyself_) {
        // Centres the chosen tab, clamped to the scrollable range. For a tab width of 80 and a
        // screen width of 320, position 3 gives 240 + 40 - 160 = 120, clamped to 5*80 - 320 = 80.
        float x = float(p) * w + w / 2 - W / 2;
        x = std::clamp(x, 0.0f, std::max(0.0f, 5 * w - W));
        menuView_->setContentOffset(pf::Point(x, 0), true);
    }
    menuSelectBgView_->setFrame(pf::Rect(float(p) * w, 0, w, 56));
    for (const auto& v : detailView_->subviews()) v->removeFromSuperview();
    if (needRefreshUserInfo_) {
        requestUserInfo();
        needRefreshUserInfo_ = false;
    }
    if (tab == 6) return reloadDataTab(6);
    if (auto t = tabFor(tab); t && p >= 0) showListTab(*t);
}

// The list goes on screen first, so rows already loaded stay visible while a refresh runs.
void JVUserViewController::showListTab(Tab& tab) {
    detailView_->addSubview(tab.list->tableView());
    const bool otherPeople = !isMyself_ && (tab.tab == 4 || tab.tab == 5);
    // Without a pending refresh the rows are just redrawn. Someone else's follow or fan list is
    // still requested when it is empty and its load-more state is 0.
    if (!tab.needRefresh && !(otherPeople && tab.list->dataSource().empty() && tab.list->loadMoreState() == 0))
        return reloadDataTab(tab.tab);
    // Cancels the tab's previous request so only the newest page lands in listReturn.
    endTask(tab.context);
    const std::string uid = user_ ? user_->userId() : userId_;
    // The two -1 bounds ask for the first page; the user id comes from the loaded user, or from
    // the route when no user has arrived yet.
    startTask(dataEngine().requestList(tab.listType, uid, -1, -1, kPageSize,
                                       pf::Action(self<JVUserViewController>(), &JVUserViewController::listReturn),
                                       pf::Value(tab.context)),
              tab.context);
    // The spinner only covers an empty list.
    if (tab.list->dataSource().empty()) {
        detailView_->addSubview(tab.loading);
        tab.loading->startLoading();
    }
}

// Appends a page of rows and decides whether more remain: a full page means more. With kPageSize
// 20, a page of 20 rows enables load-more and 19 ends it. A null page ends it and adds nothing.
void JVUserViewController::addToTable(Tab& tab, const pf::Array* page) {
    pf::Array rows = tab.list->dataSource();
    if (page)
        for (const auto& r : *page) rows.push_back(r);
    const bool more = page && page->size() > size_t(kPageSize - 1);
    tab.list->setLoadMoreState(more ? LoadMoreCell::MoreAvailable : LoadMoreCell::NoMore);
    tab.list->setNeedShowLoadMoreCell(more);
    tab.list->setDataSource(rows);
}

// Redraws a tab, touching the detail area only when that tab is selected, except for drafts, which
// always add their view.
void JVUserViewController::reloadDataTab(int32_t tabNumber) {
    const bool current = currentTabSelected() == tabNumber;
    if (tabNumber == 6) {
        if (current)
            for (const auto& v : detailView_->subviews()) v->removeFromSuperview();
        reloadDraftStatus();
        auto t = tabFor(6);
        if (!t) return;
        // Drafts show the table when there is at least one draft and the empty message otherwise,
        // and end any pull refresh at once, since no request follows.
        if (!t->list->dataSource().empty()) detailView_->addSubview(t->list->tableView());
        else {
            t->loading->emptyMessage(t->emptyText);
            detailView_->addSubview(t->loading);
        }
        if (isPullReloading_) donePullRefresh();
        return;
    }
    auto t = tabFor(tabNumber);
    if (!t) return;
    if (current)
        for (const auto& v : detailView_->subviews()) v->removeFromSuperview();
    const bool otherPeople = !isMyself_ && (tabNumber == 4 || tabNumber == 5);
    if (!t->list->dataSource().empty()) {
        // Someone else's fan list hides the load-more cell once it holds fewer than kPageSize
        // rows; every other tab hides it when the list reported no more.
        const bool hide = tabNumber == 5 && !isMyself_ ? t->list->dataSource().size() < size_t(kPageSize)
                                                       : t->list->loadMoreState() == LoadMoreCell::NoMore;
        if (hide) t->list->setNeedShowLoadMoreCell(false);
        t->list->tableView()->reloadData();
        if (current) detailView_->addSubview(t->list->tableView());
        return;
    }
    // An empty list that still expects more rows is refetched: at once if the page is on screen,
    // otherwise on its next appearance. Someone else's follows and fans skip this and show the
    // empty message.
    if (t->list->loadMoreState() == LoadMoreCell::MoreAvailable && !otherPeople) {
        needRefreshWhenAppear_ = true;
        t->needRefresh = true;
        if (view()->window()) refreshWhenViewWillAppear();
        return;
    }
    // The owner's empty publish tab offers a tip whose action opens the compose screen.
    if (tabNumber == 1 && isMyself_)
        t->loading->customLoadTip(t->emptyText, "", pf::Action(self<JVUserViewController>(), &JVUserViewController::writeADiscuss));
    else
        t->loading->emptyMessage(t->emptyText);
    if (current) detailView_->addSubview(t->loading);
}

// Reads the signed-in user's drafts from DraftManager, shows their number on menu position 4 on
// the owner's page, and makes them the rows of tab 6.
void JVUserViewController::reloadDraftStatus() {
    auto me = runInfo().user();
    auto drafts = DraftManager::draftsWithUserId(me ? me->userId() : std::string());
    if (auto l = numberLabel(4); l && isMyself_) l->setText(pf::format("%d", int(drafts.size())));
    auto t = tabFor(6);
    if (!t) return;
    pf::Array rows;
    for (const auto& d : drafts) rows.push_back(pf::Value(pf::Ref<pf::Object>(d)));
    t->list->setDataSource(rows);
}

// ---- Lifecycle ----------------------------------------------------------------------------------------

void JVUserViewController::viewWillAppear(bool animated) {
    // userChanged is raised elsewhere; here it scrolls back to the top and, on someone else's
    // page, marks the user info and the subscription, follow and fan tabs for reload.
    JVRichViewController::viewWillAppear(animated);
    if (userChanged()) {
        setUserChanged(false);
        if (bgTableView_) bgTableView_->setContentOffset(pf::Point(0, 0));
        if (!isMyself_) {
            needRefreshWhenAppear_ = needRefreshUserInfo_ = true;
            for (int32_t tab : {2, 4, 5})
                if (auto t = tabFor(tab)) t->needRefresh = true;
        }
    }
    // After the app has stayed long enough in the background everything is reloaded, drafts aside.
    if (stickBackendLongEnough()) {
        needRefreshWhenAppear_ = needRefreshUserInfo_ = true;
        setAllTabFlags();
    }
    if (needRefreshWhenAppear_) refreshWhenViewWillAppear();
    // Drafts can change while the page is hidden, so the owner's page always rereads them and
    // redraws the drafts tab if it is showing.
    if (isMyself_ && bgTableView_) {
        reloadDraftStatus();
        if (currentTabSelected() == 6) clickMenuTab(6);
    }
}

// Clears the flag first, then sends any pending user-info request and re-selects the current tab,
// which requests every tab marked needRefresh. Before the layout exists, or with no tab selected,
// only the user info is requested.
void JVUserViewController::refreshWhenViewWillAppear() {
    needRefreshWhenAppear_ = false;
    if (needRefreshUserInfo_) {
        requestUserInfo();
        needRefreshUserInfo_ = false;
    }
    if (bgTableView_ && currentTabSelected() != 0) clickMenuTab(currentTabSelected());
}

// ---- Results ------------------------------------------------------------------------------------------

void JVUserViewController::startTask(const pf::Ref<ZVTaskFacade>& facade, const std::string& context) {
    // A null facade is ignored. The facade is also added to the page's lifetime, and the entry
    // lets endTask and the destructor cancel it by context.
    if (!facade) return;
    lifetime().add(facade);
    tasks_.push_back({facade, context});
}

// Cancels and forgets every recorded request with this context; requests of other kinds keep
// running.
void JVUserViewController::endTask(const std::string& context) {
    for (auto it = tasks_.begin(); it != tasks_.end();) {
        if (it->context == context) {
            dataEngine().cancelTask(it->facade);
            it = tasks_.erase(it);
        } else {
            ++it;
        }
    }
}

// Only one user-info request runs at a time.
void JVUserViewController::requestUserInfo() {
    setLastEnterTime(pf::Clock::current().now().timeIntervalSince1970());
    endTask(kReqUserInfo);
    auto action = pf::Action(self<JVUserViewController>(), &JVUserViewController::dataReturn);
    // The lookup is by nickname only while no id is known, neither from the route nor from an
    // earlier result.
    if (userId_.empty() && !(user_ && !user_->userId().empty())) {
        startTask(dataEngine().requestMentionWithNickname(userNickName_, action, pf::Value(kReqUserInfo)), kReqUserInfo);
        return;
    }
    JV::setCustomTitle(*navigationItem(), "个人主页");
    // userId_ is preferred; the loaded user's id is the fallback.
    startTask(dataEngine().requestUserWithUserId(!userId_.empty() ? userId_ : user_->userId(), action, pf::Value(kReqUserInfo)),
              kReqUserInfo);
}

void JVUserViewController::dataReturn(pf::Ref<ZVTaskResult> result, pf::Value context) {
    // The request ended: it leaves the running list without being cancelled.
    std::erase_if(tasks_, [&](const Task& t) { return t.context == context.stringValue(); });
    auto stopPlaceholder = [this] {
        if (auto loading = loadingBgView()) {
            loading->stopLoading();
            loading->removeFromSuperview();
        }
    };
    // On success during a pull refresh, the current tab is re-selected; the pull handler has
    // marked it for refresh, so its list is requested and listReturn ends the pull.
    if (result->isSuccess()) {
        if (isPullReloading_) clickMenuTab(currentTabSelected());
        const pf::Ref<pf::Object> object = result->data().asObject();
        // A user result fills any missing id or nickname, so later requests go by id. In the me
        // tab it also replaces the signed-in user in runInfo.
        if (auto user = pf::cast<JVUser>(object)) {
            if (isInMeVC_) runInfo().updateCurrentUser(user);
            stopPlaceholder();
            user_ = user;
            if (userId_.empty()) userId_ = user->userId();
            if (userNickName_.empty()) userNickName_ = user->nickname();
            auto me = runInfo().user();
            // The page turns into the owner's page only before the layout is built; afterwards the
            // flag stays as it was.
            if (me && me->userId() == user->userId() && !isMyself_ && !bgTableView_) isMyself_ = true;
            reloadUIData();
        } else if (auto source = pf::cast<Source>(object)) {
            stopPlaceholder();
            source_ = source;
            reloadUIData();
        } else {
            if (auto loading = loadingBgView()) loading->failLoading(result->error(), "获取个人主页");
            ZVLogError("返回的类 %s", object ? "unknown" : "null");
        }
        // Stores the refresh time that pullRefreshTableHeaderDataSourceLastUpdated shows; this
        // runs for every successful result, even one of an unknown class.
        pf::UserDefaults::standard().setDouble(pf::Clock::current().now().timeIntervalSince1970(), kLastRefreshKey);
        pf::UserDefaults::standard().synchronize();
        return;
    }
    // On failure the pull refresh ends here, since no tab request follows.
    donePullRefresh();
    if (auto loading = loadingBgView()) {
        // Error code 1001 gets its own message; any other failure goes through failLoading.
        if (result->error() && result->error()->code() == 1001) loading->failLoadingWithErrorDescription("该用户或资讯源不存在");
        else loading->failLoading(result->error(), "获取个人主页");
    }
    ZVLogWarning("获取用户信息失败, error: %s", result->error() ? std::to_string(result->error()->code()).c_str() : "");
}

// Finds the tab whose context the result carries; a result for no known tab is dropped.
void JVUserViewController::listReturn(pf::Ref<ZVTaskResult> result, pf::Value context) {
    const std::string ctx = context.stringValue();
    std::erase_if(tasks_, [&](const Task& t) { return t.context == ctx; });
    Tab* tab = nullptr;
    for (auto& t : tabs_)
        if (ctx == t.context) tab = &t;
    if (!tab) return;
    if (result->isSuccess()) {
        tab->loading->stopLoading();
        tab->loading->removeFromSuperview();
        // A tab marked for refresh has its rows cleared before the page is added, so a first page
        // replaces the list while a load-more page appends to it.
        if (tab->needRefresh) tab->list->setDataSource({});
        tab->needRefresh = false;
        addToTable(*tab, result->data().asArray());
        reloadDataTab(tab->tab);
    } else {
        // On failure the rows stay, the placeholder shows the tab's failure text and the load-more
        // cell shows its failed state.
        tab->loading->failLoading(result->error(), tab->failText);
        tab->list->setLoadMoreState(LoadMoreCell::Failed);
    }
    if (isPullReloading_) donePullRefresh();
}

// Both follow and unfollow end here. The failure message is the action name stored by
// changeRelationShip with a fixed suffix.
void JVUserViewController::actionReturn(pf::Ref<ZVTaskResult> result, pf::Value context) {
    std::erase_if(tasks_, [&](const Task& t) { return t.context == context.stringValue(); });
    if (!result->isSuccess()) {
        ZVSimpleHUD::showError(result->error(), lastActionName_ + "失败, 请稍后再试");
        return;
    }
    ZVSimpleHUD::hideAnimated(true);
    // The relation is flipped locally instead of reloading the user, and the button title follows.
    user_->setFollow(!user_->follow());
    reloadFollowState();
    // The notification carries 1 or 0 for the new state and the user; the second one asks the
    // signed-in user's data to be reloaded.
    pf::NotificationCenter::defaultCenter().post(
        kNotificationFollowChange, pf::Value(pf::Ref<pf::Object>(self<JVUserViewController>())),
        pf::Dictionary{{kKeyOfStatus, user_->follow() ? 1 : 0}, {kKeyOfFollowUser, pf::Value(pf::Ref<pf::Object>(user_))}});
    pf::NotificationCenter::defaultCenter().post(kNotificationRefreshSelfUserData);
}

// ---- Actions ------------------------------------------------------------------------------------------

void JVUserViewController::backButtonPressed() {
    willPopToPrevious();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void JVUserViewController::retryLoading() {
    if (auto loading = loadingBgView()) loading->startLoading();
    requestUserInfo();
}

// The owner's avatar opens the profile editor and anyone else's opens the detail screen, both made
// by class name and given the loaded user. If the class cannot be made, nothing is pushed.
void JVUserViewController::headImageClicked() {
    if (isMyself_) {
        auto screen = pf::cast<pf::ViewController>(pf::ClassRegistry::create("JVMeProfileEditViewController"));
        if (auto routable = std::dynamic_pointer_cast<JVRoutable>(screen))
            routable->applyRouteParameters({{"user", pf::Value(pf::Ref<pf::Object>(user_))}});
        if (screen) customPushViewController(screen, true);
        return;
    }
    // Someone else's details need a loaded user, so taps before dataReturn do nothing.
    if (!user_) return;
    auto screen = pf::cast<pf::ViewController>(pf::ClassRegistry::create("JVUserDetailViewController"));
    if (auto routable = std::dynamic_pointer_cast<JVRoutable>(screen))
        routable->applyRouteParameters({{"user", pf::Value(pf::Ref<pf::Object>(user_))}});
    if (screen) customPushViewController(screen, true);
}

// Type 1 opens the follow list and type 2 in fansCountClicked the fan list, pushed on the page's
// navigation controller.
void JVUserViewController::followCountClickd() {
    JVRouter::shared()->openScreen("JVMeRelationListViewController", {{"type", 1}}, listNavigationController(),
                                   JVRouter::Presentation::Push);
}

void JVUserViewController::fansCountClicked() {
    JVRouter::shared()->openScreen("JVMeRelationListViewController", {{"type", 2}}, listNavigationController(),
                                   JVRouter::Presentation::Push);
}

// Guests are sent to login instead. Follow or unfollow is chosen from the user's current follow
// flag, and both requests share one context, so actionReturn handles either.
void JVUserViewController::changeRelationShip() {
    if (runInfo().isGuestUser()) return login();
    if (!user_) return;
    auto action = pf::Action(self<JVUserViewController>(), &JVUserViewController::actionReturn);
    if (user_->follow()) {
        lastActionName_ = "取消关注";
        startTask(dataEngine().deleteFollowWithUid(user_->userId(), action, pf::Value(kChangeRelation)), kChangeRelation);
    } else {
        lastActionName_ = "添加关注";
        startTask(dataEngine().addFollowWithUid(user_->userId(), action, pf::Value(kChangeRelation)), kChangeRelation);
    }
    // This HUD carries no context: closing it only hides it, and the change runs to its end.
    ZVSimpleHUD::showProgressWithMessage("正在" + lastActionName_,
                                         std::static_pointer_cast<ZVSimpleHUDDelegate>(self<JVUserViewController>()));
}

// Cancels every recorded request whose context equals the HUD's context.
void JVUserViewController::hudWasCanceled(const pf::Value& context) { endTask(context.stringValue()); }

void JVUserViewController::writeADiscuss() {
    JVRouter::shared()->openScreen("JVWriteViewController", {{"controllerType", 0}}, listNavigationController(),
                                   JVRouter::Presentation::Modal);
}

// Observed only on the owner's page: takes the signed-in user from runInfo, redraws at once if the
// layout exists, then asks the server for fresh data.
void JVUserViewController::userInfoRefresh(const pf::Notification&) {
    user_ = runInfo().user();
    if (user_) {
        userId_ = user_->userId();
        userNickName_ = user_->nickname();
    }
    if (bgTableView_) reloadUIData();
    requestUserInfo();
}

// On an account change the badge is cleared and, when a user is loaded, the fan total is zeroed.
// All running requests are cancelled and the first four tabs emptied.
void JVUserViewController::userDidChanged(const pf::Notification&) {
    setNewFansCount(0, user_ ? 0 : -1);
    for (auto& t : tasks_) dataEngine().cancelTask(t.facade);
    tasks_.clear();
    for (int32_t tab : {1, 2, 3, 4})
        if (auto t = tabFor(tab)) {
            t->list->setDataSource({});
            t->list->tableView()->reloadData();
        }
    // A guest gets no request; for a real account the new user is loaded and every tab marked for
    // the next appearance.
    if (!runInfo().isGuestUser()) {
        user_ = runInfo().user();
        if (user_) {
            userId_ = user_->userId();
            userNickName_ = user_->nickname();
        }
        requestUserInfo();
        needRefreshWhenAppear_ = true;
        setAllTabFlags();
    }
    if (bgTableView_ || user_) reloadUIData();
}

// ---- Coupled scrolling ----------------------------------------------------------------------------

void JVUserViewController::tableScrolls(pf::ScrollView& list) {
    if (!bgTableView_) return;
    const float B = bgTableView_->contentOffset().y;
    const float L = list.contentOffset().y;
    const float x = bgTableView_->contentOffset().x;
    // With the outer table at 30, a header height of 90 and an inner offset of 20, the outer table
    // moves to 50; an inner offset of 100 stops it at 90.
    if (L > 0 && B < heightHeaderSection_) {
        bgTableView_->setContentOffset(pf::Point(x, std::min(B + L, heightHeaderSection_)), false);
        list.setContentOffset(pf::Point(list.contentOffset().x, 0));
    } else if (L < 0 && B > 0) {
        bgTableView_->setContentOffset(pf::Point(x, B + L), false);
        scrollViewDidScroll(*bgTableView_);
        list.setContentOffset(pf::Point(list.contentOffset().x, 0));
    } else if (L < 0 && B <= 0) {
        if (B > kSpringBack) {
            // The pull stiffens as it grows.
            bgTableView_->setContentOffset(pf::Point(x, B + L * (1 - std::fabs(B) / 150)), false);
        } else {
            // At or beyond kSpringBack the outer table snaps back instead.
            resetBgTableOffset();
        }
        list.setContentOffset(pf::Point(list.contentOffset().x, 0));
    }
    const pf::Point now = bgTableView_->contentOffset();
    // Keeps the sign of the last outer move; resetBgTableOffset uses it to choose its snap
    // threshold.
    if (now.y != prePoint_.y) {
        dragDirection_ = now.y - prePoint_.y;
        prePoint_ = now;
    }
}

void JVUserViewController::tableBeiginDrag(pf::ScrollView&) { isDragging_ = true; }

// Forwards the end of an inner drag to the pull header as if the outer table had been dragged, so
// a pull through an inner list can still start a refresh.
void JVUserViewController::tableEndDrag(pf::ScrollView&, bool willDecelerate) {
    if (bgTableView_) scrollViewDidEndDragging(*bgTableView_, willDecelerate);
    isDragging_ = false;
    resetBgTableOffset();
}

void JVUserViewController::tableDidEndDecelerate(pf::ScrollView&) { resetBgTableOffset(); }

// After a drag the outer table rests at one of two places: header shown (0) or collapsed
// (heightHeaderSection_). During a pull refresh it is held open at kPullOpen instead.
void JVUserViewController::resetBgTableOffset() {
    if (!bgTableView_) return;
    const float x = bgTableView_->contentOffset().x;
    if (isPullReloading_) return bgTableView_->setContentOffset(pf::Point(x, kPullOpen), true);
    // Moving up, 15 points is enough to collapse; moving down, it collapses only beyond 80. An
    // offset of 20 collapses when moving up but reopens when moving down.
    const float threshold = dragDirection_ > 0 ? 15 : 80;
    const float y = bgTableView_->contentOffset().y > threshold ? heightHeaderSection_ : 0;
    bgTableView_->setContentOffset(pf::Point(x, y), true);
}

void JVUserViewController::scrollViewWillBeginDragging(pf::ScrollView& s) {
    if (&s == bgTableView_.get()) isDragging_ = true;
}

// Only a drag of the outer table feeds the pull header; scrolls set by tableScrolls while not
// dragging do not.
void JVUserViewController::scrollViewDidScroll(pf::ScrollView& s) {
    if (&s == bgTableView_.get() && isDragging_ && refreshHeaderView_) refreshHeaderView_->pullRefreshScrollViewDidScroll(s);
}

void JVUserViewController::scrollViewDidEndDragging(pf::ScrollView& s, bool) {
    if (&s != bgTableView_.get()) return;
    isDragging_ = false;
    if (refreshHeaderView_) refreshHeaderView_->pullRefreshScrollViewDidEndDragging(s);
}

// Marks the current tab (drafts aside) and asks for the user again; dataReturn then re-selects the
// tab, which reloads its list and ends the pull. With no tab selected, nothing starts.
void JVUserViewController::pullRefreshTableHeaderDidTriggerRefresh(PullRefreshHeaderView&) {
    const int32_t tab = currentTabSelected();
    if (tab < 1 || tab > 6) return ZVLogInfo(" 这是什么情况");
    if (tab != 6)
        if (auto t = tabFor(tab)) t->needRefresh = true;
    isPullReloading_ = true;
    requestUserInfo();
}

// Returns nothing until a successful user request has stored a time.
std::optional<pf::Date> JVUserViewController::pullRefreshTableHeaderDataSourceLastUpdated(PullRefreshHeaderView&) {
    const pf::Value stored = pf::UserDefaults::standard().objectForKey(kLastRefreshKey);
    if (stored.isNull()) return std::nullopt;
    return pf::Date(stored.doubleValue());
}

// Does nothing unless a pull refresh is running; the pull header is closed only after
// kRefreshEndDelay.
void JVUserViewController::donePullRefresh() {
    if (!isPullReloading_) return;
    isPullReloading_ = false;
    lifetime().performAfterDelay(kRefreshEndDelay, [this] {
        if (refreshHeaderView_ && bgTableView_) refreshHeaderView_->pullRefreshScrollViewDataSourceDidFinishedLoading(*bgTableView_);
    });
}

// ---- Table callbacks ----------------------------------------------------------------------------------

int64_t JVUserViewController::pagingKey(const pf::Value& row) {
    const auto object = row.asObject();
    if (auto praise = pf::cast<Praise>(object)) return praise->createTime();
    if (auto comment = pf::cast<Comment>(object)) return comment->createTime();
    if (auto user = pf::cast<JVUser>(object)) return user->time();
    return -1;
}

// Finds the tab by its table. Subscriptions and drafts never page, and a list that reported no
// more stays as it is.
void JVUserViewController::tableLoadMoreTriggered(PullListView& table, const pf::Value& lastObject) {
    Tab* tab = nullptr;
    for (auto& t : tabs_)
        if (t.list->tableView().get() == &table) tab = &t;
    if (!tab) return ZVLogInfo("what kind of return??");
    if (tab->tab == 2 || tab->tab == 6) return;
    if (tab->list->loadMoreState() == LoadMoreCell::NoMore) return;
    tab->list->setLoadMoreState(LoadMoreCell::Loading);
    int64_t maxTime = pagingKey(lastObject);
    // Info rows page by pageTime on the live list (type 19) and by time elsewhere.
    if (auto info = pf::cast<InfoSummary>(lastObject.asObject())) maxTime = tab->listType == 19 ? info->pageTime() : info->time();
    // Replaces any running request of the tab, like showListTab, but with maxTime as the upper
    // bound.
    endTask(tab->context);
    const std::string uid = user_ ? user_->userId() : userId_;
    startTask(dataEngine().requestList(tab->listType, uid, -1, maxTime, kPageSize,
                                       pf::Action(self<JVUserViewController>(), &JVUserViewController::listReturn),
                                       pf::Value(tab->context)),
              tab->context);
}

// A pull on an inner list marks subscriptions, praise and, on the owner's page, comments and live
// for reload, then refreshes at once when the page is on screen or on its next appearance.
bool JVUserViewController::tableRefreshTriggered(PullListView& table) {
    for (auto& t : tabs_)
        if (t.list->tableView().get() == &table && (t.tab == 2 || t.tab == 3 || (isMyself_ && (t.tab == 4 || t.tab == 5))))
            t.needRefresh = true;
    needRefreshUserInfo_ = needRefreshWhenAppear_ = true;
    if (view()->window()) refreshWhenViewWillAppear();
    return false;
}

// A list that changed its own rows is redrawn only when its tab is showing.
void JVUserViewController::tableDataSourceModified(JVTable_Base& list) {
    auto t = tabOfList(list);
    if (t && t->tab == currentTabSelected()) reloadDataTab(t->tab);
}

// Lowers one of the owner's counters after items were removed. If the tab has already loaded, or
// holds rows, the count drops by n and its menu label is updated. Otherwise the page reloads the
// user and the tab instead.
void JVUserViewController::countMinus(int32_t tab, int32_t n, const int32_t& (JVUser::*get)() const, void (JVUser::*set)(int32_t),
                                      int32_t index) {
    if (!isMyself_ || !user_) return;
    auto t = tabFor(tab);
    if (!t) return;
    if (!t->needRefresh || !t->list->dataSource().empty()) {
        (user_.get()->*set)((user_.get()->*get)() - n);
        // An index of -1, as subscriptions pass, updates no label.
        if (index >= 0)
            if (auto l = numberLabel(index)) l->setText(count((user_.get()->*get)()));
    } else {
        needRefreshWhenAppear_ = needRefreshUserInfo_ = true;
        t->needRefresh = true;
    }
}

void JVUserViewController::myDiscussCountMinus(int32_t n) { countMinus(1, n, &JVUser::infoCount, &JVUser::setInfoCount, 0); }
void JVUserViewController::praiseCountMinus(int32_t n) { countMinus(3, n, &JVUser::praiseCount, &JVUser::setPraiseCount, 1); }
void JVUserViewController::commentCountMinus(int32_t n) { countMinus(4, n, &JVUser::commentCount, &JVUser::setCommentCount, 2); }
void JVUserViewController::liveCountMinus(int32_t n) { countMinus(5, n, &JVUser::liveCount, &JVUser::setLiveCount, 3); }
void JVUserViewController::subscribeCountMinus(int32_t n) {
    countMinus(2, n, &JVUser::subscribeCount, &JVUser::setSubscribeCount, -1);
}

// The outer table has a header row and a detail row, each holding one shared view; adding it to
// the cell moves that view into whichever cell the table hands out.
pf::Ref<pf::TableViewCell> JVUserViewController::cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    const char* reuse = indexPath.section == 0 ? "header" : "detail";
    auto cell = table.dequeueReusableCell(reuse);
    if (!cell) {
        cell = pf::make<pf::TableViewCell>(pf::TableViewCell::Style::Default, reuse);
        cell->setSelectionStyle(pf::TableViewCell::SelectionStyle::None);
        cell->setBackgroundColor(pf::Color::clear());
    }
    cell->contentView()->addSubview(indexPath.section == 0 ? userProfileView_ : pf::Ref<pf::View>(detailView_));
    return cell;
}

float JVUserViewController::heightForRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) {
    // The detail row is as tall as the detail area, screen height less 114, so the inner list
    // fills it.
    return indexPath.section == 0 ? heightHeaderSection_ : screenSize().height - 114;
}

// The menu is the header of the second section, so it stays pinned at the top while the profile
// header scrolls away.
float JVUserViewController::heightForHeaderInSection(pf::TableView&, int32_t section) { return section == 0 ? 0 : kTabBarHeight; }

pf::Ref<pf::View> JVUserViewController::viewForHeaderInSection(pf::TableView&, int32_t section) {
    return section == 0 ? nullptr : pf::Ref<pf::View>(menuView_);
}
