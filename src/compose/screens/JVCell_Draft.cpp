/*
 * Builds and fills one row of the drafts list, and computes the height the list must give that
 * row. heightWithDraft and fillWithDraft follow the same two branches and the same spacing. The
 * first branch is for a draft that answers another item, which shows an icon strip and the quoted
 * box. The second is for a draft that stands alone, which shows a voice button and a picture. The
 * fixed labels are made once in the constructor. The optional attachment views are dropped by
 * cellReset and rebuilt by each fillWithDraft, so a reused row keeps nothing from the draft it
 * showed before.
 */
#include "compose/screens/JVCell_Draft.h"

#include "model/ImageModel.h"
#include "model/InfoSummary.h"
#include "pf/graphics/TextLayout.h"
#include "timeline/InfoSummaryOriginalInfoView.h"
#include "timeline/TimelineTheme.h"
#include "timeline/widgets/PhotoBorderView.h"
#include "timeline/widgets/RecordButton.h"
#include "ui/CreateRichAttributeLabelFrowString.h"
#include "ui/StringAdditions.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"

namespace {

// A non-empty original article id picks the answering layout. Height and layout both branch on
// this test, so the two must keep agreeing.
bool answersAnItem(const pf::Ref<Draft>& d) { return !d->originalArticleId().empty(); }
bool hasPicture(const pf::Ref<Draft>& d) { return d->aImageModel() != nullptr; }
bool hasClip(const pf::Ref<Draft>& d) { return !d->audioFilePath().empty(); }

}  // namespace

// Only the fixed views are built here. The attachment views stay null until fillWithDraft needs
// them.
JVCell_Draft::JVCell_Draft() : JVCellBase(Style::Default, kIdentifier) {
    setBackgroundColor(pf::Color::clear());
    background_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 310, 100));
    background_->setTag(11);
    // The 310 by 100 frame is only a starting size. layoutSubviews makes the card match the
    // content bounds on every layout.
    background_->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    contentView()->addSubview(background_);
    actionLabel_ = pf::make<pf::Label>(pf::Rect(10, 0, 120, 20));
    storeTimeLabel_ = pf::make<pf::Label>(pf::Rect(160, 0, 140, 20));
    clockIcon_ = pf::make<pf::ImageView>(pf::Rect(0, 4, 11, 11));
    clockIcon_->setImage(CustomDir::imageWithFileName("icon_clock"));
    summaryLabel_ = pf::make<pf::Label>(pf::Rect(10, 0, 290, 20));
    summaryLabel_->setNumberOfLines(1);
    summaryLabel_->setLineBreakMode(pf::LineBreakMode::TruncateTail);
    textLabelOH_ = pf::make<RichAttributedLabel>(pf::Rect(10, 10, 290, 20));
    for (const auto& v :
         std::vector<pf::Ref<pf::View>>{actionLabel_, storeTimeLabel_, clockIcon_, summaryLabel_, textLabelOH_}) {
        v->setBackgroundColor(pf::Color::clear());
        contentView()->addSubview(v);
    }
    cellInit();
}

// Types 0 and 3 share a label. Any other value gives an empty string, so the kind label measures 0
// wide and the answered item's text starts at x 15.
std::string JVCell_Draft::actionText(int type) {
    switch (type) {
        case 0:
        case 3: return "发讨论";
        case 1: return "转发";
        case 2: return "评论";
        default: return "";
    }
}

// Worked example: a text height of 40 gives 87. A standalone draft with both a clip and a picture
// adds 29 and 103, for 219. An answering draft with either attachment adds 10, then the quoted
// box's height plus 10.
float JVCell_Draft::heightWithDraft(const pf::Ref<Draft>& d) {
    // A null draft gets a zero-height row.
    if (!d) return 0;
    const int size = int(ScreenServices::currentThemeManager().fontsizeWithIdentifier("kTimelineContentSize"));
    float h = CreateRichAttributeLabelFrowString::sharedInstance().calculationOHALabelHeight(d->summaryText(), true,
                                                                                             size, 290) +
              47;
    if (answersAnItem(d)) {
        // These 10 points cover the icon strip that fillWithDraft places 5 below the text, 10
        // tall.
        if (hasClip(d) || hasPicture(d)) h += 10;
        h += InfoSummaryOriginalInfoView::getOriginalInfoHeight(d->orignialInfo(), 300, true) + 10;
    } else {
        // 29 is the voice button's 28 height plus spacing, and 103 is the 96 picture plus its 7
        // gap. Both must change together with fillWithDraft.
        if (hasClip(d)) h += 29;
        if (hasPicture(d)) h += 103;
    }
    return h;
}

// Worked example: a 320-wide frame becomes x 5, width 310. Every row is inset 5 points on each
// side.
void JVCell_Draft::setFrame(const pf::Rect& frame) {
    pf::Rect f = frame;
    f.origin.x += 5;
    f.size.width -= 10;
    JVCellBase::setFrame(f);
}

// The card behind the row follows the row's height, so it never reaches into the next row.
void JVCell_Draft::layoutSubviews() {
    JVCellBase::layoutSubviews();
    background_->setFrame(contentView()->bounds());
}

// configView, which runs on every fill, later sets the summary colour again from the theme.
void JVCell_Draft::cellInit() {
    cellReset();
    summaryLabel_->setTextColor(pf::Color::rgb(0x16, 0xA7, 0xEB));
}

// The optional views are detached and their references cleared. A reused row therefore loses the
// previous draft's icons, quoted box, voice button and picture before anything new is added.
void JVCell_Draft::cellReset() {
    for (auto* v : {&iconsSection_, &originInfoView_}) {
        if (*v) (*v)->removeFromSuperview();
        *v = nullptr;
    }
    if (audioButton_) audioButton_->removeFromSuperview();
    audioButton_ = nullptr;
    if (postPicImageView_) postPicImageView_->removeFromSuperview();
    postPicImageView_ = nullptr;
    // The summary is only set for answering drafts, so it must be emptied here for standalone
    // ones.
    summaryLabel_->setText("");
}

// Runs on every fill, so a theme change shows the next time a row is filled.
void JVCell_Draft::configView() {
    auto& theme = themeManager();
    textLabelOH_->setTextColor(theme.getColorDicWithKey("kTimelineContentColor"));
    textLabelOH_->setFont(theme.getFontWithIdentifier("kTimelineContentSize"));
    actionLabel_->setTextColor(theme.getColorDicWithKey("kMeSketchStatusTextColor"));
    actionLabel_->setFont(theme.getFontWithIdentifier("kMeSketchStatusTextSize"));
    storeTimeLabel_->setTextColor(theme.getColorDicWithKey("kTimelinePublishtimeColor"));
    storeTimeLabel_->setFont(theme.getFontWithIdentifier("kTimelinePublishtimeSize"));
    summaryLabel_->setFont(theme.getFontWithIdentifier("kMeSketchStatusTextSize"));
    summaryLabel_->setTextColor(theme.getColorDicWithKey("kPublicLinkColor"));
    background_->setImage(CustomDir::imageWithFileName("me_contentBg", pf::EdgeInsets{10, 10, 10, 10}));
}

// Resets, restyles, sizes the text, lays out the bottom bar, then adds either the answering views
// or the attachments. Each later view is placed from the running y.
void JVCell_Draft::fillWithDraft(const pf::Ref<Draft>& d) {
    cellReset();
    configView();
    const int size = int(themeManager().fontsizeWithIdentifier("kTimelineContentSize"));
    // The label's height is set from the same measurement heightWithDraft uses, so text and row
    // height match.
    textLabelOH_->setFrame(pf::Rect(10, 10, 290, 0));
    TimelineTheme::creatAttributedLabel(*textLabelOH_, d->summaryText(), true, size,
                                        CreateRichAttributeLabelFrowString::sharedInstance().calculationOHALabelHeight(
                                            d->summaryText(), true, size, 290),
                                        std::nullopt);
    // Attachments start below the text, or at 10 when the label is hidden.
    float y = textLabelOH_->isHidden() ? 10 : textLabelOH_->frame().maxY();

    // "保存于…" keeps its right edge; the clock sits 5 points to its left.
    const float bottom = heightWithDraft(d) - 24;
    // saveTime is scaled by 1000 before formatting, so it is taken as seconds and the formatter is
    // given milliseconds.
    storeTimeLabel_->setText("保存于" + Additions::formatedDateString(int64_t(d->saveTime() * 1000)));
    const float w = pf::TextLayout::singleLineWidth(storeTimeLabel_->text(), storeTimeLabel_->font());
    // Worked example: a 100-wide time text spans x 200 to 300, and the clock spans 184 to 195.
    storeTimeLabel_->setFrame(pf::Rect(300 - w, bottom, w, 20));
    clockIcon_->setFrame(pf::Rect(300 - w - 5 - 11, bottom + 4, 11, 11));
    actionLabel_->setText(actionText(d->type()));
    const float kind = pf::TextLayout::singleLineWidth(actionLabel_->text(), actionLabel_->font());
    actionLabel_->setFrame(pf::Rect(10, bottom, kind, 20));
    // The answered item's text follows the kind on the bar ("评论 …"), cut short before the clock:
    // the rows' heights leave no line of its own for it above the draft's text.
    const float summaryX = actionLabel_->frame().maxX() + 5;
    // Worked example: a 30-wide kind gives summaryX 45. With the clock at 184 the width is 134.
    // The width is clamped at 0 when the kind would run past the clock.
    summaryLabel_->setFrame(pf::Rect(summaryX, bottom, std::max(0.f, clockIcon_->frame().origin.x - 5 - summaryX), 20));

    if (answersAnItem(d)) {
        // The quoted info may be null. The summary then stays empty from cellReset.
        if (auto info = d->orignialInfo()) summaryLabel_->setText(info->text());
        if (hasClip(d) || hasPicture(d)) {
            iconsSection_ = pf::make<pf::View>(pf::Rect(10, y + 5, 280, 10));
            float x = 7;
            if (hasClip(d)) {
                auto audio = pf::make<pf::ImageView>(CustomDir::imageWithFileName("icon_audio"));
                audio->setFrame(pf::Rect(5, 2, audio->frame().size.width, audio->frame().size.height));
                iconsSection_->addSubview(audio);
                // The picture icon goes 2 points after the audio icon, or at 7 when there is no
                // clip.
                x = 5 + audio->frame().size.width + 2;
            }
            if (hasPicture(d)) {
                auto image = pf::make<pf::ImageView>(CustomDir::imageWithFileName("icon_image"));
                image->setFrame(pf::Rect(x, 2, image->frame().size.width, image->frame().size.height));
                iconsSection_->addSubview(image);
            }
            contentView()->addSubview(iconsSection_);
            y = iconsSection_->frame().maxY();
        }
        // The quoted box sits 10 below the icon strip, or 10 below the text. Its height counts
        // into heightWithDraft through getOriginalInfoHeight.
        if (auto box = InfoSummaryOriginalInfoView::getOriginalInfoViewWithInfoSummary(d->orignialInfo(), 300, 0)) {
            box->setTag(5);
            pf::Rect f = box->frame();
            box->setFrame(pf::Rect(5, y + 10, f.size.width, f.size.height));
            originInfoView_ = box;
            contentView()->addSubview(box);
        }
        // Answering drafts never get the voice button or the picture.
        return;
    }
    if (hasClip(d)) {
        audioButton_ = pf::make<RecordButton>(pf::Rect(10, y + 5, 46, 28));
        audioButton_->setBgImageName("audioBox");
        // The duration is scaled by 1000 before sizing the button.
        audioButton_->adjustRecordBtnLenght(float(d->duration() * 1000));
        auto speaker = pf::make<pf::ImageView>(CustomDir::imageWithFileName("icon_speaker_1"));
        speaker->setFrame(pf::Rect(16, 6, speaker->frame().size.width, speaker->frame().size.height));
        // The speaker ignores touches, so taps on it reach the voice button.
        speaker->setUserInteractionEnabled(false);
        audioButton_->addSubview(speaker);
        contentView()->addSubview(audioButton_);
        y = audioButton_->frame().maxY();
    }
    if (hasPicture(d)) {
        // The picture sits 7 below the text or the voice button, 96 points square, matching the
        // 103 in heightWithDraft.
        postPicImageView_ = pf::make<PhotoBorderView>(pf::Rect(10, y + 7, 96, 96));
        postPicImageView_->setBorderWidth(1);
        postPicImageView_->imageView()->setContentMode(pf::ContentMode::ScaleAspectFill);
        postPicImageView_->imageView()->setImage(pf::Image::fromFile(d->aImageModel()->editeImage()));
        contentView()->addSubview(postPicImageView_);
    }
}

// Reports the tap only while a delegate is set.
void JVCell_Draft::bgButtonPressed() {
    if (auto d = delegate()) d->cellClicked(*this);
}
