/*
 * Reads the summary fields, then the id, picture and entries from "special".
 */
#include "model/SpecialInfoSummary.h"

#include "model/SpecialItem.h"

void SpecialInfoSummary::initWithDictionary(const pf::Dictionary& d) {
    InfoSummary::initWithDictionary(d);
    const pf::Dictionary& n = JVRead::object(d, "special");
    resId_ = JVRead::text(n, "resId");
    // A null value leaves imageUrl unset; any other value is stored as its string.
    if (const pf::Value& url = JVRead::value(n, "imageUrl"); !url.isNull()) imageUrl_ = url.stringValue();
    specialItems_ = JVRead::listOrNone<SpecialItem>(n, "itemList");
}
