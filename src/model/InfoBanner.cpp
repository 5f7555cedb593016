/*
 * Reads a home banner page from the server and archives it with the keyed coder. The server's
 * "text" and "imageUrl" are stored as "BannerText" and "BannerImage". infoType is stored as an
 * integer and narrowed back to int32 when decoded.
 */
#include "model/InfoBanner.h"

#include "pf/foundation/KeyedArchiver.h"
#include "pf/foundation/KeyedUnarchiver.h"

void InfoBanner::initWithDictionary(const pf::Dictionary& d) {
    infoId_ = JVRead::text(d, "infoId");
    infoType_ = JVRead::int32(d, "infoType");
    bannerText_ = JVRead::text(d, "text");
    bannerImage_ = JVRead::text(d, "imageUrl");
}

void InfoBanner::encodeWithCoder(pf::KeyedArchiver& coder) const {
    coder.encodeObject(JVRead::textOrNull(infoId_), "InfoId");
    coder.encodeInteger(infoType_, "InfoType");
    coder.encodeObject(JVRead::textOrNull(bannerImage_), "BannerImage");
    coder.encodeObject(JVRead::textOrNull(bannerText_), "BannerText");
}

void InfoBanner::initWithCoder(const pf::KeyedUnarchiver& coder) {
    infoId_ = coder.decodeString("InfoId");
    infoType_ = int32_t(coder.decodeInteger("InfoType"));
    bannerImage_ = coder.decodeString("BannerImage");
    bannerText_ = coder.decodeString("BannerText");
}
