// The button a rich label puts over an attachment's placeholder: a web link, a picture, an
// audio clip or a video, with the attachment's URL and the theme's image for its kind.
#pragma once

#include <string>

#include "pf/ui/Button.h"

class RichButton : public pf::Button {
public:
    enum Type { kLink = 0, kPicture = 1, kAudio = 2, kVideo = 3 };

    static pf::Ref<RichButton> getRichButonWithType(int type, const std::string& url);

    int type() const { return type_; }
    const std::string& url() const { return url_; }

private:
    int type_ = kLink;
    std::string url_;
};
