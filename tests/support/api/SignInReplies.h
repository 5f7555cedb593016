// Replies a scripted server gives to the sign-in's two requests, for tests of what the screens
// do with replies the portal never sends.
#pragma once

#include <string>

#include "support/net/TestHttpServer.h"

namespace pftest {

inline ScriptedResponse jsonReply(const std::string& body) {
    return ScriptedResponse{.body = body, .contentType = "application/json"};
}

// A device key the client can use ("/login/id_key_get.json").
inline ScriptedResponse deviceKeyReply() {
    return jsonReply(R"({"resCode":0,"data":{"initId":"INIT-1","encryptedKey":"00112233445566778899AABBCCDDEEFF"}})");
}

// Success without the "data" a sign-in needs.
inline ScriptedResponse successWithoutData() { return jsonReply(R"({"resCode":0})"); }

}  // namespace pftest
