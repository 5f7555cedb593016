// The launch action of a deep link or a push: which screen to open (type 1 info, 2 user,
// 3 source, 4 subject, 5 topic, 6 accepted but opens nothing), by id or by name. The
// application delegate hands it to the home screen, which plays it once through the router and
// sets hasShow.
#pragma once

#include <cstdint>
#include <string>

#include "pf/foundation/Object.h"

class ExternAction : public pf::Object {
public:
    int32_t actionType() const { return actionType_; }
    void setActionType(int32_t v) { actionType_ = v; }
    const std::string& entryId() const { return entryId_; }
    void setEntryId(std::string v) { entryId_ = std::move(v); }
    const std::string& entryName() const { return entryName_; }
    void setEntryName(std::string v) { entryName_ = std::move(v); }
    bool hasShow() const { return hasShow_; }
    void setHasShow(bool v) { hasShow_ = v; }

private:
    int32_t actionType_ = 0;
    std::string entryId_;
    std::string entryName_;
    bool hasShow_ = false;
};
