// A private message as this device holds it: the server's PrivateMessage plus the local id, the
// peer, the send state, the picture or voice clip still to be uploaded, the thumbnail, and the
// handles of the tasks working for it. The conversation screen creates local messages, its cells
// start their upload, sending and picture download, and the handlers here take the results,
// keep the private-message store in step and tell the cells by notification. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "pf/foundation/Data.h"
#include "model/PrivateMessage.h"
#include "pf/runtime/Action.h"

class ZVTaskFacade;
class ZVTaskResult;
namespace pf {
class Image;
class Notification;
}  // namespace pf

class PrivateMessageLocal : public PrivateMessage {
public:
    // The send state.
    enum State : int32_t {
        kStateFromServer = 0,  // from the server (a picture not fetched yet)
        kStateImageLoading = 1,
        kStateImageLoaded = 2,  // thumbImage holds the downloaded picture
        kStateImageLoadFailed = 3,
        kStateWaiting = 4,  // written here, not sent yet
        kStateSending = 5,  // being uploaded or sent
        kStateSendFailed = 6,
        kStateSent = 7,  // confirmed by the server
    };

    static constexpr const char* kNotificationMsgSendReturn = "Notification_MsgSendReturn";
    static constexpr const char* kNotificationImageLoadReturn = "Notification_ImageLoadReturn";
    static constexpr const char* kKeyOfResult = "result";

    // The most of a picture a conversation bubble shows, in points: a received picture is kept no
    // larger than it shows whole within that at the screen's scale.
    static constexpr float kBubblePictureWidth = 203, kBubblePictureHeight = 100;

    PrivateMessageLocal() = default;  // init: the screen fills it
    ~PrivateMessageLocal() override;
    // initWithPrivateMessage: a wrapper of a server message (not local, state 0).
    static pf::Ref<PrivateMessageLocal> messageWithPrivateMessage(const PrivateMessage& message);

    // The decimal text of a creation time in tenths of milliseconds, truncated.
    static std::string localIdForTime(double secondsSince1970);
    // The local id of a message made now: the time's, or one past the last one made by this
    // process when that is not older, so that two messages made in the same tenth of a
    // millisecond (or while the clock stands still) are not taken for one.
    static std::string newLocalId(double secondsSince1970);

    void initWithCoder(const pf::KeyedUnarchiver& coder) override;
    void encodeWithCoder(pf::KeyedArchiver& coder) const override;

    // The URL of the reduced picture to download: the object-storage service resizes to 100
    // points high at the screen scale; any other address is used unchanged.
    static std::string imageUrlSizeFixed(const std::string& url, float screenScale);
    std::string imageUrlSizeFixed(const std::string& url) const;
    // The UI kit installs its object-storage test and the screen scale; until then an address
    // carrying "vlt=1" counts as object storage and the scale is 2.
    static void setObjectStorageTest(std::function<bool(const std::string&)> test);
    static std::function<bool(const std::string&)> objectStorageTest();
    static void setScreenScale(float scale);

    // Starts the picture download (state 1); `observer`, called with the notification, hears
    // "Notification_ImageLoadReturn" for this message.
    void downloadImageObserver(const pf::Action& observer);

    // Task results, on the main thread.
    void uploadReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    void actionReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onDownloadPhotoResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    // The end of a send that an earlier screen's message started (the notification named by the
    // local id).
    void reListenActionReturn(pf::Ref<pf::Notification> notification);
    // Listens for the end of a send that outlived an earlier copy of this message.
    void reListenToSendOfLocalId();

    // Starts sending this message through the request hub (text at once; a picture or clip with
    // its URL); the handle becomes sendTask.
    void startSending();

    JV_PROPERTY(bool, isLocal, setIsLocal)
    JV_PROPERTY(pf::Data, audioData, setAudioData)
    JV_PROPERTY(pf::Ref<pf::Image>, origSizeImage, setOrigSizeImage)
    JV_PROPERTY(pf::Ref<pf::Image>, thumbImage, setThumbImage)
    JV_PROPERTY(int32_t, state, setState)
    JV_PROPERTY(pf::Ref<ZVTaskFacade>, sendTask, setSendTask)
    JV_PROPERTY(pf::Ref<ZVTaskFacade>, imgDownTask, setImgDownTask)
    JV_PROPERTY(std::string, dstUserId, setDstUserId)
    JV_PROPERTY(std::string, msgIdLocal, setMsgIdLocal)

private:
    void postResult(const char* name, const pf::Ref<ZVTaskResult>& result);
    void dropSendTask();
    void onPhotoDecoded(pf::Ref<pf::Image> image);
    void photoLoaded(const pf::Ref<ZVTaskResult>& result, pf::Ref<pf::Image> image);
    bool listeningForLocalId_ = false;
    pf::Ref<ZVTaskResult> photoResult_;  // the download whose picture is decoding
    pf::Action photoDecoding_;
};
