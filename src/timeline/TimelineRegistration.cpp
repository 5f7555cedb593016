/*
 * Registers the timeline's two list view controllers, its info-summary row classes and the
 * subscribe row with pf::ClassRegistry, each with its parent class: pf::Object for the
 * controllers, the base cell and the subscribe row, and InfoSummaryBaseCell for every typed row.
 * Each call first runs the people and share registrations. The additions themselves run at most
 * once per process, even with concurrent callers, as std::call_once guarantees.
 */
#include "timeline/TimelineRegistration.h"

#include <mutex>

#include "people/PeopleRegistration.h"
#include "pf/foundation/ClassRegistry.h"
#include "share/ShareRegistration.h"
#include "timeline/InfoSummaryBaseCell.h"
#include "timeline/JVMeAtMeInfoListViewController.h"
#include "timeline/JVSquareHotTopic_InfoListViewController.h"
#include "timeline/cells/InfoSummaryAudioCell.h"
#include "timeline/cells/InfoSummaryDiscussCell.h"
#include "timeline/cells/InfoSummaryGalleryCell.h"
#include "timeline/cells/InfoSummaryLiveCell.h"
#include "timeline/cells/InfoSummaryPKCell.h"
#include "timeline/cells/InfoSummaryRadioCell.h"
#include "timeline/cells/InfoSummarySpecialCell.h"
#include "timeline/cells/InfoSummaryTextOrPictureCell.h"
#include "timeline/cells/InfoSummaryToolNoneCell.h"
#include "timeline/cells/InfoSummaryVideoOrLiveCell.h"
#include "timeline/cells/InfoSummaryVoteCell.h"
#include "timeline/cells/JVSubscribeCell.h"

void registerTimelineClasses() {
    // These two calls sit outside the once block, so they run on every call; whether a repeat does
    // anything is up to those functions.
    registerPeopleClasses();
    registerShareClasses();
    // The flag is a function-local static, so it is shared by every caller for the life of the
    // process.
    static std::once_flag once;
    std::call_once(once, [] {
        // InfoSummaryBaseCell is added with pf::Object as its parent before the typed rows below
        // that name it as their parent.
        pf::ClassRegistry::add<InfoSummaryBaseCell, pf::Object>();
        pf::ClassRegistry::add<JVMeAtMeInfoListViewController, pf::Object>();
        pf::ClassRegistry::add<JVSquareHotTopic_InfoListViewController, pf::Object>();
        pf::ClassRegistry::add<InfoSummaryAudioCell, InfoSummaryBaseCell>();
        pf::ClassRegistry::add<InfoSummaryDiscussCell, InfoSummaryBaseCell>();
        pf::ClassRegistry::add<InfoSummaryGalleryCell, InfoSummaryBaseCell>();
        pf::ClassRegistry::add<InfoSummaryLiveCell, InfoSummaryBaseCell>();
        pf::ClassRegistry::add<InfoSummaryPKCell, InfoSummaryBaseCell>();
        pf::ClassRegistry::add<InfoSummaryRadioCell, InfoSummaryBaseCell>();
        pf::ClassRegistry::add<InfoSummarySpecialCell, InfoSummaryBaseCell>();
        pf::ClassRegistry::add<InfoSummaryTextOrPictureCell, InfoSummaryBaseCell>();
        pf::ClassRegistry::add<InfoSummaryToolNoneCell, InfoSummaryBaseCell>();
        pf::ClassRegistry::add<InfoSummaryVideoOrLiveCell, InfoSummaryBaseCell>();
        pf::ClassRegistry::add<InfoSummaryVoteCell, InfoSummaryBaseCell>();
        pf::ClassRegistry::add<JVSubscribeCell, pf::Object>();
    });
}
