// The only result channel of the share library. Every result of a platform object reaches its
// one observer (held weakly) tagged with an operation number; failures carry a negative code and
// a text. The optional operations do nothing unless an observer overrides them.
//
// Operation numbers: 1 authorisation, 11 access token, 12 user info, 13 post text, 14 post with
// picture, 15 create follow, 16 follow check, 17 content list, 18 upload, 19 friend list.
#pragma once

#include <cstdint>
#include <string>

#include "pf/foundation/Value.h"

class OpenPlatformBase;

class OpenPlatformObserver {
public:
    virtual ~OpenPlatformObserver() = default;
    virtual void onOPError(OpenPlatformBase& platform, int32_t operation, int32_t code, const std::string& desc) = 0;
    // The observer shows the page and hands every navigation to OpenPlatformFactory::OnAuthShouldStartNtf.
    virtual void onOPAuthorizeUrl(OpenPlatformBase& platform, const std::string& url) {}
    virtual void onOPLoginSucc(OpenPlatformBase& platform) {}
    virtual void onOPSuccess(OpenPlatformBase& platform, int32_t operation, const pf::Value& retInfo) {}
};

// What the factory needs to clear an account on the server's behalf.
class OperationProtocol {
public:
    virtual ~OperationProtocol() = default;
    virtual void doClearAuthInfo() = 0;
};
