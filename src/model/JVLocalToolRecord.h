// One row of the local tool store: an installed tool with its version, folder and position in
// the user's list. The tool manager sets the folder and position.
#pragma once

#include <cstdint>
#include <string>

#include "pf/foundation/Object.h"
#include "model/JVProperty.h"
#include "model/JVTool.h"

class JVLocalToolRecord : public pf::Object {
public:
    static pf::Ref<JVLocalToolRecord> initWithJVTool(const pf::Ref<JVTool>& tool) {
        auto record = pf::make<JVLocalToolRecord>();
        record->tool_ = tool;
        if (tool) {
            record->toolId_ = tool->toolId();
            record->version_ = tool->version();
        }
        return record;
    }

    JV_PROPERTY(std::string, toolId, setToolId)
    JV_PROPERTY(std::string, version, setVersion)
    JV_PROPERTY(std::string, path, setPath)
    JV_PROPERTY(int32_t, order, setOrder)
    JV_PROPERTY(pf::Ref<JVTool>, tool, setTool)
};
