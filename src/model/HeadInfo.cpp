/*
 * Reads a start-up cover item from the server and saves or restores it with the keyed archiver.
 * The description comes from the server key "summary" but is stored as "Desc"; every other field
 * keeps its name, capitalised, in the archive.
 */
#include "model/HeadInfo.h"

#include "pf/foundation/KeyedArchiver.h"
#include "pf/foundation/KeyedUnarchiver.h"

void HeadInfo::initWithDictionary(const pf::Dictionary& d) {
    infoId_ = JVRead::text(d, "infoId");
    imageUrl_ = JVRead::text(d, "imageUrl");
    title_ = JVRead::text(d, "title");
    desc_ = JVRead::text(d, "summary");
    sourceId_ = JVRead::text(d, "sourceId");
    sourceName_ = JVRead::text(d, "sourceName");
}

// The six keys here and in initWithCoder must stay paired key for key, or saved covers load into
// the wrong fields.
void HeadInfo::encodeWithCoder(pf::KeyedArchiver& coder) const {
    coder.encodeObject(JVRead::textOrNull(infoId_), "InfoId");
    coder.encodeObject(JVRead::textOrNull(imageUrl_), "ImageUrl");
    coder.encodeObject(JVRead::textOrNull(title_), "Title");
    coder.encodeObject(JVRead::textOrNull(desc_), "Desc");
    coder.encodeObject(JVRead::textOrNull(sourceId_), "SourceId");
    coder.encodeObject(JVRead::textOrNull(sourceName_), "SourceName");
}

void HeadInfo::initWithCoder(const pf::KeyedUnarchiver& coder) {
    infoId_ = coder.decodeString("InfoId");
    imageUrl_ = coder.decodeString("ImageUrl");
    title_ = coder.decodeString("Title");
    desc_ = coder.decodeString("Desc");
    sourceId_ = coder.decodeString("SourceId");
    sourceName_ = coder.decodeString("SourceName");
}
