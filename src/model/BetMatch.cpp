/*
 * Builds a bettable match from the server's dictionary and finds the option the user picked.
 * initWithDictionary reads the ids, teams and counts, and turns the three millisecond times into
 * seconds. It also splits the comma-separated "infoIds" text into a list and builds the option,
 * info and record lists. getActiveBetItem maps the 1-based activeBetItemIndex onto betItems; that
 * index is not read from the dictionary.
 */
#include "model/BetMatch.h"

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "model/BetItem.h"
#include "model/BetRecord.h"
#include "model/InfoSummary.h"

namespace {

// "a,b" gives both ids; an empty text one empty id, two commas in a row an empty id between.
// Only a text is split: no list when the key is absent or holds something else.
std::shared_ptr<std::vector<std::string>> splitIds(const pf::Value& value) {
    const std::string* text = value.asString();
    if (!text) return nullptr;
    auto ids = std::make_shared<std::vector<std::string>>();
    size_t start = 0;
    for (;;) {
        const size_t comma = text->find(',', start);
        // With no further comma, substr takes the rest of the text; otherwise it takes comma minus
        // start characters. For "a,,b": start 0 gives "a", start 2 finds the comma at 2 and gives
        // "", start 3 gives "b".
        ids->push_back(text->substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return ids;
}

}  // namespace

void BetMatch::initWithDictionary(const pf::Dictionary& d) {
    matchId_ = JVRead::text(d, "guessingId");
    title_ = JVRead::text(d, "title");
    teamA_ = JVRead::text(d, "teamA");
    teamB_ = JVRead::text(d, "teamB");
    betItems_ = JVRead::listOrEmpty<BetItem>(d, "guessingItemList");
    rateType_ = JVRead::int32(d, "rateType");
    status_ = JVRead::int32(d, "status");
    betCount_ = JVRead::int32(d, "betCount");
    // Milliseconds become seconds by integer division: 90500 gives 90.
    startTime_ = JVRead::int64(d, "startTime") / 1000;
    endTime_ = JVRead::int64(d, "endTime") / 1000;
    createTime_ = JVRead::int64(d, "create") / 1000;
    infoIds_ = splitIds(JVRead::value(d, "infoIds"));
    minPoints_ = JVRead::int32(d, "minPoints");
    maxPoints_ = JVRead::int32(d, "maxPoints");
    sharePoints_ = JVRead::boolean(d, "sharePoint");
    // Each entry goes through InfoSummary::infoSummaryWithDictionary instead of the plain build
    // path used for the other lists.
    infos_ = JVRead::listWith<InfoSummary>(d, "infoList", JVRead::ListWhenEmpty::Empty, [](const pf::Value& v) {
        return InfoSummary::infoSummaryWithDictionary(v);
    });
    betRecords_ = JVRead::listOrEmpty<BetRecord>(d, "recordVOList");
}

pf::Ref<BetItem> BetMatch::getActiveBetItem() const {
    // Index 0 means no pick and returns before betItems is touched.
    if (activeBetItemIndex_ == 0) return nullptr;
    const size_t count = betItems_ ? betItems_->size() : 0;
    // A null betItems counts as zero options, so any nonzero index is logged. With 3 options,
    // index 3 gives at(2) and index 4 is logged. A negative index cast to uint32_t exceeds the
    // count and is logged too.
    if (uint32_t(activeBetItemIndex_) <= count) return betItems_->at(size_t(activeBetItemIndex_) - 1);
    ZVLogError("error index of active bet item, check");
    return nullptr;
}
