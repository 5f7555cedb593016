// Sends the crash log to the feedback service as a crash report: once per recorded crash, and
// again at every start until the service has accepted it. The crash recorder keeps the records;
// this manager decides, zips the log and crash-log folders, and keeps its small report state
// (an enciphered settings entry: pending 1 or reported 0, and the crash date it covers).
#pragma once

#include <string>

#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"

class JovaCrashManager : public pf::Object {
public:
    static constexpr const char* kKeyOfCrashLogReport = "kKeyOfCrashLogReport";
    static constexpr const char* kKeyOfCrashLogShouldReport = "kKeyOfCrashLogShouldReport";
    static constexpr const char* kKeyOfCrashLogReportDate = "kKeyOfCrashLogReportDate";

    // Made once: installs the crash recorder and checks.
    static JovaCrashManager& sharedInstance();

    // Decides and, when needed, starts the report. Returns whether a report was started.
    bool checkAndReport();
    void feedbackReturn(pf::Ref<ZVTaskResult> result);

    // The report state, Null when none.
    static pf::Value reportState();
    // The device family of the information property list: "iPhone", "iPad" or "Universal";
    // "" when the list is empty or missing.
    static std::string deviceFamilyName();
};
