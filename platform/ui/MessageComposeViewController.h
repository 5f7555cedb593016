// The text-message composer stand-in: recipients and a body, a cancel and a send button.
// Sending hands the message to the host's sender, by default the outbox (a JSON file in the
// application home), and reports "sent" (or "failed"). The delegate is expected to dismiss it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pf/foundation/Error.h"
#include "pf/ui/NavigationController.h"

namespace pf {

class MessageComposeViewController;

enum class MessageComposeResult { Cancelled, Sent, Failed };

class MessageComposeViewControllerDelegate {
public:
    virtual ~MessageComposeViewControllerDelegate() = default;
    virtual void messageComposeViewControllerDidFinish(MessageComposeViewController& controller,
                                                       MessageComposeResult result) {}
};

class MessageComposeViewController : public NavigationController {
public:
    using Result = MessageComposeResult;
    struct Message {
        std::vector<std::string> recipients;
        std::string body;
    };
    using Sender = std::function<bool(const Message&, Error*)>;

    MessageComposeViewController();
    ~MessageComposeViewController() override;

    static bool canSendText() { return true; }
    static void setSender(Sender sender);
    static const std::vector<Message>& sentMessages();

    void setRecipients(std::vector<std::string> recipients) { message_.recipients = std::move(recipients); }
    void setBody(const std::string& body) { message_.body = body; }
    const Message& message() const { return message_; }

    void setMessageComposeDelegate(const Weak<MessageComposeViewControllerDelegate>& d) { messageDelegate_ = d; }
    Ref<MessageComposeViewControllerDelegate> messageComposeDelegate() const { return messageDelegate_.lock(); }

    void send();
    void cancel();

    void loadView() override;

private:
    Message message_;
    Weak<MessageComposeViewControllerDelegate> messageDelegate_;
    bool finished_ = false;
};

}  // namespace pf
