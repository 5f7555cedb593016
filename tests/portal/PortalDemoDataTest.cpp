// The demo data tells the truth about itself: a tool's picture carries the name the home gives
// the tool, clear of the grid's update badge, a package tool's size is that of the package it
// links, a user's unread letter count is the letters waiting for them, and the accounts the
// README offers sign in with the passwords it gives. The video lists show varied heats in the
// order they are sorted by; their stills leave their middle to the player's play mark, their
// tabs' icons carry no name, and the finals' cover fits the detail's video frame.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "PortalTestClient.h"
#include "pf/graphics/Image.h"
#include "portal/ToolPicture.h"
#include "portal/VideoToolPictures.h"
#include "support/portal/RunningPortal.h"

namespace pftest {
namespace {

class PortalDemoData : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client.fetchDeviceKey());
        ASSERT_EQ(client.login("type=5").resCode(), 0);
    }
    // Each tool of the home with the picture the portal serves for it and the art it is drawn from.
    struct ToolPictures {
        std::string name, file;
        pf::Ref<pf::Image> served, art;
    };
    std::vector<ToolPictures> homeToolPictures() {
        std::vector<ToolPictures> found;
        auto home = client.api("/gameAssistant/index.json");
        EXPECT_EQ(home.resCode(), 0) << home.body;
        if (home.resCode() != 0) return found;
        for (const auto& tool : *home.data()["toolList"].asArray()) {
            const std::string name = tool["name"].stringValue(), url = tool["gameAssistantImageUrl"].stringValue();
            EXPECT_FALSE(url.empty()) << name;
            EXPECT_EQ(tool["imageUrl"].stringValue(), url) << name;
            auto served = client.getRaw(url.substr(portal->origin().size()));
            EXPECT_EQ(served.status, 200) << name;
            const std::string file = url.substr(url.rfind('/') + 1);
            found.push_back({name, file, pf::Image::fromData(pf::Data::fromString(served.body)),
                             pf::Image::fromFile(std::string(PF_SOURCE_DIR) + "/portal/tools/art/" + file, 1)});
        }
        return found;
    }

    // The picture at a URL the portal gave, as it serves it.
    pf::Ref<pf::Image> served(const std::string& url) {
        EXPECT_EQ(url.rfind(portal->origin(), 0), 0u) << url;
        auto reply = client.getRaw(url.substr(portal->origin().size()));
        EXPECT_EQ(reply.status, 200) << url;
        return pf::Image::fromData(pf::Data::fromString(reply.body));
    }
    // Every page of a video column's list in one sort order ("1" by time, "2" by heat).
    std::vector<pf::Value> videoList(const std::string& column, const char* sortType) {
        std::vector<pf::Value> rows;
        for (int page = 1; page < 10; ++page) {
            auto reply = client.api(
                "/tool/getInfoListByToolSection.json",
                {{"id", column}, {"sortType", sortType}, {"currentPage", std::to_string(page)}, {"pageSize", "25"}});
            EXPECT_EQ(reply.resCode(), 0) << reply.body;
            const pf::Array* list = reply.data()["list"].asArray();
            if (!list || list->empty()) break;
            rows.insert(rows.end(), list->begin(), list->end());
        }
        return rows;
    }
    std::vector<std::string> videoColumns() {
        std::vector<std::string> ids;
        for (const auto& row :
             portal->query("SELECT column_id FROM tool_columns WHERE tool_code=6 AND parent_id<>'' ORDER BY position"))
            ids.push_back(pf::Value(row)["column_id"].stringValue());
        return ids;
    }
    // What the video row reads before "热度".
    static int64_t heatOf(const pf::Value& info) {
        return info["commentCount"].longLongValue() + info["forwardCount"].longLongValue() +
               info["praiseCount"].longLongValue();
    }

    RunningPortal portal;
    PortalTestClient client{portal.get()};
};

// Pixels of two pictures of one size that differ by more than a trace of antialiasing.
size_t differingPixels(const pf::Image& a, const pf::Image& b) {
    size_t n = 0;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x) {
            const auto p = a.pixelAt(x, y), q = b.pixelAt(x, y);
            n += std::abs(p.r - q.r) > 24 || std::abs(p.g - q.g) > 24 || std::abs(p.b - q.b) > 24 ||
                 std::abs(p.a - q.a) > 24;
        }
    return n;
}

// The largest step between neighbouring pixels within `radius` pixels of the picture's middle: a
// backdrop's shading moves a step or two, any edge of a drawn mark many more.
int sharpestStepInTheMiddle(const pf::Image& picture, int radius) {
    const int cx = picture.pixelWidth() / 2, cy = picture.pixelHeight() / 2;
    int sharpest = 0;
    for (int y = cy - radius; y < cy + radius; ++y)
        for (int x = cx - radius; x < cx + radius; ++x) {
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > radius * radius) continue;
            const auto p = picture.pixelAt(x, y), right = picture.pixelAt(x + 1, y), below = picture.pixelAt(x, y + 1);
            for (const auto& q : {right, below})
                sharpest = std::max({sharpest, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        }
    return sharpest;
}

// A newcomer tells the home's tools apart: each picture is the tool's art with its name drawn in.
TEST_F(PortalDemoData, EveryToolPictureCarriesItsName) {
    int pictures = 0;
    for (const auto& [name, file, picture, art] : homeToolPictures()) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(picture);
        ASSERT_TRUE(art) << file;
        auto drawn = portal::ToolPicture::draw(*art, name);
        ASSERT_TRUE(drawn);
        auto expected = pf::Image::fromData(*drawn);
        ASSERT_EQ(picture->pixelWidth(), expected->pixelWidth());
        ASSERT_EQ(picture->pixelHeight(), expected->pixelHeight());
        EXPECT_LT(differingPixels(*picture, *expected), size_t(picture->pixelWidth() * picture->pixelHeight() / 200))
            << file << " is not its art with \"" << name << "\": scripts/make-portal-media pictures";
        ++pictures;
    }
    EXPECT_EQ(pictures, 13);
}

// A tool with a newer version wears the home grid's update badge over the bottom right 31 x 31
// points of its 72-point picture: no stroke of the tool's name lies under it.
TEST_F(PortalDemoData, NoToolNameLiesUnderTheUpdateBadge) {
    constexpr float kBadge = 31;
    int pictures = 0;
    for (const auto& [name, file, picture, art] : homeToolPictures()) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(picture);
        ASSERT_TRUE(art) << file;
        // The name is where the served picture differs from its art drawn without a name.
        auto nameless = pf::Image::fromData(*portal::ToolPicture::draw(*art, ""));
        ASSERT_TRUE(nameless);
        ASSERT_EQ(picture->pixelWidth(), nameless->pixelWidth());
        const int side = picture->pixelWidth(), corner = side - int(kBadge / portal::ToolPicture::kSide * float(side));
        size_t ink = 0, underBadge = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const auto p = picture->pixelAt(x, y), q = nameless->pixelAt(x, y);
                if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) <= 48) continue;
                ++ink;
                underBadge += x >= corner && y >= corner;
            }
        EXPECT_GT(ink, size_t(side));
        EXPECT_EQ(underBadge, 0u) << file << ": scripts/make-portal-media pictures";
        ++pictures;
    }
    EXPECT_EQ(pictures, 13);
}

TEST_F(PortalDemoData, EveryPackageToolWeighsWhatItsRecordSays) {
    auto home = client.api("/gameAssistant/index.json");
    ASSERT_EQ(home.resCode(), 0) << home.body;
    std::vector<pf::Value> records;
    std::vector<std::string> ids = {"9001", "9002", "9003", "t10"};
    for (const auto& tool : *home.data()["toolList"].asArray()) {
        records.push_back(tool);
        ids.push_back(tool["toolId"].stringValue());
    }
    for (const auto& id : ids) {
        auto detail = client.api("/tool/detail.json", {{"toolId", id}});
        ASSERT_EQ(detail.resCode(), 0) << id << ": " << detail.body;
        records.push_back(detail.data()["tooldetail"]);
    }
    int packages = 0;
    for (const auto& tool : records) {
        if (tool["toolType"].intValue() != 2) continue;
        ++packages;
        const std::string id = tool["toolId"].stringValue(), url = tool["linkUrl"].stringValue();
        ASSERT_EQ(url.rfind(portal->origin(), 0), 0u) << id << ": " << url;
        auto package = client.getRaw(url.substr(portal->origin().size()));
        ASSERT_EQ(package.status, 200) << id << ": " << url;
        EXPECT_EQ(tool["size"].stringValue(), std::to_string(package.body.size())) << id << ": " << url;
    }
    EXPECT_GE(packages, 5);  // the card book and the probe, in the list and as details, and 9002
}

// A video row reads "N热度" with its comments, reposts and praises: the list sorted by heat is in
// the order of what its rows read, and the seed gives its videos varied heats. A video commented
// on until it is the hottest leads the list.
TEST_F(PortalDemoData, VideoListsShowVariedHeatsInTheOrderTheyAreSortedBy) {
    const auto columns = videoColumns();
    ASSERT_GE(columns.size(), 6u);
    std::set<int64_t> heats;
    int videos = 0;
    for (const std::string& column : columns) {
        SCOPED_TRACE(column);
        const auto byHeat = videoList(column, "2"), byTime = videoList(column, "1");
        ASSERT_EQ(byHeat.size(), byTime.size());
        std::set<int64_t> own;
        for (size_t i = 0; i < byHeat.size(); ++i) {
            own.insert(heatOf(byHeat[i]));
            EXPECT_GT(heatOf(byHeat[i]), 0) << byHeat[i]["infoId"].stringValue();
            if (i > 0) {
                EXPECT_GE(heatOf(byHeat[i - 1]), heatOf(byHeat[i])) << "row " << i;
            }
        }
        EXPECT_GE(own.size(), std::min<size_t>(byHeat.size(), 3));
        // A video reads the same heat in either order.
        std::map<std::string, int64_t> timeHeats;
        for (const auto& row : byTime) timeHeats[row["infoId"].stringValue()] = heatOf(row);
        for (const auto& row : byHeat) EXPECT_EQ(timeHeats[row["infoId"].stringValue()], heatOf(row));
        heats.insert(own.begin(), own.end());
        videos += int(byHeat.size());
    }
    EXPECT_GT(videos, 100);
    EXPECT_GE(heats.size(), 8u);

    // The detail opens on the counts the row showed.
    const auto list = videoList("v1-2", "2");
    ASSERT_GE(list.size(), 2u);
    const std::string hottest = list.front()["infoId"].stringValue(), coldest = list.back()["infoId"].stringValue();
    const pf::Value opened = client.api("/info/getInfoDetail.json", {{"infoId", hottest}}).data()["info"];
    EXPECT_EQ(heatOf(opened), heatOf(list.front()));

    // Comments make the coldest the hottest.
    PortalTestClient fan(portal.get());
    ASSERT_TRUE(fan.fetchDeviceKey("demo-data-fan"));
    ASSERT_EQ(fan.login("type=0&username=yunzhong&password=" + PortalTestClient::md5("k5demo123")).resCode(), 0);
    for (int64_t n = heatOf(list.back()); n <= heatOf(list.front()); ++n)
        ASSERT_EQ(fan.postForm("/info/commentInfo.json", {{"infoId", coldest}, {"text", "顶一下"}}).resCode(), 0);
    const auto after = videoList("v1-2", "2");
    ASSERT_EQ(after.size(), list.size());
    EXPECT_EQ(after.front()["infoId"].stringValue(), coldest);
    EXPECT_EQ(heatOf(after.front()), heatOf(list.front()) + 1);
}

// A video row opens on the detail of its info: its author with their avatar, and its cover and
// clip at the portal's address, as the row showed them (a relative path shows nothing).
TEST_F(PortalDemoData, AVideoRowsDetailShowsItsAuthorAndCover) {
    const auto list = videoList("v1-1", "1");
    ASSERT_FALSE(list.empty());
    const pf::Value info =
        client.api("/info/getInfoDetail.json", {{"infoId", list.front()["infoId"].stringValue()}}).data()["info"];
    const std::string origin = portal->origin();
    const std::string avatar = info["user"]["avatar"].stringValue();
    ASSERT_EQ(avatar.rfind(origin, 0), 0u) << avatar;
    EXPECT_EQ(client.getRaw(avatar.substr(origin.size())).status, 200);
    const pf::Value video = info["videos"][0];
    for (const char* key : {"imageUrl", "mediaUrl"}) {
        const std::string url = video[key].stringValue();
        ASSERT_EQ(url.rfind(origin, 0), 0u) << key << " " << url;
        EXPECT_EQ(client.getRaw(url.substr(origin.size())).status, 200) << url;
    }
    EXPECT_EQ(video["imageUrl"].stringValue(), list.front()["videos"][0]["imageUrl"].stringValue());
}

// A video row lays the play mark (32 points) over the middle of its 68-point-high thumbnail, a
// 160-pixel still there: the still draws nothing within 40 pixels of its middle.
TEST_F(PortalDemoData, VideoStillsLeaveTheirMiddleToThePlayMark) {
    std::set<std::string> stills;
    for (const std::string& column : videoColumns())
        for (const auto& row : videoList(column, "1"))
            for (const auto& video : *row["videos"].asArray()) stills.insert(video["imageUrl"].stringValue());
    EXPECT_EQ(stills.size(), size_t(portal::VideoToolPictures::kStills));
    for (const std::string& url : stills) {
        SCOPED_TRACE(url);
        auto still = served(url);
        ASSERT_TRUE(still);
        EXPECT_EQ(still->pixelHeight(), 160);
        EXPECT_LE(sharpestStepInTheMiddle(*still, 40), 6) << "a mark under the play mark: scripts/make-portal-media";
    }
}

// The detail shows a video's cover in a 290 x 190 frame with its 50-point play mark in the
// middle: the finals' cover is made for that frame, at scale 2, and keeps its title and cards
// out of the middle.
TEST_F(PortalDemoData, TheFinalsCoverFitsTheDetailsVideoFrame) {
    const auto detail = client.api("/info/getInfoDetail.json", {{"infoId", "5002"}});
    ASSERT_EQ(detail.resCode(), 0) << detail.body;
    std::vector<std::string> covers;
    for (const auto& block : *detail.data()["info"]["bList"].asArray())
        if (block["resType"].intValue() == 24) covers.push_back(block["video"]["imageUrl"].stringValue());
    for (const auto& video : *detail.data()["info"]["videos"].asArray())
        covers.push_back(video["imageUrl"].stringValue());
    ASSERT_EQ(covers.size(), 2u);
    for (const std::string& url : covers) {
        SCOPED_TRACE(url);
        auto cover = served(url);
        ASSERT_TRUE(cover);
        EXPECT_EQ(cover->pixelWidth(), 580);
        EXPECT_EQ(cover->pixelHeight(), 380);
        EXPECT_LE(sharpestStepInTheMiddle(*cover, 56), 6);
    }
}

// A child column's tab prints its name under its icon (41 x 44 points): the icon is one of the
// stills drawn as an icon, with no name of its own.
TEST_F(PortalDemoData, VideoTabIconsCarryNoName) {
    std::vector<pf::Ref<pf::Image>> icons;
    for (int n = 1; n <= portal::VideoToolPictures::kStills; ++n) {
        auto still = served(portal->origin() + "/static/pictures/p" + std::to_string(n) + ".png");
        ASSERT_TRUE(still);
        auto icon = portal::VideoToolPictures::tabIcon(*still);
        ASSERT_TRUE(icon);
        icons.push_back(pf::Image::fromData(*icon));
    }
    int tabs = 0;
    for (const char* parent : {"v1", "v2", "v3"}) {
        auto reply = client.api("/tool/getToolSection.json", {{"parentSectionId", parent}});
        ASSERT_EQ(reply.resCode(), 0) << reply.body;
        for (const auto& column : *reply.data()["toolSectionList"].asArray()) {
            if (column["isAll"].boolValue()) continue;  // the tab draws its own icon
            SCOPED_TRACE(column["name"].stringValue());
            auto icon = served(column["imageUrl"].stringValue());
            ASSERT_TRUE(icon);
            ASSERT_EQ(icon->pixelWidth(), 82);
            ASSERT_EQ(icon->pixelHeight(), 88);
            const bool drawnFromAStill = std::any_of(icons.begin(), icons.end(), [&](const pf::Ref<pf::Image>& i) {
                return differingPixels(*icon, *i) < size_t(82 * 88 / 200);
            });
            EXPECT_TRUE(drawnFromAStill) << "scripts/make-portal-media pictures";
            ++tabs;
        }
    }
    EXPECT_GE(tabs, 8);
}

TEST_F(PortalDemoData, EveryUnreadLetterCountIsTheLettersWaiting) {
    int users = 0;
    for (const auto& row : portal->query("SELECT user_id FROM users")) {
        const std::string id = pf::Value(row)["user_id"].stringValue();
        auto counted = portal->query("SELECT count FROM unread_counts WHERE user_id=? AND name='letterCount'", {id});
        const int64_t count = counted.empty() ? 0 : pf::Value(counted[0])["count"].longLongValue();
        auto waiting = portal->query("SELECT COUNT(*) AS n FROM letters WHERE to_user=? AND is_read=0", {id});
        EXPECT_EQ(count, pf::Value(waiting[0])["n"].longLongValue()) << "user " << id;
        ++users;
    }
    EXPECT_GT(users, 3);
    // As the demo account reads it: the count beside its letters.
    PortalTestClient yunzhong(portal.get());
    ASSERT_TRUE(yunzhong.fetchDeviceKey("demo-data-2"));
    ASSERT_EQ(yunzhong.login("type=0&username=yunzhong&password=" + PortalTestClient::md5("k5demo123")).resCode(), 0);
    auto counts = yunzhong.api("/message/unread_count.json", {{"type", "255"}, {"dynamicType", "2"}});
    ASSERT_EQ(counts.resCode(), 0) << counts.body;
    EXPECT_EQ(counts.data()["letterCount"].intValue(), 3);
}

// The rows of the README's table of demo accounts: sign-in choice, account and password.
struct ReadmeAccount {
    std::string choice, account, password;
};

std::vector<ReadmeAccount> readmeAccounts() {
    std::ifstream in(std::string(PF_SOURCE_DIR) + "/README.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string readme = text.str();
    const size_t section = readme.find("### Signing in to the demo");
    if (section == std::string::npos) return {};
    const size_t end = readme.find("\n#", section + 4);
    const std::string body = readme.substr(section, end == std::string::npos ? std::string::npos : end - section);
    static const std::regex row(R"(\n\| ([^|]+) \| `([^`]+)` \| `([^`]+)` \|)");
    std::vector<ReadmeAccount> rows;
    for (std::sregex_iterator it(body.begin(), body.end(), row), last; it != last; ++it)
        rows.push_back({(*it)[1], (*it)[2], (*it)[3]});
    return rows;
}

TEST_F(PortalDemoData, TheReadmesAccountsSignIn) {
    const auto accounts = readmeAccounts();
    ASSERT_GE(accounts.size(), 2u) << "the README names the demo accounts";
    bool passport = false, phone = false;
    for (const auto& a : accounts) {
        const bool isPhone = a.choice.find("手机号") != std::string::npos;
        passport |= !isPhone;
        phone |= isPhone;
        PortalTestClient someone(portal.get());
        ASSERT_TRUE(someone.fetchDeviceKey("readme-" + a.account));
        auto reply = someone.login("type=" + std::string(isPhone ? "4" : "0") + "&username=" + a.account +
                                   "&password=" + PortalTestClient::md5(a.password));
        EXPECT_EQ(reply.resCode(), 0) << a.account << ": " << reply.body;
    }
    EXPECT_TRUE(passport);
    EXPECT_TRUE(phone);
    // The demo's own account is the first the README names.
    EXPECT_EQ(accounts[0].account, "yunzhong");
}

}  // namespace
}  // namespace pftest
