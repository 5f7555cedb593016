/*
 * Runs a mail composer as a navigation controller holding one screen that shows the recipients,
 * subject and body read-only, with Cancel and Send buttons that call back into the controller
 * through a weak reference. send hands the message to the sender set with setSender or, when none
 * is set, writes it as a record to the Outbox. Messages that were sent are kept in a process-wide
 * list for sentMessages. send and cancel finish the composer at most once between them and tell
 * the delegate the result.
 */
#include "pf/ui/MailComposeViewController.h"

#include <atomic>
#include <cctype>
#include <string>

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
    Dictionary record{{"subject", m.subject},  {"to", strings(m.to)}, {"cc", strings(m.cc)},
                      {"bcc", strings(m.bcc)}, {"body", m.body},      {"isHTML", m.bodyIsHTML}};
    Array attachments;
    for (auto& a : m.attachments)
        attachments.push_back(Dictionary{{"fileName", a.fileName}, {"mimeType", a.mimeType}, {"data", a.data}});
    record.set("attachments", attachments);
    // Counts as sent when Outbox::write returns a non-empty result.
    return !Outbox::write("mail", record, error).empty();
}

// An HTML body as a mail program shows it: tags gone, line breaks and block boundaries as new
// lines (two at most in a row), the common entities read.
std::string readableHTML(const std::string& html) {
    auto lower = [](std::string t) {
        for (char& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    std::string out;
    for (size_t i = 0; i < html.size();) {
        if (html[i] == '<') {
            const size_t end = html.find('>', i);
            // A '<' with no closing '>' drops the rest of the text.
            if (end == std::string::npos) break;
            std::string tag = lower(html.substr(i + 1, end - i - 1));
            // Closing tags keep their slash in the name, so "/div" and "/p" match; "<BR/>" gives
            // the tag "br/" and the name "br".
            const size_t nameEnd = tag.find_first_of(" \t/\n", tag[0] == '/' ? 1 : 0);
            const std::string name = tag.substr(0, nameEnd);
            if (name == "br" || name == "div" || name == "/div" || name == "p" || name == "/p") out += '\n';
            i = end + 1;
        } else if (html[i] == '&') {
            static const std::pair<const char*, const char*> entities[] = {
                {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}};
            bool matched = false;
            for (const auto& [entity, text] : entities)
                if (html.compare(i, std::char_traits<char>::length(entity), entity) == 0) {
                    out += text;
                    i += std::char_traits<char>::length(entity);
                    matched = true;
                    break;
                }
            // An entity not in the table, such as "&copy;", is copied as written.
            if (!matched) out += html[i++];
        } else {
            out += html[i++];
        }
    }
    std::string folded;
    int newlines = 0;
    for (char c : out) {
        // Folds runs of new lines: "a\n\n\n\nb" becomes "a\n\nb".
        newlines = c == '\n' ? newlines + 1 : 0;
        if (newlines <= 2) folded += c;
    }
    // Trims new lines at both ends; a body of only new lines becomes empty.
    const size_t first = folded.find_first_not_of('\n'), last = folded.find_last_not_of('\n');
    return first == std::string::npos ? std::string() : folded.substr(first, last - first + 1);
}

class MailScreen : public ViewController {
public:
    explicit MailScreen(Weak<MailComposeViewController> owner) : owner_(std::move(owner)) {}

    void loadView() override {
        auto v = make<View>(Screen::main().bounds());
        v->setBackgroundColor(Color::white());
        v->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
        setView(v);
        // If the controller is gone, the screen stays blank white.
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
        body->setText(m.bodyIsHTML ? readableHTML(m.body) : m.body);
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

void MailComposeViewController::forgetSentMessages() { sent().clear(); }

void MailComposeViewController::loadView() {
    // The screen holds the controller only weakly.
    auto screen = make<MailScreen>(weakSelf<MailComposeViewController>());
    screen->setTitle(message_.subject.empty() ? "新邮件" : message_.subject);
    screen->navigationItem()->setLeftBarButtonItem(
        BarButtonItem::withSystemItem(BarButtonItem::SystemItem::Cancel, Action(screen, &MailScreen::onCancel)));
    screen->navigationItem()->setRightBarButtonItem(
        BarButtonItem::withTitle("发送", BarButtonItem::Style::Done, Action(screen, &MailScreen::onSend)));
    setViewControllers({screen});
    // The screen is put in place before the base class builds its view.
    NavigationController::loadView();
}

void MailComposeViewController::send() {
    if (finished_) return;
    // Set before the sender runs, so a send or cancel reached again from the sender or the
    // delegate does nothing.
    finished_ = true;
    // Holds a strong reference to the controller while the sender and delegate run.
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
// Atomic so it can be read and set from any thread; starts true.
std::atomic<bool> gCanSendMail{true};
}

bool MailComposeViewController::canSendMail() { return gCanSendMail; }
void MailComposeViewController::setCanSendMail(bool can) { gCanSendMail = can; }

}  // namespace pf
