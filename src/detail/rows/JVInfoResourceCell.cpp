/*
 * Builds a resource row: a title, a rich description, and either two choice buttons or one line
 * showing the chosen item. `heightWithResource` and `prepareWithResource` both take the top of the
 * choices from `choicesY`, so the row height and the button positions agree. `prepareWithResource`
 * wires both buttons on first use and offers at most the first two items, unless one of them is
 * already selected. A button tap sends its tag, which is the item index 0 or 1, to the weak
 * delegate along with this cell.
 */
#include "detail/rows/JVInfoResourceCell.h"

#include "detail/blocks/JVInfoBlockCellFactory.h"
#include "model/Resource.h"
#include "model/VoteItem.h"
#include "timeline/TimelineTheme.h"
#include "ui/CreateRichAttributeLabelFrowString.h"

namespace {

// The float size is truncated, so 15.5 would become 15; both the measuring and the label creation
// use this same value.
int32_t contentSize() { return int32_t(TimelineTheme::fontSize("kTimelineContentSize")); }

float descHeight(const std::string& desc) {
    if (desc.empty()) return 0;
    // The description is measured as rich text at width 290, the label's width.
    return CreateRichAttributeLabelFrowString::sharedInstance().calculationOHALabelHeight(desc, true, contentSize(),
                                                                                          290);
}

// The top of the choices: under the title and the description, when there are.
float choicesY(const Resource& resource) {
    // Example: a title and a description 40 high give 32 + 40 + 3 = 75. A title alone gives 32,
    // and neither gives 5.
    const float y = resource.title().empty() ? 5 : 32;
    return resource.desc().empty() ? y : y + descHeight(resource.desc()) + 3;
}

}  // namespace

JVInfoResourceCell::JVInfoResourceCell() : pf::TableViewCell(Style::Default, kReuseIdentifier) {
    setSelectionStyle(SelectionStyle::None);
    setFrame(pf::Rect(0, 0, 320, 111));
    // The layout file: the background over the whole row, the title line, the description under
    // it, two choices side by side, and the chosen line in their place.
    bgImageView_ = pf::make<pf::ImageView>(bounds());
    titleLabel_ = pf::make<pf::Label>(pf::Rect(15, 7, 290, 22));
    titleLabel_->setBackgroundColor(pf::Color::clear());
    descLabel_ = pf::make<RichAttributedLabel>(pf::Rect(15, 32, 290, 0));
    button1_ = pf::make<pf::Button>(pf::Rect(15, 75, 140, kChoiceHeight));
    button2_ = pf::make<pf::Button>(pf::Rect(165, 75, 140, kChoiceHeight));
    // The tags are the item indexes that `buttonPressed` reports.
    button1_->setTag(0);
    button2_->setTag(1);
    selectedView_ = pf::make<pf::View>(pf::Rect(15, 75, 290, kChoiceHeight));
    selectedView_->setHidden(true);
    auto selectedBg = pf::make<pf::ImageView>(selectedView_->bounds());
    selectedBg->setImage(TimelineTheme::stretchable("button_big_vice_highlighted", pf::EdgeInsets{8, 8, 8, 8}));
    selectedLabel_ = pf::make<pf::Label>(pf::Rect(10, 0, 270, kChoiceHeight));
    selectedLabel_->setBackgroundColor(pf::Color::clear());
    selectedLabel_->setFont(pf::Font::systemFont(15));
    selectedView_->addSubview(selectedBg);
    selectedView_->addSubview(selectedLabel_);
    for (const auto& v : std::initializer_list<pf::Ref<pf::View>>{bgImageView_, titleLabel_, descLabel_, button1_,
                                                                  button2_, selectedView_})
        contentView()->addSubview(v);
}

float JVInfoResourceCell::heightWithResource(const pf::Ref<Resource>& resource) {
    if (!resource) return 0;
    // The choices, or the chosen line, end `kChoiceHeight` below `choicesY`, plus 5 of padding.
    return choicesY(*resource) + kChoiceHeight + 5;
}

void JVInfoResourceCell::prepareWithResource(const pf::Ref<Resource>& resource) {
    if (!wired_) {
        wired_ = true;
        // Both buttons share one target, added once per cell.
        for (const auto& b : {button1_, button2_})
            b->addTarget(pf::Action(self<JVInfoResourceCell>(), &JVInfoResourceCell::buttonPressed),
                         pf::Control::TouchUpInside);
    }
    // Stored before the null check, so a null resource also clears the previous one.
    resource_ = resource;
    if (!resource) return;
    TimelineTheme::colorLabel(*titleLabel_, "kTimelineTitleColor");
    titleLabel_->setFont(TimelineTheme::font("kTimelineTitleSize"));
    titleLabel_->setHidden(resource->title().empty());
    titleLabel_->setText(resource->title());
    descLabel_->setHidden(resource->desc().empty());
    if (!resource->desc().empty()) {
        // Same base offset as `choicesY`, so the choices start 3 below the description.
        descLabel_->setFrame(pf::Rect(15, resource->title().empty() ? 5 : 32, 290, 0));
        descLabel_->setTextColor(TimelineTheme::color("kTimelineContentColor"));
        TimelineTheme::creatAttributedLabel(*descLabel_, resource->desc(), true, contentSize(),
                                            descHeight(resource->desc()));
    }
    const float y = choicesY(*resource);
    bgImageView_->setImage(JVInfoBlockCellFactory::footerImage("table_footer_dark"));

    // Only the first two items are offered; the chosen one is the first of them marked selected.
    std::vector<pf::Ref<VoteItem>> items;
    if (resource->resourceItems())
        for (const auto& item : *resource->resourceItems())
            if (item && items.size() < 2) items.push_back(item);
    pf::Ref<VoteItem> chosen;
    for (const auto& item : items)
        if (item->selected()) {
            chosen = item;
            break;
        }
    // Both buttons start hidden, so with fewer than two items the unused ones stay hidden, and
    // with a chosen item both do.
    button1_->setHidden(true);
    button2_->setHidden(true);
    if (!chosen) {
        selectedView_->setHidden(true);
        const pf::Ref<pf::Button> buttons[] = {button1_, button2_};
        // Button i shows item i, so tag i maps back to `items[i]`.
        for (size_t i = 0; i < items.size(); ++i) {
            const auto& b = buttons[i];
            b->setHidden(false);
            b->setTitle(items[i]->title(), pf::Control::StateNormal);
            b->setTitleColor(TimelineTheme::color("kTimelineTitleColor"), pf::Control::StateNormal);
            b->titleLabel()->setFont(pf::Font::systemFont(15));
            b->setBackgroundImage(TimelineTheme::stretchable("button_big_vice", pf::EdgeInsets{8, 8, 8, 8}),
                                  pf::Control::StateNormal);
            b->setBackgroundImage(TimelineTheme::stretchable("button_big_vice_highlighted", pf::EdgeInsets{8, 8, 8, 8}),
                                  pf::Control::StateHighlighted);
            // Only the vertical position changes; the x position and width from the constructor
            // stay.
            pf::Rect frame = b->frame();
            frame.origin.y = y;
            b->setFrame(frame);
        }
    } else {
        selectedView_->setHidden(false);
        selectedView_->setFrame(pf::Rect(15, y, 290, kChoiceHeight));
        TimelineTheme::colorLabel(*selectedLabel_, "kTimelineContentColor");
        // The chosen item's title, a space, then the resource title.
        selectedLabel_->setText(chosen->title() + " " + resource->title());
    }
}

void JVInfoResourceCell::layoutSubviews() {
    // Runs after the base layout, so the content view's bounds are final.
    pf::TableViewCell::layoutSubviews();
    // The background covers the row at whatever height the table gives it.
    bgImageView_->setFrame(contentView()->bounds());
}

void JVInfoResourceCell::buttonPressed(pf::Ref<pf::Object> sender) {
    auto button = pf::cast<pf::Button>(sender);
    // Senders that are not buttons are ignored; nothing is sent once the delegate is gone.
    if (!button) return;
    if (auto d = delegate_.lock()) d->resourceDidClickAtIndex(int32_t(button->tag()), *this);
}
