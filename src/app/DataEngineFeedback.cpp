/*
 * Builds the two feedback items of the request hub and starts them on the shared task engine. Both
 * open the body with the signed-in user's nickname and id and title the item with the device
 * family and bundle version. Each returns the facade of the FeedbackTask it started.
 */
#include "app/DataEngineFeedback.h"

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "ZVKits/ZVTask/ZVTaskEngine.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "api/ApiServices.h"
#include "api/RunInfo.h"
#include "app/FeedbackTask.h"
#include "app/JovaCrashManager.h"
#include "app/LogArchive.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Text.h"
#include "model/JVUser.h"

namespace DataEngineFeedback {

namespace {

// The task is handed to the engine before its facade is returned, so every caller gets a task that
// has already been started.
pf::Ref<ZVTaskFacade> start(const pf::Ref<FeedbackTask>& task) {
    ZVTaskEngine::sharedInstance().runTask(task);
    return task->facade();
}

}  // namespace

std::string getFeedbackTitlePrefixString() {
    std::string family = JovaCrashManager::deviceFamilyName();
    return family.empty() ? std::string() : family + pf::Bundle::main().bundleVersion();
}

pf::Ref<ZVTaskFacade> feedbackWithUserSuggest(const std::string& suggest, const std::optional<std::string>& contact,
                                              pf::Action observer, pf::Value context) {
    std::string zipPath = pf::joinPath(ZVSandbox::tmpPath(), "log.zip");
    std::optional<std::string> attachment;
    // A failed zip leaves the attachment empty, and the item then goes out as a form alone; the
    // task removes the zip when it ends, since deleteFileIfDone is passed as true.
    if (LogArchive::zipFiles(LogArchive::filesOfFolder(ZVLogDirectory()), zipPath)) attachment = zipPath;
    pf::Ref<JVUser> user = ApiServices::currentRunInfo().user();
    // Without a signed-in user, the nickname stays empty, the body starts "UserName =  ; UserId =
    // ", and the task sends the user name as "anonymous".
    std::optional<std::string> nickname;
    if (user) nickname = user->nickname();
    std::string content = pf::format("UserName = %s ; UserId = %s\r\n反馈意见:\r\n%s", nickname.value_or("").c_str(),
                                     user ? user->userId().c_str() : "", suggest.c_str());
    return start(pf::make<FeedbackTask>("Jova", 23001, 29005, nickname,
                                        pf::format("%s APP反馈", getFeedbackTitlePrefixString().c_str()), content,
                                        attachment, contact, true, std::move(observer), std::move(context)));
}

pf::Ref<ZVTaskFacade> feedbackInfoWithUserSuggest(const std::string& suggest, const std::string& content,
                                                  pf::Action observer, pf::Value context) {
    pf::Ref<JVUser> user = ApiServices::currentRunInfo().user();
    std::optional<std::string> nickname;
    if (user) nickname = user->nickname();
    std::string body = pf::format("UserName = %s ; UserId = %s\r\n%s", nickname.value_or("").c_str(),
                                  user ? user->userId().c_str() : "", content.c_str());
    // The contact is an empty string, not a missing one, so the form still carries an empty
    // "contact" field.
    return start(pf::make<FeedbackTask>(
        "Jova", 23001, 32003, nickname, pf::format("%s %s", getFeedbackTitlePrefixString().c_str(), suggest.c_str()),
        body, std::nullopt, std::string(), true, std::move(observer), std::move(context)));
}

}  // namespace DataEngineFeedback
