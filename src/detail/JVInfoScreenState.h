// What the detail screen and its parts share: the opener's properties, the info shown and its
// summary's reply bytes. The screen owns it and sets the info as it arrives (or drops it after an
// account change); the parts read it, and change the models inside it as their answers arrive.
//
//   auto state = pf::make<JVInfoScreenState>();
//   media_ = pf::make<JVInfoMediaActions>(state, ...);   // every part over the same state
#pragma once

#include <string>

#include "model/Info.h"
#include "model/JVUser.h"
#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"

class JVInfoScreenState : public pf::Object {
public:
    // The opener's properties.
    std::string infoId, originInfoId, imageUrl;
    bool fromCover = false;
    bool usedInAlbum = false;

    // The loaded detail (nothing until it arrives, and after an account change), and the summary
    // reply as it came: the write screen and the live reminder rebuild a summary from it.
    pf::Ref<Info> info;
    pf::Value infoSummaryData;

    // A discussion (type 10): its only content row is the discussion and its quoted original.
    bool isDiscussion() const { return info && info->type() == 10; }
    // The author's user id and nickname, as the statistics name the source ("" without an info).
    std::string authorId() const { return author() ? author()->userId() : std::string(); }
    std::string authorName() const { return author() ? author()->nickname() : std::string(); }

private:
    pf::Ref<JVUser> author() const { return info ? info->user() : nullptr; }
};
