/*
 * Carries out what the info screen's taps ask for: picture viewers, gallery screens, audio and
 * video playback, and opening users, infos, bet matches, tools and games. Several actions log a
 * statistics event first. They then act through the weakly held screen (playback, tools, router
 * presentations) or through the shared player, router and application. Actions that need the
 * screen end without effect once it is gone. The one network step fetches a quoted original's
 * gallery: one request at a time, under a cancellable HUD, tied to lifetime_, and cleared by
 * finish() on success, failure or cancel.
 */
#include "detail/JVInfoMediaActions.h"

#include <algorithm>
#include <sstream>

#include "Quantaflow/JovaStatManager.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/DataEngine.h"
#include "model/AudioItem.h"
#include "model/BetsInfoBlock.h"
#include "model/DiscussInfoBlock.h"
#include "model/GalleryInfoBlock.h"
#include "model/GalleryInfoSummary.h"
#include "model/GameInfoBlock.h"
#include "model/ImageInfoBlock.h"
#include "model/ImageItem.h"
#include "model/InfoBetMatch.h"
#include "model/InfoSummary.h"
#include "model/LiveItem.h"
#include "model/SpecialInfoBlock.h"
#include "model/SpecialItem.h"
#include "model/ToolInfoBlock.h"
#include "model/VideoItem.h"
#include "pf/foundation/Configuration.h"
#include "pf/ui/Application.h"
#include "ui/Escaped.h"
#include "ui/JVFullscreenImageViewer.h"
#include "ui/JVRouter.h"
#include "ui/JVSoundPlayer.h"

namespace {

// A picture address sized to 320 points wide, as the viewer's preview.
std::string previewOf(const std::string& url) {
    // Asks Escaped for a 320-wide version of the address. When no URL can be built from it, the
    // address is used unchanged.
    auto preview = Escaped::imageURLWithUnescapedString(url, {320, 0});
    return preview ? preview->absoluteString() : url;
}

// A missing user is logged with an empty id and name rather than skipping the event.
std::string userIdOf(const pf::Ref<JVUser>& user) { return user ? user->userId() : std::string(); }
std::string nicknameOf(const pf::Ref<JVUser>& user) { return user ? user->nickname() : std::string(); }

}  // namespace

JVInfoMediaActions::JVInfoMediaActions(pf::Ref<JVInfoScreenState> state, pf::Weak<JVRichViewController> screen)
    : state_(std::move(state)), screen_(std::move(screen)) {}

void JVInfoMediaActions::finish(pf::Ref<ZVTaskFacade>& task) {
    // Cancels a task that is still held, and drops the reference in every case.
    // requestGalleryTask_ is therefore empty after any result or cancel, and the next gallery
    // request may start.
    if (task) dataEngine().cancelTask(task);
    task = nullptr;
}

// ---- Pictures -------------------------------------------------------------------------------------------

void JVInfoMediaActions::showViewer(const std::string& previewUrl, const std::string& originalUrl) {
    // The viewer as its layout makes it: its own window over everything. The screen answers its
    // button for the original picture.
    auto viewer = JVFullscreenImageViewer::loadFromNib();
    // The delegate is the screen, or null when it has gone; the viewer is shown either way.
    viewer->setDelegate(screen_.lock());
    viewer->setPreviewImageUrl(previewUrl);
    viewer->setOriginalImageUrl(originalUrl);
    viewer->show();
}

void JVInfoMediaActions::logPictureView(const std::optional<std::string>& pictureId, const std::string& url) {
    // Picture views are logged under the shown info's author and the info's id.
    JovaStatManager::sharedInstance().logPictureView(state_->authorId(), state_->authorName(), pictureId, url, 1,
                                                     state_->infoId);
}

void JVInfoMediaActions::showPicture(const ImageInfoBlock& block, const std::string& previewUrl,
                                     const std::string& originalUrl) {
    // The block's resource id goes into the log; the head picture logs none.
    logPictureView(block.resId(), originalUrl);
    showViewer(previewUrl, originalUrl);
}

void JVInfoMediaActions::showHeadPicture(const std::string& url) {
    // An empty head address does nothing: no log and no viewer.
    if (url.empty()) return;
    logPictureView(std::nullopt, url);
    showViewer(previewOf(url), url);
}

void JVInfoMediaActions::showImage(const pf::Ref<ImageItem>& item) {
    // Item pictures open without any statistics event.
    if (item) showViewer(previewOf(item->url()), item->url());
}

void JVInfoMediaActions::showDiscussionPicture() {
    const auto& d = state_->info ? state_->info->discuss() : nullptr;
    // Only the discussion's first picture is shown, whatever picture was tapped.
    if (!d || !d->imageItems() || d->imageItems()->empty()) return;
    showImage(d->imageItems()->front());
}

// ---- Galleries ------------------------------------------------------------------------------------------

void JVInfoMediaActions::presentGallery(std::vector<pf::Ref<ImageItem>> items, int32_t index) {
    // Each gallery replaces the previous one, and gallery_ keeps it alive while its screen is
    // open. The save callback holds the state and reads the author when a picture is saved, not
    // when the gallery is built.
    gallery_ = pf::make<ImageItemGallery>(std::move(items), [state = state_](const std::string& url) {
        JovaStatManager::sharedInstance().logPictureSave(state->authorId(), state->authorName(), std::nullopt, url);
    });
    // Without the screen, the gallery is still built but nothing is presented.
    if (auto screen = screen_.lock())
        JVRouter::shared()->openScreen("ZVGalleryViewController", gallery_->routeParameters(index), screen,
                                       JVRouter::Presentation::FullScreen);
}

const std::vector<pf::Ref<ImageItem>>& JVInfoMediaActions::currentGallery() const {
    // Before the first gallery, a static empty list is returned, so the reference stays valid.
    static const std::vector<pf::Ref<ImageItem>> none;
    return gallery_ ? gallery_->items() : none;
}

void JVInfoMediaActions::showGallery(const GalleryInfoBlock& block, const std::vector<pf::Ref<ImageItem>>& gallery,
                                     int32_t index) {
    if (!state_->info) return;
    // Logs the block's resource id with an empty picture id.
    JovaStatManager::sharedInstance().logGalleryView(state_->authorId(), state_->authorName(), block.resId(),
                                                     std::nullopt);
    presentGallery(gallery, index);
}

void JVInfoMediaActions::loadOriginalGallery(const pf::Ref<InfoSummary>& info, int32_t clickIndex) {
    auto gallery = pf::cast<GalleryInfoSummary>(info);
    // While a request is running, another tap is ignored until finish() clears the task. Only
    // type-26 originals are fetched.
    if (requestGalleryTask_ || !info || info->infoType() != 26) return;
    currentImageUrlInGallery_.clear();
    // Keeps the tapped picture's address so the fetched gallery can open at it. An index out of
    // range, or an info that is not a GalleryInfoSummary, leaves the address empty.
    if (gallery && gallery->imageItems() && clickIndex >= 0 && size_t(clickIndex) < gallery->imageItems()->size())
        currentImageUrlInGallery_ = (*gallery->imageItems())[size_t(clickIndex)]->url();
    auto me = self<JVInfoMediaActions>();
    // The HUD's close button cancels the request.
    ZVSimpleHUD::showProgressWithMessage("正在获取图集...", pf::Value("gallery"), me);
    // The task joins lifetime_ and its result goes to onRequestGalleryResult. The "gallery"
    // context given to the HUD is what hudWasCanceled checks for.
    requestGalleryTask_ = lifetime_.add(dataEngine().requestGalleryWithInfoId(
        info->infoId(), pf::Action(me, &JVInfoMediaActions::onRequestGalleryResult), {}));
}

void JVInfoMediaActions::onRequestGalleryResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    // On success the HUD is hidden here, and on failure showError replaces it. A result that is
    // neither changes nothing on screen but still clears the task below.
    if (result->isSuccess()) {
        ZVSimpleHUD::hideAnimated(false);
        const auto& origin = state_->info ? state_->info->originInfoSummary() : nullptr;
        const auto& user = origin ? origin->user() : nullptr;
        // The view is logged under the quoted original's author, not the shown info's.
        JovaStatManager::sharedInstance().logGalleryView(userIdOf(user), nicknameOf(user), std::nullopt, std::nullopt);
        auto items = ImageItemGallery::itemsOfReply(result->data());
        // The start picture is found by address among the fetched items, using the address saved
        // at request time.
        const int32_t start = ImageItemGallery::indexOfUrl(items, currentImageUrlInGallery_);
        presentGallery(std::move(items), start);
    } else if (result->isFail()) {
        ZVSimpleHUD::showError(result->error(), "获取图集失败");
    }
    finish(requestGalleryTask_);
}

void JVInfoMediaActions::hudWasCanceled(const pf::Value& context) {
    // Only the HUD opened for the gallery ends the request; any other context is ignored here.
    if (context.stringValue() == "gallery") finish(requestGalleryTask_);
}

// ---- Audio and video --------------------------------------------------------------------------------------

void JVInfoMediaActions::playAudio(const std::string& url, const std::string& source) {
    if (url.empty()) return;
    auto player = JVSoundPlayer::shared();
    // Tapping the audio that is playing pauses it. Any other audio, or the same audio when it is
    // not playing, starts afresh with the new source.
    if (player->getPlayerState() == JVSoundPlayer::Playing && player->getPlayingUrl() == url) {
        player->pausePlay();
        return;
    }
    player->setPlayerSource(source);
    // The sound is identified by the shown info's id together with its address.
    player->startPlaySoundWithIdentifier(SoundIdentifier::identifierWithInfoId(state_->infoId, url), 0);
}

void JVInfoMediaActions::playBlockAudio(const std::string& url) { playAudio(url, state_->authorName()); }

void JVInfoMediaActions::playDiscussionAudio() {
    const auto& d = state_->info ? state_->info->discuss() : nullptr;
    if (!d || !d->audioItems() || d->audioItems()->empty()) return;
    // A discussion plays only its first audio item, with an empty source.
    playAudio(d->audioItems()->front()->url(), "");
}

void JVInfoMediaActions::playBlockVideo(const std::string& url, const std::string& videoId) {
    auto screen = screen_.lock();
    auto u = Escaped::URLWithUnescapedString(url);
    // An address Escaped cannot turn into a URL, or a screen that has gone, plays nothing.
    if (screen && u)
        screen->playVideoWithURL(*u, videoId, state_->info ? state_->info->user() : nullptr,
                                 JVRichViewController::kVideo);
}

void JVInfoMediaActions::playOriginalVideo(const pf::Ref<VideoItem>& item) {
    const auto& origin = state_->info ? state_->info->originInfoSummary() : nullptr;
    auto screen = screen_.lock();
    if (!item || !screen) return;
    // The original's video plays under the original's author, or with no user when there is no
    // original.
    if (auto u = Escaped::URLWithUnescapedString(item->mediaUrl()))
        screen->playVideoWithURL(*u, item->resId(), origin ? origin->user() : nullptr, JVRichViewController::kVideo);
}

void JVInfoMediaActions::playOriginalLive(const pf::Ref<LiveItem>& item) {
    const auto& origin = state_->info ? state_->info->originInfoSummary() : nullptr;
    auto screen = screen_.lock();
    if (!item || !screen) return;
    // A live item with a recording plays the recording, using the recording's id and kind;
    // otherwise it plays the live stream with its own id.
    const bool recording = !item->recordUrl().empty();
    if (auto u = Escaped::URLWithUnescapedString(recording ? item->recordUrl() : item->mediaUrl()))
        screen->playVideoWithURL(*u, recording ? item->recordResId() : item->resId(), origin ? origin->user() : nullptr,
                                 recording ? JVRichViewController::kRecording : JVRichViewController::kLive);
}

// ---- Navigation -------------------------------------------------------------------------------------------

void JVInfoMediaActions::showUser(const pf::Ref<JVUser>& user) {
    auto screen = screen_.lock();
    if (!user || !screen) return;
    // A user of type 3 opens the source screen keyed by sourceId; any other type opens the user
    // screen keyed by userId.
    if (user->userType() == 3)
        JVRouter::shared()->openScreen("JVSourceViewController", {{"sourceId", user->userId()}}, screen,
                                       JVRouter::Presentation::Push);
    else
        JVRouter::shared()->openScreen("JVUserViewController", {{"userId", user->userId()}}, screen,
                                       JVRouter::Presentation::Push);
}

void JVInfoMediaActions::openInfo(const std::string& infoId) {
    if (auto screen = screen_.lock())
        JVRouter::shared()->openScreen("JVInfoViewController", {{"infoId", infoId}}, screen,
                                       JVRouter::Presentation::Push);
}

void JVInfoMediaActions::openSpecialItem(const pf::Ref<SpecialItem>& item) {
    const auto& info = state_->info;
    // Acts only for a type-27 info whose first block is a special block; anything else ignores the
    // tap.
    if (!item || !info || info->type() != 27 || !info->blocks() || info->blocks()->empty()) return;
    auto special = pf::cast<SpecialInfoBlock>(info->blocks()->front());
    if (!special) return;
    // Unlike the quoted-original case below, the event names the special block and its title,
    // while the tapped item's info is what opens.
    JovaStatManager::sharedInstance().logSpecialNewsView(state_->authorId(), state_->authorName(), special->resId(),
                                                         special->specialTitle(), 1, state_->infoId);
    openInfo(item->infoId());
}

void JVInfoMediaActions::openOriginalSpecialItem(const pf::Ref<SpecialItem>& item) {
    const auto& origin = state_->info ? state_->info->originInfoSummary() : nullptr;
    if (!item || !origin || origin->infoType() != 27) return;
    JovaStatManager::sharedInstance().logSpecialNewsView(userIdOf(origin->user()), nicknameOf(origin->user()),
                                                         item->infoId(), item->title(), 1, origin->infoId());
    openInfo(item->infoId());
}

void JVInfoMediaActions::openOriginalInfo() {
    const auto& origin = state_->info ? state_->info->originInfoSummary() : nullptr;
    if (!origin || origin->infoId().empty()) return;
    // A deleted original is still opened after the warning is logged.
    if (origin->isDeleted()) ZVLogWarning("转发的原始资讯已被删除 infoId: %s", origin->infoId().c_str());
    openInfo(origin->infoId());
}

void JVInfoMediaActions::showBetMatch(const BetsInfoBlock& bets, int32_t index) {
    auto screen = screen_.lock();
    // An index outside the bet matches, or no match list, does nothing.
    if (!screen || !bets.betMatches() || index < 0 || size_t(index) >= bets.betMatches()->size()) return;
    const auto& match = (*bets.betMatches())[size_t(index)];
    JVRouter::shared()->openScreen("JVGuessDetailViewController",
                                   {{"betMatchId", match->matchId()}, {"gameTitle", match->gameName()}}, screen,
                                   JVRouter::Presentation::Push);
}

void JVInfoMediaActions::openTool(const ToolInfoBlock& block) {
    auto screen = screen_.lock();
    // A block without a tool, or a screen that has gone, opens nothing.
    if (screen && block.tool()) screen->toolLinkDidSelectWithTool(block.tool(), "", {}, 0);
}

std::vector<std::string> JVInfoMediaActions::allowedGameSchemes() {
    std::vector<std::string> schemes;
    // The allow-list is one comma-separated value, empty by default. Empty pieces are skipped and
    // spaces are kept, so "a,,b," gives "a" and "b", while "a, b" gives "a" and " b".
    std::stringstream list(pf::Configuration::value("K5_GAME_SCHEMES", "AllowedGameSchemes", ""));
    std::string scheme;
    while (std::getline(list, scheme, ','))
        if (!scheme.empty()) schemes.push_back(scheme);
    return schemes;
}

// Returns the address it opened, or nothing when the game was refused.
std::optional<std::string> JVInfoMediaActions::openGame(const GameInfoBlock& game) {
    auto& app = pf::Application::sharedApplication();
    // A game opens only by a scheme on the allow-list, and its store page only over the web.
    if (game.isInstalled()) {
        const auto allowed = allowedGameSchemes();
        // With no allow-list configured, every installed game is refused.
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
