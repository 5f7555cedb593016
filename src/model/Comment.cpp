/*
 * Reads a comment: its user, its id, the text from "digest", and the time from "time". The info is
 * built with infoSummaryWithDictionary's second argument set to true.
 */
#include "model/Comment.h"

#include "model/InfoSummary.h"
#include "model/JVUser.h"

void Comment::initWithDictionary(const pf::Dictionary& d) {
    user_ = build<JVUser>(JVRead::value(d, "user"));
    commentId_ = JVRead::text(d, "commentId");
    text_ = JVRead::text(d, "digest");
    createTime_ = JVRead::int64(d, "time");
    info_ = InfoSummary::infoSummaryWithDictionary(JVRead::value(d, "info"), true);
}
