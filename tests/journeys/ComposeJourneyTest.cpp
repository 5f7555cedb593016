// Writing as a signed-in user: from the own home page's first post, its #topic# opens the topic's
// page, whose bar opens the write screen with the topic typed in. A post with a photo from the
// album passed through the lomo filter and a voice clip recorded on the silent input goes through
// the send queue (its status-bar tips as they show) and lands on top of the topic's list and in
// the portal. A second text is kept as a draft on leaving; after a restart the drafts tab of the
// home page reopens it, it is sent, shows on top of the own posts and in the portal, and the
// drafts box is empty.
#include <gtest/gtest.h>

#include "compose/screens/JVPhotoFilterController.h"
#include "compose/screens/JVWriteViewController.h"
#include "journeys/support/Journey.h"
#include "journeys/support/Steps.h"
#include "media/AQRecorder.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Json.h"
#include "pf/foundation/Text.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/Image.h"
#include "pf/ui/PhotoAlbum.h"
#include "ui/RichAttributedLabel.h"

namespace {

constexpr const char* kPost = "周末一起练新卡组";
constexpr const char* kDraft = "周六晚上八点见";

// A photo on the device: a sunset drawn into the album folder the picker lists.
void putPhotoInAlbum() {
    auto ctx = pf::GraphicsContext::imageContext({480, 360}, 1);
    ctx->drawLinearGradient({pf::Color::rgb(250, 170, 60), pf::Color::rgb(120, 60, 160)}, {}, {0, 0}, {0, 360});
    ctx->setFillColor(pf::Color::rgb(255, 230, 120));
    ctx->fillEllipse({180, 150, 120, 120});
    ctx->setFillColor(pf::Color::rgb(30, 60, 110));
    ctx->fillRect({0, 250, 480, 110});
    auto png = ctx->makeImage()->pngData();
    ASSERT_TRUE(png);
    ASSERT_TRUE(pf::FileManager::writeFile(pf::PhotoAlbum::picturesPath() + "/IMG_0001.PNG", *png));
}

// The posts of 10001 in the portal whose text holds `text`, their stored bodies parsed.
std::vector<pf::Value> postsWith(journey::Journey& j, const std::string& text) {
    std::vector<pf::Value> out;
    for (const auto& row : j.query("SELECT body FROM infos WHERE user_id='10001' AND info_type=10"))
        if (auto body = pf::Json::parse(pf::Value(row)["body"].stringValue());
            body && (*body)["digest"].stringValue().find(text) != std::string::npos)
            out.push_back(*body);
    return out;
}

// The text of the list's first row: the rich text highest on the screen.
std::string firstRowText(journey::Journey& j) {
    std::string text;
    float top = 1e9f;
    for (const auto& label : j.findAll<RichAttributedLabel>()) {
        const float y = label->convertPoint({0, 0}, nullptr).y;
        if (y < top) top = y, text = pf::text::trimWhitespaceAndNewlines(label->attributedText().string());
    }
    return text;
}

}  // namespace

TEST(Journey, Compose) {
    journey::Device device("compose");
    device.start([](journey::Journey& j) {
        putPhotoInAlbum();
        journey::signInFromFirstStart(j);
        journey::openOwnHomePage(j);
        // The topic of the first post, and its bar: the write screen with the topic typed in.
        journey::tapLink(j, "#卡组分享#");
        j.see("JVSquareHotTopic_InfoListViewController", {"#卡组分享#", "34人参与"});
        journey::joinTopic(j);
        j.see("JVWriteViewController", {"发讨论", "#卡组分享#"});
        j.type(kPost);

        // A photo of the album, through the lomo filter.
        journey::tapWriteButton(j, "图片");
        j.see("JVWriteViewController", {"选择图片来源", "本地相册"});
        j.tap("本地相册");
        j.see("LibraryScreen", {"照片", "取消"});
        journey::pickFirstPhoto(j);
        j.see("JVPhotoFilterController", {"原图", "lomo", "完成"});
        j.tap("lomo");
        auto filter = j.top<JVPhotoFilterController>();
        j.waitUntil("the lomo filter is drawn", [&] { return !filter->isBusy() && filter->filterImage(); });
        j.see("JVPhotoFilterController", {}, [&] { EXPECT_EQ(filter->curIndex(), 1); });
        j.tap("完成");
        auto write = j.top<JVWriteViewController>();
        j.see("JVWriteViewController", {}, [&] {
            ASSERT_TRUE(write->imageModel());
            EXPECT_EQ(write->imageModel()->filtertype(), 1);
            EXPECT_FALSE(write->smallImage()->isHidden());
        });

        // A voice clip: the voice board, the microphone tapped, three seconds, tapped again.
        journey::tapWriteButton(j, "语音");
        j.see("JVWriteViewController");
        j.tap(write->customBoard()->microphoneButton());
        j.waitUntil("three seconds are recorded", [&] {
            auto recorder = write->customBoard()->recorder();
            return recorder && recorder->recordedSeconds() >= 3.0;
        });
        j.glance("JVWriteViewController", {}, [&] { EXPECT_TRUE(write->isRecording()); });
        j.tap(write->customBoard()->microphoneButton());
        // The input runs in real time until the tap stops it, a little after the three seconds
        // (more on a slow build): the label shows the length the clip has, in whole seconds.
        j.waitUntil("the clip is kept", [&] { return !write->isRecording() && write->amrFilePath(); });
        EXPECT_GE(write->duration(), 3.0);
        j.see("JVWriteViewController", {pf::format("%.f\"", write->duration())});
        // The posted item's clip shows its length rounded to whole seconds, as the write screen
        // does (a clip of 3.6 s, recorded on a busy machine, is 4").
        const std::string postedLength = pf::format("%.f\"", write->duration());

        // Sent: the queue's tip while the portal takes its time, then its success.
        portal::Fault slow;
        slow.path = "/info/postDiscuss.json";
        slow.delayMs = 3000;  // real time: long enough for the glance on a busy machine
        j.portal().addFault(slow);
        j.clearPortalLog();
        journey::tapWithoutSettling(j, "发送");
        j.glance("JVSquareHotTopic_InfoListViewController", {"讨论正在发布..."});
        j.waitUntil("the post is sent", [&] { return j.visible("讨论发布成功"); });
        j.see("JVSquareHotTopic_InfoListViewController", {"讨论发布成功", postedLength}, [&] {
            EXPECT_EQ(firstRowText(j), std::string("#卡组分享# ") + kPost);
            // The clip and the picture went up first, each as an upload of its own kind.
            EXPECT_EQ(j.portalRequests("/info/upload.json").size(), 2u);
            auto uploads = j.query("SELECT type, data FROM uploads WHERE user_id='10001' ORDER BY type");
            ASSERT_EQ(uploads.size(), 2u);
            EXPECT_EQ(pf::Value(uploads[0])["type"].intValue(), 1);  // the picture
            EXPECT_EQ(pf::Value(uploads[1])["type"].intValue(), 3);  // the clip
            // The picture that went up is the filtered one: lomo darkens the photo's bright corners.
            const pf::Value picture(uploads[0]);
            const pf::Data* blob = picture["data"].asData();
            const std::string bytes = blob ? std::string(reinterpret_cast<const char*>(blob->bytes()), blob->length())
                                           : picture["data"].stringValue();
            auto sent = pf::Image::fromData(pf::Data(bytes.data(), bytes.size()));
            ASSERT_TRUE(sent);
            auto pixels = sent->rgbaPixels();
            ASSERT_GE(pixels.size(), 4u);
            EXPECT_LT(int(pixels[0]) + pixels[1] + pixels[2], (250 + 170 + 60) / 2);
            auto posts = postsWith(j, kPost);
            ASSERT_EQ(posts.size(), 1u);
            EXPECT_EQ(posts[0]["digest"].stringValue(), std::string("#卡组分享# ") + kPost);
            EXPECT_EQ(posts[0]["images"].asArray()->size(), 1u);
            EXPECT_EQ(posts[0]["audios"].asArray()->size(), 1u);
        });
        j.wait(3);
        j.see("JVSquareHotTopic_InfoListViewController", {}, [&] { EXPECT_FALSE(j.visible("讨论发布成功")); });

        // A second text, kept as a draft on leaving.
        journey::joinTopic(j);
        j.see("JVWriteViewController", {"#卡组分享#"});
        j.type(kDraft);
        j.tap("取消");
        j.see("JVWriteViewController", {"保存当前内容到草稿箱？", "保存", "不保存"});
        j.tap("保存");
        j.glance("JVSquareHotTopic_InfoListViewController", {"成功保存到草稿箱"});
    });

    device.start([](journey::Journey& j) {
        j.see("JVCoverViewController");
        journey::swipeCoverAway(j);
        j.see("K6HomeViewController");
        journey::openOwnHomePage(j);
        j.tap("草稿");
        j.see("JVMeViewController", {std::string("#卡组分享# ") + kDraft, "发讨论", "保存于刚刚"});
        j.tap(std::string("#卡组分享# ") + kDraft);
        j.see("JVWriteViewController", {std::string("#卡组分享# ") + kDraft});
        // Sent as it was kept: on top of the own posts, in the portal, and out of the drafts box.
        j.clearPortalLog();
        j.tap("发送");
        j.glance("JVMeViewController", {"讨论发布成功"});
        j.tap("发表");
        j.see("JVMeViewController", {std::string("#卡组分享# ") + kDraft, std::string("#卡组分享# ") + kPost}, [&] {
            EXPECT_EQ(firstRowText(j), std::string("#卡组分享# ") + kDraft);
            auto posts = postsWith(j, kDraft);
            ASSERT_EQ(posts.size(), 1u);
            EXPECT_EQ(posts[0]["digest"].stringValue(), std::string("#卡组分享# ") + kDraft);
            EXPECT_EQ(postsWith(j, kPost).size(), 1u);
        });
        j.tap("草稿");
        j.see("JVMeViewController", {"你没有草稿"});
    });
}
