// Section 0 of the detail screen, the content of the info: the author row, the head, one row per
// content block (a discussion's row instead, a gallery's carousel, a special's first block) and
// the resource row, with their heights, laid out once per info. Its rows report every tap to it,
// as their protocols each want one delegate, and it hands each on with the block behind the row:
// pictures, galleries, media and navigation to JVInfoMediaActions, votes, PK, the resource choice
// and live reminders to JVInfoVoteActions.
//
//   rows_ = pf::make<JVInfoContentRows>(state_);
//   rows_->attach(infoTableView_, richTextDelegate, media_, votes_);
//   rows_->layout();                                   // when the info arrives
#pragma once

#include <optional>
#include <vector>

#include "detail/JVInfoScreenState.h"
#include "detail/blocks/JVInfoBlockCell.h"
#include "detail/rows/JVInfoDiscussCell.h"
#include "detail/rows/JVInfoGalleryCell.h"
#include "detail/rows/JVInfoHeadCell.h"
#include "detail/rows/JVInfoResourceCell.h"
#include "model/InfoBlock.h"
#include "timeline/InfoSummaryOriginalInfoView.h"
#include "timeline/widgets/UserInfoView.h"
#include "ui/PullListView.h"

class JVInfoMediaActions;
class JVInfoRichTextDelegate;
class JVInfoVoteActions;

class JVInfoContentRows : public pf::Object,
                          public JVInfoBlockCellDelegate,
                          public JVInfoDiscussCellDelegate,
                          public JVInfoGalleryCellDelegate,
                          public JVInfoResourceCellDelegate,
                          public JVInfoHeadCellDelegate,
                          public InfoSummaryOriginalInfoViewDelegate,
                          public UserInfoViewDelegate {
public:
    explicit JVInfoContentRows(pf::Ref<JVInfoScreenState> state);
    // The table the rows live in, the rich-text delegate of every row, and the parts that act on
    // the rows' taps.
    void attach(const pf::Ref<PullListView>& table, JVInfoRichTextDelegate* richText,
                pf::Weak<JVInfoMediaActions> media, pf::Weak<JVInfoVoteActions> votes);

    // ---- The section -----------------------------------------------------------------------------
    // Which rows the info has (head, resource, how many), computed when it arrives.
    void layout();
    int32_t numberOfRows() const;
    float heightForRow(int32_t row);
    pf::Ref<pf::TableViewCell> cellForRow(pf::TableView& table, int32_t row);
    bool hasHead() const { return hasHead_; }
    bool hasResource() const { return hasResource_; }
    uint32_t rowCount() const { return rowCount_; }
    // A plain, clear row for a row that has no cell of its own.
    static pf::Ref<pf::TableViewCell> emptyCell();

    // ---- What the parts ask ----------------------------------------------------------------------
    // The block behind a row (of the class asked), or nothing.
    template <class Block>
    pf::Ref<Block> blockAtRow(int32_t row) const {
        return pf::cast<Block>(anyBlockAtRow(row));
    }
    // The row of a block of the info (its index in the blocks).
    int32_t rowOfBlock(size_t index) const { return int32_t(index) + (hasHead_ ? 2 : 1); }
    // The row of a cell shown in this section, or nothing.
    std::optional<int32_t> rowOfCell(pf::TableViewCell& cell) const;
    // The resource row: the last row of any info but a discussion, when it has a resource.
    bool isResourceRow(int32_t row) const;
    // A row whose content changed, measured and drawn again.
    void reloadRow(int32_t row, bool animated);
    // Every row measured again at the next layout (a block changed its size).
    void remeasure();
    // The whole table drawn again, this section measured anew.
    void reloadAll();

    // ---- What the rows report --------------------------------------------------------------------
    void videoDidClickWithUrl(const std::string& url, const std::string& videoId) override;
    void imageDidClickWithPreviewImageUrl(const std::string& previewUrl, const std::string& originalUrl,
                                          JVInfoBlockCell& cell, pf::Rect imageFrame) override;
    void voteItemDidClickAtIndex(int32_t index, JVInfoBlockCell& cell) override;
    void pkItemDidClickAtIndex(int32_t side, JVInfoBlockCell& cell) override;
    void audioDidClickWithUrl(const std::string& url) override;
    void imageDidClickAtIndex(int32_t index, const std::vector<pf::Ref<ImageItem>>& gallery,
                              JVInfoBlockCell& cell) override;
    void specialItemDidClick(const pf::Ref<SpecialItem>& item) override;
    void setLiveAlarm(bool on, JVInfoBlockCell& cell) override;
    void betMatchDidClickAtIndex(int32_t index, JVInfoBlockCell& cell) override;
    void gameButtonDidClickAtIndex(int32_t tag, JVInfoBlockCell& cell) override;
    void toolDidClickAtIndex(int32_t index, JVInfoBlockCell& cell) override;
    void headImageDidClickWithUrl(const std::string& url) override;
    void originalDiscussDidSelect() override;
    void discussImageDidSelect(const pf::Ref<const pf::Image>& image, pf::Rect frameInCell) override;
    void discussAudioDidSelect() override;
    void voteItemDidClickAtIndexInOriginalInfo(int32_t index) override;
    void imageDidClickAtIndex(int32_t index, const std::vector<pf::Ref<ImageItem>>& gallery,
                              JVInfoGalleryCell& cell) override;
    void resourceDidClickAtIndex(int32_t index, JVInfoResourceCell& cell) override;
    void previewImageItem(const pf::Ref<ImageItem>& item) override;
    void playVideoItem(const pf::Ref<VideoItem>& item) override;
    void playLiveItem(const pf::Ref<LiveItem>& item) override;
    void setAlarmWithLiveInfo(const pf::Ref<InfoSummary>& info, bool on) override;
    void previewGallery(const pf::Ref<InfoSummary>& info, int32_t clickIndex) override;
    void clickSpecialItem(const pf::Ref<SpecialItem>& item) override;
    void moreSpecials(const pf::Ref<InfoSummary>& info) override;
    void userHeadPressed() override;

private:
    pf::Ref<InfoBlock> anyBlockAtRow(int32_t row) const;
    // The block behind a cell's row (of the class asked), or nothing.
    template <class Block>
    pf::Ref<Block> blockOfCell(JVInfoBlockCell& cell) const {
        auto row = rowOfCell(cell);
        return row ? blockAtRow<Block>(*row) : nullptr;
    }
    pf::Ref<pf::TableViewCell> blockCell(pf::TableView& table, int32_t row, int32_t index);
    // The picture of the first block a gallery info was opened at (0 when none matches).
    int32_t galleryStartIndex() const;

    pf::Ref<JVInfoScreenState> state_;
    pf::Weak<PullListView> table_;
    JVInfoRichTextDelegate* richText_ = nullptr;
    pf::Weak<JVInfoMediaActions> media_;
    pf::Weak<JVInfoVoteActions> votes_;
    uint32_t rowCount_ = 0;
    bool hasHead_ = false;
    bool hasResource_ = false;
    // The rows' heights, measured once per info (-1: not yet).
    std::vector<float> heights_;
};
