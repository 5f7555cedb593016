/*
 * Decides whether the recorded crash still needs reporting and, if so, uploads the logs through a
 * feedback task. checkAndReport first marks the report state pending with the crash date, then
 * zips the log and crash-log folders and runs the task. feedbackReturn sets the state to reported
 * only on success. A later check skips a crash whose date matches a reported state, so a failed or
 * interrupted upload is tried again at the next start.
 */
#include "app/JovaCrashManager.h"

#include <mutex>

#include "ZVKits/ZVFoundation/Security.h"
#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "ZVKits/ZVFoundation/ZVCrashReporter.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "ZVKits/ZVTask/ZVTaskEngine.h"
#include "api/ApiServices.h"
#include "api/RunInfo.h"
#include "app/AppServiceConfiguration.h"
#include "app/FeedbackTask.h"
#include "app/LogArchive.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/Device.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Text.h"
#include "pf/foundation/UserDefaults.h"
#include "model/JVUser.h"

JovaCrashManager& JovaCrashManager::sharedInstance() {
    static pf::Ref<JovaCrashManager> shared;
    static std::once_flag once;
    // Installs the recorder and then checks, once per process however many threads call.
    std::call_once(once, [] {
        shared = pf::make<JovaCrashManager>();
        ZVCrashReporter::sharedInstance().install();
        shared->checkAndReport();
    });
    return *shared;
}

pf::Value JovaCrashManager::reportState() {
    return Security::objectForKey(kKeyOfCrashLogReport, AppServiceConfiguration::crashReportKey());
}

std::string JovaCrashManager::deviceFamilyName() {
    const pf::Value& families = pf::Bundle::main().objectForInfoDictionaryKey("UIDeviceFamily");
    const pf::Array* list = families.asArray();
    if (!list || list->empty()) return {};
    int64_t sum = 0;
    // The UIDeviceFamily numbers are summed: [1] gives 1 (iPhone), [2] gives 2 (iPad) and [1, 2]
    // gives 3 (Universal); any other sum falls back to iPhone.
    for (const pf::Value& v : *list) sum += v.longLongValue();
    return sum == 2 ? "iPad" : sum == 3 ? "Universal" : "iPhone";
}

bool JovaCrashManager::checkAndReport() {
    ZVCrashReporter& reporter = ZVCrashReporter::sharedInstance();
    std::optional<pf::Date> crashDate = reporter.getCrashLogCreateDate();
    if (!crashDate) return false;

    pf::Value state = reportState();
    const pf::Date* reportedDate = state[kKeyOfCrashLogReportDate].asDate();
    // Skips only when the state is a dictionary marked reported (0) for this same crash, compared
    // in whole seconds; a newer crash date or a pending flag reports again.
    if (state.isDictionary() && state[kKeyOfCrashLogShouldReport].isNumber() &&
        state[kKeyOfCrashLogShouldReport].longLongValue() == 0 && reportedDate &&
        reportedDate->secondsSince1970 == crashDate->secondsSince1970)
        return false;

    // Pending before anything is sent: a crash during the upload still leaves it to retry.
    Security::setObject(
        pf::Value(pf::Dictionary{{kKeyOfCrashLogShouldReport, 1}, {kKeyOfCrashLogReportDate, pf::Value(*crashDate)}}),
        kKeyOfCrashLogReport, AppServiceConfiguration::crashReportKey());
    pf::UserDefaults::standard().synchronize();

    std::vector<std::string> files = LogArchive::filesOfFolder(ZVLogDirectory());
    for (const std::string& f : LogArchive::filesOfFolder(reporter.getCrashLogPath())) files.push_back(f);
    std::string zipPath = pf::joinPath(ZVSandbox::tmpPath(), "crashlog.zip");
    std::optional<std::string> attachment;
    // A failed zip still sends the report, only without the attachment.
    if (LogArchive::zipFiles(files, zipPath)) attachment = zipPath;

    std::string family = deviceFamilyName();
    // With no device family the title stays empty.
    std::string title = family.empty()
                            ? std::string()
                            : pf::format("%s%s错误日志", family.c_str(), pf::Bundle::main().bundleVersion().c_str());
    pf::Ref<JVUser> user = ApiServices::currentRunInfo().user();
    // Without a signed-in user the name and id are sent empty.
    std::string nickname = user ? user->nickname() : std::string();
    std::string userId = user ? user->userId() : std::string();
    std::string content = pf::format("UserName = %s ; UserId = %s\r\n%s", nickname.c_str(), userId.c_str(),
                                     reporter.getCrashLogSNAPSHOT().c_str());

    auto task = pf::make<FeedbackTask>(
        "Jova", 23002, 29003, nickname, title, content, attachment, pf::Device::current().model(), true,
        pf::Action(self<JovaCrashManager>(), &JovaCrashManager::feedbackReturn), pf::Value());
    ZVTaskEngine::sharedInstance().runTask(task);
    return true;
}

void JovaCrashManager::feedbackReturn(pf::Ref<ZVTaskResult> result) {
    if (result && result->isSuccess()) {
        pf::Value state = reportState();
        // The crash date is kept and only the flag is set to 0, so the next check matches this
        // crash and skips it. If there is no state dictionary, nothing is updated and the crash is
        // reported again.
        if (const pf::Dictionary* dict = state.asDictionary()) {
            pf::Dictionary updated = *dict;
            updated.set(kKeyOfCrashLogShouldReport, 0);
            Security::setObject(pf::Value(std::move(updated)), kKeyOfCrashLogReport,
                                AppServiceConfiguration::crashReportKey());
            pf::UserDefaults::standard().synchronize();
            ZVCrashReporter::sharedInstance().clearCrashLogSNAPSHOT();
        }
        ZVConsole::write("CrashLog反馈成功！");
    } else {
        // On failure the state stays pending, so the next start tries again.
        ZVConsole::write("CrashLog反馈失败！");
    }
}
