/*
 * Sends one private message to the server through the task engine and records the outcome in the
 * local private-message store. start sets the local id and the receiver before handing the task to
 * the engine, so run and the callback both find them. run builds the URL and the fields for the
 * message type and passes the connection to subtask_, whose completion calls sendMsgReturn.
 * sendMsgReturn builds a PrivateMessageLocal marked sent or failed, queues updateState on the main
 * queue, and notifies the observer. updateState rewrites the store entry for the local id, and if
 * the run info still holds a handle for that id it removes the handle and posts a notification
 * named by the id.
 */
#include "people/SendPrivateMsgTask.h"

#include "api/ApiServices.h"
#include "api/Endpoints.h"
#include "ZVKits/ZVHTTPEngine/ZVHTTPConnection.h"
#include "ZVKits/ZVHTTPEngine/ZVURLEncode.h"
#include "ZVKits/ZVTask/ZVTaskEngine.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "api/ApiConfiguration.h"
#include "api/DataEngine.h"
#include "api/HTTPRequestTask.h"
#include "api/RunInfo.h"
#include "pf/foundation/Text.h"
#include "people/JVDB_PrivateMessage.h"
#include "people/PrivateMessageLocal.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/runtime/NotificationCenter.h"

pf::Ref<ZVTaskFacade> SendPrivateMsgTask::start(const pf::Ref<PrivateMessage>& message, const std::string& localMsgId,
                                                const std::string& receiverUid, pf::Action observer,
                                                pf::Value context) {
    auto task = pf::make<SendPrivateMsgTask>(message, std::move(observer), std::move(context));
    // These setters must run before runTask, because run reads dstUid_ and the callbacks read
    // localMsgId_.
    task->setLocalMsgId(localMsgId);
    task->setDstUid(receiverUid);
    ZVTaskEngine::sharedInstance().runTask(task);
    return task->facade();
}

SendPrivateMsgTask::SendPrivateMsgTask(pf::Ref<PrivateMessage> message, pf::Action observer, pf::Value context)
    : ZVTask(std::move(observer), std::move(context)),
      message_(std::move(message)),
      store_(JVDB_PrivateMessage::instance()) {}

void SendPrivateMsgTask::run() {
    ZVTask::run();
    // The receiver's id goes into the query percent-encoded, so no id can add or alter a field.
    const Endpoint& endpoint = Endpoints::sendPrivateMessage;
    // The message type goes into the query as well as deciding the body fields below.
    std::string url = pf::format("%s?userId=%s&type=%d", endpoint.url().c_str(),
                                 ZVURLEncode::URLEncodedString(dstUid_).c_str(), message_->type());
    pf::Dictionary parameters;
    // Type 1 sends text, type 2 an image URL, and type 3 an audio URL with its duration; any other
    // type sends no body fields.
    switch (message_->type()) {
        case 1: parameters.set("msg", pf::Value(message_->text())); break;
        case 2: parameters.set("picture", pf::Value(message_->imageUrl())); break;
        case 3:
            parameters.set("audio", pf::Value(message_->audioUrl()));
            parameters.set("duration", pf::Value(message_->duration()));
            break;
        default: break;
    }
    auto connection = ZVHTTPConnection::connectionWithUrl(url);
    connection->setHTTPMethod(endpoint.method);
    connection->setParameters(parameters);
    connection->setTimeout(DataEngine::kDefaultTimeout);

    // Any earlier sub-request is cancelled first, so a repeated run cannot deliver two
    // completions.
    subtask_.cancel();
    subtask_.run(connection, endpoint, pf::Action(self<SendPrivateMsgTask>(), &SendPrivateMsgTask::sendMsgReturn));
    lifetime_.add(subtask_.facade());
}

void SendPrivateMsgTask::cancel() {
    // The sub-request is cancelled before the base task, so its callback does not arrive after the
    // task is cancelled.
    subtask_.cancel();
    ZVTask::cancel();
}

void SendPrivateMsgTask::sendMsgReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    // Progress reports are ignored; only the final result is handled.
    if (!result || result->isProgress()) return;
    result_ = result;
    pf::Ref<PrivateMessageLocal> outcome;
    // A success whose data is not a PrivateMessage still counts as sent: the empty outcome then
    // leaves the stored id and time unchanged in updateState.
    auto sent = result->isSuccess() ? result->data().as<PrivateMessage>() : nullptr;
    if (sent) {
        outcome = PrivateMessageLocal::messageWithPrivateMessage(*sent);
    } else {
        outcome = pf::make<PrivateMessageLocal>();
    }
    // The local id is always set so that the store lookup and the notification name match the
    // message.
    outcome->setMsgIdLocal(localMsgId_);
    outcome->setState(result->isSuccess() ? PrivateMessageLocal::kStateSent : PrivateMessageLocal::kStateSendFailed);
    auto self = this->self<SendPrivateMsgTask>();
    // The store and the run info are touched only on the main queue, and capturing self keeps the
    // task alive until then.
    pf::DispatchQueue::main().async([self, outcome] { self->updateState(outcome); });
    notifyWithResultInWorkThread(result, true);
}

void SendPrivateMsgTask::updateState(const pf::Ref<PrivateMessageLocal>& message) {
    if (store_) {
        if (message->state() == PrivateMessageLocal::kStateSent) {
            // The confirmation changes only the server's id, time and read mark: the stored
            // message keeps its peer, local time, content and thumbnail.
            auto stored = store_->messageWithLocalId(localMsgId_);
            if (stored) {
                // An empty server id or a zero time keeps the stored value rather than overwriting
                // it.
                if (!message->msgId().empty()) stored->setMsgId(message->msgId());
                if (message->createTime() != 0) stored->setCreateTime(message->createTime());
                stored->setIsRead(message->isRead());
                stored->setState(PrivateMessageLocal::kStateSent);
                // If no stored message has this local id, nothing is written.
                store_->updateMessage(localMsgId_, stored);
            }
        } else {
            // A failure changes only the state of the stored message.
            store_->updateState(localMsgId_, PrivateMessageLocal::kStateSendFailed);
        }
    }
    pf::Dictionary& handles = ApiServices::currentRunInfo().msgSendTaskDict();
    // The handle is removed before posting, so the notification is sent at most once for each
    // local id.
    if (handles.has(localMsgId_)) {
        handles.remove(localMsgId_);
        pf::NotificationCenter::defaultCenter().post(localMsgId_, pf::Value(),
                                                     {{PrivateMessageLocal::kKeyOfResult, pf::Value(result_)}});
    }
}
