// What the home points at is there: every info of the cover, the banners and the news is a real
// info of the content service (of the banner's type), every live item's stream is a file the
// portal serves, and the news tool's infos open in the detail too.
#include <gtest/gtest.h>

#include <set>

#include "PortalTestClient.h"
#include "support/portal/RunningPortal.h"

namespace pftest {
namespace {

class PortalHomeContent : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client.fetchDeviceKey());
        ASSERT_EQ(client.login("type=0&username=yunzhong&password=" + PortalTestClient::md5("k5demo123")).resCode(), 0);
    }
    // The infos of the ids as the content service answers them, by id.
    std::map<std::string, pf::Value> infos(const std::set<std::string>& ids) {
        std::string joined;
        for (const auto& id : ids) joined += (joined.empty() ? "" : ",") + id;
        auto reply = client.postForm("/info/getInfoList.json", {{"infoId", joined}});
        std::map<std::string, pf::Value> out;
        if (const pf::Array* list = reply.data()["list"].asArray())
            for (const auto& info : *list) out[info["infoId"].stringValue()] = info;
        return out;
    }
    RunningPortal portal;
    PortalTestClient client{portal.get()};
};

TEST_F(PortalHomeContent, CoverBannersAndNewsOpenRealInfos) {
    auto home = client.api("/gameAssistant/index.json");
    auto heads = client.api("/info/getHeadRecommend.json");
    ASSERT_EQ(home.resCode(), 0);
    ASSERT_EQ(heads.resCode(), 0);
    std::set<std::string> ids;
    std::map<std::string, int> bannerTypes;
    for (const auto& b : *home.data()["bannerList"].asArray()) {
        ids.insert(b["infoId"].stringValue());
        bannerTypes[b["infoId"].stringValue()] = b["infoType"].intValue();
    }
    for (const auto& n : *home.data()["recommendInfoList"].asArray()) ids.insert(n["infoId"].stringValue());
    for (const auto& h : *heads.data()["list"].asArray()) ids.insert(h["infoId"].stringValue());
    ASSERT_GE(ids.size(), 8u);

    auto found = infos(ids);
    for (const auto& id : ids) {
        ASSERT_TRUE(found.count(id)) << id;
        EXPECT_FALSE(found[id]["title"].stringValue().empty()) << id;
    }
    for (const auto& [id, type] : bannerTypes) EXPECT_EQ(found[id]["infoType"].intValue(), type) << id;
}

TEST_F(PortalHomeContent, LiveStreamsAreServed) {
    auto found = infos({"2501", "2503", "2505", "5006"});
    ASSERT_EQ(found.size(), 4u);
    for (auto& [id, info] : found) {
        const std::string url = info["lives"][0]["mediaUrl"].stringValue();
        ASSERT_EQ(url.rfind(portal->origin() + "/static/media/", 0), 0u) << id << " " << url;
        auto reply = client.getRaw(url.substr(portal->origin().size()), {{"Range", "bytes=0-15"}});
        EXPECT_EQ(reply.status, 206) << id << " " << url;
        EXPECT_EQ(reply.body.size(), 16u) << id;
    }
}

TEST_F(PortalHomeContent, NewsToolInfosOpenInTheDetail) {
    auto page = client.api("/tool/getInfoListByToolSection.json", {{"id", "n1"}, {"currentPage", "1"}});
    ASSERT_EQ(page.resCode(), 0);
    const pf::Array* list = page.data()["list"].asArray();
    ASSERT_TRUE(list && !list->empty());
    const std::string id = (*list)[0]["infoId"].stringValue();
    auto detail = client.api("/info/getInfoDetail.json", {{"infoId", id}});
    ASSERT_EQ(detail.resCode(), 0) << id;
    EXPECT_EQ(detail.data()["info"]["title"].stringValue(), (*list)[0]["title"].stringValue());
    EXPECT_EQ(infos({id}).size(), 1u);
    // The counts a row shows are those its detail opens on, a comment made since counted in both.
    ASSERT_EQ(client.postForm("/info/commentInfo.json", {{"infoId", id}, {"text", "来看看"}}).resCode(), 0);
    page = client.api("/tool/getInfoListByToolSection.json", {{"id", "n1"}, {"currentPage", "1"}});
    for (const pf::Value& row : *page.data()["list"].asArray()) {
        const std::string rowId = row["infoId"].stringValue();
        const pf::Value opened = client.api("/info/getInfoDetail.json", {{"infoId", rowId}}).data()["info"];
        for (const char* count : {"commentCount", "forwardCount", "praiseCount"})
            EXPECT_EQ(row[count].intValue(), opened[count].intValue()) << rowId << " " << count;
    }
    EXPECT_EQ((*page.data()["list"].asArray())[0]["commentCount"].intValue(), 1);
}

}  // namespace
}  // namespace pftest
