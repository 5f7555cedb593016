/*
 * Shows platform alerts, opens URLs and ends the process for the API layer, doing the platform
 * work on the main thread. showAlert moves to the main queue when called from another thread, and
 * show then builds an Answer delegate, keeps it in pending_ and hands it to the alert view. When a
 * button is pressed, the Answer passes the index to the caller and removes itself from its
 * presenter's pending_.
 */
#include "ui/UIAlertPresenter.h"

#include <algorithm>
#include <cstdlib>

#include "pf/foundation/Url.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/runtime/Thread.h"
#include "pf/ui/Application.h"

// Holds the caller's answer while its alert shows (the alert holds its delegate weakly).
class UIAlertPresenter::Answer : public pf::AlertViewDelegate {
public:
    Answer(std::weak_ptr<UIAlertPresenter> owner, std::function<void(int)> clicked)
        : owner_(std::move(owner)), clicked_(std::move(clicked)) {}
    void alertViewClickedButtonAtIndex(pf::AlertView&, int64_t index) override {
        auto self = self_.lock();  // keeps this answer alive while it runs
        if (clicked_) clicked_(int(index));
        if (auto owner = owner_.lock()) {
            auto& list = owner->pending_;
            // Without the lock on self_ above, erasing the last owning pointer here would destroy
            // this object in the middle of the call. Each show pushes a new answer, so the list
            // holds no duplicates.
            list.erase(std::remove(list.begin(), list.end(), self), list.end());
        }
    }
    std::weak_ptr<Answer> self_;

private:
    std::weak_ptr<UIAlertPresenter> owner_;
    std::function<void(int)> clicked_;
};

UIAlertPresenter::UIAlertPresenter(std::function<void(int)> exit) : exit_(std::move(exit)) {}

void UIAlertPresenter::showAlert(const std::string& title, const std::string& message, const std::string& cancelButton,
                                 const std::vector<std::string>& otherButtons, std::function<void(int)> clicked) {
    if (pf::Thread::isMainThread()) return show(title, message, cancelButton, otherButtons, std::move(clicked));
    // shared_from_this requires the presenter to be owned by a std::shared_ptr and throws
    // std::bad_weak_ptr otherwise. The captured copy keeps the presenter alive until the queued
    // show runs.
    auto self = shared_from_this();
    pf::DispatchQueue::main().async([self, title, message, cancelButton, otherButtons, clicked = std::move(clicked)] {
        self->show(title, message, cancelButton, otherButtons, clicked);
    });
}

void UIAlertPresenter::show(const std::string& title, const std::string& message, const std::string& cancelButton,
                            const std::vector<std::string>& otherButtons, std::function<void(int)> clicked) {
    auto answer = std::make_shared<Answer>(weak_from_this(), std::move(clicked));
    // self_ is set before the answer is handed out, so the click handler can lock it. It is weak
    // so that the answer does not own itself.
    answer->self_ = answer;
    pending_.push_back(answer);
    std::optional<std::string> cancel;
    // An empty cancel title gives no cancel button rather than a blank one.
    if (!cancelButton.empty()) cancel = cancelButton;
    auto alert = pf::make<pf::AlertView>(title, message, answer, cancel, otherButtons);
    alert->show();
}

void UIAlertPresenter::openURL(const std::string& url) {
    auto open = [url] { pf::Application::sharedApplication().openURL(pf::Url(url)); };
    if (pf::Thread::isMainThread()) open();
    else pf::DispatchQueue::main().async(open);
}

void UIAlertPresenter::exitProcess(int status) {
    // exit_ is copied into the closure, so a call queued from another thread uses the callback as
    // it was when the call was made. A set callback replaces both terminate and std::exit.
    auto end = [exit = exit_, status] {
        if (exit) return exit(status);
        pf::Application::sharedApplication().terminate();
        std::exit(status);
    };
    if (pf::Thread::isMainThread()) end();
    else pf::DispatchQueue::main().async(end);
}
