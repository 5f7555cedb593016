// The detail screen's opening: an info of 40 blocks (text and pictures) whose comment tab holds
// 200 comments, from the parsed reply's delivery to the first rendered frame (target: under
// 16 ms of main-thread work). The screen is on a window, its view loaded; each iteration hands
// it a fresh info and its comment list as the hub would, lays it out and draws it at scale 2. The
// CPU column is the main thread's processor time (the figure the target is about).
#include <benchmark/benchmark.h>

#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "detail/JVInfoViewController.h"
#include "model/Comment.h"
#include "model/Info.h"
#include "pf/foundation/Json.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/ui/Screen.h"
#include "pf/ui/Window.h"
#include "support/base/Installed.h"
#include "ui/RichInfoTextMeasurer.h"

namespace {

std::string longInfo() {
    std::string blocks;
    for (int i = 0; i < 40; ++i) {
        if (i) blocks += ",";
        if (i % 4 == 3)
            blocks += R"({"resType":21,"resId":"b)" + std::to_string(i) +
                      R"(","text":"配图说明","image":{"url":"","width":640,"height":360}})";
        else
            blocks +=
                R"({"resType":20,"resId":"b)" + std::to_string(i) + R"(","isRich":true,"text":"第)" +
                std::to_string(i + 1) +
                R"(段：这一局双方都打得非常谨慎，@小梅同学 认为 #总决赛# 中期一波团战决定了胜负，观众席上掌声不断。"})";
    }
    return R"({"infoId":"8040","infoType":20,"title":"长文：一届赛季的四十个瞬间","commentCount":200,)"
           R"("user":{"userId":"10007","nickname":"星港资讯"},"time":1699990000000,"bList":[)" +
           blocks + "]}";
}

pf::Value comments() {
    pf::Array list;
    for (int i = 0; i < 200; ++i) {
        auto v = pf::Json::parse(
            R"({"commentId":")" + std::to_string(i) + R"(","digest":"第)" + std::to_string(i) +
            R"(条评论：说得好，支持一下！@星港资讯","time":1699990000000,"user":{"userId":"u1","nickname":"读者"}})");
        list.push_back(pf::Value(pf::Ref<pf::Object>(JVResponseObject::build<Comment>(*v))));
    }
    return pf::Value(std::move(list));
}

void BM_OpenFortyBlockInfoWithTwoHundredComments(benchmark::State& state) {
    const pftest::Installed measurer(&InfoTextMeasurer::install, &InfoTextMeasurer::current,
                                     std::make_shared<RichInfoTextMeasurer>());
    const auto infoJson = pf::Json::parse(longInfo());
    auto window = pf::make<pf::Window>();
    window->makeKeyAndVisible();
    auto ctx = pf::GraphicsContext::imageContext(pf::Screen::main().bounds().size, 2, true);
    for (auto _ : state) {
        state.PauseTiming();
        auto screen = pf::make<JVInfoViewController>();
        screen->setInfoId("8040");
        screen->view()->setFrame(pf::Screen::main().bounds());
        window->addSubview(screen->view());
        // The comments came first, so drawing the tab asks nothing.
        screen->lists()->onRequestCommentsResult(ZVTaskResult::successResultWithData(comments()), {});
        auto reply =
            ZVTaskResult::successResultWithData(pf::Value(pf::Ref<pf::Object>(Info::infoWithDictionary(*infoJson))));
        state.ResumeTiming();
        screen->onRequestInfoResult(reply, {});
        window->layoutIfNeeded();
        window->layoutIfNeeded();
        window->render(*ctx);
        state.PauseTiming();
        screen->view()->removeFromSuperview();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenFortyBlockInfoWithTwoHundredComments)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
