/*
 * Tests sending private messages, their local ids, reduced picture addresses and picture
 * downloads. The fixture points the API base address at a local test HTTP server whose replies are
 * scripted per path, empties the message folder, signs in "me" and installs
 * SendPrivateMsgTask::start as the DataEngine sender. A test usually stores a waiting message,
 * starts it sending, then pumps the main run loop until a Posts counter sees the send-return
 * notification. It then compares the request the server recorded, the message in memory and its
 * row read back from the store.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "PeopleTestSupport.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "api/ApiServices.h"
#include "pf/foundation/FileManager.h"
#include "pf/graphics/Image.h"
#include "api/DataEngine.h"
#include "people/SendPrivateMsgTask.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/RunLoop.h"
#include "support/api/SessionAsFound.h"
#include "support/base/Installed.h"
#include "support/base/ServiceAddress.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"
#include "support/runtime/ManualClockFixture.h"
#include "support/runtime/Idle.h"
#include "support/screens/DecodingGate.h"

using namespace peopletest;

namespace {

constexpr const char* kPath = "/message/private_reply.json";
constexpr const char* kLocalId = "17000000001234";

// Builds a scripted reply with a JSON content type; the status defaults to 200.
pftest::ScriptedResponse json(const std::string& body, int status = 200) {
    return {.status = status, .body = body, .contentType = "application/json"};
}

// A success envelope (resCode 0) whose letter carries the server id "901" and createTime
// 1700000000500, the values the tests expect to be copied onto the message.
const char* kSentReply =
    R"({"resCode":0,"data":{"letter":{"id":"901","userId":"me","msg":"hi","type":1,"read":true,"createTime":1700000000500}}})";

// Counts the posts of one notification name and keeps their objects and userInfos.
class Posts {
public:
    // Observes with an empty object value, so posts from any sender are counted. The callback
    // captures this, so the Posts has to stay at one address until the destructor unregisters it.
    explicit Posts(const std::string& name)
        : token_(pf::NotificationCenter::defaultCenter().addObserverForName(name, pf::Value(),
                                                                            [this](const pf::Notification& n) {
                                                                                objects.push_back(n.object());
                                                                                userInfos.push_back(n.userInfo());
                                                                            })) {}
    // Removing the observer by its token keeps late posts from reaching a destroyed Posts.
    ~Posts() { pf::NotificationCenter::defaultCenter().removeObserver(token_.get()); }
    // objects and userInfos each gain one entry per post, so either size is the count.
    size_t count() const { return objects.size(); }
    std::vector<pf::Value> objects;
    std::vector<pf::Dictionary> userInfos;

private:
    pf::Ref<pf::Object> token_;
};

// Members are built in declaration order: trusted_ reads server's CA file, so server must come
// first, and sendReturns, last, counts every send return for the whole test.
class PrivateMessageSendTest : public ::testing::Test {
protected:
    const pftest::SessionAsFound session_;  // the user the test signs in

    // Order matters: the service points at the test server before anything sends, the folder is
    // removed before signIn so the instance for "me" opens an empty file, and the sender is
    // installed last.
    void SetUp() override {
        api_.pointServiceAt("APIBaseURL", server.baseUrl());
        const std::string all = ZVSandbox::libPath() + "/PMsg";
        if (pf::FileManager::exists(all)) pf::FileManager::remove(all);
        signIn("me");
        // Kept in an optional so TearDown can uninstall the sender before api_ restores the
        // configuration.
        sender_.emplace(&DataEngine::setPrivateMessageSender, &DataEngine::privateMessageSender,
                        SendPrivateMsgTask::start);
    }
    void TearDown() override {
        sender_.reset();
        api_.restore();
    }
    // Runs the main loop until done holds or 10 seconds pass; the result is whether done was
    // reached, so callers assert on it.
    bool pump(const std::function<bool()>& done) { return pf::RunLoop::main().runUntil(done, 10.0); }

    // Reads the row back from the signed-in user's store, so tests can compare what was stored
    // against the message in memory.
    pf::Ref<PrivateMessageLocal> stored(const std::string& localId = kLocalId) {
        return JVDB_PrivateMessage::instance()->messageWithLocalId(localId);
    }
    // Stores a local text message under kLocalId from "me" to the given peer and returns it for
    // sending; EXPECT lets a failed insert be recorded without stopping the test.
    pf::Ref<PrivateMessageLocal> waiting(const std::string& peer, const std::string& text) {
        auto m = localText(peer, kLocalId, text);
        m->setUserId("me");
        EXPECT_TRUE(JVDB_PrivateMessage::instance()->insertMessage({m}));
        return m;
    }

    pftest::ManualClockFixture clock;
    pftest::TestHttpServer server;
    const pftest::TrustedCa trusted_{server.caFile()};
    pftest::ScopedConfiguration api_;
    std::optional<pftest::Installed> sender_;
    Posts sendReturns{PrivateMessageLocal::kNotificationMsgSendReturn};
};

}  // namespace

// Seconds times 10000, cut off rather than rounded: 1700000000.12345 gives 17000000001234, and
// 0.00019 gives 1.9 tenths of a millisecond, written "1" with no leading zeros.
TEST(PrivateMessageLocalTest, LocalIdIsTheCreationTimeInTenthsOfMilliseconds) {
    const struct {
        double t;
        const char* id;
    } cases[] = {
        {1700000000.0, "17000000000000"},
        {1700000000.12345, "17000000001234"},
        {0.00019, "1"},
    };
    for (const auto& c : cases) EXPECT_EQ(PrivateMessageLocal::localIdForTime(c.t), c.id) << c.t;
}

// first is the next whole second after the last id, in tenths of milliseconds: if newLocalId(0)
// gave 17000000001234, first is (1700000000 + 1) * 10000 = 17000000010000 and moment is
// 1700000001. Repeats and an earlier moment step by one; a moment a second later gets its own id,
// first + 10000.
TEST(PrivateMessageLocalTest, MessagesMadeAtOneMomentGetLocalIdsOfTheirOwn) {
    // Ids only grow in a process: the moment is the second after the last id made before.
    const long long first = (std::stoll(PrivateMessageLocal::newLocalId(0)) / 10000 + 1) * 10000;
    const double moment = double(first / 10000);
    const auto id = [first](long long later) { return std::to_string(first + later); };
    EXPECT_EQ(PrivateMessageLocal::newLocalId(moment), id(0));
    EXPECT_EQ(PrivateMessageLocal::newLocalId(moment), id(1));
    EXPECT_EQ(PrivateMessageLocal::newLocalId(moment - 1), id(2));  // a clock set back
    EXPECT_EQ(PrivateMessageLocal::newLocalId(moment + 1), id(10000));
}

// The default rule reduces the vlt address, to 0x200 at scale 2 and 0x100 at scale 1, and leaves
// the other host unchanged. Installing a different test makes a bare oss address qualify, and with
// no query yet the field starts with "?" instead of "&".
TEST(PrivateMessageLocalTest, ReducedPictureAddressOnlyForObjectStorage) {
    const struct {
        const char* url;
        float scale;
        const char* fixed;
    } cases[] = {
        {"http://img/a.jpg?vlt=1", 2, "http://img/a.jpg?vlt=1&resize=0x200"},
        {"http://img/a.jpg?vlt=1", 1, "http://img/a.jpg?vlt=1&resize=0x100"},
        {"http://elsewhere/a.jpg", 2, "http://elsewhere/a.jpg"},
    };
    for (const auto& c : cases) EXPECT_EQ(PrivateMessageLocal::imageUrlSizeFixed(c.url, c.scale), c.fixed) << c.url;
    const pftest::Installed storage(&PrivateMessageLocal::setObjectStorageTest, &PrivateMessageLocal::objectStorageTest,
                                    [](const std::string& url) { return url.rfind("http://oss/", 0) == 0; });
    EXPECT_EQ(PrivateMessageLocal::imageUrlSizeFixed("http://oss/p.png", 2), "http://oss/p.png?resize=0x200");
}

TEST_F(PrivateMessageSendTest, TextSendConfirmedByTheServer) {
    server.respond(kPath, json(kSentReply));
    // The receiver's id cannot add or change a query field.
    auto m = waiting("peer&type=9", "hi");
    // The state changes as soon as sending starts, before the run loop carries the request.
    m->startSending();
    EXPECT_EQ(m->state(), PrivateMessageLocal::kStateSending);
    ASSERT_TRUE(pump([&] { return sendReturns.count() == 1; }));

    auto requests = server.requestsTo(kPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].param("userId"), "peer&type=9");
    // Had the receiver id been spliced raw, the first "&type=" would belong to "type=9"; finding
    // "&type=1" there shows the id was encoded as one value.
    EXPECT_EQ(requests[0].query.substr(requests[0].query.find("&type=")), "&type=1");
    EXPECT_EQ(requests[0].param("msg"), "hi");

    // The reply's letter sets the server id and time, the finished task is dropped, and the
    // notification carries the message itself with a success result under "result".
    EXPECT_EQ(m->state(), PrivateMessageLocal::kStateSent);
    EXPECT_EQ(m->msgId(), "901");
    EXPECT_EQ(m->createTime(), 1700000000500);
    EXPECT_FALSE(m->sendTask());
    EXPECT_EQ(sendReturns.objects[0].as<PrivateMessageLocal>(), m);
    ASSERT_TRUE(sendReturns.userInfos[0]["result"].as<ZVTaskResult>()->isSuccess());

    // The stored row follows the memory copy: Sent with id 901, while text, receiver and the local
    // flag are kept.
    auto row = stored();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->state(), PrivateMessageLocal::kStateSent);
    EXPECT_EQ(row->msgId(), "901");
    EXPECT_EQ(row->text(), "hi");
    EXPECT_EQ(row->dstUserId(), "peer&type=9");
    EXPECT_TRUE(row->isLocal());
}

// A type 3 message sends the clip address, duration and type, and the loop below checks that no
// msg field is sent at all.
TEST_F(PrivateMessageSendTest, VoiceSendCarriesTheClipAddressAndDuration) {
    server.respond(kPath, json(kSentReply));
    auto m = waiting("peer", "");
    m->setType(3);
    m->setAudioUrl("https://files/clip.amr");
    m->setDuration(3200);
    m->startSending();
    ASSERT_TRUE(pump([&] { return sendReturns.count() == 1; }));
    auto r = server.requestsTo(kPath).at(0);
    EXPECT_EQ(r.param("audio"), "https://files/clip.amr");
    EXPECT_EQ(r.param("duration"), "3200");
    EXPECT_EQ(r.param("type"), "3");
    for (const auto& [name, value] : r.params) EXPECT_NE(name, "msg");
}

// A refusal envelope (nonzero resCode) and a non-JSON 502 must each leave the message SendFailed
// in memory and in the store, with text and thumbnail intact and still a single row.
TEST_F(PrivateMessageSendTest, AFailedSendKeepsTheStoredContent) {
    const struct {
        const char* name;
        pftest::ScriptedResponse reply;
    } cases[] = {
        {"server refusal", json(R"({"resCode":5,"resReason":"no"})")},
        {"not an envelope", {.status = 502, .body = "bad gateway"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's row so the insert under the same local id starts fresh and
        // the final row count is one.
        JVDB_PrivateMessage::instance()->deleteMsgWithLocalId(kLocalId);
        server.respond(kPath, c.reply);
        // sendReturns spans the whole test, so each case counts from where the last one ended.
        size_t before = sendReturns.count();
        auto m = waiting("peer", "keep me");
        m->setThumbImage(pf::Image::filled({2, 2}, 1, 1, 2, 3));
        // The thumbnail is set after the insert, so it reaches the row only through this update;
        // the later check proves the failure path does not drop it.
        JVDB_PrivateMessage::instance()->updateMessage(kLocalId, m);
        m->startSending();
        ASSERT_TRUE(pump([&] { return sendReturns.count() == before + 1; }));
        EXPECT_EQ(m->state(), PrivateMessageLocal::kStateSendFailed);
        auto row = stored();
        ASSERT_TRUE(row);
        EXPECT_EQ(row->state(), PrivateMessageLocal::kStateSendFailed);
        EXPECT_EQ(row->text(), "keep me");
        EXPECT_TRUE(row->thumbImage());
        EXPECT_EQ(JVDB_PrivateMessage::instance()->getMessages("peer").size(), 1u);
    }
}

// Dropping the message while its send runs parks the task in msgSendTaskDict under the local id. A
// copy read from the store reattaches by local id, receives the result, and the per-id
// notification is posted once before the entry is removed.
TEST_F(PrivateMessageSendTest, ASendOutlivingItsMessageIsRecordedAndAnnouncedOnce) {
    server.respond(kPath, json(kSentReply));
    Posts byLocalId(kLocalId);
    auto m = waiting("peer", "hi");
    m->startSending();
    m.reset();  // the screen went away while sending
    ASSERT_TRUE(ApiServices::currentRunInfo().msgSendTaskDict().has(kLocalId));

    // A newer screen shows the stored copy and listens for the running send.
    auto again = stored();
    ASSERT_TRUE(again);
    again->reListenToSendOfLocalId();
    ASSERT_TRUE(pump([&] { return byLocalId.count() == 1 && sendReturns.count() == 1; }));
    // Drains queued work so a second post under the local id would already be counted when
    // checked.
    pftest::runUntilIdle();
    EXPECT_EQ(byLocalId.count(), 1u);
    EXPECT_FALSE(ApiServices::currentRunInfo().msgSendTaskDict().has(kLocalId));
    EXPECT_EQ(again->state(), PrivateMessageLocal::kStateSent);
    EXPECT_EQ(again->msgId(), "901");
    auto row = stored();
    EXPECT_EQ(row->state(), PrivateMessageLocal::kStateSent);
    EXPECT_EQ(row->text(), "hi");
    EXPECT_EQ(row->dstUserId(), "peer");
}

// A progress result posts nothing. Each failure posts one send return and marks memory and row
// failed, without any request. A success with an address records it, drops the original image,
// starts the send and stores the Sending row.
TEST_F(PrivateMessageSendTest, UploadOutcomes) {
    server.respond(kPath, json(kSentReply));
    auto m = waiting("peer", "");
    m->setType(2);
    m->setOrigSizeImage(pf::Image::filled({8, 8}, 1, 9, 9, 9));
    m->setState(PrivateMessageLocal::kStateSending);

    m->uploadReturn(ZVTaskResult::progressResultWithData(pf::Dictionary{{"totalSize", 10}}), {});
    EXPECT_EQ(sendReturns.count(), 0u);

    // An upload that fails, or succeeds without an address, is a failed message in memory and
    // in the store: reopened, it shows the failure mark and is not sent again by itself.
    const struct {
        const char* name;
        pf::Ref<ZVTaskResult> result;
    } failures[] = {
        {"no address", ZVTaskResult::successResultWithData(pf::Value())},
        {"failed", ZVTaskResult::failResultWithError(pf::Error("x", 1))},
    };
    for (const auto& f : failures) {
        size_t before = sendReturns.count();
        // Setting the row back to Waiting and memory back to Sending makes the checks prove that
        // this failure rewrote both.
        JVDB_PrivateMessage::instance()->updateState(kLocalId, PrivateMessageLocal::kStateWaiting);
        m->setState(PrivateMessageLocal::kStateSending);
        m->uploadReturn(f.result, {});
        EXPECT_EQ(sendReturns.count(), before + 1) << f.name;
        EXPECT_EQ(m->state(), PrivateMessageLocal::kStateSendFailed) << f.name;
        EXPECT_EQ(stored()->state(), PrivateMessageLocal::kStateSendFailed) << f.name;
    }
    // Neither failure may have started a send.
    EXPECT_TRUE(server.requestsTo(kPath).empty());

    m->uploadReturn(ZVTaskResult::successResultWithData(pf::Value("https://img/p.png")), {});
    EXPECT_EQ(m->imageUrl(), "https://img/p.png");
    EXPECT_FALSE(m->origSizeImage());
    EXPECT_TRUE(m->sendTask());
    auto row = stored();
    EXPECT_EQ(row->state(), PrivateMessageLocal::kStateSending);
    EXPECT_EQ(row->imageUrl(), "https://img/p.png");
    EXPECT_FALSE(row->origSizeImage());
    // Three send returns: the two failures above plus this send.
    ASSERT_TRUE(pump([&] { return sendReturns.count() == 3; }));
    EXPECT_EQ(server.requestsTo(kPath).at(0).param("picture"), "https://img/p.png");
    EXPECT_EQ(m->state(), PrivateMessageLocal::kStateSent);
}

// A progress result (1 of 4 bytes) keeps the message Loading and posts nothing. Each final result
// then posts exactly once: a decodable file gives Loaded with a thumbnail, while a file that is
// not a picture or a failed download gives LoadFailed and none.
TEST_F(PrivateMessageSendTest, PictureDownloadOutcomes) {
    Posts loads(PrivateMessageLocal::kNotificationImageLoadReturn);
    const std::string png = ZVSandbox::tmpPath() + "ok.png";
    const std::string junk = ZVSandbox::tmpPath() + "junk.png";
    ASSERT_TRUE(pf::FileManager::writeFile(png, *pf::Image::filled({3, 3}, 1, 5, 6, 7)->pngData()));
    ASSERT_TRUE(pf::FileManager::writeFile(junk, std::string_view("not a picture")));

    const struct {
        const char* name;
        pf::Ref<ZVTaskResult> result;
        int32_t state;
    } cases[] = {
        {"decoded", ZVTaskResult::successResultWithData(pf::Value(png)), PrivateMessageLocal::kStateImageLoaded},
        {"undecodable", ZVTaskResult::successResultWithData(pf::Value(junk)),
         PrivateMessageLocal::kStateImageLoadFailed},
        {"failed", ZVTaskResult::failResultWithError(pf::Error("d", 2)), PrivateMessageLocal::kStateImageLoadFailed},
    };
    for (const auto& c : cases) {
        auto m = pf::make<PrivateMessageLocal>();
        m->setState(PrivateMessageLocal::kStateImageLoading);
        size_t before = loads.count();
        m->onDownloadPhotoResult(
            ZVTaskResult::progressResultWithData(pf::Dictionary{{"totalSize", 4}, {"receivedSize", 1}}), {});
        EXPECT_EQ(loads.count(), before) << c.name;
        EXPECT_EQ(m->state(), PrivateMessageLocal::kStateImageLoading) << c.name;
        m->onDownloadPhotoResult(c.result, {});
        ASSERT_TRUE(pump([&] { return loads.count() == before + 1; })) << c.name;
        EXPECT_EQ(m->state(), c.state) << c.name;
        EXPECT_EQ(bool(m->thumbImage()), c.state == PrivateMessageLocal::kStateImageLoaded) << c.name;
        // Re-checked after the pump, so a second post for the same result would show here.
        EXPECT_EQ(loads.count(), before + 1) << c.name;
    }
}

// A received photo is decoded on the pictures' queue, the main thread going on meanwhile, and
// kept only as large as its bubble shows it (100 x 100 points, 200 x 200 pixels at scale 2); the
// viewer reads the whole picture when it opens.
TEST_F(PrivateMessageSendTest, AReceivedPhotoIsDecodedOffTheMainThreadAtItsBubblesSize) {
    Posts loads(PrivateMessageLocal::kNotificationImageLoadReturn);
    const std::string photo = ZVSandbox::tmpPath() + "photo.jpg";
    ASSERT_TRUE(pf::FileManager::writeFile(photo, *pf::Image::filled({4096, 4096}, 1, 90, 120, 150)->jpegData(0.5f)));
    auto m = pf::make<PrivateMessageLocal>();
    m->setType(2);
    m->setState(PrivateMessageLocal::kStateImageLoading);
    // Built in place and held in an optional so gate.reset() can release the decoding queue
    // partway through.
    std::optional<pftest::DecodingGate> gate(std::in_place);
    m->onDownloadPhotoResult(ZVTaskResult::successResultWithData(pf::Value(photo)), {});
    bool mainWentOn = false;
    // Queued after the download result; it runs while decoding is held, which shows the main
    // thread is not waiting on the decode.
    pf::DispatchQueue::main().async([&] { mainWentOn = true; });
    ASSERT_TRUE(pump([&] { return mainWentOn; }));
    EXPECT_EQ(m->state(), PrivateMessageLocal::kStateImageLoading) << "waiting for the decoding queue";
    EXPECT_FALSE(m->thumbImage());
    gate.reset();
    ASSERT_TRUE(pump([&] { return loads.count() == 1; }));
    EXPECT_EQ(m->state(), PrivateMessageLocal::kStateImageLoaded);
    ASSERT_TRUE(m->thumbImage());
    // The 4096-pixel source is kept at 200 x 200, the bubble's 100 points at scale 2.
    EXPECT_EQ(m->thumbImage()->pixelWidth(), 200);
    EXPECT_EQ(m->thumbImage()->pixelHeight(), 200);
}

// downloadImageObserver starts the download itself and marks the message Loading at once; the
// observer's action fires once, the thumbnail holds the served pixels and the task is cleared.
TEST_F(PrivateMessageSendTest, PictureDownloadFromTheServer) {
    Posts loads(PrivateMessageLocal::kNotificationImageLoadReturn);
    auto png = pf::Image::filled({3, 3}, 1, 5, 6, 7)->pngData();
    server.respond("/p.png", pftest::ScriptedResponse{.body = png->toString(), .contentType = "image/png"});
    auto m = pf::make<PrivateMessageLocal>();
    m->setType(2);
    m->setImageUrl(server.url("/p.png?vlt=1"));
    int cellCalls = 0;
    auto cell = pf::make<pf::Object>();
    m->downloadImageObserver(pf::Action(cell, [&cellCalls] { ++cellCalls; }));
    EXPECT_EQ(m->state(), PrivateMessageLocal::kStateImageLoading);
    ASSERT_TRUE(pump([&] { return loads.count() == 1; }));
    EXPECT_EQ(cellCalls, 1);
    EXPECT_EQ(m->state(), PrivateMessageLocal::kStateImageLoaded);
    ASSERT_TRUE(m->thumbImage());
    EXPECT_EQ(m->thumbImage()->pixelAt(1, 1), (pf::Image::Pixel{5, 6, 7, 255}));
    EXPECT_FALSE(m->imgDownTask());
    // The vlt address was reduced before the request, to the same 0x200 the scale-2 case above
    // gives.
    EXPECT_EQ(server.requestsTo("/p.png").at(0).param("resize"), "0x200");
}

// A reply of resCode 0 with no letter still marks the stored row Sent and keeps its text, receiver
// and local time. byLocalId is used because the message object is gone.
TEST_F(PrivateMessageSendTest, AConfirmationWithoutTheMessageKeepsTheStoredOne) {
    server.respond(kPath, json(R"({"resCode":0})"));
    Posts byLocalId(kLocalId);
    auto m = waiting("peer", "still here");
    m->startSending();
    m.reset();
    ASSERT_TRUE(pump([&] { return byLocalId.count() == 1; }));
    auto row = stored();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->state(), PrivateMessageLocal::kStateSent);
    EXPECT_EQ(row->text(), "still here");
    EXPECT_EQ(row->dstUserId(), "peer");
    // The local id 17000000001234 in tenths of milliseconds, cut to 1700000000123 milliseconds.
    EXPECT_EQ(row->createTimeLocal(), 1700000000123);
}

// Only a send task is parked when its message goes away; a handle of another kind adds no entry
// under the local id.
TEST_F(PrivateMessageSendTest, AnUploadIsNotParkedWhenItsMessageGoesAway) {
    auto m = waiting("peer", "");
    m->setState(PrivateMessageLocal::kStateSending);
    // A handle of another kind of task stands for the upload.
    auto other = pf::make<ZVTaskFacade>(pf::make<ZVTask>(pf::Action(), pf::Value()));
    m->setSendTask(other);
    m.reset();
    EXPECT_FALSE(ApiServices::currentRunInfo().msgSendTaskDict().has(kLocalId));
}
