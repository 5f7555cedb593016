// A column of a native tool screen; it names itself to the tab strip by its id and name.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class K6ToolColumnItem : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<K6ToolColumnItem> itemWithDictionary(const pf::Value& d) { return build<K6ToolColumnItem>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;
    // The tab strip's item protocol.
    const std::string& tableHeadColumnId() const { return columnId_; }
    const std::string& tableHeadColumnName() const { return columnName_; }

    JV_PROPERTY(std::string, columnId, setColumnId)
    JV_PROPERTY(std::string, imgUrl, setImgUrl)
    JV_PROPERTY(std::string, columnName, setColumnName)
    JV_PROPERTY(bool, isAllColumn, setIsAllColumn)
};
