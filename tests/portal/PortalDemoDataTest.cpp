// The demo data tells the truth about itself: a tool's picture carries the name the home gives
// the tool, clear of the grid's update badge, a package tool's size is that of the package it
// links, a user's unread letter count is the letters waiting for them, and the accounts the
// README offers sign in with the passwords it gives. The video lists show varied heats in the
// order they are sorted by.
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
