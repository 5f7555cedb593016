/*
 * Keeps the user's settings on disk and turns them into and out of a dictionary. A new object
 * starts from setDefaults, and initWithDictionary overwrites each field from a dictionary.
 * loadFromLocalData and saveToLocalData read and write that dictionary as an XML property list
 * under appInfoPath. appInfoPath makes the folder on every call, so the directory exists before
 * either reads or writes.
 */
#include "model/AppSetting.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/PropertyList.h"

std::string AppSetting::appInfoPath() {
    const std::string path = pf::joinPath(ZVSandbox::appSupportPath(), "appInfo");
    // A plain file with the folder's name would stand where the folder must go, so it is deleted
    // before the folder is made.
    if (pf::FileManager::exists(path) && !pf::FileManager::isDirectory(path)) pf::FileManager::remove(path);
    pf::FileManager::createDirectory(path, true);
    return path;
}

// All switches start on except banPush and friendDynamic. Quality starts at 1, high quality on
// Wi-Fi on, and the timestamp Null.
void AppSetting::setDefaults() {
    receiveAllMessage_ = receiveAllComment_ = true;
    banPush_ = false;
    praise_ = atMe_ = newComment_ = newLetter_ = newFans_ = true;
    friendDynamic_ = false;
    shock_ = sound_ = true;
    isUploaded_ = true;
    timestamp_ = pf::Value();
    uploadPictureQuality_ = 1;
    isHighQualityUploadWhenWIFI_ = true;
}

pf::Ref<AppSetting> AppSetting::initWithDictionary(const pf::Value& dictionary) {
    const pf::Dictionary* d = dictionary.asDictionary();
    if (!d) return nullptr;
    // The constructor sets the defaults, but every switch below overwrites its default with the
    // key's truth. Only the two upload fields keep a default when their key is null.
    auto s = pf::make<AppSetting>();
    auto flag = [d](const char* key) { return JsonAddition::safeObjectForKey(*d, key).boolValue(); };
    s->receiveAllMessage_ = flag("receiveAllMessage");
    s->receiveAllComment_ = flag("receiveAllComment");
    s->banPush_ = flag("banPush");
    s->praise_ = flag("praise");
    s->atMe_ = flag("atMe");
    s->newComment_ = flag("newComment");
    s->newLetter_ = flag("newLetter");
    s->newFans_ = flag("newFans");
    s->friendDynamic_ = flag("friendDynamic");
    s->shock_ = flag("shock");
    s->sound_ = flag("sound");
    s->isUploaded_ = flag("isUploaded");
    s->timestamp_ = JsonAddition::safeObjectForKey(*d, "timestamp");
    const pf::Value& quality = JsonAddition::safeObjectForKey(*d, "uploadPictureQuality");
    // An absent or null "uploadPictureQuality" gives 1; a stored 2 gives 2.
    s->uploadPictureQuality_ = quality.isNull() ? 1 : quality.intValue();
    const pf::Value& wifi = JsonAddition::safeObjectForKey(*d, "isHighQualityUploadWhenWIFI");
    s->isHighQualityUploadWhenWIFI_ = wifi.isNull() ? true : wifi.boolValue();
    return s;
}

pf::Ref<AppSetting> AppSetting::loadFromLocalData() {
    const std::string path = pf::joinPath(appInfoPath(), kFileName);
    // With no file yet, this gives a fresh object with the defaults, not none.
    if (!pf::FileManager::exists(path)) return pf::make<AppSetting>();
    auto contents = pf::PropertyList::readFile(path);
    // A file that cannot be read, or whose contents are not a dictionary, gives none.
    return contents ? initWithDictionary(*contents) : nullptr;
}

pf::Dictionary AppSetting::dictionaryValue() const {
    pf::Dictionary d;
    d.set("receiveAllMessage", receiveAllMessage_);
    d.set("receiveAllComment", receiveAllComment_);
    d.set("banPush", banPush_);
    d.set("praise", praise_);
    d.set("atMe", atMe_);
    d.set("newComment", newComment_);
    d.set("newLetter", newLetter_);
    d.set("newFans", newFans_);
    d.set("friendDynamic", friendDynamic_);
    d.set("shock", shock_);
    d.set("sound", sound_);
    d.set("isHighQualityUploadWhenWIFI", isHighQualityUploadWhenWIFI_);
    d.set("uploadPictureQuality", uploadPictureQuality_);
    // An unset timestamp is left out of the file instead of being written as Null.
    if (!timestamp_.isNull()) d.set("timestamp", timestamp_);
    d.set("isUploaded", isUploaded_);
    return d;
}

// Answers whether the settings reached the disk: a failed write is not a saved setting.
bool AppSetting::saveToLocalData() const {
    return pf::PropertyList::writeFile(pf::Value(dictionaryValue()), pf::joinPath(appInfoPath(), kFileName),
                                       pf::PropertyList::Format::Xml);
}
