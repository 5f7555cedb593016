// Where a post's text becomes what a rich label shows, and where such a text is measured. In
// rich mode two passes run over the raw text first (bare web addresses become "[href:url]"
// tokens; subjects "*name*" with a known icon get an "[icon:url]" token), then the markup is
// parsed; mentions ("@name"), topics ("#topic#") and subjects become custom links with fixed
// marker URLs that the tap routing recognises. Plain mode shows the text as it is.
//
//   auto fill = CreateRichAttributeLabelFrowString::sharedInstance().richTextForLabel(
//       text, /*rich*/ true, font, color, /*autoCheck*/ true);
//   float h = CreateRichAttributeLabelFrowString::sharedInstance()
//                 .calculationOHALabelHeight(text, true, 15, 290);   // any thread
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pf/foundation/Object.h"
#include "pf/foundation/Range.h"
#include "pf/foundation/Url.h"
#include "pf/graphics/AttributedString.h"
#include "ui/RichImageInfo.h"

// Marker URLs of mention, topic and subject links; never fetched, never equal to a real link.
extern const char* const MentionLinkURL;
extern const char* const TopicLinkURL;
extern const char* const SubjectLinkURL;

class CreateRichAttributeLabelFrowString : public pf::Object {
public:
    // The per-user settings entry: subject name to subject icon URL.
    static constexpr const char* kKeyOfSubjectNameToUrl = "kKeyOfSubjectNameToUrl";

    static CreateRichAttributeLabelFrowString& sharedInstance();

    struct CustomLink {
        pf::Range range;
        std::string url;
        bool operator==(const CustomLink&) const = default;
    };
    // What a rich label is filled with: the styled text, its attachments, its custom links and
    // whether web addresses in it are detected as links (never underlined).
    struct LabelText {
        pf::AttributedString text;
        std::vector<RichImageInfo> images;
        std::vector<CustomLink> customLinks;
        bool detectsLinks = false;
        bool onlyCatchTouchesOnLinks = false;
    };
    // The fill of a label (main thread): autoCheck marks mentions, topics and subjects and
    // detects web links; without it only the given custom link is added.
    LabelText richTextForLabel(const std::string& text, bool rich, const pf::Font& font, const pf::Color& color,
                               bool autoCheck, pf::Range customLinkRange = pf::Range::none(),
                               const std::optional<std::string>& customUrl = std::nullopt);

    // The height of the text at the width with the system font of the size; 0 for no text. Safe
    // on any thread (it uses a parser of its own).
    float calculationOHALabelHeight(const std::string& text, bool rich, int fontSize, float width) const;

    // Both passes and a fresh parse; the records are kept in images_ (main thread).
    pf::AttributedString getAttributedStringWith(const std::string& text);
    static std::string transformLinkString(const std::string& text);
    static std::string transformSubjectIconString(const std::string& text);
    static std::vector<pf::Range> addAtArr(const std::string& text);
    static std::vector<pf::Range> addTopicArr(const std::string& text);
    static std::vector<pf::Range> addSubjectArr(const std::string& text);
    static std::vector<std::string> addHttpArr(const std::string& text);

    const std::vector<RichImageInfo>& images() const { return images_; }
    pf::Range customLinkRange() const { return customLinkRange_; }
    void setCustomLinkRange(pf::Range r) { customLinkRange_ = r; }
    const std::optional<std::string>& customUrl() const { return customUrl_; }
    void setCustomUrl(std::optional<std::string> url) { customUrl_ = std::move(url); }

private:
    static pf::AttributedString parsed(const std::string& text, std::vector<RichImageInfo>* images);
    std::vector<RichImageInfo> images_;
    std::optional<std::string> customUrl_;
    pf::Range customLinkRange_ = pf::Range::none();
};
