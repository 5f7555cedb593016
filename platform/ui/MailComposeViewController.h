// The mail composer stand-in: a screen with the recipients, the subject and the body the
// application filled in, a cancel and a send button. Sending hands the message to the host's
// sender, by default the outbox (a JSON file in the application home), and reports "sent"
// (or "failed" when it could not be written). The delegate hears the result and is expected
// to dismiss the composer.
//
//   auto mail = pf::make<pf::MailComposeViewController>();
//   mail->setToRecipients({"feedback@example.org"});
//   mail->setSubject("意见反馈");
//   mail->addAttachmentData(log, "text/plain", "log.txt");
//   mail->setMailComposeDelegate(self<SettingsScreen>());
//   presentViewController(mail, true);
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pf/foundation/Data.h"
#include "pf/foundation/Error.h"
#include "pf/ui/NavigationController.h"

namespace pf {

class MailComposeViewController;

enum class MailComposeResult { Cancelled, Saved, Sent, Failed };

class MailComposeViewControllerDelegate {
public:
    virtual ~MailComposeViewControllerDelegate() = default;
    virtual void mailComposeControllerDidFinish(MailComposeViewController& controller, MailComposeResult result,
                                                const std::optional<Error>& error) {}
};

class MailComposeViewController : public NavigationController {
public:
    using Result = MailComposeResult;
    struct Attachment {
        Data data;
        std::string mimeType;
        std::string fileName;
    };
    struct Message {
        std::string subject;
        std::vector<std::string> to, cc, bcc;
        std::string body;
        bool bodyIsHTML = false;
        std::vector<Attachment> attachments;
    };
    // Takes the message; true when it was sent. Error set on failure.
    using Sender = std::function<bool(const Message&, Error*)>;

    MailComposeViewController();
    ~MailComposeViewController() override;

    // The stand-in can send unless told otherwise (a host or test without mail).
    static bool canSendMail();
    static void setCanSendMail(bool can);
    // The host's sender; nullptr brings back the outbox.
    static void setSender(Sender sender);
    // Every message sent in this process, oldest first.
    static const std::vector<Message>& sentMessages();
    // Forgets them, as a device whose outbox was emptied.
    static void forgetSentMessages();

    void setSubject(const std::string& subject) { message_.subject = subject; }
    void setToRecipients(std::vector<std::string> to) { message_.to = std::move(to); }
    void setCcRecipients(std::vector<std::string> cc) { message_.cc = std::move(cc); }
    void setBccRecipients(std::vector<std::string> bcc) { message_.bcc = std::move(bcc); }
    void setMessageBody(const std::string& body, bool isHTML) {
        message_.body = body;
        message_.bodyIsHTML = isHTML;
    }
    void addAttachmentData(const Data& data, const std::string& mimeType, const std::string& fileName) {
        message_.attachments.push_back({data, mimeType, fileName});
    }
    const Message& message() const { return message_; }

    void setMailComposeDelegate(const Weak<MailComposeViewControllerDelegate>& delegate) { mailDelegate_ = delegate; }
    Ref<MailComposeViewControllerDelegate> mailComposeDelegate() const { return mailDelegate_.lock(); }

    // What the bar's buttons do.
    void send();
    void cancel();

    void loadView() override;

private:
    Message message_;
    Weak<MailComposeViewControllerDelegate> mailDelegate_;
    bool finished_ = false;
};

}  // namespace pf
