// End to end: the test HTTPS server answers the info list with one info of each type, the request
// hub parses it with the application's measurer installed, and the rows are drawn in a table:
// every stored text height is the height of the label its row fills.
#include "TimelineTestSupport.h"

#include <cstdlib>

#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "api/ApiServices.h"
#include "api/DataEngine.h"
#include "model/DiscussInfoSummary.h"
#include "pf/runtime/RunLoop.h"
#include "pf/ui/Screen.h"
#include "support/base/ServiceAddress.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"
#include "timeline/InfoSummaryOriginalInfoView.h"
#include "timeline/cells/InfoSummaryDiscussCell.h"
#include "timeline/cells/InfoSummaryTextOrPictureCell.h"
#include "ui/RemoteImage.h"

using namespace tltest;

namespace {

const char* const kInfos = R"({"resCode":0,"data":{"list":[
 {"infoId":"10","infoType":10,"isRich":true,"user":{"userId":"u1","nickname":"小鱼","avatar":"/static/avatar1.png"},
  "digest":"今天这局打得太爽了 @阿杰 一起上分吗？#周末开黑# 还有 *英雄联盟*","time":1699999000000,"commentCount":3,
  "audios":[{"url":"http://a.example/1.amr","duration":6200}],"images":[{"url":"/static/shot1.jpg"}],
  "info":{"infoId":"99","infoType":21,"title":"版本更新","user":{"nickname":"官方"},"digest":"新英雄上线，平衡性调整详见正文。",
          "images":[{"url":"/static/shot2.jpg"}]}},
 {"infoId":"20","infoType":20,"title":"赛事公告","user":{"nickname":"赛事中心"},"digest":"本周六晚八点准时开赛，请各位选手提前半小时到场签到。"},
 {"infoId":"21","infoType":21,"title":"精彩瞬间","slug":"决赛精彩瞬间","user":{"nickname":"摄影师"},
  "digest":"一张图看懂决胜局。","images":[{"url":"/static/shot3.jpg","bImageUrl":"/static/shot3_big.jpg"}]},
 {"infoId":"22","infoType":22,"title":"赛后语音","user":{"nickname":"解说"},"digest":"听听冠军怎么说",
  "audios":[{"url":"http://a.example/2.mp3","duration":95000}]},
 {"infoId":"23","infoType":23,"title":"电台","user":{"nickname":"电台主播"},"digest":"二十四小时不间断",
  "radios":[{"title":"电竞之声","url":"http://r.example/live"}]},
 {"infoId":"24","infoType":24,"title":"集锦","user":{"nickname":"视频组"},"digest":"五杀集锦",
  "videos":[{"imageUrl":"/static/video1.jpg","mediaUrl":"http://v.example/1.mp4"}]},
 {"infoId":"25","infoType":25,"title":"直播","user":{"nickname":"直播间"},"digest":"总决赛直播",
  "lives":[{"imageUrl":"/static/live1.jpg","timeLabel":"11月18日 20:00","startTime":1700009000000}]},
 {"infoId":"26","infoType":26,"title":"图集","user":{"nickname":"图集"},"digest":"场馆外景",
  "gallery":[{"url":"/static/g1.jpg"},{"url":"/static/g2.jpg"},{"url":"/static/g3.jpg"}]},
 {"infoId":"27","infoType":27,"title":"专题","user":{"nickname":"编辑部"},"digest":"世界赛全记录",
  "special":{"resId":"s1","imageUrl":"/static/special.jpg","itemList":[{"title":"小组赛"},{"title":"淘汰赛"}]}},
 {"infoId":"28","infoType":28,"title":"投票","user":{"nickname":"投票君"},"digest":"你支持谁？",
  "vote":{"count":10,"itemList":[{"title":"红队","count":6},{"title":"蓝队","count":4}]}},
 {"infoId":"29","infoType":29,"title":"PK","user":{"nickname":"PK君"},"digest":"新老对决",
  "pk":{"itemList":[{"title":"老将","desc":"经验丰富","count":3},{"title":"新秀","desc":"冲劲十足","count":5}]}}
]}})";

struct Listener : pf::Object {
    pf::Ref<ZVTaskResult> result;
    void onResult(pf::Ref<ZVTaskResult> r, pf::Value) { result = r; }
};

// The content label of a row: a rich label of the cell that is not inside a quoted box.
pf::Ref<RichAttributedLabel> contentLabelOf(const pftest::UiDriver& ui, const pf::Ref<InfoSummaryBaseCell>& cell) {
    for (const auto& label : ui.findAll<RichAttributedLabel>(cell)) {
        bool quoted = false;
        for (auto v = label->superview(); v; v = v->superview())
            quoted |= bool(pf::cast<InfoSummaryOriginalInfoView>(v));
        if (!quoted) return label;
    }
    return nullptr;
}

// A picture of one colour, as the server's pictures are.
std::string png(uint8_t r, uint8_t g, uint8_t b, pf::Size size = {40, 40}) {
    auto data = pf::Image::filled(size, 1, r, g, b)->pngData();
    return std::string(reinterpret_cast<const char*>(data->bytes()), data->size());
}

// The reply with its pictures on the test server.
std::string withPictures(const pftest::TestHttpServer& server) {
    std::string reply = kInfos;
    for (size_t at; (at = reply.find("\"/static/")) != std::string::npos;) reply.replace(at + 1, 0, server.baseUrl());
    return reply;
}

bool isRed(const pf::Ref<const pf::Image>& image) {
    if (!image) return false;
    auto p = image->pixelAt(image->pixelWidth() / 2, image->pixelHeight() / 2);
    return p.r > 150 && p.g < 100 && p.b < 100;
}

float laidOut(const RichAttributedLabel& label) {
    return label.sizeThatFits({label.frame().size.width, pf::TextLayout::kUnbounded}).height;
}

}  // namespace

TEST_F(MeasuredTimeline, InfoListFromTheServerIsDrawnWithItsStoredHeights) {
    pftest::UiDriver ui;
    pftest::TestHttpServer server;
    const pftest::TrustedCa trusted(server.caFile());
    const auto api = pftest::pointServiceAt("APIBaseURL", server.baseUrl());
    server.respond("/info/getInfoList.json",
                   {.status = 200, .body = withPictures(server), .contentType = "application/json"});
    // Every picture and avatar is red; the placeholders are not.
    for (const char* path :
         {"/static/avatar1.png", "/static/shot1.jpg", "/static/shot2.jpg", "/static/shot3.jpg", "/static/video1.jpg",
          "/static/live1.jpg", "/static/g1.jpg", "/static/g2.jpg", "/static/g3.jpg", "/static/special.jpg"})
        server.respond(path, {.status = 200, .body = png(220, 30, 30), .contentType = "image/png"});
    // The discussion's thumbnail is a photo as a phone takes it.
    server.respond("/static/shot1.jpg",
                   {.status = 200, .body = png(220, 30, 30, {1600, 1200}), .contentType = "image/png"});

    auto listener = pf::make<Listener>();
    ApiServices::currentDataEngine().requestInfoListWithIds(
        {"10", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29"}, pf::Action(listener, &Listener::onResult),
        {});
    ASSERT_TRUE(pf::RunLoop::main().runUntil([&] { return listener->result != nullptr; }, 20.0));
    ASSERT_TRUE(listener->result->isSuccess());
    const pf::Array* list = listener->result->data().asArray();
    ASSERT_TRUE(list);
    std::vector<pf::Ref<InfoSummary>> rows;
    for (const auto& v : *list) rows.push_back(pf::cast<InfoSummary>(v.asObject()));
    ASSERT_EQ(rows.size(), 11u);

    auto owner = pf::make<RecordingOwner>();
    auto table = TimelineTable::in(ui);
    table->owner = owner;
    table->show(rows);
    for (int32_t row = 0; row < 11; ++row) {
        const auto& info = rows[size_t(row)];
        ASSERT_TRUE(info);
        table->table->scrollToRowAtIndexPath(pf::IndexPath(0, row), pf::TableView::ScrollPosition::Top, false);
        table->table->layoutIfNeeded();
        table->table->layoutIfNeeded();
        auto cell = table->cell(row);
        ASSERT_TRUE(cell) << row;
        EXPECT_EQ(cell->infoSummary(), info);
        auto label = contentLabelOf(ui, cell);
        ASSERT_TRUE(label) << info->infoType();
        EXPECT_GT(info->height(), 0) << info->infoType();
        EXPECT_FLOAT_EQ(label->frame().size.height, info->height()) << info->infoType();
        // The text the row shows takes exactly that height at the label's width.
        EXPECT_FLOAT_EQ(laidOut(*label), info->height()) << info->infoType();
        ui.writePNG(pftest::UiDriver::artifactsDir() + "/screens/Timeline-type" + std::to_string(info->infoType()) +
                    ".png");
    }
    // Avatars and pictures came through the image loader.
    table->table->scrollToRowAtIndexPath(pf::IndexPath(0, 0), pf::TableView::ScrollPosition::Top, false);
    table->table->layoutIfNeeded();
    table->table->layoutIfNeeded();
    ASSERT_TRUE(pf::RunLoop::main().runUntil([] { return RemoteImage::pendingLoads() == 0; }, 20.0));
    ui.advance(1);  // the cross-dissolve
    auto discussion = table->cell<InfoSummaryDiscussCell>(0);
    ASSERT_TRUE(discussion);
    EXPECT_TRUE(isRed(discussion->commonView()->uImageView()->image())) << "the author's avatar";
    EXPECT_TRUE(isRed(discussion->borderImageView()->imageView()->image())) << "the thumbnail";
    // ...held at the size its row shows it (90 points wide, times the screen's scale), not its own.
    const auto thumbnail = discussion->borderImageView()->imageView();
    ASSERT_TRUE(thumbnail->image());
    const int shown = int(thumbnail->frame().size.width * pf::Screen::main().scale());
    EXPECT_EQ(thumbnail->image()->pixelWidth(), shown);
    EXPECT_EQ(thumbnail->image()->pixelHeight(), shown * 1200 / 1600);
    EXPECT_TRUE(isRed(discussion->quotedBox()->aImageView()->imageView()->image())) << "the quoted picture";
    EXPECT_FALSE(server.requestsTo("/static/avatar1.png").empty());
    ui.writePNG(pftest::UiDriver::artifactsDir() + "/screens/Timeline-pictures.png");

    // The quoted info was measured for the box: its labels show at the stored heights.
    auto quoted = pf::cast<DiscussInfoSummary>(rows[0])->originInfo();
    ASSERT_TRUE(quoted);
    auto box = InfoSummaryOriginalInfoView::getOriginalInfoViewWithInfoSummary(quoted, 300, 0);
    EXPECT_FLOAT_EQ(laidOut(*box->titleLabel()), quoted->originTitleHeight());
    EXPECT_FLOAT_EQ(laidOut(*box->contentLabel()), quoted->height());
}
