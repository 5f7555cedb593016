// What a platform offers that shares a titled link card (title, link, site, comment, summary and
// a picture) rather than plain text: the QQ zone. Screens of other subsystems post such a card
// through this interface, never through the platform's own class.
#pragma once

#include <optional>
#include <string>

#include "pf/foundation/Data.h"

class OpenPlatformTitledShare {
public:
    using Text = std::optional<std::string>;

    virtual ~OpenPlatformTitledShare() = default;
    virtual void PostShareTitle(const Text& title, const Text& tUrl, const Text& site, const Text& sUrl,
                                const Text& comment, const Text& summary, const std::optional<pf::Data>& imageData) = 0;
};
