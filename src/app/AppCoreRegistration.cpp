/*
 * Registers the UI kit's classes, then the feedback parsers as JovaResponseParser subclasses.
 */
#include "app/AppCoreRegistration.h"

#include <mutex>

#include "app/FeedbackResponseParser.h"
#include "app/FeedbackUploadAttachmentsResponseParser.h"
#include "pf/foundation/ClassRegistry.h"
#include "ui/UiKitRegistration.h"

void registerAppCoreClasses() {
    registerUiKitClasses();
    static std::once_flag once;
    // call_once registers the parsers only once per process; the UI kit call above runs on every
    // call.
    std::call_once(once, [] {
        pf::ClassRegistry::add<FeedbackResponseParser, JovaResponseParser>();
        pf::ClassRegistry::add<FeedbackUploadAttachmentsResponseParser, JovaResponseParser>();
    });
}
