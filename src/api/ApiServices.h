// The request hub (DataEngine) and the session (RunInfo) as the layers above the API reach them
// when they are not screens (stores, senders, managers): the shared instances unless a test put
// others in place. Screens, lists and cells use ScreenServices, which adds the theme and shares
// the same replacement.
//
// A test puts services in place with one scoped replacement: this one where the test sees only
// the API layer, ScreenServices::Replacement (the same, with the UI kit's services) above it:
//
//   ApiServices::Replacement services({.dataEngine = DataEngine::create(), .alertPresenter = presenter});
//   ApiServices::currentRunInfo().user();                                          // in a store
#pragma once

#include <memory>

#include "pf/foundation/Object.h"
#include "pf/runtime/ScopedReplacement.h"

class AlertPresenter;
class DataEngine;
class RunInfo;
class ShareLibraryServices;

class ApiServices {
public:
    // The services of the API layer; a null member in a Replacement keeps the one in place.
    struct Set {
        pf::Ref<DataEngine> dataEngine;
        RunInfo* runInfo = nullptr;
        std::shared_ptr<AlertPresenter> alertPresenter;
        std::shared_ptr<ShareLibraryServices> shareLibrary;
    };

    // Puts the given services in place until destroyed (on the main thread; replacements nest
    // and end in reverse order).
    class [[nodiscard]] Replacement : pf::ReplacementScope {
    public:
        [[nodiscard]] explicit Replacement(Set services);

    private:
        pf::ScopedInstall<pf::Ref<DataEngine>> dataEngine_;
        pf::ScopedInstall<RunInfo*> runInfo_;
        pf::ScopedInstall<std::shared_ptr<AlertPresenter>> alertPresenter_;
        pf::ScopedInstall<std::shared_ptr<ShareLibraryServices>> shareLibrary_;
    };

    static DataEngine& currentDataEngine();
    static RunInfo& currentRunInfo();
};
