// The infos found by a search (through the summary type factory), with the total the server
// counts; no list when nothing was built.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class InfoSummary;

class InfoSearchResult : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<InfoSearchResult> resultWithDictionary(const pf::Value& d) { return build<InfoSearchResult>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(int32_t, totalCount, setTotalCount)
    JV_PROPERTY(JVList<InfoSummary>, infos, setInfos)
};
