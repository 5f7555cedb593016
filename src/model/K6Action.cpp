/*
 * Fills a calendar event from a server dictionary; its time spans build as K6ActionTime items, and
 * the reminder flags come from "hasRemind", "setRemind" and "finished".
 */
#include "model/K6Action.h"

#include "model/K6ActionTime.h"

void K6Action::initWithDictionary(const pf::Dictionary& d) {
    actionId_ = JVRead::text(d, "actionId");
    actionType_ = JVRead::int32(d, "actionType");
    timeList_ = JVRead::listOrEmpty<K6ActionTime>(d, "timeList");
    title_ = JVRead::text(d, "title");
    actionDescription_ = JVRead::text(d, "description");
    detail_ = JVRead::text(d, "detail");
    hasRemind_ = JVRead::boolean(d, "hasRemind");
    hasSetRemind_ = JVRead::boolean(d, "setRemind");
    hasFinished_ = JVRead::boolean(d, "finished");
}
