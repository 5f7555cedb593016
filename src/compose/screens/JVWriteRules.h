// The write screen's rules as pure functions: the title and the length limit of each kind of
// writing, the refusals of "发送", the count label, the fixed pre-string, a picture's size units,
// the recent-@ list and the frames of the input as it grows. The screen and its parts apply them;
// tests call them directly.
//
//   auto [title, message] = JVWriteRules::sendRefusal(type, text, hasAttachment);
//   if (!title.empty()) ZVSimpleHUD::showWithTitle(title, message);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "compose/screens/JVWriteDraftKeeper.h"
#include "pf/foundation/Range.h"
#include "pf/foundation/Value.h"
#include "pf/graphics/Geometry.h"

class JVWriteRules {
public:
    // The rows of the screen's layout.
    static constexpr float kToolbarHeight = 45;
    static constexpr float kOptionRowHeight = 30;
    static constexpr float kCountRowHeight = 21;
    static constexpr float kAttachmentRowHeight = 40;

    static std::string titleForType(int type);
    static int wordsLimitForType(int type);
    static int draftTypeForControllerType(int type) { return JVWriteDraftKeeper::draftTypeForControllerType(type); }
    static int controllerTypeForDraftType(int type) { return JVWriteDraftKeeper::controllerTypeForDraftType(type); }
    // "" when the text may be sent; else the HUD title (and message) of the refusal.
    static std::pair<std::string, std::string> sendRefusal(int type, const std::string& text, bool hasAttachment);
    // The count label: nullopt when hidden (more than 99 left), else the number shown.
    static std::optional<int> remainingShown(int limit, const std::string& text);
    // Whether an edit of `range` (or an insertion at the caret) is allowed under a fixed pre-string.
    static bool editAllowed(const std::string& text, const std::string& preString, pf::Range range);
    static bool insertionAllowed(const std::string& preString, int64_t caret);
    // Units of a picture for the size check: width x height / (1048576 / (bits per pixel / bits per component)).
    static int64_t pictureUnits(int64_t width, int64_t height, int bitsPerPixel = 32, int bitsPerComponent = 8);
    // The recent-@ list after mentioning a name (limit 20; a name already first changes nothing).
    static pf::Array recordRecentName(pf::Array list, const std::string& name, size_t limit = 20);

    // Frames of the growth rule for a post view height: the input takes the room the rows leave
    // (a longer text scrolls inside it), so the attachment row stays at the bottom, over the toolbar.
    struct Layout {
        pf::Rect input, attachments, content;
    };
    static Layout layoutFor(float postHeight, float viewWidth, bool optionRow, bool attachmentRow, bool countShown);
};
