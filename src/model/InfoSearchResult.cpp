/*
 * "total" is kept as the server sends it, so it can exceed the number of summaries built when some
 * elements have unlisted types.
 */
#include "model/InfoSearchResult.h"

#include "model/InfoSummary.h"

void InfoSearchResult::initWithDictionary(const pf::Dictionary& d) {
    totalCount_ = JVRead::int32(d, "total");
    infos_ = JVRead::listWith<InfoSummary>(d, "list", JVRead::ListWhenEmpty::None, [](const pf::Value& v) {
        return InfoSummary::infoSummaryWithDictionary(v);
    });
}
