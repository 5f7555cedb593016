// A scoped replacement of the shared services puts what it is given in place, keeps what it is
// not given, and puts back what it found when it ends, innermost first; ending one while one
// made inside it is still in place stops the process.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "api/AlertPresenter.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "pf/net/UrlCache.h"
#include "support/base/TempDir.h"
#include "ui/JVRouter.h"
#include "ui/ScreenServices.h"
#include "ui/UIAlertPresenter.h"

namespace {

// What is in place now, of the services these cases replace.
struct ServicesInPlace {
    DataEngine* dataEngine;
    RunInfo* runInfo;
    std::shared_ptr<JVRouter> router;
    std::shared_ptr<AlertPresenter> alertPresenter;
    pf::Ref<pf::UrlCache> urlCache;

    static ServicesInPlace now() {
        return {&ScreenServices::currentDataEngine(), &ScreenServices::currentRunInfo(), JVRouter::shared(),
                AlertPresenter::shared(), pf::UrlCache::shared()};
    }
    bool operator==(const ServicesInPlace&) const = default;
};

// One of each, for a replacement to put in place.
struct ServicesToPut {
    pftest::TempDir dir{"replacement"};
    pf::Ref<DataEngine> dataEngine = DataEngine::create();
    pf::Ref<RunInfo> runInfo = pf::make<RunInfo>();
    std::shared_ptr<JVRouter> router = std::make_shared<JVRouter>();
    std::shared_ptr<AlertPresenter> alertPresenter = std::make_shared<UIAlertPresenter>();
    pf::Ref<pf::UrlCache> urlCache = pf::make<pf::UrlCache>(1 << 20, 1 << 20, dir.path());

    ServicesInPlace expected() const { return {dataEngine.get(), runInfo.get(), router, alertPresenter, urlCache}; }
    ScreenServices::Set set() const {
        return {.dataEngine = dataEngine,
                .runInfo = runInfo.get(),
                .router = router,
                .alertPresenter = alertPresenter,
                .urlCache = urlCache};
    }
};

}  // namespace

TEST(ServiceReplacement, NestedReplacementsPutBackWhatEachFound) {
    const ServicesInPlace before = ServicesInPlace::now();
    ServicesToPut outer, inner;
    {
        ScreenServices::Replacement first(outer.set());
        EXPECT_EQ(ServicesInPlace::now(), outer.expected());
        {
            ScreenServices::Replacement second(inner.set());
            EXPECT_EQ(ServicesInPlace::now(), inner.expected());
        }
        EXPECT_EQ(ServicesInPlace::now(), outer.expected());
    }
    EXPECT_EQ(ServicesInPlace::now(), before);
}

TEST(ServiceReplacement, WhatIsNotGivenStaysAsItIs) {
    ServicesToPut outer, inner;
    ScreenServices::Replacement first(outer.set());
    {
        ScreenServices::Replacement routerOnly({.router = inner.router});
        ServicesInPlace expected = outer.expected();
        expected.router = inner.router;
        EXPECT_EQ(ServicesInPlace::now(), expected);
        // The API layer's part replaces the same services, inside the screens' one.
        ApiServices::Replacement hubOnly({.dataEngine = inner.dataEngine});
        expected.dataEngine = inner.dataEngine.get();
        EXPECT_EQ(ServicesInPlace::now(), expected);
        EXPECT_EQ(&ApiServices::currentDataEngine(), inner.dataEngine.get());
    }
    EXPECT_EQ(ServicesInPlace::now(), outer.expected());
}

TEST(ServiceReplacementDeathTest, EndingOneWhileOneMadeInsideItIsStillInPlaceStops) {
    const auto endOutOfOrder = [] {
        ServicesToPut outer;
        ServicesToPut inner;
        std::optional<ScreenServices::Replacement> first;
        first.emplace(outer.set());
        ScreenServices::Replacement second(inner.set());
        first.reset();
    };
    EXPECT_DEATH(endOutOfOrder(), "ended while one made inside it was still in place");
}
