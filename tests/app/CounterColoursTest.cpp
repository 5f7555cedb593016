// The counters of the write screen and of the share compose screen: past the limit the count
// turns a colour a user tells apart at a glance from the one it has up to the limit.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "api/ApiServices.h"
#include "api/RunInfo.h"
#include "compose/screens/JVWriteRules.h"
#include "compose/screens/JVWriteViewController.h"
#include "pf/graphics/Color.h"
#include "pf/ui/Label.h"
#include "pf/ui/TextView.h"
#include "share/screens/JVShareToSNSViewController.h"
#include "support/screens/PortalSession.h"
#include "support/screens/ScreenTest.h"

namespace {

// The CIE 1976 distance of two colours in L*a*b*: about 2 is the least a person notices; two
// greys a few shades apart are under 10.
float perceivedDistance(const pf::Color& one, const pf::Color& other) {
    auto lab = [](const pf::Color& c) {
        auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
        const float r = linear(c.red), g = linear(c.green), b = linear(c.blue);
        const float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
        const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
        const float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
        auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.f / 116.f; };
        return std::array<float, 3>{116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
    };
    const auto a = lab(one), b = lab(other);
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

class CounterColoursTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsDemoUser());
    }
    void TearDown() override {
        ScreenTest::TearDown();
        ApiServices::currentRunInfo().setUser(nullptr);
    }
};

}  // namespace

TEST_F(CounterColoursTest, OverTheLimitTheCountTurnsAColourApart) {
    // Each screen shown with an empty text, and how to type a text of so many units into it.
    struct Counter {
        pf::Ref<pf::Label> label;
        int limit;
        std::function<void(int)> type;
    };
    const struct {
        const char* screen;
        std::function<Counter()> show;
    } cases[] = {
        {"JVShareToSNSViewController",
         [&] {
             auto vc = pf::make<JVShareToSNSViewController>();
             vc->setPlatformType(2);
             vc->setShareBoradType(JVShareToSNSViewController::Normal);
             show(vc);
             const int limit = JVShareToSNSViewController::textLimit(2, JVShareToSNSViewController::Normal);
             return Counter{vc->textCounterLabel(), limit, [vc](int units) {
                                vc->postContentTextView()->setText(std::string(size_t(units), 'a'));
                                vc->textViewDidChange(*vc->postContentTextView());
                            }};
         }},
        {"JVWriteViewController",
         [&] {
             auto vc = pf::make<JVWriteViewController>();
             vc->applyRouteParameters({{"controllerType", 1}, {"originalInfoId", "1004"}});
             show(vc);
             return Counter{vc->wordsLabel(), JVWriteRules::wordsLimitForType(1), [vc](int units) {
                                vc->inputTextView()->setText(std::string(size_t(units), 'a'));
                                vc->textViewDidChange(*vc->inputTextView());
                            }};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        const Counter counter = c.show();
        counter.type(counter.limit);
        ASSERT_EQ(ui().textOf(*counter.label), "0");
        const pf::Color atTheLimit = counter.label->textColor();
        counter.type(counter.limit + 1);
        ASSERT_EQ(ui().textOf(*counter.label), "-1");
        writeScreenshot(std::string(c.screen) + "-over-the-limit");
        EXPECT_GE(perceivedDistance(counter.label->textColor(), atTheLimit), 30.f);
        counter.type(counter.limit);
        EXPECT_EQ(counter.label->textColor(), atTheLimit);
        leaveScreens();
    }
}
