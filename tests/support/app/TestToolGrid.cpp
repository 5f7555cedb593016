/*
 * Builds the grid's views in initWithFrame, passes a headline tap on to the delegate, and
 * registers the class under K6ToolListView unless that name is already taken.
 */
#include "support/app/TestToolGrid.h"

#include <typeindex>

#include "pf/foundation/ClassRegistry.h"
#include "pf/ui/Label.h"

namespace pftest {

void TestToolGrid::initWithFrame(const pf::Rect& frame, const std::vector<pf::Ref<JVTool>>& tools,
                                 const std::vector<pf::Ref<RecommendInfoSummary>>& news,
                                 const pf::Ref<pf::NavigationController>&) {
    setFrame(frame);
    tools_ = tools;
    setBackgroundColor(pf::Color::rgb(247, 248, 250));
    headline_ = pf::make<pf::Button>(pf::Rect(10, 8, frame.size.width - 20, 32));
    headline_->setTitle(news.empty() ? std::string() : news.front()->subtitle(), pf::Control::StateNormal);
    headline_->setTitleColor(pf::Color::rgb(51, 51, 51), pf::Control::StateNormal);
    headline_->titleLabel()->setFont(pf::Font::systemFont(14));
    headline_->setBackgroundColor(pf::Color::white());
    headline_->addTarget(pf::Action(self<TestToolGrid>(), &TestToolGrid::headlinePressed), pf::Control::TouchUpInside);
    addSubview(headline_);
    // Four equal columns across the frame, less 10-point margins: for a 320-wide frame each cell
    // is 75 points, and tool 5 sits at column 1, row 1, at x = 85, y = 132.
    const float cell = (frame.size.width - 20) / 4;
    for (size_t i = 0; i < tools.size(); ++i) {
        auto label = pf::make<pf::Label>(pf::Rect(10 + float(i % 4) * cell, 56 + float(i / 4) * 76, cell - 8, 64));
        label->setText(tools[i]->nameK6Tool());
        label->setTextAlignment(pf::TextAlignment::Center);
        label->setFont(pf::Font::systemFont(13));
        label->setBackgroundColor(pf::Color::rgb(232, 236, 241));
        addSubview(label);
    }
}

void TestToolGrid::headlinePressed() {
    // The delegate is held weakly, so once it is gone the tap does nothing.
    if (auto d = delegate_.lock()) d->newsClickedAtIndex(0);
}

bool registerTestToolGrid() {
    // When the name is taken, the answer is true only if this grid took it, which shows when the
    // registry knows TestToolGrid's type.
    if (pf::ClassRegistry::isRegistered("K6ToolListView"))
        return pf::ClassRegistry::nameOf(typeid(TestToolGrid)).has_value();
    pf::ClassRegistry::registerClass("K6ToolListView", std::type_index(typeid(pf::View)), typeid(TestToolGrid),
                                     [] { return pf::Ref<pf::Object>(pf::make<TestToolGrid>()); });
    return true;
}

}  // namespace pftest
