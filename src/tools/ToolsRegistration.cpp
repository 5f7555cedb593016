/*
 * Registers the tool screens and the grid view with the class registry, so the router can make
 * them from their class names, and installs the opener that rich-text tool links call. The
 * account, timeline and media registrations run first, on every call. This module's own
 * registrations and the opener are set up once per process.
 */
#include "tools/ToolsRegistration.h"

#include <mutex>

#include "account/AccountRegistration.h"
#include "media/MediaRegistration.h"
#include "pf/foundation/ClassRegistry.h"
#include "timeline/TimelineRegistration.h"
#include "tools/JVToolWebViewController.h"
#include "tools/calendar/K6ToolCalendarDetailViewController.h"
#include "tools/calendar/K6ToolCalendarViewController.h"
#include "tools/grid/K6ToolListView.h"
#include "tools/lottery/K6ToolLotteryRecordViewController.h"
#include "tools/lottery/K6ToolLotteryResultViewController.h"
#include "tools/lottery/K6ToolLotteryRuleViewController.h"
#include "tools/lottery/K6ToolLotteryViewController.h"
#include "tools/native/JVToolAlbumViewController.h"
#include "tools/native/JVToolInfoViewController.h"
#include "tools/native/K6ToolGuideColumnsViewController.h"
#include "tools/native/K6ToolVideoColumnsViewController.h"
#include "tools/native/K6ToolVideoInfoListViewController.h"
#include "tools/native/cells/InfoSummaryToolVideoCell.h"
#include "ui/JVToolOpening.h"

// The three dependent registrations run outside the once guard, so they run again on every call;
// only the block below is guarded.
void registerToolsClasses() {
    registerAccountClasses();
    registerTimelineClasses();
    registerMediaClasses();
    static std::once_flag once;
    std::call_once(once, [] {
        // Registers the web tool screen under its own class name, the name the route uses to reach
        // it.
        pf::ClassRegistry::add<JVToolWebViewController, pf::Object>();
        pf::ClassRegistry::add<K6ToolCalendarDetailViewController, pf::Object>();
        pf::ClassRegistry::add<K6ToolCalendarViewController, pf::Object>();
        pf::ClassRegistry::add<K6ToolListView, pf::Object>();
        pf::ClassRegistry::add<K6ToolLotteryRecordViewController, pf::Object>();
        pf::ClassRegistry::add<K6ToolLotteryResultViewController, pf::Object>();
        pf::ClassRegistry::add<K6ToolLotteryRuleViewController, pf::Object>();
        pf::ClassRegistry::add<K6ToolLotteryViewController, pf::Object>();
        pf::ClassRegistry::add<JVToolAlbumViewController, pf::Object>();
        pf::ClassRegistry::add<JVToolInfoViewController, pf::Object>();
        pf::ClassRegistry::add<K6ToolGuideColumnsViewController, pf::Object>();
        pf::ClassRegistry::add<K6ToolVideoColumnsViewController, pf::Object>();
        pf::ClassRegistry::add<K6ToolVideoInfoListViewController, pf::Object>();
        // The video cell is registered with InfoSummaryBaseCell as its base, not pf::Object like
        // the screens above.
        pf::ClassRegistry::add<InfoSummaryToolVideoCell, InfoSummaryBaseCell>();
        // Rich-text tool links of the content screens open here.
        JVToolOpening::setOpener([](const pf::Ref<JVTool>& tool, const std::string& page, const pf::Dictionary& params,
                                    const pf::Ref<pf::NavigationController>& nav) {
            // Links pass a page and parameters, so they use the same dispatch as the rest of the
            // application: a native tool goes to its built-in screen, and any other tool opens in
            // the web view.
            JVToolWebViewController::openTool(tool, page, params, nav);
        });
    });
}
