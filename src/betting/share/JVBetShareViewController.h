// The base of the three betting screens that may offer sharing (guess centre, match lists, match
// detail): it holds the screen's current match and owns the bet share sheet while it is up; a
// platform picked on the sheet that is not bound yet goes to the binding screen (opened by class
// name), and coming back builds the sheet again with the platforms picked before plus the one
// just bound. The three share requests return at once: no betting screen opens the sheet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "betting/share/JVBetShareView.h"
#include "model/BetMatch.h"
#include "share/OpenPlatform/JVAuthorizeWebViewControllerDelegate.h"
#include "pf/graphics/Image.h"
#include "ui/JVRichViewController.h"

class JVBetShareViewController : public JVRichViewController,
                                 public JVBetShareViewDelegate,
                                 public JVAuthorizeWebViewControllerDelegate {
public:
    JVBetShareViewController();
    ~JVBetShareViewController() override;

    const pf::Ref<BetMatch>& currentBetMatch() const { return currentBetMatch_; }
    void setCurrentBetMatch(pf::Ref<BetMatch> match) { currentBetMatch_ = std::move(match); }

    // ---- Share requests of the subclasses (no sheet comes up) ----------------------------------
    void shareMyRankInFriends(int32_t rank);
    void shareRankInTopList(const pf::Value& ranks);
    void shareBetWithMatch(const pf::Ref<BetMatch>& match, const std::string& choose, int64_t points, bool showSuccess,
                           bool showWinPoints);

    // A picture of what the screen shows (the tab bar controller's view, else the navigation
    // controller's).
    pf::Ref<pf::Image> currentScreenshot();

    // ---- JVBetShareViewDelegate ------------------------------------------------------------------
    void betShareViewWillDismiss() override;
    void bindWithPlatform(int32_t platform) override;
    void shareFinished(bool success) override;

    // ---- JVAuthorizeWebViewControllerDelegate -------------------------------------------------
    void loginSuccessWithPtype(int32_t platform) override;
    void loginCanceledWithPtype(int32_t platform) override;

    void viewDidAppear(bool animated) override;

    const pf::Ref<JVBetShareView>& betShareView() const { return betShareView_; }
    bool showingShareView() const { return showingShareView_; }
    const std::vector<int32_t>& selectedPlatforms() const { return selectedPlatforms_; }
    bool holdsSelection() const { return holdsSelection_; }

protected:
    // The sheet and the fields a rebuild reads; the share requests would fill them.
    pf::Ref<JVBetShareView> betShareView_;
    bool showingShareView_ = false;
    uint32_t betShareType_ = 0;
    int32_t rank_ = 0;
    std::string matchName_, hostTeam_, awayTeam_, choosed_;
    int64_t points_ = 0;
    bool showSuccess_ = false, showWinPoints_ = false, willWinPoints_ = false;
    pf::Ref<pf::Image> screenshot_;
    std::vector<int32_t> selectedPlatforms_;
    bool holdsSelection_ = false;

private:
    pf::Ref<BetMatch> currentBetMatch_;
};
