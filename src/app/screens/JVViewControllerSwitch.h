// The screen router of the application: it opens the screen of a target type (1 info, 2 user,
// 3 source, 4 subject, 5 hot topic) by id, or without an id by name, on a navigation controller;
// it plays push payloads, launch actions and deep-link URLs through that one entry; it plays a
// video full screen after the mobile-network prompt and opens the write screen with a prepared
// text. It is also the application's JVRouter: every screen of the system is made here by class
// name from pf::ClassRegistry, and a class nobody registered yet opens the "not available" screen.
//
//   JVRouter::setShared(JVViewControllerSwitch::sharedInstance());   // by the composition root
//   JVViewControllerSwitch::sharedInstance()->switchToVCWithType(2, "10001", "", nav);
//
// Parameters the router hands the screens it opens (through JVRoutable):
//   JVInfoViewController        "infoId", "fromCover" (bool)
//   JVUserViewController        "userId" or "userNickName"
//   JVSourceViewController      "sourceId"
//   JVSubjectViewController     "subjectId" or "subjectName"
//   JVSquareHotTopic_InfoListViewController  "topicId" or "topicName"
//   JVPlayerViewController      "videoUrl", "user" (a JVUser), "resId"  (presented modally)
//   JVWriteViewController       "controllerType" 0, "preString"          (presented modally)
// Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "model/JVUser.h"
#include "pf/foundation/Url.h"
#include "pf/ui/AlertView.h"
#include "ui/ExternAction.h"
#include "ui/JVRouter.h"

class JVViewControllerSwitch : public pf::Object, public JVRouter, public pf::AlertViewDelegate {
public:
    static constexpr int64_t kCellularPromptTag = 1152;
    static constexpr const char* kCellularPromptMessage = "使用2G/3G网络会产生流量费，继续播放视频？";
    static constexpr const char* kCellularRefusedMessage = "2G/3G网络会导致播放不流畅，请使用WiFi网络";

    static pf::Ref<JVViewControllerSwitch> sharedInstance();

    // The central entry; answers the screen it pushed, or nothing.
    pf::Ref<pf::ViewController> switchToVCWithType(int32_t type, const std::optional<std::string>& entryId,
                                                   const std::optional<std::string>& name,
                                                   const pf::Ref<pf::NavigationController>& context);
    void switchToVCWithUserInfo(const pf::Dictionary& userInfo,
                                const pf::Ref<pf::NavigationController>& context) override;
    void switchToVCWithExternAction(const pf::Ref<ExternAction>& action,
                                    const pf::Ref<pf::NavigationController>& context);
    void switchToVCWithExternUrl(const pf::Url& url, const pf::Ref<pf::NavigationController>& context);

    // videoType: 0 video, 1 live broadcast, 2 recording of a live broadcast (recorded as plays);
    // a tool page's videos come with -1. Only http and https addresses are played.
    void switchToPlayerWithURL(const pf::Url& url, const std::string& videoId, int32_t videoType,
                               const pf::Ref<JVUser>& source, const pf::Ref<pf::ViewController>& context) override;
    void switchToWriteWithText(const std::string& text, const pf::Ref<pf::ViewController>& context);
    void playVideo();
    void alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) override;

    // JVRouter: a registered screen class, or the "not available" screen.
    void openScreen(const std::string& className, const pf::Dictionary& parameters,
                    const pf::Ref<pf::ViewController>& from, Presentation presentation) override;
    // The screen of a class with its parameters, or the "not available" screen for the class.
    static pf::Ref<pf::ViewController> makeScreen(const std::string& className, const pf::Dictionary& parameters);
    // Tests make the screens themselves (to see which class was asked for with what); null goes
    // back to the class registry.
    using ScreenFactory =
        std::function<pf::Ref<pf::ViewController>(const std::string& className, const pf::Dictionary& parameters)>;
    static void setScreenFactory(ScreenFactory factory);

    // The pending video request.
    const pf::Url& currentVideoURL() const { return currentVideoURL_; }
    const pf::Ref<JVUser>& currentVideoSource() const { return currentVideoSource_; }
    const std::string& currentVideoId() const { return currentVideoId_; }
    int32_t currentVideoType() const { return currentVideoType_; }

private:
    pf::Url currentVideoURL_;
    pf::Ref<JVUser> currentVideoSource_;
    std::string currentVideoId_;
    int32_t currentVideoType_ = 0;
    pf::Weak<pf::ViewController> currentContext_;
};
