// How a planned fault spoils a reply on its way out: the connection cut with half the body sent,
// or the body sent in four pieces with a pause before each but the first (a slow link, so that a
// download's progress can be watched).
#pragma once

#include <functional>
#include <string>

namespace httplib {
struct Response;
}

namespace portal {

// Sends half of `text` as the body, then drops the connection.
void cutReply(httplib::Response& res, int httpStatus, std::string text);

// Sends the response's body in pieces; `pause(delayMs)` waits between them and answers true when
// the portal is stopping, which ends the reply.
void dribbleReply(httplib::Response& res, int delayMs, std::function<bool(int delayMs)> pause);

}  // namespace portal
