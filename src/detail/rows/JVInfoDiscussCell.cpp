/*
 * Shows an info's own discussion as one row. From top to bottom it holds the text, the first audio
 * clip, the first picture, and the original info summary when the info has one. heightWithInfo
 * derives the row height from the same parts that fill lays out. cellWithInfo dequeues or creates
 * a cell, wires it once (background, audio target, picture delegate and sound-player observer) and
 * then fills it. The shared JVSoundPlayer drives the clip animation, which runs only while this
 * info's clip is the one playing. Taps and votes go on to the weak delegate.
 */
#include "detail/rows/JVInfoDiscussCell.h"

#include <cmath>
#include <cstdio>

#include "detail/blocks/JVInfoBlockCellFactory.h"
#include "model/AudioItem.h"
#include "model/DiscussInfoBlock.h"
#include "model/ImageItem.h"
#include "model/Info.h"
#include "model/InfoSummary.h"
#include "timeline/TimelineTheme.h"
#include "ui/CreateRichAttributeLabelFrowString.h"
#include "ui/JVSoundPlayer.h"
#include "ui/UiNotifications.h"

namespace {

// Only the first picture or clip counts. The result is null for a missing block, a missing list or
// an empty list.
pf::Ref<ImageItem> firstPicture(const pf::Ref<DiscussInfoBlock>& d) {
    return d && d->imageItems() && !d->imageItems()->empty() ? d->imageItems()->front() : nullptr;
}
pf::Ref<AudioItem> firstClip(const pf::Ref<DiscussInfoBlock>& d) {
    return d && d->audioItems() && !d->audioItems()->empty() ? d->audioItems()->front() : nullptr;
}
int32_t contentSize() { return int32_t(TimelineTheme::fontSize("kTimelineContentSize")); }

}  // namespace

JVInfoDiscussCell::JVInfoDiscussCell() : JVRichTableViewCell(Style::Default, kReuseIdentifier) {
    setFrame(pf::Rect(0, 0, 320, 44));
    setSelectionStyle(SelectionStyle::None);
    bgImageView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 320, 44));
    bgImageView_->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    contentLabel_ = pf::make<RichAttributedLabel>(pf::Rect(15, 10, 290, 0));
    contentLabel_->setDelegate(this);
    audioButton_ = pf::make<RecordButton>(pf::Rect(15, 10, 45, 28));
    audioDurationLabel_ = pf::make<pf::Label>(pf::Rect(65, 10, 60, 28));
    audioDurationLabel_->setBackgroundColor(pf::Color::clear());
    borderImageView_ = pf::make<PhotoBorderView>(pf::Rect(15, 10, 96, 96));
    originalInfoView_ = pf::make<pf::View>(pf::Rect(10, 10, 300, 0));
    for (const auto& v : std::initializer_list<pf::Ref<pf::View>>{
             bgImageView_, contentLabel_, audioButton_, audioDurationLabel_, borderImageView_, originalInfoView_})
        contentView()->addSubview(v);
}

std::string JVInfoDiscussCell::formateAudioDuration(float milliseconds) {
    return TimelineTheme::audioDurationText(milliseconds);
}

// Examples with measured text 40: text only gives 10 + 40 + 10 = 60. A picture only gives 10 + 106
// + 10 = 126, less 10 = 116. Text and picture give 10 + 40 + 106 + 10 = 166. A null info gives 0.
float JVInfoDiscussCell::heightWithInfo(const pf::Ref<Info>& info) {
    if (!info) return 0;
    const auto& d = info->discuss();
    const std::string text = d ? d->text() : std::string();
    float height = 10;
    int parts = 0;
    if (!text.empty()) {
        height = 10 + CreateRichAttributeLabelFrowString::sharedInstance().calculationOHALabelHeight(
                          text, true, contentSize(), 290);
        ++parts;
    }
    if (firstPicture(d)) height += 106, ++parts;
    if (firstClip(d)) height += 38, ++parts;
    // The original summary is measured at width 300 plus a 5-point gap and is not counted in
    // parts.
    if (info->originInfoSummary())
        height += InfoSummaryOriginalInfoView::getOriginalInfoHeight(info->originInfoSummary(), 300) + 5;
    height += 10;
    // A single media part with no text loses the bottom margin, as in the picture-only example.
    if (parts == 1 && text.empty()) height -= 10;
    return height;
}

// A dequeued cell of another type fails the cast, and a new cell is made instead.
pf::Ref<JVInfoDiscussCell> JVInfoDiscussCell::cellWithInfo(const pf::Ref<Info>& info, pf::TableView& table) {
    auto cell = pf::cast<JVInfoDiscussCell>(table.dequeueReusableCell(kReuseIdentifier));
    if (!cell) cell = pf::make<JVInfoDiscussCell>();
    // Wiring happens once per cell, because a reused cell already has its targets and observer.
    // The observer is tied to the cell's own lifetime_.
    if (!cell->wired_) {
        cell->wired_ = true;
        cell->bgImageView_->setImage(JVInfoBlockCellFactory::footerImage("table_footer_light"));
        cell->audioButton_->addTarget(pf::Action(cell, &JVInfoDiscussCell::audioButtonPressed),
                                      pf::Control::TouchUpInside);
        cell->borderImageView_->setDelegate(cell);
        cell->lifetime_.observe(pf::Action(cell, &JVInfoDiscussCell::soundPlayerStateChangeNotification),
                                kKeyOfPlayStateChangeNotification);
    }
    cell->fill(info);
    return cell;
}

void JVInfoDiscussCell::fill(const pf::Ref<Info>& info) {
    info_ = info;
    contentLabel_->setFont(pf::Font::systemFont(float(contentSize())));
    contentLabel_->setTextColor(TimelineTheme::color("kTimelineContentColor"));
    const auto& d = info ? info->discuss() : nullptr;
    // y is the bottom of what has been placed so far, so 10 means nothing is placed yet.
    float y = 10;
    const std::string text = d ? d->text() : std::string();
    if (!text.empty()) {
        contentLabel_->setFrame(pf::Rect(15, 10, 290, 0));
        TimelineTheme::creatAttributedLabel(*contentLabel_, text, true, contentSize(), 0);
        // The label starts at y 10, so its height plus 10 is its bottom.
        y = contentLabel_->frame().size.height + 10;
    } else {
        contentLabel_->setHidden(true);
    }
    auto clip = firstClip(d);
    if (clip && !clip->url().empty()) {
        // A 10-point gap is added only when something sits above.
        if (y != 10) y += 10;
        audioButton_->setHidden(false);
        audioDurationLabel_->setHidden(false);
        audioButton_->setBgImageName(std::string("audioBox"));
        audioButton_->adjustRecordBtnLenght(float(clip->duration()));
        TimelineTheme::colorLabel(*audioDurationLabel_, "kPublicAudioLengthColor");
        audioDurationLabel_->setFont(TimelineTheme::font("kPublicAudioLengthSize"));
        char seconds[32];
        // Milliseconds are shown as rounded seconds, for example 12400 becomes 12".
        std::snprintf(seconds, sizeof seconds, "%.0f\"", double(clip->duration()) / 1000.0);
        audioDurationLabel_->setText(seconds);
        pf::Rect b = audioButton_->frame();
        audioButton_->setFrame(pf::Rect(15, y, b.size.width, b.size.height));
        // The label sits 5 points right of the button, which ends at 15 plus its adjusted width.
        audioDurationLabel_->setFrame(pf::Rect(b.size.width + 20, y, 60, b.size.height));
        // The animation follows the player at fill time, because a reused cell may now show a
        // different info than the one playing.
        if (isCurrentSound() && JVSoundPlayer::shared()->getPlayerState() == JVSoundPlayer::Playing)
            audioButton_->startAnimation();
        else audioButton_->stopAnimation();
        y += b.size.height;
    } else {
        audioButton_->setHidden(true);
        audioDurationLabel_->setHidden(true);
    }
    auto picture = firstPicture(d);
    if (picture && !picture->url().empty()) {
        if (y != 10) y += 10;
        borderImageView_->setHidden(false);
        borderImageView_->setFrame(pf::Rect(15, y, 96, 96));
        borderImageView_->setBorderWidth(3);
        y += 96;
    } else {
        borderImageView_->setHidden(true);
    }
    // The picture is requested whenever a first picture exists, with the timeline's default image
    // as placeholder.
    if (picture)
        TimelineTheme::showPicture(borderImageView_->imageView(), picture->url(), {90, 0},
                                   TimelineTheme::image("photo_default_timeline"));
    const auto& origin = info ? info->originInfoSummary() : nullptr;
    if (!origin) {
        originalInfoView_->setHidden(true);
        return;
    }
    // A 5-point gap is added before the original summary when something sits above it.
    if (y != 10) y += 5;
    originalInfoView_->setHidden(false);
    // The subview list is copied before removal, since removing views changes the list being
    // walked. The new summary view is then the container's only child.
    for (const auto& sub : std::vector<pf::Ref<pf::View>>(originalInfoView_->subviews())) sub->removeFromSuperview();
    originalView_ = InfoSummaryOriginalInfoView::getOriginalInfoViewWithInfoSummary(origin, 300, 0, true);
    originalView_->setCurrentInfoId(origin->infoId());
    // Making the cell delegate of the summary and of its voting view routes bgButtonPressed,
    // pkSelected and joinInVote through here to the row delegate.
    originalView_->setDelegate(self<JVInfoDiscussCell>());
    if (originalView_->votingView()) originalView_->votingView()->setDelegate(self<JVInfoDiscussCell>());
    originalInfoView_->addSubview(originalView_);
    originalInfoView_->setFrame(pf::Rect(10, y, 300, originalView_->frame().size.height));
}

// Compares the player's current sound with an identifier built from this info's id and its first
// clip's url. It is false when there is no clip.
bool JVInfoDiscussCell::isCurrentSound() const {
    auto clip = info_ ? firstClip(info_->discuss()) : nullptr;
    if (!clip) return false;
    return JVSoundPlayer::shared()->isEqualWithSoundIdentifer(
        SoundIdentifier::identifierWithInfoId(info_->infoId(), clip->url()));
}

// Any state other than playing stops the animation. Playing starts it only when the sound is this
// cell's.
void JVInfoDiscussCell::soundPlayerStateChangeNotification() {
    if (JVSoundPlayer::shared()->getPlayerState() != JVSoundPlayer::Playing) {
        audioButton_->stopAnimation();
        return;
    }
    if (isCurrentSound()) audioButton_->startAnimation();
}

void JVInfoDiscussCell::bgButtonPressed() {
    if (auto d = delegate_.lock()) d->originalDiscussDidSelect();
}
// pkSelected and joinInVote both become the same delegate call with the side or index passed
// through.
void JVInfoDiscussCell::pkSelected(int32_t side) {
    if (auto d = delegate_.lock()) d->voteItemDidClickAtIndexInOriginalInfo(side);
}
void JVInfoDiscussCell::joinInVote(int32_t index) {
    if (auto d = delegate_.lock()) d->voteItemDidClickAtIndexInOriginalInfo(index);
}
// Converts the picture frame from the border view into its superview's coordinates, so the
// delegate gets its place in the row. A detached border view passes the frame unchanged.
void JVInfoDiscussCell::imageButtonPressed(const pf::Ref<pf::ImageView>& imageView) {
    auto d = delegate_.lock();
    if (!d || !imageView) return;
    const pf::Rect frame = borderImageView_->superview()
                               ? borderImageView_->convertRect(imageView->frame(), borderImageView_->superview().get())
                               : imageView->frame();
    d->discussImageDidSelect(imageView->image(), frame);
}
void JVInfoDiscussCell::audioButtonPressed() {
    if (auto d = delegate_.lock()) d->discussAudioDidSelect();
}
