// The file log viewer: a log shown as it was written, a missing log as an empty viewer, a log cut
// inside a character with U+FFFD for the broken bytes only; a long log laid out only where it is
// in view.
#include <gtest/gtest.h>

#include <fstream>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "app/screens/JVIntroViewController.h"
#include "app/screens/JVLogViewerViewController.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/FileManager.h"
#include "support/screens/ScreenTest.h"

namespace {

// Built with ScreenServer::None, so the viewer's text comes only from the file that writeLog puts
// under ZVLogDirectory().
class LogViewerTest : public pftest::ScreenTest {
protected:
    LogViewerTest() : ScreenTest(pftest::ScreenServer::None) {}
    // Creates the log directory first (true as the second argument), so the write succeeds in a
    // fresh home. Binary mode keeps the bytes exactly as given, which the cut case relies on. The
    // temporary stream is flushed and closed at the end of the statement, before any screen reads
    // the file.
    static void writeLog(const std::string& bytes) {
        pf::FileManager::createDirectory(ZVLogDirectory(), true);
        std::ofstream(pf::joinPath(ZVLogDirectory(), "log.txt"), std::ios::binary) << bytes;
    }
};

TEST_F(LogViewerTest, ShowsTheLogPresentMissingOrCut) {
    // present=false writes nothing, so the file stays absent. shown is the exact text the viewer
    // must hold.
    const struct {
        const char* name;
        bool present;
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"missing", false, "", ""},
        {"present", true, "<I> 启动完成\n<W> 网络变化: wifi\n", "<I> 启动完成\n<W> 网络变化: wifi\n"},
        {"cut", true, "<I> 登录成功\n<I> 加载\xe5\xae", "<I> 登录成功\n<I> 加载\xef\xbf\xbd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the log left by an earlier case, so "missing" really has no file and each other
        // case reads only its own bytes.
        pf::FileManager::remove(pf::joinPath(ZVLogDirectory(), "log.txt"));
        if (c.present) writeLog(c.bytes);
        auto screen = show(pf::make<JVLogViewerViewController>());
        EXPECT_EQ(screen->logTextView()->text(), c.shown);
        // The viewer is read-only in every case, the empty one included.
        EXPECT_FALSE(screen->logTextView()->isEditable());
        // Only the present case is saved as a screenshot, so the saved picture has real lines in
        // it.
        if (std::string(c.name) == "present") writeScreenshot("JVLogViewerViewController");
        // Closes the screen before the next case, so the next show builds a new viewer that reads
        // the new file.
        leaveScreens(false);
    }
}

// 5000 lines, each ending in a newline, make 5001 paragraphs; the last, empty one follows the
// final newline.
TEST_F(LogViewerTest, ALongLogIsLaidOutOnlyWhereItIsSeen) {
    std::string log;
    for (int i = 0; i < 5000; ++i) log += "<I> 第 " + std::to_string(i) + " 条请求完成, 用时 12 ms\n";
    writeLog(log);
    auto screen = show(pf::make<JVLogViewerViewController>());
    auto& text = *screen->logTextView();
    EXPECT_EQ(text.paragraphCount(), 5001u);
    // Fewer than 60 measured paragraphs out of 5001 means only about a screen's worth has been
    // laid out.
    EXPECT_LT(text.measuredParagraphCount(), 60u);
    const float estimated = screen->scrollView()->contentSize().height;
    // More than 14 points per line shows that unmeasured paragraphs still get an estimated height,
    // so the scroll range covers the whole log.
    EXPECT_GT(estimated, 5000 * 14.f);
    // Jumping to the middle, rendering and running until idle measures the paragraphs there. The
    // count stays under 120, so nothing between the two places was laid out.
    screen->scrollView()->setContentOffset(pf::Point(0, estimated / 2));
    ui().renderScreen();
    runUntilIdle();
    EXPECT_LT(text.measuredParagraphCount(), 120u);
    EXPECT_FLOAT_EQ(screen->scrollView()->contentSize().height, text.contentSize().height)
        << "the scroll view follows the measured heights";
}

}  // namespace

namespace {

class IntroTest : public pftest::ScreenTest {
protected:
    IntroTest() : ScreenTest(pftest::ScreenServer::None) {}
};

TEST_F(IntroTest, ShowsThePictureUnderTheName) {
    auto screen = show(pf::make<JVIntroViewController>());
    EXPECT_TRUE(
        ui().findByText("《" + pf::Bundle::main().objectForInfoDictionaryKey("InAppName").stringValue() + "》"));
    EXPECT_GT(screen->mainScrollVIew()->contentSize().height, 504.f) << "the picture is longer than the screen";
    writeScreenshot("JVIntroViewController");
}

}  // namespace
