/*
 * Turns an attachment record into dictionaries; the full form is the run-delegate form plus the
 * file name and the placeholder's location.
 */
#include "ui/RichImageInfo.h"

pf::Dictionary RichImageInfo::toDictionary() const {
    pf::Dictionary d = runDelegateDictionary();
    d.set("fileName", fileName);
    d.set("location", location);
    return d;
}

pf::Dictionary RichImageInfo::runDelegateDictionary() const {
    return pf::Dictionary{{"width", width},     {"height", height}, {"audioUrl", audioUrl}, {"videoUrl", videoUrl},
                          {"iconUrl", iconUrl}, {"picUrl", picUrl}, {"link", link}};
}
