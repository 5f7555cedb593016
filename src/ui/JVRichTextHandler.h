// Tap routing of rich texts: what a tapped link or attachment button of a RichAttributedLabel
// is (a mention, a topic, a subject, a picture, an audio clip, a video, a web link) and which
// operation of the screen that owns the text hears of it. The label never opens a URL itself.
#pragma once

#include <string>

#include "pf/foundation/Url.h"
#include "ui/RichAttributedLabel.h"

// What the screens showing rich texts answer.
class JVInfoRichTextDelegate {
public:
    virtual ~JVInfoRichTextDelegate() = default;
    virtual void mentionDidSelectWithName(const std::string& name) = 0;
    virtual void topicDidSelectWithName(const std::string& name) = 0;
    virtual void subjectDidSelectWithName(const std::string& name) = 0;
    virtual void videoDidSelectWithURL(const pf::Url& url) = 0;
    virtual void audioDidSelectWithURL(const pf::Url& url) = 0;
    virtual void imageDidSelectWithURL(const pf::Url& url) = 0;
    virtual void linkDidSelectWithURL(const pf::Url& url) = 0;
};

namespace JVRichTextHandler {

// Always false: the label is never told to open a link.
bool attributedLabelShouldFollowLink(const RichAttributedLabel& label, const RichLink& link,
                                     JVInfoRichTextDelegate* delegate, int idType, const std::string& contentId);
void richButtonPressed(const RichButton& button, JVInfoRichTextDelegate* delegate, int idType,
                       const std::string& contentId);

}  // namespace JVRichTextHandler
