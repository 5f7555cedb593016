// A connection delegate that writes down everything it hears, for tests of code that talks
// HTTP: the response, the body, upload progress and how the exchange ended, in order.
//
//   auto rec = pftest::ConnectionRecorder::run(pf::HttpRequest(server.url("/a")));
//   EXPECT_EQ(rec->body, "hello");
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pf/net/HttpConnection.h"
#include "pf/runtime/RunLoop.h"

namespace pftest {

class ConnectionRecorder : public pf::HttpConnectionDelegate {
public:
    std::vector<std::string> events;  // "response", "data", "sent", "finish", "fail"
    std::optional<pf::HttpResponse> response;
    std::string body;
    std::optional<pf::Error> error;
    bool finished = false;
    int64_t bytesSent = 0;  // the sum of bytesWritten
    int64_t lastTotalSent = 0;
    int64_t expectedToSend = 0;
    // Hooks the test can set to act in the middle of the exchange (cancel, ...).
    std::function<void(pf::HttpConnection&)> onResponse;
    std::function<void(pf::HttpConnection&)> onData;

    bool ended() const { return finished || error.has_value(); }

    void connectionDidReceiveResponse(pf::HttpConnection& c, const pf::HttpResponse& r) override {
        events.push_back("response");
        response = r;
        if (onResponse) onResponse(c);
    }
    void connectionDidReceiveData(pf::HttpConnection& c, const pf::Data& d) override {
        events.push_back("data");
        body.append(d.view());
        if (onData) onData(c);
    }
    void connectionDidSendBodyData(pf::HttpConnection&, int64_t written, int64_t total, int64_t expected) override {
        events.push_back("sent");
        bytesSent += written;
        lastTotalSent = total;
        expectedToSend = expected;
    }
    void connectionDidFinishLoading(pf::HttpConnection&) override {
        events.push_back("finish");
        finished = true;
    }
    void connectionDidFailWithError(pf::HttpConnection&, const pf::Error& e) override {
        events.push_back("fail");
        error = e;
    }

    // Starts the request on the calling thread's loop and runs the loop until it has ended
    // (or `timeoutSeconds` of real time, a guard against a hang).
    static std::shared_ptr<ConnectionRecorder> run(const pf::HttpRequest& request, double timeoutSeconds = 20) {
        auto rec = std::make_shared<ConnectionRecorder>();
        auto connection = pf::HttpConnection::start(request, rec);
        pf::RunLoop::current().runUntil([&] { return rec->ended(); }, timeoutSeconds);
        return rec;
    }
};

}  // namespace pftest
