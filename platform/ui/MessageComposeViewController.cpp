/*
 * A text-message composer. The controller holds the Message and has one MessageScreen as its
 * navigation root; the screen shows the recipients and body and forwards its bar-button taps back
 * to send or cancel. send uses the process-wide sender when one is set, otherwise it writes an
 * "sms" record to the outbox, and each success is appended to a process-wide list. finished_ lets
 * the delegate hear one Cancelled or Sent, after which both buttons do nothing; a failure reports
 * Failed and leaves both usable.
 */
#include "pf/ui/MessageComposeViewController.h"

#include "pf/ui/Label.h"
#include "pf/ui/Outbox.h"
#include "pf/ui/Screen.h"
#include "pf/ui/TextView.h"

namespace pf {

namespace {

// Function-local statics shared by every composer; an empty sender means the outbox is used.
MessageComposeViewController::Sender& sender() {
    static MessageComposeViewController::Sender s;
    return s;
}

std::vector<MessageComposeViewController::Message>& sent() {
    static std::vector<MessageComposeViewController::Message> list;
    return list;
}

// The recipients are copied into an Array, and a nonempty result from Outbox::write counts as
// success.
bool writeToOutbox(const MessageComposeViewController::Message& m, Error* error) {
    Array recipients;
    for (auto& r : m.recipients) recipients.push_back(r);
    return !Outbox::write("sms", Dictionary{{"recipients", recipients}, {"body", m.body}}, error).empty();
}

class MessageScreen : public ViewController {
public:
    // The owner is held weakly, while the owner keeps the screen through its view controllers, so
    // neither keeps the other alive in a cycle.
    explicit MessageScreen(Weak<MessageComposeViewController> owner) : owner_(std::move(owner)) { setTitle("新信息"); }

    void loadView() override {
        auto v = make<View>(Screen::main().bounds());
        v->setBackgroundColor(Color::white());
        v->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
        setView(v);
        auto owner = owner_.lock();
        // If the composer is already gone, the screen stays a blank white view.
        if (!owner) return;
        std::string to;
        // Recipients are joined with ", ", so {"a", "b"} shows as "a, b".
        for (auto& r : owner->message().recipients) to += (to.empty() ? "" : ", ") + r;
        auto l = make<Label>(Rect(15, 0, v->bounds().size.width - 30, 44));
        l->setFont(Font::systemFont(15));
        l->setText("收件人: " + to);
        v->addSubview(l);
        auto body = make<TextView>(Rect(10, 44, v->bounds().size.width - 20, 120));
        body->setText(owner->message().body);
        v->addSubview(body);
    }
    void onSend() {
        if (auto o = owner_.lock()) o->send();
    }
    void onCancel() {
        if (auto o = owner_.lock()) o->cancel();
    }

private:
    Weak<MessageComposeViewController> owner_;
};

}  // namespace

MessageComposeViewController::MessageComposeViewController() = default;
MessageComposeViewController::~MessageComposeViewController() = default;

void MessageComposeViewController::setSender(Sender s) { sender() = std::move(s); }

const std::vector<MessageComposeViewController::Message>& MessageComposeViewController::sentMessages() {
    return sent();
}

void MessageComposeViewController::loadView() {
    // A fresh screen is built on each loadView, given a weak reference back to this controller.
    auto screen = make<MessageScreen>(weakSelf<MessageComposeViewController>());
    screen->navigationItem()->setLeftBarButtonItem(
        BarButtonItem::withSystemItem(BarButtonItem::SystemItem::Cancel, Action(screen, &MessageScreen::onCancel)));
    screen->navigationItem()->setRightBarButtonItem(
        BarButtonItem::withTitle("发送", BarButtonItem::Style::Done, Action(screen, &MessageScreen::onSend)));
    setViewControllers({screen});
    NavigationController::loadView();
}

void MessageComposeViewController::send() {
    if (finished_) return;
    finished_ = true;
    // A strong reference keeps the controller alive for the rest of the call even if the sender or
    // delegate drops every other one.
    auto keep = self<MessageComposeViewController>();
    Error error;
    // The sender gets a local Error; it is not passed on to the delegate.
    bool ok = sender() ? sender()(message_, &error) : writeToOutbox(message_, &error);
    if (ok) sent().push_back(message_);
    // A message that failed stays in the composer, to be sent again or cancelled.
    finished_ = ok;
    // With no delegate, a success is recorded only in sentMessages.
    if (auto d = messageComposeDelegate())
        d->messageComposeViewControllerDidFinish(*this, ok ? Result::Sent : Result::Failed);
}

void MessageComposeViewController::cancel() {
    if (finished_) return;
    // Once cancelled or sent, later taps on either button are ignored.
    finished_ = true;
    auto keep = self<MessageComposeViewController>();
    if (auto d = messageComposeDelegate()) d->messageComposeViewControllerDidFinish(*this, Result::Cancelled);
}

}  // namespace pf
