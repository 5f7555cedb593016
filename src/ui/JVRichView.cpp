/*
 * Routes its label's link and button taps to JVRichTextHandler with the screen delegate and the
 * current content id, and colours links from the theme.
 */
#include "ui/JVRichView.h"

#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"

// The info id is tried first, so a view with both ids reports type 1.
int JVRichView::idType() const { return !currentInfoId_.empty() ? 1 : !currentCommentId_.empty() ? 2 : 0; }

std::string JVRichView::contentId() const {
    // Empty when neither id is set.
    return idType() == 1 ? currentInfoId_ : idType() == 2 ? currentCommentId_ : std::string();
}

bool JVRichView::attributedLabelShouldFollowLink(RichAttributedLabel& label, const RichLink& link) {
    return JVRichTextHandler::attributedLabelShouldFollowLink(label, link, richTextDelegate_, idType(), contentId());
}

std::optional<pf::Color> JVRichView::colorForLink(const RichLink&, int&) {
    return ScreenServices::currentThemeManager().getColorDicWithKey("kPublicLinkColor");
}

void JVRichView::clickRichButton(RichButton& button) {
    JVRichTextHandler::richButtonPressed(button, richTextDelegate_, idType(), contentId());
}
