// The rules page's loading states: loading hides the page and the refresh button, a finished page
// shows both, a failure shows the failure view, and the web view's own cancellation (204 of
// "WebKitErrorDomain") shows neither the page nor the failure view.
#include <gtest/gtest.h>

#include "BettingTestSupport.h"
#include "betting/centre/JVGuessDescriptionView.h"

using namespace bettest;

namespace {

class RulesPageTest : public BettingScreenTest {
protected:
    RulesPageTest() : BettingScreenTest(pftest::ScreenServer::None) {}
};

TEST_F(RulesPageTest, LoadingStates) {
    auto page = JVGuessDescriptionView::create(pf::Rect(0, 0, 320, 568));
    auto& web = *page->webview();
    page->webViewDidStartLoad(web);
    EXPECT_TRUE(page->webview()->isHidden());
    EXPECT_TRUE(page->refreshButton()->isHidden());
    page->webViewDidFinishLoad(web);
    EXPECT_FALSE(page->webview()->isHidden());
    EXPECT_FALSE(page->refreshButton()->isHidden());
    EXPECT_TRUE(page->failedView()->isHidden());

    const struct {
        const char* domain;
        int code;
        bool failedShown, webShown;
    } cases[] = {{"WebKitErrorDomain", 204, false, false}, {"NSURLErrorDomain", -1009, true, true}};
    for (const auto& c : cases) {
        page->webViewDidFinishLoad(web);
        page->webViewDidFailLoadWithError(web, pf::Error(c.domain, c.code));
        EXPECT_EQ(!page->failedView()->isHidden(), c.failedShown) << c.code;
        EXPECT_EQ(!page->webview()->isHidden(), c.webShown) << c.code;
        EXPECT_FALSE(page->refreshButton()->isHidden());
        EXPECT_FALSE(page->indicator()->isAnimating());
    }
}

}  // namespace
