/*
 * Registers the share subsystem's archivable classes with the coder and its screens with the class
 * registry, once per process.
 */
#include "share/ShareRegistration.h"

#include <mutex>

#include "pf/foundation/Coding.h"
#include "share/OpenPlatform/Evernote/NoteServiceSession.h"
#include "share/OpenPlatform/OPF_User.h"
#include "share/screens/JVShareListView.h"
#include "share/screens/JVShareToSNSViewController.h"
#include "ui/UiKitRegistration.h"

void registerShareClasses() {
    // The UI kit registration runs on every call, outside the once flag; the share classes are
    // added only on the first call.
    registerUiKitClasses();
    static std::once_flag once;
    std::call_once(once, [] {
        pf::Coding::add<NoteServiceCredentials, pf::Object>();
        pf::Coding::add<NoteServiceCredentialStore, pf::Object>();
        pf::Coding::add<OPF_User, pf::Object>();
        pf::ClassRegistry::add<JVShareListView, pf::View>();
        pf::ClassRegistry::add<JVShareToSNSViewController, pf::ViewController>();
    });
}
