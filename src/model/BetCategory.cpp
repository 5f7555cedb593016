/*
 * Reads a leader-board category's title, type and style exactly as sent.
 */
#include "model/BetCategory.h"

void BetCategory::initWithDictionary(const pf::Dictionary& d) {
    title_ = JVRead::text(d, "title");
    type_ = JVRead::int32(d, "type");
    style_ = JVRead::int32(d, "style");
}
