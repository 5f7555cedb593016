// The result codes the portal answers in the reply envelope {"resCode", "resReason", "data"},
// with the texts it sends as "resReason".
#pragma once

#include <string>

namespace portal {

namespace ResultCode {

constexpr int Success = 0;
constexpr int LoginExpired = 11;  // session missing, unknown or expired
constexpr int NetworkFailure = 13;
constexpr int DeviceKeyInvalid = 14;    // unknown initId, or a body that its key cannot open
constexpr int ForcedUpdate = 15;        // client older than the minimum version
constexpr int NeedsRegistration = 101;  // account known, no community profile yet
constexpr int NeedsNewNickname = 102;   // nickname taken, or the profile must pick a new one
constexpr int PhoneRegistered = 103;
constexpr int WrongPassword = 104;
constexpr int AccountFrozen = 105;
constexpr int WrongVerifyCode = 106;
constexpr int SnsAuthFailed = 108;
constexpr int TooManyCodeRequests = 109;
constexpr int BadNickname = 111;
constexpr int NotFound = 404;
constexpr int BadRequest = 998;
constexpr int ServerError = 999;
constexpr int NoShortUrl = 1001;  // the info has no short link
constexpr int ContentRejected = 1002;
constexpr int BettingNotActivated = 2004;

// The text sent as "resReason" with a code.
std::string reason(int code);

}  // namespace ResultCode

}  // namespace portal
