// An event of the calendar with its time spans and reminder state.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class K6ActionTime;

// Built from a server dictionary through actionWithDictionary, which hands the value to build and
// so to initWithDictionary.
class K6Action : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<K6Action> actionWithDictionary(const pf::Value& d) { return build<K6Action>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    // The description is stored as actionDescription, read from the key "description";
    // hasSetRemind is read from "setRemind".
    JV_PROPERTY(std::string, actionId, setActionId)
    JV_PROPERTY(int32_t, actionType, setActionType)
    JV_PROPERTY(JVList<K6ActionTime>, timeList, setTimeList)
    JV_PROPERTY(std::string, title, setTitle)
    JV_PROPERTY(std::string, actionDescription, setActionDescription)
    JV_PROPERTY(std::string, detail, setDetail)
    JV_PROPERTY(bool, hasRemind, setHasRemind)
    JV_PROPERTY(bool, hasSetRemind, setHasSetRemind)
    JV_PROPERTY(bool, hasFinished, setHasFinished)
};
