/*
 * Builds and configures the general user row used by the people lists, friend news, notices,
 * pickers, invites and conversations. loadNib lays out every subview in code. setCellType then
 * removes, moves or adds views for the row kind, and setUserAttr and setActionBtnState set the
 * badge and the follow button's image. The follow button runs an add-follow or delete-follow task
 * through the data engine behind a progress HUD, whose cancel cancels the task. announce posts the
 * follow change, and actionReturn flips the entity's follow flag and redraws the button. The
 * static height helpers measure friend-news and notice text with the same fonts and widths the
 * rows use. loadNib must run before setCellType, because setCellType changes the views that
 * loadNib made.
 */
#include "people/screens/users/cells/JVTableCell_GL.h"

#include "Quantaflow/JovaStatManager.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "model/JVUser.h"
#include "model/ModelNotifications.h"
#include "model/Notice.h"
#include "model/Trend.h"
#include "people/screens/users/PeopleNotifications.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "ui/JVRouter.h"
#include "ui/JVUI.h"
#include "ui/ThemeManager.h"

namespace {

// Read on each call, so the layout follows the main screen's current width.
float screenWidth() { return pf::Screen::main().bounds().size.width; }

// Removes every '@', not only a leading one; friend-news text is shown this way.
std::string withoutAt(std::string text) {
    std::erase(text, '@');
    return text;
}

pf::Ref<pf::ImageView> makeImageView(const pf::Rect& frame) { return pf::make<pf::ImageView>(frame); }

pf::Ref<pf::Label> label(const pf::Rect& frame) {
    auto l = pf::make<pf::Label>(frame);
    l->setBackgroundColor(pf::Color::clear());
    return l;
}

// Does nothing for a null view, so callers can pass views that were never created.
void moveRight(const pf::Ref<pf::View>& view, float dx) {
    if (!view) return;
    auto f = view->frame();
    f.origin.x += dx;
    view->setFrame(f);
}

}  // namespace

// ---- Layout -------------------------------------------------------------------------------------------

JVTableCell_GL::JVTableCell_GL() = default;

// Cancels a follow task still in flight, then clears lifetime_, which holds that task and the
// delayed highlight reset, so neither outlives the cell.
JVTableCell_GL::~JVTableCell_GL() {
    if (t_) dataEngine().cancelTask(t_);
    lifetime_.clear();
}

// Only kTimelineNib gives the friend-news layout. For example, that layout uses a 30×30 avatar at
// (10,8) and an inset background at (50,2); every other nib uses a 40×40 avatar at (10,7) and a
// full-width background.
void JVTableCell_GL::loadNib(const std::string& nibName, const std::string& reuseIdentifier) {
    const float W = screenWidth();
    setReuseIdentifier(reuseIdentifier);
    setFrame(pf::Rect(0, 0, W, kHeight));
    auto content = contentView();
    const bool news = nibName == kTimelineNib;
    cellBgImageView_ = makeImageView(news ? pf::Rect(50, 2, W - 58, 51) : pf::Rect(0, 0, W, kHeight));
    timeline_line_ = makeImageView(pf::Rect(24, 48, 2, 10));
    timeline_line_->setTag(kTimelineLineTag);
    cellButton_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    cellButton_->setFrame(pf::Rect(0, 0, W, kHeight));
    headImageView_ = makeImageView(news ? pf::Rect(10, 8, 30, 30) : pf::Rect(10, 7, 40, 40));
    // The border image and the avatar button copy the avatar frame, so they must be made after
    // headImageView_.
    borderImageView_ = makeImageView(headImageView_->frame());
    headImgButton_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    headImgButton_->setFrame(headImageView_->frame());
    verifyIcon_ = makeImageView(news ? pf::Rect(31, 29, 11, 11) : pf::Rect(40, 37, 11, 11));
    nameLabel_ = label(pf::Rect(60, 8, 150, 19));
    newsLabel_ = label(pf::Rect(215, 8, 60, 19));
    subLabel_ = label(news ? pf::Rect(60, 30, 200, 15) : pf::Rect(60, 29, 180, 17));
    typeImageView_ = makeImageView(pf::Rect(0, 9, 18, 18));
    actionButton_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
    // Pinned 66 points from the right edge, so on a 320-point screen the button sits at x 254.
    actionButton_->setFrame(pf::Rect(W - 66, 13, 56, 28));
    cellSeperatorLine_ = pf::make<pf::View>(pf::Rect(0, kHeight - 1, W, 1));
    cellSeperatorLine_->setBackgroundColor(pf::Color::rgb(0xE3, 0xE6, 0xEA));
    // The order of adding sets the stacking: headImgButton_ lies above cellButton_, so avatar taps
    // reach the avatar button, and the separator is topmost.
    for (const pf::Ref<pf::View>& v : std::initializer_list<pf::Ref<pf::View>>{
             cellBgImageView_, timeline_line_, cellButton_, headImageView_, borderImageView_, headImgButton_,
             verifyIcon_, nameLabel_, newsLabel_, subLabel_, typeImageView_, actionButton_, cellSeperatorLine_})
        content->addSubview(v);
    // News rows lose the separator and gain the text view; every other row keeps the timeline line
    // hidden.
    if (news) {
        cellSeperatorLine_->removeFromSuperview();
        multiLineTextView_ = pf::make<JVMeTextView>(pf::Rect(60, 10, 260, 50));
        content->addSubview(multiLineTextView_);
    } else {
        timeline_line_->setHidden(true);
    }
    auto me = self<JVTableCell_GL>();
    headImgButton_->addTarget(pf::Action(me, &JVTableCell_GL::headImageClicked), pf::Control::TouchUpInside);
    cellButton_->addTarget(pf::Action(me, &JVTableCell_GL::cellButtonClicked), pf::Control::TouchUpInside);
    actionButton_->addTarget(pf::Action(me, &JVTableCell_GL::actionBtnClicked), pf::Control::TouchUpInside);
    // Called last, so configView can pick the border image from the avatar width chosen above.
    awakeFromNib();
}

void JVTableCell_GL::awakeFromNib() {
    JVCellBase::awakeFromNib();
    configView();
    nameLabel_->setText("");
    subLabel_->setText("");
    newsLabel_->setText("");
    headImgButton_->setBackgroundImage(JVUI::userAvatarButtonHighlightImage(), pf::Control::StateHighlighted);
    cellButton_->setBackgroundImage(JVUI::buttonHighlightImage(), pf::Control::StateHighlighted);
}

void JVTableCell_GL::configView() {
    setBackgroundColor(pf::Color::clear());
    // Found by tag under the content view rather than through the member.
    if (auto line = pf::cast<pf::ImageView>(contentView()->viewWithTag(kTimelineLineTag)))
        line->setImage(themeManager().themedImageNamed("timeline_line"));
    // The avatar's frame: round on the friend-news rows, rounded corners on the others.
    borderImageView_->setImage(themeManager().themedImageNamed(
        headImageView_->frame().size.width < 32 ? "user_borderTimeline" : "user_border"));
    nameLabel_->setTextColor(themeManager().getColorDicWithKey("kPublicContactsNameTextColor"));
    nameLabel_->setFont(themeManager().getFontWithIdentifier("kPublicContactsNameTextSize"));
    subLabel_->setTextColor(themeManager().getColorDicWithKey("kPublicContactsTelTextColor"));
    subLabel_->setFont(themeManager().getFontWithIdentifier("kPublicContactsTelTextSize"));
}

// Every call first takes the checkbox off and zeroes the button state. Any type numbered above
// Invite stops there. The Conversation and Recommended branches add a new label on every call, and
// Recommended adds 15 to the height each time.
void JVTableCell_GL::setCellType(int32_t type) {
    type_ = type;
    if (multiSelectBtn_) multiSelectBtn_->removeFromSuperview();
    actionBtnState_ = 0;
    if (type > Invite) return;
    const float W = screenWidth();
    switch (type) {
        case FriendNews:
        case Notice:
            resetMultiLineTextView();
            cellButton_->removeFromSuperview();
            break;
        case Conversation:
            actionButton_->removeFromSuperview();
            // A time label in the rightmost 50 points, placed where the removed action button was.
            timeLabel_ = label(pf::Rect(W - 50, 13, 50, 13));
            timeLabel_->setFont(themeManager().getFontWithIdentifier("kTimelinePublishtimeSize"));
            timeLabel_->setTextColor(themeManager().getColorDicWithKey("kTimelinePublishtimeColor"));
            contentView()->addSubview(timeLabel_);
            break;
        case Fans:
        case Follows: newsLabel_->removeFromSuperview(); break;
        case Recommended: {
            newsLabel_->removeFromSuperview();
            subLabel_->setTextColor(themeManager().getColorDicWithKey("kSquareFriendslistReasonTextColor"));
            subLabel_->setFont(themeManager().getFontWithIdentifier("kSquareFriendslistReasonTextSize"));
            auto s = subLabel_->frame();
            // Placed 4 points into the bottom of subLabel_. With the default sub frame (y 29,
            // height 17) its top is at y 42.
            recommandLabel_ = label(pf::Rect(nameLabel_->frame().origin.x, s.maxY() - 4, 180, s.size.height));
            recommandLabel_->setTextColor(themeManager().getColorDicWithKey("kPublicContactsTelTextColor"));
            recommandLabel_->setFont(themeManager().getFontWithIdentifier("kPublicContactsTelTextSize"));
            contentView()->addSubview(recommandLabel_);
            nameLabel_->setFont(pf::Font::systemFont(17));
            auto f = frame();
            f.size.height += 15;
            setFrame(f);
            cellButton_->setFrame(pf::Rect(0, 0, f.size.width, f.size.height));
            auto n = nameLabel_->frame();
            n.origin.y -= 3;
            nameLabel_->setFrame(n);
            break;
        }
        case FriendsPicker:
        case MentionPicker: {
            auto c = cellButton_->frame();
            c.origin.x = 0;
            c.size.height += 1;
            cellButton_->setFrame(c);
            cellSeperatorLine_->removeFromSuperview();
            setBackgroundView(
                pf::make<pf::ImageView>(themeManager().themedImageNamed("home_write_tableCellBackground")));
            actionButton_->removeFromSuperview();
            auto s = subLabel_->frame();
            s.size.width += 90;
            subLabel_->setFrame(s);
            if (type == MentionPicker) {
                headImgButton_->removeFromSuperview();
                // Shifts the row 29 points right to make room for the 19-point checkbox at x 10.
                // With the earlier +90 and the −39 below, the sub label ends up 51 points wider
                // than in loadNib.
                for (const pf::Ref<pf::View>& v :
                     std::initializer_list<pf::Ref<pf::View>>{headImageView_, subLabel_, nameLabel_, verifyIcon_,
                                                              borderImageView_, newsLabel_, headImgButton_})
                    moveRight(v, 29);
                s = subLabel_->frame();
                s.size.width -= 39;
                subLabel_->setFrame(s);
                auto v = verifyIcon_->frame();
                v.origin.y -= 2;
                verifyIcon_->setFrame(v);
                // The checkbox is made once and kept. Because the top of this method removes it,
                // it is added again on every MentionPicker call.
                if (!multiSelectBtn_) {
                    multiSelectBtn_ = pf::Button::buttonWithType(pf::Button::Type::Custom);
                    multiSelectBtn_->setFrame(pf::Rect(10, 18, 19, 19));
                    multiSelectBtn_->setContentHorizontalAlignment(pf::Control::HorizontalAlignment::Left);
                    multiSelectBtn_->setImage(themeManager().themedImageNamed("form_checkbox"),
                                              pf::Control::StateNormal);
                    multiSelectBtn_->setImage(themeManager().themedImageNamed("form_checkbox_checked"),
                                              pf::Control::StateSelected);
                    multiSelectBtn_->addTarget(pf::Action(self<JVTableCell_GL>(), &JVTableCell_GL::cellButtonClicked),
                                               pf::Control::TouchUpInside);
                }
                contentView()->addSubview(multiSelectBtn_);
            }
            break;
        }
        case Invite:
            setBackgroundView(pf::make<pf::ImageView>(themeManager().themedImageNamed("sub_tablecellBg_110px")));
            cellSeperatorLine_->removeFromSuperview();
            break;
        default: break;
    }
}

// Only attribute 6 shows the V badge; any other value leaves both icons empty.
void JVTableCell_GL::setUserAttr(int32_t attr) {
    userAttr_ = attr;
    verifyIcon_->setImage(nullptr);
    typeImageView_->setImage(nullptr);
    if (attr == 6) verifyIcon_->setImage(themeManager().themedImageNamed("home_iconV"));
}

// Takes the id from either entity kind the rows show. Any other entity gives an empty id.
std::string JVTableCell_GL::entityUserId() const {
    if (auto user = pf::cast<JVUser>(cellEntity())) return user->userId();
    if (auto friendStatus = pf::cast<FriendStatus>(cellEntity())) return friendStatus->userId();
    return {};
}

// An empty id never counts as the signed-in user, even when that user's id is empty too.
bool JVTableCell_GL::entityIsMe() const {
    auto me = runInfo().user();
    return me && !entityUserId().empty() && entityUserId() == me->userId();
}

// A state of 1 means the entity is followed. Types ordered before Fans, and the two pickers, only
// store the state and keep their image.
void JVTableCell_GL::setActionBtnState(int32_t state) {
    actionButton_->setEnabled(true);
    actionBtnState_ = state;
    if (type_ < Fans || type_ == FriendsPicker || type_ == MentionPicker) return;
    // Records the image name alongside setting it; a null name clears both.
    auto image = [this](const char* name) {
        actionImageName_ = name ? name : "";
        actionButton_->setBackgroundImage(name ? themeManager().themedImageNamed(name) : nullptr,
                                          pf::Control::StateNormal);
    };
    // button_addedBoth is chosen when the entity's followed flag is set, otherwise button_added.
    auto followImage = [](bool followed) { return followed ? "button_addedBoth" : "button_added"; };
    if (type_ == Fans || type_ == Recommended || type_ == Contacts) {
        auto user = pf::cast<JVUser>(cellEntity());
        // Writes the state back into the entity, so the model matches the button.
        if (user) user->setFollow(state == 1);
        if (entityIsMe()) {
            actionButton_->setEnabled(false);
            return image(nullptr);
        }
        return image(state != 1 ? "button_add" : followImage(user && user->followed()));
    }
    if (type_ == Follows) {
        auto user = pf::cast<JVUser>(cellEntity());
        // Unfollowing on the Follows list asks the delegate to remove the row and tells the own
        // page to reload its counts.
        if (state != 1) {
            image("button_add");
            if (auto d = delegate()) d->cellRemoved(*this);
            pf::NotificationCenter::defaultCenter().post(kNotificationRefreshSelfUserData, pf::Value());
            return;
        }
        return image(followImage(user && user->followed()));
    }
    // An invite row shows inviteBtn unless the state is 1. It shows button_add while the
    // FriendStatus lacks the follow flag.
    if (type_ == Invite) {
        if (entityIsMe()) {
            actionButton_->setEnabled(false);
            return image(nullptr);
        }
        auto friendStatus = pf::cast<FriendStatus>(cellEntity());
        if (state != 1) return image("inviteBtn");
        if (!friendStatus || !friendStatus->follow()) return image("button_add");
        return image(followImage(friendStatus->followed()));
    }
}

// Replaces the text view with a fresh one at the old origin, or at (60,10) when there was none, so
// no earlier text or attributes carry over.
void JVTableCell_GL::resetMultiLineTextView() {
    pf::Point origin(60, 10);
    if (multiLineTextView_) {
        origin = multiLineTextView_->frame().origin;
        multiLineTextView_->removeFromSuperview();
    }
    multiLineTextView_ = pf::make<JVMeTextView>(pf::Rect(origin.x, origin.y, 260, 50));
    multiLineTextView_->setTheColor(pf::Color::rgb(215, 215, 215));
    multiLineTextView_->setTheFont(pf::Font::systemFont(15));
    if (type_ == FriendNews) {
        multiLineTextView_->setIsTouchable(false);
        multiLineTextView_->setDelegate(this);
        multiLineTextView_->setMaxWidth(kNewsTextWidth);
    } else if (type_ == Notice) {
        multiLineTextView_->setMaxWidth(kNoticeTextWidth);
    } else {
        multiLineTextView_->setMaxWidth(screenWidth());
    }
    contentView()->addSubview(multiLineTextView_);
}

// The head is prefixed with two spaces of separation, and the measured text height is returned.
// For example, h 36 gives a background 66 points high (h + 30).
float JVTableCell_GL::setMultiLineNewsContent(const std::string& content, const std::string& head, float maxWidth) {
    std::optional<pf::AttributedString> prefix;
    if (!head.empty())
        prefix = pf::AttributedString(head + "  ",
                                      {.font = themeManager().getFontWithIdentifier("kMeFriendStateUserNameSize"),
                                       .color = themeManager().getColorDicWithKey("kMeFriendStateUserNameColor")});
    resetMultiLineTextView();
    if (prefix) multiLineTextView_->setSpecificText(*prefix);
    multiLineTextView_->setTheText(withoutAt(content));
    multiLineTextView_->setMaxWidth(maxWidth);
    multiLineTextView_->setTheColor(themeManager().getColorDicWithKey("kMeNotificationMainTextColor"));
    multiLineTextView_->setNeedsDisplay();
    // The 100000 bound leaves the height effectively unlimited, so only the width wraps.
    float h = multiLineTextView_->sizeThatFits(pf::Size(maxWidth, 100000)).height;
    auto f = multiLineTextView_->frame();
    multiLineTextView_->setFrame(pf::Rect(f.origin.x, f.origin.y, maxWidth, h));
    auto bg = cellBgImageView_->frame();
    bg.size.height = h + 30;
    cellBgImageView_->setFrame(bg);
    return h;
}

// A null trend gives 55. Otherwise the result is the text height plus 22 and 33; for example, 18
// points of text gives 73.
float JVTableCell_GL::heightOfFriendNews(const pf::Ref<Trend>& trend) {
    JVMeTextView text;
    text.setTheFont(pf::Font::systemFont(15));
    text.setIsTouchable(true);
    if (!trend) return 55;
    if (auto user = trend->user(); user && !user->nickname().empty())
        text.setSpecificText(pf::AttributedString(user->nickname() + "  ",
                                                  {.font = pf::Font::systemFont(15), .color = pf::Color::white()}));
    text.setTheText(trend->content());
    return text.sizeThatFits(pf::Size(kNewsTextWidth, 100000)).height + 22 + 33;
}

// A null notice gives 39; otherwise the text height plus 39.
float JVTableCell_GL::heightOfNotice(const pf::Ref<::Notice>& notice) {
    JVMeTextView text;
    text.setTheFont(pf::Font::systemFont(15));
    if (!notice) return 39;
    if (auto user = notice->user(); user && !user->nickname().empty()) {
        auto& theme = ScreenServices::currentThemeManager();
        text.setSpecificText(pf::AttributedString(user->nickname() + "  ",
                                                  {.font = theme.getFontWithIdentifier("kPublicContactsNameTextSize"),
                                                   .color = theme.getColorDicWithKey("kPublicContactsNameTextColor")}));
    }
    text.setTheText(notice->content());
    return text.sizeThatFits(pf::Size(kNoticeTextWidth, 100000)).height + 39;
}

float JVTableCell_GL::cellHeightOfFriendNews(const pf::Ref<Trend>& trend) const { return heightOfFriendNews(trend); }
float JVTableCell_GL::cellHeightOfNotice(const pf::Ref<::Notice>& notice) const { return heightOfNotice(notice); }

// ---- Actions ------------------------------------------------------------------------------------------

void JVTableCell_GL::cellButtonClicked(pf::Ref<pf::Object> sender) {
    // Flashes the pressed button by setting the highlight image as its normal background. After
    // kFlashSeconds the image is cleared through a weak reference, so a released button is never
    // touched.
    auto button = pf::cast<pf::Button>(sender);
    if (!disableHighlight_ && button) {
        button->setBackgroundImage(JVUI::buttonHighlightImage(), pf::Control::StateNormal);
        lifetime_.performAfterDelay(kFlashSeconds, [this, weak = std::weak_ptr<pf::Button>(button)] {
            if (auto b = weak.lock()) hightDisapper(b);
        });
    }
    // On user-list rows, a tap anywhere on the row acts like an avatar tap.
    if (type_ == Fans || type_ == Follows || type_ == Recommended || type_ == Invite || type_ == Contacts)
        return headImageClicked();
    if (auto d = delegate()) d->cellClicked(*this);
}

void JVTableCell_GL::hightDisapper(pf::Ref<pf::Object> button) {
    if (auto b = pf::cast<pf::Button>(button)) b->setBackgroundImage(nullptr, pf::Control::StateNormal);
}

void JVTableCell_GL::headImageClicked() {
    // Notice and picker rows ignore avatar taps.
    if (type_ == Notice || type_ == FriendsPicker || type_ == MentionPicker) return;
    if (auto d = delegate()) d->cellHeadImageClick(*this);
}

void JVTableCell_GL::cancelRequest() {
    if (!t_) return;
    dataEngine().cancelTask(t_);
    t_ = nullptr;
}

// The task is kept both in t_, for cancelRequest, and in lifetime_, for the destructor. The HUD's
// delegate is this cell, so cancelling the HUD cancels the task.
void JVTableCell_GL::follow(bool follow, const std::string& hudText) {
    auto me = self<JVTableCell_GL>();
    const std::string userId = entityUserId();
    t_ = follow
             ? dataEngine().addFollowWithUid(userId, pf::Action(me, &JVTableCell_GL::addFollowActionReturn), {})
             : dataEngine().deleteFollowWithUid(userId, pf::Action(me, &JVTableCell_GL::removeFollowActionReturn), {});
    lifetime_.add(t_);
    ZVSimpleHUD::showProgressWithMessage(hudText, std::static_pointer_cast<ZVSimpleHUDDelegate>(me));
}

void JVTableCell_GL::actionBtnClicked() {
    if (type_ == Fans || type_ == Follows || type_ == Recommended || type_ == Contacts) {
        // Guests are handed to the delegate instead of sending a request; without a delegate only
        // an error is logged.
        if (runInfo().isGuestUser()) {
            if (auto d = delegate()) d->cellActionTriggered(*this);
            else ZVLogError("需要设置delegate 方法， 弹出登陆界面");
            return;
        }
        // A pending follow task is cancelled before a new one starts, so two never race on the
        // same row.
        cancelRequest();
        // A nonzero state means the entity is followed, so the tap unfollows.
        if (actionBtnState_ != 0) return follow(false, "正在取消关注...");
        if (type_ == Recommended)
            if (auto user = pf::cast<JVUser>(cellEntity()))
                JovaStatManager::sharedInstance().logRecommendUserFollow(user->userId(), user->recommendFlag());
        return follow(true, "正在加关注...");
    }
    // Invite rows follow or unfollow only when the FriendStatus has a status. Otherwise they fall
    // through to the delegate like every other type.
    if (type_ == Invite) {
        cancelRequest();
        auto friendStatus = pf::cast<FriendStatus>(cellEntity());
        if (friendStatus && friendStatus->status()) {
            if (friendStatus->follow()) return follow(false, " 正在取消关注");
            return follow(true, "正在加关注...");
        }
    }
    if (auto d = delegate()) d->cellActionTriggered(*this);
}

void JVTableCell_GL::hudWasCanceled(const pf::Value&) { cancelRequest(); }

void JVTableCell_GL::textViewRichTouchEnd(JVMeTextView&, JVMeRichObject& object) {
    std::string name = object.text;
    // Keeps only the text after the first '@' as the nickname, which opens that user's page by
    // push.
    if (auto at = name.find('@'); at != std::string::npos) name = name.substr(at + 1);
    auto nav = pf::cast<pf::ViewController>(navC().lock());
    JVRouter::shared()->openScreen("JVUserViewController", pf::Dictionary{{"nickname", name}}, nav,
                                   JVRouter::Presentation::Push);
}

// ---- Results ------------------------------------------------------------------------------------------

void JVTableCell_GL::announce(const pf::Ref<ZVTaskResult>& result, bool followed) {
    // On failure, the error HUD is shown and actionReturn clears t_, so the button state stays
    // unchanged.
    if (!result->isSuccess()) {
        ZVSimpleHUD::showError(result->error(), followed ? "添加关注失败, 请稍后再试" : "取消关注失败, 请稍后再试");
        return actionReturn(result);
    }
    pf::Ref<pf::Object> user = cellEntity();
    // Invite rows post a JVUser copied from the FriendStatus, so observers always receive a
    // JVUser, or the cell's own entity otherwise.
    if (type_ == Invite) {
        auto friendStatus = pf::cast<FriendStatus>(cellEntity());
        auto announced = pf::make<JVUser>();
        if (friendStatus) {
            announced->setUserId(friendStatus->userId());
            announced->setNickname(friendStatus->nickname());
            announced->setUsername(friendStatus->username());
            announced->setFollowed(friendStatus->followed());
        }
        user = announced;
    }
    // The notification's object is this cell; the user info carries status 1 for a follow or 0 for
    // an unfollow, and the user.
    pf::NotificationCenter::defaultCenter().post(
        kNotificationFollowChange, pf::Value(pf::Ref<pf::Object>(self<JVTableCell_GL>())),
        pf::Dictionary{{kKeyOfStatus, followed ? 1 : 0}, {kKeyOfFollowUser, pf::Value(user)}});
    actionReturn(result);
}

void JVTableCell_GL::addFollowActionReturn(pf::Ref<ZVTaskResult> result) { announce(result, true); }
void JVTableCell_GL::removeFollowActionReturn(pf::Ref<ZVTaskResult> result) { announce(result, false); }

// On success, the HUD is hidden, the own page is told to reload, and the entity's follow flag is
// toggled.
void JVTableCell_GL::actionReturn(pf::Ref<ZVTaskResult> result) {
    t_ = nullptr;
    if (!result->isSuccess()) return ZVLogError("general list action fail！！");
    ZVSimpleHUD::hideAnimated(true);
    pf::NotificationCenter::defaultCenter().post(kNotificationRefreshSelfUserData, pf::Value());
    if (auto user = pf::cast<JVUser>(cellEntity())) user->setFollow(!user->follow());
    else if (auto friendStatus = pf::cast<FriendStatus>(cellEntity())) friendStatus->setFollow(!friendStatus->follow());
    // Non-invite rows flip the state: a Fans row at 0 becomes 1 after a follow. Invite rows keep
    // their state and let the toggled FriendStatus pick the image.
    setActionBtnState(type_ == Invite ? actionBtnState_ : (actionBtnState_ ? 0 : 1));
}
