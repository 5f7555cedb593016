// The upload from the tracker's queue to the local portal's statistics receiver over verified
// HTTPS: headers, the enciphered gzip body decoded line by line by the portal, deletion only on
// {"code":200}, failed batches sent again in order, one request at a time, the Wi-Fi-only switch.
#include "TrackerFixture.h"

#include <zlib.h>

#include "Quantaflow/DA_Base64.h"
#include "Quantaflow/DA_NSCEncryption.h"
#include "pf/foundation/Crypto.h"
#include "pf/runtime/Reachability.h"
#include "portal/PortalCipher.h"
#include "portal/StatisticsReceiver.h"
#include "support/base/NetworkStatus.h"
#include "support/net/TrustedCa.h"
#include "support/portal/RunningPortal.h"

namespace {

// The tracker fixture plus a running portal, whose statistics receiver the tracker uploads to.
class UploadTest : public qftest::TrackerTest {
protected:
    pftest::RunningPortal portal;  // its CA is the extra trusted one

    // The base SetUp runs first, so the tracker exists and its refusing address is set before
    // being re-pointed at the portal.
    void SetUp() override {
        qftest::TrackerTest::SetUp();
        // RequestHeadersAndBody sets another key here when it starts under another app key.
        portal->setStatAppKey("QF-0000-000000000001");  // the fixture's app
        receiver.pointServiceAt("QuantaflowReceiverURL", portal->receiverUrl());
    }

    // The count covers every request the portal recorded, activation requests included.
    size_t requestCount() { return portal->statUploads().size(); }

    // Returns the records the portal decoded from one request. A missing index or a decode error
    // fails the test, and a missing index yields an empty list.
    std::vector<pf::Value> decoded(size_t index) {
        auto uploads = portal->statUploads();
        if (index >= uploads.size()) {
            ADD_FAILURE() << "no request " << index;
            return {};
        }
        EXPECT_EQ(uploads[index].error, "") << "body " << index << " does not decode";
        return uploads[index].records;
    }

    // dataType (or event id) of each decoded record of one request.
    std::vector<std::string> shape(size_t index) {
        std::vector<std::string> out;
        for (const auto& r : decoded(index)) {
            std::string type = r["dataType"].stringValue();
            out.push_back(type == "e"   ? r["eventId"].stringValue()
                          : type == "h" ? "h" + r["uploadNum"].stringValue()
                                        : type);
        }
        return out;
    }
};

}  // namespace

TEST_F(UploadTest, RequestHeadersAndBody) {
    portal->setStatAppKey("QF-4B35-0D1E9A7C2F60");
    start("QF-4B35-0D1E9A7C2F60");
    tracker->trackEvent(std::string("tap"));
    // The wait ends after the whole upload, including the reply, has been handled.
    tracker->upload();
    tracker->waitUntilIdle();
    ASSERT_EQ(requestCount(), 1u);
    auto request = portal->statUploads()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/receiver");
    EXPECT_EQ(request.header("Content-Type"), "application/x-gzip");
    EXPECT_EQ(request.header("Content-Encoding"), "gzip");
    // Content-Length must equal the body length the portal measured.
    EXPECT_EQ(request.header("Content-Length"), std::to_string(request.bodyLength));
    EXPECT_EQ(request.header("SDK-Ver"), "1.4");
    // x-upload-time is the manual clock in whole seconds.
    EXPECT_EQ(request.header("x-upload-time"), "1400000000");
    std::string hashed = request.header("Hashed-APPKEY");
    // Hashed-APPKEY is the lowercase hexadecimal SHA-1 of the app key, which is 40 characters.
    EXPECT_EQ(hashed, pf::Crypto::sha1Hex(std::string("QF-4B35-0D1E9A7C2F60")));
    EXPECT_EQ(hashed.size(), 40u);
    EXPECT_EQ(hashed.find_first_not_of("0123456789abcdef"), std::string::npos);
    // The body is AES ciphertext, so its length is a whole number of 16-byte blocks.
    EXPECT_EQ(request.bodyLength % 16, 0);

    // The plain text is one record a line, each ended by a line feed (the portal refuses anything
    // else): the batch header, then its records.
    EXPECT_TRUE(request.accepted()) << request.error;
    auto records = decoded(0);
    ASSERT_EQ(records.size(), 3u);
    const pf::Value& h = records[0];
    EXPECT_EQ(h["dataType"].stringValue(), "h");
    // The first batch of a fresh queue gets upload number 1.
    EXPECT_EQ(h["uploadNum"].intValue(), 1);
    EXPECT_EQ(h["uploadTime"].intValue(), 1400000000);
    EXPECT_EQ(h["appKey"].stringValue(), "QF-4B35-0D1E9A7C2F60");
    EXPECT_EQ(h["appVersion"].stringValue(), "4.2.0");
    EXPECT_EQ(h["appChannel"].stringValue(), "cc_test");
    EXPECT_EQ(h["sdkVersion"].stringValue(), "1.4");
    EXPECT_EQ(h["deviceUdid"].stringValue().size(), 40u);
    EXPECT_EQ(h["deviceOs"].stringValue(), "iOS");
    EXPECT_EQ(h["deviceResolution"].stringValue(), "640x1136");
    // An absent carrier is still present in the header, as null.
    EXPECT_TRUE(h.has("deviceCarrier") && h["deviceCarrier"].isNull());
    EXPECT_FALSE(h.has("customUDID"));
    EXPECT_EQ(records[1]["dataType"].stringValue(), "s");
    EXPECT_EQ(records[2]["eventId"].stringValue(), "tap");

    // Delivered: every batched record and header is gone.
    EXPECT_EQ(tracker->database()->metricsCount(), 0);
    EXPECT_EQ(tracker->database()->eventCount(), 0);
}

// The three scripted answers are used in order, one per request. Only the third one confirms, and
// it deletes every batch it carried.
TEST_F(UploadTest, FailedBatchesGoAgainInOrderWithTheNextNewRecord) {
    start();
    answerNextUpload(portal.get(), 500, "oops");
    answerNextUpload(portal.get(), 200, R"({"code":"200"})");  // a string is not the number 200
    answerNextUpload(portal.get(), 200, R"({"code":200,"msg":"ok"})");
    tracker->upload();
    tracker->waitUntilIdle();
    tracker->upload();  // no new record: nothing to send
    tracker->waitUntilIdle();
    EXPECT_EQ(requestCount(), 1u);

    // The new record makes a second batch, and the unconfirmed first batch is sent again ahead of
    // it.
    tracker->trackEvent(std::string("one"));
    tracker->upload();
    tracker->waitUntilIdle();
    tracker->trackEvent(std::string("two"));
    tracker->upload();
    tracker->waitUntilIdle();

    ASSERT_EQ(requestCount(), 3u);
    // Each request repeats every unconfirmed batch, oldest first, each with its own header and a
    // rising upload number.
    EXPECT_EQ((std::vector<std::string>{"h1", "s"}), shape(0));
    EXPECT_EQ((std::vector<std::string>{"h1", "s", "h2", "one"}), shape(1));
    EXPECT_EQ((std::vector<std::string>{"h1", "s", "h2", "one", "h3", "two"}), shape(2));
    EXPECT_EQ(tracker->database()->metricsCount(), 0);
    EXPECT_EQ(tracker->database()->eventCount(), 0);
}

// The status must be 200 and the body an object whose code is the number 200. Each case below
// fails one of these rules and must keep its batch.
TEST_F(UploadTest, RepliesThatAreNotAConfirmationKeepTheBatch) {
    const struct {
        int status;
        const char* body;
    } cases[] = {
        {500, R"({"code":200})"}, {200, R"({"code":"200"})"}, {200, "not json"}, {200, R"({"status":200})"},
        {200, "[200]"},           {201, R"({"code":200})"},
    };
    start();
    for (const auto& c : cases) {
        answerNextUpload(portal.get(), c.status, c.body);
        tracker->trackEvent(std::string("e"));
        tracker->upload();
        tracker->waitUntilIdle();
        // Each refusal leaves the batch stored and the tracker no longer uploading.
        EXPECT_GT(tracker->database()->metricsCount(), 0) << c.status << " " << c.body;
        EXPECT_FALSE(tracker->isUploading());
    }
    // One batch per case piles up: six in all.
    EXPECT_EQ(tracker->database()->metricsCount(), int32_t(std::size(cases)));
    // Every scripted answer was used, so each case really sent a request.
    EXPECT_EQ(portal->pendingFaultCount(), 0u);
    // The portal decoded every body, so the batches were kept only because of the replies.
    for (const auto& upload : portal->statUploads()) EXPECT_EQ(upload.error, "");  // good uploads, all of them
}

// The upload is queued before the event, so its batch is prepared without the "late" record.
TEST_F(UploadTest, ConfirmationKeepsRecordsMadeAfterThePreparation) {
    start();
    auto db = tracker->database();
    // A record saved while the request runs has no batch yet and stays for the next upload.
    tracker->upload();
    tracker->trackEvent(std::string("late"));
    tracker->waitUntilIdle();
    EXPECT_EQ(requestCount(), 1u);
    // The request holds only the header and the session open.
    EXPECT_EQ((std::vector<std::string>{"h1", "s"}), shape(0));
    EXPECT_EQ(db->metricsCount(), 0);
    // The confirmation deleted the batch but left the later record, which has no batch yet.
    EXPECT_EQ(kinds(), std::vector<std::string>{"late"});
}

// Two uploads queued back to back send a single request.
TEST_F(UploadTest, TwoUploadsInARowSendOneRequest) {
    start();
    tracker->upload();
    tracker->upload();
    tracker->waitUntilIdle();
    EXPECT_EQ(requestCount(), 1u);
}

// With the Wi-Fi-only switch on and only a cellular link, upload prepares no batch and sends
// nothing.
TEST_F(UploadTest, WifiOnlyUploadWaitsForWifi) {
    start("QF-0000-000000000001", false, true);
    // NetworkStatus sets the reachability the tracker sees for as long as it lives.
    pftest::NetworkStatus network(pf::Reachability::ReachableViaWWAN);
    tracker->upload();
    tracker->waitUntilIdle();
    EXPECT_EQ(requestCount(), 0u);
    EXPECT_EQ(tracker->database()->metricsCount(), 0);
    int32_t next = 0;
    // The probe runs on the tracker's queue and returns 1, so the refused upload took no upload
    // number.
    tracker->dispatchQueue().sync([&] { tracker->database()->incrementUploadNumberByOneAsNewUploadNumber(&next); });
    EXPECT_EQ(next, 1);  // the counter did not move

    // Once Wi-Fi is reachable, the next upload sends its request.
    network.set(pf::Reachability::ReachableViaWiFi);
    tracker->upload();
    tracker->waitUntilIdle();
    EXPECT_EQ(requestCount(), 1u);
}

TEST_F(UploadTest, UntrustedReceiverIsNotSentAnything) {
    // For this scope only system CAs are trusted, so verifying the portal's certificate fails.
    const pftest::TrustedCa systemOnly("");  // the receiver's CA is not trusted now
    start();
    tracker->upload();
    tracker->waitUntilIdle();
    EXPECT_EQ(requestCount(), 0u);
    // No request reached the portal, and the prepared batch is still stored.
    EXPECT_EQ(tracker->database()->metricsCount(), 1);
}

TEST_F(UploadTest, GzipStreamIsStandard) {
    std::string text;
    // 3000 short records give a multi-line text of several kilobytes to compress.
    for (int i = 0; i < 3000; ++i) text += "{\"dataType\":\"e\",\"n\":" + std::to_string(i) + "}\n";
    auto gz = DATracker::gzipDeflateData(pf::Data::fromString(text));
    ASSERT_TRUE(gz);
    ASSERT_GT(gz->size(), 10u);
    // These two bytes are the gzip magic number that starts every gzip stream.
    EXPECT_EQ(gz->bytes()[0], 0x1f);
    EXPECT_EQ(gz->bytes()[1], 0x8b);
    auto cipher = DA_NSCEncryption::encryptAES128Data(*gz, pf::Data::fromString(DAConfiguration::uploadKey()));
    ASSERT_TRUE(cipher);
    // Read back with the portal's own AES and zlib.
    std::string uploadKey = DAConfiguration::uploadKey();
    // The portal's own AES-ECB decryption and gunzip must return the original text, so both sides
    // agree on the format.
    auto plain = portal::PortalCipher::aesEcbDecrypt({uploadKey.begin(), uploadKey.end()},
                                                     {cipher->bytes(), cipher->bytes() + cipher->size()});
    ASSERT_TRUE(plain);
    EXPECT_EQ(portal::StatisticsReceiver::gunzip(*plain), text);
    // Empty input gives empty output, with no gzip header.
    EXPECT_EQ(DATracker::gzipDeflateData(pf::Data()), pf::Data());
    // A 5-byte key is refused.
    EXPECT_FALSE(DA_NSCEncryption::encryptAES128Data(*gz, pf::Data::fromString("short")));
}

// enableCampaign sends one activation GET, aimed here at the same portal. After the database
// records the activation, a second call sends nothing.
TEST_F(UploadTest, CampaignActivationOnce) {
    start();
    const auto activation = pftest::pointServiceAt("QuantaflowActivationURL", portal->receiverUrl());
    tracker->enableCampaign();
    tracker->waitUntilIdle();
    tracker->enableCampaign();  // activated: nothing more is sent
    tracker->waitUntilIdle();
    auto uploads = portal->statUploads();
    ASSERT_EQ(uploads.size(), 1u);
    auto request = uploads[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.kind, "activate");
    EXPECT_TRUE(request.accepted()) << request.error;
    // The enciphered record is in the data query parameter.
    const std::string prefix = "/receiver/?action=activate&data=";
    ASSERT_EQ(request.target.rfind(prefix, 0), 0u) << request.target;
    std::string data = request.target.substr(prefix.size());
    // The Base64 characters '/' and '+' must arrive percent-encoded.
    EXPECT_EQ(data.find_first_of("/+"), std::string::npos);
    // Only the %2F and %2B escapes are undone before Base64 decoding.
    for (auto [from, to] : {std::pair<std::string, std::string>{"%2F", "/"}, {"%2B", "+"}})
        for (size_t p; (p = data.find(from)) != std::string::npos;) data.replace(p, 3, to);
    auto cipher = DA_Base64::dataWithBase64EncodedString(data);
    ASSERT_TRUE(cipher);
    // Activation data uses the activation key, not the upload key.
    auto plain = DA_NSCEncryption::decryptAES128Data(*cipher, pf::Data::fromString(DAConfiguration::activationKey()));
    ASSERT_TRUE(plain);
    // The deciphered record also ends with a line feed, which is cut off before parsing.
    auto record = pf::Json::parse(plain->view().substr(0, plain->size() - 1));
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["appKey"].stringValue(), "QF-0000-000000000001");
    EXPECT_EQ((*record)["appChannel"].stringValue(), "cc_test");
    EXPECT_TRUE(tracker->database()->hasAppActivated());
}

TEST(DA_Base64, EncodingAndWrapping) {
    // Empty data gives no string rather than an empty one.
    EXPECT_FALSE(DA_Base64::base64EncodedString(pf::Data()));
    EXPECT_EQ(DA_Base64::base64EncodedString(pf::Data::fromString("foobar")), "Zm9vYmFy");
    EXPECT_EQ(DA_Base64::base64EncodedString(pf::Data::fromString("fo")), "Zm8=");
    // A width of 7 gives lines of 4 characters, the largest multiple of 4 that fits, separated by
    // CRLF.
    EXPECT_EQ(DA_Base64::base64EncodedString(pf::Data::fromString("foobarfoobar"), 7), "Zm9v\r\nYmFy\r\nZm9v\r\nYmFy");
    // CR, LF and other characters outside the alphabet are skipped while decoding.
    EXPECT_EQ(DA_Base64::dataWithBase64EncodedString("Zm9v\r\nYm!Fy")->toString(), "foobar");
    // Input with no Base64 characters gives no data.
    EXPECT_FALSE(DA_Base64::dataWithBase64EncodedString("!!!"));
    EXPECT_EQ(DA_NSCEncryption::toHexString(pf::Data::fromString("\x01\xab")), "01ab");
    EXPECT_EQ(DA_NSCEncryption::getIntValueFormChar('F'), 15);
    // A character that is not a hexadecimal digit gives 0.
    EXPECT_EQ(DA_NSCEncryption::getIntValueFormChar('g'), 0);
    EXPECT_EQ(DA_NSCEncryption::generateAES128Key().size(), 16u);
}
