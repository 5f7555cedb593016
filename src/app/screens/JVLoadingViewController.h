// The first screen of every start: the launch picture with a spinner while the stored current
// user (or the guest) signs in again silently and the cover infos of the home screen are
// fetched. When both have ended it tells its delegate, the application delegate, to enter the
// home screen; when nobody at all could be signed in it tells it that loading failed. A stored
// account the server now refuses (104, 105, 108) is dropped with the reason for the forced login.
// Login through LoginEngine; hub: requestHeadInfoListWithObserver. Writes "kKeyOfHeadInfos".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "api/LoginEngineDelegate.h"
#include "model/HeadInfo.h"
#include "pf/ui/ActivityIndicatorView.h"
#include "pf/ui/AlertView.h"
#include "pf/ui/ImageView.h"
#include "pf/runtime/Lifetime.h"
#include "pf/ui/ViewController.h"

class JVLoadingViewControllerDelegate {
public:
    virtual ~JVLoadingViewControllerDelegate() = default;
    virtual void loadDidSuccuss() = 0;
    virtual void loadDidFail() = 0;
};

class JVLoadingViewController : public pf::ViewController, public LoginEngineDelegate, public pf::AlertViewDelegate {
public:
    static constexpr const char* kKeyOfHeadInfos = "kKeyOfHeadInfos";
    static constexpr double kLoginTimeout = 10.0;

    JVLoadingViewController();
    ~JVLoadingViewController() override;

    std::shared_ptr<JVLoadingViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<JVLoadingViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    const pf::Ref<pf::ImageView>& bgImageView() const { return bgImageView_; }
    const pf::Ref<pf::ActivityIndicatorView>& indicatorView() const { return indicatorView_; }
    // Nothing until the head-info request has answered.
    const std::optional<std::vector<pf::Ref<HeadInfo>>>& headInfos() const { return headInfos_; }
    bool requestHeadInfosSuccess() const { return requestHeadInfosSuccess_; }
    bool loginFinished() const { return loginFinished_; }
    const pf::Ref<ZVTaskFacade>& requestHeadInfosTask() const { return requestHeadInfosTask_; }

    void loadView() override;
    void viewDidLoad() override;
    uint32_t supportedInterfaceOrientations() const override { return OrientationPortrait; }
    bool shouldAutorotate() const override { return false; }

    // LoginEngineDelegate
    void loginDidSuccess() override;
    void loginDidFail(const pf::Error& error) override;
    void loginNeedsRegister() override;
    void loginNeedsChangeNickname() override;

    void onRequestHeadInfosResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void forceClose();
    void alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) override;

    // Drops the signed-in account from the stored list and the session, and stores as current
    // the next stored account, or the guest, for the next start. Answers the dropped account's
    // id when it was in the list.
    static std::optional<std::string> deleteCurrentUser();
    // deleteCurrentUser for an account the server refused, and its sign-in, settings and caches
    // forgotten; its drafts, letters and waiting posts stay for its next sign-in.
    static void dropCurrentUser();
    // The launch picture and the theme's tables, read on a worker so that the screen finds them
    // ready; called as the program starts, before the screen is made. `then` runs on that worker
    // once they are ready (what the start prepares next).
    static void prepareInBackground(std::function<void()> then = nullptr);
    // The cover infos stored by an earlier start.
    static std::vector<pf::Ref<HeadInfo>> storedHeadInfos();

private:
    void finish();
    void cancelHeadInfosTask();

    std::weak_ptr<JVLoadingViewControllerDelegate> delegate_;
    pf::Ref<pf::ImageView> bgImageView_;
    pf::Ref<pf::ActivityIndicatorView> indicatorView_;
    pf::Ref<ZVTaskFacade> requestHeadInfosTask_;
    std::optional<std::vector<pf::Ref<HeadInfo>>> headInfos_;
    bool requestHeadInfosSuccess_ = false;
    bool loginFinished_ = false;
    bool finished_ = false;
    pf::Lifetime lifetime_;
};
