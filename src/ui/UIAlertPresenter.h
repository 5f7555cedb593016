// The API layer's alerts on the real screen: a platform alert view whose button index goes back
// to the caller, URLs opened through the application (the system browser), and the process
// ended the application's way (terminate, then exit). Calls from other threads are carried to
// the main thread.
//
//   AlertPresenter::setShared(std::make_shared<UIAlertPresenter>());   // by the composition root
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "api/AlertPresenter.h"
#include "pf/ui/AlertView.h"

class UIAlertPresenter : public AlertPresenter, public std::enable_shared_from_this<UIAlertPresenter> {
public:
    // `exit` ends the process; by default the application terminates, then the process exits
    // (tests record instead).
    explicit UIAlertPresenter(std::function<void(int)> exit = {});

    void showAlert(const std::string& title, const std::string& message, const std::string& cancelButton,
                   const std::vector<std::string>& otherButtons, std::function<void(int)> clicked) override;
    void openURL(const std::string& url) override;
    void exitProcess(int status) override;

private:
    class Answer;
    void show(const std::string& title, const std::string& message, const std::string& cancelButton,
              const std::vector<std::string>& otherButtons, std::function<void(int)> clicked);

    std::function<void(int)> exit_;
    std::vector<std::shared_ptr<Answer>> pending_;
};
