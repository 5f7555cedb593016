/*
 * Fills the home from a dictionary: banners from "banner", news from "news" and tools from
 * "tools", each a list.
 */
#include "model/K6HomeInfo.h"

#include "model/InfoBanner.h"
#include "model/InfoSummary.h"
#include "model/JVTool.h"

void K6HomeInfo::initWithDictionary(const pf::Dictionary& d) {
    bannerItems_ = JVRead::listOrEmpty<InfoBanner>(d, "banner");
    news_ = JVRead::listOrEmpty<InfoSummary>(d, "news");
    tools_ = JVRead::listOrEmpty<JVTool>(d, "tools");
}
