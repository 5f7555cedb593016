#include "timeline/InfoSummaryBaseCell.h"

#include "pf/graphics/Font.h"
#include "pf/graphics/TextLayout.h"
#include "model/AudioInfoSummary.h"
#include "model/DiscussInfoSummary.h"
#include "model/GalleryInfoSummary.h"
#include "model/ImageItem.h"
#include "model/InfoSummary.h"
#include "model/LiveInfoSummary.h"
#include "model/PKInfoSummary.h"
#include "model/PictureInfoSummary.h"
#include "model/RadioInfoSummary.h"
#include "model/SpecialInfoSummary.h"
#include "model/VideoInfoSummary.h"
#include "model/VoteInfoSummary.h"
#include "timeline/InfoSummaryOriginalInfoView.h"
#include "model/VoteItem.h"
#include "timeline/WidgetHeights.h"
#include "ui/CreateRichAttributeLabelFrowString.h"
#include "ui/ThemeManager.h"

namespace {
template <class T>
bool hasAny(const JVList<T>& list) { return list && !list->empty(); }
}  // namespace

float InfoSummaryBaseCell::heightForCell(const pf::Ref<InfoSummary>& info, float width, bool toolCell) {
    return toolCell ? 89.0f : heightForCell(info, width);
}

float InfoSummaryBaseCell::textHeigtOfInfoSummary(const pf::Ref<InfoSummary>& info, bool) {
    return info ? info->height() : 0.0f;
}

float InfoSummaryBaseCell::calculationOHALabelHeight(const std::string& text, bool labelRichType) {
    int size = int(ThemeManager::sharedInstance().fontsizeWithIdentifier("kTimelineContentSize"));
    return CreateRichAttributeLabelFrowString::sharedInstance().calculationOHALabelHeight(text, labelRichType, size,
                                                                                          290);
}

float InfoSummaryBaseCell::getWidthWithString(const std::string* string, float fontSize) const {
    if (!string) return 0;
    return pf::TextLayout::sizeOfString(*string, pf::Font::systemFont(fontSize), pf::TextLayout::kUnbounded).width;
}

float InfoSummaryBaseCell::heightForCell(const pf::Ref<InfoSummary>& info, float width) {
    if (!info) return 0;
    float h = info->showPraiseUsers() ? 130.0f : info->showPraiseTime() ? 116.0f : 90.0f;
    const float text = info->text().empty() ? 0.0f : textHeigtOfInfoSummary(info, info->isRich()) + 10;
    const float title = info->title().empty() ? 0.0f : 42.0f;

    switch (info->infoType()) {
    case 10: {
        h += text;
        if (auto discuss = pf::cast<DiscussInfoSummary>(info)) {
            if (hasAny(discuss->audioItems())) h += 38;
            if (hasAny(discuss->imageItems())) h += 106;
            if (discuss->originInfo())
                h += InfoSummaryOriginalInfoView::getOriginalInfoHeight(discuss->originInfo(), 300) + 5;
        }
        break;
    }
    case 20:
        h += text + title;
        break;
    case 21: {
        auto picture = pf::cast<PictureInfoSummary>(info);
        if (picture && hasAny(picture->imageItems())) {
            const auto& first = picture->imageItems()->front();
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
            // The model keeps no difference between a missing and an empty URL.
            if (!special->imageUrl().empty()) h += 98;
            size_t n = special->specialItems() ? special->specialItems()->size() : 0;
            if (n >= 4) h += 190;
            else if (n > 0) h += 45.0f * float(n) + 19;
        }
        break;
    }
    case 28: {
        h += title + text + 31;
        auto vote = pf::cast<VoteInfoSummary>(info);
        if (vote && hasAny(vote->voteItems())) {
            bool results = vote->finished() || widget_heights::anySelected(vote->voteItems());
            h += results ? widget_heights::voteFinishViewHeight(vote->voteItems())
                         : widget_heights::votingViewHeight(vote->voteItems());
        }
        break;
    }
    case 29: {
        h += title + text;
        auto pk = pf::cast<PKInfoSummary>(info);
        if (pk) {
            if (pk->finished() || widget_heights::anySelected(pk->pkItems())) h += 24;
            if (hasAny(pk->pkItems())) h += widget_heights::pkViewHeight(pk->pkItems(), width);
        }
        break;
    }
    default:
        break;
    }
    return h;
}
