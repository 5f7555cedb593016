// A Chinese name with its full pinyin and pinyin initials, for the compose input suggestions;
// kept as keyed archives.
#pragma once

#include <string>

#include "pf/foundation/Coding.h"
#include "pf/foundation/Object.h"
#include "model/JVProperty.h"

class HanziAndPinYinModel : public pf::Object, public pf::Coding {
public:
    static pf::Ref<HanziAndPinYinModel> initWith(std::string hanzi, std::string pinyin, std::string jianPin);

    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    void initWithCoder(const pf::KeyedUnarchiver& coder) override;

    JV_PROPERTY(std::string, originHanzi, setOriginHanzi)
    JV_PROPERTY(std::string, pinYin, setPinYin)
    JV_PROPERTY(std::string, jianPin, setJianPin)
};
