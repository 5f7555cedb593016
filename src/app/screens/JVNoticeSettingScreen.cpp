/*
 * Holds the settings record behind the push and bubble screens and keeps it in step with the
 * server. viewDidLoad loads the stored record, or a fresh one, lets the subclass react, then
 * starts one server task. That task is a fetch when the record is marked uploaded, otherwise a
 * push tagged as the draft. Either answer goes through takeServerSetting, which adopts the
 * server's record unless the user has changed something since. viewWillDisappear hands a changed
 * record to JovaSettingManager.
 */
#include "app/screens/JVNoticeSettingScreen.h"

#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "app/screens/SettingsLayout.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "api/DataEngine.h"
#include "app/JovaSettingManager.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "ui/ThemeManager.h"
#include "ui/UINavigationItemJV.h"

// ---- Layout ---------------------------------------------------------------------------------------

void JVNoticeSettingScreen::loadView() {
    auto root = SettingsLayout::tableScreenView(tableView_);
    setView(root);
}

void JVNoticeSettingScreen::viewDidLoad() {
    ZVViewController::viewDidLoad();
    auto me = self<JVNoticeSettingScreen>();
    JV::setCustomTitle(*navigationItem(), screenTitle());
    view()->setBackgroundColor(themeManager().getColorDicWithKey("kPublicMainBgColor"));
    JV::setBackButtonWithTarget(*navigationItem(), pf::Action(me, &JVNoticeSettingScreen::pressBack));
    setting_ = AppSetting::loadFromLocalData();
    if (!setting_) setting_ = pf::make<AppSetting>();
    // Called before the table gets its data source, so a subclass's row counts are ready for the
    // first reloadData.
    settingDidChange();
    tableView_->setDataSource(me);
    tableView_->setDelegate(me);
    tableView_->reloadData();

    if (setting_->isUploaded())
        task_ =
            dataEngine().requestAppSettingsForObserver(pf::Action(me, &JVNoticeSettingScreen::didRequestSetting), {});
    else
        task_ = dataEngine().setAppSettingsWithAppSetting(
            *setting_, pf::Action(me, &JVNoticeSettingScreen::didPushSetting), pf::Value(kDraftContext));
    lifetime().add(task_);
}

// ---- Lifecycle ------------------------------------------------------------------------------------

void JVNoticeSettingScreen::viewWillDisappear(bool animated) {
    ZVViewController::viewWillDisappear(animated);
    // Unless a subclass marked a change, leaving the screen sends nothing.
    if (!isModified_) return;
    // Handed over once; the manager stores and sends it.
    isModified_ = false;
    JovaSettingManager::sharedInstance()->startSynchronismWithSetting(setting_, true);
}

void JVNoticeSettingScreen::pressBack() {
    willPopToPrevious();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Results --------------------------------------------------------------------------------------

void JVNoticeSettingScreen::didRequestSetting(pf::Ref<ZVTaskResult> result) {
    if (result && result->isSuccess()) takeServerSetting(result);
    dropTask();
}

void JVNoticeSettingScreen::didPushSetting(pf::Ref<ZVTaskResult> result, pf::Value context) {
    // Only answers carrying the draft context are adopted. A failed draft push leaves the local
    // record as it was, still not marked uploaded.
    if (context.stringValue() == kDraftContext) {
        if (result && result->isSuccess()) takeServerSetting(result);
        else ZVConsole::write("上传再次失败");
    }
    dropTask();
}

void JVNoticeSettingScreen::takeServerSetting(const pf::Ref<ZVTaskResult>& result) {
    auto answer = result->data().as<AppSetting>();
    // A change the user made meanwhile wins over the answer; it is pushed when the screen is left.
    if (!answer || isModified_) return;
    setting_ = answer;
    setting_->setIsUploaded(true);
    // The push screen drops the timestamp here and the bubble screen keeps it. The record is saved
    // before the rows are recomputed and reloaded.
    if (clearsTimestamp()) setting_->setTimestamp(pf::Value());
    setting_->saveToLocalData();
    settingDidChange();
    tableView_->reloadData();
}

void JVNoticeSettingScreen::dropTask() {
    // Each answer ends the task: it is cancelled and released, so the screen holds no task
    // afterwards.
    if (task_) task_->cancel();
    task_.reset();
}
