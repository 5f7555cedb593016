#include "model/TextInfoSummary.h"

PF_REGISTER_CLASS(TextInfoSummary, InfoSummary);

void TextInfoSummary::initWithDictionary(const pf::Dictionary& d) {
    InfoSummary::initWithDictionary(d);
}
