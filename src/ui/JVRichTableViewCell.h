// The base of table cells that show a rich text; answers its label exactly as JVRichView does.
#pragma once

#include <string>

#include "ui/JVRichTextHandler.h"
#include "pf/ui/TableViewCell.h"

// Serves as its own label's delegate and hands every link and button tap to JVRichTextHandler,
// together with the screen delegate and the id of the shown content.
class JVRichTableViewCell : public pf::TableViewCell, public RichAttributedLabelDelegate {
public:
    using pf::TableViewCell::TableViewCell;

    JVInfoRichTextDelegate* richTextDelegate() const { return richTextDelegate_; }
    // The pointer is not owned; while it is null no tap reaches a screen, although picture taps
    // are still logged.
    void setRichTextDelegate(JVInfoRichTextDelegate* d) { richTextDelegate_ = d; }
    const std::string& currentInfoId() const { return currentInfoId_; }
    void setCurrentInfoId(const std::string& id) { currentInfoId_ = id; }
    const std::string& currentCommentId() const { return currentCommentId_; }
    void setCurrentCommentId(const std::string& id) { currentCommentId_ = id; }
    // 1 with an info id, else 2 with a comment id, else 0 (no id).
    int idType() const { return !currentInfoId_.empty() ? 1 : !currentCommentId_.empty() ? 2 : 0; }
    // When both ids are set the info id wins, and with neither it is empty.
    std::string contentId() const {
        return idType() == 1 ? currentInfoId_ : idType() == 2 ? currentCommentId_ : std::string();
    }

    // The handler always answers false, so the label never opens the link itself.
    bool attributedLabelShouldFollowLink(RichAttributedLabel& label, const RichLink& link) override {
        return JVRichTextHandler::attributedLabelShouldFollowLink(label, link, richTextDelegate_, idType(),
                                                                  contentId());
    }
    std::optional<pf::Color> colorForLink(const RichLink& link, int& underlineStyle) override;
    void clickRichButton(RichButton& button) override {
        JVRichTextHandler::richButtonPressed(button, richTextDelegate_, idType(), contentId());
    }

private:
    // Not owned by the cell; whoever sets it must keep it alive while the cell can be tapped.
    JVInfoRichTextDelegate* richTextDelegate_ = nullptr;
    std::string currentInfoId_;
    std::string currentCommentId_;
};
