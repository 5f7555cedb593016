/*
 * Keeps one shared manager in a function-local static and sends the queued setting records through
 * the data engine, one push at a time. sendNext starts the push of the queue's front.
 * didPushSetting pops it, stores the outcome on disk when no later change waits, and starts the
 * next. When both the queue and the task are empty, finishIfIdle drops the shared reference.
 */
#include "app/JovaSettingManager.h"

#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "api/DataEngine.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/MainThread.h"
#include "ui/ScreenServices.h"

namespace {

pf::Ref<JovaSettingManager>& instance() {
    static pf::Ref<JovaSettingManager> shared;
    return shared;
}

// Builds a new AppSetting from the setting's dictionary value, so the record stored on disk can be
// marked and timestamped apart from the one pushed.
pf::Ref<AppSetting> copyOf(const AppSetting& setting) {
    return AppSetting::initWithDictionary(pf::Value(setting.dictionaryValue()));
}

}  // namespace

pf::Ref<JovaSettingManager> JovaSettingManager::sharedInstance() {
    PF_CHECK_MAIN_THREAD();
    if (!instance()) instance() = pf::make<JovaSettingManager>();
    return instance();
}

pf::Ref<JovaSettingManager> JovaSettingManager::currentInstance() { return instance(); }

void JovaSettingManager::resetSharedInstance() {
    if (auto current = instance()) {
        current->queue_.clear();
        current->lifetime_.clear();
        current->task_.reset();
    }
    instance().reset();
}

int64_t JovaSettingManager::nowSeconds() { return int64_t(pf::Clock::current().now().timeIntervalSince1970()); }

void JovaSettingManager::startSynchronism() {
    pf::Ref<AppSetting> local = AppSetting::loadFromLocalData();
    if (local && !local->isUploaded()) startSynchronismWithSetting(local, false);
    else finishIfIdle();
}

void JovaSettingManager::startSynchronismWithSetting(const pf::Ref<AppSetting>& setting, bool isNewSetting) {
    if (!setting) return finishIfIdle();
    pf::Ref<AppSetting> pushed = copyOf(*setting);
    if (isNewSetting) {
        // On disk first: a push cut short by the end of the process is sent at the next start.
        pf::Ref<AppSetting> stored = copyOf(*setting);
        stored->setIsUploaded(false);
        stored->setTimestamp(pf::Value(nowSeconds()));
        stored->saveToLocalData();
    }
    queue_.push_back({pushed, isNewSetting});
    // While a push is in flight the record only waits in the queue; didPushSetting sends it
    // afterwards.
    if (!task_) sendNext();
}

void JovaSettingManager::sendNext() {
    if (queue_.empty()) return finishIfIdle();
    const Push& next = queue_.front();
    pf::Dictionary context{{"setting", pf::Value(next.setting)}, {"isNewSetting", next.isNewSetting}};
    task_ = ScreenServices::currentDataEngine().setAppSettingsWithAppSetting(
        *next.setting, pf::Action(self<JovaSettingManager>(), &JovaSettingManager::didPushSetting),
        pf::Value(std::move(context)));
    lifetime_.add(task_);
}

void JovaSettingManager::didPushSetting(pf::Ref<ZVTaskResult> result, pf::Value context) {
    // Held so that finishIfIdle, by releasing the shared reference, cannot free this object before
    // the method returns.
    auto keep = self<JovaSettingManager>();
    if (!queue_.empty()) queue_.pop_front();
    // A later change waits: its record is already on disk and the server's answer to this one
    // would only be overwritten by it.
    const bool laterWaits = !queue_.empty();
    if (result && result->isSuccess()) {
        // Example: the user makes change A, then change B. When A's answer comes, B waits, so A's
        // answer is not saved and B's not-uploaded record stays on disk until B's own answer
        // arrives.
        if (auto answer = result->data().as<AppSetting>(); answer && !laterWaits) {
            answer->setIsUploaded(true);
            answer->setTimestamp(pf::Value());
            answer->saveToLocalData();
        }
        ZVConsole::write("Setting Synchronism success.");
    } else {
        std::string reason = result && result->error() ? result->error()->localizedDescription() : "";
        ZVConsole::writef("Setting Synchronism fail ---------- %s", reason.c_str());
        // Only a new change is rewritten on failure, with a fresh timestamp; a start-up record is
        // already stored as not uploaded.
        if (context["isNewSetting"].boolValue() && !laterWaits) {
            if (auto setting = context["setting"].as<AppSetting>()) {
                setting->setIsUploaded(false);
                setting->setTimestamp(pf::Value(nowSeconds()));
                setting->saveToLocalData();
                ZVConsole::write("Setting Saved to file.");
            }
        }
    }
    if (task_) task_->cancel();
    task_.reset();
    sendNext();
}

void JovaSettingManager::finishIfIdle() {
    if (task_ || !queue_.empty()) return;
    // Only the current shared instance is dropped, so an older manager that finishes late cannot
    // clear a newer one.
    if (instance().get() == this) instance().reset();
}
