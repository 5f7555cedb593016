/*
 * Reads one option. The rate stays text as sent, the points are 64-bit, and the join count and
 * score are 32-bit.
 */
#include "model/BetItem.h"

void BetItem::initWithDictionary(const pf::Dictionary& d) {
    itemId_ = JVRead::text(d, "itemId");
    rate_ = JVRead::text(d, "rate");
    title_ = JVRead::text(d, "title");
    joinCount_ = JVRead::int32(d, "joinCount");
    score_ = JVRead::int32(d, "score");
    points_ = JVRead::int64(d, "points");
}
