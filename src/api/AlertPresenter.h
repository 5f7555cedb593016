// What the API layer needs of the user interface: an alert with a title, a message and buttons
// whose choice comes back as an index (0 is the cancel button when there is one, the others
// follow in order), opening a URL with the system, and ending the process. The UI platform
// installs the real presenter; until then alerts are only logged.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;

    virtual void showAlert(const std::string& title, const std::string& message, const std::string& cancelButton,
                           const std::vector<std::string>& otherButtons, std::function<void(int)> clicked) = 0;
    virtual void openURL(const std::string& url) = 0;
    virtual void exitProcess(int status) = 0;

    static std::shared_ptr<AlertPresenter> shared();
    // Puts a presenter in place (null: the logging default); answers the one it replaced. The
    // composition root installs the UI's; tests replace it through ApiServices::Replacement.
    static std::shared_ptr<AlertPresenter> setShared(std::shared_ptr<AlertPresenter> presenter);
};
