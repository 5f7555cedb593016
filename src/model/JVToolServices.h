// What a tool model asks of the tools subsystem while it follows its downloads: the local tool
// store keeps the lasting state of each tool, and the tool manager hears when an upgrade is done.
// The tools subsystem installs its implementation at start; with none installed the calls do
// nothing. Called on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pf/foundation/Object.h"

class JVTool;

class JVToolServices {
public:
    virtual ~JVToolServices() = default;

    // The local tool store's updateLocalToolState:state:.
    virtual void updateLocalToolState(const std::string& toolId, int32_t state) = 0;
    // The tool manager's upgradeDidFinish:.
    virtual void upgradeDidFinish(const pf::Ref<JVTool>& tool) = 0;
    // The tool manager's isDirExistForUrlFile:toolId:: whether the tool's package is unpacked.
    virtual bool isDirExistForUrlFile(const std::string& actUrl, const std::string& toolId) { return false; }

    static std::shared_ptr<JVToolServices> current();
    static void install(std::shared_ptr<JVToolServices> services);
};
