// Posts one private message to the server ("/message/private_reply.json") on the task engine and
// records the outcome in the private-message store of the user who sent it, even when no screen
// is left to hear it: a send that outlived its message announces its end by a notification named
// by the message's local id. Started only through sendMessageToUid, the request hub's
// private-message operation.
#pragma once

#include <cstdint>
#include <string>

#include "ZVKits/ZVTask/ZVTask.h"
#include "api/HTTPSubtask.h"
#include "model/PrivateMessage.h"
#include "pf/runtime/Lifetime.h"

class JVDB_PrivateMessage;
class PrivateMessageLocal;

class SendPrivateMsgTask : public ZVTask {
public:
    // What the request hub's sendMessageToUid runs (the application installs it with
    // DataEngine::setPrivateMessageSender): the task for the message, started on the engine.
    // The observer gets the result on the main thread (success: the server's PrivateMessage).
    static pf::Ref<ZVTaskFacade> start(const pf::Ref<PrivateMessage>& message, const std::string& localMsgId,
                                       const std::string& receiverUid, pf::Action observer, pf::Value context);

    // initWithPM:observer:selector:context:. Made on the main thread: the task writes into the
    // store that is current now.
    SendPrivateMsgTask(pf::Ref<PrivateMessage> message, pf::Action observer, pf::Value context);

    void run() override;
    void cancel() override;
    void sendMsgReturn(pf::Ref<ZVTaskResult> result, pf::Value context);  // "ZVTE"
    void updateState(const pf::Ref<PrivateMessageLocal>& message);        // main thread

    const std::string& dstUid() const { return dstUid_; }
    void setDstUid(std::string uid) { dstUid_ = std::move(uid); }
    const std::string& localMsgId() const { return localMsgId_; }
    void setLocalMsgId(std::string id) { localMsgId_ = std::move(id); }
    const pf::Ref<PrivateMessage>& message() const { return message_; }

private:
    pf::Ref<PrivateMessage> message_;
    std::string dstUid_;
    std::string localMsgId_;
    HTTPSubtask subtask_;
    pf::Ref<ZVTaskResult> result_;
    pf::Ref<JVDB_PrivateMessage> store_;
    pf::Lifetime lifetime_;  // the HTTP sub-request; last, so it is cancelled first
};
