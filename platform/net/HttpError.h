// The errors an HTTP exchange fails with: the phone's URL loading domain and codes, so callers
// written against those codes keep working. The libcurl result is in the user info under
// "CurlCode" for diagnosis.
#pragma once

#include <cstdint>

namespace pf {

struct HttpError {
    static constexpr const char* kDomain = "NSURLErrorDomain";
    static constexpr const char* kCurlCodeKey = "CurlCode";

    enum Code : int64_t {
        Unknown = -1,
        Cancelled = -999,
        BadUrl = -1000,
        TimedOut = -1001,
        UnsupportedUrl = -1002,
        CannotFindHost = -1003,
        CannotConnectToHost = -1004,
        NetworkConnectionLost = -1005,
        TooManyRedirects = -1007,
        RedirectRefused = -1010,  // a redirect that would resend the body to another origin
        BadServerResponse = -1011,
        RequestBodyStreamExhausted = -1021,
        InsecureRedirect = -1022,  // an https request redirected to plain http
        SecureConnectionFailed = -1200,
        ServerCertificateUntrusted = -1202,
        DataLengthExceedsMaximum = -1103,  // a body over the limit its receiver set
        CannotOpenFile = -3000,
    };
};

}  // namespace pf
