// The detail screen's media, gallery, navigation, vote, PK and live-reminder actions.
#include <algorithm>
#include <cctype>
#include <sstream>

#include "Quantaflow/JovaStatManager.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVFoundation/ZVUserDefaults.h"
#include "api/DataEngine.h"
#include "api/InfoSummaryDataResponseParser.h"
#include "compose/SendInfosManager.h"
#include "detail/JVInfoViewController.h"
#include "model/AudioItem.h"
#include "model/BetsInfoBlock.h"
#include "model/Comment.h"
#include "model/DiscussInfoBlock.h"
#include "model/GalleryInfoBlock.h"
#include "model/GalleryInfoSummary.h"
#include "model/GameInfoBlock.h"
#include "model/ImageInfoBlock.h"
#include "model/ImageItem.h"
#include "model/Info.h"
#include "model/InfoBetMatch.h"
#include "model/InfoHead.h"
#include "model/InfoSummary.h"
#include "model/JVUser.h"
#include "model/LiveInfoBlock.h"
#include "model/LiveInfoSummary.h"
#include "model/LiveItem.h"
#include "model/ModelNotifications.h"
#include "model/PKInfoBlock.h"
#include "model/PKInfoSummary.h"
#include "model/Resource.h"
#include "model/SpecialInfoBlock.h"
#include "model/SpecialItem.h"
#include "model/ToolInfoBlock.h"
#include "model/VideoItem.h"
#include "model/Vote.h"
#include "model/VoteInfoBlock.h"
#include "model/VoteInfoSummary.h"
#include "model/VoteItem.h"
#include "pf/foundation/Configuration.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/AlertView.h"
#include "pf/ui/Application.h"
#include "ui/Escaped.h"
#include "ui/JVSoundPlayer.h"

namespace {

// Gives the text used in the vote and resource warnings: "(none)" when there is no result or no
// error, otherwise the error's domain and code with a space between them, so a domain D with code
// 42 gives "D 42".
std::string errorText(const pf::Ref<ZVTaskResult>& result) {
    if (!result || !result->error()) return "(none)";
    return result->error()->domain() + " " + std::to_string(result->error()->code());
}

// Item states copied by index, only where both lists have the index.
void copyItems(const JVList<VoteItem>& to, const JVList<VoteItem>& from) {
    // Copies count and selected state index by index, over the shorter list only: a target of
    // three items and a source of two updates the first two and leaves the third unchanged. A null
    // list does nothing, and a null entry on either side skips that index.
    if (!to || !from) return;
    for (size_t i = 0; i < std::min(to->size(), from->size()); ++i) {
        if (!(*to)[i] || !(*from)[i]) continue;
        (*to)[i]->setCount((*from)[i]->count());
        (*to)[i]->setSelected((*from)[i]->selected());
    }
}

// Works for any block or summary that has these four setters. The item list is passed separately
// because a PK summary keeps its items under pkItems rather than voteItems, so the caller names
// the list that receives the item states.
template <class Target>
void copyVote(Target& to, const Vote& vote, const JVList<VoteItem>& items) {
    to.setCount(vote.count());
    to.setFinished(vote.finished());
    to.setEndTime(vote.endTime());
    to.setResId(vote.resId());
    copyItems(items, vote.voteItems());
}

// Turns a typed Ref into pf::Ref<pf::Object>, the form that the pf::Value arguments in this file
// are built from.
pf::Ref<pf::Object> object(pf::Ref<pf::Object> o) { return o; }

}  // namespace

// ---- Rows and blocks ------------------------------------------------------------------------------------

template <class Block>
pf::Ref<Block> JVInfoViewController::blockAtRow(int32_t row) const {
    // Section 0 starts with the author row, then the head row when hasHead_ is set, and the blocks
    // come after them.
    if (!info_ || !info_->blocks()) return nullptr;
    // With a head, row 4 maps to block 2. Row 1 maps to -1 and returns null. Without a head, row 1
    // maps to block 0.
    const int32_t index = row - (hasHead_ ? 2 : 1);
    if (index < 0 || index >= int32_t(info_->blocks()->size())) return nullptr;
    // Callers test the result for null before use, so a block of another kind at this row counts
    // as no block.
    return pf::cast<Block>((*info_->blocks())[size_t(index)]);
}

std::optional<int32_t> JVInfoViewController::rowOfCell(JVInfoBlockCell& cell) const {
    // A cell that is not placed in the table, or that sits in a list section, gives no row, so
    // callers ignore the tap.
    auto path = infoTableView_->indexPathForCell(cell);
    if (!path || path->section != 0) return std::nullopt;
    return path->row;
}

void JVInfoViewController::reloadRow(pf::IndexPath path, bool animated) {
    // An out-of-range path is dropped silently, so callers can pass a remembered path after the
    // table has changed.
    if (path.row < 0 || path.row >= numberOfRowsInSection(*infoTableView_, path.section)) return;
    // Setting -1 marks the cached height of a section-0 row as not yet measured, so the reload
    // measures the row again.
    if (path.section == 0 && size_t(path.row) < firstSectionHeights_.size()) firstSectionHeights_[size_t(path.row)] = -1;
    infoTableView_->reloadRowsAtIndexPaths({path}, animated ? pf::TableView::RowAnimation::Automatic
                                                            : pf::TableView::RowAnimation::None);
}

// ---- Pictures and galleries -------------------------------------------------------------------------------

void JVInfoViewController::showViewer(const std::string& previewUrl, const std::string& originalUrl) {
    // The viewer as its layout makes it: its own window over everything.
    auto viewer = JVFullscreenImageViewer::loadFromNib();
    // The viewer reports back to this screen as its delegate.
    viewer->setDelegate(self<JVInfoViewController>());
    viewer->setPreviewImageUrl(previewUrl);
    viewer->setOriginalImageUrl(originalUrl);
    viewer->show();
}

// A picture address sized to 320 points wide, as the viewer's preview.
static std::string previewOf(const std::string& url) {
    // The picture is requested 320 points wide, with 0 for the height. If the URL cannot be
    // escaped, the raw URL is used as the preview.
    auto preview = Escaped::imageURLWithUnescapedString(url, {320, 0});
    return preview ? preview->absoluteString() : url;
}

void JVInfoViewController::showImage(const pf::Ref<ImageItem>& item) {
    // A null item opens nothing.
    if (item) showViewer(previewOf(item->url()), item->url());
}

void JVInfoViewController::logPictureView(const std::optional<std::string>& pictureId, const std::string& url) {
    // With no info or no author, the stat gets empty user fields. The count 1 and this screen's
    // infoId are passed with every view.
    const auto& user = info_ ? info_->user() : nullptr;
    JovaStatManager::sharedInstance().logPictureView(user ? user->userId() : std::string(),
                                                     user ? user->nickname() : std::string(), pictureId, url, 1, infoId_);
}

void JVInfoViewController::headImageDidClickWithUrl(const std::string& url) {
    // An empty head picture URL neither logs nor opens the viewer.
    if (url.empty()) return;
    logPictureView(std::nullopt, url);
    showViewer(previewOf(url), url);
}

void JVInfoViewController::imageDidClickWithPreviewImageUrl(const std::string& previewUrl, const std::string& originalUrl,
                                                            JVInfoBlockCell& cell, pf::Rect) {
    // Only a picture block's own row opens its picture (a cell reused for another row does not).
    auto row = rowOfCell(cell);
    auto block = row ? blockAtRow<ImageInfoBlock>(*row) : nullptr;
    if (!block) return;
    // The block's resId is logged as the picture id, while head pictures log none.
    logPictureView(block->resId(), originalUrl);
    showViewer(previewUrl, originalUrl);
}

void JVInfoViewController::discussImageDidSelect(const pf::Ref<const pf::Image>&, pf::Rect) {
    // A discussion shows only its first picture, and a discussion with no pictures ignores the
    // tap.
    const auto& d = info_ ? info_->discuss() : nullptr;
    if (!d || !d->imageItems() || d->imageItems()->empty()) return;
    showImage(d->imageItems()->front());
}

// Shares the null check of showImage.
void JVInfoViewController::previewImageItem(const pf::Ref<ImageItem>& item) { showImage(item); }

// The gallery screen gets this controller as both data source and delegate, so the gallery methods
// below answer it from currentGallery_. The gallery must be filled before this is called.
void JVInfoViewController::presentGallery(int32_t index) {
    auto me = self<JVInfoViewController>();
    pf::Dictionary params{{"dataSource", pf::Value(object(me))}, {"delegate", pf::Value(object(me))}, {"currentIndex", index}};
    JVRouter::shared()->openScreen("ZVGalleryViewController", params, me, JVRouter::Presentation::FullScreen);
}

void JVInfoViewController::imageDidClickAtIndex(int32_t index, const std::vector<pf::Ref<ImageItem>>& gallery,
                                                JVInfoBlockCell& cell) {
    // Without info, or when the cell is not in section 0, the tap is dropped. A row holding
    // something other than a gallery block gives null, and openGalleryBlock then does nothing.
    auto row = rowOfCell(cell);
    if (!row || !info_) return;
    openGalleryBlock(blockAtRow<GalleryInfoBlock>(*row), gallery, index);
}

void JVInfoViewController::imageDidClickAtIndex(int32_t index, const std::vector<pf::Ref<ImageItem>>& gallery,
                                                JVInfoGalleryCell& cell) {
    auto path = infoTableView_->indexPathForCell(cell);
    // This overload answers only the gallery cell in row 1 of a type 26 info, and the gallery it
    // opens is always the info's first block.
    if (!path || path->section != 0 || path->row != 1 || !info_ || info_->type() != 26 || !info_->blocks() ||
        info_->blocks()->empty())
        return;
    openGalleryBlock(pf::cast<GalleryInfoBlock>(info_->blocks()->front()), gallery, index);
}

void JVInfoViewController::openGalleryBlock(const pf::Ref<GalleryInfoBlock>& block,
                                            const std::vector<pf::Ref<ImageItem>>& gallery, int32_t index) {
    // Both callers reach this only with info_ set, so the author lookup below needs no further
    // check.
    if (!block) return;
    // The cell's pictures replace the current gallery before the gallery opens, because the
    // data-source methods read this field.
    currentGallery_ = gallery;
    const auto& user = info_->user();
    JovaStatManager::sharedInstance().logGalleryView(user ? user->userId() : std::string(),
                                                     user ? user->nickname() : std::string(), block->resId(), std::nullopt);
    presentGallery(index);
}

int32_t JVInfoViewController::galleryStartIndex() const {
    if (imageUrl_.empty() || !info_ || !info_->blocks() || info_->blocks()->empty()) return 0;
    auto block = pf::cast<GalleryInfoBlock>(info_->blocks()->front());
    if (!block || !block->imageItems()) return 0;
    auto lower = [](std::string s) {
        for (auto& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        return s;
    };
    const std::string wanted = lower(imageUrl_);
    const auto& items = *block->imageItems();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] && lower(items[i]->url()) == wanted) return int32_t(i);
    return 0;
}

void JVInfoViewController::previewGallery(const pf::Ref<InfoSummary>& info, int32_t clickIndex) {
    auto gallery = pf::cast<GalleryInfoSummary>(info);
    // One gallery request at a time: while requestGalleryTask_ is held, further taps are ignored.
    // Only a type 26 summary is fetched.
    if (requestGalleryTask_ || !info || info->infoType() != 26) return;
    currentImageUrlInGallery_.clear();
    // Remembers the tapped picture's URL so the answer can open at it. An index out of range
    // leaves the URL empty, and the gallery then opens at 0.
    if (gallery && gallery->imageItems() && clickIndex >= 0 && size_t(clickIndex) < gallery->imageItems()->size())
        currentImageUrlInGallery_ = (*gallery->imageItems())[size_t(clickIndex)]->url();
    auto me = self<JVInfoViewController>();
    // The HUD's close button cancels the request.
    ZVSimpleHUD::showProgressWithMessage("正在获取图集...", pf::Value("gallery"), me);
    // The task is stored in requestGalleryTask_, which both guards the check above and is passed
    // to finish when the answer arrives.
    requestGalleryTask_ = lifetime().add(
        dataEngine().requestGalleryWithInfoId(info->infoId(), pf::Action(me, &JVInfoViewController::onRequestGalleryResult), {}));
}

// On success the gallery is rebuilt from the answer's array, and entries that are not ImageItems
// are dropped. A failure shows an error. A result that is neither success nor fail only releases
// the task.
void JVInfoViewController::onRequestGalleryResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (result->isSuccess()) {
        ZVSimpleHUD::hideAnimated(false);
        currentGallery_.clear();
        if (auto items = result->data().asArray())
            for (const auto& v : *items)
                if (auto item = pf::cast<ImageItem>(v.asObject())) currentGallery_.push_back(item);
        const auto& origin = info_ ? info_->originInfoSummary() : nullptr;
        const auto& user = origin ? origin->user() : nullptr;
        // The view is logged under the quoted original's author, because this path starts from a
        // summary and not from the info's own block.
        JovaStatManager::sharedInstance().logGalleryView(user ? user->userId() : std::string(),
                                                         user ? user->nickname() : std::string(), std::nullopt, std::nullopt);
        int32_t start = 0;
        // This compares exactly, unlike the match in galleryStartIndex that ignores case. With no
        // match the gallery starts at 0.
        for (size_t i = 0; i < currentGallery_.size(); ++i)
            if (currentGallery_[i]->url() == currentImageUrlInGallery_) {
                start = int32_t(i);
                break;
            }
        presentGallery(start);
    } else if (result->isFail()) {
        ZVSimpleHUD::showError(result->error(), "获取图集失败");
    }
    finish(requestGalleryTask_);
}

// The gallery data source reads only currentGallery_. An index past the end gives an empty URL or
// nullopt instead of failing.
uint32_t JVInfoViewController::numberOfPhotosInGallery(pf::ViewController&) { return uint32_t(currentGallery_.size()); }

std::string JVInfoViewController::galleryUrlForPhotoAtIndex(pf::ViewController&, uint32_t index) {
    if (index >= currentGallery_.size()) return {};
    // An address that cannot be escaped gives an empty string.
    auto url = Escaped::URLWithUnescapedString(currentGallery_[index]->url());
    return url ? url->absoluteString() : std::string();
}

std::string JVInfoViewController::galleryUrlForThumbnailAtIndex(pf::ViewController& gallery, uint32_t index) {
    // Thumbnails use the full picture address.
    return galleryUrlForPhotoAtIndex(gallery, index);
}

std::optional<std::string> JVInfoViewController::galleryTitleForPhotoAtIndex(pf::ViewController&, uint32_t index) {
    if (index >= currentGallery_.size()) return std::nullopt;
    return currentGallery_[index]->title();
}

std::optional<std::string> JVInfoViewController::galleryCaptionForPhotoAtIndex(pf::ViewController&, uint32_t index) {
    if (index >= currentGallery_.size()) return std::nullopt;
    return currentGallery_[index]->desc();
}

void JVInfoViewController::galleryUrlDidDownload(pf::ViewController&, const std::string& url) {
    // Logs a save under the info's author with no picture id.
    const auto& user = info_ ? info_->user() : nullptr;
    JovaStatManager::sharedInstance().logPictureSave(user ? user->userId() : std::string(),
                                                     user ? user->nickname() : std::string(), std::nullopt, url);
}

// ---- Audio and video --------------------------------------------------------------------------------------

void JVInfoViewController::audioDidClickWithUrl(const std::string& url) {
    // Tapping the URL that is already playing pauses it. Any other state, including the same URL
    // while paused, goes on to start playback.
    if (url.empty()) return;
    auto player = JVSoundPlayer::shared();
    if (player->getPlayerState() == JVSoundPlayer::Playing && player->getPlayingUrl() == url) {
        player->pausePlay();
        return;
    }
    const auto& user = info_ ? info_->user() : nullptr;
    // The author's nickname becomes the player source, and it is empty when the author is unknown.
    player->setPlayerSource(user ? user->nickname() : std::string());
    player->startPlaySoundWithIdentifier(SoundIdentifier::identifierWithInfoId(infoId_, url), 0);
}

void JVInfoViewController::discussAudioDidSelect() {
    const auto& d = info_ ? info_->discuss() : nullptr;
    if (!d || !d->audioItems() || d->audioItems()->empty()) return;
    // Only the discussion's first audio item is played, and an empty URL is ignored.
    const std::string url = d->audioItems()->front()->url();
    if (url.empty()) return;
    auto player = JVSoundPlayer::shared();
    if (player->getPlayerState() == JVSoundPlayer::Playing && player->getPlayingUrl() == url) {
        player->pausePlay();
        return;
    }
    // A discussion's audio is started with an empty source, unlike audio in a block.
    player->setPlayerSource("");
    player->startPlaySoundWithIdentifier(SoundIdentifier::identifierWithInfoId(infoId_, url), 0);
}

void JVInfoViewController::videoDidClickWithUrl(const std::string& url, const std::string& videoId) {
    // A URL that cannot be escaped plays nothing.
    if (auto u = Escaped::URLWithUnescapedString(url))
        playVideoWithURL(*u, videoId, info_ ? info_->user() : nullptr, kVideo);
}

void JVInfoViewController::playVideoItem(const pf::Ref<VideoItem>& item) {
    const auto& origin = info_ ? info_->originInfoSummary() : nullptr;
    // Plays media from the quoted original, credited to the original's author rather than to the
    // info's author.
    if (!item) return;
    if (auto u = Escaped::URLWithUnescapedString(item->mediaUrl()))
        playVideoWithURL(*u, item->resId(), origin ? origin->user() : nullptr, kVideo);
}

void JVInfoViewController::playLiveItem(const pf::Ref<LiveItem>& item) {
    const auto& origin = info_ ? info_->originInfoSummary() : nullptr;
    if (!item) return;
    // A recording, when present, takes the place of the live stream, together with its own resId
    // and kind. An item with an empty recordUrl plays the live media under resId.
    const bool recording = !item->recordUrl().empty();
    if (auto u = Escaped::URLWithUnescapedString(recording ? item->recordUrl() : item->mediaUrl()))
        playVideoWithURL(*u, recording ? item->recordResId() : item->resId(), origin ? origin->user() : nullptr,
                         recording ? kRecording : kLive);
}

// ---- Navigation -------------------------------------------------------------------------------------------

void JVInfoViewController::specialItemDidClick(const pf::Ref<SpecialItem>& item) {
    // Only a type 27 info whose first block is a special block opens the tapped item.
    if (!item || !info_ || info_->type() != 27 || !info_->blocks() || info_->blocks()->empty()) return;
    auto special = pf::cast<SpecialInfoBlock>(info_->blocks()->front());
    if (!special) return;
    const auto& user = info_->user();
    // The view is logged with the special block's id and title before the item opens as a new
    // detail screen pushed on top.
    JovaStatManager::sharedInstance().logSpecialNewsView(user ? user->userId() : std::string(),
                                                         user ? user->nickname() : std::string(), special->resId(),
                                                         special->specialTitle(), 1, infoId_);
    JVRouter::shared()->openScreen("JVInfoViewController", {{"infoId", item->infoId()}}, self<pf::ViewController>(),
                                   JVRouter::Presentation::Push);
}

void JVInfoViewController::clickSpecialItem(const pf::Ref<SpecialItem>& item) {
    const auto& origin = info_ ? info_->originInfoSummary() : nullptr;
    // The same action for a special quoted in a discussion. It logs the item's own id and title
    // and the original's infoId.
    if (!item || !origin || origin->infoType() != 27) return;
    const auto& user = origin->user();
    JovaStatManager::sharedInstance().logSpecialNewsView(user ? user->userId() : std::string(),
                                                         user ? user->nickname() : std::string(), item->infoId(),
                                                         item->title(), 1, origin->infoId());
    JVRouter::shared()->openScreen("JVInfoViewController", {{"infoId", item->infoId()}}, self<pf::ViewController>(),
                                   JVRouter::Presentation::Push);
}

// Treated as a tap on the quoted original.
void JVInfoViewController::moreSpecials(const pf::Ref<InfoSummary>&) { originalDiscussDidSelect(); }

void JVInfoViewController::betMatchDidClickAtIndex(int32_t index, JVInfoBlockCell& cell) {
    auto row = rowOfCell(cell);
    auto bets = row ? blockAtRow<BetsInfoBlock>(*row) : nullptr;
    // An index outside the block's matches, or a tap outside a bets block, does nothing.
    if (!bets || !bets->betMatches() || index < 0 || size_t(index) >= bets->betMatches()->size()) return;
    const auto& match = (*bets->betMatches())[size_t(index)];
    JVRouter::shared()->openScreen("JVGuessDetailViewController",
                                   {{"betMatchId", match->matchId()}, {"gameTitle", match->gameName()}},
                                   self<pf::ViewController>(), JVRouter::Presentation::Push);
}

std::vector<std::string> JVInfoViewController::allowedGameSchemes() {
    std::vector<std::string> schemes;
    // Reads a comma-separated list from configuration, with "" as the default, and drops empty
    // entries: "a,,b" gives {"a", "b"}, and a missing value gives no schemes.
    std::stringstream list(pf::Configuration::value("K5_GAME_SCHEMES", "AllowedGameSchemes", ""));
    std::string scheme;
    while (std::getline(list, scheme, ','))
        if (!scheme.empty()) schemes.push_back(scheme);
    return schemes;
}

std::optional<std::string> JVInfoViewController::openGame(const GameInfoBlock& game) {
    auto& app = pf::Application::sharedApplication();
    // A game opens only by a scheme on the allow-list, and its store page only over the web.
    if (game.isInstalled()) {
        const auto allowed = allowedGameSchemes();
        if (std::find(allowed.begin(), allowed.end(), game.scheme()) == allowed.end()) return std::nullopt;
        const std::string url = game.scheme() + "://";
        app.openURL(pf::Url(url));
        return url;
    }
    const std::string& url = game.downloadUrl();
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return std::nullopt;
    app.openURL(pf::Url(url));
    return url;
}

void JVInfoViewController::gameButtonDidClickAtIndex(int32_t, JVInfoBlockCell& cell) {
    auto row = rowOfCell(cell);
    // The button index is not used, because each game block has one game.
    if (auto game = row ? blockAtRow<GameInfoBlock>(*row) : nullptr) openGame(*game);
}

void JVInfoViewController::toolDidClickAtIndex(int32_t, JVInfoBlockCell& cell) {
    auto row = rowOfCell(cell);
    auto tool = row ? blockAtRow<ToolInfoBlock>(*row) : nullptr;
    // A tool block with no tool does nothing.
    if (tool && tool->tool()) toolLinkDidSelectWithTool(tool->tool(), "", {}, 0);
}

// ---- Votes and PK -----------------------------------------------------------------------------------------

void JVInfoViewController::join(bool pk, const std::string& infoId, const std::string& resId, const std::string& itemId) {
    // A reference to pkTask_ or voteTask_, so the assignment below fills the field of that kind
    // and a vote and a PK can run at the same time.
    auto& task = pk ? pkTask_ : voteTask_;
    // One vote of a kind at a time.
    if (task) return;
    auto me = self<JVInfoViewController>();
    ZVSimpleHUD::showProgressWithMessage("投票中...", pf::Value(pk ? "pk" : "vote"), me);
    // The resId travels as the request's context value and comes back through onVoteResult or
    // onPKResult to onJoin for its warning.
    task = lifetime().add(dataEngine().joinWithInfoId(
        infoId, resId, itemId,
        pk ? pf::Action(me, &JVInfoViewController::onPKResult) : pf::Action(me, &JVInfoViewController::onVoteResult),
        // The answer names the voted resource in its warning.
        pf::Value(resId)));
}

void JVInfoViewController::voteItemDidClickAtIndex(int32_t index, JVInfoBlockCell& cell) {
    // The login check runs before anything else, so a user who is not logged in gets no HUD or
    // request.
    if (!checkLoginState()) return;
    auto row = rowOfCell(cell);
    auto block = row ? blockAtRow<VoteInfoBlock>(*row) : nullptr;
    if (!block || !block->voteItems() || index < 0 || size_t(index) >= block->voteItems()->size() || voteTask_) return;
    // Remembers the block's row so that onJoin copies the answer into this block.
    currentIndexPath_ = pf::IndexPath(0, *row);
    join(false, infoId_, block->resId(), (*block->voteItems())[size_t(index)]->itemId());
}

void JVInfoViewController::pkItemDidClickAtIndex(int32_t side, JVInfoBlockCell& cell) {
    if (!checkLoginState()) return;
    auto row = rowOfCell(cell);
    auto block = row ? blockAtRow<PKInfoBlock>(*row) : nullptr;
    if (!block || !block->voteItems() || side < 0 || size_t(side) >= block->voteItems()->size() || pkTask_) return;
    currentIndexPath_ = pf::IndexPath(0, *row);
    // side picks the PK item by index, with the same bounds check as a vote.
    join(true, infoId_, block->resId(), (*block->voteItems())[size_t(side)]->itemId());
}

void JVInfoViewController::voteItemDidClickAtIndexInOriginalInfo(int32_t index) {
    if (!checkLoginState()) return;
    const auto& origin = info_ ? info_->originInfoSummary() : nullptr;
    // A PK summary is checked before a vote summary. Row 1 is the row that onJoin reloads for a
    // quoted original.
    if (auto pk = pf::cast<PKInfoSummary>(origin)) {
        if (!pk->pkItems() || index < 0 || size_t(index) >= pk->pkItems()->size() || pkTask_) return;
        currentIndexPath_ = pf::IndexPath(0, 1);
        join(true, pk->infoId(), pk->resId(), (*pk->pkItems())[size_t(index)]->itemId());
    } else if (auto vote = pf::cast<VoteInfoSummary>(origin)) {
        if (!vote->voteItems() || index < 0 || size_t(index) >= vote->voteItems()->size() || voteTask_) return;
        currentIndexPath_ = pf::IndexPath(0, 1);
        join(false, vote->infoId(), vote->resId(), (*vote->voteItems())[size_t(index)]->itemId());
    }
}

void JVInfoViewController::onVoteResult(pf::Ref<ZVTaskResult> result, pf::Value context) {
    onJoin(false, result, context.stringValue());
}
void JVInfoViewController::onPKResult(pf::Ref<ZVTaskResult> result, pf::Value context) {
    onJoin(true, result, context.stringValue());
}

// Reads the answer's "res" as the new vote state and its "comment" as an optional comment. Success
// without a vote or without info only releases the task. currentIndexPath_ is left set after the
// answer.
void JVInfoViewController::onJoin(bool pk, const pf::Ref<ZVTaskResult>& result, const std::string& resId) {
    auto& task = pk ? pkTask_ : voteTask_;
    const pf::Value& data = result->data();
    auto vote = pf::cast<Vote>(data["res"].asObject());
    auto comment = pf::cast<Comment>(data["comment"].asObject());
    if (result->isSuccess() && vote && info_) {
        ZVSimpleHUD::hideAnimated(true);
        std::string id = infoId_;
        // For an info that is not type 10, the remembered row's PK or vote block takes the new
        // counts, items, end time and finished state.
        if (info_->type() != 10) {
            if (currentIndexPath_) {
                if (pk) {
                    if (auto block = blockAtRow<PKInfoBlock>(currentIndexPath_->row)) copyVote(*block, *vote, block->voteItems());
                } else if (auto block = blockAtRow<VoteInfoBlock>(currentIndexPath_->row)) {
                    copyVote(*block, *vote, block->voteItems());
                }
            }
            // The answer's comment, which may be null, goes to the list handler.
            lists_->commentAdded(comment);
            // The block changed, so its row is measured again.
            firstSectionHeights_.assign(firstSectionRowCount_, -1.f);
            infoTableView_->reloadData();
        } else if (const auto& origin = info_->originInfoSummary()) {
            id = origin->infoId();
            if (auto p = pf::cast<PKInfoSummary>(origin)) {
                p->setCount(vote->count());
                copyItems(p->pkItems(), vote->voteItems());
            } else if (auto v = pf::cast<VoteInfoSummary>(origin)) {
                v->setCount(vote->count());
                copyItems(v->voteItems(), vote->voteItems());
            }
            // The summary's stored height is zeroed and only row 1 reloads.
            origin->setHeight(0);
            reloadRow(pf::IndexPath(0, 1), true);
        }
        auto& center = pf::NotificationCenter::defaultCenter();
        // Other screens learn of the vote, and of a comment when one came back. This screen
        // ignores its own vote post in voteDidChange.
        if (comment)
            center.post(SendInfosManager::kMyCommentChange, pf::Value(object(self())),
                        {{kKeyOfStatus, 1}, {kKeyOfComment, pf::Value(object(comment))}, {kKeyOfOriginalInfoId, id}});
        center.post(kNotificationVoteChange, pf::Value(object(self())),
                    {{kKeyOfStatus, 1}, {kKeyOfVote, pf::Value(object(vote))}, {kKeyOfOriginalInfoId, id}});
    } else if (!result->isSuccess()) {
        ZVLogWarning("正文界面投票失败, infoId:%s, resId:%s, error:%s", infoId_.c_str(), resId.c_str(),
                     errorText(result).c_str());
        // The failure is logged with the resId carried in the context, and the error is shown in
        // the HUD.
        ZVSimpleHUD::showError(result->error(), "投票失败, 请稍后再试");
    }
    finish(task);
}

// ---- Resource choice ----------------------------------------------------------------------------------------

void JVInfoViewController::resourceDidClickAtIndex(int32_t index, JVInfoResourceCell& cell) {
    if (!checkLoginState()) return;
    // One choice at a time.
    if (chooseResourceTask_ || !info_) return;
    const auto& resource = info_->resource();
    auto path = infoTableView_->indexPathForCell(cell);
    // The tap must fall within the resource's items, and the cell must sit on the resource row,
    // which is remembered for the reload after the answer.
    if (!resource || !resource->resourceItems() || index < 0 || size_t(index) >= resource->resourceItems()->size() ||
        !path || !isResourceRow(path->row))
        return;
    currentIndexPath_ = *path;
    auto me = self<JVInfoViewController>();
    ZVSimpleHUD::showProgressWithMessage("选择资料库中...", pf::Value("chooseResource"), me);
    chooseResourceTask_ = lifetime().add(dataEngine().joinWithInfoId(
        infoId_, resource->resId(), (*resource->resourceItems())[size_t(index)]->itemId(),
        pf::Action(me, &JVInfoViewController::onChooseResourceResult), {}));
}

void JVInfoViewController::onChooseResourceResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    // The choice is sent as a join, so the answer's "res" vote items give each resource item its
    // count and selected state.
    auto vote = pf::cast<Vote>(result->data()["res"].asObject());
    const auto resource = info_ ? info_->resource() : nullptr;
    if (result->isSuccess() && vote && resource) {
        ZVSimpleHUD::hideAnimated(true);
        copyItems(resource->resourceItems(), vote->voteItems());
        if (currentIndexPath_) reloadRow(*currentIndexPath_, true);
    } else if (!result->isSuccess()) {
        ZVLogWarning("正文界面选择资讯源失败, infoId:%s, resId:%s, error:%s", infoId_.c_str(),
                     resource ? resource->resId().c_str() : "", errorText(result).c_str());
        // A failure shows a title-only HUD, not the error.
        ZVSimpleHUD::showWithTitle("", "选择资料库失败");
    }
    finish(chooseResourceTask_);
}

void JVInfoViewController::voteDidChange(const pf::Notification& n) {
    // Posts from this screen are skipped, because onJoin has already applied them.
    if (n.object().asObject().get() == this || !info_) return;
    auto vote = pf::cast<Vote>(n.userInfo()[kKeyOfVote].asObject());
    if (!vote || vote->resId().empty()) return;
    // For an info that is not type 10, every block whose resId matches and whose blockType fits
    // its kind, 28 for a vote or 29 for a PK, takes the vote.
    if (info_->type() != 10) {
        if (!info_->blocks()) return;
        std::optional<int32_t> last;
        for (size_t i = 0; i < info_->blocks()->size(); ++i) {
            const auto& block = (*info_->blocks())[i];
            if (block->resId() != vote->resId()) continue;
            if (auto v = pf::cast<VoteInfoBlock>(block); v && block->blockType() == 28) copyVote(*v, *vote, v->voteItems());
            else if (auto p = pf::cast<PKInfoBlock>(block); p && block->blockType() == 29) copyVote(*p, *vote, p->voteItems());
            else continue;
            // Maps a block index back to its row, the inverse of blockAtRow: block 0 with a head
            // is row 2.
            last = int32_t(i) + (hasHead_ ? 2 : 1);
        }
        if (last) {
            firstSectionHeights_.assign(firstSectionRowCount_, -1.f);
            // All heights are reset, but only the last matching row reloads.
            reloadRow(pf::IndexPath(0, *last), false);
        }
    } else if (const auto& origin = info_->originInfoSummary()) {
        // For a type 10 info, the quoted original takes the vote only when its resId matches. Any
        // other vote leaves the screen untouched.
        if (auto p = pf::cast<PKInfoSummary>(origin); p && p->resId() == vote->resId()) {
            copyVote(*p, *vote, p->pkItems());
        } else if (auto v = pf::cast<VoteInfoSummary>(origin); v && v->resId() == vote->resId()) {
            copyVote(*v, *vote, v->voteItems());
        } else {
            return;
        }
        origin->setHeight(0);
        reloadRow(pf::IndexPath(0, 1), false);
    }
}

// ---- Live reminders ---------------------------------------------------------------------------------------

void JVInfoViewController::remind(bool on, const std::string& infoId, const std::string& resId) {
    // Setting and cancelling share remindTask_, and the flag picks both the request and its result
    // handler.
    auto me = self<JVInfoViewController>();
    ZVSimpleHUD::showProgressWithMessage(on ? "设置直播提醒中..." : "取消直播提醒中...", pf::Value("remind"), me);
    remindTask_ = lifetime().add(
        on ? dataEngine().subscribeLiveWithInfoId(infoId, resId, pf::Action(me, &JVInfoViewController::onRemindInfoResult), {})
           : dataEngine().unsubscribeLiveWithInfoId(infoId, resId, pf::Action(me, &JVInfoViewController::onUnremindInfoResult), {}));
}

void JVInfoViewController::setLiveAlarm(bool on, JVInfoBlockCell& cell) {
    if (!checkLoginState()) return;
    auto row = rowOfCell(cell);
    auto live = row ? blockAtRow<LiveInfoBlock>(*row) : nullptr;
    // Only a live block's row can set a reminder, and only while no other reminder request is
    // running.
    if (!live || remindTask_) return;
    currentIndexPath_ = pf::IndexPath(0, *row);
    remind(on, infoId_, live->resId());
}

void JVInfoViewController::setAlarmWithLiveInfo(const pf::Ref<InfoSummary>& info, bool on) {
    if (!checkLoginState()) return;
    auto live = pf::cast<LiveInfoSummary>(info);
    const auto& origin = info_ ? info_->originInfoSummary() : nullptr;
    // Only a type 10 info with a live original, and with at least one live item, sets a reminder.
    // The first live item's resId is sent with the original's infoId.
    if (!info_ || info_->type() != 10 || !origin || !live || remindTask_) return;
    if (!live->liveItems() || live->liveItems()->empty()) return;
    currentIndexPath_ = pf::IndexPath(0, 1);
    remind(on, origin->infoId(), live->liveItems()->front()->resId());
}

void JVInfoViewController::onRemindInfoResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (result->isSuccess() && info_) {
        ZVSimpleHUD::hideAnimated(true);
        // A type 10 info with an original marks the original as subscribed. Otherwise the info
        // itself is marked.
        const bool discussion = info_->type() == 10 && info_->originInfoSummary();
        if (discussion) info_->originInfoSummary()->setIsSubscribed(true);
        else info_->setIsSubscribed(true);
        if (currentIndexPath_) reloadRow(*currentIndexPath_, true);
        pf::Dictionary userInfo{{kKeyOfStatus, 1},
                                {kKeyOfOriginalInfoId, discussion ? info_->originInfoSummary()->infoId() : infoId_}};
        // When a summary's raw data is held and parses, a subscribed copy of the summary rides
        // along in the notification.
        if (const pf::Data* bytes = infoSummaryData_.asData())
            if (auto summary = pf::cast<InfoSummary>(InfoSummaryDataResponseParser::infoSummaryWithData(*bytes))) {
                summary->setIsSubscribed(true);
                userInfo.set(kKeyOfInfoSummary, pf::Value(object(summary)));
            }
        pf::NotificationCenter::defaultCenter().post(kNotificationLiveSettingChange, pf::Value(object(self())), userInfo);
        auto& defaults = ZVUserDefaults::sharedInstance();
        // The explanatory alert appears only on the first successful reminder, tracked by a flag
        // in user defaults that is then set.
        if (!defaults.boolForKey(kKeyOfHadRemindedLive)) {
            pf::make<pf::AlertView>("提醒设置成功，你将在直播开始前5分钟收到提醒", "需要管理直播提醒，可以在个人主页-直播里找到",
                                    pf::Weak<pf::AlertViewDelegate>(), std::string("确定"))
                ->show();
            defaults.setBool(true, kKeyOfHadRemindedLive);
        }
    } else if (result->isFail()) {
        ZVSimpleHUD::showError(result->error(), "直播提醒设置失败");
    }
    finish(remindTask_);
}

void JVInfoViewController::onUnremindInfoResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    // Mirrors onRemindInfoResult with status 0, without the summary and without the alert.
    if (result->isSuccess() && info_) {
        ZVSimpleHUD::hideAnimated(true);
        const bool discussion = info_->type() == 10 && info_->originInfoSummary();
        if (discussion) info_->originInfoSummary()->setIsSubscribed(false);
        else info_->setIsSubscribed(false);
        if (currentIndexPath_) reloadRow(*currentIndexPath_, true);
        pf::NotificationCenter::defaultCenter().post(
            kNotificationLiveSettingChange, pf::Value(object(self())),
            {{kKeyOfStatus, 0}, {kKeyOfOriginalInfoId, discussion ? info_->originInfoSummary()->infoId() : infoId_}});
    } else if (result->isFail()) {
        ZVSimpleHUD::showError(result->error(), "取消直播提醒失败");
    }
    finish(remindTask_);
}

void JVInfoViewController::remindDidChange(const pf::Notification& n) {
    // The screen ignores its own posts, and notifications for any info other than this one or its
    // quoted original.
    if (n.object().asObject().get() == this || !info_) return;
    const pf::Value& u = n.userInfo();
    const std::string id = u[kKeyOfOriginalInfoId].stringValue();
    const auto& origin = info_->originInfoSummary();
    if (id != infoId_ && !(origin && id == origin->infoId())) return;
    // A status above 0 means subscribed, so 1 turns the reminder on and 0 turns it off.
    const bool on = u[kKeyOfStatus].intValue() > 0;
    // A type 10 info updates the original and row 1. A type 10 info without an original ignores
    // the notification.
    if (info_->type() == 10) {
        if (!origin) return;
        origin->setIsSubscribed(on);
        reloadRow(pf::IndexPath(0, 1), true);
        return;
    }
    if (!info_->blocks()) return;
    // The subscription flag is kept on the info. Only the first live block's row reloads, at its
    // index plus the head offset.
    for (size_t i = 0; i < info_->blocks()->size(); ++i)
        if (pf::cast<LiveInfoBlock>((*info_->blocks())[i])) {
            info_->setIsSubscribed(on);
            reloadRow(pf::IndexPath(0, int32_t(i) + (hasHead_ ? 2 : 1)), true);
            return;
        }
}
