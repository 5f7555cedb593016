// Fakes shared by every test that talks to the API layer: an alert presenter that records what
// it was asked to show, open and exit; an observer of task results; a counter of one
// notification's posts.
//
//   auto presenter = std::make_shared<pftest::RecordingPresenter>();
//   ScreenServices::Replacement services({.alertPresenter = presenter});   // ApiServices:: below the UI kit
//   auto observer = pf::make<pftest::ResultObserver>();
//   hub.requestInfoWithId("1", pf::Action(observer, &pftest::ResultObserver::onResult), {});
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "api/AlertPresenter.h"
#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"
#include "pf/runtime/NotificationCenter.h"

namespace pftest {

class RecordingPresenter : public AlertPresenter {
public:
    struct Alert {
        std::string title, message, cancel;
        std::vector<std::string> others;
        std::function<void(int)> clicked;
    };
    void showAlert(const std::string& title, const std::string& message, const std::string& cancel,
                   const std::vector<std::string>& others, std::function<void(int)> clicked) override {
        alerts.push_back({title, message, cancel, others, std::move(clicked)});
    }
    void openURL(const std::string& url) override { opened.push_back(url); }
    void exitProcess(int status) override { exits.push_back(status); }

    std::vector<Alert> alerts;
    std::vector<std::string> opened;
    std::vector<int> exits;
};

class ResultObserver : public pf::Object {
public:
    void onResult(pf::Ref<ZVTaskResult> result, pf::Value context) {
        results.push_back(result);
        contexts.push_back(context);
        ++calls;
    }
    int calls = 0;
    std::vector<pf::Ref<ZVTaskResult>> results;
    std::vector<pf::Value> contexts;
};

// Counts the posts of one notification name for the life of the object.
class NotificationCounter {
public:
    explicit NotificationCounter(const std::string& name)
        : token_(pf::NotificationCenter::defaultCenter().addObserverForName(name, pf::Value(),
                                                                            [this](const pf::Notification& n) {
                                                                                ++count;
                                                                                userInfos.push_back(n.userInfo());
                                                                            })) {}
    ~NotificationCounter() { pf::NotificationCenter::defaultCenter().removeObserver(token_.get()); }
    NotificationCounter(const NotificationCounter&) = delete;
    NotificationCounter& operator=(const NotificationCounter&) = delete;

    int count = 0;
    std::vector<pf::Dictionary> userInfos;

private:
    pf::Ref<pf::Object> token_;
};

}  // namespace pftest
