// The request hub (DataEngine) and the session (RunInfo) as the layers above the API reach them
// when they are not screens (stores, senders, managers): the shared instances unless a test put
// others in place. Screens, lists and cells use ScreenServices, which adds the theme and shares
// the same replacement, so a test replaces the hub for every layer in one place:
//
//   ScreenServices::Replacement services({.dataEngine = DataEngine::create()});   // in a test
//   ApiServices::currentRunInfo().user();                                          // in a store
#pragma once

#include "pf/foundation/Object.h"

class DataEngine;
class RunInfo;

class ApiServices {
public:
    // The two services; a null member in a Replacement keeps the current one.
    struct Set {
        pf::Ref<DataEngine> dataEngine;
        RunInfo* runInfo = nullptr;
    };

    // Puts the given services in place until destroyed (on the main thread; replacements nest
    // and restore in reverse order).
    class Replacement {
    public:
        explicit Replacement(Set services);
        ~Replacement();
        Replacement(const Replacement&) = delete;
        Replacement& operator=(const Replacement&) = delete;

    private:
        Set previous_;
    };

    static DataEngine& currentDataEngine();
    static RunInfo& currentRunInfo();
};
