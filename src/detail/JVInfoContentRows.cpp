/*
 * Turns the info in the shared screen state into the rows of section 0 and answers the table's
 * questions about them. layout() must run when the info arrives: it sets hasHead_, hasResource_
 * and rowCount_, then clears the height cache, which heightForRow fills one row at a time.
 * cellForRow and heightForRow choose a row's kind in the same order (author, resource,
 * type-specific row, head, block), so the two must change together. Taps from the cells come back
 * here, are mapped from cell to row to block, and are passed to the weakly held media or vote
 * parts. A tap is dropped once the part it needs is gone.
 */
#include "detail/JVInfoContentRows.h"

#include <cctype>

#include "detail/JVInfoMediaActions.h"
#include "detail/JVInfoVoteActions.h"
#include "detail/blocks/JVInfoBlockCellFactory.h"
#include "detail/rows/JVInfoUserCell.h"
#include "model/BetsInfoBlock.h"
#include "model/GalleryInfoBlock.h"
#include "model/GameInfoBlock.h"
#include "model/ImageInfoBlock.h"
#include "model/ImageItem.h"
#include "model/InfoHead.h"
#include "model/LiveInfoBlock.h"
#include "model/Resource.h"
#include "model/ToolInfoBlock.h"

JVInfoContentRows::JVInfoContentRows(pf::Ref<JVInfoScreenState> state) : state_(std::move(state)) {}

void JVInfoContentRows::attach(const pf::Ref<PullListView>& table, JVInfoRichTextDelegate* richText,
                               pf::Weak<JVInfoMediaActions> media, pf::Weak<JVInfoVoteActions> votes) {
    // The table and both action parts are held weakly, so these rows keep none of them alive.
    // richText_ is a raw pointer handed to every cell and is not owned here.
    table_ = table;
    richText_ = richText;
    media_ = std::move(media);
    votes_ = std::move(votes);
}

// ---- Layout ---------------------------------------------------------------------------------------------

void JVInfoContentRows::layout() {
    const auto& info = state_->info;
    // Without an info, the previous counts and heights stay as they were.
    if (!info) return;
    const auto& head = info->head();
    const int32_t type = info->type();
    // Types 26 and 27 never get a head row, even when the head has a title or an image, because
    // their row 1 is the carousel or the first block.
    hasHead_ = head && (!head->imageUrl().empty() || !head->title().empty()) && type != 27 && type != 26;
    const auto& resource = info->resource();
    // A resource counts only when it has both a title and a description.
    hasResource_ = resource && !resource->title().empty() && !resource->desc().empty();
    const uint32_t blocks = info->blocks() ? uint32_t(info->blocks()->size()) : 0;
    // Traced counts: type 10 is always the author plus the discussion, 2 rows. Type 26 with a
    // resource is 2 + 1 = 3. Any other type with a head, four blocks and a resource is 1 + 1 + 4 +
    // 1 = 7, with the blocks in rows 2 to 5 and the resource in row 6.
    if (type == 10) rowCount_ = 2;
    else if (type == 26 || type == 27) rowCount_ = 2 + (hasResource_ ? 1 : 0);
    else rowCount_ = 1 + (hasHead_ ? 1 : 0) + blocks + (hasResource_ ? 1 : 0);
    // A new row count makes every measured height stale, so the cache is rebuilt at the new size.
    remeasure();
}

int32_t JVInfoContentRows::numberOfRows() const {
    const auto& info = state_->info;
    // A deleted info reports zero rows while rowCount_ keeps its layout value, so reloadRow
    // refuses every row until the info changes.
    return info && !info->isDeleted() ? int32_t(rowCount_) : 0;
}

bool JVInfoContentRows::isResourceRow(int32_t row) const {
    const auto& info = state_->info;
    // The resource row is the last row (row + 1 == rowCount_) and never row 0. With rowCount_ 7 it
    // is row 6. A discussion info never has one, even when its resource qualifies.
    return info && hasResource_ && info->type() != 10 && row > 0 && uint32_t(row) + 1 == rowCount_;
}

// -1 marks a row as not measured. heightForRow treats any negative value that way and any value of
// 0 or more as final.
void JVInfoContentRows::remeasure() { heights_.assign(rowCount_, -1.f); }

void JVInfoContentRows::reloadAll() {
    remeasure();
    if (auto table = table_.lock()) table->reloadData();
}

void JVInfoContentRows::reloadRow(int32_t row, bool animated) {
    auto table = table_.lock();
    // A row outside what numberOfRows reports is ignored, and so is any call after the table has
    // gone.
    if (!table || row < 0 || row >= numberOfRows()) return;
    // Only this row's cached height is dropped, so the table measures it again during the reload
    // and keeps the other rows' heights.
    if (size_t(row) < heights_.size()) heights_[size_t(row)] = -1;
    table->reloadRowsAtIndexPaths(
        {pf::IndexPath(0, row)}, animated ? pf::TableView::RowAnimation::Automatic : pf::TableView::RowAnimation::None);
}

std::optional<int32_t> JVInfoContentRows::rowOfCell(pf::TableViewCell& cell) const {
    auto table = table_.lock();
    // A cell the table no longer shows, or any cell once the table is gone, yields no row. A cell
    // in another section is rejected too.
    auto path = table ? table->indexPathForCell(cell) : std::nullopt;
    if (!path || path->section != 0) return std::nullopt;
    return path->row;
}

pf::Ref<InfoBlock> JVInfoContentRows::anyBlockAtRow(int32_t row) const {
    const auto& info = state_->info;
    if (!info || !info->blocks()) return nullptr;
    // Blocks start at row 1 without a head and at row 2 with one: with a head, row 4 is block 2.
    // Types 26 and 27 have no head, so their row 1 maps to block 0.
    const int32_t index = row - (hasHead_ ? 2 : 1);
    if (index < 0 || index >= int32_t(info->blocks()->size())) return nullptr;
    return (*info->blocks())[size_t(index)];
}

// The last block that has a row to show: a block of a kind with no cell class (a module the
// program is built without) takes no room, so the closing padding and footer go to the one above.
static int32_t lastShownBlock(const pf::Ref<Info>& info) {
    const auto& blocks = info ? info->blocks() : nullptr;
    // Walks back from the last block and returns the first one with a positive height, or -1 when
    // there are no blocks or none has height. For example, heights 80, 0, 40, 0 give index 2.
    for (int32_t i = blocks ? int32_t(blocks->size()) - 1 : -1; i >= 0; --i)
        if (JVInfoBlockCellFactory::cellHeightWithBlock((*blocks)[size_t(i)]) > 0) return i;
    return -1;
}

float JVInfoContentRows::heightForRow(int32_t row) {
    const auto& info = state_->info;
    // In album use every row is 0 high. Rows beyond the cache, such as any row before the first
    // layout, are 0 as well.
    if (!info || state_->usedInAlbum || row < 0 || size_t(row) >= heights_.size()) return 0;
    float& h = heights_[size_t(row)];
    // A measured height, 0 included, is reused until remeasure or reloadRow resets it to -1.
    if (h >= 0) return h;
    const int32_t type = info->type();
    const auto blockCount = info->blocks() ? int32_t(info->blocks()->size()) : 0;
    // The resource test comes before the type tests, as in cellForRow. A gallery's or special's
    // resource row therefore gets the resource height rather than falling into the zero branch for
    // types 26 and 27.
    if (row == 0) h = JVInfoUserCell::kHeight;
    else if (isResourceRow(row)) h = JVInfoResourceCell::heightWithResource(info->resource());
    else if (type == 10) h = row == 1 ? JVInfoDiscussCell::heightWithInfo(info) : 0;
    else if (type == 26 && row == 1) h = JVInfoGalleryCell::heightWithInfo(info);
    else if (type == 27 && row == 1) {
        // A special shows its first block in row 1, with the closing 5 points only when no block
        // follows it.
        h = blockCount > 0 ? JVInfoBlockCellFactory::cellHeightWithBlock(info->blocks()->front()) +
                                 (lastShownBlock(info) == 0 ? 5 : 0)
                           : 0;
    } else if (type == 26 || type == 27) h = 0;
    else if (hasHead_ && row == 1) h = JVInfoHeadCell::heightWithHead(info->head());
    else {
        // A plain block row: without a head, row 3 is block 2. Only the last shown block gets the
        // 5 closing points, so a 120-point block at the end measures 125.
        const int32_t index = row - (hasHead_ ? 2 : 1);
        if (index >= 0 && index < blockCount) {
            h = JVInfoBlockCellFactory::cellHeightWithBlock((*info->blocks())[size_t(index)]);
            // lastShownBlock scans the blocks from the end again for each row measured; nothing
            // caches its result.
            if (index == lastShownBlock(info)) h += 5;
        } else {
            h = 0;
        }
    }
    return h;
}

pf::Ref<pf::TableViewCell> JVInfoContentRows::emptyCell() {
    // A new cell each time, never dequeued, with no selection highlight and a clear background, so
    // nothing of it shows on the table.
    auto cell = pf::make<pf::TableViewCell>();
    cell->setSelectionStyle(pf::TableViewCell::SelectionStyle::None);
    cell->setBackgroundColor(pf::Color::clear());
    return cell;
}

pf::Ref<pf::TableViewCell> JVInfoContentRows::blockCell(pf::TableView& table, int32_t row, int32_t index) {
    const auto& info = state_->info;
    const auto blockCount = info->blocks() ? int32_t(info->blocks()->size()) : 0;
    // An index outside the blocks gives no cell at all, not an empty one.
    if (index < 0 || index >= blockCount) return nullptr;
    const auto& block = (*info->blocks())[size_t(index)];
    // A live block gets the info's current subscription flag before its cell is built from it.
    if (auto live = pf::cast<LiveInfoBlock>(block)) live->setIsSubscibed(info->isSubscribed());
    // With a resource row after them, no block row satisfies row + 1 == rowCount_, so none is
    // marked last. Without a resource, the last shown block is marked, the same block that
    // heightForRow pads.
    const bool last = hasResource_ ? uint32_t(row) + 1 == rowCount_ : index == lastShownBlock(info);
    auto c = JVInfoBlockCellFactory::cellWithBlock(block, table, last, info->infoId());
    // A block kind with no cell class gets the plain empty cell.
    if (!c) return emptyCell();
    // Every cell, new or reused, gets this info's id and these rows as delegate again, because a
    // dequeued cell may carry another row's settings.
    c->setCurrentInfoId(info->infoId());
    c->setDelegate(self<JVInfoContentRows>());
    c->setRichTextDelegate(richText_);
    return c;
}

pf::Ref<pf::TableViewCell> JVInfoContentRows::cellForRow(pf::TableView& table, int32_t row) {
    const auto& info = state_->info;
    if (!info) return nullptr;
    // Every row's cell reports its taps to these rows, so they all end in the handlers below.
    auto me = self<JVInfoContentRows>();
    const int32_t type = info->type();
    // Tested first, as in heightForRow, so the last row of a gallery or special info with a
    // resource is the resource cell.
    if (isResourceRow(row)) {
        auto resource = pf::cast<JVInfoResourceCell>(table.dequeueReusableCell(JVInfoResourceCell::kReuseIdentifier));
        // The delegate is set only on a newly made resource cell; a dequeued one keeps the
        // delegate it already has.
        if (!resource) {
            resource = pf::make<JVInfoResourceCell>();
            resource->setDelegate(me);
        }
        resource->prepareWithResource(info->resource());
        return resource;
    }
    if (row == 0) {
        auto user = pf::cast<JVInfoUserCell>(table.dequeueReusableCell(JVInfoUserCell::kReuseIdentifier));
        if (!user) user = pf::make<JVInfoUserCell>();
        // The user view's delegate is set on every use, new or dequeued.
        user->userView()->setDelegate(me);
        user->prepareWithInfo(info);
        return user;
    }
    if (type == 10) {
        // A discussion info has only rows 0 and 1, so any other row gets no cell.
        if (row != 1) return nullptr;
        auto discuss = JVInfoDiscussCell::cellWithInfo(info, table);
        discuss->setCurrentInfoId(state_->infoId);
        discuss->setDelegate(me);
        discuss->setRichTextDelegate(richText_);
        // The quoted original inside a discussion, when there is one, also reports its taps and
        // rich text to these rows. They then reach the media and vote parts through the
        // original-info handlers below.
        if (auto original = discuss->originalView()) {
            original->setSourceDelegate(me);
            original->setRichTextDelegate(richText_);
        }
        return discuss;
    }
    if (type == 26) {
        if (row != 1) return nullptr;
        auto gallery = JVInfoGalleryCell::cellWithInfo(info, table);
        gallery->setCurrentInfoId(state_->infoId);
        // The carousel opens at the picture the screen was opened for, or at 0 when none matches.
        gallery->flowCover()->setCurrentItemIndex(galleryStartIndex());
        gallery->setDelegate(me);
        gallery->setRichTextDelegate(richText_);
        return gallery;
    }
    // A special shows only its first block, in row 1. Its other blocks have no rows, since
    // rowCount_ is 2 plus the resource row.
    if (type == 27) return row == 1 ? blockCell(table, row, 0) : nullptr;
    if (hasHead_ && row == 1) {
        auto head = pf::cast<JVInfoHeadCell>(table.dequeueReusableCell(JVInfoHeadCell::kReuseIdentifier));
        if (!head) head = pf::make<JVInfoHeadCell>();
        head->setDelegate(me);
        head->prepareWithHead(info->head());
        return head;
    }
    // Any remaining row is a block. blockCell turns the row back into a block index and rejects an
    // index outside the blocks.
    return blockCell(table, row, row - (hasHead_ ? 2 : 1));
}

int32_t JVInfoContentRows::galleryStartIndex() const {
    const auto& info = state_->info;
    const std::string& imageUrl = state_->imageUrl;
    // Without a requested picture, or without blocks, the carousel starts at picture 0.
    if (imageUrl.empty() || !info || !info->blocks() || info->blocks()->empty()) return 0;
    auto block = pf::cast<GalleryInfoBlock>(info->blocks()->front());
    if (!block || !block->imageItems()) return 0;
    // Case is ignored byte by byte, so "A.JPG" matches "a.jpg". The first matching picture wins,
    // and a missing item is skipped.
    auto lower = [](std::string s) {
        for (auto& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        return s;
    };
    const std::string wanted = lower(imageUrl);
    const auto& items = *block->imageItems();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] && lower(items[i]->url()) == wanted) return int32_t(i);
    return 0;
}

// ---- What the rows report: the block behind the row, handed to the part that acts -------------------------

void JVInfoContentRows::imageDidClickWithPreviewImageUrl(const std::string& previewUrl, const std::string& originalUrl,
                                                         JVInfoBlockCell& cell, pf::Rect) {
    // Only a picture block's own row opens its picture (a cell reused for another row does not).
    auto media = media_.lock();
    // The block is looked up from the cell's current row at tap time. If the row holds a different
    // kind of block, or the media part is gone, the tap does nothing.
    if (auto block = blockOfCell<ImageInfoBlock>(cell); block && media)
        media->showPicture(*block, previewUrl, originalUrl);
}

void JVInfoContentRows::imageDidClickAtIndex(int32_t index, const std::vector<pf::Ref<ImageItem>>& gallery,
                                             JVInfoBlockCell& cell) {
    auto media = media_.lock();
    // The gallery shown is the one the cell passes in, while the logged block is whatever block is
    // now at the cell's row.
    if (auto block = blockOfCell<GalleryInfoBlock>(cell); block && media) media->showGallery(*block, gallery, index);
}

void JVInfoContentRows::imageDidClickAtIndex(int32_t index, const std::vector<pf::Ref<ImageItem>>& gallery,
                                             JVInfoGalleryCell& cell) {
    // The carousel of a gallery info: its first block.
    const auto& info = state_->info;
    auto media = media_.lock();
    // The carousel cell must sit in row 1 of a type-26 info with blocks; otherwise the tap is
    // dropped.
    if (!media || rowOfCell(cell) != 1 || !info || info->type() != 26 || !info->blocks() || info->blocks()->empty())
        return;
    // A first block that is not a gallery block drops the tap too.
    if (auto block = pf::cast<GalleryInfoBlock>(info->blocks()->front())) media->showGallery(*block, gallery, index);
}

void JVInfoContentRows::betMatchDidClickAtIndex(int32_t index, JVInfoBlockCell& cell) {
    auto media = media_.lock();
    if (auto block = blockOfCell<BetsInfoBlock>(cell); block && media) media->showBetMatch(*block, index);
}

void JVInfoContentRows::gameButtonDidClickAtIndex(int32_t, JVInfoBlockCell& cell) {
    // Games open through a static function, so this works even after the media part has gone; only
    // the block lookup is needed.
    if (auto game = blockOfCell<GameInfoBlock>(cell)) JVInfoMediaActions::openGame(*game);
}

void JVInfoContentRows::toolDidClickAtIndex(int32_t, JVInfoBlockCell& cell) {
    auto media = media_.lock();
    if (auto tool = blockOfCell<ToolInfoBlock>(cell); tool && media) media->openTool(*tool);
}

void JVInfoContentRows::videoDidClickWithUrl(const std::string& url, const std::string& videoId) {
    // Taps that carry their own addresses or items go straight to the media part without a row or
    // block lookup.
    if (auto media = media_.lock()) media->playBlockVideo(url, videoId);
}

void JVInfoContentRows::audioDidClickWithUrl(const std::string& url) {
    if (auto media = media_.lock()) media->playBlockAudio(url);
}

void JVInfoContentRows::specialItemDidClick(const pf::Ref<SpecialItem>& item) {
    if (auto media = media_.lock()) media->openSpecialItem(item);
}

void JVInfoContentRows::headImageDidClickWithUrl(const std::string& url) {
    if (auto media = media_.lock()) media->showHeadPicture(url);
}

void JVInfoContentRows::originalDiscussDidSelect() {
    if (auto media = media_.lock()) media->openOriginalInfo();
}

void JVInfoContentRows::discussImageDidSelect(const pf::Ref<const pf::Image>&, pf::Rect) {
    if (auto media = media_.lock()) media->showDiscussionPicture();
}

void JVInfoContentRows::discussAudioDidSelect() {
    if (auto media = media_.lock()) media->playDiscussionAudio();
}

void JVInfoContentRows::previewImageItem(const pf::Ref<ImageItem>& item) {
    if (auto media = media_.lock()) media->showImage(item);
}

void JVInfoContentRows::playVideoItem(const pf::Ref<VideoItem>& item) {
    if (auto media = media_.lock()) media->playOriginalVideo(item);
}

void JVInfoContentRows::playLiveItem(const pf::Ref<LiveItem>& item) {
    if (auto media = media_.lock()) media->playOriginalLive(item);
}

void JVInfoContentRows::previewGallery(const pf::Ref<InfoSummary>& info, int32_t clickIndex) {
    if (auto media = media_.lock()) media->loadOriginalGallery(info, clickIndex);
}

void JVInfoContentRows::clickSpecialItem(const pf::Ref<SpecialItem>& item) {
    if (auto media = media_.lock()) media->openOriginalSpecialItem(item);
}

void JVInfoContentRows::moreSpecials(const pf::Ref<InfoSummary>&) {
    if (auto media = media_.lock()) media->openOriginalInfo();
}

void JVInfoContentRows::userHeadPressed() {
    // The author opened is the shown info's user, not the author of a quoted original.
    if (auto media = media_.lock(); media && state_->info) media->showUser(state_->info->user());
}

void JVInfoContentRows::voteItemDidClickAtIndex(int32_t index, JVInfoBlockCell& cell) {
    // The cell's row, or nothing when the cell is no longer shown, goes with the vote. The first
    // argument tells a plain vote (false) from a PK side (true).
    if (auto votes = votes_.lock()) votes->vote(false, index, rowOfCell(cell));
}

void JVInfoContentRows::pkItemDidClickAtIndex(int32_t side, JVInfoBlockCell& cell) {
    if (auto votes = votes_.lock()) votes->vote(true, side, rowOfCell(cell));
}

void JVInfoContentRows::setLiveAlarm(bool on, JVInfoBlockCell& cell) {
    if (auto votes = votes_.lock()) votes->setLiveAlarm(on, rowOfCell(cell));
}

void JVInfoContentRows::resourceDidClickAtIndex(int32_t index, JVInfoResourceCell& cell) {
    // The resource choice goes to the vote part as well, together with the row of the resource
    // cell.
    if (auto votes = votes_.lock()) votes->chooseResource(index, rowOfCell(cell));
}

void JVInfoContentRows::voteItemDidClickAtIndexInOriginalInfo(int32_t index) {
    // Votes in a quoted original carry only the item index and no row.
    if (auto votes = votes_.lock()) votes->voteInOriginalInfo(index);
}

void JVInfoContentRows::setAlarmWithLiveInfo(const pf::Ref<InfoSummary>& info, bool on) {
    if (auto votes = votes_.lock()) votes->setAlarmWithLiveInfo(info, on);
}
