/*
 * Implements the betting base screen's side of the share sheet. The delegate callbacks save the
 * sheet's platform picks when it goes away and send an unbound platform to the binding screen.
 * viewDidAppear, on the next appearance after bindWithPlatform, rebuilds the sheet from the stored
 * fields with those picks. loginSuccessWithPtype adds the platform just bound, but only while
 * betShareViewWillDismiss has marked the picks as held. viewDidAppear then uses the picks and
 * clears both.
 */
#include "betting/share/JVBetShareViewController.h"

#include <algorithm>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "pf/ui/TabBarController.h"
#include "ui/JVRouter.h"

JVBetShareViewController::JVBetShareViewController() = default;
JVBetShareViewController::~JVBetShareViewController() = default;

// ---- Share requests -------------------------------------------------------------------------------------

// No betting screen offers a sheet: these requests are heard and dropped.
void JVBetShareViewController::shareMyRankInFriends(int32_t) {}
void JVBetShareViewController::shareRankInTopList(const pf::Value&) {}
void JVBetShareViewController::shareBetWithMatch(const pf::Ref<BetMatch>&, const std::string&, int64_t, bool, bool) {}

// Null when the screen has neither a tab bar controller nor a navigation controller. The snapshot
// uses the main screen's scale, so its pixel size matches what is on the display.
pf::Ref<pf::Image> JVBetShareViewController::currentScreenshot() {
    pf::Ref<pf::ViewController> holder = tabBarController();
    if (!holder) holder = navigationController();
    if (!holder) return nullptr;
    return holder->view()->snapshot(pf::Screen::main().scale());
}

// ---- JVBetShareViewDelegate -------------------------------------------------------------------------------

void JVBetShareViewController::bindWithPlatform(int32_t platform) {
    // Set before the navigation check, so it stays set even when there is nothing to push onto.
    showingShareView_ = true;
    auto nav = navigationController();
    if (!nav) return;
    // This screen goes in as the binding screen's "delegate" parameter. That is how
    // loginSuccessWithPtype and loginCanceledWithPtype can be reached.
    pf::Dictionary parameters{{"platformType", platform},
                              {"delegate", pf::Value(pf::Ref<pf::Object>(self<JVBetShareViewController>()))}};
    JVRouter::shared()->openScreen("JVAuthorizeWebViewController", parameters, nav, JVRouter::Presentation::Push);
}

void JVBetShareViewController::betShareViewWillDismiss() {
    // Reset first, so that with no sheet the saved picks are empty and holdsSelection_ is false.
    // loginSuccessWithPtype then ignores any platform bound afterwards.
    selectedPlatforms_.clear();
    holdsSelection_ = false;
    if (betShareView_) {
        selectedPlatforms_ = betShareView_->shareDocks();
        holdsSelection_ = true;
    }
    // Dropping the reference means a later viewDidAppear has no old sheet to remove.
    betShareView_ = nullptr;
}

void JVBetShareViewController::shareFinished(bool) {
    // The success flag is not looked at, so the match is marked either way. Nothing happens when
    // there is no current match.
    if (currentBetMatch_) currentBetMatch_->setSharePoints(true);
}

// ---- JVAuthorizeWebViewControllerDelegate ---------------------------------------------------------------

void JVBetShareViewController::loginSuccessWithPtype(int32_t platform) {
    // A platform bound while no picks are held is not recorded.
    if (holdsSelection_) selectedPlatforms_.push_back(platform);
}

void JVBetShareViewController::loginCanceledWithPtype(int32_t platform) { ZVLogInfo("login failed: %d", platform); }

void JVBetShareViewController::viewDidAppear(bool animated) {
    JVRichViewController::viewDidAppear(animated);
    // Runs only after bindWithPlatform set the flag. Clearing it first keeps later appearances
    // from rebuilding the sheet again.
    if (!showingShareView_) return;
    showingShareView_ = false;
    if (betShareView_) betShareView_->removeFromSuperview();
    if (betShareType_ == JVBetShareView::kFriendsRank) {
        // The screenshot is taken once and reused by every later rebuild of a friends-rank sheet.
        if (!screenshot_) screenshot_ = currentScreenshot();
        betShareView_ = JVBetShareView::shareViewWithType(betShareType_, rank_, screenshot_, false);
    } else if (betShareType_ == JVBetShareView::kBet) {
        betShareView_ = JVBetShareView::betShareViewWithMatchName(matchName_, hostTeam_, awayTeam_, choosed_, points_,
                                                                  showSuccess_, showWinPoints_);
        betShareView_->setBetMatch(currentBetMatch_);
    } else {
        betShareView_ = JVBetShareView::shareViewWithType(betShareType_, rank_, nullptr, willWinPoints_);
    }
    auto nav = navigationController();
    // The sheet holds this screen through its weak delegate_, so the sheet does not keep the
    // screen alive.
    betShareView_->setDelegate(std::static_pointer_cast<JVBetShareViewDelegate>(self<JVBetShareViewController>()));
    pf::Size size = nav ? nav->view()->bounds().size : pf::Screen::main().bounds().size;
    // The frame starts 20 points down and is 20 points shorter, which leaves the top strip
    // uncovered. For example, a 375×667 view gives a 375×647 sheet at y 20.
    betShareView_->setFrame(pf::Rect(0, 20, size.width, size.height - 20));
    // Set after setFrame, so the content size is the sheet's new bounds.
    betShareView_->scrollView()->setContentSize(betShareView_->bounds().size);
    // The saved picks go in before updateWithShareDocks, which works from them. They are then
    // cleared so the next dismiss starts afresh.
    betShareView_->shareDocks() = selectedPlatforms_;
    betShareView_->updateWithShareDocks();
    selectedPlatforms_.clear();
    holdsSelection_ = false;
    // Without a navigation controller the sheet is built but never added to any view.
    if (nav) nav->view()->addSubview(betShareView_);
}
