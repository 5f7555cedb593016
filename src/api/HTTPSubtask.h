// The request a task runs on its own behalf (a login's exchange, a key fetch, a sync's download
// and then its upload, an attachment's upload, a feedback's two steps): started on the task
// engine as a subtask, its result handed to the task's handler, and held so that cancelling the
// task cancels it too. Thread-safe: a task runs on "ZVTE" and is cancelled from anywhere.
//
//   subtask_.run(connection, Endpoints::loginWithType, pf::Action(self<LoginTask>(), &LoginTask::onLoginResult));
//   void LoginTask::cancel() { ZVTask::cancel(); subtask_.cancel(); }
#pragma once

#include <mutex>
#include <string>

#include "ZVKits/ZVHTTPEngine/ZVHTTPConnection.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "api/Endpoints.h"
#include "pf/runtime/Action.h"

class AuthorSession;

class HTTPSubtask {
public:
    // Starts the connection's request as a subtask, read with the endpoint's parser (and its
    // object key and class, where the row has them), with the author's session's cookies when
    // one is given. It takes the place of the one held, which is let go, not cancelled.
    void run(const pf::Ref<ZVHTTPConnection>& connection, const Endpoint& endpoint, pf::Action handler,
             pf::Ref<AuthorSession> session = nullptr);
    // The same with a parser named outright, for a service outside the API's table.
    void run(const pf::Ref<ZVHTTPConnection>& connection, const std::string& parserName, pf::Action handler);
    // Holds a request started otherwise (one that answers the task's own caller), so that the
    // task's cancel reaches it too.
    void hold(pf::Ref<ZVTaskFacade> facade);
    // Cancels the one held, if any, and lets it go.
    void cancel();
    // Lets the one held go: its result has come.
    void clear() { hold(nullptr); }
    pf::Ref<ZVTaskFacade> facade() const;

private:
    void start(const pf::Ref<ZVHTTPConnection>& connection, const std::string& parserName, const std::string& objectKey,
               const std::string& objectClass, pf::Action handler, pf::Ref<AuthorSession> session);

    mutable std::mutex lock_;
    pf::Ref<ZVTaskFacade> running_;
};
