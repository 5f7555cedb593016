// What the detail screen does with a tap on its content's media and links: a picture opens the
// full-screen viewer, a gallery the photo gallery (the gallery of a discussion's original is asked
// of the hub first), audio plays through the application's one player, video and live streams
// through the screen's player (which asks before the mobile network), and specials, bets, games,
// tools and authors open their screens. None of them needs a login. The content rows hand it each
// tap with the block behind it.
// Hub: requestGalleryWithInfoId.
//
//   media_ = pf::make<JVInfoMediaActions>(state_, self<JVRichViewController>());
//   media_->showPicture(*block, previewUrl, originalUrl);
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "detail/JVInfoScreenState.h"
#include "pf/runtime/Lifetime.h"
#include "ui/JVRichViewController.h"
#include "ui/ImageItemGallery.h"
#include "ui/ScreenServices.h"
#include "ui/ZVSimpleHUD.h"

class BetsInfoBlock;
class GalleryInfoBlock;
class GameInfoBlock;
class ImageInfoBlock;
class ImageItem;
class InfoSummary;
class LiveItem;
class SpecialItem;
class ToolInfoBlock;
class VideoItem;

class JVInfoMediaActions : public pf::Object, public ZVSimpleHUDDelegate, protected ScreenServices {
public:
    // The screen the actions open and play from.
    JVInfoMediaActions(pf::Ref<JVInfoScreenState> state, pf::Weak<JVRichViewController> screen);
    // Stops the gallery request (the screen left its stack).
    void stop() { lifetime_.clear(); }

    // ---- Pictures --------------------------------------------------------------------------------
    // A picture block's picture, with the statistic of its view.
    void showPicture(const ImageInfoBlock& block, const std::string& previewUrl, const std::string& originalUrl);
    // The head's picture (also a special's cover), with the statistic of its view.
    void showHeadPicture(const std::string& url);
    // The first picture of a discussion.
    void showDiscussionPicture();
    // One picture item, previewed 320 points wide.
    void showImage(const pf::Ref<ImageItem>& item);

    // ---- Galleries -------------------------------------------------------------------------------
    // A gallery block's pictures, opened at the one tapped.
    void showGallery(const GalleryInfoBlock& block, const std::vector<pf::Ref<ImageItem>>& gallery, int32_t index);
    // The gallery of a discussion's original, asked of the hub first (one request at a time).
    void loadOriginalGallery(const pf::Ref<InfoSummary>& info, int32_t clickIndex);
    void onRequestGalleryResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    // The pictures of the gallery last opened (none before).
    const std::vector<pf::Ref<ImageItem>>& currentGallery() const;

    // ---- Audio and video -------------------------------------------------------------------------
    // A block's clip: pauses the very clip playing, else plays it.
    void playBlockAudio(const std::string& url);
    void playDiscussionAudio();
    void playBlockVideo(const std::string& url, const std::string& videoId);
    void playOriginalVideo(const pf::Ref<VideoItem>& item);
    // A live item of the original: its recording when it has one, else the stream.
    void playOriginalLive(const pf::Ref<LiveItem>& item);

    // ---- Navigation ------------------------------------------------------------------------------
    void showUser(const pf::Ref<JVUser>& user);
    // An item of this special, or of a special quoted by a discussion: its detail screen.
    void openSpecialItem(const pf::Ref<SpecialItem>& item);
    void openOriginalSpecialItem(const pf::Ref<SpecialItem>& item);
    // The info a discussion quotes, in a detail screen of its own.
    void openOriginalInfo();
    void showBetMatch(const BetsInfoBlock& block, int32_t index);
    void openTool(const ToolInfoBlock& block);
    // Schemes a game block may open ("scheme://"); a setting, comma separated.
    static std::vector<std::string> allowedGameSchemes();
    // Opens the game ("scheme://" when installed) or its store page; answers what was opened.
    static std::optional<std::string> openGame(const GameInfoBlock& game);

    // The gallery request's spinner: its close button cancels the request.
    void hudWasCanceled(const pf::Value& context) override;

private:
    void showViewer(const std::string& previewUrl, const std::string& originalUrl);
    // The picture-view statistic of a picture of this info (a block's, by its resource id, or the head's).
    void logPictureView(const std::optional<std::string>& pictureId, const std::string& url);
    void playAudio(const std::string& url, const std::string& source);
    // Shows the pictures in the gallery at one of them; a picture saved there is counted for the
    // info's author.
    void presentGallery(std::vector<pf::Ref<ImageItem>> items, int32_t index);
    void openInfo(const std::string& infoId);
    void finish(pf::Ref<ZVTaskFacade>& task);

    pf::Ref<JVInfoScreenState> state_;
    pf::Weak<JVRichViewController> screen_;
    pf::Ref<ZVTaskFacade> requestGalleryTask_;
    pf::Ref<ImageItemGallery> gallery_;
    std::string currentImageUrlInGallery_;
    pf::Lifetime lifetime_;
};
