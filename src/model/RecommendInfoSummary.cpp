/*
 * Reads an info id and its slug from a reply. Both are archived under the capitalised keys
 * "InfoId" and "Subtitle", which differ from the reply's keys. initWithCoder reads the same keys
 * back, so renaming a key on one side breaks lines already stored.
 */
#include "model/RecommendInfoSummary.h"

#include "pf/foundation/KeyedArchiver.h"
#include "pf/foundation/KeyedUnarchiver.h"

void RecommendInfoSummary::initWithDictionary(const pf::Dictionary& d) {
    infoId_ = JVRead::text(d, "infoId");
    subtitle_ = JVRead::text(d, "slug");
}

void RecommendInfoSummary::encodeWithCoder(pf::KeyedArchiver& coder) const {
    coder.encodeObject(JVRead::textOrNull(infoId_), "InfoId");
    coder.encodeObject(JVRead::textOrNull(subtitle_), "Subtitle");
}

void RecommendInfoSummary::initWithCoder(const pf::KeyedUnarchiver& coder) {
    infoId_ = coder.decodeString("InfoId");
    subtitle_ = coder.decodeString("Subtitle");
}
