/*
 * Keeps one process-wide alert presenter behind a mutex. It starts as a console presenter, which
 * logs the title and message, ignores buttons and URLs, and never calls the click callback. shared
 * hands out a copy of the pointer; setShared swaps in a new one and returns the old.
 */
#include "api/AlertPresenter.h"

#include "pf/runtime/ProcessExit.h"

#include <cstdlib>
#include <mutex>
#include <utility>

#include "ZVKits/ZVFoundation/ZVConsole.h"

namespace {

class ConsolePresenter : public AlertPresenter {
public:
    void showAlert(const std::string& title, const std::string& message, const std::string&,
                   const std::vector<std::string>&, std::function<void(int)>) override {
        ZVConsole::write("alert: " + title + " " + message);
    }
    void openURL(const std::string&) override {}
    void exitProcess(int status) override { pf::ProcessExit::exit(status); }
};

std::mutex presenterLock;
std::shared_ptr<AlertPresenter>& currentPresenter() {
    // The heap-allocated pointer is never deleted, so it survives static destruction and calls
    // made while the process exits still find a presenter.
    static auto& presenter = *new std::shared_ptr<AlertPresenter>(std::make_shared<ConsolePresenter>());
    return presenter;
}

}  // namespace

std::shared_ptr<AlertPresenter> AlertPresenter::shared() {
    std::lock_guard lock(presenterLock);
    return currentPresenter();
}

std::shared_ptr<AlertPresenter> AlertPresenter::setShared(std::shared_ptr<AlertPresenter> presenter) {
    std::lock_guard lock(presenterLock);
    // A null argument becomes a fresh console presenter, so shared never returns null.
    return std::exchange(currentPresenter(), presenter ? std::move(presenter) : std::make_shared<ConsolePresenter>());
}
