// Every list of the list framework lies on the page texture: the signed-in user's lists, opened by
// class name as the application opens them, show "home_mainBg" under their rows (never white),
// and a screen that lays the texture itself does not get it twice.
#include <gtest/gtest.h>

#include <functional>

#include "api/ApiServices.h"
#include "api/RunInfo.h"
#include "app/screens/JVViewControllerSwitch.h"
#include "pf/foundation/Json.h"
#include "pf/ui/View.h"
#include "support/screens/PortalSession.h"
#include "support/screens/ScreenTest.h"
#include "ui/JVTable_Base.h"
#include "ui/PullListView.h"
#include "ui/ScreenServices.h"
#include "ui/UIImageCustomDir.h"

namespace {

class ListBackgroundsTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsDemoUser());
    }
    void TearDown() override {
        ScreenTest::TearDown();
        ApiServices::currentRunInfo().setUser(nullptr);
    }

    static void eachShown(const pf::Ref<pf::View>& view, const std::function<void(const pf::Ref<pf::View>&)>& f) {
        if (!view || view->isHidden() || view->alpha() <= 0) return;
        f(view);
        for (const auto& sub : view->subviews()) eachShown(sub, f);
    }
    // The tables of the list framework on the screen; a page scrolled aside (the @-me screen's
    // discussions while it opens on the comments) is not shown.
    std::vector<pf::Ref<PullListView>> lists(const pf::Ref<pf::ViewController>& screen) {
        std::vector<pf::Ref<PullListView>> out;
        eachShown(screen->view(), [&](const pf::Ref<pf::View>& v) {
            auto table = std::dynamic_pointer_cast<PullListView>(v);
            if (!table || !dynamic_cast<JVTable_Base*>(table->pullDelegate())) return;
            const pf::Rect r = table->convertRect(table->bounds(), nullptr);
            if (ui().window().bounds().contains(pf::Point{r.midX(), r.midY()})) out.push_back(table);
        });
        return out;
    }
    // Whether a colour tiles the page texture: the same picture, whichever cache it came from.
    static bool isTexture(const pf::Color& c) {
        static const pf::Ref<pf::Image> texture = CustomDir::imageWithFileName("home_mainBg");
        if (!c.pattern || !texture) return false;
        if (c.pattern == texture) return true;
        if (c.pattern->pixelWidth() != texture->pixelWidth() || c.pattern->size() != texture->size()) return false;
        for (int i = 0; i < 8; ++i) {
            const int x = texture->pixelWidth() * i / 8, y = int(texture->size().height * texture->scale()) * i / 8;
            if (!(c.pattern->pixelAt(x, y) == texture->pixelAt(x, y))) return false;
        }
        return true;
    }
    // The views of the screen that paint the page texture over a point of the window.
    int texturesAt(const pf::Ref<pf::ViewController>& screen, pf::Point point) {
        int count = 0;
        eachShown(screen->view(), [&](const pf::Ref<pf::View>& v) {
            if (isTexture(v->backgroundColor()) && v->convertRect(v->bounds(), nullptr).contains(point)) ++count;
        });
        return count;
    }
};

TEST_F(ListBackgroundsTest, ListsLieOnThePageTextureOnce) {
    const struct {
        const char* className;
        pf::Dictionary parameters;
    } cases[] = {
        {"JVMeRelationListViewController", {{"type", 1}}},  // 我的关注
        {"JVMeRelationListViewController", {{"type", 2}}},
        {"JVMeMsgListViewController", {{"type", 1}}},
        {"JVMeMsgListViewController", {{"type", 2}}},
        {"JVMeMsgListViewController", {{"type", 3}}},
        {"JVMeAtMeInfoListViewController", {}},
        {"JVMePraiseAndCommentInfoListViewController", {{"listType", 2}}},
        {"JVMePraiseAndCommentInfoListViewController", {{"listType", 3}}},
        {"JVMeConversationViewController", {{"userId", "10002"}}},
        {"JVSquareHotTopic_InfoListViewController", {{"topicName", "卡组分享"}}},
        {"JVSourceViewController", {{"sourceId", "10007"}}},
        {"JVUserViewController", {{"userId", "10002"}}},
        {"JVGameListViewController", {}},
        {"JVToolAlbumViewController", {{"subjectId", "41"}}},
    };
    for (const auto& c : cases) {
        const std::string name = c.className + std::string(" ") + pf::Json::write(pf::Value(c.parameters));
        auto screen = show(JVViewControllerSwitch::makeScreen(c.className, c.parameters));
        auto shown = lists(screen);
        EXPECT_FALSE(shown.empty()) << name;
        for (const auto& table : shown) {
            // Low in the table's part of the window: below its last row, or over its bottom row
            // when it is full.
            const pf::Rect r = table->convertRect(table->bounds(), nullptr);
            const pf::Point point{r.midX(), std::min(r.maxY(), ui().window().bounds().size.height) - 4};
            EXPECT_EQ(texturesAt(screen, point), 1) << name;
        }
        leaveScreens();
    }
}

}  // namespace
