// What a login screen hands the login engine: the login type and the account, and for a
// registration the chosen nickname and the SNS account's details.
#pragma once

#include <cstdint>
#include <string>

#include "pf/foundation/Object.h"
#include "model/JVProperty.h"

class LoginModel : public pf::Object {
public:
    static pf::Ref<LoginModel> modelWithType(uint32_t type) {
        auto model = pf::make<LoginModel>();
        model->setType(type);
        return model;
    }

    JV_PROPERTY(uint32_t, type, setType)             // 0 passport ... 5 guest, 6 QQ
    JV_PROPERTY(std::string, username, setUsername)  // SNS: the open user id
    JV_PROPERTY(std::string, password, setPassword)  // SNS: the access token
    JV_PROPERTY(std::string, openNickname, setOpenNickname)
    JV_PROPERTY(std::string, nickname, setNickname)
    JV_PROPERTY(std::string, headImageUrl, setHeadImageUrl)
    JV_PROPERTY(std::string, signature, setSignature)
    JV_PROPERTY(std::string, homepage, setHomepage)
    JV_PROPERTY(std::string, verifyCode, setVerifyCode)
};
