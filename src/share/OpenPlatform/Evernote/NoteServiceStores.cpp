/*
 * Sends one form-encoded POST per store call and turns the JSON answer into either a record or an
 * error. StoreCall::start builds the request and holds a reference to itself in keepAlive_, so the
 * object outlives start while the connection holds it only weakly. The connection reports back
 * through the delegate methods, which collect the status and body. On failure or finish they drop
 * that self-reference and call the stored callback. getUser and createNote each name the store
 * method in the form fields and reduce the record to the typed result their caller expects.
 */
#include "share/OpenPlatform/Evernote/NoteServiceStores.h"

#include "pf/foundation/Json.h"
#include "pf/foundation/Object.h"
#include "pf/foundation/Text.h"
#include "pf/net/HttpConnection.h"
#include "share/OpenPlatform/OpenPlatformUtils.h"

namespace {

// One call: keeps itself alive until its answer is in.
class StoreCall : public pf::Object, public pf::HttpConnectionDelegate {
public:
    using Done = std::function<void(const std::optional<pf::Value>& record, const std::optional<pf::Error>& error)>;

    // Without an https address the callback runs at once, before start returns, with error code 1
    // and no request sent.
    static void start(const std::string& url, const pf::Dictionary& fields, Done done) {
        auto call = pf::make<StoreCall>();
        call->done_ = std::move(done);
        if (!pf::text::hasPrefix(url, "https://")) {
            // The token goes along: never over plain HTTP (nor to no address at all).
            return call->done_(std::nullopt,
                               pf::Error::withDescription(NoteServiceStores::kErrorDomain, 1, "服务地址无效"));
        }
        pf::HttpRequest request(url);
        request.setMethod("POST");
        request.setHeader("Content-Type", "application/x-www-form-urlencoded");
        // The fields, token included, travel in the body as a url-encoded parameter string; if
        // that string cannot be built the body is empty.
        request.setBody(pf::Data::fromString(OpenPlatformUtils::genParametersString(fields).value_or("")));
        request.setCachePolicy(pf::HttpCachePolicy::ReloadIgnoringLocalCacheData);
        request.setMaximumBodyLength(NoteServiceStores::kMaxReplyBytes);
        request.setHandlesCookies(false);
        // Set before the connection starts so the call stays alive while the connection holds it
        // only through a weak pointer; the two finishing delegate methods release it.
        call->keepAlive_ = call;
        call->connection_ =
            pf::HttpConnection::start(std::move(request), std::weak_ptr<pf::HttpConnectionDelegate>(call));
    }

    void connectionDidReceiveResponse(pf::HttpConnection&, const pf::HttpResponse& response) override {
        status_ = response.statusCode();
        // Each response resets the body, so only bytes received after the last response count.
        body_.clear();
    }
    void connectionDidReceiveData(pf::HttpConnection&, const pf::Data& data) override { body_.append(data); }
    void connectionDidFailWithError(pf::HttpConnection&, const pf::Error& error) override {
        // Moving the self-reference into a local keeps the object alive through done_ and frees it
        // when this method returns.
        auto self = std::move(keepAlive_);
        done_(std::nullopt, error);
    }
    void connectionDidFinishLoading(pf::HttpConnection&) override {
        auto self = std::move(keepAlive_);
        auto json = pf::Json::parse(std::string(body_.view()));
        // Success needs both status 200 and a JSON object; status 200 with an array fails with
        // code 200 and message "HTTP 200".
        if (status_ == 200 && json && json->isDictionary()) return done_(*json, std::nullopt);
        const pf::Value answer = json.value_or(pf::Value());
        std::string message = answer["message"].stringValue();
        if (message.empty()) message = pf::format("HTTP %d", status_);
        // The code is errorCode when numeric, else the HTTP status: a 502 with an HTML body gives
        // code 502 and "HTTP 502"; a 400 with {"errorCode":7,"message":"x"} gives 7 and "x".
        const int64_t code = answer["errorCode"].isNumber() ? answer["errorCode"].longLongValue() : status_;
        done_(std::nullopt, pf::Error::withDescription(NoteServiceStores::kErrorDomain, code, message));
    }

private:
    Done done_;
    pf::Ref<StoreCall> keepAlive_;
    pf::Ref<pf::HttpConnection> connection_;
    int status_ = 0;
    pf::Data body_;
};

}  // namespace

void NoteServiceStores::getUser(const std::string& userStoreUrl, const std::string& token, UserCallback done) {
    StoreCall::start(userStoreUrl, pf::Dictionary{{"method", "getUser"}, {"authenticationToken", token}},
                     [done](const std::optional<pf::Value>& record, const std::optional<pf::Error>& error) {
                         // Transport and store errors reach the caller unchanged.
                         if (!record) return done(std::nullopt, error);
                         const auto& name = (*record)["username"];
                         // A record without a string username and a numeric id yields error code 2
                         // in the store error domain, with no description.
                         if (!name.isString() || !(*record)["id"].isNumber())
                             return done(std::nullopt, pf::Error(kErrorDomain, 2));
                         done(NoteServiceUser{name.stringValue(), (*record)["id"].longLongValue()}, std::nullopt);
                     });
}

void NoteServiceStores::createNote(const std::string& noteStoreUrl, const std::string& token,
                                   const NoteServiceNote& note, NoteCallback done) {
    StoreCall::start(noteStoreUrl,
                     pf::Dictionary{{"method", "createNote"},
                                    {"authenticationToken", token},
                                    {"title", note.title},
                                    {"content", note.content},
                                    {"sourceURL", note.sourceURL}},
                     [done](const std::optional<pf::Value>& record, const std::optional<pf::Error>& error) {
                         if (!record) return done(std::nullopt, error);
                         // The result is the record's guid text; no other field of the record is
                         // read.
                         done((*record)["guid"].stringValue(), std::nullopt);
                     });
}
