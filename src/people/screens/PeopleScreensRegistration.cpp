/*
 * Registers the people and messages screens, their cells and the rows with the class registry so
 * they can be made by name. Before that, it runs the registration of the timeline, media and
 * app-core modules. The std::call_once block adds the classes only on the first call; later calls
 * repeat only the three module calls, and any concurrent caller waits until the first call
 * finishes.
 */
#include "people/screens/PeopleScreensRegistration.h"

#include <mutex>

#include "app/AppCoreRegistration.h"
#include "media/MediaRegistration.h"
#include "people/screens/messages/JVMeMsgListViewController.h"
#include "people/screens/messages/JVMeMsgPopoViewController.h"
#include "people/screens/messages/JVMeNewsFeedListViewController.h"
#include "people/screens/messages/JVMePraiseAndCommentInfoListViewController.h"
#include "people/screens/messages/JVMeViewController.h"
#include "people/screens/messages/cells/JVCommentMeTableCell.h"
#include "people/screens/messages/conversation/JVMeConversationViewController.h"
#include "people/screens/search/JVGlobalSearchViewController.h"
#include "people/screens/sources/JVSourceViewController.h"
#include "people/screens/sources/JVSubjectViewController.h"
#include "people/screens/users/JVMeFriendsListViewController.h"
#include "people/screens/users/JVMeProfileEditViewController.h"
#include "people/screens/users/JVMeRelationListViewController.h"
#include "people/screens/users/JVUserDetailViewController.h"
#include "people/screens/users/JVUserViewController.h"
#include "people/screens/users/cells/JVTableCell_GL.h"
#include "timeline/TimelineRegistration.h"
#include "pf/foundation/ClassRegistry.h"

void registerPeopleScreenClasses() {
    // These three calls sit outside the once block, so they run on every call to this function.
    registerTimelineClasses();
    registerMediaClasses();
    registerAppCoreClasses();
    static std::once_flag once;
    std::call_once(once, [] {
        // Each entry pairs a class with pf::Object as its second type, except for the last one.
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
        // JVTableCell_GL is the only entry given JVCellBase as its second type instead of
        // pf::Object.
        pf::ClassRegistry::add<JVTableCell_GL, JVCellBase>();
    });
}
