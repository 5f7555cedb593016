/*
 * Both run overloads go through start. It builds an HTTPRequestTask flagged as a subtask, gives it
 * the session, connection and parser names, records its facade under the mutex, and only then
 * hands it to the shared task engine. Because the facade is held before the request runs, a cancel
 * that comes right after start already reaches the new request. cancel takes the held facade out
 * under the lock and cancels it once the lock is released.
 */
#include "api/HTTPSubtask.h"

#include <utility>

#include "ZVKits/ZVTask/ZVTaskEngine.h"
#include "api/HTTPRequestTask.h"

void HTTPSubtask::run(const pf::Ref<ZVHTTPConnection>& connection, const Endpoint& endpoint, pf::Action handler,
                      pf::Ref<AuthorSession> session) {
    start(connection, endpoint.parser, endpoint.objectKey, endpoint.objectClass, std::move(handler),
          std::move(session));
}

void HTTPSubtask::run(const pf::Ref<ZVHTTPConnection>& connection, const std::string& parserName, pf::Action handler) {
    start(connection, parserName, {}, {}, std::move(handler), nullptr);
}

void HTTPSubtask::start(const pf::Ref<ZVHTTPConnection>& connection, const std::string& parserName,
                        const std::string& objectKey, const std::string& objectClass, pf::Action handler,
                        pf::Ref<AuthorSession> session) {
    auto request = pf::make<HTTPRequestTask>(std::move(handler), pf::Value());
    request->setIsSubtask(true);
    request->setAuthorSession(std::move(session));
    request->setConnection(connection);
    request->setResponseParserName(parserName);
    // An empty object key or class leaves the request's own default in place instead of setting an
    // empty name.
    if (!objectKey.empty()) request->setObjectKeyName(objectKey);
    if (!objectClass.empty()) request->setObjectClassName(objectClass);
    hold(request->facade());
    ZVTaskEngine::sharedInstance().runTask(request);
}

void HTTPSubtask::hold(pf::Ref<ZVTaskFacade> facade) {
    std::lock_guard lock(lock_);
    running_ = std::move(facade);
}

void HTTPSubtask::cancel() {
    pf::Ref<ZVTaskFacade> running;
    {
        std::lock_guard lock(lock_);
        // The facade is moved out under the lock and cancelled after the lock is released, so its
        // cancel never runs while lock_ is held. A second cancel finds nothing held.
        running = std::move(running_);
    }
    if (running) running->cancel();
}

pf::Ref<ZVTaskFacade> HTTPSubtask::facade() const {
    std::lock_guard lock(lock_);
    return running_;
}
