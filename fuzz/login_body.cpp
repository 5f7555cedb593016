// The enciphered login and registration bodies on the portal's side: hex text deciphered under
// the device key the portal issued, then read as a form and signed in or registered. The first
// byte says whether the rest is the hex text as sent, or a body the client's own cipher
// enciphers first (so the form reader and the account checks are reached too).
#include <string>

#include "FuzzSupport.h"
#include "api/LoginBody.h"
#include "portal/AccountService.h"
#include "portal/PortalStore.h"

namespace {
portal::PortalStore* gStore;
portal::PortalStore::DeviceKey gKey;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string folder = fuzz::freshFolder("portal");
    gStore = new portal::PortalStore;
    std::string error;
    FUZZ_CHECK(gStore->open(folder, PF_PORTAL_SEED_DIR, &error));
    // Registrations add rows on every run; durability is not what is tested here.
    gStore->db().execScript("PRAGMA synchronous=OFF;");
    gKey = gStore->issueDeviceKey("fuzz-device");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in{data, size};
    uint8_t mode = in.take();
    std::string rest(in.rest());
    std::string hex = mode & 1 ? LoginBody::encryptedBody(rest, gKey.keyHex) : rest;
    portal::AccountService accounts(*gStore);
    auto opened = accounts.open(mode & 2 ? gKey.initId : std::string(in.rest().substr(0, 8)), hex);
    if (opened.code != 0) return 0;
    switch ((mode >> 2) & 3) {
        case 0: accounts.login(opened.form, opened.deviceId); break;
        case 1: accounts.registerPassport(opened.form); break;
        case 2: accounts.registerPhone(opened.form); break;
        case 3: accounts.registerSns(opened.form); break;
    }
    return 0;
}
