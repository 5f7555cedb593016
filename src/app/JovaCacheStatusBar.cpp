/*
 * Shows the progress of a cache cleaning as a series of tip texts, driven by one-shot timers. Each
 * step schedules the next until the count runs out, then shows a final text and calls animationEnd
 * one second later. totalSize_ at 0 marks a fresh animation. animationEnd drops the shared
 * instance, so the next animation starts again from 0, while the timer closures keep the running
 * instance alive.
 */
#include "app/JovaCacheStatusBar.h"

#include <mutex>

#include "app/AppNotifications.h"

#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/Timer.h"

namespace {

pf::Ref<JovaCacheStatusBar> sharedBar;
std::mutex presenterLock;
std::function<void(const std::optional<std::string>&)> installedPresenter;

}  // namespace

pf::Ref<JovaCacheStatusBar> JovaCacheStatusBar::sharedInstance() {
    if (!sharedBar) sharedBar = pf::make<JovaCacheStatusBar>();
    return sharedBar;
}

JovaCacheStatusBar::~JovaCacheStatusBar() { ZVConsole::write("cache clean animate end"); }

void JovaCacheStatusBar::setTipPresenter(std::function<void(const std::optional<std::string>&)> presenter) {
    std::lock_guard<std::mutex> guard(presenterLock);
    installedPresenter = std::move(presenter);
}

std::function<void(const std::optional<std::string>&)> JovaCacheStatusBar::tipPresenter() {
    std::lock_guard<std::mutex> guard(presenterLock);
    return installedPresenter;
}

bool JovaCacheStatusBar::hasTipPresenter() {
    std::lock_guard<std::mutex> guard(presenterLock);
    return bool(installedPresenter);
}

// Copies the presenter under the lock and calls it outside the lock, so a presenter may itself
// install or clear a presenter without deadlocking.
void JovaCacheStatusBar::showTip(const std::optional<std::string>& text) {
    std::function<void(const std::optional<std::string>&)> presenter;
    {
        std::lock_guard<std::mutex> guard(presenterLock);
        presenter = installedPresenter;
    }
    if (presenter) presenter(text);
}

void JovaCacheStatusBar::showCleanningStatusBarAnimateWithStillPercent(double percent) {
    // Here 100 only marks the animation as started. Example: percent 100 shows 0%, then 5%, 10%
    // and so on every 0.08 s; after 20 steps percent is 0, shown as 100%, and the success text
    // follows.
    if (totalSize_ == 0) {
        totalSize_ = 100;
        showTip(std::string("缓存清理中..."));
    }
    showTip(pf::format("缓存清理中...（%.0f%%）", 100 - percent));
    auto me = self<JovaCacheStatusBar>();
    if (percent > 0) {
        pf::Timer::scheduled(
            0.08, false, [me, percent](pf::Timer&) { me->showCleanningStatusBarAnimateWithStillPercent(percent - 5); });
    } else {
        showTip(std::string("  √  缓存清理成功"));
        pf::Timer::scheduled(1.0, false, [me](pf::Timer&) { me->animationEnd(); });
    }
}

void JovaCacheStatusBar::showCleanningStatusBarAnimateWithStilSize(double megabytes) {
    if (totalSize_ == 0) {
        totalSize_ = float(megabytes);
        showTip(std::string("正在清理缓存..."));
    }
    showTip(pf::format("正在清理缓存(%.1f/%.0fMB)", megabytes, double(totalSize_)));
    auto me = self<JovaCacheStatusBar>();
    // An empty total would never count down.
    if (megabytes > 0 && totalSize_ > 0) {
        // Example: 50 MB gives steps of 5, shown as 50.0/50, 45.0/50 and so on down to 0.0/50,
        // then the end text.
        double step = double(totalSize_) / 10;
        pf::Timer::scheduled(0.1, false, [me, megabytes, step](pf::Timer&) {
            me->showCleanningStatusBarAnimateWithStilSize(megabytes - step);
        });
    } else {
        showTip(std::string("清理结束"));
        pf::NotificationCenter::defaultCenter().post(kCleanCacheAnimateFinish);
        pf::Timer::scheduled(1.0, false, [me](pf::Timer&) { me->animationEnd(); });
    }
}

void JovaCacheStatusBar::animationEnd() {
    pf::NotificationCenter::defaultCenter().post(kCleanCacheAnimateFinish);
    showTip(std::nullopt);
    isAnimating_ = false;
    // Only the current shared bar is released, so an older bar that ends late leaves a newer one
    // in place.
    if (sharedBar.get() == this) sharedBar.reset();
}
