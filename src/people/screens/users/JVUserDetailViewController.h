// The full profile of another user: large avatar, nickname, VIP mark, gender, birthday with its
// zodiac sign, place, signature and up to five game subjects. Pushed by the user home page with
// the user it loaded ({"user": the JVUser}); makes no server call. The avatar opens the gallery,
// a subject icon the subject's page. Posts and observes nothing.
#pragma once

#include "model/JVUser.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/ScrollView.h"
#include "pf/ui/TextView.h"
#include "ui/JVRouter.h"
#include "ui/JovaBaseViewController.h"

class JVUserDetailViewController : public JovaBaseViewController, public JVRoutable {
public:
    static constexpr int64_t kFirstTitleTag = 1000;
    static constexpr int kSubjectIcons = 5;

    JVUserDetailViewController();
    ~JVUserDetailViewController() override;

    const pf::Ref<JVUser>& user() const { return user_; }
    void setUser(const pf::Ref<JVUser>& user) { user_ = user; }
    void applyRouteParameters(const pf::Dictionary& parameters) override;

    // ---- Layout --------------------------------------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;
    void configView();
    void resetAllFiledsToEmpty();
    // 300 for a signature under 60 points, else its height + 240.
    float currentViewHeight() const;
    static float pageHeightForSignature(float signatureHeight);
    // The card behind the profile: the signature + 150, at least 198.
    static float cardHeightForSignature(float signatureHeight);

    // ---- Actions -------------------------------------------------------------------------------
    void headImageClicked();
    void gameIconClicked(pf::Ref<pf::Object> sender);
    void backButtonPressed();

    const pf::Ref<pf::ScrollView>& scrollView() const { return scrollView_; }
    const pf::Ref<pf::ImageView>& headImageView() const { return headImageView_; }
    const pf::Ref<pf::ImageView>& verifyIcon() const { return verifyIcon_; }
    const pf::Ref<pf::Label>& nameLabel() const { return nameLabel_; }
    const pf::Ref<pf::Label>& genderLabel() const { return genderLabel_; }
    const pf::Ref<pf::Label>& birthLabel() const { return birthLabel_; }
    const pf::Ref<pf::Label>& xingzuoLabel() const { return xingzuoLabel_; }
    const pf::Ref<pf::Label>& cityLabel() const { return cityLabel_; }
    const pf::Ref<pf::TextView>& statementTextView() const { return statementTextView_; }
    const pf::Ref<pf::ImageView>& bgImageView() const { return bgImageView_; }
    pf::Ref<pf::ImageView> gameImageView(int i) const { return gameImageViews_[i]; }
    pf::Ref<pf::Button> gameButton(int i) const { return gameButtons_[i]; }

private:
    float signatureHeight() const;

    pf::Ref<JVUser> user_;
    pf::Ref<pf::ScrollView> scrollView_;
    pf::Ref<pf::ImageView> headImageView_, verifyIcon_, bgImageView_;
    pf::Ref<pf::Button> headImageButton_;
    pf::Ref<pf::Label> nameLabel_, genderLabel_, birthLabel_, xingzuoLabel_, cityLabel_;
    pf::Ref<pf::TextView> statementTextView_;
    pf::Ref<pf::ImageView> gameImageViews_[kSubjectIcons];
    pf::Ref<pf::Button> gameButtons_[kSubjectIcons];
};
