/*
 * Reads the common summary fields, then the "radios" list as RadioItem objects.
 */
#include "model/RadioInfoSummary.h"

#include "model/RadioItem.h"

void RadioInfoSummary::initWithDictionary(const pf::Dictionary& d) {
    InfoSummary::initWithDictionary(d);
    radioItems_ = JVRead::listOrNone<RadioItem>(d, "radios");
}
