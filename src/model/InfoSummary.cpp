/*
 * Builds feed summaries. classWithType maps "infoType" to a registered class, and the factory
 * creates it, lets it parse the dictionary, then measures the heights its cell needs. Measuring
 * happens after the subclass's initWithDictionary, so any text a subclass sets is what gets
 * measured. A summary created any other way is not measured here.
 */
#include "model/InfoSummary.h"

#include "model/InfoTextMeasurer.h"
#include "model/JVUser.h"

namespace {

// Column widths in points: 290 for a summary in the timeline and 280 for a reposted item shown
// inside another.
constexpr float kTimelineWidth = 290.0f;
constexpr float kRelayWidth = 280.0f;

}  // namespace

std::string InfoSummary::classWithType(int32_t infoType) {
    switch (infoType) {
        case 10: return "DiscussInfoSummary";
        case 20: return "TextInfoSummary";
        case 21: return "PictureInfoSummary";
        case 22: return "AudioInfoSummary";
        case 23: return "RadioInfoSummary";
        case 24: return "VideoInfoSummary";
        case 25: return "LiveInfoSummary";
        case 26: return "GalleryInfoSummary";
        case 27: return "SpecialInfoSummary";
        case 28: return "VoteInfoSummary";
        case 29: return "PKInfoSummary";
        default: return "";
    }
}

pf::Ref<InfoSummary> InfoSummary::infoSummaryWithDictionary(const pf::Value& dictionary, bool isOrigin) {
    const pf::Dictionary* d = dictionary.asDictionary();
    if (!d) return nullptr;
    const std::string className = classWithType(JVRead::int32(*d, "infoType"));
    if (className.empty()) return nullptr;
    auto summary = std::dynamic_pointer_cast<InfoSummary>(pf::ClassRegistry::create(className));
    if (!summary) return nullptr;
    summary->initWithDictionary(*d);

    // An absent user gives an empty nickname, and the prefix is still written, as in "@ : text".
    const std::string nickname = summary->user_ ? summary->user_->nickname() : std::string();
    // An item of its own has its digest measured at the content size. A reposted discussion has
    // "@nickname : digest" measured at the relay size. Any other reposted info has its digest
    // measured as plain text, only when it is non-empty, and "@nickname :" plus the subtitle
    // measured as rich text.
    if (!isOrigin) {
        summary->height_ =
            InfoTextMeasurer::measure(summary->text_, summary->isRich_, "kTimelineContentSize", kTimelineWidth);
    } else if (summary->infoType_ == 10) {
        summary->height_ = InfoTextMeasurer::measure("@" + nickname + " : " + summary->text_, summary->isRich_,
                                                     "kTimelineRelaySize", kRelayWidth);
    } else {
        if (!summary->text_.empty())
            summary->height_ = InfoTextMeasurer::measure(summary->text_, false, "kTimelineRelaySize", kRelayWidth);
        summary->originTitleHeight_ = InfoTextMeasurer::measure("@" + nickname + " :" + summary->subtitle_, true,
                                                                "kTimelineRelaySize", kRelayWidth);
    }
    return summary;
}

void InfoSummary::initWithDictionary(const pf::Dictionary& d) {
    user_ = build<JVUser>(JVRead::value(d, "user"));
    infoId_ = JVRead::text(d, "infoId");
    infoType_ = JVRead::int32(d, "infoType");
    isDeleted_ = JVRead::boolean(d, "isDeleted");
    title_ = JVRead::text(d, "title");
    subtitle_ = JVRead::text(d, "slug");
    // When "slug" reads empty, the subtitle falls back to the title, so the reposted title line
    // still has text.
    if (subtitle_.empty()) subtitle_ = title_;
    text_ = JVRead::text(d, "digest");
    // Records whether "digest" is present and not null, which an empty text_ alone cannot tell.
    digestGiven_ = !JVRead::value(d, "digest").isNull();
    time_ = JVRead::int64(d, "time");
    commentCount_ = JVRead::int32(d, "commentCount");
    forwardCount_ = JVRead::int32(d, "forwardCount");
    praiseCount_ = JVRead::int32(d, "praiseCount");
    praised_ = JVRead::boolean(d, "praiseFlag");
    isSubscribed_ = JVRead::boolean(d, "reservedLive");
    praiseUsers_ = JVRead::listOrEmpty<JVUser>(d, "praiseUserList");
    pageTime_ = JVRead::int64(d, "pageTime");
    recommendFlag_ = JVRead::int32(d, "flag");
    isRich_ = JVRead::boolean(d, "isRich");
}
