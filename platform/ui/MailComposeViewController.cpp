#include "pf/ui/MailComposeViewController.h"

#include <atomic>

#include "pf/ui/Label.h"
#include "pf/ui/Outbox.h"
#include "pf/ui/Screen.h"
#include "pf/ui/TextView.h"

namespace pf {

namespace {

MailComposeViewController::Sender& sender() {
    static MailComposeViewController::Sender s;
    return s;
}

std::vector<MailComposeViewController::Message>& sent() {
    static std::vector<MailComposeViewController::Message> list;
    return list;
}

Array strings(const std::vector<std::string>& list) {
    Array a;
    for (auto& s : list) a.push_back(s);
    return a;
}

bool writeToOutbox(const MailComposeViewController::Message& m, Error* error) {
    Dictionary record{{"subject", m.subject}, {"to", strings(m.to)},   {"cc", strings(m.cc)},
                      {"bcc", strings(m.bcc)},  {"body", m.body},      {"isHTML", m.bodyIsHTML}};
    Array attachments;
    for (auto& a : m.attachments)
        attachments.push_back(Dictionary{{"fileName", a.fileName}, {"mimeType", a.mimeType}, {"data", a.data}});
    record.set("attachments", attachments);
    return !Outbox::write("mail", record, error).empty();
}

class MailScreen : public ViewController {
public:
    explicit MailScreen(Weak<MailComposeViewController> owner) : owner_(std::move(owner)) {}

    void loadView() override {
        auto v = make<View>(Screen::main().bounds());
        v->setBackgroundColor(Color::white());
        v->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
        setView(v);
        auto owner = owner_.lock();
        if (!owner) return;
        const auto& m = owner->message();
        auto line = [&](float y, const std::string& text) {
            auto l = make<Label>(Rect(15, y, v->bounds().size.width - 30, 44));
            l->setFont(Font::systemFont(15));
            l->setText(text);
            v->addSubview(l);
        };
        std::string to;
        for (auto& r : m.to) to += (to.empty() ? "" : ", ") + r;
        line(0, "收件人: " + to);
        line(44, "主题: " + m.subject);
        auto body = make<TextView>(Rect(10, 88, v->bounds().size.width - 20, v->bounds().size.height - 88));
        body->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
        body->setText(m.body);
        v->addSubview(body);
    }
    void onSend() {
        if (auto o = owner_.lock()) o->send();
    }
    void onCancel() {
        if (auto o = owner_.lock()) o->cancel();
    }

private:
    Weak<MailComposeViewController> owner_;
};

}  // namespace

MailComposeViewController::MailComposeViewController() = default;
MailComposeViewController::~MailComposeViewController() = default;

void MailComposeViewController::setSender(Sender s) { sender() = std::move(s); }

const std::vector<MailComposeViewController::Message>& MailComposeViewController::sentMessages() { return sent(); }

void MailComposeViewController::loadView() {
    auto screen = make<MailScreen>(weakSelf<MailComposeViewController>());
    screen->setTitle(message_.subject.empty() ? "新邮件" : message_.subject);
    screen->navigationItem()->setLeftBarButtonItem(
        BarButtonItem::withSystemItem(BarButtonItem::SystemItem::Cancel, Action(screen, &MailScreen::onCancel)));
    screen->navigationItem()->setRightBarButtonItem(
        BarButtonItem::withTitle("发送", BarButtonItem::Style::Done, Action(screen, &MailScreen::onSend)));
    setViewControllers({screen});
    NavigationController::loadView();
}

void MailComposeViewController::send() {
    if (finished_) return;
    finished_ = true;
    auto keep = self<MailComposeViewController>();
    Error error;
    bool ok = sender() ? sender()(message_, &error) : writeToOutbox(message_, &error);
    if (ok) sent().push_back(message_);
    if (auto d = mailComposeDelegate())
        d->mailComposeControllerDidFinish(*this, ok ? Result::Sent : Result::Failed,
                                          ok ? std::nullopt : std::optional<Error>(error));
}

void MailComposeViewController::cancel() {
    if (finished_) return;
    finished_ = true;
    auto keep = self<MailComposeViewController>();
    if (auto d = mailComposeDelegate()) d->mailComposeControllerDidFinish(*this, Result::Cancelled, std::nullopt);
}

namespace {
std::atomic<bool> gCanSendMail{true};
}

bool MailComposeViewController::canSendMail() { return gCanSendMail; }
void MailComposeViewController::setCanSendMail(bool can) { gCanSendMail = can; }

}  // namespace pf
