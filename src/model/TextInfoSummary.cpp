/*
 * Reads only the base summary fields; the type adds none of its own.
 */
#include "model/TextInfoSummary.h"

void TextInfoSummary::initWithDictionary(const pf::Dictionary& d) { InfoSummary::initWithDictionary(d); }
