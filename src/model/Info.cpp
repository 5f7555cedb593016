/*
 * Parses an info's detail, branching on infoType. Type 10 reads the discussion block from the same
 * dictionary and the reposted summary from "info". Every other type reads the head from the same
 * dictionary, the blocks from "bList" and the resource. The id, deletion flag, time and counters
 * are read after the branch, for both kinds.
 */
#include "model/Info.h"

#include "model/DiscussInfoBlock.h"
#include "model/GameInfoBlock.h"
#include "model/InfoHead.h"
#include "model/InfoSummary.h"
#include "model/JVUser.h"
#include "model/Resource.h"
#include "model/ToolInfoBlock.h"

void Info::initWithDictionary(const pf::Dictionary& d) {
    type_ = JVRead::int32(d, "infoType");
    user_ = build<JVUser>(JVRead::value(d, "user"));
    if (type_ == 10) {
        discuss_ = build<DiscussInfoBlock>(pf::Value(d));
        originInfoSummary_ = InfoSummary::infoSummaryWithDictionary(JVRead::value(d, "info"), true);
    } else {
        head_ = build<InfoHead>(pf::Value(d));
        blocks_ = JVRead::listWith<InfoBlock>(d, "bList", JVRead::ListWhenEmpty::Empty, [](const pf::Value& v) {
            pf::Ref<InfoBlock> block = InfoBlock::infoBlockWithDictinary(v);
            // Tool and game blocks are fully built before they are dropped, including their text
            // measurement and, for games, the scheme query.
            if (std::dynamic_pointer_cast<ToolInfoBlock>(block) || std::dynamic_pointer_cast<GameInfoBlock>(block))
                return pf::Ref<InfoBlock>();
            return block;
        });
        // The resource an article may carry, with the choices the user can pick from.
        resource_ = build<Resource>(JVRead::value(d, "resource"));
    }
    infoId_ = JVRead::text(d, "infoId");
    isDeleted_ = JVRead::boolean(d, "isDeleted");
    createTime_ = JVRead::int64(d, "time");
    commentCount_ = JVRead::int32(d, "commentCount");
    forwardCount_ = JVRead::int32(d, "forwardCount");
    praiseCount_ = JVRead::int32(d, "praiseCount");
    praised_ = JVRead::boolean(d, "praiseFlag");
    isSubscribed_ = JVRead::boolean(d, "reservedLive");
}
