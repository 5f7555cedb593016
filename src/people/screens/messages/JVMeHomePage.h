// What the me tab asks of its second page, the signed-in user's own home page (the class
// "JVUserViewController" opened in its me-tab mode with the route parameters "userId",
// "isInMeVC" and "isMyself"). The me tab makes that page by class name and talks to it only
// through this interface; a page that does not implement it just gets no counts.
#pragma once

#include <cstdint>

class JVMeHomePage {
public:
    virtual ~JVMeHomePage() = default;
    // New fans and the fans total; a negative total leaves the shown total as it is.
    virtual void setNewFansCount(int32_t newFans, int32_t totalFans) = 0;
    virtual void setFollowsTotalCount(int32_t total) = 0;
};
