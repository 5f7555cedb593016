// The base of every info-block cell of the detail screen: one content row per block, drawn by
// the cell class of the block's type (JVInfoBlockCellFactory picks it). A cell turns taps into
// the actions of JVInfoBlockCellDelegate, which the screen's content rows (JVInfoContentRows)
// answer; cells never call the server and never change a model. Link and attachment taps in a
// cell's labels go to the rich-text delegate it inherits from JVRichTableViewCell.
//
//   float h = JVInfoBlockCellFactory::cellHeightWithBlock(block);
//   auto cell = JVInfoBlockCellFactory::cellWithBlock(block, table, isLast, infoId);
//   cell->setDelegate(self<JVInfoBlockCellDelegate>());
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pf/graphics/Geometry.h"
#include "pf/ui/TableView.h"
#include "ui/JVRichTableViewCell.h"
#include "ui/RichAttributedLabel.h"

class ImageItem;
class InfoBlock;
class JVInfoBlockCell;
class SpecialItem;

// Every action a block cell hands to the screen. The empty defaults act as "not answered".
class JVInfoBlockCellDelegate {
public:
    virtual ~JVInfoBlockCellDelegate() = default;
    virtual void videoDidClickWithUrl(const std::string& url, const std::string& videoId) {}
    virtual void imageDidClickWithPreviewImageUrl(const std::string& previewUrl, const std::string& originalUrl,
                                                  JVInfoBlockCell& cell, pf::Rect imageFrame) {}
    virtual void voteItemDidClickAtIndex(int32_t index, JVInfoBlockCell& cell) {}
    virtual void pkItemDidClickAtIndex(int32_t side, JVInfoBlockCell& cell) {}
    virtual void audioDidClickWithUrl(const std::string& url) {}
    virtual void imageDidClickAtIndex(int32_t index, const std::vector<pf::Ref<ImageItem>>& gallery,
                                      JVInfoBlockCell& cell) {}
    virtual void specialItemDidClick(const pf::Ref<SpecialItem>& item) {}
    virtual void setLiveAlarm(bool on, JVInfoBlockCell& cell) {}
    virtual void betMatchDidClickAtIndex(int32_t index, JVInfoBlockCell& cell) {}
    virtual void gameButtonDidClickAtIndex(int32_t tag, JVInfoBlockCell& cell) {}
    virtual void toolDidClickAtIndex(int32_t index, JVInfoBlockCell& cell) {}
    // Outside the eleven: the special cell's cover.
    virtual void headImageDidClickWithUrl(const std::string& url) {}
};

class JVInfoBlockCell : public JVRichTableViewCell {
public:
    // Content column of every block cell on the 320-point screen.
    static constexpr float kColumnX = 15;
    static constexpr float kColumnWidth = 290;
    static constexpr float kTopMargin = 5;
    static constexpr float kTextGap = 10;
    static constexpr float kBottomMargin = 5;

    explicit JVInfoBlockCell(std::string reuseIdentifier);

    pf::Weak<JVInfoBlockCellDelegate> delegate() const { return delegate_; }
    void setDelegate(pf::Weak<JVInfoBlockCellDelegate> d) { delegate_ = std::move(d); }
    pf::Ref<JVInfoBlockCellDelegate> lockedDelegate() const { return delegate_.lock(); }
    bool isLastCell() const { return isLastCell_; }
    void setIsLastCell(bool v) { isLastCell_ = v; }

    // The common height of a content row: the text (textHeight + 5, or 5 without text), then,
    // when the block has its media, 10 more after a text and the media's height, then 5.
    static float commonHeight(const InfoBlock& block, bool hasMedia, float mediaHeight);

    // Called by the factory for every row it builds: cells that play a clip of the info (the
    // audio cell) show whether it is the one playing; the others ignore it.
    virtual void showPlayStateForInfo(const std::string& infoId) {}

protected:
    // The content label of the common layout, made on first use at (x, 5) in the width.
    const pf::Ref<RichAttributedLabel>& contentLabel(float x = kColumnX, float width = kColumnWidth);
    // Fills the content label with the block's text (hidden when empty) and answers where the
    // block's media part begins: label height + 15 after a text, else 5.
    float layoutText(const InfoBlock& block, float x = kColumnX, float width = kColumnWidth);

    // Reuses a cell of the identifier from the table, or makes one with the factory.
    template <class Cell>
    static pf::Ref<Cell> dequeue(pf::TableView& table, const std::string& identifier) {
        if (auto reused = pf::cast<Cell>(table.dequeueReusableCell(identifier))) return reused;
        return pf::make<Cell>();
    }

private:
    pf::Weak<JVInfoBlockCellDelegate> delegate_;
    bool isLastCell_ = false;
    pf::Ref<RichAttributedLabel> contentLabel_;
};
