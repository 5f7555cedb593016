// The subjects of the *subject* tips: {"kKeyOfSubjectNameToUrl": name to avatar URL of every
// subject, "list": a HanziAndPinYinModel per subscribed subject}.
#pragma once

#include "api/JovaResponseParser.h"

class SubjectsTipResponseParser : public JovaResponseParser {
public:
    pf::Ref<ZVTaskResult> parseData(const pf::Data& data) override;
};
