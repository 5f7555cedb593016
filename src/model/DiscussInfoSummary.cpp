/*
 * Reads a discussion summary on top of the common summary fields (its pictures, voice clips and
 * the reposted info) and writes it back as JSON bytes. data() builds
 * {"resCode":0,"resReason":"ok","data":{"list":[item]}}, where the item uses the keys that
 * initWithDictionary and InfoSummary::initWithDictionary read: user, infoId, infoType, isDeleted,
 * digest, time, images and audios. It keeps only the first picture and the first voice clip, and
 * it does not write the reposted info, so an object read back from these bytes has no originInfo.
 */
#include "model/DiscussInfoSummary.h"

#include "pf/foundation/Json.h"
#include "model/AudioItem.h"
#include "model/ImageItem.h"
#include "model/JVUser.h"

void DiscussInfoSummary::initWithDictionary(const pf::Dictionary& d) {
    InfoSummary::initWithDictionary(d);
    imageItems_ = JVRead::listOrEmpty<ImageItem>(d, "images");
    audioItems_ = JVRead::listOrEmpty<AudioItem>(d, "audios");
    // The reposted info is built with isOrigin true, so it is measured at the relay size. A value
    // that is not a dictionary, or that has an unlisted infoType, gives a null originInfo.
    originInfo_ = InfoSummary::infoSummaryWithDictionary(JVRead::value(d, "info"), true);
}

namespace {

// An empty string is left out, so a reader sees the key as absent rather than as "".
void setIfNotEmpty(pf::Dictionary& d, const char* key, const std::string& text) {
    if (!text.empty()) d.set(key, text);
}

}  // namespace

// Only what a quoted discussion needs to be shown again: id, type, author, text, time and the
// first picture and voice clip.
pf::Data DiscussInfoSummary::data() const {
    pf::Dictionary item;
    // The user block is written only when there is a user; userType and userAttr are written even
    // when they are zero.
    if (const auto& author = user()) {
        pf::Dictionary u;
        setIfNotEmpty(u, "userId", author->userId());
        setIfNotEmpty(u, "nickname", author->nickname());
        setIfNotEmpty(u, "avatar", author->avatar());
        u.set("userType", author->userType());
        u.set("userAttr", author->userAttr());
        item.set("user", std::move(u));
    }
    setIfNotEmpty(item, "infoId", infoId());
    item.set("infoType", infoType());
    item.set("isDeleted", isDeleted());
    setIfNotEmpty(item, "digest", text());
    item.set("time", time());
    // Both checks are needed: the list may be null or empty, and front() on an empty list is
    // undefined.
    if (imageItems_ && !imageItems_->empty()) {
        const ImageItem& first = *imageItems_->front();
        pf::Dictionary image;
        setIfNotEmpty(image, "resId", first.resId());
        setIfNotEmpty(image, "title", first.title());
        setIfNotEmpty(image, "url", first.url());
        setIfNotEmpty(image, "desc", first.desc());
        item.set("images", pf::Array{pf::Value(std::move(image))});
    }
    if (audioItems_ && !audioItems_->empty()) {
        const AudioItem& first = *audioItems_->front();
        pf::Dictionary audio;
        setIfNotEmpty(audio, "resId", first.resId());
        setIfNotEmpty(audio, "title", first.title());
        setIfNotEmpty(audio, "url", first.url());
        setIfNotEmpty(audio, "mime", first.mime());
        audio.set("duration", first.duration());
        item.set("audios", pf::Array{pf::Value(std::move(audio))});
    }
    pf::Dictionary list;
    list.set("list", pf::Array{pf::Value(std::move(item))});
    pf::Dictionary reply;
    reply.set("resCode", 0);
    reply.set("resReason", "ok");
    reply.set("data", std::move(list));
    return pf::Json::writeData(pf::Value(std::move(reply)));
}
