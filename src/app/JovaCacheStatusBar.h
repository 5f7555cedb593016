// The progress tip of a cache cleaning: counts the cleaning up in steps on the clock and ends
// with a success text, then posts "CleanCacheAnimateFinish" (the settings screen shows the new
// cache size on it). The texts go to a tip presenter, the status-bar tip window of the screens;
// without one they go nowhere. Main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "pf/foundation/Object.h"

class JovaCacheStatusBar : public pf::Object {
public:
    // Made on first use; released when an animation ends.
    static pf::Ref<JovaCacheStatusBar> sharedInstance();

    // Counts "缓存清理中...（n%）" from 100 - p up to 100 in steps of 5 every 0.08 s.
    void showCleanningStatusBarAnimateWithStillPercent(double percent);
    // Counts the megabytes still to clean down in tenths every 0.1 s.
    void showCleanningStatusBarAnimateWithStilSize(double megabytes);
    void animationEnd();

    bool isAnimating() const { return isAnimating_; }
    float totalSize() const { return totalSize_; }

    // Receives each tip text; nullopt hides the tip.
    static void setTipPresenter(std::function<void(const std::optional<std::string>&)> presenter);
    static std::function<void(const std::optional<std::string>&)> tipPresenter();
    static bool hasTipPresenter();

    ~JovaCacheStatusBar() override;

private:
    void showTip(const std::optional<std::string>& text);

    bool isAnimating_ = false;
    float totalSize_ = 0;
};
