/*
 * Registers the info screen's classes with pf::ClassRegistry and maps each info-block type number
 * to its cell class in JVInfoBlockCellFactory. The modules this one builds on (timeline, media,
 * app core) are registered first, outside the once-guard, on every call. A test that calls only
 * this function therefore gets them too. The detail module's own registrations run once per
 * process.
 */
#include "detail/DetailRegistration.h"

#include <mutex>

#include "app/AppCoreRegistration.h"
#include "detail/JVInfoViewController.h"
#include "detail/blocks/JVGalleryInfoBlockCells.h"
#include "detail/blocks/JVGameAndToolInfoBlockCells.h"
#include "detail/blocks/JVInfoBlockCell.h"
#include "detail/blocks/JVInfoBlockCellFactory.h"
#include "detail/blocks/JVMediaInfoBlockCells.h"
#include "detail/blocks/JVPictureInfoBlockCell.h"
#include "detail/blocks/JVTextInfoBlockCell.h"
#include "detail/blocks/JVVoteInfoBlockCells.h"
#include "detail/rows/JVInfoPraiseCell.h"
#include "media/MediaRegistration.h"
#include "pf/foundation/ClassRegistry.h"
#include "timeline/TimelineRegistration.h"

void registerDetailClasses() {
    registerTimelineClasses();
    registerMediaClasses();
    registerAppCoreClasses();
    static std::once_flag once;
    std::call_once(once, [] {
        pf::ClassRegistry::add<JVInfoViewController, pf::Object>();
        // Each number is the block type the factory looks up for a block. A type not added here
        // has no cell class, so lastShownBlock in the content rows skips its block as taking no
        // room.
        JVInfoBlockCellFactory::add<JVGalleryInfoBlockCell>(26);
        JVInfoBlockCellFactory::add<JVSpecialInfoBlockCell>(27);
        JVInfoBlockCellFactory::add<JVGameInfoBlockCell>(101);
        JVInfoBlockCellFactory::add<JVToolInfoBlockCell>(100);
        pf::ClassRegistry::add<JVInfoBlockCell, pf::Object>();
        JVInfoBlockCellFactory::add<JVAudioInfoBlockCell>(22);
        JVInfoBlockCellFactory::add<JVRadioInfoBlockCell>(23);
        JVInfoBlockCellFactory::add<JVVideoInfoBlockCell>(24);
        JVInfoBlockCellFactory::add<JVLiveInfoBlockCell>(25);
        JVInfoBlockCellFactory::add<JVPictureInfoBlockCell>(21);
        JVInfoBlockCellFactory::add<JVTextInfoBlockCell>(20);
        JVInfoBlockCellFactory::add<JVVoteInfoBlockCell>(28);
        JVInfoBlockCellFactory::add<JVPKInfoBlockCell>(29);
        pf::ClassRegistry::add<JVInfoPraiseCell, pf::Object>();
    });
}
