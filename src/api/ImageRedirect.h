// What an image request keeps when the server redirects it: the client's image parameters live
// in the query ("resize" and the "k5_" effects), and a redirect target without a query of its own
// gets them back. A target on the same origin takes the whole query as it was; a target on
// another origin gets only the image parameters, so nothing else of the request (a signature, a
// session value) travels to a host it was not meant for.
//
//   ImageRedirect::carryQuery("https://img/a.jpg?resize=2x2&sig=9", "https://cdn/a.jpg")
//       == "https://cdn/a.jpg?resize=2x2"
#pragma once

#include <string>

namespace ImageRedirect {
// `from` is the URL being redirected, `target` the URL the server named (absolute).
std::string carryQuery(const std::string& from, const std::string& target);
// The same with the caller's own judgement whether the target belongs to the same service.
std::string carryQuery(const std::string& from, const std::string& target, bool sameService);
}  // namespace ImageRedirect
