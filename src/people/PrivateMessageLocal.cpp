/*
 * Implements the device-side private message: its archive round trip, local-id creation, picture
 * URL resizing, and the task callbacks that move it through the send and download states. An
 * upload result leads to startSending, whose send result lands in actionReturn, which writes the
 * confirmed message to the shared store and posts the send-return notification. A send that
 * outlives the object is parked in the session state and heard again through
 * reListenToSendOfLocalId. A picture download runs through onDownloadPhotoResult, a scaled decode
 * and photoLoaded, which posts the image-load notification. The object-storage test and the screen
 * scale are process-wide statics shared by every message.
 */
#include "people/PrivateMessageLocal.h"

#include <atomic>
#include <utility>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "api/ApiServices.h"
#include "api/DataEngine.h"
#include "api/PictureDecoding.h"
#include "api/RunInfo.h"
#include "pf/foundation/KeyedArchiver.h"
#include "pf/foundation/KeyedUnarchiver.h"
#include "pf/foundation/Text.h"
#include "pf/graphics/Image.h"
#include "people/JVDB_PrivateMessage.h"
#include "people/SendPrivateMsgTask.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/runtime/Notification.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/Thread.h"

namespace {

// A function-local static: the default exists from first use, and setObjectStorageTest replaces it
// for all later calls of imageUrlSizeFixed.
std::function<bool(const std::string&)>& installedStorageTest() {
    static std::function<bool(const std::string&)> test = [](const std::string& url) {
        return pf::text::contains(url, "vlt=1");
    };
    return test;
}

// The scale for resize URLs and for the bubble decode size; 2 until setScreenScale is called.
float& screenScale() {
    static float scale = 2;
    return scale;
}

// An empty value stands for no image, or for one that gives no PNG data.
pf::Value imageValue(const pf::Ref<pf::Image>& image) {
    if (!image) return pf::Value();
    auto png = image->pngData();
    return png ? pf::Value(*png) : pf::Value();
}

// The inverse of imageValue: a missing, non-data or zero-length value gives no image instead of a
// decode attempt.
pf::Ref<pf::Image> imageFrom(const pf::Value& value) {
    const pf::Data* data = value.asData();
    return data && !data->empty() ? pf::Image::fromData(*data) : nullptr;
}

// Stores the send handle in the current run info's send-task dictionary under the local id; the
// destructor makes sure this runs on the main thread.
void handOverHandle(const std::string& localId, const pf::Ref<ZVTaskFacade>& handle) {
    ApiServices::currentRunInfo().msgSendTaskDict().set(localId, pf::Value(handle));
}

}  // namespace

// Only the server fields listed are copied; the local fields keep their defaults, so isLocal is
// false, the state is kStateFromServer (0), and the local id and peer are empty.
pf::Ref<PrivateMessageLocal> PrivateMessageLocal::messageWithPrivateMessage(const PrivateMessage& message) {
    auto local = pf::make<PrivateMessageLocal>();
    local->setMsgId(message.msgId());
    local->setUserId(message.userId());
    local->setImageUrl(message.imageUrl());
    local->setAudioUrl(message.audioUrl());
    local->setText(message.text());
    local->setType(message.type());
    local->setIsRead(message.isRead());
    local->setCreateTime(message.createTime());
    local->setDuration(message.duration());
    return local;
}

PrivateMessageLocal::~PrivateMessageLocal() {
    // A send still running outlives its message: the handle is parked in the session state so
    // the task records its end and announces it under the local id. An upload cannot finish the
    // message on its own (its stored row still waits and is sent again), so it simply stops.
    bool sending = sendTask_ && std::dynamic_pointer_cast<SendPrivateMsgTask>(sendTask_->task()) != nullptr;
    // Only a task that is not a send (an upload) is cancelled here; a send task is never cancelled
    // by the destructor.
    if (sendTask_ && !sending) sendTask_->cancel();
    // The handover needs both a send task and the sending state; a send task held in any other
    // state is neither cancelled nor parked.
    if (state_ == kStateSending && sending) {
        // Called with no observer, so the task stops calling back into this message while it is
        // being destroyed.
        sendTask_->setObserver();
        if (pf::Thread::isMainThread()) {
            handOverHandle(msgIdLocal_, sendTask_);
        } else {
            // Off the main thread the id and handle are captured by value, because this object is
            // gone by the time the block runs.
            pf::DispatchQueue::main().async([id = msgIdLocal_, handle = sendTask_] { handOverHandle(id, handle); });
        }
    }
    if (imgDownTask_) imgDownTask_->cancel();
    // Removes every observation registered with this message as its target, such as the one
    // reListenToSendOfLocalId adds.
    pf::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

// Seconds times 10000, truncated: 12.34567 s gives 123456.
std::string PrivateMessageLocal::localIdForTime(double secondsSince1970) {
    return pf::format("%lld", static_cast<long long>(secondsSince1970 * 10000));
}

// Lock-free: the loop retries until this call has moved the shared last value to its own id, so
// concurrent callers get distinct, increasing ids. Example: with last at 50, two calls at 0.004 s
// (40) get 51 and then 52.
std::string PrivateMessageLocal::newLocalId(double secondsSince1970) {
    static std::atomic<long long> last{0};
    long long id = static_cast<long long>(secondsSince1970 * 10000);
    long long previous = last.load();
    do {
        if (id <= previous) id = previous + 1;
    } while (!last.compare_exchange_weak(previous, id));
    return pf::format("%lld", id);
}

// The base fields come first, then the local ones under the same keys encodeWithCoder writes, so
// the two methods must change together; pictures are rebuilt from the PNG data imageValue wrote.
void PrivateMessageLocal::initWithCoder(const pf::KeyedUnarchiver& coder) {
    PrivateMessage::initWithCoder(coder);
    setIsLocal(coder.decodeBool("isLocal"));
    setAudioData(coder.decodeData("audioData"));
    setOrigSizeImage(imageFrom(coder.decodeObject("origSizeImage")));
    setThumbImage(imageFrom(coder.decodeObject("thumbImage")));
    setState(coder.decodeInt32("state"));
    setDstUserId(coder.decodeString("dstUserId"));
    setMsgIdLocal(coder.decodeString("msgIdLocal"));
}

// Task handles and the pending photo result are not written, so a decoded message starts with no
// tasks.
void PrivateMessageLocal::encodeWithCoder(pf::KeyedArchiver& coder) const {
    PrivateMessage::encodeWithCoder(coder);
    coder.encodeBool(isLocal_, "isLocal");
    // Empty audio is written as an empty value rather than as zero-length data.
    coder.encodeObject(audioData_.empty() ? pf::Value() : pf::Value(audioData_), "audioData");
    coder.encodeObject(imageValue(origSizeImage_), "origSizeImage");
    coder.encodeObject(imageValue(thumbImage_), "thumbImage");
    coder.encodeInt32(state_, "state");
    coder.encodeObject(JVRead::textOrNull(dstUserId_), "dstUserId");
    coder.encodeObject(JVRead::textOrNull(msgIdLocal_), "msgIdLocal");
}

// The replacement applies to every message in the process.
void PrivateMessageLocal::setObjectStorageTest(std::function<bool(const std::string&)> test) {
    installedStorageTest() = std::move(test);
}

std::function<bool(const std::string&)> PrivateMessageLocal::objectStorageTest() { return installedStorageTest(); }

void PrivateMessageLocal::setScreenScale(float scale) { screenScale() = scale; }

// Only object-storage addresses get a resize query, width 0 and height 100 times the scale, joined
// with & when the URL already has a query. Example: "a?vlt=1" at scale 3 becomes
// "a?vlt=1&resize=0x300".
std::string PrivateMessageLocal::imageUrlSizeFixed(const std::string& url, float scale) {
    if (!installedStorageTest()(url)) return url;
    const char* format = pf::text::contains(url, "?") ? "&resize=%.fx%.f" : "?resize=%.fx%.f";
    return url + pf::format(format, 0.0, 100.0 * scale);
}

// Uses the process-wide scale, 2 until setScreenScale changes it.
std::string PrivateMessageLocal::imageUrlSizeFixed(const std::string& url) const {
    return imageUrlSizeFixed(url, screenScale());
}

// The notification's object is this message, and its user info holds the result under
// kKeyOfResult, where reListenActionReturn looks for it.
void PrivateMessageLocal::postResult(const char* name, const pf::Ref<ZVTaskResult>& result) {
    pf::NotificationCenter::defaultCenter().post(name, pf::Value(self<PrivateMessageLocal>()),
                                                 {{kKeyOfResult, pf::Value(result)}});
}

// Called before each new send and after each result, so at most one task is held in sendTask_.
void PrivateMessageLocal::dropSendTask() {
    if (sendTask_) sendTask_->cancel();
    sendTask_.reset();
}

// The state becomes sending before the request is made, and the previous task, an upload or an
// earlier send, is cancelled first; the result comes back to actionReturn.
void PrivateMessageLocal::startSending() {
    state_ = kStateSending;
    dropSendTask();
    sendTask_ = ApiServices::currentDataEngine().sendMessageToUid(
        dstUserId(), msgIdLocal(), text(), imageUrl(), audioUrl(), duration(), type(),
        pf::Action(self<PrivateMessageLocal>(), &PrivateMessageLocal::actionReturn), pf::Value());
}

// Progress reports are ignored; any other result ends the send. On failure only the in-memory
// state changes, and the stored row keeps its earlier state.
void PrivateMessageLocal::actionReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (!result || result->isProgress()) return;
    if (result->isSuccess()) {
        // The server's id, time and read flag are taken only when the result's data is a
        // PrivateMessage; otherwise the row is still marked sent with the local values.
        if (auto sent = result->data().as<PrivateMessage>()) {
            setMsgId(sent->msgId());
            setCreateTime(sent->createTime());
            setIsRead(sent->isRead());
        }
        state_ = kStateSent;
        JVDB_PrivateMessage::instance()->updateMessage(msgIdLocal(), self<PrivateMessageLocal>());
    } else {
        state_ = kStateSendFailed;
    }
    dropSendTask();
    // The notification goes out after the task handle is dropped, so listeners find no task on the
    // message.
    postResult(kNotificationMsgSendReturn, result);
}

void PrivateMessageLocal::reListenToSendOfLocalId() {
    // The notification name is the local id itself, the name the parked send task posts under, so
    // without one there is nothing to listen to.
    if (msgIdLocal().empty()) return;
    pf::NotificationCenter::defaultCenter().addObserver(self<PrivateMessageLocal>(),
                                                        &PrivateMessageLocal::reListenActionReturn, msgIdLocal());
}

void PrivateMessageLocal::reListenActionReturn(pf::Ref<pf::Notification> notification) {
    // A notification with no result object is logged and dropped; otherwise the result is handled
    // just as a direct send result.
    auto result = notification ? notification->userInfo()[kKeyOfResult].as<ZVTaskResult>() : nullptr;
    if (!result) {
        ZVLogError("relisten msg return TASK RESULT NIL");
        return;
    }
    ZVLogInfo("relistin return");
    actionReturn(result, pf::Value());
}

void PrivateMessageLocal::uploadReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    // Progress of the upload is not its end: the upload must not be cancelled for it.
    if (!result || result->isProgress()) return;
    // The upload task ends here, whatever its outcome.
    dropSendTask();
    std::string url = result->isSuccess() ? result->data().stringValue() : std::string();
    if (url.empty()) {
        // A failed upload, or one that gave no address, is a failed message here and in the
        // store: reopened, it shows its failure mark and waits for "重新发送" instead of being
        // uploaded again behind the user's back.
        if (result->isSuccess()) ZVLogEmergency("发送私信，上传成功，但是返回空");
        state_ = kStateSendFailed;
        // Only the state of the stored row changes; its archived content, with the local picture
        // or clip, stays for a later send.
        JVDB_PrivateMessage::instance()->updateState(msgIdLocal(), kStateSendFailed);
        postResult(kNotificationMsgSendReturn, result);
        return;
    }
    if (type() == 3) {
        setAudioUrl(url);
    } else if (type() == 2) {
        setImageUrl(url);
    } else {
        // Any other type keeps its current state and stored row; only the notification goes out.
        ZVLogEmergency("unknown type of upload return");
        postResult(kNotificationMsgSendReturn, result);
        return;
    }
    // Sending starts before the local data is cleared and the row rewritten, so the stored archive
    // holds the URL and the sending state but no longer the picture or clip.
    startSending();
    if (type() == 2) {
        origSizeImage_.reset();
    } else {
        audioData_ = pf::Data();
    }
    JVDB_PrivateMessage::instance()->updateMessage(msgIdLocal(), self<PrivateMessageLocal>());
}

// A download already running is cancelled, and its decode action let go, before the new request
// for the resized URL starts.
void PrivateMessageLocal::downloadImageObserver(const pf::Action& observer) {
    pf::NotificationCenter::defaultCenter().addObserver(observer, kNotificationImageLoadReturn);
    std::string url = imageUrlSizeFixed(imageUrl());
    state_ = kStateImageLoading;
    if (imgDownTask_) imgDownTask_->cancel();
    imgDownTask_.reset();
    photoDecoding_.detach();
    photoDecoding_ = {};
    imgDownTask_ = ApiServices::currentDataEngine().downloadImageWithUrl(
        url, "", pf::Action(self<PrivateMessageLocal>(), &PrivateMessageLocal::onDownloadPhotoResult), pf::Value());
}

void PrivateMessageLocal::onDownloadPhotoResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (!result) return;
    // Progress only logs received over total times 100, skipped when the total is 0; a failure
    // goes straight to photoLoaded with no image.
    if (result->isProgress()) {
        double total = result->data()["totalSize"].doubleValue();
        if (total != 0) ZVLogDebug("下载图片 :%.f", result->data()["receivedSize"].doubleValue() / total * 100);
        return;
    }
    if (!result->isSuccess()) return photoLoaded(result, nullptr);
    // Decoded off the main thread, and only as large as the bubble shows it: the whole picture,
    // whatever its size, is read only when the viewer opens it.
    photoResult_ = result;
    photoDecoding_ = pf::Action(self<PrivateMessageLocal>(), &PrivateMessageLocal::onPhotoDecoded);
    const float scale = screenScale();
    PictureDecoding::decodeFile(result->data().stringValue(), photoDecoding_,
                                pf::Size{kBubblePictureWidth * scale, kBubblePictureHeight * scale},
                                pf::Image::Fitting::Inside);
}

void PrivateMessageLocal::onPhotoDecoded(pf::Ref<pf::Image> image) {
    photoDecoding_ = {};
    // Hands over the held result and clears it together with the decode action.
    photoLoaded(std::exchange(photoResult_, nullptr), std::move(image));
}

void PrivateMessageLocal::photoLoaded(const pf::Ref<ZVTaskResult>& result, pf::Ref<pf::Image> image) {
    // A missing image, from a failed download or a failed decode, marks the load as failed; either
    // way the task handle is released and the notification carries the result.
    if (image) {
        thumbImage_ = std::move(image);
        state_ = kStateImageLoaded;
    } else {
        state_ = kStateImageLoadFailed;
    }
    imgDownTask_.reset();
    postResult(kNotificationImageLoadReturn, result);
}
