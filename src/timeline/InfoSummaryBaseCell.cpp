/*
 * Builds and sizes the timeline rows for info summaries. The static factories pick a cell class by
 * name from the info type, take a reused cell or create one through ClassRegistry, lay it out once
 * and hand it the info. A cell's filling runs through updateContent, which sets the author header
 * and the praise and counter views and places them against the cell's bottom edge, then aligns the
 * praise button. Taps on the background, the head, the praise button and the audio button go to
 * the delegate, while the statistics calls are made here. heightForCell adds per-type fixed
 * heights to a base that depends on the praise display, and must agree with the layouts the cells
 * use.
 */
#include "timeline/InfoSummaryBaseCell.h"

#include "Quantaflow/JovaStatManager.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/RunInfo.h"
#include "model/AudioInfoSummary.h"
#include "model/AudioItem.h"
#include "model/DiscussInfoSummary.h"
#include "model/GalleryInfoSummary.h"
#include "model/ImageItem.h"
#include "model/InfoSummary.h"
#include "model/JVUser.h"
#include "model/LiveInfoSummary.h"
#include "model/PKInfoSummary.h"
#include "model/PictureInfoSummary.h"
#include "model/RadioInfoSummary.h"
#include "model/SpecialInfoSummary.h"
#include "model/VideoInfoSummary.h"
#include "model/VoteInfoSummary.h"
#include "model/VoteItem.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/graphics/TextLayout.h"
#include "timeline/InfoSummaryOriginalInfoView.h"
#include "timeline/TimelineTheme.h"
#include "timeline/widgets/PKView.h"
#include "timeline/widgets/VoteFinishView.h"
#include "timeline/widgets/VotingView.h"
#include "timeline/widgets/RecordButton.h"
#include "ui/CreateRichAttributeLabelFrowString.h"
#include "ui/JVSoundPlayer.h"
#include "ui/StringAdditions.h"
#include "ui/ThemeManager.h"

namespace {

// True only for a list that exists and has items, so null lists and empty lists count alike.
template <class T>
bool hasAny(const JVList<T>& list) {
    return list && !list->empty();
}

}  // namespace

// ---- Type factory --------------------------------------------------------------------------------

std::string InfoSummaryBaseCell::classWithType(int32_t infoType) {
    // Types 20 and 21 share one cell class; an unknown type gives an empty name, which
    // initWithInfoSummary turns into a plain placeholder cell.
    switch (infoType) {
        case 10: return "InfoSummaryDiscussCell";
        case 20:
        case 21: return "InfoSummaryTextOrPictureCell";
        case 22: return "InfoSummaryAudioCell";
        case 23: return "InfoSummaryRadioCell";
        case 24: return "InfoSummaryVideoOrLiveCell";
        case 25: return "InfoSummaryLiveCell";
        case 26: return "InfoSummaryGalleryCell";
        case 27: return "InfoSummarySpecialCell";
        case 28: return "InfoSummaryVoteCell";
        case 29: return "InfoSummaryPKCell";
        default: return "";
    }
}

std::string InfoSummaryBaseCell::toolClassWithType(int32_t infoType) {
    // The video row of tool pages belongs to the tools; until it is there, the plain tool row.
    if (infoType == 24 && pf::ClassRegistry::isRegistered("InfoSummaryToolVideoCell"))
        return "InfoSummaryToolVideoCell";
    return "InfoSummaryToolNoneCell";
}

pf::Ref<pf::TableViewCell> InfoSummaryBaseCell::initWithInfoSummary(const pf::Ref<InfoSummary>& info,
                                                                    pf::TableView& table, bool toolCell) {
    if (!toolCell) return initWithInfoSummary(info, table);
    // A null info is treated as type 0, which maps to the plain tool cell.
    const std::string className = toolClassWithType(info ? info->infoType() : 0);
    auto cell = pf::cast<InfoSummaryBaseCell>(table.dequeueReusableCell(reuseIdentifierOfClass(className)));
    if (!cell) {
        cell = pf::cast<InfoSummaryBaseCell>(pf::ClassRegistry::create(className));
        if (!cell) return nullptr;
        // Tool cells get the layout and background but no common header or praise views; only the
        // ordinary path calls addCommonViews.
        cell->loadLayout();
        cell->setSelectionStyle(SelectionStyle::None);
        cell->setBackgroundColor(pf::Color::clear());
    }
    cell->setInfoSummary(info);
    return cell;
}

pf::Ref<pf::TableViewCell> InfoSummaryBaseCell::initWithInfoSummary(const pf::Ref<InfoSummary>& info,
                                                                    pf::TableView& table) {
    const std::string className = classWithType(info ? info->infoType() : 0);
    if (className.empty()) {
        ZVLogAlert("Timeline Infosummary infoType can't find");
        // Unknown types share one reuse identifier, so a single plain cell class serves all of
        // them.
        if (auto reused = table.dequeueReusableCell(kUnknownTypeIdentifier)) return reused;
        return pf::make<pf::TableViewCell>(Style::Default, kUnknownTypeIdentifier);
    }
    auto cell = pf::cast<InfoSummaryBaseCell>(table.dequeueReusableCell(reuseIdentifierOfClass(className)));
    if (cell) {
        // A reused cell gets its clear background back because the background may have been
        // changed while the cell was in use.
        cell->setBackgroundColor(pf::Color::clear());
    } else {
        cell = pf::cast<InfoSummaryBaseCell>(pf::ClassRegistry::create(className));
        // A class that is registered under a name but does not produce this cell type gives null,
        // which is returned to the table as is.
        if (!cell) return nullptr;
        cell->loadLayout();
        cell->setSelectionStyle(SelectionStyle::None);
        cell->addCommonViews();
    }
    cell->setInfoSummary(info);
    // Checked on every fill, including reuse; ensureObservingPlayState registers only once per
    // cell.
    if (cell->observesPlayState()) cell->ensureObservingPlayState();
    return cell;
}

// ---- Layout ------------------------------------------------------------------------------------

InfoSummaryBaseCell::InfoSummaryBaseCell(std::string reuseIdentifier)
    : JVRichTableViewCell(Style::Default, std::move(reuseIdentifier)) {}

void InfoSummaryBaseCell::loadLayout() {
    // The frame is set to the full row size before anything is added, so the flexible subviews
    // created afterwards start from that size.
    setFrame(pf::Rect(0, 0, kCellWidth, layoutHeight()));
    layoutIfNeeded();  // the content view takes the layout's size, so parts keep their margins
    setBackgroundColor(pf::Color::clear());
    addBackgroundButton(true);
    bgButtonNomal();
}

void InfoSummaryBaseCell::addBackgroundButton(bool themed) {
    // Covers the whole content view and resizes with it, so a tap anywhere not taken by another
    // view reaches bgButtonPressed.
    bgBtn_ = pf::make<pf::Button>(contentView()->bounds());
    bgBtn_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    bgBtn_->addTarget(pf::Action(self<InfoSummaryBaseCell>(), &InfoSummaryBaseCell::bgButtonPressed),
                      pf::Control::TouchUpInside);
    if (themed) {
        // The themed button swaps its normal image to the pressed image on touch down and restores
        // it when the touch ends, leaves or is cancelled.
        bgBtn_->addTarget(pf::Action(self<InfoSummaryBaseCell>(), &InfoSummaryBaseCell::bgButtonHightlighted),
                          pf::Control::TouchDown);
        bgBtn_->addTarget(pf::Action(self<InfoSummaryBaseCell>(), &InfoSummaryBaseCell::bgButtonNomal),
                          pf::Control::TouchUpInside | pf::Control::TouchUpOutside | pf::Control::TouchCancel);
    }
    contentView()->addSubview(bgBtn_);
}

void InfoSummaryBaseCell::addCommonViews() {
    const float w = bounds().size.width, h = bounds().size.height;
    commonView_ = pf::make<UserInfoView>(pf::Rect(5, 5, 310, 40));
    commonView_->setAutoresizingMask(FlexibleBottomMargin);
    commonView_->setDelegate(self<InfoSummaryBaseCell>());
    // The lower views are placed from the bottom edge (for example h - 31) with a flexible top
    // margin, so they keep their distance from the bottom as rows of different heights reuse the
    // cell.
    aPraiseTView_ = pf::make<PraiseTimeView>(pf::Rect(5, h - 31, w - 10, 26));
    aPraiseTView_->setAutoresizingMask(FlexibleTopMargin);
    aPraiseUView_ = pf::make<PraiseUsersView>(pf::Rect(5, h - 55, w - 10, 50));
    aPraiseUView_->setAutoresizingMask(FlexibleTopMargin);
    praiseButton_ = pf::make<PraiseButton>(pf::Rect(w - 45, h - 36, 30, 21));
    praiseButton_->setAutoresizingMask(FlexibleTopMargin);
    praiseButton_->addTarget(pf::Action(self<InfoSummaryBaseCell>(), &InfoSummaryBaseCell::praisePressed),
                             pf::Control::TouchUpInside);
    commentView_ = pf::make<CommentInfoView>(pf::Rect(5, h - 45, 310, 30));
    commentView_->setAutoresizingMask(FlexibleTopMargin);
    const auto& content = contentView();
    content->addSubview(aPraiseTView_);
    content->addSubview(aPraiseUView_);
    content->addSubview(praiseButton_);
    content->addSubview(commentView_);
    content->addSubview(commonView_);
    // Places the counter view below every other subview of the content view, including the
    // background button added in loadLayout.
    content->sendSubviewToBack(commentView_);
}

pf::Ref<RichAttributedLabel> InfoSummaryBaseCell::makeContentLabel(const pf::Rect& frame) {
    auto label = pf::make<RichAttributedLabel>(frame);
    label->setBackgroundColor(pf::Color::clear());
    label->setDelegate(this);
    // The label catches touches only on links, so touches elsewhere on it are not taken by it.
    label->setOnlyCatchTouchesOnLinks(true);
    contentView()->addSubview(label);
    return label;
}

pf::Ref<pf::Label> InfoSummaryBaseCell::makeLabel(const pf::Rect& frame) {
    auto label = pf::make<pf::Label>(frame);
    label->setBackgroundColor(pf::Color::clear());
    contentView()->addSubview(label);
    return label;
}

// Returns the vertical offset the caller should use: withTitle when the info has a title, without
// otherwise; the label is hidden in the second case.
float InfoSummaryBaseCell::showTitleLine(pf::Label& label, float withTitle, float without) {
    const bool titled = infoSummary_ && !infoSummary_->title().empty();
    label.setHidden(!titled);
    if (!titled) return without;
    label.setText(infoSummary_->subtitle());
    label.setFrame(pf::Rect(15, 60, 290, 25));
    return withTitle;
}

void InfoSummaryBaseCell::fillContentLabel(RichAttributedLabel& label) {
    label.setDelegate(this);
    label.setTag(tag());
    const auto size = int32_t(themeManager().fontsizeWithIdentifier("kTimelineContentSize"));
    // Passes the height stored on the info, which heightForCell also uses, so the label and the
    // row agree.
    TimelineTheme::creatAttributedLabel(label, infoSummary_->text(), infoSummary_->isRich(), size,
                                        infoSummary_->height());
}

void InfoSummaryBaseCell::ensureObservingPlayState() {
    // The flag keeps a reused cell from registering the same notification twice.
    if (observingPlayState_) return;
    observingPlayState_ = true;
    lifetime_.observe(pf::Action(self<InfoSummaryBaseCell>(), &InfoSummaryBaseCell::soundPlayerStateChangeNotification),
                      kKeyOfPlayStateChangeNotification);
}

bool InfoSummaryBaseCell::soundIsPlaying(const std::string& infoId, const std::string& url) {
    auto player = JVSoundPlayer::shared();
    // Requires both a playing state and the same info and URL identifier; a paused or stopped clip
    // for this row counts as not playing.
    return player->getPlayerState() == JVSoundPlayer::Playing &&
           player->isEqualWithSoundIdentifer(SoundIdentifier::identifierWithInfoId(infoId, url));
}

void InfoSummaryBaseCell::audioButtonTapped(RecordButton& button, const JVList<AudioItem>& items) {
    if (!items || items->empty() || !infoSummary_) return;
    // Only the first audio item is played; a null item or an empty URL is logged and ignored.
    const auto& clip = items->front();
    if (!clip || clip->url().empty()) {
        ZVLogAlert("audio url = nil");
        return;
    }
    bool flag;
    // An animating button means this row is playing, so the tap is a stop request; otherwise it is
    // a play request and is logged with the author's details.
    if (button.isAnimating()) {
        // Stops at once, without waiting for the player.
        button.stopAnimation();
        flag = false;
    } else {
        const auto& author = infoSummary_->user();
        JovaStatManager::sharedInstance().logAudioPlay(author ? JovaStatManager::Arg(author->userId()) : std::nullopt,
                                                       author ? JovaStatManager::Arg(author->nickname()) : std::nullopt,
                                                       clip->resId(), clip->url());
        flag = true;
    }
    // The delegate receives true to play and false to stop, and does the playing itself.
    if (auto d = delegate()) d->audioPlay(self<InfoSummaryBaseCell>(), flag);
}

// ---- Filling -----------------------------------------------------------------------------------

void InfoSummaryBaseCell::updateContent() {
    if (!infoSummary_) return;
    auto& theme = themeManager();
    auto author = infoSummary_->user();
    // One's own rows always show the current name and picture.
    if (auto me = runInfo().user(); me && author && author->userId() == me->userId()) {
        author->setAvatar(me->avatar());
        author->setNickname(me->nickname());
    }

    if (commonView_) {
        commonView_->setUser(author);
        commonView_->nickName()->setText(author ? author->nickname() : std::string());
        commonView_->uMaskView()->setHidden(!theme.hasBorder("TimelineUserIcon"));
        TimelineTheme::showAvatar(commonView_->uImageView(), author ? author->avatar() : std::string());
        commonView_->configView();
        const std::string time = Additions::formatedDateString(infoSummary_->time());
        commonView_->publishTime()->setText(time);
        commonView_->adjustTimeLocation(
            getWidthWithString(&time, theme.fontsizeWithIdentifier("kTimelinePublishtimeSize")));
        commonView_->setIsTop(infoSummary_->isTop());
        commonView_->bg()->setImage(TimelineTheme::image("home_list_headerBg"));
        const int32_t attr = author ? author->userAttr() : 0;
        // User attribute 2 and 1 each pick a badge image; any other value gets the image for the
        // empty name. Attribute 6 alone shows the extra header icon.
        const char* badge = attr == 2 ? "home_tips_synthesize" : attr == 1 ? "home_tips_game" : "";
        commonView_->userTypeView()->setImage(TimelineTheme::image(badge));
        commonView_->vImage()->setImage(attr == 6 ? TimelineTheme::image("home_iconV") : nullptr);
    }
    if (commentView_) commentView_->adjustForwardLabel(infoSummary_->forwardCount(), infoSummary_->commentCount());
    bgButtonNomal();

    if (commentView_ && aPraiseUView_ && aPraiseTView_) {
        const float h = bounds().size.height;
        const pf::Rect counters = commentView_->frame();
        float countersY = h - 45;
        // With h = 130, praise users put the users view at 76 and the counters at 45; praise time
        // with h = 116 puts the time line at 86 and the counters at 45; with neither shown the
        // counters sit at h - 45.
        if (infoSummary_->showPraiseUsers()) {
            aPraiseUView_->setPraises(infoSummary_->praiseUsers());
            aPraiseUView_->setFrame(pf::Rect(5, h - 54, counters.size.width, 50));
            aPraiseTView_->setHidden(true);
            aPraiseUView_->setHidden(false);
            countersY = h - 85;
        } else if (infoSummary_->showPraiseTime()) {
            aPraiseTView_->setFrame(pf::Rect(5, h - 30, counters.size.width, 26));
            aPraiseTView_->setPraiseTime(infoSummary_->praiseTime());
            aPraiseTView_->setPraiseText(infoSummary_->praiseText());
            aPraiseUView_->setHidden(true);
            aPraiseTView_->setHidden(false);
            countersY = h - 71;
        } else {
            aPraiseUView_->setHidden(true);
            aPraiseTView_->setHidden(true);
        }
        commentView_->setFrame(pf::Rect(5, countersY, counters.size.width, counters.size.height));
    }
    // Runs after the counter view has moved, because the praise button takes its height from it.
    adjustPrasieButton();
}

void InfoSummaryBaseCell::adjustPrasieButton() {
    if (!praiseButton_ || !infoSummary_) return;
    praiseButton_->adjustPraiseButton(infoSummary_->praiseCount());
    // The width comes after adjustPraiseButton has sized the button for the count; with a
    // 320-point cell and a 30-point button, x is 275.
    const float w = praiseButton_->frame().size.width;
    // The button sits 10 points below the counter view's top; without a counter view it keeps its
    // current height.
    const float y = commentView_ ? commentView_->frame().origin.y + 10 : praiseButton_->frame().origin.y;
    praiseButton_->setFrame(pf::Rect(bounds().size.width - 15 - w, y, w, 21));
    praiseButton_->setPraise(infoSummary_->praised());
}

// ---- Taps --------------------------------------------------------------------------------------

void InfoSummaryBaseCell::praisePressed() {
    if (!infoSummary_) return;
    auto me = self<InfoSummaryBaseCell>();
    // The delegate is given the opposite of the current flag, which is the action the user asked
    // for.
    if (auto d = delegate()) d->praiseInfo(me, !infoSummary_->praised());
    // The owner changes the flag only when the server answers, so this names the action asked.
    const auto& author = infoSummary_->user();
    const JovaStatManager::Arg userId = author ? JovaStatManager::Arg(author->userId()) : std::nullopt;
    const JovaStatManager::Arg nickname = author ? JovaStatManager::Arg(author->nickname()) : std::nullopt;
    auto& stat = JovaStatManager::sharedInstance();
    if (infoSummary_->praised())
        stat.logNewsUnmarkPraise(userId, nickname, infoSummary_->infoId(), infoSummary_->title());
    else stat.logNewsPraise(userId, nickname, infoSummary_->infoId(), infoSummary_->title());
}

void InfoSummaryBaseCell::bgButtonPressed() {
    if (auto d = delegate()) d->cellButtonPressed(self<InfoSummaryBaseCell>());
}

void InfoSummaryBaseCell::bgButtonHightlighted() {
    // Only the normal-state image is swapped; bgButtonNomal puts it back when the touch ends.
    if (bgBtn_)
        bgBtn_->setBackgroundImage(TimelineTheme::stretchable("home_list_Bg_press", {5, 5, 5, 5}),
                                   pf::Control::StateNormal);
}

void InfoSummaryBaseCell::bgButtonNomal() {
    if (!bgBtn_) return;
    bgBtn_->setBackgroundImage(TimelineTheme::stretchable("home_list_Bg", {5, 5, 5, 5}), pf::Control::StateNormal);
    bgBtn_->setBackgroundImage(TimelineTheme::stretchable("home_list_Bg_press", {5, 5, 5, 5}),
                               pf::Control::StateHighlighted);
}

void InfoSummaryBaseCell::userHeadPressed() {
    if (auto d = delegate()) d->userInfoPressed(self<InfoSummaryBaseCell>());
}

// ---- Row heights -------------------------------------------------------------------------------

float InfoSummaryBaseCell::heightForCell(const pf::Ref<InfoSummary>& info, float width, bool toolCell) {
    // Tool rows have a fixed height of 89 regardless of content.
    return toolCell ? 89.0f : heightForCell(info, width);
}

// Returns the text height stored on the info; the rich flag is not used.
float InfoSummaryBaseCell::textHeigtOfInfoSummary(const pf::Ref<InfoSummary>& info, bool) {
    return info ? info->height() : 0.0f;
}

float InfoSummaryBaseCell::calculationOHALabelHeight(const std::string& text, bool labelRichType) {
    int size = int(ScreenServices::currentThemeManager().fontsizeWithIdentifier("kTimelineContentSize"));
    // Measures at the fixed width of 290 with the theme's timeline content font size.
    return CreateRichAttributeLabelFrowString::sharedInstance().calculationOHALabelHeight(text, labelRichType, size,
                                                                                          290);
}

float InfoSummaryBaseCell::getWidthWithString(const std::string* string, float fontSize) const {
    // A null string measures 0; otherwise the width of a single unbounded line in the system font
    // of the given size.
    if (!string) return 0;
    return pf::TextLayout::sizeOfString(*string, pf::Font::systemFont(fontSize), pf::TextLayout::kUnbounded).width;
}

float InfoSummaryBaseCell::heightForCell(const pf::Ref<InfoSummary>& info, float width) {
    if (!info) return 0;
    // Base height by praise display: 130 with praise users, 116 with praise time, 90 otherwise.
    // Text adds its stored height plus 10, and a title adds 42.
    float h = info->showPraiseUsers() ? 130.0f : info->showPraiseTime() ? 116.0f : 90.0f;
    const float text = info->text().empty() ? 0.0f : textHeigtOfInfoSummary(info, info->isRich()) + 10;
    const float title = info->title().empty() ? 0.0f : 42.0f;

    switch (info->infoType()) {
        case 10: {
            h += text;
            if (auto discuss = pf::cast<DiscussInfoSummary>(info)) {
                // Example without praise: text height 40, audio and images give 90 + 50 + 38 + 106
                // = 284, plus the original-info height and 5 when there is one.
                if (hasAny(discuss->audioItems())) h += 38;
                if (hasAny(discuss->imageItems())) h += 106;
                if (discuss->originInfo())
                    h += InfoSummaryOriginalInfoView::getOriginalInfoHeight(discuss->originInfo(), 300) + 5;
            }
            break;
        }
        case 20: h += text + title; break;
        case 21: {
            auto picture = pf::cast<PictureInfoSummary>(info);
            if (picture && hasAny(picture->imageItems())) {
                const auto& first = picture->imageItems()->front();
                // Only a first image with a non-empty URL adds the 105-point picture row.
                if (first && !first->url().empty()) h += 105;
            }
            h += title + text;
            break;
        }
        case 22: {
            h += title + text;
            auto audio = pf::cast<AudioInfoSummary>(info);
            if (audio && hasAny(audio->audioItems())) h += 38;
            break;
        }
        case 23: {
            h += title + text;
            auto radio = pf::cast<RadioInfoSummary>(info);
            if (radio && hasAny(radio->radioItems())) h += 40;
            break;
        }
        case 24: {
            auto video = pf::cast<VideoInfoSummary>(info);
            if (video && hasAny(video->videoItems())) h += 100;
            h += text + title;
            break;
        }
        case 25: {
            h += text + title;
            auto live = pf::cast<LiveInfoSummary>(info);
            if (live && hasAny(live->liveItems())) h += 150;
            break;
        }
        case 26: {
            h += title + text;
            auto gallery = pf::cast<GalleryInfoSummary>(info);
            if (gallery && hasAny(gallery->imageItems())) h += 83;
            break;
        }
        case 27: {
            auto special = pf::cast<SpecialInfoSummary>(info);
            h += title + text;
            if (special) {
                if (special->imageUrl()) h += 98;
                size_t n = special->specialItems() ? special->specialItems()->size() : 0;
                // Special items: 4 or more cap at 190; fewer grow by 45 each plus 19, so 3 items
                // add 154.
                if (n >= 4) h += 190;
                else if (n > 0) h += 45.0f * float(n) + 19;
            }
            break;
        }
        case 28: {
            // Votes always add 31 on top of the option area.
            h += title + text + 31;
            auto vote = pf::cast<VoteInfoSummary>(info);
            if (vote && hasAny(vote->voteItems())) {
                // Results are shown, with their own height, once the vote has finished or any
                // option is selected; otherwise the voting height is used.
                bool results = vote->finished() || VoteFinishView::anySelected(vote->voteItems());
                h += results ? VoteFinishView::getVoteFinishViewHeight(vote->voteItems())
                             : VotingView::getVotingViewHeight(vote->voteItems());
            }
            break;
        }
        case 29: {
            h += title + text;
            auto pk = pf::cast<PKInfoSummary>(info);
            if (pk) {
                // A finished or already-chosen PK adds 24 for the result line; the PK view height
                // depends on the width passed in.
                if (pk->finished() || VoteFinishView::anySelected(pk->pkItems())) h += 24;
                if (hasAny(pk->pkItems())) h += PKView::getPKViewHeight(pk->pkItems(), width);
            }
            break;
        }
        default: break;
    }
    return h;
}
