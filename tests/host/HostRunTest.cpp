// The host's options and its headless run: no display needed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "pf/foundation/Sandbox.h"
#include "pf/graphics/Image.h"
#include "pf/host/Host.h"
#include "pf/runtime/Activity.h"
#include "pf/runtime/RunLoop.h"
#include "pf/runtime/Timer.h"
#include "support/base/TempDir.h"
#include "pf/ui/Screen.h"
#include "pf/ui/Window.h"

namespace {

// The pointers refer to the strings of args, which this helper owns by value, so they stay valid
// through parseOptions; error, when given, receives the message for a malformed option.
pf::Host::Options parse(std::vector<std::string> args, std::string* error = nullptr) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return pf::Host::parseOptions(int(argv.size()), argv.data(), error);
}

TEST(HostOptions, HostOptionsAreTakenAndTheRestLeftToTheApplication) {
    // Host options are taken in both the separate-value and the name=value forms. The program name
    // and unknown options with their values are left for the application, in order.
    auto o = parse({"k5", "--screenshot", "a.png", "--home=/tmp/h", "--headless", "--detail", "x"});
    EXPECT_EQ(o.screenshotPath, "a.png");
    EXPECT_EQ(o.home, "/tmp/h");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.arguments, (std::vector<std::string>{"k5", "--detail", "x"}));

    std::string error;
    // A host option that needs a value but ends the list sets error.
    o = parse({"k5", "--home"}, &error);
    EXPECT_EQ(error, "--home needs a value");
    // With only the program name, headless is off and no screenshot is asked for.
    o = parse({"k5"}, &error);
    EXPECT_FALSE(o.headless);
    EXPECT_TRUE(o.screenshotPath.empty());
}

TEST(HostRun, HeadlessScreenshotOfTheSettledScreenInTheGivenHome) {
    pftest::TempDir dir("hostrun");
    const std::string png = dir.path() + "/shots/screen.png";
    const std::string home = dir.path() + "/home";
    std::vector<std::string> args = {"k5demo", "--headless", "--screenshot", png, "--home", home};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());

    // The window is declared outside the start block so it outlives the block through the run.
    pf::Ref<pf::Window> window;
    bool started = false;
    // run calls the block at start-up and returns its status after the screenshot is written.
    const int status = pf::Host::run(int(argv.size()), argv.data(), [&] {
        started = true;
        // --home is already in effect when the block runs.
        EXPECT_EQ(pf::Sandbox::homePath(), home);
        window = pf::make<pf::Window>(pf::Screen::main().bounds());
        window->setBackgroundColor(pf::Color::rgb(0, 0, 255));
        window->makeKeyAndVisible();
        // Start-up work queued for later is part of what settles before the picture.
        pf::RunLoop::main().perform([w = window] {
            auto box = pf::make<pf::View>(pf::Rect(0, 300, 320, 100));
            box->setBackgroundColor(pf::Color::rgb(0, 255, 0));
            w->addSubview(box);
        });
    });
    // Clearing the home path keeps later tests out of this test's folder.
    pf::Sandbox::setHomePath("");
    EXPECT_TRUE(started);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(pf::Host::isInteractive());
    auto image = pf::Image::fromFile(png, 2);
    ASSERT_TRUE(image);
    // The main screen is 640 by 1136 pixels at scale 2.
    EXPECT_EQ(image->pixelWidth(), 640);
    EXPECT_EQ(image->pixelHeight(), 1136);
    // Pixel row 400 is point 200, above the box, so it shows the window's blue.
    EXPECT_EQ(image->pixelAt(20, 400), (pf::Image::Pixel{0, 0, 255, 255}));
    // Row 700 is point 350, inside the box from 300 to 400, so the queued work had run before the
    // picture was taken.
    EXPECT_EQ(image->pixelAt(20, 700), (pf::Image::Pixel{0, 255, 0, 255}));
}

TEST(HostRun, TheScreenshotWaitsForWorkInHandHoweverLongItTakes) {
    // A start whose answer comes after more than a second (a sign-in on a slow link): a picture
    // taken after a fixed moment would show the screen before it.
    pftest::TempDir dir("hostrun");
    const std::string png = dir.path() + "/screen.png";
    std::vector<std::string> args = {"k5demo", "--headless", "--screenshot", png, "--home", dir.path() + "/home"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());

    pf::Ref<pf::Window> window;
    pf::Ref<pf::Timer> answer, marquee;
    const auto started = std::chrono::steady_clock::now();
    const int status = pf::Host::run(int(argv.size()), argv.data(), [&] {
        // Motion that never ends (a scrolling headline) is not work to wait for.
        marquee = pf::Timer::scheduled(1.0 / 30, true, [w = window](pf::Timer&) {});
        window = pf::make<pf::Window>(pf::Screen::main().bounds());
        window->setBackgroundColor(pf::Color::rgb(0, 0, 255));
        window->makeKeyAndVisible();
        // The named activity stays in hand until the answer timer resets the token.
        auto request = std::make_shared<pf::Activity::Token>(pf::Activity::named("slow sign-in"));
        answer = pf::Timer::scheduled(1.5, false, [w = window, request](pf::Timer&) {
            auto box = pf::make<pf::View>(pf::Rect(0, 300, 320, 100));
            box->setBackgroundColor(pf::Color::rgb(0, 255, 0));
            w->addSubview(box);
            request->reset();
        });
    });
    // The marquee is stopped after the run so it cannot fire during later tests.
    marquee->invalidate();
    pf::Sandbox::setHomePath("");
    EXPECT_EQ(status, 0);
    // Finishing well under 20 seconds shows the repeating timer did not hold the screenshot back.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << "waited on the marquee";
    auto image = pf::Image::fromFile(png, 2);
    ASSERT_TRUE(image);
    // Green at row 700 means the picture came after the 1.5-second answer.
    EXPECT_EQ(image->pixelAt(20, 700), (pf::Image::Pixel{0, 255, 0, 255}));
}

}  // namespace
