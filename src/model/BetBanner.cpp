/*
 * Reads a banner; the page it opens comes from the "actionUrl" key.
 */
#include "model/BetBanner.h"

void BetBanner::initWithDictionary(const pf::Dictionary& d) {
    text_ = JVRead::text(d, "text");
    imageUrl_ = JVRead::text(d, "imageUrl");
    activityUrl_ = JVRead::text(d, "actionUrl");
}
