// The write screen's pickers as a signed-in user meets them: the @ button's picker of friends, a
// friend checked and taken back as an @name in the text; the # button's topic list, narrowed by
// typing, a topic taken back as a #topic# in the text; the * button's game subjects, fetched by
// the home after the fresh start, one taken back as a *subject* in the text.
#include <gtest/gtest.h>

#include "compose/screens/JVATViewController.h"
#include "compose/screens/JVSpecialStrFilterViewController.h"
#include "compose/screens/JVWriteViewController.h"
#include "journeys/support/Journey.h"
#include "journeys/support/Steps.h"

namespace {

// The write screen's text as it stands.
std::string writtenText(journey::Journey& j) {
    auto write = j.top<JVWriteViewController>();
    j.check("the write screen is on top", write != nullptr);
    return write->inputTextView()->text();
}

}  // namespace

TEST(Tour, Compose) {
    journey::Device device("tour-compose");
    device.start([](journey::Journey& j) {
        journey::signInFromFirstStart(j);
        journey::openOwnHomePage(j);
        journey::tapLink(j, "#卡组分享#");
        journey::joinTopic(j);
        j.see("JVWriteViewController", {"发讨论", "#卡组分享#"});

        // The @ picker: the friends on its first tab; one checked joins the strip, "完成" takes
        // the name back into the text.
        journey::tapWriteButton(j, "@");
        j.see("JVATViewController", {"小梅同学", "星港资讯", "完成"},
              [&] { EXPECT_TRUE(j.portalCalled("/info/getUserInputTipList.json")); });
        j.tap("小梅同学");
        j.see("JVATViewController", {"完成"});
        j.tap("完成");
        j.see("JVWriteViewController", {}, [&] { EXPECT_NE(writtenText(j).find("@小梅同学"), std::string::npos); });

        // The # picker: every topic, narrowed to one by its pinyin initials, taken back wrapped.
        journey::tapWriteButton(j, "#");
        auto filter = j.top<JVSpecialStrFilterViewController>();
        j.check("the topic picker is on top", filter != nullptr);
        j.see("JVSpecialStrFilterViewController", {"周末开黑", "新版本前瞻", "卡组分享"});
        j.tap(filter->searchTextField());
        j.type("zmkh");
        j.see("JVSpecialStrFilterViewController", {"周末开黑", "清除"}, [&] {
            ASSERT_EQ(filter->resultArray().size(), 1u);
            EXPECT_FALSE(j.visible("新版本前瞻"));
        });
        j.tap("周末开黑");
        j.see("JVWriteViewController", {}, [&] {
            const std::string text = writtenText(j);
            EXPECT_NE(text.find("@小梅同学"), std::string::npos);
            EXPECT_NE(text.find("#周末开黑# "), std::string::npos);
        });

        // The * picker: the portal's game subjects, which the home asked for after the start.
        journey::tapWriteButton(j, "*");
        j.check("the subject picker is on top", j.top<JVSpecialStrFilterViewController>() != nullptr);
        j.see("JVSpecialStrFilterViewController", {"*", "幻晶奇谭", "星港观游志"},
              [&] { EXPECT_TRUE(j.portalCalled("/info/getSubjectInputTipList.json")); });
        j.tap("星港观游志");
        j.see("JVWriteViewController", {}, [&] {
            const std::string text = writtenText(j);
            EXPECT_NE(text.find("#周末开黑# "), std::string::npos);
            EXPECT_NE(text.find("*星港观游志* "), std::string::npos);
        });
    });
}
