// The send task against the test server: uploads in order, then the post with the returned URLs.
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "api/DataEngine.h"
#include "pf/foundation/FileManager.h"
#include "model/ImageModel.h"
#include "model/UploadDataModel.h"
#include "support/api/ApiServerFixture.h"
#include "support/base/TempDir.h"

using namespace apitest;

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Collects each multipart field except the file body named "data" as name/content pairs and sorts
// them, so a comparison does not depend on the order the fields were sent in.
Fields textParts(const pftest::RecordedRequest& r) {
    Fields out;
    for (const auto& part : r.parts)
        if (part.name != "data") out.emplace_back(part.name, part.content);
    std::sort(out.begin(), out.end());
    return out;
}

// Each test starts a send through hub and inspects the requests the server recorded. The upload
// answer is built per request from failUploads and noAddress, so a test or a case can change them
// before calling send.
class SendInfoTaskTest : public ApiServerTest {
protected:
    void SetUp() override {
        ApiServerTest::SetUp();
        server.respond("/info/upload.json", [this](const pftest::RecordedRequest& r) {
            auto type = r.part("type");
            bool fail = failUploads;
            // The returned address tells the uploads apart: a type "1" part gets "U1", anything
            // else "U3", and noAddress gives an empty one. A post field holding U1 therefore came
            // from the picture upload.
            std::string url = noAddress ? "" : type && type->content == "1" ? "U1" : "U3";
            // A failing upload answers with resCode 5 and no data object, which the tests below
            // expect to end the send as a failure.
            return pftest::ScriptedResponse{
                .body = fail ? R"({"resCode":5,"resReason":"no"})" : R"({"resCode":0,"data":{"url":")" + url + R"("}})",
                .contentType = "application/json"};
        });
        // The three post endpoints accept anything, so each outcome depends only on the uploads
        // and on what the post carries.
        for (const char* path : {"/info/postDiscuss.json", "/info/commentInfo.json", "/info/forwardInfo.json"})
            server.respond(path, json(R"({"resCode":0,"data":{}})"));
        dir = std::make_unique<pftest::TempDir>();
        // The file name has two dots, and the picture upload sends name "photo" and ext "jpg": the
        // name is cut at the first dot and the extension taken after the last. The contents "JPEG"
        // and "AMR" let a test compare the data part with the file.
        pf::FileManager::writeFile(dir->file("photo.x.jpg"), std::string_view("JPEG"));
        pf::FileManager::writeFile(dir->file("clip.amr"), std::string_view("AMR"));
    }
    pf::Ref<UploadDataModel> picture() {
        auto image = pf::make<ImageModel>();
        image->setOriginalImage(dir->file("photo.x.jpg"));
        auto model = pf::make<UploadDataModel>();
        model->setType(1);
        model->setImgModel(image);
        return model;
    }
    // Voice attachments are type 3 with a duration in seconds; 4.5 goes out as duration "4500", in
    // milliseconds, in both the upload and the post.
    pf::Ref<UploadDataModel> voice(double seconds) {
        auto model = pf::make<UploadDataModel>();
        model->setType(3);
        model->setFilePath(dir->file("clip.amr"));
        model->setDuration(seconds);
        return model;
    }
    // Runs the send and returns the requests it made, in order.
    std::vector<pftest::RecordedRequest> send(const std::function<pf::Ref<ZVTaskFacade>(pf::Action)>& start) {
        // Cleared first so the returned list holds only this send's requests; the loops below rely
        // on it between cases.
        server.clearRequests();
        // Counting from the current total lets one test run several sends, each waiting for its
        // own new result.
        int before = observer->calls;
        facade = start(pf::Action(observer, &Observer::onResult));
        // EXPECT rather than ASSERT: on a timeout the requests made so far are still returned for
        // the caller's checks.
        EXPECT_TRUE(pump([&] { return observer->calls > before; }));
        // As the send queue does once the result is in: the task leaves the running tasks.
        if (facade) facade->cancel();
        return server.requests();
    }
    DataEngine hub;
    std::unique_ptr<pftest::TempDir> dir;
    pf::Ref<ZVTaskFacade> facade;
    bool failUploads = false;
    bool noAddress = false;  // uploads are taken but answered with an empty "url"
};

}  // namespace

TEST_F(SendInfoTaskTest, DiscussionWithoutAttachmentsIsOnlyThePost) {
    auto requests = send([&](pf::Action a) { return hub.postDiscuss("hello", {}, a, {}); });
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/info/postDiscuss.json");
    EXPECT_EQ(textParts(requests[0]), (Fields{{"text", "hello"}}));
    EXPECT_TRUE(observer->results.back()->isSuccess());
}

TEST_F(SendInfoTaskTest, DiscussionWithPictureAndVoice) {
    auto requests = send([&](pf::Action a) { return hub.postDiscuss("t", {voice(4.5), picture()}, a, {}); });
    // The voice is listed before the picture, yet the picture is uploaded first, then the voice,
    // and the post carries both returned addresses plus the duration.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(textParts(requests[0]), (Fields{{"ext", "jpg"}, {"name", "photo"}, {"type", "1"}}));
    EXPECT_EQ(requests[0].part("data")->content, "JPEG");
    EXPECT_EQ(textParts(requests[1]), (Fields{{"duration", "4500"}, {"ext", "amr"}, {"name", "clip"}, {"type", "3"}}));
    EXPECT_EQ(requests[2].path, "/info/postDiscuss.json");
    EXPECT_EQ(textParts(requests[2]),
              (Fields{{"audioUrl", "U3"}, {"duration", "4500"}, {"imageUrl", "U1"}, {"text", "t"}}));
}

TEST_F(SendInfoTaskTest, PostTextsWithAttachmentTokens) {
    // Each case starts a comment or a repost; withPicture says whether one upload precedes the
    // post, and fields are the post's expected text fields. An attached picture's address goes
    // into the text as a token, at the end of plain text and before the "//@" chain of a repost
    // ("W//@x:C" becomes "W[图:U1]//@x:C"). oldText is sent only with the flag on, and an empty
    // repost text is replaced by a fixed text.
    const struct {
        const char* name;
        std::function<pf::Ref<ZVTaskFacade>(DataEngine&, pf::Action, pf::Ref<UploadDataModel>)> start;
        bool withPicture;
        const char* path;
        Fields fields;
    } cases[] = {
        {"comment with a picture, flag off",
         [](DataEngine& h, pf::Action a, auto pic) {
             return h.commentInfoWithInfoId("9", "hi", false, "old", {pic}, a, {});
         },
         true,
         "/info/commentInfo.json",
         {{"flag", "false"}, {"infoId", "9"}, {"text", "hi[图:U1]"}}},
        {"comment answering, flag on",
         [](DataEngine& h, pf::Action a, auto) { return h.commentInfoWithInfoId("9", "hi", true, "old", {}, a, {}); },
         false,
         "/info/commentInfo.json",
         {{"flag", "true"}, {"infoId", "9"}, {"oldText", "old"}, {"text", "hi"}}},
        {"repost with a chain",
         [](DataEngine& h, pf::Action a, auto pic) {
             return h.forwardInfoWithInfoId("9", "W//@x:C", true, {pic}, a, {});
         },
         true,
         "/info/forwardInfo.json",
         {{"flag", "true"}, {"infoId", "9"}, {"text", "W[图:U1]//@x:C"}}},
        {"empty repost",
         [](DataEngine& h, pf::Action a, auto) { return h.forwardInfoWithInfoId("9", "", false, {}, a, {}); },
         false,
         "/info/forwardInfo.json",
         {{"flag", "false"}, {"infoId", "9"}, {"text", "转发"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // picture() is built for every case; the cases without withPicture ignore it.
        auto requests = send([&](pf::Action a) { return c.start(hub, a, picture()); });
        ASSERT_EQ(requests.size(), c.withPicture ? 2u : 1u);
        EXPECT_EQ(requests.back().path, c.path);
        EXPECT_EQ(textParts(requests.back()), c.fields);
    }
}

TEST_F(SendInfoTaskTest, OnlyTheFirstPictureIsUploaded) {
    // Two pictures give one upload and then the post: the second picture is not uploaded.
    auto requests = send([&](pf::Action a) { return hub.postDiscuss("t", {picture(), picture()}, a, {}); });
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].path, "/info/postDiscuss.json");
}

TEST_F(SendInfoTaskTest, FailedUploadEndsThePostWithoutAnError) {
    failUploads = true;
    auto requests = send([&](pf::Action a) { return hub.postDiscuss("t", {picture()}, a, {}); });
    // server.requestCount() is read after settle() too, so a post that went out after the result
    // would still be counted.
    settle();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(server.requestCount(), 1u);
    ASSERT_EQ(observer->results.size(), 1u);
    // The result is a failure that carries no error object.
    EXPECT_TRUE(observer->results[0]->isFail());
    EXPECT_FALSE(observer->results[0]->error());
}

TEST_F(SendInfoTaskTest, NoUploadableAttachmentIsAFailure) {
    auto missing = pf::make<UploadDataModel>();
    missing->setType(3);
    missing->setFilePath(dir->file("absent.amr"));
    // The clip file does not exist, so nothing can be uploaded and the send fails without a single
    // request.
    send([&](pf::Action a) { return hub.postDiscuss("t", {missing}, a, {}); });
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(observer->results.back()->isFail());
}

TEST_F(SendInfoTaskTest, AnAttachmentThatCannotGoUpFailsThePost) {
    // Builds an attachment of the given type whose file does not exist: type 2 gets a video name,
    // any other type a clip name.
    auto missing = [&](int32_t type) {
        auto model = pf::make<UploadDataModel>();
        model->setType(type);
        model->setFilePath(dir->file(type == 2 ? "absent.mp4" : "absent.amr"));
        return model;
    };
    // A picture whose original image file is absent, so it cannot be prepared for upload.
    auto unpreparablePicture = [&] {
        auto model = picture();
        model->imgModel()->setOriginalImage(dir->file("absent.jpg"));
        return model;
    };
    // uploads is how many upload requests reach the server before the send gives up. An
    // unpreparable picture stops it before any upload, even the clip's; an unreadable clip or
    // video still lets the picture go up, whatever its place in the list; an empty address after
    // the picture's upload stops it before the voice. No case sends the post.
    const struct {
        const char* name;
        std::function<std::vector<pf::Ref<UploadDataModel>>()> attachments;
        bool answeredWithoutAddress;
        size_t uploads;
    } cases[] = {
        {"unpreparable picture with a clip",
         [&] {
             return std::vector{unpreparablePicture(), voice(2)};
         },
         false, 0},
        {"unreadable clip with a picture",
         [&] {
             return std::vector{missing(3), picture()};
         },
         false, 1},
        {"unreadable video with a picture",
         [&] {
             return std::vector{picture(), missing(2)};
         },
         false, 1},
        {"an upload answer without an address",
         [&] {
             return std::vector{picture(), voice(2)};
         },
         true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before each send, as the upload answer reads it per request.
        noAddress = c.answeredWithoutAddress;
        // Cleared so each case sees exactly its own single result.
        observer->results.clear();
        auto requests = send([&](pf::Action a) { return hub.postDiscuss("t", c.attachments(), a, {}); });
        settle();
        EXPECT_EQ(server.requestCount(), c.uploads);
        for (const auto& r : server.requests()) EXPECT_EQ(r.path, "/info/upload.json") << "no post goes out";
        ASSERT_EQ(observer->results.size(), 1u);
        EXPECT_TRUE(observer->results[0]->isFail());
    }
}
