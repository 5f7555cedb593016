/*
 * Fills a praise with its user, info and time; the time is read before it is copied onto the built
 * info, which may be absent.
 */
#include "model/Praise.h"

#include "model/InfoSummary.h"
#include "model/JVUser.h"

void Praise::initWithDictionary(const pf::Dictionary& d) {
    praiseId_ = JVRead::text(d, "praiseId");
    user_ = build<JVUser>(JVRead::value(d, "user"));
    info_ = InfoSummary::infoSummaryWithDictionary(JVRead::value(d, "info"));
    createTime_ = JVRead::int64(d, "time");
    if (info_) info_->setPraiseTime(createTime_);
}
