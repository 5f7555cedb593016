/*
 * Builds faulted httplib replies. A cut reply declares the full length but sends half of it. A
 * dribbled reply streams the existing body in four pieces with pauses between them.
 * receiverFaultReply rewrites a reply from a fault's fields.
 */
#include "portal/FaultReplies.h"

#include <algorithm>
#include <memory>

#include <httplib.h>

#include "pf/foundation/Json.h"
#include "portal/FaultPlan.h"

namespace portal {

void cutReply(httplib::Response& res, int httpStatus, std::string text) {
    // The text is held by a shared pointer because the provider runs after this function has
    // returned.
    auto body = std::make_shared<std::string>(std::move(text));
    res.status = httpStatus ? httpStatus : 200;
    res.set_content_provider(body->size(), "application/json; charset=utf-8",
                             [body](size_t, size_t, httplib::DataSink& sink) {
                                 // Returning false after half the declared length ends the reply
                                 // short, so the client sees the connection drop mid-body.
                                 sink.write(body->data(), body->size() / 2);
                                 return false;  // the connection drops with half the body sent
                             });
}

void dribbleReply(httplib::Response& res, int delayMs, std::function<bool(int delayMs)> pause) {
    constexpr size_t kPieces = 4;
    auto body = std::make_shared<std::string>(std::move(res.body));
    res.body.clear();
    const std::string type = res.get_header_value("Content-Type");
    // The old header is removed because set_content_provider sets Content-Type again, and it would
    // otherwise be sent twice.
    res.headers.erase("Content-Type");
    // Piece size rounds up: a 10-byte body goes out as 3, 3, 3 and 1 bytes, and an empty body
    // still gets a piece size of 1.
    const size_t piece = std::max<size_t>(1, (body->size() + kPieces - 1) / kPieces);
    res.set_content_provider(
        body->size(), type,
        [body, piece, delayMs, pause = std::move(pause)](size_t offset, size_t length, httplib::DataSink& sink) {
            // Only the first piece goes out without a pause; a true answer from pause ends the
            // reply.
            if (offset > 0 && pause(delayMs)) return false;
            return sink.write(body->data() + offset, std::min(piece, length));
        });
}

void receiverFaultReply(httplib::Response& res, const Fault& fault, const pf::Value& answer) {
    // A cut takes precedence over malformed, data and resCode; the HTTP status is applied last and
    // overrides any status those branches set.
    if (fault.cutConnection) {
        cutReply(res, fault.httpStatus, pf::Json::write(answer));
    } else if (fault.malformed) {
        res.set_content(R"({"code":)", "application/json; charset=utf-8");
    } else if (!fault.data.isNull()) {
        res.set_content(pf::Json::write(fault.data), "application/json; charset=utf-8");
    } else if (fault.resCode) {
        pf::Value faulted;
        faulted.set("code", *fault.resCode);
        if (!fault.resReason.empty()) faulted.set("msg", fault.resReason);
        res.set_content(pf::Json::write(faulted), "application/json; charset=utf-8");
    }
    if (fault.httpStatus) res.status = fault.httpStatus;
}

}  // namespace portal
