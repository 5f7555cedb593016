// The detail screen's actions on its content, against the in-process portal: votes and PK,
// live reminders, game buttons, galleries and specials, the resource choice, section-0 rows by
// kind of info, the gallery row kept across list changes, and picture-view statistics.
#include "InfoScreenFixture.h"
#include "detail/blocks/JVMediaInfoBlockCells.h"
#include "support/base/ServiceAddress.h"
#include "support/zvkits/ConsoleSink.h"

using detailtest::InfoScreenTest;
using detailtest::Posts;

// Against info 8024, two quick vote taps send one request. The choice is stored once for the user,
// and the comment the vote made is counted and announced.
TEST_F(InfoScreenTest, VotesReachThePortalOneAtATime) {
    Posts posts;
    auto screen = open("8024");
    ASSERT_TRUE(screen->info());
    // user, vote, PK, bets (no head for this info without picture... it has a title)
    const int32_t voteRow = screen->contentRows()->hasHead() ? 2 : 1;
    // The cell is taken from the table so the call carries a real row's cell, as a tap would.
    auto cell = pf::cast<JVInfoBlockCell>(screen->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, voteRow)));
    ASSERT_TRUE(cell);
    const int32_t comments = screen->info()->commentCount();
    screen->contentRows()->voteItemDidClickAtIndex(1, *cell);
    // This second tap comes before the loop runs, while the first vote is still open, so only one
    // join request is counted below.
    screen->contentRows()->voteItemDidClickAtIndex(0, *cell);  // refused while the first runs
    runUntilIdle();
    fastForwardBy(2);
    // Exactly one join call and one stored choice. Index 1 is the second item, v8024b, chosen by
    // user 10001.
    EXPECT_EQ(requestsTo("/info/join.json"), 1u);
    EXPECT_EQ(countOf("SELECT COUNT(*) AS n FROM vote_choices WHERE res_id=? AND item_id=? AND user_id=?",
                      {"v8024", "v8024b", "10001"}),
              1);
    // The portal's answer here includes a comment, so the count rises by one. The next test shows
    // that an answer without a comment leaves the count unchanged.
    EXPECT_EQ(screen->info()->commentCount(), comments + 1);
    // The comment the vote made is announced with the info's id, then the vote.
    ASSERT_EQ(posts.names(), (std::vector<std::string>{SendInfosManager::kMyCommentChange, kNotificationVoteChange}));
    EXPECT_EQ(posts.posts[0].second[kKeyOfOriginalInfoId].stringValue(), "8024");
    EXPECT_EQ(posts.posts[1].second[kKeyOfOriginalInfoId].stringValue(), "8024");
    // The bets block has no cell in this program (betting is not linked): it takes no room, and
    // the PK row above it closes the section with the padding.
    const auto& blocks = *screen->info()->blocks();
    ASSERT_EQ(blocks.size(), 3u);
    // With three blocks, the bets block is row voteRow + 2 and is 0 high. The PK row, voteRow + 1,
    // takes its block height plus the closing 5. For example, with no head: vote at row 1, PK at
    // row 2, bets at row 3.
    EXPECT_EQ(height(screen, 0, voteRow + 2), 0);
    EXPECT_EQ(height(screen, 0, voteRow + 1), JVInfoBlockCellFactory::cellHeightWithBlock(blocks[1]) + 5);
    writeScreenshot("JVInfoViewController-voted");
}

// A vote counts a comment only when the server made one; a failed vote names its resource in
// its warning. The portal's fault plan answers in place of the call.
TEST_F(InfoScreenTest, AVoteCountsOnlyTheCommentItMade) {
    // warnings is shared with the console sink's callback, so every read or write of it takes
    // lock.
    std::mutex lock;
    std::vector<std::string> warnings;
    // Keeps only the log lines that contain the vote-failure warning text.
    const pftest::ConsoleSink console(pftest::everyLogLine, [&](std::string_view line) {
        std::lock_guard guard(lock);
        if (line.find("正文界面投票失败") != std::string_view::npos) warnings.emplace_back(line);
    });
    auto screen = open("8024");
    ASSERT_TRUE(screen->info());
    const int32_t voteRow = screen->contentRows()->hasHead() ? 2 : 1;
    // The vote block is the info's first block. It is kept so both cases can check its totals
    // after the vote.
    auto block = pf::cast<VoteInfoBlock>(screen->info()->blocks()->front());
    ASSERT_TRUE(block);
    const int32_t comments = screen->info()->commentCount();
    // A canned success answer: a total of 13 with the second item selected, and no comment in it.
    const auto answer = pf::Json::parse(std::string_view(
        R"({"res":{"resId":"v8024","count":13,"endTime":2000000000,"itemList":[{"itemId":"v8024a","count":6},)"
        R"({"itemId":"v8024b","count":5,"selected":true},{"itemId":"v8024c","count":2}]}})"));
    ASSERT_TRUE(answer);
    // The first case answers code 0 with the canned data: only the vote notification is posted,
    // and there is no warning. The second answers code 999 with no data: nothing is posted and one
    // warning is logged.
    const struct {
        const char* what;
        int code;
        pf::Value data;
        std::vector<std::string> posted;
        bool warned;
    } cases[] = {
        {"an answer without a comment", 0, *answer, {kNotificationVoteChange}, false},
        {"a failure", 999, {}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Posts posts;
        {
            std::lock_guard guard(lock);
            warnings.clear();
        }
        portal::Fault f;
        f.path = "/info/join.json";
        f.resCode = c.code;
        f.data = c.data;
        // Added before the tap, so the join request that the tap starts meets the fault's answer.
        portal().get().addFault(f);
        // The cell is fetched again in each round rather than kept from the previous one.
        auto cell =
            pf::cast<JVInfoBlockCell>(screen->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, voteRow)));
        ASSERT_TRUE(cell);
        screen->contentRows()->voteItemDidClickAtIndex(1, *cell);
        runUntilIdle();
        fastForwardBy(2);
        // Both cases leave the comment count as it was: the success answer carries no comment, and
        // the failure changes nothing.
        EXPECT_EQ(screen->info()->commentCount(), comments);
        // After the first round the block holds 13 with item 1 selected. The failure round leaves
        // those values unchanged, so the same checks hold in both rounds.
        EXPECT_EQ(block->count(), 13);
        EXPECT_TRUE(block->voteItems()->at(1)->selected());
        EXPECT_EQ(posts.names(), c.posted);
        // Held to the end of the round, so the sink cannot add warnings while they are checked.
        std::lock_guard guard(lock);
        ASSERT_EQ(warnings.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            // The warning names both ids, as "infoId:8024, resId:v8024, error:" followed by the
            // error.
            EXPECT_NE(warnings[0].find("infoId:8024, resId:v8024, error:"), std::string::npos) << warnings[0];
        }
    }
}

// Info 8004 is a discussion. Its original's vote is stored under the original's resource id vote1,
// and the discussion's own comment count stays 0.
TEST_F(InfoScreenTest, ADiscussionVotesWithTheOriginalsId) {
    auto screen = open("8004");
    screen->contentRows()->voteItemDidClickAtIndexInOriginalInfo(0);
    runUntilIdle();
    fastForwardBy(2);
    EXPECT_EQ(countOf("SELECT COUNT(*) AS n FROM vote_choices WHERE res_id=? AND user_id=?", {"vote1", "10001"}), 1);
    EXPECT_EQ(screen->info()->commentCount(), 0);
}

// Turning the first reminder on stores it, marks the info subscribed and shows an explaining
// alert. After it is turned off and on again, no alert appears.
TEST_F(InfoScreenTest, TheFirstReminderExplainsItselfOncePerUser) {
    auto screen = open("8021");
    // The same row rule as the votes: the live block comes after the user row and the optional
    // head row.
    const int32_t liveRow = screen->contentRows()->hasHead() ? 2 : 1;
    auto cell = pf::cast<JVInfoBlockCell>(screen->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, liveRow)));
    ASSERT_TRUE(cell);
    writeScreenshot("JVInfoViewController-live");
    screen->contentRows()->setLiveAlarm(true, *cell);
    runUntilIdle();
    settle();
    EXPECT_EQ(countOf("SELECT COUNT(*) AS n FROM live_reminders WHERE info_id=? AND user_id=?", {"8021", "10001"}), 1);
    EXPECT_TRUE(screen->info()->isSubscribed());
    auto alert = pftest::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提醒设置成功，你将在直播开始前5分钟收到提醒");
    // Confirming closes this alert, so the check for no visible alert at the end cannot see it.
    ASSERT_TRUE(pftest::pressAlertButton(ui(), "确定"));
    settle();
    // The cell is fetched again before each call rather than reused from the previous step.
    cell = pf::cast<JVInfoBlockCell>(screen->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, liveRow)));
    screen->contentRows()->setLiveAlarm(false, *cell);
    runUntilIdle();
    settle();
    EXPECT_FALSE(screen->info()->isSubscribed());
    cell = pf::cast<JVInfoBlockCell>(screen->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, liveRow)));
    screen->contentRows()->setLiveAlarm(true, *cell);
    runUntilIdle();
    settle();
    // The third call is the same user's second switch-on, and it shows no alert.
    EXPECT_FALSE(pftest::visibleAlert());
    fastForwardBy(2);
}

// The video row shows its cover filling a 290 x 190 frame: a cover of another shape is cut
// at its sides or its top and bottom, and with it whatever the cover wrote there.
TEST_F(InfoScreenTest, TheVideoRowShowsItsWholeCover) {
    auto screen = open("5002");
    ASSERT_TRUE(screen->info());
    pf::Ref<JVVideoInfoBlockCell> row;
    // Searches section 0 for the first video cell, because its row index depends on the head and
    // the blocks before it.
    for (int32_t i = 0; i < rows(screen, 0) && !row; ++i)
        row = pf::cast<JVVideoInfoBlockCell>(screen->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, i)));
    ASSERT_TRUE(row);
    runUntilIdle();  // the cover arrives
    // The cover is the first of the image view's three subviews.
    ASSERT_EQ(row->imgView()->subviews().size(), 3u);
    auto cover = pf::cast<pf::ImageView>(row->imgView()->subviews()[0]);
    ASSERT_TRUE(cover && cover->image());
    const pf::Size frame = cover->frame().size, picture = cover->image()->size();
    EXPECT_EQ(frame, pf::Size(290, 190));
    // shown is the fraction of the picture left visible when it fills the frame: the smaller of
    // the two aspect quotients. A 580x380 cover gives about 1.0 and 1.0, so shown ≈ 1. A 400x400
    // cover gives 0.655 and 1.53, so shown is 0.655 and the check fails.
    const float shown = std::min(picture.width / picture.height * frame.height / frame.width,
                                 picture.height / picture.width * frame.width / frame.height);
    EXPECT_GT(shown, 0.98f) << picture.width << " x " << picture.height;
    writeScreenshot("JVInfoViewController-video");
}

// openGame on five game blocks. An installed game opens its scheme only when that scheme is in
// AllowedGameSchemes. A game that is not installed opens its download address only when it is a
// web page. Every other case returns nullopt.
TEST(GameButtons, OnlyAllowedSchemesAndWebStorePagesOpen) {
    std::vector<std::string> opened;
    // Records each address the application would open instead of opening it, and reports success.
    pf::Application::sharedApplication().setURLOpener([&](const pf::Url& u) {
        opened.push_back(u.absoluteString());
        return true;
    });
    pf::Application::sharedApplication().registerURLScheme("k5cards", [&](const pf::Url& u) {
        opened.push_back(u.absoluteString());
        return true;
    });
    // Two allowed schemes. othergame is not among them, so its case returns nothing. schemes is
    // kept until the test ends.
    const auto schemes = pftest::setConfiguration("AllowedGameSchemes", std::string("k5cards,starport"));
    const struct {
        bool installed;
        const char* scheme;
        const char* download;
        std::optional<std::string> result;
    } cases[] = {
        {true, "k5cards", "https://store.example/app", std::string("k5cards://")},
        {true, "othergame", "https://store.example/app", std::nullopt},
        {false, "", "https://store.example/app", std::string("https://store.example/app")},
        {false, "", "javascript:alert(1)", std::nullopt},
        {false, "", "file:///etc/passwd", std::nullopt},
    };
    for (const auto& c : cases) {
        GameInfoBlock game;
        game.setIsInstalled(c.installed);
        game.setScheme(c.scheme);
        game.setDownloadUrl(c.download);
        EXPECT_EQ(JVInfoMediaActions::openGame(game), c.result) << c.scheme << " " << c.download;
    }
    // Only the two accepted cases open anything, and in case order.
    EXPECT_EQ(opened, (std::vector<std::string>{"k5cards://", "https://store.example/app"}));
    // The opener captures opened by reference, so it is cleared before opened goes out of scope.
    pf::Application::sharedApplication().setURLOpener({});
}

TEST_F(InfoScreenTest, GalleryInfosShowTheirCarouselAndSpecialsTheirFirstBlock) {
    auto gallery = open("8023");
    ASSERT_TRUE(gallery->info());
    // Two rows, the user row and the gallery row, with no head row between them.
    EXPECT_EQ(rows(gallery, 0), 2);
    EXPECT_FALSE(gallery->contentRows()->hasHead());
    auto row = pf::cast<JVInfoGalleryCell>(gallery->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, 1)));
    ASSERT_TRUE(row);
    // Opened without a picture, it starts at the first one.
    EXPECT_EQ(row->flowCover()->currentItemIndex(), 0);
    EXPECT_EQ(row->indexLabel()->text(), "1/4");
    EXPECT_FLOAT_EQ(height(gallery, 0, 1), JVInfoGalleryCell::heightWithInfo(gallery->info()));
    runUntilIdle();  // the pictures arrive
    writeScreenshot("JVInfoViewController-gallery");
    // A tap on the picture in the middle opens the full-screen gallery there.
    ASSERT_TRUE(ui().tap(row->flowCover()->itemViewAtIndex(0)));
    ASSERT_EQ(router->classes(), (std::vector<std::string>{"ZVGalleryViewController"}));
    EXPECT_EQ(pf::Value(router->opened[0].parameters)["currentIndex"].intValue(), 0);
    EXPECT_EQ(gallery->media()->currentGallery().size(), 4u);
    leaveScreens(false);

    // Opened at a picture (its address in other letter case), it starts there.
    auto url = pf::cast<GalleryInfoBlock>(gallery->info()->blocks()->front())->imageItems()->at(2)->url();
    for (auto& ch : url) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    auto atPicture = pf::make<JVInfoViewController>();
    atPicture->applyRouteParameters(pf::Dictionary{{"infoId", "8023"}, {"imageUrl", url}});
    show(atPicture);
    runUntilIdle();
    ui().layout();
    row = pf::cast<JVInfoGalleryCell>(atPicture->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, 1)));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->flowCover()->currentItemIndex(), 2);
    EXPECT_EQ(row->indexLabel()->text(), "3/4");
    leaveScreens(false);

    auto special = open("8022");
    EXPECT_EQ(rows(special, 0), 2);
    auto topic = pf::cast<JVSpecialInfoBlockCell>(special->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, 1)));
    ASSERT_TRUE(topic);
    ASSERT_EQ(topic->itemButtons().size(), 3u);
    writeScreenshot("JVInfoViewController-special");
    ASSERT_TRUE(ui().tap(topic->itemButtons()[0]));
    // opened still holds the gallery viewer from the first part, so the special's tap is entry 1:
    // an info screen for 8001.
    ASSERT_EQ(router->opened.size(), 2u);
    EXPECT_EQ(router->opened[1].className, "JVInfoViewController");
    EXPECT_EQ(pf::Value(router->opened[1].parameters)["infoId"].stringValue(), "8001");
}

TEST_F(InfoScreenTest, AResourceRowTakesOneChoiceAtATime) {
    auto screen = open("8025");
    ASSERT_TRUE(screen->info());
    ASSERT_TRUE(screen->contentRows()->hasResource());
    // user, head, three blocks, resource
    ASSERT_EQ(rows(screen, 0), 6);
    EXPECT_FLOAT_EQ(height(screen, 0, 5), JVInfoResourceCell::heightWithResource(screen->info()->resource()));
    // Scrolls row 5 into view so the table has a cell there to tap.
    screen->infoTableView()->scrollToRowAtIndexPath(pf::IndexPath(0, 5), pf::TableView::ScrollPosition::Bottom, false);
    ui().layout();
    auto row = pf::cast<JVInfoResourceCell>(screen->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, 5)));
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->button2()->isHidden());
    writeScreenshot("JVInfoViewController-resource");
    ASSERT_TRUE(ui().tap(row->button2()));
    // Index 0 arrives while the first choice is still running: chooseResourceRunning stays true,
    // and only one join request is counted.
    screen->contentRows()->resourceDidClickAtIndex(0, *row);  // refused while the first runs
    EXPECT_TRUE(screen->votes()->chooseResourceRunning());
    runUntilIdle();
    EXPECT_FALSE(screen->votes()->chooseResourceRunning());
    EXPECT_EQ(requestsTo("/info/join.json"), 1u);
    EXPECT_EQ(countOf("SELECT COUNT(*) AS n FROM vote_choices WHERE res_id=? AND item_id=? AND user_id=?",
                      {"r8025", "r8025b", "10001"}),
              1);
    // Item 1 (r8025b) is now selected, with a count of 1.
    EXPECT_TRUE(screen->info()->resource()->resourceItems()->at(1)->selected());
    EXPECT_EQ(screen->info()->resource()->resourceItems()->at(1)->count(), 1);
    fastForwardBy(1);
    ui().layout();
    row = pf::cast<JVInfoResourceCell>(screen->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, 5)));
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->selectedView()->isHidden());
    // The chosen line is the item's title, a space, then the resource's title.
    EXPECT_EQ(row->selectedLabel()->text(), "控制 卡组攻略");
    writeScreenshot("JVInfoViewController-resourceChosen");

    // Opened again, the portal remembers the choice; a second choice is refused there and
    // shows the failure without changing the row.
    leaveScreens(false);
    screen = open("8025");
    EXPECT_TRUE(screen->info()->resource()->resourceItems()->at(1)->selected());
    screen->infoTableView()->scrollToRowAtIndexPath(pf::IndexPath(0, 5), pf::TableView::ScrollPosition::Bottom, false);
    ui().layout();
    row = pf::cast<JVInfoResourceCell>(screen->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, 5)));
    ASSERT_TRUE(row);
    // On the reopened screen, choosing another item is refused by the portal. The HUD shows the
    // failure and item 0 stays unselected.
    screen->contentRows()->resourceDidClickAtIndex(0, *row);
    runUntilIdle();
    auto hud = ZVSimpleHUD::currentHUD();
    ASSERT_TRUE(hud);
    // Details and label are joined, so the check passes whichever of the two carries the message.
    EXPECT_EQ(hud->detailsLabelText() + hud->labelText(), "选择资料库失败");
    EXPECT_FALSE(screen->info()->resource()->resourceItems()->at(0)->selected());
    fastForwardBy(2);
}

// Gallery info 8026 with a resource has three rows. The gallery row's background is not resizable
// because the resource row closes the section.
TEST_F(InfoScreenTest, AGalleryWithAResourceEndsWithTheResourceRow) {
    auto screen = open("8026");
    ASSERT_TRUE(screen->info());
    ASSERT_EQ(rows(screen, 0), 3);
    auto gallery = pf::cast<JVInfoGalleryCell>(screen->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, 1)));
    ASSERT_TRUE(gallery);
    EXPECT_FALSE(gallery->backgroundImageView()->image()->isResizable());
    EXPECT_FLOAT_EQ(height(screen, 0, 2), JVInfoResourceCell::heightWithResource(screen->info()->resource()));
    screen->infoTableView()->scrollToRowAtIndexPath(pf::IndexPath(0, 2), pf::TableView::ScrollPosition::Bottom, false);
    ui().layout();
    EXPECT_TRUE(pf::cast<JVInfoResourceCell>(screen->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, 2))));
    runUntilIdle();
    writeScreenshot("JVInfoViewController-galleryResource");
}

// A guest's choice sends no join request and opens the login screen instead.
TEST_F(InfoScreenTest, AGuestChoosingAResourceGetsTheLogin) {
    ASSERT_TRUE(pftest::signInAsGuest());
    auto screen = open("8025");
    screen->infoTableView()->scrollToRowAtIndexPath(pf::IndexPath(0, 5), pf::TableView::ScrollPosition::Bottom, false);
    ui().layout();
    auto row = pf::cast<JVInfoResourceCell>(screen->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, 5)));
    ASSERT_TRUE(row);
    screen->contentRows()->resourceDidClickAtIndex(1, *row);
    runUntilIdle();
    EXPECT_EQ(requestsTo("/info/join.json"), 0u);
    EXPECT_EQ(router->classes(), (std::vector<std::string>{"JVLoginViewController"}));
}

TEST_F(InfoScreenTest, SectionZeroRowsByKindOfInfo) {
    auto screen = open("8025");
    ASSERT_TRUE(screen->info());
    // user, head, three blocks, resource: the last block row is not the section's last row but
    // still gets the extra 5 points.
    EXPECT_EQ(rows(screen, 0), 6);
    // Row 4 holds the last block even though the resource row follows it, and it still gets the
    // extra 5 points and an inner row's background.
    EXPECT_FLOAT_EQ(height(screen, 0, 4),
                    JVInfoBlockCellFactory::cellHeightWithBlock(screen->info()->blocks()->back()) + 5);
    auto lastBlock =
        pf::cast<JVInfoBlockCell>(screen->cellForRowAtIndexPath(*screen->infoTableView(), pf::IndexPath(0, 4)));
    ASSERT_TRUE(lastBlock && lastBlock->backgroundView() && !lastBlock->backgroundView()->subviews().empty());
    auto bg = pf::cast<pf::ImageView>(lastBlock->backgroundView()->subviews().front());
    ASSERT_TRUE(bg && bg->image());
    EXPECT_FALSE(bg->image()->isResizable());  // an inner row's background

    // Infos handed to the screen as the detail request would: rows by kind.
    auto feed = [&](const std::string& json, bool resource) {
        auto info = Info::infoWithDictionary(*pf::Json::parse(std::string_view(json)));
        if (resource)
            info->setResource(Resource::resourceWithDictionary(*pf::Json::parse(
                R"({"resId":"r","title":"资料","desc":"说明","itemList":[{"itemId":"a","title":"甲"}]})")));
        screen->onRequestInfoResult(ZVTaskResult::successResultWithData(pf::Value(pf::Ref<pf::Object>(info))), {});
        return rows(screen, 0);
    };
    // The gallery's picture is the portal's.
    const std::string gallery = R"({"infoType":26,"bList":[{"resType":26,"gallery":[{"url":")" + portal()->origin() +
                                R"(/static/pictures/g1.png"}]}]})";
    // A discussion gets 2 rows even with a resource. A gallery gets 3 with a resource and 2
    // without. The special gets 3 with a resource. The titled type-20 info with one block gets 3.
    const struct {
        std::string json;
        bool resource;
        int32_t rows;
    } cases[] = {
        {R"({"infoType":10,"digest":"讨论"})", true, 2},
        {gallery, true, 3},
        {gallery, false, 2},
        {R"({"infoType":27,"bList":[{"resType":27,"special":{"title":"专题"}}]})", true, 3},
        {R"({"infoType":20,"title":"标题","bList":[{"resType":20,"text":"a"}]})", false, 3},
    };
    for (const auto& c : cases) EXPECT_EQ(feed(c.json, c.resource), c.rows) << c.json;

    // A special's row gets the closing 5 points only when its block is the info's last.
    const struct {
        const char* json;
        float extra;
    } specials[] = {
        {R"({"infoType":27,"bList":[{"resType":27,"special":{"title":"专题"}}]})", 5},
        {R"({"infoType":27,"bList":[{"resType":27,"special":{"title":"专题"}},{"resType":20,"text":"后记"}]})", 0},
    };
    // A special alone gets its block height plus 5. A special followed by a text block gets no
    // extra.
    for (const auto& c : specials) {
        feed(c.json, false);
        // feed has replaced the screen's info, so this reads the new info's first block.
        const auto& first = screen->info()->blocks()->front();
        EXPECT_FLOAT_EQ(height(screen, 0, 1), JVInfoBlockCellFactory::cellHeightWithBlock(first) + c.extra) << c.json;
    }
    leaveScreens(false);

    // Opened from the album viewer, section 0 takes no height.
    auto album = pf::make<JVInfoViewController>();
    // usedInAlbum: all six rows exist, but each is 0 high, while section 1's first row stays 51.
    album->applyRouteParameters(pf::Dictionary{{"infoId", "8025"}, {"usedInAlbum", true}});
    show(album);
    runUntilIdle();
    ASSERT_EQ(rows(album, 0), 6);
    for (int32_t row = 0; row < 6; ++row) EXPECT_EQ(height(album, 0, row), 0) << row;
    EXPECT_EQ(height(album, 1, 0), 51);
}

// Whatever changes below the content (a tab switch, a page of comments, a notification, a
// delete) reloads the lists' section only: the gallery row above keeps its cell and the picture
// the user turned to.
TEST_F(InfoScreenTest, ListChangesKeepTheGalleryRowsPicture) {
    auto screen = open("8023");
    ASSERT_TRUE(screen->info());
    auto row = pf::cast<JVInfoGalleryCell>(screen->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, 1)));
    ASSERT_TRUE(row);
    // Turned to index 2, so a row rebuilt by a reload would fail the checks that it is still at 2
    // and reads "3/4".
    row->flowCover()->setCurrentItemIndex(2);
    auto comment = pf::make<Comment>();
    comment->setCommentId("9901");
    comment->setText("图集真好看");
    // A one-comment page, used by the page-of-comments case.
    pf::Array page{pf::Value(pf::Ref<pf::Object>(comment))};
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"the reposts tab", [&] { screen->lists()->repostListButtonPressed(); }},
        {"back to the comments", [&] { screen->lists()->commentListButtonPressed(); }},
        {"a page of comments",
         [&] { screen->lists()->onRequestCommentsResult(ZVTaskResult::successResultWithData(pf::Value(page)), {}); }},
        {"a comment notification",
         [&] {
             pf::NotificationCenter::defaultCenter().post(SendInfosManager::kMyCommentChange, {},
                                                          {{kKeyOfStatus, 1},
                                                           {kKeyOfComment, pf::Value(pf::Ref<pf::Object>(comment))},
                                                           {kKeyOfOriginalInfoId, "8023"}});
         }},
        {"a delete", [&] { screen->lists()->onDeleteCommentResult(ZVTaskResult::successResultWithData({}), {}); }},
    };
    // After each change the loop is run and the clock advanced. Row 1 must then be the very same
    // cell object, still at index 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        runUntilIdle();
        ui().advance(0.5);
        ui().layout();
        auto now = pf::cast<JVInfoGalleryCell>(screen->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, 1)));
        EXPECT_EQ(now, row);
        EXPECT_EQ(row->flowCover()->currentItemIndex(), 2);
        EXPECT_EQ(row->indexLabel()->text(), "3/4");
    }
    fastForwardBy(2);
    writeScreenshot("JVInfoViewController-galleryKept");
}

// A tap on a picture block's picture or on the head picture records the picture view: the
// block's resource id and the original address, or none and the head's address. A picture tap
// reported by a cell that is not a picture block's opens nothing and records nothing.
TEST_F(InfoScreenTest, PictureTapsRecordTheirView) {
    std::mutex lock;
    std::vector<std::string> stats;
    const pftest::ConsoleSink console(pftest::everyLogLine, [&](std::string_view line) {
        std::lock_guard guard(lock);
        if (auto at = line.find("[Stat] PictureView"); at != std::string_view::npos)
            stats.emplace_back(line.substr(at, line.find("\r\n", at) - at));
    });
    auto screen = open("8001");
    ASSERT_TRUE(screen->contentRows()->hasHead());
    const auto& blocks = *screen->info()->blocks();
    // blocks[2] is a picture block. After the user and head rows it sits at row 4, and row 5 holds
    // the next block.
    ASSERT_TRUE(pf::cast<ImageInfoBlock>(blocks[2]));
    screen->infoTableView()->scrollToRowAtIndexPath(pf::IndexPath(0, 4), pf::TableView::ScrollPosition::Top, false);
    ui().layout();
    auto picture = pf::cast<JVInfoBlockCell>(screen->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, 4)));
    auto text = pf::cast<JVInfoBlockCell>(screen->infoTableView()->cellForRowAtIndexPath(pf::IndexPath(0, 5)));
    ASSERT_TRUE(picture && text);
    // Addresses of the portal's own pictures: the viewer downloads its preview.
    const std::string original = pf::cast<ImageInfoBlock>(blocks[2])->imageUrl();
    const std::string head = screen->info()->head()->fullImageUrl();
    const struct {
        const char* what;
        std::function<void()> tap;
        std::string stat;  // empty: none
    } cases[] = {
        {"a picture block",
         [&] { screen->contentRows()->imageDidClickWithPreviewImageUrl(original, original, *picture, {}); },
         "[Stat] PictureView: 10007 - 星港资讯; b8001-2 - " + original},
        {"a text block's cell",
         [&] { screen->contentRows()->imageDidClickWithPreviewImageUrl(original, original, *text, {}); }, ""},
        {"the head picture", [&] { screen->contentRows()->headImageDidClickWithUrl(head); },
         "[Stat] PictureView: 10007 - 星港资讯; 0 - " + head},
    };
    auto closeViewers = [&] {
        // Iterates a copy of each window's subviews, so hiding a viewer cannot disturb the loop's
        // own list.
        for (const auto& window : pf::Window::windows())
            for (const auto& v : std::vector<pf::Ref<pf::View>>(window->subviews()))
                if (auto viewer = pf::cast<JVFullscreenImageViewer>(v)) viewer->hide();
        fastForwardBy(1);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard guard(lock);
            stats.clear();
        }
        c.tap();
        runUntilIdle();
        std::lock_guard guard(lock);
        if (c.stat.empty()) {
            EXPECT_TRUE(stats.empty());
        } else {
            ASSERT_EQ(stats.size(), 1u);
            // Compared by prefix, because the stat line continues. It must also contain "; 1 -
            // 8001;".
            EXPECT_EQ(stats[0].substr(0, c.stat.size()), c.stat);
            EXPECT_NE(stats[0].find("; 1 - 8001;"), std::string::npos) << stats[0];
        }
        closeViewers();
    }
}
