/*
 * Builds and fills the box that shows a quoted info inside a timeline row, with one layout per
 * info type. getOriginalInfoViewWithInfoSummary runs the steps in a fixed order: loadLayout
 * creates only the parts the type uses, then the info is stored, then updateContentView places the
 * title, the content and the type's part top to bottom and sets the box's final height. A
 * background image and a full-size button go under the content, and a play-state observer keeps
 * the clip and radio buttons animated. Taps on the box go to delegate() as background-button
 * presses and highlights, and taps on items inside go to sourceDelegate().
 */
#include "timeline/InfoSummaryOriginalInfoView.h"

#include <cstdio>

#include "Quantaflow/JovaStatManager.h"
#include "model/AudioInfoSummary.h"
#include "model/AudioItem.h"
#include "model/DiscussInfoSummary.h"
#include "model/GalleryInfoSummary.h"
#include "model/ImageItem.h"
#include "model/InfoSummary.h"
#include "model/JVListAccess.h"
#include "model/JVUser.h"
#include "model/LiveInfoSummary.h"
#include "model/LiveItem.h"
#include "model/PKInfoSummary.h"
#include "model/PictureInfoSummary.h"
#include "model/RadioInfoSummary.h"
#include "model/RadioItem.h"
#include "model/SpecialInfoSummary.h"
#include "model/SpecialItem.h"
#include "model/VideoInfoSummary.h"
#include "model/VideoItem.h"
#include "model/VoteInfoSummary.h"
#include "model/VoteItem.h"
#include "pf/foundation/Text.h"
#include "timeline/InfoNickname.h"
#include "timeline/TimelineTheme.h"
#include "ui/CreateRichAttributeLabelFrowString.h"
#include "ui/JVSoundPlayer.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"

namespace {

// Only discuss and audio summaries carry clips. Any other summary gets a null list, which callers
// only read through firstOf.
JVList<AudioItem> audioItemsOf(const pf::Ref<InfoSummary>& info) {
    if (auto d = pf::cast<DiscussInfoSummary>(info)) return d->audioItems();
    if (auto a = pf::cast<AudioInfoSummary>(info)) return a->audioItems();
    return nullptr;
}

// Discuss, picture and gallery summaries carry images. Every other type gets a null list, so
// callers see no first item and a count of 0.
JVList<ImageItem> imageItemsOf(const pf::Ref<InfoSummary>& info) {
    if (auto d = pf::cast<DiscussInfoSummary>(info)) return d->imageItems();
    if (auto p = pf::cast<PictureInfoSummary>(info)) return p->imageItems();
    if (auto g = pf::cast<GalleryInfoSummary>(info)) return g->imageItems();
    return nullptr;
}

// The sound of the quoted info is the one the player plays now.
bool isPlayingNow(const std::string& infoId, const std::string& url) {
    // Both conditions must hold: a paused or stopped player whose current identifier is this
    // clip's still counts as not playing.
    auto player = JVSoundPlayer::shared();
    return player->getPlayerState() == JVSoundPlayer::Playing &&
           player->isEqualWithSoundIdentifer(SoundIdentifier::identifierWithInfoId(infoId, url));
}

// The dark ground a video frame shows on until its picture arrives.
const pf::Color kThumbnailGround{0.2265625f, 0.2578125f, 0.265625f, 1};

}  // namespace

// ---- Factory -------------------------------------------------------------------------------------

std::string InfoSummaryOriginalInfoView::layoutNameForType(int32_t infoType) {
    // Any type not listed, including 20, 21 and unknown types, falls back to the picture layout.
    // loadLayout relies on this fallback when it decides which layouts get a thumbnail.
    switch (infoType) {
        case 10: return "OriginalInfoForDiscuss";
        case 22: return "OriginalInfoForAudio";
        case 23: return "OriginalInfoForRadio";
        case 24: return "OriginalInfoForVideo";
        case 25: return "OriginalInfoForLive";
        case 26: return "OriginalInfoForGallery";
        case 27: return "OriginalInfoForSpecial";
        case 28: return "OriginalInfoForVote";
        case 29: return "OriginalInfoForPk";
        default: return "OriginalInfoForPic";
    }
}

pf::Ref<InfoSummaryOriginalInfoView> InfoSummaryOriginalInfoView::getOriginalInfoViewWithInfoSummary(
    const pf::Ref<InfoSummary>& info, float viewWidth, float viewHeight, bool highlightWhenPressed) {
    // The box is built at the layout width with a provisional height of 120, so that loadLayout
    // always works at one width. A null info builds the picture layout, and updateContentView then
    // returns at once, which leaves the box at viewHeight. A viewWidth of 0 means the layout
    // width.
    auto box = pf::make<InfoSummaryOriginalInfoView>(pf::Rect(0, 0, kLayoutWidth, 120));
    box->loadLayout(info ? info->infoType() : 0);
    box->setFrame(pf::Rect(0, 0, viewWidth != 0 ? viewWidth : kLayoutWidth, viewHeight));
    box->originalInfo_ = info;
    box->updateContentView();
    box->setBackgroundColor(pf::Color::clear());

    // The background is made after updateContentView, so it starts at the final height. Inserting
    // it at index 0 keeps it behind every part that loadLayout added.
    auto background = pf::make<pf::ImageView>(box->bounds());
    background->setImage(TimelineTheme::stretchable("queryBox", {40, 50, 20, 20}));
    background->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    box->insertSubview(background, 0);

    // The button covers the whole box, but it sits just above the background and so below the
    // labels and type parts. Those parts get their own taps first, and the labels pass on any
    // touch that is not on a link.
    box->boxButton_ = pf::make<pf::Button>(box->bounds());
    box->boxButton_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    if (highlightWhenPressed)
        box->boxButton_->setBackgroundImage(TimelineTheme::stretchable("queryBox", {20, 50, 20, 20}),
                                            pf::Control::StateHighlighted);
    // The three targets mirror the row's pressed look on the delegate: touch down highlights it, a
    // tap opens the info, and lifting outside or a cancel restores the normal look.
    box->boxButton_->addTarget(pf::Action(box, &InfoSummaryOriginalInfoView::viewPressed), pf::Control::TouchUpInside);
    box->boxButton_->addTarget(pf::Action(box, &InfoSummaryOriginalInfoView::viewPressedDown), pf::Control::TouchDown);
    box->boxButton_->addTarget(pf::Action(box, &InfoSummaryOriginalInfoView::viewPressCancel),
                               pf::Control::TouchUpOutside | pf::Control::TouchCancel);
    box->insertSubviewAbove(box->boxButton_, background);

    // Every box observes play-state changes, whatever its type. Because the observer is held by
    // lifetime_, it stops when the box goes away.
    box->lifetime_.observe(pf::Action(box, &InfoSummaryOriginalInfoView::soundPlayerStateChangeNotification),
                           kKeyOfPlayStateChangeNotification);
    return box;
}

InfoSummaryOriginalInfoView::InfoSummaryOriginalInfoView(const pf::Rect& frame) : JVRichView(frame) {}

// Each label is added to the view as soon as it is made, so the creation order in loadLayout is
// also the stacking order.
pf::Ref<RichAttributedLabel> InfoSummaryOriginalInfoView::makeLabel(const pf::Rect& frame) {
    auto label = pf::make<RichAttributedLabel>(frame);
    label->setBackgroundColor(pf::Color::clear());
    addSubview(label);
    return label;
}

// Only the parts of the given type are created; all others stay null. The update method that
// updateContentView picks for a type uses those parts without checking them. Both labels start at
// (10, 15) with zero height until updateContentView sizes them, and type 10 has no title label.
void InfoSummaryOriginalInfoView::loadLayout(int32_t type) {
    const float w = kLayoutWidth;
    auto self = this->self<InfoSummaryOriginalInfoView>();
    if (type != 10) titleLabel_ = makeLabel(pf::Rect(10, 15, w - 20, 0));
    contentLabel_ = makeLabel(pf::Rect(10, 15, w - 20, 0));

    // A thumbnail is made for types 10, 20, 21, 24 and 25, and for every type that maps to the
    // picture layout, which is any type outside 10 and 22 to 29. For example, type 22 maps to the
    // audio layout and gets no thumbnail.
    const bool thumbnail = type == 10 || type == 20 || type == 21 || type == 24 || type == 25 ||
                           layoutNameForType(type) == "OriginalInfoForPic";
    if (thumbnail) {
        aImageView_ = pf::make<PhotoBorderView>(pf::Rect(10, 0, 67, 59));
        aImageView_->setHidden(true);
        aImageView_->coverButton()->addTarget(pf::Action(self, &InfoSummaryOriginalInfoView::imageViewPressed),
                                              pf::Control::TouchUpInside);
        addSubview(aImageView_);
    }
    // The play mark is hidden at first. updatePictureView shows it for video and moves it into the
    // thumbnail.
    if (type == 24 || type == 25) {
        playMini_ = pf::make<pf::ImageView>(pf::Rect(23.5f, 19.5f, 20, 20));
        playMini_->setImage(TimelineTheme::image("icon_playMini"));
        playMini_->setHidden(true);
        addSubview(playMini_);
    }
    // The clip button and its duration label are shared by the discuss and audio layouts; the
    // update methods move both below the text.
    if (type == 10 || type == 22) {
        audioBtn_ = pf::make<RecordButton>(pf::Rect(5, 0, 45, 28));
        audioBtn_->addTarget(pf::Action(self, &InfoSummaryOriginalInfoView::audioPlayButton),
                             pf::Control::TouchUpInside);
        addSubview(audioBtn_);
        duration_ = pf::make<pf::Label>(pf::Rect(55, 3, 40, 21));
        duration_->setBackgroundColor(pf::Color::clear());
        addSubview(duration_);
    }
    // Three fixed thumbnails, 80 wide at a step of 86: their x positions are 10, 96 and 182.
    if (type == 26) {
        galleryViews_ = pf::make<pf::View>(pf::Rect(0, 0, w, 64));
        galleryViews_->setBackgroundColor(pf::Color::clear());
        for (size_t i = 0; i < 3; ++i) {
            galleryImages_[i] = pf::make<PhotoBorderView>(pf::Rect(10 + 86 * float(i), 0, 80, 64));
            galleryImages_[i]->coverButton()->addTarget(
                pf::Action(self, &InfoSummaryOriginalInfoView::galleryBtnPressed), pf::Control::TouchUpInside);
            galleryViews_->addSubview(galleryImages_[i]);
        }
        addSubview(galleryViews_);
    }
    // Three rows of 32 sit at y 0, 32 and 64, and the more button sits at 96 with a height of 27.
    // This gives the full list height of 123 that updateSpecial uses when there are four or more
    // items.
    if (type == 27) {
        specialViews_ = pf::make<pf::View>(pf::Rect(0, 0, w, 123));
        specialViews_->setBackgroundColor(pf::Color::clear());
        for (size_t i = 0; i < 3; ++i) {
            specials_[i] = pf::make<SpecialButton>(pf::Rect(10, 32 * float(i), w - 20, 32));
            specials_[i]->addTarget(pf::Action(self, &InfoSummaryOriginalInfoView::specialBtn),
                                    pf::Control::TouchUpInside);
            specialViews_->addSubview(specials_[i]);
        }
        moreBtn_ = pf::make<pf::Button>(pf::Rect(0, 96, w, 27));
        moreBtn_->setTitle("查看更多", pf::Control::StateNormal);
        moreBtn_->addTarget(pf::Action(self, &InfoSummaryOriginalInfoView::moreBtnPressed), pf::Control::TouchUpInside);
        specialViews_->addSubview(moreBtn_);
        addSubview(specialViews_);
    }
    if (type == 23) {
        radioBtn_ = pf::make<RadioButton>(pf::Rect(10, 0, w - 20, 35));
        radioBtn_->swithButton()->addTarget(pf::Action(self, &InfoSummaryOriginalInfoView::radioPlayButton),
                                            pf::Control::TouchUpInside);
        addSubview(radioBtn_);
    }
    // The count and the tag share one line, with the tag right-aligned in the last 100 points. The
    // results view takes no touches, so only the voting view can be tapped.
    if (type == 28) {
        votedNum_ = pf::make<pf::Label>(pf::Rect(10, 0, w - 20, 21));
        voteTag_ = pf::make<pf::Label>(pf::Rect(w - 110, 0, 100, 21));
        voteTag_->setTextAlignment(pf::TextAlignment::Right);
        for (auto& l : {votedNum_, voteTag_}) {
            l->setBackgroundColor(pf::Color::clear());
            addSubview(l);
        }
        votingView_ = pf::make<VotingView>(pf::Rect(10, 0, w - 20, 0));
        votedView_ = pf::make<VoteFinishView>(pf::Rect(0, 0, w, 0));
        votedView_->setUserInteractionEnabled(false);
        addSubview(votingView_);
        addSubview(votedView_);
    }
    if (type == 29) {
        winTip_ = pf::make<pf::Label>(pf::Rect(10, 0, 60, 21));
        winTip_->setBackgroundColor(pf::Color::clear());
        addSubview(winTip_);
        pkView_ = pf::make<PKView>(pf::Rect(10, 0, w - 20, 116));
        addSubview(pkView_);
    }
    if (type == 25) {
        liveView_ = pf::make<LiveHeadView>(pf::Rect(5, 0, w - 10, 145));
        addSubview(liveView_);
    }
}

// ---- Filling -------------------------------------------------------------------------------------

float InfoSummaryOriginalInfoView::relaySize() const {
    // One theme font size is used for both labels and for the rich-label heights, so the text and
    // its stored heights stay in step.
    return ScreenServices::currentThemeManager().fontsizeWithIdentifier("kTimelineRelaySize");
}

// Every type part is placed below this bottom edge, so the content label must be laid out before
// any update method runs.
float InfoSummaryOriginalInfoView::textBottom() const {
    return contentLabel_->frame().origin.y + contentLabel_->frame().size.height;
}

// Does nothing without an info, so a box made from a null summary keeps the height it was given.
void InfoSummaryOriginalInfoView::updateContentView() {
    if (!originalInfo_) return;
    const float w = bounds().size.width;
    const float size = relaySize();
    if (aImageView_) aImageView_->imageView()->setUserInteractionEnabled(false);
    for (auto& label : {titleLabel_, contentLabel_}) {
        if (!label) continue;
        label->setDelegate(this);
        label->setFont(pf::Font::systemFont(size));
    }
    if (titleLabel_) titleLabel_->setTextColor(TimelineTheme::color("kTimelineRelayTitleColor"));
    contentLabel_->setTextColor(TimelineTheme::color("kTimelineRelayContentColor"));
    if (duration_) {
        TimelineTheme::colorLabel(*duration_, "kPublicAudioLengthColor");
        duration_->setFont(TimelineTheme::font("kPublicAudioLengthSize"));
    }

    // Types other than 10 show the "@nickname :subtitle" title at its stored height, with the
    // content 5 below it. For example, a title of height 20 puts the content at y 40; a content
    // height of 30 gives a textBottom of 70; a picture part of 62 then makes the box 70 + 62 + 10
    // = 142 high. Type 10 has no title label, keeps y at 15 and draws its own label.
    const int32_t type = originalInfo_->infoType();
    float y = 15;
    if (type != 10 && titleLabel_) {
        titleLabel_->setFrame(pf::Rect(10, 15, w - 20, 0));
        TimelineTheme::creatAttributedLabel(*titleLabel_,
                                            "@" + infoNickname(originalInfo_) + " :" + originalInfo_->subtitle(), true,
                                            int32_t(size), originalInfo_->originTitleHeight());
        y = titleLabel_->frame().origin.y + titleLabel_->frame().size.height + 5;
        contentLabel_->setFrame(pf::Rect(10, y, w - 20, 0));
        TimelineTheme::creatAttributedLabel(*contentLabel_, originalInfo_->text(), false, int32_t(size),
                                            originalInfo_->height());
        y = textBottom();
    }
    // Both labels take touches only on links, so a tap anywhere else reaches the box button
    // beneath them.
    for (auto& label : {titleLabel_, contentLabel_})
        if (label) label->setOnlyCatchTouchesOnLinks(true);

    // Each part returns its height below the text, and most also get a 10-point bottom margin. The
    // special list adds its own 5 instead.
    switch (type) {
        case 10: y += updateDisscussView() + 10; break;
        case 22: y += updateAudioView() + 10; break;
        case 23: y += updateRadioView() + 10; break;
        case 26: y += updateGalleryView() + 10; break;
        case 28: y += updateVoteView() + 10; break;
        case 29: y += updatePKView() + 10; break;
        case 27: y += updateSpecial(); break;
        case 25: y += updateLiveView() + 10; break;
        default: y += updatePictureView() + 10; break;
    }
    const pf::Rect f = frame();
    setFrame(pf::Rect(f.origin.x, f.origin.y, w, y));
}

// Draws one label holding "@nickname : text", then stacks the clip and the picture beneath it.
// Each of these is preceded by a 5-point gap. Returns the height below the starting y of 15. For
// example, with a content height of 40 the clip goes at 60 and the picture at 93, y ends at 152,
// the method returns 137, and the box becomes 15 + 137 + 10 = 162 high.
float InfoSummaryOriginalInfoView::updateDisscussView() {
    const float w = bounds().size.width;
    const std::string nickname = infoNickname(originalInfo_);
    contentLabel_->setFrame(pf::Rect(10, 15, w - 20, 0));
    contentLabel_->setDelegate(this);
    // A tap on the name opens the author: the at sign, the nickname and the blank after it.
    const CreateRichAttributeLabelFrowString::CustomLink author{pf::Range(0, pf::text::utf16Length(nickname) + 2),
                                                                MentionLinkURL};
    TimelineTheme::creatAttributedLabel(*contentLabel_, "@" + nickname + " : " + originalInfo_->text(), true,
                                        int32_t(relaySize()), originalInfo_->height(), author);
    pf::Rect c = contentLabel_->frame();
    c.origin.x = 10;
    contentLabel_->setFrame(c);
    float y = 15 + c.size.height;

    const auto audios = audioItemsOf(originalInfo_);
    if (auto clip = firstOf(audios)) {
        if (!clip->url().empty()) {
            audioBtn_->setHidden(false);
            duration_->setHidden(false);
            audioBtn_->setBgImageName("audioBox");
            audioBtn_->adjustRecordBtnLenght(float(clip->duration()));
            y += 5;
            audioBtn_->setFrame(pf::Rect(5, y, audioBtn_->frame().size.width, 28));
            duration_->setFrame(pf::Rect(audioBtn_->frame().size.width + 10, y + 3, 30, 21));
            y += 28;
        } else {
            audioBtn_->setHidden(true);
            duration_->setHidden(true);
        }
        // Durations are in milliseconds and are shown as whole seconds: 12400 gives 12". A
        // duration below 1 hides the label, even when the clip has a URL.
        if (clip->duration() < 1) {
            duration_->setHidden(true);
        } else {
            char text[32];
            std::snprintf(text, sizeof text, "%.f\"", double(clip->duration()) / 1000.0);
            duration_->setText(text);
        }
        setAudioBtnState();
    } else {
        audioBtn_->setHidden(true);
        duration_->setHidden(true);
    }

    const auto images = imageItemsOf(originalInfo_);
    if (auto picture = firstOf(images)) {
        if (!picture->url().empty()) {
            aImageView_->setHidden(false);
            y += 5;
            aImageView_->setFrame(pf::Rect(10, y, 67, 59));
            aImageView_->setBorderWidth(3);
            y += 59;
        } else {
            aImageView_->setHidden(true);
        }
        // The picture is requested with the placeholder whether or not it has a URL. Only the
        // visibility and the height depend on the URL.
        auto placeholder = TimelineTheme::image("photo_default_timeline");
        TimelineTheme::showPicture(aImageView_->imageView(), picture->url(),
                                   {aImageView_->imageView()->frame().size.width, 0}, placeholder);
        aImageView_->setUserInteractionEnabled(true);
    } else {
        aImageView_->setHidden(true);
    }
    return y - 15;
}

// The button goes 3 below the text and the duration 5 to the right of it. The 31 returned is that
// 3-point gap plus the button's 28.
float InfoSummaryOriginalInfoView::updateAudioView() {
    const auto clip = firstOf(audioItemsOf(originalInfo_));
    if (!clip) {
        audioBtn_->setHidden(true);
        duration_->setHidden(true);
        return 0;
    }
    audioBtn_->setHidden(false);
    audioBtn_->setBgImageName("audioBox");
    audioBtn_->adjustRecordBtnLenght(float(clip->duration()));
    audioBtn_->setFrame(pf::Rect(5, textBottom() + 3, audioBtn_->frame().size.width, 28));
    const pf::Rect b = audioBtn_->frame();
    duration_->setFrame(pf::Rect(b.maxX() + 5, b.origin.y + 3, 40, 21));
    duration_->setHidden(clip->duration() < 1);
    duration_->setText(TimelineTheme::audioDurationText(float(clip->duration())));
    setAudioBtnState();
    return 31;
}

// The row counts as playing only when the player is in radio mode and its current identifier is
// this info's first stream. The 40 returned is the 5-point gap plus the button's 35.
float InfoSummaryOriginalInfoView::updateRadioView() {
    auto radio = pf::cast<RadioInfoSummary>(originalInfo_);
    const auto item = radio ? firstOf(radio->radioItems()) : nullptr;
    if (!item) {
        radioBtn_->setHidden(true);
        return 0;
    }
    radioBtn_->setHidden(false);
    radioBtn_->radioTitle()->setText("正在直播 " + item->title());
    radioBtn_->setFrame(pf::Rect(10, textBottom() + 5, frame().size.width - 20, 35));
    auto player = JVSoundPlayer::shared();
    const bool playing =
        player->getPlayType() == JVSoundPlayer::Radio && isPlayingNow(originalInfo_->infoId(), item->url());
    radioBtn_->setIsPlaying(playing);
    if (playing) radioBtn_->startAnimation();
    else radioBtn_->stopAnimation();
    radioBtn_->setUserInteractionEnabled(true);
    return 40;
}

// Only type 21 (its first image) and type 24 (its first video's image) supply a URL. Type 24
// always shows the play mark, so a video thumbnail stays visible even without a picture URL, while
// other types with no URL hide it and add no height. The 62 returned is the 3-point gap plus the
// 59-point thumbnail.
float InfoSummaryOriginalInfoView::updatePictureView() {
    if (!aImageView_) return 0;
    const int32_t type = originalInfo_->infoType();
    if (playMini_) playMini_->setHidden(true);
    std::optional<std::string> url;
    if (type == 21) {
        if (auto item = firstOf(imageItemsOf(originalInfo_))) url = item->url();
    } else if (type == 24) {
        auto video = pf::cast<VideoInfoSummary>(originalInfo_);
        if (auto item = video ? firstOf(video->videoItems()) : nullptr) url = item->imageUrl();
        if (playMini_) playMini_->setHidden(false);
    }
    const bool withPlay = playMini_ && !playMini_->isHidden();
    float h = 0;
    if ((!url || url->empty()) && !withPlay) {
        aImageView_->setHidden(true);
    } else {
        aImageView_->setHidden(false);
        aImageView_->setFrame(pf::Rect(10, textBottom() + 3, 67, 59));
        // The play mark is moved inside the thumbnail, above its cover button, so that it follows
        // the thumbnail. Its frame is then set again in the thumbnail's own coordinates.
        if (playMini_) {
            playMini_->removeFromSuperview();
            aImageView_->insertSubviewAbove(playMini_, aImageView_->coverButton());
            playMini_->setFrame(pf::Rect(23.5f, 19.5f, 20, 20));
        }
        auto inner = aImageView_->imageView();
        inner->setBackgroundColor(kThumbnailGround);
        if (TimelineTheme::inTextOnlyMode()) {
            // A video keeps its dark ground.
            TimelineTheme::showPicture(inner, "", {},
                                       type == 21 ? TimelineTheme::image("photo_default_timeline") : nullptr);
        } else {
            TimelineTheme::showPicture(inner, url.value_or(""), {inner->frame().size.width, 0}, nullptr);
            aImageView_->setBorderWidth(3);
        }
        h = 62;
    }
    aImageView_->setUserInteractionEnabled(true);
    return h;
}

// At most three thumbnails are shown; later images are ignored, and a null item loads with an
// empty URL. The strip is placed 10 below the text even when it is hidden. The 74 returned is that
// gap plus the strip's 64.
float InfoSummaryOriginalInfoView::updateGalleryView() {
    const auto items = imageItemsOf(originalInfo_);
    const size_t n = countOf(items);
    float h = 0;
    if (n == 0) {
        galleryViews_->setHidden(true);
    } else {
        galleryViews_->setHidden(false);
        for (size_t i = 0; i < 3; ++i) {
            auto& thumb = galleryImages_[i];
            thumb->setBorderWidth(3);
            thumb->setHidden(i >= n);
            if (i >= n) continue;
            auto placeholder = TimelineTheme::image("photoset_default");
            TimelineTheme::showPicture(thumb->imageView(), (*items)[i] ? (*items)[i]->url() : std::string(),
                                       {thumb->imageView()->frame().size.width, 0}, placeholder);
        }
        h = 74;
    }
    galleryViews_->setFrame(pf::Rect(0, textBottom() + 10, bounds().size.width, 64));
    return h;
}

// The results view is shown when the vote is finished or any item is already selected; otherwise
// the voting view is shown. A count below 1 is shown as 0. With no items only the 21-point status
// line remains. Otherwise the height read after generatorViewWithItems decides the result: the
// results height + 11, or the voting height + 21.
float InfoSummaryOriginalInfoView::updateVoteView() {
    const float w = bounds().size.width, t = textBottom();
    auto vote = pf::cast<VoteInfoSummary>(originalInfo_);
    const auto items = vote ? vote->voteItems() : JVList<VoteItem>();
    const size_t n = countOf(items);
    votedNum_->setFrame(pf::Rect(10, t, w - 20, 21));
    voteTag_->setFrame(pf::Rect(w - 110, t, 100, 21));
    votingView_->setFrame(pf::Rect(10, t, w - 20, 0));
    votedView_->setFrame(pf::Rect(0, t, w, 0));
    for (auto& l : {votedNum_, voteTag_}) {
        TimelineTheme::colorLabel(*l, "kNewsVoteStatusColor");
        l->setFont(TimelineTheme::font("kNewsVoteStatusSize"));
    }
    const bool voted = VoteFinishView::anySelected(items);
    const bool finished = vote && vote->finished();
    const bool results = finished || voted;
    if (results) {
        const int32_t count = vote && vote->count() >= 1 ? vote->count() : 0;
        votedNum_->setText("已投 " + std::to_string(count) + " 票");
        votedView_->setHidden(false);
        voteTag_->setHidden(false);
        votingView_->setHidden(true);
        voteTag_->setText(finished ? "投票已结束" : "你已投票");
        if (n == 0) {
            votedView_->setHidden(true);
            return 21;
        }
        // Reaching this line with items means they came from a vote summary, so vote is not null
        // here.
        votedView_->setVoteSum(vote->count());
        votedView_->generatorViewWithItems(items);
    } else {
        votedNum_->setText("投票后即可查看结果");
        votedView_->setHidden(true);
        voteTag_->setHidden(true);
        votingView_->setHidden(false);
        if (n == 0) {
            votingView_->setHidden(true);
            return 21;
        }
        votingView_->generatorViewWithItems(items);
    }
    votingView_->setFrame(pf::Rect(10, t + 21, w - 20, votingView_->frame().size.height));
    votedView_->setFrame(pf::Rect(0, t + 21, w, votedView_->frame().size.height));
    return results ? votedView_->frame().size.height + 21 - 10 : votingView_->frame().size.height + 21;
}

// A finished or voted PK gets a 21-point status line above the PK view. The view's height comes
// from generatorViewWithItems. The box becomes its delegate, so that selectItem forwards the
// chosen side.
float InfoSummaryOriginalInfoView::updatePKView() {
    const float t = textBottom(), fw = frame().size.width;
    auto pk = pf::cast<PKInfoSummary>(originalInfo_);
    const auto items = pk ? pk->pkItems() : JVList<VoteItem>();
    winTip_->setFont(TimelineTheme::font("kNewsPkStatusSize"));
    TimelineTheme::colorLabel(*winTip_, "kNewsPkStatusColor");
    const bool voted = VoteFinishView::anySelected(items);
    const bool finished = pk && pk->finished();
    float start = t, h0 = 0;
    if (finished || voted) {
        winTip_->setHidden(false);
        winTip_->setFrame(pf::Rect(10, t, 60, 21));
        winTip_->setText(finished ? "PK已结束" : "你已投票");
        start = t + 21;
        h0 = 21;
    } else {
        winTip_->setHidden(true);
    }
    pkView_->setFrame(pf::Rect(10, start, fw - 20, 0));
    pkView_->setIsFinish(finished);
    pkView_->generatorViewWithItems(items);
    pkView_->setFrame(pf::Rect(10, start, fw - 20, pkView_->frame().size.height));
    pkView_->setDelegate(self<InfoSummaryOriginalInfoView>());
    // The buttons keep their place on screen because each one is shifted by the PK view's origin.
    // For example, a button at (5, 40) in a view at (10, 80) ends up at (15, 120) in the box.
    if (!finished && !voted) {
        // Only the two buttons take touches, lent to the box at the same place.
        pkView_->setUserInteractionEnabled(false);
        const pf::Point origin = pkView_->frame().origin;
        for (const auto& button : {pkView_->buttonA(), pkView_->buttonB()}) {
            const pf::Rect f = button->frame();
            button->removeFromSuperview();
            button->setFrame(pf::Rect(f.origin.x + origin.x, f.origin.y + origin.y, f.size.width, f.size.height));
            addSubview(button);
        }
    }
    return h0 + pkView_->frame().size.height;
}

// Up to three rows of 32 are shown, each with an arrow centred vertically at y 11.5. With exactly
// three items the third row is not marked last. With four or more the third row is marked last,
// the more button appears and the list takes its full 123. The 5-point gap above the list is added
// to the returned height.
float InfoSummaryOriginalInfoView::updateSpecial() {
    auto special = pf::cast<SpecialInfoSummary>(originalInfo_);
    const auto items = special ? special->specialItems() : JVList<SpecialItem>();
    const size_t n = countOf(items);
    const float size = relaySize();
    const pf::Color color = TimelineTheme::color("kTimelineRelayContentColor");
    float listHeight = specialViews_->frame().size.height;
    if (n == 0) {
        specialViews_->setHidden(true);
    } else {
        specialViews_->setHidden(false);
        for (auto& s : specials_) s->setHidden(true);
        moreBtn_->setHidden(true);
        for (size_t k = 0; k < 3 && k < n; ++k) {
            auto& entry = specials_[k];
            entry->setHidden(false);
            entry->setBackgroundColor(pf::Color::clear());
            entry->specialTitle()->setText((*items)[k] ? (*items)[k]->title() : std::string());
            entry->specialTitle()->setFont(pf::Font::systemFont(size));
            entry->specialTitle()->setTextColor(color);
            const pf::Rect f = entry->frame();
            if (auto arrow = entry->itemImage()) {
                arrow->setHidden(false);
                arrow->setImage(TimelineTheme::image("specialArrow"));
                arrow->setFrame(pf::Rect(f.size.width - 12, (32 - 9) / 2.0f, 7, 9));
            }
            entry->setFrame(pf::Rect(f.origin.x, 32 * float(k), f.size.width, 32));
        }
        listHeight = 32 * float(std::min<size_t>(n, 3));
        if (n == 3) specials_[2]->setIsLast(false);
        if (n >= 4) {
            specials_[2]->setIsLast(true);
            moreBtn_->setHidden(false);
            moreBtn_->titleLabel()->setFont(pf::Font::systemFont(size));
            TimelineTheme::colorTitle(*moreBtn_, "kNewsSpecialMoreColor");
            TimelineTheme::colorTitle(*moreBtn_, "kNewsSpecialMoreColor", pf::Control::StateHighlighted);
            moreBtn_->setFrame(pf::Rect(0, 96, moreBtn_->frame().size.width, 27));
            listHeight = 123;
        }
    }
    specialViews_->setFrame(pf::Rect(0, textBottom() + 5, bounds().size.width, listHeight));
    return specialViews_->frame().size.height + 5;
}

// Without a live summary or any live item, the view hides and only 10 is returned. Otherwise the
// 155 returned is the 10-point gap plus the view's 145, and the alarm state comes from the
// summary's subscription.
float InfoSummaryOriginalInfoView::updateLiveView() {
    auto live = pf::cast<LiveInfoSummary>(originalInfo_);
    if (!live || countOf(live->liveItems()) == 0) {
        liveView_->setHidden(true);
        return 10;
    }
    liveView_->setHidden(false);
    liveView_->setDelegate(self<InfoSummaryOriginalInfoView>());
    liveView_->setFrame(pf::Rect(5, textBottom() + 10, bounds().size.width - 10, 145));
    liveView_->setHasAlarm(originalInfo_->isSubscribed());
    liveView_->generatorViewWithLiveClass(originalInfo_);
    return 155;
}

// ---- Playing state -------------------------------------------------------------------------------

void InfoSummaryOriginalInfoView::setAudioBtnState() {
    if (!audioBtn_ || !originalInfo_) return;
    auto clip = firstOf(audioItemsOf(originalInfo_));
    if (clip && !clip->url().empty() && isPlayingNow(originalInfo_->infoId(), clip->url())) audioBtn_->startAnimation();
    else audioBtn_->stopAnimation();
}

void InfoSummaryOriginalInfoView::setRadioBtnState() {
    if (!radioBtn_ || !originalInfo_) return;
    auto radio = pf::cast<RadioInfoSummary>(originalInfo_);
    auto item = radio ? firstOf(radio->radioItems()) : nullptr;
    const bool playing = item && !item->url().empty() && isPlayingNow(originalInfo_->infoId(), item->url());
    radioBtn_->setIsPlaying(playing);
    if (playing) radioBtn_->startAnimation();
    else radioBtn_->stopAnimation();
}

// Radio boxes refresh the radio row and all other types the clip button. Each refresh does nothing
// when its button was never built.
void InfoSummaryOriginalInfoView::soundPlayerStateChangeNotification() {
    if (!originalInfo_) return;
    if (originalInfo_->infoType() == 23) setRadioBtnState();
    else setAudioBtnState();
}

// ---- Taps ----------------------------------------------------------------------------------------

void InfoSummaryOriginalInfoView::viewPressed() {
    if (auto d = delegate()) {
        d->bgButtonPressed();
        d->bgButtonNomal();
    }
}

void InfoSummaryOriginalInfoView::viewPressedDown() {
    if (auto d = delegate()) d->bgButtonHightlighted();
}

void InfoSummaryOriginalInfoView::viewPressCancel() {
    if (auto d = delegate()) d->bgButtonNomal();
}

// Routes a thumbnail tap by type: types 10 and 21 preview their first image, 24 plays its first
// video and 25 its first live item. Other types, such as 20, do nothing.
void InfoSummaryOriginalInfoView::imageViewPressed() {
    auto d = sourceDelegate();
    if (!d || !originalInfo_) return;
    switch (originalInfo_->infoType()) {
        case 10:
        case 21:
            if (auto item = firstOf(imageItemsOf(originalInfo_))) d->previewImageItem(item);
            break;
        case 24:
            if (auto video = pf::cast<VideoInfoSummary>(originalInfo_); video && firstOf(video->videoItems()))
                d->playVideoItem(firstOf(video->videoItems()));
            break;
        case 25:
            if (auto live = pf::cast<LiveInfoSummary>(originalInfo_); live && firstOf(live->liveItems()))
                d->playLiveItem(firstOf(live->liveItems()));
            break;
        default: break;
    }
}

// While the button animates, a tap pauses the player if this clip is current and otherwise stops
// it. Starting a clip sets the nickname as the source, plays the clip as audio and logs the play,
// with the author's id and nickname when there is an author. The animation changes only through
// the play-state notification.
void InfoSummaryOriginalInfoView::audioPlayButton() {
    auto clip = firstOf(audioItemsOf(originalInfo_));
    if (!clip || !audioBtn_) return;
    auto player = JVSoundPlayer::shared();
    auto identifier = SoundIdentifier::identifierWithInfoId(originalInfo_->infoId(), clip->url());
    if (audioBtn_->isAnimating()) {
        if (player->isEqualWithSoundIdentifer(identifier)) player->pausePlay();
        else player->stopPlay();
        return;
    }
    if (clip->url().empty()) return;
    const auto& author = originalInfo_->user();
    player->setPlayerSource(infoNickname(originalInfo_));
    player->startPlaySoundWithIdentifier(identifier, JVSoundPlayer::Audio);
    JovaStatManager::sharedInstance().logAudioPlay(author ? JovaStatManager::Arg(author->userId()) : std::nullopt,
                                                   author ? JovaStatManager::Arg(author->nickname()) : std::nullopt,
                                                   clip->resId(), clip->url());
}

// Whether this tap stops or starts playback is decided by the row's own playing flag, not by
// asking the player.
void InfoSummaryOriginalInfoView::radioPlayButton() {
    auto radio = pf::cast<RadioInfoSummary>(originalInfo_);
    auto item = radio ? firstOf(radio->radioItems()) : nullptr;
    if (!item || !radioBtn_) return;
    auto player = JVSoundPlayer::shared();
    if (radioBtn_->isPlaying()) {
        player->stopPlay();
        return;
    }
    if (item->url().empty()) return;
    player->setPlayerSource(infoNickname(originalInfo_));
    player->startPlaySoundWithIdentifier(SoundIdentifier::identifierWithInfoId(originalInfo_->infoId(), item->url()),
                                         JVSoundPlayer::Radio);
}

// The index is found by matching the sender to a cover button; a sender that matches none previews
// index 0.
void InfoSummaryOriginalInfoView::galleryBtnPressed(pf::Ref<pf::Object> sender) {
    int32_t index = 0;
    for (int32_t i = 0; i < 3; ++i)
        if (galleryImages_[i] && sender == galleryImages_[i]->coverButton()) index = i;
    if (originalInfo_ && originalInfo_->infoType() == 26)
        if (auto d = sourceDelegate()) d->previewGallery(originalInfo_, index);
}

// The index is checked against the item count, so a row beyond the list never reaches the
// delegate.
void InfoSummaryOriginalInfoView::specialBtn(pf::Ref<pf::Object> sender) {
    size_t index = 0;
    for (size_t i = 0; i < 3; ++i)
        if (specials_[i] && sender == specials_[i]) index = i;
    auto special = pf::cast<SpecialInfoSummary>(originalInfo_);
    if (!special || special->infoType() != 27 || index >= countOf(special->specialItems())) return;
    if (auto d = sourceDelegate()) d->clickSpecialItem((*special->specialItems())[index]);
}

void InfoSummaryOriginalInfoView::moreBtnPressed() {
    if (originalInfo_ && originalInfo_->infoType() == 27)
        if (auto d = sourceDelegate()) d->moreSpecials(originalInfo_);
}

void InfoSummaryOriginalInfoView::selectItem(int32_t side) {
    if (auto d = delegate()) d->pkSelected(side);
}

void InfoSummaryOriginalInfoView::playLive() {
    auto live = pf::cast<LiveInfoSummary>(originalInfo_);
    if (!live || live->infoType() != 25) return;
    if (auto item = firstOf(live->liveItems()))
        if (auto d = sourceDelegate()) d->playLiveItem(item);
}

void InfoSummaryOriginalInfoView::setAlarm(bool on) {
    auto live = pf::cast<LiveInfoSummary>(originalInfo_);
    if (!live || live->infoType() != 25 || !firstOf(live->liveItems())) return;
    if (auto d = sourceDelegate()) d->setAlarmWithLiveInfo(originalInfo_, on);
}

void InfoSummaryOriginalInfoView::requestNewData() {
    if (!originalInfo_) return;
    if (auto d = sourceDelegate()) d->requestLiveInfo(originalInfo_->infoId());
}

// The end of a live item is handled like a tap on the box: the delegate is told the row was
// pressed and is then set back to normal.
void InfoSummaryOriginalInfoView::liveEnd() { viewPressed(); }
