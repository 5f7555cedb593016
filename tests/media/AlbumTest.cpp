// The picture album viewer and the album list against a test server: recycled picture views,
// the page from the scroll offset, praise (one request at a time, never below zero, notices of
// other screens), saving, the back-swipe decision, and the list's thumbnail strip.
#include <gtest/gtest.h>

#include <cstdlib>

#include "api/ApiServices.h"
#include "api/RunInfo.h"
#include "media/JVAlbumViewController.h"
#include "media/JVTable_Album.h"
#include "model/JVUser.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Json.h"
#include "pf/graphics/Image.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Application.h"
#include "pf/ui/PhotoAlbum.h"
#include "pf/ui/TextView.h"
#include "support/base/ServiceAddress.h"
#include "support/runtime/Idle.h"
#include "support/screens/ScreenTest.h"
#include "support/ui/Contrast.h"
#include "support/ui/UiDriverAlerts.h"
#include "ui/JVRouter.h"

namespace {

// Stands in for the share board: keeps what the album hands it.
struct RecordingBoard : pf::Object, JVRoutableOverlay {
    // Parameters from the latest applyRouteParameters call; static, so they outlive each board the
    // album creates.
    static inline pf::Dictionary last;
    // Counts showOver calls; the share test zeroes it before each tap.
    static inline int shows = 0;
    void applyRouteParameters(const pf::Dictionary& parameters) override { last = parameters; }
    void showOver(const pf::Ref<pf::ViewController>&) override { ++shows; }
};

// Path of a screenshot under the UI driver's artifacts folder, named by class and state.
std::string screenPNG(const std::string& cls, const std::string& state) {
    return pftest::UiDriver::artifactsDir() + "/screens/" + cls + "-" + state + ".png";
}

// The viewer pushed on the screen fixture's stack, its pictures and the praise call answered by
// the scripted server.
struct AlbumTest : pftest::ScreenTest {
    AlbumTest() : ScreenTest(pftest::ScreenServer::Scripted) {}

    void SetUp() override {
        ScreenTest::SetUp();
        // The API base points at the test server for this test only; TearDown restores it through
        // api_.
        api_.pointServiceAt("APIBaseURL", server().baseUrl());
        // Ten pictures of 300 × 200, each filled with a colour that differs by index, served as
        // PNG for the album's gallery URLs.
        for (int i = 0; i < 10; ++i)
            server().respond("/p/" + std::to_string(i) + ".png",
                             {.body = pf::Image::filled({300, 200}, 1, 30 + 20 * i, 90, 160)->pngData()->toString(),
                              .contentType = "image/png"});
        // Tests start as a signed-in passport user; the praise test switches to a guest.
        signIn(true);
    }
    // Undoes what a test may leave behind: open alerts and the HUD, the signed-in user, denied
    // photo access, the hidden status bar and the redirected API base.
    void TearDown() override {
        for (auto& a : pf::AlertView::visibleAlerts()) a->dismissWithClickedButtonIndex(0, false);
        ZVSimpleHUD::hideAnimated(false);
        ScreenTest::TearDown();
        ApiServices::currentRunInfo().setUser(nullptr);
        pf::PhotoAlbum::setAccessAllowed(true);
        pf::Application::sharedApplication().setStatusBarHidden(false);
        api_.restore();
    }
    void signIn(bool user) {
        auto u = pf::make<JVUser>();
        u->setUserId("u1");
        u->setLoginType(user ? JVUser::kLoginTypePassport : JVUser::kLoginTypeGuest);
        ApiServices::currentRunInfo().setUser(u);
    }
    // Builds a gallery summary from JSON with the given number of pictures, each a URL on the test
    // server. The default id is 88, praise starts at 0, and the time is two hours before the
    // current clock, in milliseconds.
    pf::Ref<GalleryInfoSummary> album(int pictures, const std::string& id = "88") {
        std::string items;
        for (int i = 0; i < pictures; ++i)
            items +=
                std::string(i ? "," : "") + R"({"url":")" + server().url("/p/" + std::to_string(i) + ".png") + "\"}";
        auto json = R"({"infoId":")" + id +
                    R"(","infoType":26,"title":"新卡包原画","digest":"十张原画，一起来看看。",)" + R"("time":)" +
                    std::to_string(pf::Clock::current().now().milliseconds() - 2 * 3600 * 1000) +
                    R"(,"commentCount":3,"praiseCount":0,"forwardCount":2,"gallery":[)" + items + "]}";
        return GalleryInfoSummary::build<GalleryInfoSummary>(*pf::Json::parse(json));
    }
    // Pushed, its pictures still on their way.
    pf::Ref<JVAlbumViewController> open(const pf::Ref<GalleryInfoSummary>& info, int32_t start = 0) {
        auto viewer = pf::make<JVAlbumViewController>();
        viewer->setInfo(info);
        viewer->setStartPageIndex(start);
        return push(viewer);
    }
    // Tags of the recycled picture views, sorted so the order the viewer keeps them in does not
    // matter; each tag is a page index, as the frame check in the scroll test shows.
    std::vector<int64_t> tags(const pf::Ref<JVAlbumViewController>& v) {
        std::vector<int64_t> out;
        for (const auto& p : v->reusedImageViewArray()) out.push_back(p->tag());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Every picture view of the viewer shows its picture, faded in.
    bool picturesLoaded(const pf::Ref<JVAlbumViewController>& v) {
        // Runs until idle so the downloads finish, then moves 0.2 s on for the fade-in; false if
        // any recycled view still has no image.
        runUntilIdle();
        fastForwardBy(0.2);
        for (const auto& p : v->reusedImageViewArray())
            if (!p->image()) return false;
        return true;
    }

    // Holds the API base changed in SetUp until TearDown restores it.
    pftest::ScopedConfiguration api_;
};

// The viewer keeps views for a window of up to three pages around the current one, shifted to stay
// inside the album: at page 0 pages 0 to 2, at page 9 pages 7 to 9, at page 4 pages 3 to 5. The
// index label counts from 1, or shows 0 for an empty album.
TEST_F(AlbumTest, PictureViewsAreRecycled) {
    const struct {
        int pictures;
        int32_t start;
        std::vector<int64_t> tags;
    } cases[] = {{0, 0, {}},         {1, 0, {0}},        {2, 0, {0, 1}},    {2, 1, {0, 1}},
                 {10, 0, {0, 1, 2}}, {10, 9, {7, 8, 9}}, {10, 4, {3, 4, 5}}};
    for (const auto& c : cases) {
        auto viewer = open(album(c.pictures), c.start);
        EXPECT_EQ(tags(viewer), c.tags) << c.pictures << " from " << c.start;
        EXPECT_EQ(viewer->introBar()->labelIndex()->text(), std::to_string(c.pictures ? c.start + 1 : 0));
        EXPECT_EQ(viewer->introBar()->labelTotal()->text(), std::to_string(c.pictures));
        navigation().popViewControllerAnimated(false);
    }
}

// Pages are 320 wide and the page is the offset rounded to the nearest page: 100 is page 0, 161,
// just past half, page 1, 640 page 2. Each recycled view stands at 320 × its tag.
TEST_F(AlbumTest, ThePageFollowsTheScrollOffset) {
    auto viewer = open(album(10));
    const struct {
        float x;
        int32_t page;
        std::vector<int64_t> tags;
    } cases[] = {{100, 0, {0, 1, 2}}, {161, 1, {0, 1, 2}}, {640, 2, {1, 2, 3}}, {320 * 9, 9, {7, 8, 9}}};
    for (const auto& c : cases) {
        viewer->scrollView()->setContentOffset({c.x, 0});
        EXPECT_EQ(viewer->currentPageIndex(), c.page) << c.x;
        EXPECT_EQ(tags(viewer), c.tags) << c.x;
        for (const auto& p : viewer->reusedImageViewArray())
            EXPECT_EQ(p->pf::View::frame().origin.x, 320.0f * float(p->tag()));
    }
    // A negative offset is clamped to 0 rather than kept.
    viewer->scrollView()->setContentOffset({-40, 0});
    EXPECT_EQ(viewer->scrollView()->contentOffset().x, 0) << "no bounce before the first picture";
}

// The server answers praise after 0.2 s, so the second tap comes while the first request is in
// flight and sends nothing. Once done, the task is cleared, the album counts one praise, and one
// change notice was posted.
TEST_F(AlbumTest, PraiseSendsOneRequestAtATimeAndFollowsOtherScreens) {
    server().respond("/info/praiseInfo.json", {.body = R"({"resCode":0,"resReason":"","data":{"praise":{"id":"p1"}}})",
                                               .contentType = "application/json",
                                               .delay = 0.2});
    auto info = album(3);
    auto viewer = open(info);
    int notices = 0;
    auto token = pf::NotificationCenter::defaultCenter().addObserverForName(
        "Notification_MyPraiseChange", {}, [&](const pf::Notification&) { ++notices; });
    viewer->bottomButtonWithTag(JVAlbumViewController::kPraise);
    viewer->bottomButtonWithTag(JVAlbumViewController::kPraise);  // a second tap while it runs
    runUntilIdle();
    ASSERT_FALSE(viewer->praiseTask());
    EXPECT_EQ(server().requestsTo("/info/praiseInfo.json").size(), 1u);
    EXPECT_TRUE(info->praised());
    EXPECT_EQ(info->praiseCount(), 1);
    EXPECT_EQ(notices, 1);

    // Taking it back at zero stays at zero.
    info->setPraiseCount(0);
    viewer->bottomButtonWithTag(JVAlbumViewController::kPraise);
    runUntilIdle();
    ASSERT_FALSE(viewer->praiseTask());
    EXPECT_FALSE(info->praised());
    EXPECT_EQ(info->praiseCount(), 0);
    EXPECT_EQ(server().requestsTo("/info/praiseInfo.json").back().param("flag"), "false");

    // Another screen praised this album: the button follows; another album: nothing changes.
    auto other = pf::make<pf::Object>();
    // The notice comes from another object: one for album 77 leaves this album, id 88, unpraised;
    // one for 88 with status 1 marks it praised.
    pf::NotificationCenter::defaultCenter().post("Notification_MyPraiseChange", pf::Value(other),
                                                 {{"status", 1}, {"originalInfoId", "77"}});
    EXPECT_FALSE(info->praised());
    pf::NotificationCenter::defaultCenter().post("Notification_MyPraiseChange", pf::Value(other),
                                                 {{"status", 1}, {"originalInfoId", "88"}});
    EXPECT_TRUE(info->praised());
    pf::NotificationCenter::defaultCenter().removeObserver(token.get());

    // A guest is asked to sign in and nothing is sent.
    signIn(false);
    // A guest tap must not reach the server: the number of praise requests stays the same.
    size_t before = server().requestsTo("/info/praiseInfo.json").size();
    viewer->bottomButtonWithTag(JVAlbumViewController::kPraise);
    EXPECT_EQ(server().requestsTo("/info/praiseInfo.json").size(), before);
}

// A save before the picture has loaded shows no HUD. Once loaded, a save adds one image to the
// photo album; with access denied it shows an alert asking for photo access in the settings. A
// save error passed to imageDidFinishSaving shows a HUD and no alert.
TEST_F(AlbumTest, SavingThePictureOnScreen) {
    auto viewer = open(album(2));
    viewer->bottomButtonWithTag(JVAlbumViewController::kSave);  // not loaded yet: nothing
    EXPECT_FALSE(ZVSimpleHUD::currentHUD() && !ZVSimpleHUD::currentHUD()->isHidden());
    ASSERT_TRUE(picturesLoaded(viewer));
    auto before = pf::PhotoAlbum::imagePaths().size();
    viewer->bottomButtonWithTag(JVAlbumViewController::kSave);
    pftest::drainRunLoop();
    EXPECT_EQ(pf::PhotoAlbum::imagePaths().size(), before + 1);

    pf::PhotoAlbum::setAccessAllowed(false);
    viewer->bottomButtonWithTag(JVAlbumViewController::kSave);
    pftest::drainRunLoop();
    ASSERT_TRUE(pftest::visibleAlert());
    EXPECT_EQ(pftest::visibleAlert()->message(), "图片保存失败, 你需要到设置>隐私>照片中去设置图片的访问权限");
    pftest::pressAlertButton(ui(), "确定");

    viewer->imageDidFinishSaving(pf::Error("pf.PhotoAlbum", 2));
    EXPECT_FALSE(pftest::visibleAlert());
    ASSERT_TRUE(ZVSimpleHUD::currentHUD());
}

// The back swipe may begin only on the first page; on page 2 the pan scrolls the album. When it
// begins, the viewer's panGR is swapped for the scroll view's own recognizer, and
// viewWillDisappear swaps the original back.
TEST_F(AlbumTest, BackSwipeLeavesOnlyFromTheFirstPicture) {
    auto viewer = open(album(4));
    ui().advance(0.1);
    auto back = viewer->panGR();
    ASSERT_TRUE(back);
    viewer->scrollView()->setContentOffset({320, 0});
    EXPECT_FALSE(viewer->gestureRecognizerShouldBegin(*back)) << "the second page scrolls the album";
    viewer->scrollView()->setContentOffset({0, 0});
    EXPECT_TRUE(viewer->gestureRecognizerShouldBegin(*back));
    EXPECT_EQ(viewer->panGR(), viewer->scrollView()->panGestureRecognizer()) << "the album's own pan takes over";
    viewer->viewWillDisappear(false);
    EXPECT_EQ(viewer->panGR(), back) << "and gives it back";
}

// Tapping the intro bar puts the detail bar in its place and tapping the detail bar brings it
// back, each change animated, hence the 0.3 s advances. touch hides the nav bar, the bottom bar
// and the status bar; a second touch shows them again.
TEST_F(AlbumTest, BarsDetailAndHidden) {
    auto viewer = open(album(3));
    ASSERT_TRUE(picturesLoaded(viewer));
    EXPECT_EQ(viewer->topRightButton()->subviews().size(), 2u);
    pftest::writeScreenPNG(screenPNG("JVAlbumViewController", "bars"));
    viewer->introBarClicked();
    ui().advance(0.3);
    EXPECT_TRUE(viewer->detailBar()->superview());
    EXPECT_FALSE(viewer->introBar()->superview());
    auto title = viewer->detailBar()->viewWithTag(JVAlbumViewController::kDetailTitleTag);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->frame(), pf::Rect(10, 15, 300, 20));
    pftest::writeScreenPNG(screenPNG("JVAlbumViewController", "detail"));
    viewer->detailBarClicked();
    ui().advance(0.3);
    EXPECT_TRUE(viewer->introBar()->superview());
    viewer->touch();
    ui().advance(0.3);
    EXPECT_TRUE(pf::Application::sharedApplication().isStatusBarHidden());
    EXPECT_FALSE(viewer->navBar()->superview());
    EXPECT_FALSE(viewer->bottomBar()->superview());
    pftest::writeScreenPNG(screenPNG("JVAlbumViewController", "hidden"));
    viewer->touch();
    ui().advance(0.3);
    EXPECT_TRUE(viewer->navBar()->superview());
    EXPECT_FALSE(pf::Application::sharedApplication().isStatusBarHidden());
}

// Every text of the bars reads on what is drawn behind it: the bar's colour over the black of
// the viewer, the caption bar and the larger detail bar alike.
TEST_F(AlbumTest, BarTextsReadOnTheirBars) {
    auto viewer = open(album(3));
    ASSERT_TRUE(picturesLoaded(viewer));
    struct Row {
        std::string what;
        pf::Ref<pf::View> view;
        pf::Color text;
        pf::Rect area;
    };
    // A missing label still yields a row with a default colour and rect, so check fails on it by
    // name instead of dereferencing null.
    auto label = [](const char* what, const pf::Ref<pf::Label>& l) {
        return Row{what, l, l ? l->textColor() : pf::Color(), l ? l->textRect() : pf::Rect()};
    };
    auto check = [&](const std::vector<Row>& rows) {
        for (const auto& r : rows) {
            ASSERT_TRUE(r.view) << r.what;
            // The colour is read from what the UI has drawn under the text's area, and the text
            // must reach a contrast ratio of 4.5 to 1 against it.
            const pf::Color behind = pftest::colourBehind(ui(), *r.view, r.area);
            EXPECT_GE(pftest::contrastRatio(r.text, behind), 4.5)
                << r.what << ": text " << r.text.hexString() << " on " << behind.hexString();
        }
    };
    // The hotness label is the last label among the top-right button's subviews.
    pf::Ref<pf::Label> hotness;
    for (const auto& v : viewer->topRightButton()->subviews())
        if (auto l = pf::cast<pf::Label>(v)) hotness = l;
    auto intro = viewer->introBar();
    check({label("hotness", hotness), label("index", intro->labelIndex()), label("slash", intro->labelSlash()),
           label("total", intro->labelTotal()), label("title", intro->labelTitle()),
           label("introduction", intro->labelIntro())});

    viewer->introBarClicked();
    ui().advance(0.3);
    pf::Ref<pf::TextView> text;
    for (const auto& v : viewer->detailBar()->subviews())
        if (auto t = pf::cast<pf::TextView>(v)) text = t;
    ASSERT_TRUE(text);
    check({label("detail title",
                 pf::cast<pf::Label>(viewer->detailBar()->viewWithTag(JVAlbumViewController::kDetailTitleTag))),
           Row{"detail text", text, text->textColor(), text->bounds()}});
}

// A table made with a zero frame gets 320 × 504. The first album's three pictures give a strip 870
// wide, 3 × 290; the empty album's strip has no width. The album JSON has 3 comments, 0 praises
// and 2 forwards, which sum to the hotness 5 shown; the picture count's label ends at 310.
TEST_F(AlbumTest, ListStripsAndThumbnailsOpenTheViewer) {
    auto list = JVTable_Album::create<JVTable_Album>(pf::Rect(0, 0, 0, 0));
    EXPECT_EQ(list->tableView()->pf::View::frame().size, pf::Size(320, 568 - 64));
    list->setNavigationController(navigation().self());
    list->setDataSource({pf::Value(pf::Ref<pf::Object>(album(3, "1"))), pf::Value(pf::Ref<pf::Object>(album(0, "2")))});
    navigation().viewControllers().front()->view()->addSubview(list->tableView());
    ui().layout();
    auto first = pf::cast<JVCell_Album>(list->tableView()->cellForRowAtIndexPath({0, 0}));
    auto second = pf::cast<JVCell_Album>(list->tableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->scrollViewAlbum()->contentSize(), pf::Size(870, 145));
    EXPECT_EQ(second->scrollViewAlbum()->contentSize(), pf::Size(0, 145));
    EXPECT_EQ(first->labelHotness()->text(), "5");
    EXPECT_EQ(first->labelCount()->text(), "3");
    EXPECT_FLOAT_EQ(first->labelCount()->frame().maxX(), 310);
    pftest::runUntilIdle();  // the thumbnails arrive
    ui().advance(0.3);       // and fade in
    ui().writePNG(screenPNG("JVTable_Album", "list"));

    // A refill drops the strip of the album shown before.
    first->addImgItems(album(1)->imageItems());
    EXPECT_EQ(first->scrollViewAlbum()->subviews().size(), 2u);

    // The second thumbnail opens the viewer at the second picture.
    list->tableView()->reloadData();
    ui().layout();
    first = pf::cast<JVCell_Album>(list->tableView()->cellForRowAtIndexPath({0, 0}));
    // The button tagged 1 is the second thumbnail; tapping it pushes the viewer at start page 1.
    pf::Ref<pf::Button> thumb;
    for (const auto& v : first->scrollViewAlbum()->subviews())
        if (auto b = pf::cast<pf::Button>(v); b && b->tag() == 1) thumb = b;
    ASSERT_TRUE(thumb);
    first->thumbClick(thumb);
    ui().advance(0.5);
    auto viewer = pf::cast<JVAlbumViewController>(navigation().topViewController());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->startPageIndex(), 1);
    navigation().popViewControllerAnimated(false);

    // A tap elsewhere on the row opens it at the first picture.
    list->didSelectRowAtIndexPath(*list->tableView(), {0, 0});
    ui().advance(0.5);
    viewer = pf::cast<JVAlbumViewController>(navigation().topViewController());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->startPageIndex(), 0);
    EXPECT_EQ(viewer->info()->infoId(), "1");
}

// A photo of 4000 x 3000 in a 280 x 145 thumbnail is held at the thumbnail's pixels at scale 2:
// the smallest picture that fills their 560 x 290 (the view shows its middle), 560 x 420, not the
// photo's own 48 MB.
TEST_F(AlbumTest, ListThumbnailsOfLargePhotosAreHeldAtTheThumbnailsSize) {
    const std::string photo = pf::Image::filled({4000, 3000}, 1, 120, 90, 60)->jpegData(0.5f)->toString();
    for (int i = 0; i < 3; ++i)
        server().respond("/p/" + std::to_string(i) + ".png", {.body = photo, .contentType = "image/jpeg"});
    auto list = JVTable_Album::create<JVTable_Album>(pf::Rect(0, 0, 0, 0));
    list->setDataSource({pf::Value(pf::Ref<pf::Object>(album(3, "1")))});
    navigation().viewControllers().front()->view()->addSubview(list->tableView());
    ui().layout();
    auto row = pf::cast<JVCell_Album>(list->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(row);
    pftest::runUntilIdle();
    int held = 0;
    for (const auto& v : row->scrollViewAlbum()->subviews()) {
        auto thumb = pf::cast<pf::ImageView>(v);
        // Only the 280 × 145 thumbnail views count; other subviews of the strip are skipped.
        if (!thumb || thumb->frame().size != pf::Size(280, 145)) continue;
        ASSERT_TRUE(thumb->image());
        // 560 wide keeps the 4:3 photo at 560 / 4000 × 3000 = 420 high, which covers the 290
        // needed.
        EXPECT_EQ(thumb->image()->pixelWidth(), 560) << thumb->tag();
        EXPECT_EQ(thumb->image()->pixelHeight(), 420) << thumb->tag();
        ++held;
    }
    EXPECT_EQ(held, 3);
}

// The share button hands the board the album as an info: its title for the share title and the
// mail, its page on the web site, its text, its author and the current picture, sized for sharing:
// with the "qr" code below it for the compose screen's preview and the mail, plain for the
// messengers. The board gets the picture also while the page itself is still loading.
TEST_F(AlbumTest, ShareHandsTheBoardTheWholeAlbum) {
    // Registered once per process under the share board's class name, so the share button builds a
    // RecordingBoard in its place.
    if (!pf::ClassRegistry::isRegistered("JVShareListView"))
        pf::ClassRegistry::registerClass("JVShareListView", std::nullopt, typeid(RecordingBoard),
                                         [] { return pf::make<RecordingBoard>(); });
    const auto webHost = pftest::pointServiceAt("WebURL", "https://web.example");
    auto info = album(2, "77");
    auto author = pf::make<JVUser>();
    author->setUserId("10007");
    author->setNickname("星港资讯官");
    info->setUser(author);
    auto viewer = open(info);  // its pictures still on their way
    // The first pass runs while the current picture has no image yet, the second after all have
    // loaded; each must show the board once with the same parameters.
    for (bool pageLoaded : {false, true}) {
        SCOPED_TRACE(pageLoaded ? "after the page loaded" : "before the page loaded");
        if (pageLoaded) ASSERT_TRUE(picturesLoaded(viewer));
        else ASSERT_FALSE(viewer->getImageViewAtIndex(viewer->currentPageIndex())->image());
        RecordingBoard::shows = 0;
        viewer->bottomButtonWithTag(JVAlbumViewController::kShare);
        ASSERT_EQ(RecordingBoard::shows, 1);
        const pf::Value p(RecordingBoard::last);
        EXPECT_EQ(p["newsId"].stringValue(), "77");
        EXPECT_EQ(p["shareTitle"].stringValue(), "推荐：新卡包原画");
        EXPECT_EQ(p["newsName"].stringValue(), "新卡包原画");
        // The page URL is the web base set above, then the information path and the album id.
        EXPECT_EQ(p["newsFullUrl"].stringValue(), "https://web.example/information/k5community/77");
        EXPECT_EQ(p["shareContent"].stringValue(), "十张原画，一起来看看。");
        EXPECT_EQ(p["shareType"].intValue(), 1);
        EXPECT_EQ(p["sourceId"].stringValue(), "10007");
        EXPECT_EQ(p["sourceName"].stringValue(), "星港资讯官");
        // value_or makes a missing share URL compare as "none".
        EXPECT_EQ(p["imageUrl"].stringValue(), viewer->imageUrlToShare().value_or("none"));
        auto withCode = p["aImageView"].as<pf::ImageView>();
        auto plain = p["oImageView"].as<pf::ImageView>();
        ASSERT_TRUE(withCode && plain);
        // The board's image views fill in once the run loop is idle and the fade time has passed.
        runUntilIdle();
        fastForwardBy(0.2);
        ASSERT_TRUE(withCode->image() && plain->image());
        // The plain image keeps the picture's 300 × 200; the one with the code is 320 wide and
        // taller than the picture scaled to 320 wide (213.3) by more than 10, the room for the
        // code below.
        EXPECT_EQ(plain->image()->size(), (pf::Size{300, 200}));
        EXPECT_FLOAT_EQ(withCode->image()->size().width, 320);
        EXPECT_GT(withCode->image()->size().height, 320.0f * 200 / 300 + 10) << "the code stands below the picture";
    }
}

}  // namespace
