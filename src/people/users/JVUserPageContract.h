// What the me tab and the user home page know of each other. The me tab makes the signed-in
// user's page by class name ("JVUserViewController" with {"userId"}), marks it as its own with
// setIsInMeVC and setIsMyself, hands itself over as the page's host (so screens opened from the
// page are pushed the me tab's way) and feeds it the unread counters.
//
//   auto page = pf::cast<pf::ViewController>(pf::ClassRegistry::create("JVUserViewController"));
//   std::dynamic_pointer_cast<JVRoutable>(page)->applyRouteParameters({{"userId", me->userId()}});
//   auto contract = std::dynamic_pointer_cast<JVUserPageContract>(page);
//   contract->setIsInMeVC(true);
//   contract->setIsMyself(true);
//   contract->setMeHost(self<JVMeViewController>());
//   contract->setNewFansCount(runInfo().unreadFansCount(), runInfo().totalFansCount());
#pragma once

#include <cstdint>

#include "pf/foundation/Object.h"
#include "pf/ui/ViewController.h"

// Implemented by the me tab: pushes a screen the way screens shown inside it do.
class JVUserPageHost {
public:
    virtual ~JVUserPageHost() = default;
    virtual void customPushViewController(const pf::Ref<pf::ViewController>& screen, bool animated) = 0;
};

// Implemented by JVUserViewController.
class JVUserPageContract {
public:
    virtual ~JVUserPageContract() = default;
    virtual void setIsInMeVC(bool inMeTab) = 0;
    virtual void setIsMyself(bool myself) = 0;
    virtual void setMeHost(std::weak_ptr<JVUserPageHost> host) = 0;
    // New fans for the badge; a total of 0 or more also becomes the user's fan count.
    virtual void setNewFansCount(int32_t newFans, int32_t totalFans) = 0;
    // A total of 0 or more becomes the user's follow count.
    virtual void setFollowsTotalCount(int32_t total) = 0;
};
