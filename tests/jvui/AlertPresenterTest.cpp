// The API layer's alerts on the real screen: a platform alert whose pressed button goes back as
// its index, URLs through the application, and the process ending through the installed exit.
#include <gtest/gtest.h>

#include "pf/runtime/DispatchQueue.h"
#include "pf/runtime/Thread.h"
#include "pf/ui/Application.h"
#include "support/ui/UiDriverAlerts.h"
#include "ui/ScreenServices.h"
#include "ui/UIAlertPresenter.h"

TEST(UIAlertPresenter, AlertButtonsUrlsAndExit) {
    pftest::UiDriver ui;
    std::vector<int> exits;
    std::vector<std::string> opened;
    pf::Application::sharedApplication().setURLOpener([&](const pf::Url& url) {
        opened.push_back(url.absoluteString());
        return true;
    });
    auto presenter = std::make_shared<UIAlertPresenter>([&](int status) { exits.push_back(status); });
    ScreenServices::Replacement alerts({.alertPresenter = presenter});
    EXPECT_EQ(AlertPresenter::shared(), presenter);

    std::vector<int> clicked;
    AlertPresenter::shared()->showAlert("", "当前版本过低，请升级应用", "取消", {"升级"},
                                        [&](int index) { clicked.push_back(index); });
    auto alert = pftest::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "当前版本过低，请升级应用");
    ASSERT_TRUE(pftest::pressAlertButton(ui, "升级"));
    EXPECT_EQ(clicked, std::vector<int>{1});

    // From another thread the alert still shows on the main thread.
    auto worker = pf::Thread::start("worker");
    worker->perform(
        [&] { AlertPresenter::shared()->showAlert("提示", "后台", "好", {}, [&](int i) { clicked.push_back(i); }); });
    ASSERT_TRUE(pftest::runUntil([] { return pftest::visibleAlert() != nullptr; }));
    ASSERT_TRUE(pftest::pressAlertButton(ui, "好"));
    EXPECT_EQ(clicked, (std::vector<int>{1, 0}));

    AlertPresenter::shared()->openURL("https://update.example/k5");
    AlertPresenter::shared()->exitProcess(0);
    EXPECT_EQ(opened, std::vector<std::string>{"https://update.example/k5"});
    EXPECT_EQ(exits, std::vector<int>{0});
    pf::Application::sharedApplication().setURLOpener(nullptr);
}
