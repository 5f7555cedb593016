// The second-generation home: banners, news and tools. No reply is parsed into it (the home
// parser hands out a plain dictionary), but it builds from the same JSON. The news are base
// summaries, without subclass or heights.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class InfoBanner;
class InfoSummary;
class JVTool;

class K6HomeInfo : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<K6HomeInfo> homeInfoWithDictionary(const pf::Value& d) { return build<K6HomeInfo>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(JVList<InfoBanner>, bannerItems, setBannerItems)
    JV_PROPERTY(JVList<InfoSummary>, news, setNews)
    JV_PROPERTY(JVList<JVTool>, tools, setTools)
};
