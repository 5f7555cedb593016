// The portal's side of signing in: opens the enciphered bodies under the device key issued for
// their initId, checks passport, phone and SNS credentials against the store, signs guests in per
// device, and registers new profiles. Every outcome is a result code plus the user it names.
#pragma once

#include <map>
#include <string>

#include "portal/FormString.h"
#include "portal/PortalStore.h"

namespace portal {

class AccountService {
public:
    struct Opened {
        int code = 0;  // 0, or 14 when the key is unknown or the body does not open
        FormString form;
        std::string deviceId;
    };
    struct Outcome {
        int code = 0;
        std::string userId;
        int loginType = 0;
        std::string foreignNickname;
    };

    explicit AccountService(PortalStore& store) : store_(store) {}

    Opened open(const std::string& initId, const std::string& encryptHex);

    // "type=5", or "type=%d&username=%@&password=%@" (MD5 hex for passport and phone logins,
    // the access token for SNS logins).
    Outcome login(const FormString& body, const std::string& deviceId);
    // "username=%@&password=%@&nickname=%@"
    Outcome registerPassport(const FormString& body);
    // "phoneNumber=%@&nickname=%@&password=%@&verifyCode=%@"
    Outcome registerPhone(const FormString& body);
    // "type=%d&uid=%@&accessToken=%@&foreignNickname=%@&nickname=%@&avatar=%@&..."
    Outcome registerSns(const FormString& body);
    // A new six-digit code for the phone number (the portal hands it back instead of texting it).
    std::string issueVerifyCode(const std::string& phoneNumber);
    // Why a code is not sent: 103 for a registered number (registration), 101 for an unknown one
    // (recovery), 109 after too many requests for the number; 0 when it may be sent.
    int verifyCodeRefusal(const std::string& phoneNumber, bool fetchingPassword);
    // 0 when the code is the one issued for the number and still fresh, 106 otherwise. A code
    // lives kVerifyCodeLifetime seconds and takes kMaxWrongTries wrong guesses; after either it
    // is gone, so six digits cannot be tried through one by one.
    int checkVerifyCode(const std::string& phoneNumber, const std::string& code);
    // "phoneNumber=%@&verifyCode=%@&password=%@" (MD5 hex): the code's number gets the password.
    int updatePhonePassword(const FormString& body);
    std::string lastVerifyCode(const std::string& phoneNumber);

    static constexpr int kMaxCodeRequests = 5;
    static constexpr int64_t kVerifyCodeLifetime = 10 * 60;
    static constexpr int kMaxWrongTries = 5;

private:
    Outcome signIn(const pf::Dictionary& user, int loginType, const std::string& foreignNickname);
    int checkNickname(const std::string& nickname, const std::string& exceptUserId);

    PortalStore& store_;
    std::map<std::string, int> codeRequests_;  // per number, since the portal started
    std::map<std::string, int> wrongTries_;    // per number, for the code issued last
};

}  // namespace portal
