// The user's notification and upload settings, kept in "jovaAppSetting.plist" in the "appInfo"
// folder of Application Support, and sent to the server under the same keys by the settings
// screens. A new object has the defaults; one read from a dictionary takes what is there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"
#include "model/JVProperty.h"

class AppSetting : public pf::Object {
public:
    static constexpr const char* kFileName = "jovaAppSetting.plist";

    AppSetting() { setDefaults(); }  // the defaults of a new object

    // "appInfo" under Application Support: a plain file of that name is removed, the folder made.
    static std::string appInfoPath();

    // A missing dictionary gives none. Every switch reads its truth (absent: off); only the two
    // upload keys have defaults when absent (quality 1, high quality on Wi-Fi).
    static pf::Ref<AppSetting> initWithDictionary(const pf::Value& dictionary);
    // The stored settings, the defaults without a file, none for a file that is not a dictionary.
    static pf::Ref<AppSetting> loadFromLocalData();

    // The file's dictionary: every key, "timestamp" only when set.
    pf::Dictionary dictionaryValue() const;
    // Writes the file atomically. Answers true even when the write failed, which is not
    // reported: the next save tries again.
    bool saveToLocalData() const;

    JV_PROPERTY(bool, receiveAllMessage, setReceiveAllMessage)
    JV_PROPERTY(bool, receiveAllComment, setReceiveAllComment)
    JV_PROPERTY(bool, banPush, setBanPush)
    JV_PROPERTY(bool, praise, setPraise)
    JV_PROPERTY(bool, atMe, setAtMe)
    JV_PROPERTY(bool, newComment, setNewComment)
    JV_PROPERTY(bool, newLetter, setNewLetter)
    JV_PROPERTY(bool, newFans, setNewFans)
    JV_PROPERTY(bool, friendDynamic, setFriendDynamic)
    JV_PROPERTY(bool, shock, setShock)
    JV_PROPERTY(bool, sound, setSound)
    JV_PROPERTY(bool, isUploaded, setIsUploaded)
    JV_PROPERTY(pf::Value, timestamp, setTimestamp)                      // a number, or Null when not set
    JV_PROPERTY(int32_t, uploadPictureQuality, setUploadPictureQuality)  // 0 high, 1 medium, 2 low
    JV_PROPERTY(bool, isHighQualityUploadWhenWIFI, setIsHighQualityUploadWhenWIFI)

private:
    void setDefaults();
};
