/*
 * Works out whether the run info's user may bet, and builds the web addresses and side names the
 * betting screens show. Each function keeps no state and reads only its arguments, the build info,
 * the bundle and the configuration.
 */
#include "betting/BettingAccess.h"

#include "api/RunInfo.h"
#include "config/BuildInfo.h"
#include "model/JVUser.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/Configuration.h"
#include "pf/foundation/Text.h"

namespace BettingAccess {

bool isBettingMember(const RunInfo& runInfo) {
    auto user = runInfo.user();
    return user && user->loginType() != JVUser::kLoginTypeGuest;
}

std::string rulesPageUrl() {
    // Channel and bundle identifier are percent-encoded as form values, so characters such as & or
    // = in them cannot break the query string.
    auto escape = [](const std::string& s) {
        return pf::text::percentEncode(s, pf::text::AllowedCharacters::formValue());
    };
    return pf::format("%s/guessing/about.html?channel=%s&bundleid=%s", BuildInfo::getWebURLString().c_str(),
                      escape(BuildInfo::getAppChannelString()).c_str(),
                      escape(pf::Bundle::main().bundleIdentifier()).c_str());
}

std::string downloadPageUrl() {
    // The web site's download.html is passed as the default for when neither configuration key
    // gives a URL.
    return pf::Configuration::url("K5_DOWNLOAD_URL", "DownloadURL", BuildInfo::getWebURLString() + "/download.html");
}

std::string sideName(int32_t index, const std::string& teamA, const std::string& teamB) {
    if (index == 1) return teamA;
    if (index == 2) return teamB;
    return "双方战平";
}

std::string shortSideName(const std::string& name) {
    // Length is counted in UTF-16 units. A 10-unit name comes back unchanged; an 11-unit name
    // becomes its first 10 units plus "...".
    if (pf::text::utf16Length(name) < 11) return name;
    return pf::text::substringTo(name, 10) + "...";
}

}  // namespace BettingAccess
