/*
 * Checks how the local settings file and several small models are read from and written to
 * dictionaries: missing keys, text numbers, wrong types and null input. AppSettingTest deletes the
 * settings folder before each test, so every case starts with no stored file. Its helpers write
 * JSON as an XML property list to the exact path that AppSetting loads from, which lets a test set
 * up a stored file before calling loadFromLocalData.
 */
#include "ModelTestSupport.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/PropertyList.h"
#include "model/AppSetting.h"
#include "model/HanziAndPinYinModel.h"
#include "model/ImageModel.h"
#include "model/InfoSearchResult.h"
#include "model/InfoSummary.h"
#include "model/JVUser.h"
#include "model/SubjectTip.h"
#include "model/UserSearchResult.h"

namespace {

class AppSettingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is deleted, not just the file, so a test that put a plain file or directory
        // in the way cannot affect the next test.
        const std::string folder = pf::joinPath(ZVSandbox::appSupportPath(), "appInfo");
        if (pf::FileManager::exists(folder)) pf::FileManager::remove(folder);
    }
    static std::string file() { return pf::joinPath(AppSetting::appInfoPath(), AppSetting::kFileName); }
    // The ASSERT only leaves this helper when the write fails, so the caller keeps running and its
    // next check reports the problem.
    static void store(const char* plistJson) {
        ASSERT_TRUE(pf::PropertyList::writeFile(json(plistJson), file(), pf::PropertyList::Format::Xml));
    }
};

}  // namespace

TEST_F(AppSettingTest, NoFileGivesTheDefaults) {
    auto s = AppSetting::loadFromLocalData();
    // With no file there is still a settings object: every notification flag is on, the two opt-in
    // flags are off and the timestamp is null.
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->receiveAllMessage() && s->receiveAllComment() && s->praise() && s->atMe() && s->newComment() &&
                s->newLetter() && s->newFans() && s->shock() && s->sound());
    EXPECT_FALSE(s->banPush());
    EXPECT_FALSE(s->friendDynamic());
    EXPECT_TRUE(s->isUploaded());
    EXPECT_EQ(s->uploadPictureQuality(), 1);
    EXPECT_TRUE(s->isHighQualityUploadWhenWIFI());
    EXPECT_TRUE(s->timestamp().isNull());
}

// Once a file exists, a key missing from it reads as false, so the notification flags that
// defaulted to true above turn off. Only the two upload keys fall back to their defaults, 1 and
// true.
TEST_F(AppSettingTest, StoredKeysOnlyUploadKeysHaveDefaults) {
    store(R"({"banPush":true})");
    auto s = AppSetting::loadFromLocalData();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->banPush());
    EXPECT_FALSE(s->receiveAllMessage() || s->praise() || s->sound() || s->shock() || s->newFans());
    EXPECT_FALSE(s->isUploaded());
    EXPECT_EQ(s->uploadPictureQuality(), 1);
    EXPECT_TRUE(s->isHighQualityUploadWhenWIFI());

    store(R"({"uploadPictureQuality":0,"isHighQualityUploadWhenWIFI":false,"timestamp":1700000000123})");
    s = AppSetting::loadFromLocalData();
    EXPECT_EQ(s->uploadPictureQuality(), 0);
    EXPECT_FALSE(s->isHighQualityUploadWhenWIFI());
    // The timestamp keeps all 13 digits, so it must be stored and read back as a 64-bit value.
    EXPECT_EQ(s->timestamp().longLongValue(), 1700000000123);
    // A null value gives no settings object, not an object with defaults.
    EXPECT_EQ(AppSetting::initWithDictionary(pf::Value()), nullptr);
}

TEST_F(AppSettingTest, SaveWritesEveryKeyAndTimestampOnlyWhenSet) {
    auto s = pf::make<AppSetting>();
    s->setSound(false);
    s->setUploadPictureQuality(2);
    EXPECT_TRUE(s->saveToLocalData());
    auto stored = pf::PropertyList::readFile(file());
    ASSERT_TRUE(stored && stored->isDictionary());
    // Every setting is written, even ones left at their defaults. That makes 14 keys, and the
    // timestamp stays out until it is set.
    EXPECT_EQ(stored->count(), 14u);
    EXPECT_FALSE(stored->has("timestamp"));
    EXPECT_EQ((*stored)["sound"], pf::Value(false));
    EXPECT_EQ((*stored)["uploadPictureQuality"], pf::Value(2));

    s->setTimestamp(pf::Value(int64_t(1700000000123)));
    s->saveToLocalData();
    auto back = AppSetting::loadFromLocalData();
    EXPECT_EQ(back->timestamp().longLongValue(), 1700000000123);
    EXPECT_FALSE(back->sound());
    // praise was never changed, so the round trip keeps the true it had when the object was made.
    EXPECT_TRUE(back->praise());
    EXPECT_EQ(back->uploadPictureQuality(), 2);
}

TEST_F(AppSettingTest, UnreadableFileGivesNoSettingsAndAFileInTheWayIsReplaced) {
    ASSERT_TRUE(pf::FileManager::writeFile(file(), std::string_view("not a plist")));
    EXPECT_EQ(AppSetting::loadFromLocalData(), nullptr);
    store(R"(["an array"])");
    // A file that parses but is not a dictionary is refused the same way as text that does not
    // parse.
    EXPECT_EQ(AppSetting::loadFromLocalData(), nullptr);

    const std::string folder = AppSetting::appInfoPath();
    pf::FileManager::remove(folder);
    ASSERT_TRUE(pf::FileManager::writeFile(folder, std::string_view("a plain file")));
    // appInfoPath removes the plain file that sits where its folder should be and makes the
    // directory, then returns the same path.
    EXPECT_EQ(AppSetting::appInfoPath(), folder);
    EXPECT_TRUE(pf::FileManager::isDirectory(folder));
    EXPECT_TRUE(pf::make<AppSetting>()->saveToLocalData());
    EXPECT_TRUE(pf::FileManager::isFile(file()));

    // A settings file that cannot be written is reported, not taken for saved.
    pf::FileManager::remove(file());
    // A directory with a file inside it sits at the settings file's path, so the save cannot write
    // there.
    ASSERT_TRUE(pf::FileManager::createDirectory(file(), true));
    ASSERT_TRUE(pf::FileManager::writeFile(pf::joinPath(file(), "x"), std::string_view("x")));
    EXPECT_FALSE(pf::make<AppSetting>()->saveToLocalData());
}

TEST(LocalModels, ImageModelKeepsItsFilterNumber) {
    const struct {
        const char* reply;
        int32_t filter;
    } cases[] = {
        {R"({"filtertype":5})", 5},   {R"({"filtertype":1})", 1},     {R"({"filtertype":0})", 0},
        {R"({"filtertype":"3"})", 3}, {R"({"filtertype":"yes"})", 0}, {R"({})", 0},
    };
    // A number is kept as it is, and a numeric string is parsed, so "3" gives 3. Text that is not
    // a number, and a missing key, both give 0.
    for (const auto& c : cases)
        EXPECT_EQ(ImageModel::imageModelWithDictionary(json(c.reply))->filtertype(), c.filter) << c.reply;
    auto m =
        ImageModel::imageModelWithDictionary(json(R"({"editeImage":"e","editeFilterImage":"f","originalImage":"o"})"));
    EXPECT_EQ(m->editeFilterImage(), "f");
    EXPECT_EQ(ImageModel::imageModelWithDictionary(pf::Value()), nullptr);
}

TEST(LocalModels, SearchResultsListNoneWhenNothingBuilt) {
    // Each of these replies builds no entries: the list is missing, empty, or has nothing usable
    // in it. The result holds nullptr instead of an empty list, while total is still read, even
    // from the string "7".
    const char* empties[] = {R"({"total":"7"})", R"({"total":7,"list":[]})",
                             R"({"total":7,"list":[1,{"infoType":13}]})"};
    for (const char* reply : empties) {
        auto infos = InfoSearchResult::resultWithDictionary(json(reply));
        EXPECT_EQ(infos->totalCount(), 7) << reply;
        EXPECT_EQ(infos->infos(), nullptr) << reply;
        auto users = UserSearchResult::resultWithDictionary(json(reply));
        EXPECT_EQ(users->totalCount(), 7);
        // The infoType entry is a dictionary, so it may still give a user. Only the replies
        // without it are expected to have no users.
        if (std::string(reply).find("infoType") == std::string::npos) {
            EXPECT_EQ(users->users(), nullptr) << reply;
        }
    }
    auto infos =
        InfoSearchResult::resultWithDictionary(json(R"({"list":[{"infoType":21},{"infoType":3},{"infoType":10}]})"));
    // Of the three infoType entries, only two become infos, and the second one is built as a
    // DiscussInfoSummary.
    ASSERT_EQ(infos->infos()->size(), 2u);
    EXPECT_EQ(infos->infos()->at(1)->className(), "DiscussInfoSummary");
    // The string "x" is not a dictionary and is skipped, so the user with id "a" comes first.
    auto users = UserSearchResult::resultWithDictionary(json(R"({"list":[{"userId":"a"},"x"]})"));
    EXPECT_EQ(users->users()->front()->userId(), "a");
}

TEST(LocalModels, PinyinModelArchivesItsThreeTexts) {
    auto back = roundTrip(HanziAndPinYinModel::initWith("英雄联盟", "yingxionglianmeng", "yxlm"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->originHanzi(), "英雄联盟");
    EXPECT_EQ(back->pinYin(), "yingxionglianmeng");
    EXPECT_EQ(back->jianPin(), "yxlm");
    auto tip = SubjectTip::tipWithDictionary(json(R"({"subjectName":"LOL","avatar":"a","isSubscribed":1})"));
    EXPECT_EQ(tip->avatarUrl(), "a");
    EXPECT_TRUE(tip->subscribed());
}
