// The base of plain views that show a rich text: the delegate of their RichAttributedLabel,
// colouring links with the theme's link colour and routing taps, with the id of the shown
// content, to the screen (JVInfoRichTextDelegate).
#pragma once

#include <string>

#include "ui/JVRichTextHandler.h"
#include "pf/ui/View.h"

class JVRichView : public pf::View, public RichAttributedLabelDelegate {
public:
    using pf::View::View;

    JVInfoRichTextDelegate* richTextDelegate() const { return richTextDelegate_; }
    void setRichTextDelegate(JVInfoRichTextDelegate* d) { richTextDelegate_ = d; }
    const std::string& currentInfoId() const { return currentInfoId_; }
    void setCurrentInfoId(const std::string& id) { currentInfoId_ = id; }
    const std::string& currentCommentId() const { return currentCommentId_; }
    void setCurrentCommentId(const std::string& id) { currentCommentId_ = id; }
    // 1 with an info id, else 2 with a comment id, else 0 (no id).
    int idType() const;
    std::string contentId() const;

    bool attributedLabelShouldFollowLink(RichAttributedLabel& label, const RichLink& link) override;
    std::optional<pf::Color> colorForLink(const RichLink& link, int& underlineStyle) override;
    void clickRichButton(RichButton& button) override;

private:
    JVInfoRichTextDelegate* richTextDelegate_ = nullptr;
    std::string currentInfoId_;
    std::string currentCommentId_;
};
