// One name chosen in the @-picker: a friend (user id, nickname) or an information source (source
// id, source name), with the avatar its strip shows and whether the friend is a VIP.
#pragma once

#include <string>

#include "pf/foundation/Object.h"

class AtObject : public pf::Object {
public:
    static pf::Ref<AtObject> customInitWithId(const std::string& customId, const std::string& atName,
                                              const std::string& avatarStr, bool isSource) {
        auto o = pf::make<AtObject>();
        o->customId_ = customId;
        o->name_ = atName;
        o->avatarStr_ = avatarStr;
        o->isSource_ = isSource;
        return o;
    }

    const std::string& customId() const { return customId_; }
    const std::string& name() const { return name_; }
    const std::string& avatarStr() const { return avatarStr_; }
    bool isSource() const { return isSource_; }
    bool isVip() const { return isVip_; }
    void setIsVip(bool on) { isVip_ = on; }

private:
    std::string customId_, name_, avatarStr_;
    bool isSource_ = false;
    bool isVip_ = false;
};
