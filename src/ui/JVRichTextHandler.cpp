/*
 * Reads the tapped link's text back out of the label, decides from the link's URL whether it is a
 * mention, topic or subject, pulls the name out and hands it to the screen delegate. Attachment
 * buttons are routed by their type, and picture taps are logged to the stats manager first.
 * Nothing happens without a delegate, except that picture logging does not need one.
 */
#include "ui/JVRichTextHandler.h"

#include "Quantaflow/JovaStatManager.h"
#include "pf/foundation/Text.h"
#include "pf/ui/Application.h"
#include "ui/Escaped.h"

namespace {
bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }
bool endsWith(const std::string& s, const std::string& p) {
    return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}
// The text between the first and last character, when both are `mark` and something lies between.
std::optional<std::string> between(const std::string& s, char mark) {
    // The length check demands at least one character between the marks: "#a#" yields "a", while
    // "##" and "#" yield nothing.
    if (pf::text::utf16Length(s) < 3 || s.front() != mark || s.back() != mark) return std::nullopt;
    return s.substr(1, s.size() - 2);
}
}  // namespace

bool JVRichTextHandler::attributedLabelShouldFollowLink(const RichAttributedLabel& label, const RichLink& link,
                                                        JVInfoRichTextDelegate* delegate, int, const std::string&) {
    if (!delegate) return false;
    std::string s = pf::text::substring(label.attributedText().string(), link.range);
    if (link.url == MentionLinkURL) {
        s = pf::text::trimWhitespaceAndNewlines(s);
        // Mentions are only reported when the trimmed text starts with "@"; "@小明：" reaches the
        // delegate as "小明".
        if (!startsWith(s, "@")) return false;
        std::string name = s.substr(1);
        // The full-width colon takes several bytes in UTF-8, so its encoded length is cut off
        // instead of a single byte.
        if (endsWith(name, "：")) name.resize(name.size() - std::string("：").size());
        else if (endsWith(name, ":")) name.pop_back();
        delegate->mentionDidSelectWithName(name);
    } else if (link.url == TopicLinkURL) {
        if (auto name = between(s, '#')) delegate->topicDidSelectWithName(*name);
    } else if (link.url == SubjectLinkURL) {
        if (auto inner = between(s, '*')) {
            std::string name = pf::text::trimWhitespaceAndNewlines(*inner);
            // A subject with an icon: the icon's placeholder and the space after it go.
            if (startsWith(name, "&")) name = pf::text::substringFrom(name, 2);
            delegate->subjectDidSelectWithName(name);
        }
    }
    return false;
}

void JVRichTextHandler::richButtonPressed(const RichButton& button, JVInfoRichTextDelegate* delegate, int idType,
                                          const std::string& contentId) {
    // An invalid URL ends the tap here, before any logging or routing.
    pf::Url url(button.url());
    if (!url.isValid()) return;
    // Picture views are logged before the delegate check, so they are counted even when no screen
    // listens.
    if (button.type() == RichButton::kPicture)
        JovaStatManager::sharedInstance().logPictureView(
            std::nullopt, std::nullopt, std::nullopt, url.absoluteString(), idType,
            contentId.empty() ? std::nullopt : JovaStatManager::Arg(contentId));
    if (!delegate) return;
    switch (button.type()) {
        case RichButton::kLink: delegate->linkDidSelectWithURL(url); break;
        case RichButton::kPicture: delegate->imageDidSelectWithURL(url); break;
        case RichButton::kAudio: delegate->audioDidSelectWithURL(url); break;
        case RichButton::kVideo: delegate->videoDidSelectWithURL(url); break;
        default:
            // Content URLs open only with a web or the application's own scheme.
            if (Escaped::isAllowedContentURL(url.absoluteString())) pf::Application::sharedApplication().openURL(url);
    }
}
