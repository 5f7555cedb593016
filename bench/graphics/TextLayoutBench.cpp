// Layout plus height of timeline posts: one 100-character Chinese post at width 290 and size 15
// on one core (target: under 0.1 ms a post), and 25 posts measured in parallel on 4 threads, as
// the reply parser measures a page of posts.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pf/graphics/TextLayout.h"

namespace {

// 100 characters: Chinese with the usual sprinkling of Latin, digits and punctuation.
const char* kPost =
    "今天的比赛太精彩了！主队在最后三分钟连进两球，逆转了比分。梅西的任意球简直完美，"
    "赛后采访他说这是职业生涯最难忘的夜晚之一。大家怎么看？欢迎在评论区留言讨论，"
    "点赞最多的评论将获得积分奖励哦。真的好看";

pf::AttributedString post(int variant) {
    // Each post differs a little, as a page of real posts does.
    std::string text = kPost;
    text += char('0' + variant / 10);
    text += char('0' + variant % 10);
    return pf::AttributedString(text, {.font = pf::Font::systemFont(15)});
}

void BM_LayoutAndHeightOnePost(benchmark::State& state) {
    auto s = post(0);
    for (auto _ : state) {
        auto layout = pf::TextLayout::create(s, 290);
        benchmark::DoNotOptimize(layout->suggestedSize().height);
    }
    state.counters["chars"] = double(s.length());
}
BENCHMARK(BM_LayoutAndHeightOnePost)->Unit(benchmark::kMicrosecond);

// Four long-lived workers, as the reply parsers are: each keeps its font map warm between pages.
class Workers {
public:
    explicit Workers(int n) {
        for (int t = 0; t < n; ++t)
            threads_.emplace_back([this] {
                uint64_t seen = 0;
                for (;;) {
                    std::function<void()> job;
                    {
                        std::unique_lock lock(mutex_);
                        wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
                        if (stop_) return;
                        seen = generation_;
                        job = job_;
                    }
                    job();
                    std::lock_guard lock(mutex_);
                    if (--running_ == 0) done_.notify_all();
                }
            });
    }
    ~Workers() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }
    // Runs the job on every worker and waits for all of them.
    void run(std::function<void()> job) {
        std::unique_lock lock(mutex_);
        job_ = std::move(job);
        running_ = int(threads_.size());
        ++generation_;
        wake_.notify_all();
        done_.wait(lock, [&] { return running_ == 0; });
    }

private:
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::function<void()> job_;
    uint64_t generation_ = 0;
    int running_ = 0;
    bool stop_ = false;
};

void BM_25PostsOn4Threads(benchmark::State& state) {
    std::vector<pf::AttributedString> posts;
    for (int i = 0; i < 25; ++i) posts.push_back(post(i));
    std::vector<float> heights(posts.size());
    Workers workers(4);
    std::atomic<int> next{0};
    auto page = [&] {
        for (int i; (i = next.fetch_add(1)) < int(posts.size());)
            heights[size_t(i)] = pf::TextLayout::create(posts[size_t(i)], 290)->suggestedSize().height;
    };
    workers.run(page);  // warm-up
    for (auto _ : state) {
        next = 0;
        workers.run(page);
        benchmark::DoNotOptimize(heights.data());
    }
}
BENCHMARK(BM_25PostsOn4Threads)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
