/*
 * Lays out the home screen's tool area: an optional row of headline buttons, a paging scroll view
 * holding one K6ToolView per tool, and page dots once there are two or more pages. initWithFrame
 * must be called after construction; it stores the tools, headlines and navigation, then adds
 * every subview in a fixed order, so the background lies beneath the headlines, the empty label,
 * the scroller and the dots. Positions and sizes are read from the theme's distances by key. A
 * settled scroll moves the dots and logs the page, and a headline tap goes to the weak delegate
 * with its index.
 */
#include "tools/grid/K6ToolListView.h"

#include <cmath>

#include "Quantaflow/JovaStatManager.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/Screen.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"
#include "ui/UIImageCustomDir.h"

// Starts at 320 by 371; initWithFrame sets the real frame.
K6ToolListView::K6ToolListView() : pf::View(pf::Rect(0, 0, 320, 371)) {}

// Looked up on every call with nothing cached, so the next layout picks up the theme's current
// values.
float K6ToolListView::distance(const char* key) { return themeManager().getDistanceWithIdentifier(key); }

pf::Rect K6ToolListView::getRectOfScrollView() {
    return {distance("kStartXOfScrollView"), distance("kStartYOfScrollView"), distance("kWidthOfToolsScrollView"),
            distance("kHeightOfToolsScrollView")};
}

// Pages sit side by side one scroll-view width apart so paging lines them up. Index 11 gives page
// 1, r 2, row 0, column 2: x is startX plus one scroll width plus two steps of (spaceX + width).
pf::Rect K6ToolListView::getRectOfAToolViewAtIndex(int index) {
    const int page = index / kToolsPerPage, r = index % kToolsPerPage, row = r / 3, column = r % 3;
    const float x = distance("kStartXOfToolView") + page * distance("kWidthOfToolsScrollView") +
                    column * (distance("kSpaceXOfToolView") + distance("kWidthOfToolView"));
    const float y =
        distance("kStartYOfToolView") + row * (distance("kSpaceYOfToolView") + distance("kHeightOfToolView"));
    return {x, y, distance("kWidthOfToolView"), distance("kHeightOfToolView")};
}

pf::Rect K6ToolListView::getRectOfPageControl(int pages) {
    // Each dot gets 13 points, centred across 320: three pages give width 39 at x 140.5.
    const float width = 13.0f * pages;
    return {(320 - width) / 2, distance("kStartYOfPageControl"), width, 6};
}

void K6ToolListView::initWithFrame(const pf::Rect& frame, const std::vector<pf::Ref<JVTool>>& tools,
                                   const std::vector<pf::Ref<RecommendInfoSummary>>& news,
                                   const pf::Ref<pf::NavigationController>& navigation) {
    setFrame(frame);
    tools_ = tools;
    news_ = news;
    navigation_ = navigation;
    setBackgroundColor(pf::Color::clear());
    auto& theme = themeManager();

    auto background = pf::make<pf::ImageView>(bounds());
    // The picture depends on the main screen's height: exactly 568 points picks main_bg.jpg, and
    // any other height picks main_bg_960.jpg.
    background->setImage(CustomDir::imageWithFileName(
        pf::Screen::main().bounds().size.height == 568 ? "main_bg.jpg" : "main_bg_960.jpg"));
    addSubview(background);

    // One or two headlines; three or more show none.
    if (news_.size() == 1 || news_.size() == 2) {
        for (size_t i = 0; i < news_.size(); ++i) {
            // Two slots 154 apart: icons at x 16 and 170, buttons at x 11 and 165, each button 145
            // wide.
            auto icon = pf::make<pf::ImageView>(pf::Rect(154.0f * i + 16, 8, 18, 18));
            icon->setImage(CustomDir::imageWithFileName("main_icon_news"));
            addSubview(icon);
            auto button = pf::make<pf::Button>(pf::Rect(i == 0 ? 11 : 165, 5, 145, 25));
            // The 28-point left inset keeps the title clear of the icon drawn over the button's
            // left edge.
            button->setContentEdgeInsets({0, 28, 0, 0});
            button->setContentHorizontalAlignment(pf::Control::HorizontalAlignment::Left);
            button->setBackgroundColor(pf::Color::clear());
            button->setTitle(news_[i]->subtitle(), pf::Control::StateNormal);
            button->titleLabel()->setFont(theme.getFontWithIdentifier("kMainHeadlineSize"));
            button->titleLabel()->setTextAlignment(pf::TextAlignment::Center);
            button->setTitleColor(theme.getColorDicWithKey("kMainHeadlineColor"), pf::Control::StateNormal);
            button->setTitleColor(theme.getColorDicWithKey("kMainHeadlineHighlightColor"),
                                  pf::Control::StateHighlighted);
            // The tag carries the headline's index; newsButtonPressed subtracts kNewsButtonTag to
            // get it back.
            button->setTag(kNewsButtonTag + int64_t(i));
            button->addTarget(pf::Action(self<K6ToolListView>(), &K6ToolListView::newsButtonPressed),
                              pf::Control::TouchUpInside);
            addSubview(button);
        }
    }

    // The label is added as well as the scroll view, which is still built with zero pages.
    if (tools_.empty()) {
        auto label = pf::make<pf::Label>(pf::Rect(60, 100, 200, 20));
        label->setBackgroundColor(pf::Color::clear());
        label->setText("还没有工具");
        label->setFont(pf::Font::systemFont(15));
        ColorIdentifier::customInitLabelWithColorId(*label, "kMainToolNoneColor");
        label->setShadowOffset({0, -1});
        label->setTextAlignment(pf::TextAlignment::Center);
        addSubview(label);
    }

    scrollView_ = pf::make<pf::ScrollView>(getRectOfScrollView());
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setBackgroundColor(pf::Color::clear());
    scrollView_->setDelegate(self<K6ToolListView>());
    // Rounds up: 10 tools give 2 pages, 9 give 1, and none gives 0, which makes the content width
    // zero.
    pages_ = int(std::ceil(tools_.size() / double(kToolsPerPage)));
    scrollView_->setContentSize({pages_ * distance("kWidthOfToolsScrollView"), distance("kHeightOfToolsScrollView")});
    addSubview(scrollView_);

    // Locked once; if the navigation controller is gone, every tool view receives a null one.
    auto nav = navigation_.lock();
    toolViews_.clear();
    for (size_t i = 0; i < tools_.size(); ++i) {
        auto view = K6ToolView::initWithFrame(getRectOfAToolViewAtIndex(int(i)), tools_[i], nav);
        toolViews_.push_back(view);
        scrollView_->addSubview(view);
    }

    // A single page gets no dots, and scrollViewDidEndDecelerating also stops below two pages, so
    // it only looks for dots when they exist.
    if (pages_ >= 2) {
        auto dots = pf::make<CRVNPageControl>(getRectOfPageControl(pages_));
        dots->setOnImage(CustomDir::imageWithFileName("main_pagectrl_on"));
        dots->setOffImage(CustomDir::imageWithFileName("main_pagectrl_off"));
        dots->setNumberOfPages(pages_);
        dots->setCurrentPage(0);
        dots->setTag(kPageControlTag);
        addSubview(dots);
    }
}

// Found by tag; null when no dots were added.
pf::Ref<CRVNPageControl> K6ToolListView::pageControl() {
    return std::dynamic_pointer_cast<CRVNPageControl>(viewWithTag(kPageControlTag));
}

void K6ToolListView::scrollViewDidEndDecelerating(pf::ScrollView& scrollView) {
    if (pages_ < 2) return;
    // The page is the offset divided by the page width, truncated: an offset of 640 over 320 gives
    // page 2. Each settled scroll is logged, even one that ends on the same page.
    const int page = int(std::fabs(scrollView.contentOffset().x) / scrollView.bounds().size.width);
    if (auto dots = pageControl()) dots->setCurrentPage(page);
    JovaStatManager::sharedInstance().logToolsPageScroll(page);
}

void K6ToolListView::newsButtonPressed(pf::Ref<pf::Object> sender) {
    // The sender's tag gives the headline index; a sender that is not a view is ignored, and
    // nothing happens once the delegate is gone.
    auto button = std::dynamic_pointer_cast<pf::View>(sender);
    if (!button) return;
    if (auto delegate = delegate_.lock()) delegate->newsClickedAtIndex(int32_t(button->tag() - kNewsButtonTag));
}
