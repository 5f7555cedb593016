// The heights of the quoted-info box, measured without making one: for a list's row heights,
// from the heights the models keep or, recalculated, by laying out their texts.
#include "timeline/InfoSummaryOriginalInfoView.h"

#include "model/AudioInfoSummary.h"
#include "model/DiscussInfoSummary.h"
#include "model/GalleryInfoSummary.h"
#include "model/ImageItem.h"
#include "model/InfoSummary.h"
#include "model/JVListAccess.h"
#include "model/JVUser.h"
#include "model/LiveInfoSummary.h"
#include "model/PKInfoSummary.h"
#include "model/PictureInfoSummary.h"
#include "model/RadioInfoSummary.h"
#include "model/SpecialInfoSummary.h"
#include "model/VideoInfoSummary.h"
#include "model/VoteInfoSummary.h"
#include "ui/CreateRichAttributeLabelFrowString.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"

// Returns 0 for an empty text before it reads the theme. Otherwise the theme's
// "kTimelineRelaySize" font size is cut to an int and passed to the shared rich-label measurer,
// with its flag set to true.
float InfoSummaryOriginalInfoView::calculationOHALabelHeight(const std::string& text, float width) {
    if (text.empty()) return 0;
    int size = int(ScreenServices::currentThemeManager().fontsizeWithIdentifier("kTimelineRelaySize"));
    return CreateRichAttributeLabelFrowString::sharedInstance().calculationOHALabelHeight(text, true, size, width);
}

float InfoSummaryOriginalInfoView::getOriginalInfoHeight(const pf::Ref<InfoSummary>& info, float viewWidth,
                                                         bool recalculated) {
    if (!info) return 0;
    // Text is laid out 20 points narrower than the box, so a width of 300 measures text at 280.
    const float textWidth = viewWidth - 20;
    // With no user the nickname is empty, so a recalculated title still starts with "@" and " :".
    const std::string nickname = info->user() ? info->user()->nickname() : std::string();
    const bool hasText = !info->text().empty();

    // Only the terms a type uses are measured: a recalculation lays text out.
    auto titleHeight = [&] {
        return recalculated ? calculationOHALabelHeight("@" + nickname + " :" + info->subtitle(), textWidth)
                            : info->originTitleHeight();
    };
    auto contentHeight = [&] {
        return recalculated ? calculationOHALabelHeight(info->text(), textWidth) : info->height();
    };
    // An empty text adds 0 even when the model keeps a non-zero height. Only the PK case below
    // calls contentHeight() directly.
    auto contentIfText = [&] { return hasText ? contentHeight() : 0.0f; };

    // Each type not matched below keeps this 15, so the result is 15 + 10 = 25.
    float h = 15;
    switch (info->infoType()) {
        case 10: {
            // Discussions measure the name and the text as one string with " : ", and have no
            // separate title term. With d = 40, one audio item and one image the height is 40 + 15
            // + 31 + 62 = 148, and 158 after the final margin.
            float d = recalculated ? calculationOHALabelHeight("@" + nickname + " : " + info->text(), textWidth)
                                   : info->height();
            h = d + 15;
            if (auto discuss = pf::cast<DiscussInfoSummary>(info)) {
                if (countOf(discuss->audioItems()) > 0) h += 31;
                if (countOf(discuss->imageItems()) > 0) h += 62;
            }
            break;
        }
        case 20: h = 15 + contentIfText() + titleHeight() + 3; break;
        case 21: {
            float b = 15;
            // The 77-point picture bottom needs a first image with a non-empty URL. A list holding
            // only a URL-less or null first item keeps the 15.
            if (auto picture = pf::cast<PictureInfoSummary>(info); picture && countOf(picture->imageItems()) > 0) {
                const auto& first = picture->imageItems()->front();
                if (first && !first->url().empty()) b = 77;
            }
            h = b + titleHeight() + 5 + contentIfText();
            break;
        }
        case 22: {
            h = titleHeight() + 5 + 15 + contentIfText();
            auto audio = pf::cast<AudioInfoSummary>(info);
            if (audio && countOf(audio->audioItems()) > 0) h += 33;
            break;
        }
        case 23: {
            h = titleHeight() + 5 + 15 + contentIfText();
            auto radio = pf::cast<RadioInfoSummary>(info);
            if (radio && countOf(radio->radioItems()) > 0) h += 40;
            break;
        }
        case 24: {
            auto video = pf::cast<VideoInfoSummary>(info);
            float b = video && countOf(video->videoItems()) > 0 ? 77.0f : 15.0f;
            h = b + titleHeight() + 5 + contentIfText();
            break;
        }
        case 25: {
            h = 15 + contentIfText() + titleHeight() + 5;
            auto live = pf::cast<LiveInfoSummary>(info);
            // Any number of live items adds one fixed 148-point block.
            if (live && countOf(live->liveItems()) > 0) h += 148;
            break;
        }
        case 26: {
            h = titleHeight() + 5 + 15 + contentIfText();
            auto gallery = pf::cast<GalleryInfoSummary>(info);
            if (gallery && countOf(gallery->imageItems()) > 0) h += 74;
            break;
        }
        case 27: {
            h = titleHeight() + 5 + 15 + contentIfText();
            auto special = pf::cast<SpecialInfoSummary>(info);
            size_t n = special ? countOf(special->specialItems()) : 0;
            // Specials grow by 32 per entry, less 10, up to four entries: 2 entries give 54 and 3
            // give 86. Four or more are fixed at 118, which equals 32 × 4 − 10.
            if (n >= 4) h += 118;
            else if (n > 0) h += 32.0f * float(n) - 10;
            break;
        }
        case 28: {
            // The extra 21 is always added for a vote, even with no items.
            h = titleHeight() + 5 + 15 + contentIfText() + 21;
            auto vote = pf::cast<VoteInfoSummary>(info);
            size_t n = vote ? countOf(vote->voteItems()) : 0;
            if (n > 0) {
                bool results = vote->finished() || VoteFinishView::anySelected(vote->voteItems());
                // Rows are 45 points when results show, meaning the vote is finished or any item
                // is selected, and 40 while voting. Three open items add 3 × 40 − 10 = 110.
                h += (results ? 45.0f : 40.0f) * float(n) - 10;
            }
            break;
        }
        case 29: {
            h = titleHeight() + 5 + 15 + contentHeight();
            auto pk = pf::cast<PKInfoSummary>(info);
            // Without a PK model a null list goes to PKView::getPKViewHeight. The 21 below is
            // added only when the PK is finished or has a selection.
            JVList<VoteItem> items = pk ? pk->pkItems() : nullptr;
            h += PKView::getPKViewHeight(items, textWidth);
            if (pk && (pk->finished() || VoteFinishView::anySelected(items))) h += 21;
            break;
        }
        default: break;
    }
    // Every case gets the same 10-point bottom margin.
    return h + 10;
}
