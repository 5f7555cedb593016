// The portal's statistics receiver: an upload is checked, deciphered, inflated and kept record by
// record; bad headers or bodies get a code other than 200; faults change only the answer; the
// campaign activation is read too. Bodies are built here on zlib and OpenSSL, apart from both the
// portal and the client's statistics library.
#include <zlib.h>

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include "PortalTestClient.h"
#include "pf/foundation/Json.h"
#include "support/portal/RunningPortal.h"

namespace pftest {
namespace {

// The Hashed-APPKEY header of a valid upload is the lower-case SHA-1 hex of this key.
const std::string kAppKey = "QF-4B35-0D1E9A7C2F60";  // the portal's default app
const std::string kUploadKey = "K5qf!Upl0ad#2014";
const std::string kActivationKey = "K5qf!Act1vate#14";

// A deflate stream with the gzip wrapper (window bits 31) or the zlib one (15).
std::string compress(const std::string& text, int windowBits) {
    // deflateBound gives an upper limit on the output for the whole input, so a single deflate
    // with Z_FINISH can finish the stream. total_out then trims the buffer to the bytes actually
    // written.
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, uLong(text.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Window bits 31 give the gzip wrapper that the receiver expects; the "zlib wrapper" case uses 15.
std::string gzip(const std::string& text) { return compress(text, 31); }

std::string aes(const std::string& plain, const std::string& key) {
    // EVP pads by default, so the cipher text is the input rounded up to the next whole 16-byte
    // block, with a full extra block when the input is already aligned: 30 bytes give 32, 32 give
    // 48. Hence the extra 16 bytes of room. Only the first 16 bytes of the key are used.
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, reinterpret_cast<const unsigned char*>(key.data()), nullptr);
    std::string out(plain.size() + 16, '\0');
    int n = 0, f = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    EVP_EncryptUpdate(ctx, o, &n, reinterpret_cast<const unsigned char*>(plain.data()), int(plain.size()));
    EVP_EncryptFinal_ex(ctx, o + n, &f);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(size_t(n + f));
    return out;
}

// The digest comes out as lower-case hex, 40 characters for SHA-1's 20 bytes. The case matters,
// because the upper-case form is refused below.
std::string sha1Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(text.data(), text.size(), digest, &n, EVP_sha1(), nullptr);
    std::string out;
    for (unsigned int i = 0; i < n; ++i) {
        out += "0123456789abcdef"[digest[i] >> 4];
        out += "0123456789abcdef"[digest[i] & 15];
    }
    return out;
}

std::string base64(const std::string& bytes) {
    // There are four characters per started group of three bytes, plus one for the NUL that
    // EVP_EncodeBlock writes. For example, 10 bytes need 16 + 1; the resize then drops the NUL.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.resize(size_t(n));
    return out;
}

// Three newline-ended lines (header, session, event). The null carrier, the non-ASCII event id and
// the escaped quotes and newline in subLabel check that records are kept exactly. The final
// newline is what the "last line open" case removes.
const std::string kBatch =
    "{\"dataType\":\"h\",\"uploadNum\":1,\"appKey\":\"" + kAppKey +
    "\",\"deviceCarrier\":null}\n"
    "{\"dataType\":\"s\",\"sessionUuid\":\"U-1\",\"sessionNum\":1}\n"
    "{\"dataType\":\"e\",\"eventId\":\"赞新闻\",\"attributes\":{\"subLabel\":\"a \\\"b\\\"\\n\"}}\n";

// The defaults form an upload that the receiver accepts; each bad case changes exactly one of
// these fields.
struct Upload {
    std::string contentType = "application/x-gzip";
    std::string contentEncoding = "gzip";
    std::string sdkVersion = "1.4";
    std::string uploadTime = "1400000000";
    std::string hashedAppKey = sha1Hex(kAppKey);
    // The body is compressed first and enciphered second, so the receiver must decipher before it
    // can inflate.
    std::string body = aes(gzip(kBatch), kUploadKey);
};

PortalReply post(portal::Portal& portal, const Upload& u) {
    PortalTestClient::Headers headers = {
        {"x-upload-time", u.uploadTime}, {"SDK-Ver", u.sdkVersion}, {"Hashed-APPKEY", u.hashedAppKey}};
    // An empty encoding leaves the header out entirely, which is how the "no content encoding"
    // case is sent.
    if (!u.contentEncoding.empty()) headers.emplace_back("Content-Encoding", u.contentEncoding);
    // Sent without the cookie jar; the receiver needs only these headers.
    return PortalTestClient::send("POST", portal.receiverUrl(), headers, u.body, u.contentType);
}

class PortalStatistics : public ::testing::Test {
protected:
    RunningPortal portal;
    PortalTestClient client{portal.get()};
};

TEST_F(PortalStatistics, UploadIsKeptRecordByRecordAndConfirmed) {
    EXPECT_EQ(portal->receiverUrl(), portal->origin() + "/receiver");
    auto reply = post(portal.get(), Upload());
    ASSERT_EQ(reply.status, 200) << reply.body;
    // The confirmation's code must be an integer. The fault test shows that a string "200" is a
    // distinct answer.
    EXPECT_EQ(reply.json["code"].type(), pf::Value::Type::Integer);
    EXPECT_EQ(reply.json["code"].intValue(), 200);

    auto uploads = portal->statUploads();
    ASSERT_EQ(uploads.size(), 1u);
    const auto& u = uploads[0];
    EXPECT_EQ(u.kind, "upload");
    EXPECT_EQ(u.method, "POST");
    EXPECT_EQ(u.target, "/receiver");
    EXPECT_EQ(u.header("content-encoding"), "gzip");  // shown under its own name, though moved aside
    EXPECT_EQ(u.header("Hashed-APPKEY"), sha1Hex(kAppKey));
    // bodyLength counts the bytes as sent, i.e. the enciphered body, not the inflated text.
    EXPECT_EQ(u.bodyLength, int64_t(Upload().body.size()));
    EXPECT_TRUE(u.error.empty()) << u.error;
    EXPECT_TRUE(u.accepted());
    ASSERT_EQ(u.records.size(), 3u);
    EXPECT_EQ(u.records[0]["uploadNum"].intValue(), 1);
    // A JSON null is kept as a present member rather than dropped.
    EXPECT_TRUE(u.records[0].has("deviceCarrier") && u.records[0]["deviceCarrier"].isNull());
    EXPECT_EQ(u.records[1]["sessionUuid"].stringValue(), "U-1");
    EXPECT_EQ(u.records[2]["eventId"].stringValue(), "赞新闻");
    EXPECT_EQ(u.records[2]["attributes"]["subLabel"].stringValue(), "a \"b\"\n");
    // statRecords gathers the records of accepted uploads across all uploads.
    EXPECT_EQ(portal->statRecords().size(), 3u);

    // The same through the control endpoint.
    auto listed = client.sendControl("GET", "/control/stat/uploads");
    ASSERT_EQ(listed.status, 200);
    ASSERT_EQ(listed.json.asArray() ? listed.json.asArray()->size() : 0u, 1u);
    EXPECT_EQ(listed.json[0]["records"][2]["eventId"].stringValue(), "赞新闻");
    EXPECT_TRUE(listed.json[0]["accepted"].boolValue());
    // DELETE on the control path empties the upload log.
    EXPECT_EQ(client.sendControl("DELETE", "/control/stat/uploads").status, 200);
    EXPECT_TRUE(portal->statUploads().empty());
}

TEST_F(PortalStatistics, BadUploadsGetAnotherCodeAndStoreNothing) {
    // Copies the default valid upload and applies the one change given.
    auto with = [](auto change) {
        Upload u;
        change(u);
        return u;
    };
    // Enciphers with the right key, so the refusal comes from the layers under the cipher.
    auto body = [](const std::string& plain) {
        Upload u;
        u.body = aes(plain, kUploadKey);
        return u;
    };
    // The same digest in upper-case hex is refused, so the hash is compared as lower-case hex
    // text.
    std::string upperHash = sha1Hex(kAppKey);
    for (auto& c : upperHash) c = char(toupper(c));
    const struct {
        const char* what;
        Upload upload;
        int code;
    } cases[] = {
        {"content type", with([](Upload& u) { u.contentType = "application/octet-stream"; }), 400},
        {"no content encoding", with([](Upload& u) { u.contentEncoding = ""; }), 400},
        {"other content encoding", with([](Upload& u) { u.contentEncoding = "identity"; }), 400},
        {"sdk version", with([](Upload& u) { u.sdkVersion = "1.3"; }), 400},
        {"upload time", with([](Upload& u) { u.uploadTime = "soon"; }), 400},
        {"upper-case hash", with([&](Upload& u) { u.hashedAppKey = upperHash; }), 400},
        {"another app", with([](Upload& u) { u.hashedAppKey = sha1Hex("QF-0000-000000000001"); }), 403},
        {"wrong key", with([](Upload& u) { u.body = aes(gzip(kBatch), "0123456789abcdef"); }), 400},
        {"not enciphered", with([](Upload& u) { u.body = gzip(kBatch); }), 400},
        {"not compressed", body(kBatch), 400},
        {"zlib wrapper", body(compress(kBatch, 15)), 400},
        {"gzip and more", body(gzip(kBatch) + "x"), 400},
        {"last line open", body(gzip(kBatch.substr(0, kBatch.size() - 1))), 400},
        {"line not JSON", body(gzip(kBatch + "{\"dataType\":\n")), 400},
        {"line not an object", body(gzip("[1]\n")), 400},
        {"empty text", body(gzip("")), 400},
    };
    // Each case must carry a matching code in the body as well as the status, together with a
    // non-empty message. 403 is used only when a well-formed hash names another app.
    for (const auto& c : cases) {
        auto reply = post(portal.get(), c.upload);
        EXPECT_EQ(reply.status, c.code) << c.what << " " << reply.body;
        EXPECT_EQ(reply.json["code"].intValue(), c.code) << c.what;
        EXPECT_FALSE(reply.json["msg"].stringValue().empty()) << c.what;
    }
    auto uploads = portal->statUploads();
    // Refused uploads are still logged, one per case, each with an error and none accepted.
    ASSERT_EQ(uploads.size(), std::size(cases));
    for (const auto& u : uploads) {
        EXPECT_FALSE(u.accepted());
        EXPECT_FALSE(u.error.empty());
    }
    EXPECT_TRUE(portal->statRecords().empty());
}

TEST_F(PortalStatistics, AppKeyCanBeChanged) {
    // With the key changed, the default upload's hash no longer matches and is answered 403.
    portal->setStatAppKey("QF-0000-000000000001");
    EXPECT_EQ(post(portal.get(), Upload()).status, 403);
    Upload other;
    other.hashedAppKey = sha1Hex("QF-0000-000000000001");
    EXPECT_EQ(post(portal.get(), other).status, 200);
    // The control endpoint changes the same setting, here back to the default key.
    ASSERT_EQ(client.sendControl("POST", "/control/settings", R"({"statAppKey":")" + kAppKey + "\"}").status, 200);
    EXPECT_EQ(post(portal.get(), Upload()).status, 200);
}

// A fault changes the answer; the upload is read and kept all the same, so a test sees what the
// client will send again. Faults for every API path leave the receiver alone.
TEST_F(PortalStatistics, FaultsChangeOnlyTheAnswer) {
    // The four /receiver faults are used one per upload in the order added. The "*" fault is never
    // used by the receiver.
    portal::Fault everything;
    everything.path = "*";
    everything.httpStatus = 503;
    portal->addFault(everything);
    portal::Fault f500;
    f500.path = "/receiver";
    f500.httpStatus = 500;
    portal->addFault(f500);
    portal::Fault stringCode;
    stringCode.path = "/receiver";
    stringCode.data = pf::Json::parse(R"({"code":"200"})").value();
    portal->addFault(stringCode);
    portal::Fault code;
    code.path = "/receiver";
    code.resCode = 201;
    portal->addFault(code);
    portal::Fault malformed;
    malformed.path = "/receiver";
    malformed.malformed = true;
    portal->addFault(malformed);

    // Trace: 1st upload gets 500, 2nd gets the string code, 3rd gets resCode 201, 4th gets a body
    // that is not JSON, 5th gets the normal integer 200.
    EXPECT_EQ(post(portal.get(), Upload()).status, 500);
    auto second = post(portal.get(), Upload());
    EXPECT_EQ(second.status, 200);
    EXPECT_EQ(second.body, R"({"code":"200"})");
    EXPECT_EQ(post(portal.get(), Upload()).body, R"({"code":201})");
    auto fourth = post(portal.get(), Upload());
    EXPECT_EQ(fourth.status, 200);
    EXPECT_FALSE(fourth.isJson);
    EXPECT_EQ(post(portal.get(), Upload()).body, R"({"code":200})");
    EXPECT_EQ(portal->pendingFaultCount(), 1u);  // the "*" fault is still waiting for an API call

    auto uploads = portal->statUploads();
    ASSERT_EQ(uploads.size(), 5u);
    // Each faulted upload is still read fully (three records) and names its fault, but counts as
    // not accepted.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(uploads[i].accepted()) << i;
        EXPECT_FALSE(uploads[i].fault.empty()) << i;
        EXPECT_EQ(uploads[i].records.size(), 3u) << i;
    }
    EXPECT_TRUE(uploads[4].accepted());
    EXPECT_EQ(portal->statRecords().size(), 3u);  // only the confirmed upload's records
}

TEST_F(PortalStatistics, CampaignActivationIsRead) {
    // An activation is a single JSON line, enciphered with its own key and then base64-encoded
    // into the query.
    std::string record = "{\"appKey\":\"" + kAppKey + "\",\"appChannel\":\"cc_test\"}\n";
    std::string data = base64(aes(record, kActivationKey));
    // '/' and '+' are percent-encoded so the query parser cannot read '+' as a space. p skips the
    // inserted text, so a replacement is never matched again.
    for (auto [from, to] : {std::pair<std::string, std::string>{"/", "%2F"}, {"+", "%2B"}})
        for (size_t p = 0; (p = data.find(from, p)) != std::string::npos; p += to.size()) data.replace(p, 1, to);
    auto reply = PortalTestClient::send("GET", portal->receiverUrl() + "/?action=activate&data=" + data);
    EXPECT_EQ(reply.status, 200) << reply.body;
    auto bad = PortalTestClient::send(
        "GET", portal->receiverUrl() + "/?action=activate&data=" + base64(aes(record, kUploadKey)));
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(PortalTestClient::send("GET", portal->receiverUrl() + "/?action=other").status, 400);

    auto uploads = portal->statUploads();
    // All three GETs are logged, including both refusals, in the order they were sent.
    ASSERT_EQ(uploads.size(), 3u);
    EXPECT_EQ(uploads[0].kind, "activate");
    EXPECT_EQ(uploads[0].method, "GET");
    ASSERT_EQ(uploads[0].records.size(), 1u);
    EXPECT_EQ(uploads[0].records[0]["appChannel"].stringValue(), "cc_test");
    EXPECT_TRUE(uploads[0].accepted());
    EXPECT_FALSE(uploads[1].accepted());
    EXPECT_TRUE(portal->statRecords().empty());  // activations are not upload records
}

}  // namespace
}  // namespace pftest
