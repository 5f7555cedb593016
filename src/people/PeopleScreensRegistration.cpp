/*
 * Registers the people module's screens and cells with the class registry, after first running the
 * timeline, media and app-core registration functions on every call.
 */
#include "people/PeopleScreensRegistration.h"

#include <mutex>

#include "app/AppCoreRegistration.h"
#include "media/MediaRegistration.h"
#include "people/messages/JVMeMsgListViewController.h"
#include "people/messages/JVMeMsgPopoViewController.h"
#include "people/messages/JVMeNewsFeedListViewController.h"
#include "people/messages/JVMePraiseAndCommentInfoListViewController.h"
#include "people/messages/JVMeViewController.h"
#include "people/messages/cells/JVCommentMeTableCell.h"
#include "people/messages/conversation/JVMeConversationViewController.h"
#include "people/search/JVGlobalSearchViewController.h"
#include "people/sources/JVSourceViewController.h"
#include "people/sources/JVSubjectViewController.h"
#include "people/users/JVMeFriendsListViewController.h"
#include "people/users/JVMeProfileEditViewController.h"
#include "people/users/JVMeRelationListViewController.h"
#include "people/users/JVUserDetailViewController.h"
#include "people/users/JVUserViewController.h"
#include "people/users/cells/JVTableCell_GL.h"
#include "timeline/TimelineRegistration.h"
#include "pf/foundation/ClassRegistry.h"

void registerPeopleScreenClasses() {
    // These dependency calls sit outside the once guard below, so they run on each call, and
    // always before this module's own classes are added.
    registerTimelineClasses();
    registerMediaClasses();
    registerAppCoreClasses();
    static std::once_flag once;
    // std::call_once makes every later call, from any thread, skip the additions, and a thread
    // arriving during the first call waits until it has finished.
    std::call_once(once, [] {
        pf::ClassRegistry::add<JVMeMsgListViewController, pf::Object>();
        pf::ClassRegistry::add<JVMeMsgPopoViewController, pf::Object>();
        pf::ClassRegistry::add<JVMeNewsFeedListViewController, pf::Object>();
        pf::ClassRegistry::add<JVMePraiseAndCommentInfoListViewController, pf::Object>();
        pf::ClassRegistry::add<JVMeViewController, pf::Object>();
        pf::ClassRegistry::add<JVCommentMeTableCell, pf::Object>();
        pf::ClassRegistry::add<JVMeConversationViewController, pf::Object>();
        pf::ClassRegistry::add<JVGlobalSearchViewController, pf::Object>();
        pf::ClassRegistry::add<JVSourceViewController, pf::Object>();
        pf::ClassRegistry::add<JVSubjectViewController, pf::Object>();
        pf::ClassRegistry::add<JVMeFriendsListViewController, pf::Object>();
        pf::ClassRegistry::add<JVMeProfileEditViewController, pf::Object>();
        pf::ClassRegistry::add<JVMeRelationListViewController, pf::Object>();
        pf::ClassRegistry::add<JVUserDetailViewController, pf::Object>();
        pf::ClassRegistry::add<JVUserViewController, pf::Object>();
        // This cell is the one entry registered with JVCellBase rather than pf::Object as the
        // second type; changing that pairing changes what the registry records for it.
        pf::ClassRegistry::add<JVTableCell_GL, JVCellBase>();
    });
}
