/*
 * Reads a topic's texts and counts from a reply. Its "discuss" value becomes an InfoSummary, built
 * with the second argument set to true.
 */
#include "model/Topic.h"

#include "model/InfoSummary.h"

void Topic::initWithDictionary(const pf::Dictionary& d) {
    topicId_ = JVRead::text(d, "topicId");
    name_ = JVRead::text(d, "topicName");
    num_ = JVRead::int32(d, "num");
    type_ = JVRead::int32(d, "type");
    introduction_ = JVRead::text(d, "introduction");
    imageUrl_ = JVRead::text(d, "imageUrl");
    discuss_ = InfoSummary::infoSummaryWithDictionary(JVRead::value(d, "discuss"), true);
}
