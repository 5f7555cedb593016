// A user of an SNS platform as friend lists report it; keyed-archivable.
#pragma once

#include <string>

#include "pf/foundation/Coding.h"
#include "pf/foundation/Object.h"

class OPF_User : public pf::Object, public pf::Coding {
public:
    std::string uid;
    std::string nickname;
    std::string atName;  // the name to mention the user with
    std::string headImageUrl;
    std::string profileUrl;

    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    void initWithCoder(const pf::KeyedUnarchiver& coder) override;
};
