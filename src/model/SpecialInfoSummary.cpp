#include "model/SpecialInfoSummary.h"

#include "model/SpecialItem.h"

PF_REGISTER_CLASS(SpecialInfoSummary, InfoSummary);

void SpecialInfoSummary::initWithDictionary(const pf::Dictionary& d) {
    InfoSummary::initWithDictionary(d);
    const pf::Dictionary& n = JVRead::object(d, "special");
    resId_ = JVRead::text(n, "resId");
    imageUrl_ = JVRead::text(n, "imageUrl");
    specialItems_ = JVRead::listOrNone<SpecialItem>(n, "itemList");
}
