/*
 * Turns a settings reply into an AppSetting. The reply's "config" dictionary is read from the
 * payload, this device's stored upload-quality values are written over the server's, and the
 * merged dictionary builds the setting.
 */
#include "api/AppSettingResponseParser.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "model/AppSetting.h"

pf::Ref<ZVTaskResult> AppSettingResponseParser::parseData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    // When the reply cannot be read, envelope fills failure and that result is returned unchanged.
    if (!env) return failure;
    const pf::Value& config = JsonAddition::safeObjectForKey(payload(*env), "config");
    pf::Ref<AppSetting> setting;
    // A missing or non-dictionary config still answers success, carrying an empty value rather
    // than a setting.
    if (const pf::Dictionary* server = config.asDictionary()) {
        // The upload quality belongs to this device, whatever the server stored.
        pf::Dictionary merged = *server;
        // Without a locally saved setting, the server's quality values stand.
        if (pf::Ref<AppSetting> local = AppSetting::loadFromLocalData()) {
            merged.set("uploadPictureQuality", pf::Value(local->uploadPictureQuality()));
            merged.set("isHighQualityUploadWhenWIFI", pf::Value(local->isHighQualityUploadWhenWIFI()));
        }
        setting = AppSetting::initWithDictionary(pf::Value(std::move(merged)));
    }
    return ZVTaskResult::successResultWithData(setting ? pf::Value(setting) : pf::Value());
}
