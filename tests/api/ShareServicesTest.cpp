/*
 * Checks what the data engine and the session hand to the share library. RecordingShareServices
 * keeps each call's arguments, and the fixture's Replacement puts it in place of the library for
 * the test's lifetime. The tests read the platform table given at DataEngine creation, the uid
 * given when RunInfo is built, and the more-apps flag set from a server answer.
 */
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "api/ApiConfiguration.h"
#include "api/ApiServices.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "api/ShareLibraryServices.h"
#include "model/JVUser.h"
#include "support/api/ApiServerFixture.h"
#include "support/base/Environment.h"
#include "support/base/ServiceAddress.h"

using namespace apitest;

namespace {

class RecordingShareServices : public ShareLibraryServices {
public:
    void loadWithOpenPlatformParams(const std::vector<OpenPlatformParams>& r) override { rows = r; }
    void setUid(const std::optional<std::string>& uid) override { uids.push_back(uid); }
    pf::Ref<pf::Object> getOpenPlatformInstance(int32_t id) override {
        asked.push_back(id);
        // Only platform 1 has an instance; any other id gets null.
        return id == 1 ? platform : nullptr;
    }
    std::vector<OpenPlatformParams> rows;
    std::vector<std::optional<std::string>> uids;
    std::vector<int32_t> asked;
    pf::Ref<pf::Object> platform = pf::make<pf::Object>();
};

class ShareServicesTest : public ApiServerTest {
protected:
    std::shared_ptr<RecordingShareServices> library = std::make_shared<RecordingShareServices>();
    // Declared after library, so library is already set when the Replacement is built from it.
    ApiServices::Replacement libraryInPlace{{.shareLibrary = library}};
};

}  // namespace

TEST_F(ShareServicesTest, HubHandsOverThePlatformTable) {
    // The environment supplies platform 1's app key; row 1 carries it with flag 1, while row 3 has
    // no name and flag 0.
    const pftest::EnvironmentVariable appKey("K5_SNS_1_APPKEY", "sina-key");
    auto hub = DataEngine::create();
    ASSERT_EQ(library->rows.size(), 10u);
    EXPECT_EQ(library->rows[1].displayName, "新浪微博");
    EXPECT_EQ(library->rows[1].appKey, "sina-key");
    EXPECT_EQ(library->rows[1].flag, 1);
    EXPECT_EQ(library->rows[9].displayName, "腾讯开放社区");
    EXPECT_EQ(library->rows[3].displayName, "");
    EXPECT_EQ(library->rows[3].flag, 0);
}

TEST_F(ShareServicesTest, SessionStateNamesTheStoredUser) {
    auto info = pf::make<RunInfo>();
    // No user is stored, so building RunInfo calls setUid once with no value.
    ASSERT_EQ(library->uids.size(), 1u);
    EXPECT_FALSE(library->uids[0].has_value());
}

TEST_F(ShareServicesTest, RecommendedAppsDescriptor) {
    const auto moreApps = pftest::pointServiceAt("MoreAppsURL", server.baseUrl());
    server.respond("/dma/iOS/phone/com.k5.community/cc_appstore/4.2.0/info.json", json(R"({"display":true})"));
    auto hub = DataEngine::create();
    hub->requestShowMoreAppsInfo();
    // The answer's display true is what turns showMoreApps on.
    ASSERT_TRUE(pump([&] { return ApiServices::currentRunInfo().showMoreApps(); }));
}
