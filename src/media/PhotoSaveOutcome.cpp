/*
 * Turns the album's answer to a save into feedback: no error shows the success HUD. The
 * data-unavailable code hides the HUD and raises an alert that points to the privacy settings, and
 * any other error shows a retry HUD.
 */
#include "media/PhotoSaveOutcome.h"

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "pf/ui/AlertView.h"
#include "pf/ui/PhotoAlbum.h"
#include "ui/ZVSimpleHUD.h"

void PhotoSaveOutcome::show(const std::optional<pf::Error>& error) {
    if (!error) {
        ZVSimpleHUD::showWithTitle("图片保存成功", "");
        return;
    }
    ZVLogWarning("Failed to save the image to album, error: %s", error->localizedDescription().c_str());
    if (error->code() == pf::PhotoAlbum::kErrorDataUnavailable) {
        ZVSimpleHUD::hideAnimated(false);
        pf::make<pf::AlertView>("", "图片保存失败, 你需要到设置>隐私>照片中去设置图片的访问权限",
                                pf::Weak<pf::AlertViewDelegate>(), "确定")
            ->show();
    } else {
        ZVSimpleHUD::showWithTitle("图片保存失败", "请稍后再试");
    }
}
