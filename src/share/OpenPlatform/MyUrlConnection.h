// One request of a platform object: an asynchronous HTTP exchange that starts when it is made,
// carries the operation number of its request (`flag`), gathers the reply body and the status,
// and reports to its delegate (held weakly) on the run loop it was started on. A running
// connection keeps itself alive, so a platform may let go of it and still hear its reply. A
// reply is at most kMaxReplyBytes (2 MiB): a longer one fails as a lost connection does.
// Also builds the library's multipart upload requests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "pf/foundation/Data.h"
#include "pf/foundation/Error.h"
#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"
#include "pf/net/HttpConnection.h"

class MyUrlConnection;

class MyUrlConnectionDelegate {
public:
    virtual ~MyUrlConnectionDelegate() = default;
    virtual void connectionDidReceiveResponse(MyUrlConnection& connection, const pf::HttpResponse& response) = 0;
    virtual void connectionDidReceiveData(MyUrlConnection& connection, const pf::Data& data) = 0;
    virtual void connectionDidFailWithError(MyUrlConnection& connection, const pf::Error& error) = 0;
    virtual void connectionDidFinishLoading(MyUrlConnection& connection) = 0;
};

class MyUrlConnection : public pf::Object, public pf::HttpConnectionDelegate {
public:
    static constexpr int64_t kMaxReplyBytes = int64_t(2) << 20;

    // A started connection, or null without a request.
    static pf::Ref<MyUrlConnection> createConnection(const std::optional<pf::HttpRequest>& request,
                                                     std::weak_ptr<MyUrlConnectionDelegate> delegate);

    static pf::HttpRequest createMultiPartRequestWithUrl(const std::string& url, const pf::Dictionary& params,
                                                         const std::optional<pf::Data>& picData);
    static pf::HttpRequest createMojianMultiPartRequestWithUrl(const std::string& url, const pf::Dictionary& params,
                                                               const std::optional<pf::Data>& fileData);
    static pf::HttpRequest packMultiPartRequestWithUrl(const std::string& url, const pf::Dictionary& params,
                                                       const std::string& fileDataName,
                                                       const std::optional<pf::Data>& fileData);
    // A POST of a multipart body already framed by `boundary`, uncached and without cookies.
    static pf::HttpRequest multiPartPost(const std::string& url, const std::string& boundary, pf::Data body);
    static std::string GenBoundary();
    static std::string genFormData(const pf::Dictionary& params, const std::string& boundary);
    static std::string stringUrlEncoded(const std::string& text);

    bool onReceiveData(const pf::Data& data);
    void cancel();

    int32_t flag = 0;
    std::weak_ptr<pf::Object> obID;
    pf::Data responseData;
    int32_t statusCode = 0;

    // pf::HttpConnectionDelegate
    void connectionDidReceiveResponse(pf::HttpConnection&, const pf::HttpResponse& response) override;
    void connectionDidReceiveData(pf::HttpConnection&, const pf::Data& data) override;
    void connectionDidFinishLoading(pf::HttpConnection&) override;
    void connectionDidFailWithError(pf::HttpConnection&, const pf::Error& error) override;

private:
    std::weak_ptr<MyUrlConnectionDelegate> delegate_;
    pf::Ref<pf::HttpConnection> connection_;
    pf::Ref<MyUrlConnection> keepAlive_;
};
