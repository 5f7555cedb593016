// The request hub's operations on the wire: method, path and the exact set of parameters, for a
// representative set of operations, against the test server.
#include <algorithm>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "api/ApiConfiguration.h"
#include "api/DataEngine.h"
#include "api/HTTPRequestTask.h"
#include "api/JSON.h"
#include "model/AppSetting.h"
#include "api/RunInfo.h"
#include "model/JVUser.h"
#include "model/PrivateMessage.h"
#include "support/api/ApiServerFixture.h"
#include "support/base/Installed.h"

using namespace apitest;

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;
using Op = std::function<pf::Ref<ZVTaskFacade>(DataEngine&, pf::Action)>;

// One row of the endpoint table: the trace name, the call that starts the operation, and what the
// server must see. The last four fields describe the task's response parser. They default to
// empty, and an empty parser name makes the loop skip all four task checks, so a row that gives no
// parser asserts nothing about list key, object key or class.
struct Case {
    const char* name;
    Op op;
    const char* method;
    const char* path;
    Fields fields;
    const char* parser = "";
    const char* listKey = "";
    const char* objectKey = "";
    const char* className = "";
};

// Takes the vector by value and sorts the pairs by name, then by value, so two parameter lists
// compare equal regardless of order but still differ on a missing, extra or duplicated pair. For
// example, {{"b","1"},{"a","2"}} becomes {{"a","2"},{"b","1"}}.
Fields sorted(Fields f) {
    std::sort(f.begin(), f.end());
    return f;
}

// Adds to the server fixture a fresh DataEngine and a helper that runs one operation and returns
// the one request it produced. The server, observer, pump and settle members it uses come from
// ApiServerTest.
class OperationsTest : public ApiServerTest {
protected:
    // Starts the operation, waits for its answer and returns the one request it sent.
    pftest::RecordedRequest run(const Op& op, pf::Ref<ZVTaskFacade>* facadeOut = nullptr) {
        // Clears the server's record first, so the count checked below covers only this operation
        // and not requests left over from earlier table rows.
        server.clearRequests();
        // The observer keeps counting across runs, so the wait compares against this snapshot
        // instead of a fixed number.
        int before = observer->calls;
        auto facade = op(*hub, pf::Action(observer, &Observer::onResult));
        // Callers such as the table loop and timeoutOf need the facade afterwards to reach the
        // underlying request task.
        if (facadeOut) *facadeOut = facade;
        // A null facade means the hub refused the call. The wait below then fails instead of
        // hanging forever, because pump returns a result that is checked.
        EXPECT_TRUE(facade);
        // Waits until the result has reached the observer. By then the request has reached the
        // server and can be read back.
        EXPECT_TRUE(pump([&] { return observer->calls > before; }));
        auto requests = server.requests();
        EXPECT_EQ(requests.size(), 1u);
        // On an empty record this returns a default request instead of calling back() on an empty
        // vector, so the caller's checks fail without undefined behaviour.
        return requests.empty() ? pftest::RecordedRequest{} : requests.back();
    }
    // Yields null both for a null facade and when the facade's task does not cast to
    // HTTPRequestTask. Every caller tests the result before using it.
    static pf::Ref<HTTPRequestTask> requestTask(const pf::Ref<ZVTaskFacade>& facade) {
        return facade ? pf::cast<HTTPRequestTask>(facade->task()) : nullptr;
    }
    // The three paths registered here serve TimeOuts and UploadParts, which call run without
    // registering a reply of their own. Table rows register their own path again in the loop.
    void SetUp() override {
        ApiServerTest::SetUp();
        for (const char* path : {"/info/getHeadRecommend.json", "/info/getInfoDetail.json", "/info/upload.json"})
            server.respond(path, json(R"({"resCode":0,"data":{}})"));
    }
    // Built anew for each test, so no state carries over from one test to the next.
    pf::Ref<DataEngine> hub = pf::make<DataEngine>();
};

// Holds each character that URL or form encoding treats specially, plus a non-ASCII letter. Any
// slip in encoding would split, truncate or alter the value on the wire.
const std::string kOdd = "a&b=c d/é?#%";  // must come back exactly, as one value

}  // namespace

TEST_F(OperationsTest, MethodPathAndFieldsOnTheWire) {
    auto user = pf::make<JVUser>();
    // The birthday is set in seconds. The "update user" row expects 631152000000, a thousand times
    // larger, as the wire value. That row's lambda captures this user by reference.
    user->setBirthday(631152000);
    user->setGender(2);
    user->setNickname("nick");
    user->setShareLocation(true);
    // One operation a row or two, as the endpoint table has them; the formatter would spread each
    // lambda over lines of its own.
    // clang-format off
    const Case cases[] = {
        {"head infos", [](DataEngine& h, pf::Action a) { return h.requestHeadInfoListWithObserver(a, {}); }, "GET",
         "/info/getHeadRecommend.json", {}, "List_Info_Recommend_Parser"},
        {"info ids", [](DataEngine& h, pf::Action a) { return h.requestInfoIdsWithGroup(3, 1, 2, a, {}); }, "GET",
         "/info/getInfoIds.json",
         {{"infoGroup", "3"}, {"sortType", "1"}, {"sourceType", "2"}, {"count", "500"}, {"attach", "25"}},
         "InfoIdsResponseParser"},
        {"info list by ids", [](DataEngine& h, pf::Action a) { return h.requestInfoListWithIds({"1", "22", "333"}, a, {}); },
         "POST", "/info/getInfoList.json", {{"infoId", "1,22,333"}}, "JovaResponseParser", "list", "", "InfoSummary"},
        {"info detail", [](DataEngine& h, pf::Action a) { return h.requestInfoWithId(kOdd, a, {}); }, "GET",
         "/info/getInfoDetail.json", {{"infoId", kOdd}}, "JovaResponseParser", "", "info", "Info"},
        {"short url", [](DataEngine& h, pf::Action a) { return h.requestInfoShortUrlWithId("9", 1, "app", a, {}); },
         "GET", "/info/getInfoDetailShortUrl.json", {{"id", "9"}, {"platform", "1"}, {"productId", "app"}},
         "CommResponseParser"},
        {"first page of comments",
         [](DataEngine& h, pf::Action a) { return h.requestCommentsWithInfoId("7", -1, -1, 20, a, {}); }, "GET",
         "/info/getInfoCfp.json", {{"infoId", "7"}, {"type", "1"}, {"count", "20"}}, "List_Info_Comment_Parser"},
        {"older reposts, 64-bit times",
         [](DataEngine& h, pf::Action a) { return h.requestRepostsWithInfoId("7", 5000000000123, 0, -1, a, {}); },
         "GET", "/info/getInfoCfp.json",
         {{"infoId", "7"}, {"type", "2"}, {"maxTime", "5000000000123"}, {"sinceTime", "0"}},
         "List_Info_Repost_Parser"},
        {"praise", [](DataEngine& h, pf::Action a) { return h.praiseInfoWithId("7", true, a, {}); }, "GET",
         "/info/praiseInfo.json", {{"infoId", "7"}, {"flag", "true"}}, "JovaResponseParser", "", "praise", "Praise"},
        {"take back praise", [](DataEngine& h, pf::Action a) { return h.praiseInfoWithId("7", false, a, {}); }, "GET",
         "/info/praiseInfo.json", {{"infoId", "7"}, {"flag", "false"}}, "JovaResponseParser"},
        {"report without message", [](DataEngine& h, pf::Action a) { return h.reportWithInfoId("7", 2, "", a, {}); },
         "POST", "/info/report.json", {{"infoId", "7"}, {"type", "2"}}, "JovaResponseParser"},
        {"join", [](DataEngine& h, pf::Action a) { return h.joinWithInfoId("7", "r", "i", a, {}); }, "GET",
         "/info/join.json", {{"infoId", "7"}, {"resId", "r"}, {"itemId", "i"}}, "JoinResponseParser"},
        {"live reminder", [](DataEngine& h, pf::Action a) { return h.unsubscribeLiveWithInfoId("7", "r", a, {}); },
         "GET", "/res/unlive.json", {{"infoId", "7"}, {"resId", "r"}}, "JovaResponseParser"},
        {"subject by name", [](DataEngine& h, pf::Action a) { return h.requestSubjectWithId("", "名字", a, {}); },
         "GET", "/source/getSubjectDetail.json", {{"subjectName", "名字"}}, "JovaResponseParser", "", "subject",
         "Subject"},
        {"subject list 46", [](DataEngine& h, pf::Action a) { return h.requestSubjectList("", 46, 10, a, {}); },
         "GET", "/source/listSubject.json", {{"type", "2"}, {"count", "10"}}, "List_Subs_Game_Subject_Parser"},
        {"infos-only search",
         [](DataEngine& h, pf::Action a) { return h.searchInfosWithString("q", 1, 20, true, a, {}); }, "GET",
         "/square/info_list.json",
         {{"queryStr", "q"}, {"currentPage", "1"}, {"pageSize", "20"}, {"filterDiscuss", "true"}},
         "JovaResponseParser", "", "searchResult", "InfoSearchResult"},
        {"search, not infos only",
         [](DataEngine& h, pf::Action a) { return h.searchInfosWithString("q", 1, 20, false, a, {}); }, "GET",
         "/square/info_list.json", {{"queryStr", "q"}, {"currentPage", "1"}, {"pageSize", "20"}}},
        {"hot users without filters",
         [](DataEngine& h, pf::Action a) { return h.requestHotUsersWithCurrentPage(2, 30, 1, 0, "", "", 0, {}, a, {}); },
         "GET", "/square/friend_pop_list.json", {{"currentPage", "2"}, {"pageSize", "30"}, {"brief", "1"}},
         "PopUserListResponseParser"},
        {"user guess with filters",
         [](DataEngine& h, pf::Action a) {
             // Per the row below, isVerified 2 goes out as "0", and the pf::Array of game names is
             // sent as a JSON array string, ["g1"].
             return h.guessUserListWithCurrentPage(1, 10, 2, "gd", "sz", 2, pf::Array{pf::Value("g1")}, a, {});
         },
         "GET", "/square/friend_guess_list.json",
         {{"currentPage", "1"}, {"pageSize", "10"}, {"sex", "2"}, {"province", "gd"}, {"city", "sz"},
          {"isVerified", "0"}, {"game", R"(["g1"])"}}},
        {"topic infos by name",
         [](DataEngine& h, pf::Action a) { return h.requestInfoListWithTopicId("", "t", 1, 20, a, {}); }, "GET",
         "/square/topic_info_list.json", {{"currentPage", "1"}, {"pageSize", "20"}, {"topicname", "t"}},
         "TopicInfoListResponseParser"},
        {"check users", [](DataEngine& h, pf::Action a) { return h.checkUsersWithType(1, {"a", "b"}, a, {}); },
         "POST", "/set/check_jovauser.json", {{"type", "1"}, {"usernamelist", R"(["a","b"])"}},
         "JovaResponseParser", "usernameList", "", "FriendStatus"},
        {"friend tips as names", [](DataEngine& h, pf::Action a) { return h.requestUserFriendsNameForObserver(a, 1, {}); },
         "GET", "/info/getUserInputTipList.json", {{"type", "1"}}, "InputTipStringResponseParser"},
        {"friend tips grouped", [](DataEngine& h, pf::Action a) { return h.requestUserFriendsNameForObserver(a, 2, {}); },
         "GET", "/info/getUserInputTipList.json", {{"type", "2"}}, "FriendsTipResponseParser"},
        {"update user",
         [&](DataEngine& h, pf::Action a) { return h.updateUser(*user, a, {}); }, "POST", "/user/updateUser.json",
         {{"nickname", "nick"}, {"birthday", "631152000000"}, {"gender", "2"}, {"shareLocation", "true"}}},
        {"delete comment", [](DataEngine& h, pf::Action a) { return h.deleteCommentWithId("c", "i", a, {}); }, "GET",
         "/user/deleteComment.json", {{"commentId", "c"}, {"infoId", "i"}}},
        {"trends of ids", [](DataEngine& h, pf::Action a) { return h.requestTrendsOfIds({"4", "5"}, a, {}); }, "GET",
         "/message/friend_dynamic_list.json", {{"ids", "4,5"}}, "JovaResponseParser", "list", "", "Trend"},
        {"list 2 has no paging",
         [](DataEngine& h, pf::Action a) { return h.requestList(2, "u1", -1, 1000, 20, a, {}); }, "GET",
         "/user/getSubscribeList.json", {{"userId", "u1"}}, "List_User_Subject_Parser"},
        {"list 12 has no user",
         [](DataEngine& h, pf::Action a) { return h.requestList(12, "u1", 5, -1, 20, a, {}); }, "GET",
         "/message/praised_list.json", {{"sinceTime", "5"}, {"count", "20"}}, "List_Me_Discuss_BePraised_Parser"},
        {"list 15", [](DataEngine& h, pf::Action a) { return h.requestList(15, "", -1, -1, -1, a, {}); }, "GET",
         "/message/at_discuss_list.json", {{"type", "2"}}, "List_Me_Comment_BeMentioned_Parser"},
        {"list 16 with user", [](DataEngine& h, pf::Action a) { return h.requestList(16, "u2", -1, -1, 25, a, {}); },
         "GET", "/message/peer_private_list.json", {{"count", "25"}, {"userId", "u2"}},
         "List_Me_Friend_Message_Parser"},
        {"list 18", [](DataEngine& h, pf::Action a) { return h.requestList(18, "", -1, -1, -1, a, {}); }, "GET",
         "/message/private_list.json", {{"needUnreadRecords", "true"}}, "List_Me_Conversation_Parser"},
        {"list 17", [](DataEngine& h, pf::Action a) { return h.requestList(17, "", -1, -1, -1, a, {}); }, "GET",
         "/message/private_list.json", {}, "List_Me_Conversation_Parser"},
        {"subscribed lives", [](DataEngine& h, pf::Action a) { return h.requestSubscribedLivesWithMaxTime(9, -1, 5, a, {}); },
         "GET", "/user/liveList.json", {{"maxTime", "9"}, {"count", "5"}}, "List_Info_Parser"},
        {"app info", [](DataEngine& h, pf::Action a) { return h.requestAppInfoWithDeviceType(1, "4.2", a, {}); },
         "GET", "/app/getAppInfo.json", {{"apptype", "1"}, {"version", "4.2"}, {"channel", "cc_appstore"}},
         "CommResponseParser"},
        {"sync tools", [](DataEngine& h, pf::Action a) { return h.syncToolWithAddIds({"3", "7"}, {}, false, a, {}); },
         "GET", "/tool/list.json", {{"addIds", ",3,7"}, {"flag", "true"}}, "JovaResponseParser", "otherlist", "",
         "JVTool"},
        {"installed tools", [](DataEngine& h, pf::Action a) { return h.requestInstalledToolListWithObserver(a, {}); },
         "GET", "/tool/list.json", {}, "JovaResponseParser", "mytoollist", "", "JVTool"},
        {"tool column by parent",
         [](DataEngine& h, pf::Action a) { return h.requestNativeToolColumn(4, "s", "p", a, {}); }, "GET",
         "/tool/getToolSection.json", {{"parentSectionId", "p"}}, "JovaResponseParser", "toolSectionList", "",
         "K6ToolColumnItem"},
        {"bet matches",
         [](DataEngine& h, pf::Action a) { return h.requestBetMatchesWithGameId("g", 1, "", false, -1, 77, 25, a, {}); },
         "GET", "/guessing/getGuessingList.json",
         {{"gameId", "g"}, {"type", "1"}, {"needLeague", "false"}, {"count", "25"}, {"maxTime", "77"}},
         "BetMatchesResponseParser"},
        {"bet beyond 32 bits", [](DataEngine& h, pf::Action a) { return h.betWithId("b", 8589934592, a, {}); }, "GET",
         "/guessing/betting.json", {{"betId", "b"}, {"points", "8589934592"}}},
        {"bet points of nobody", [](DataEngine& h, pf::Action a) { return h.requestBetPointsWithUserId("", a, {}); },
         "GET", "/guessing/getPoints.json", {}},
        {"top list", [](DataEngine& h, pf::Action a) { return h.requestBetTopListWithType(1, 2, true, a, {}); }, "GET",
         "/guessing/getTop.json", {{"type", "1"}, {"style", "2"}, {"needIndex", "1"}}, "BetTopListResponseParser"},
        {"ranks", [](DataEngine& h, pf::Action a) { return h.requestRanksWithObserver(a, {}); }, "GET",
         "/guessing/getUserTop.json", {{"type", "0"}}},
        {"lottery home", [](DataEngine& h, pf::Action a) { return h.requestLotteryHomeInfoWithObserver(a, {}); },
         "GET", "/guessing/homepage.json", {}, "JovaResponseParser", "", "list", "K6LotteryToolHomeInfo"},
        {"calendar", [](DataEngine& h, pf::Action a) { return h.requestActionsWithStartTime(0, 0, a, {}); }, "GET",
         "/tool/getCalendarListInfo.json", {{"startTime", "0"}, {"endTime", "0"}}, "JovaResponseParser",
         "actionList", "", "K6Action"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Tags every failure in this iteration with the row name, since all rows share the same
        // assertions.
        SCOPED_TRACE(c.name);
        // Every row gets a success reply, so run's wait always ends. Rows that share a path, such
        // as the two praise rows, simply register it again.
        server.respond(c.path, json(R"({"resCode":0,"data":{}})"));
        pf::Ref<ZVTaskFacade> facade;
        pftest::RecordedRequest r = run(c.op, &facade);
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.path, c.path);
        // Compares order-free but exact: a parameter the row does not list, or one it lists that
        // was not sent, fails the row.
        EXPECT_EQ(sorted(r.params), sorted(c.fields));
        // The if-with-initializer runs these checks only when the task is an HTTPRequestTask and
        // the row names a parser. Empty expected keys then assert that the task has no list key,
        // object key or class.
        if (auto task = requestTask(facade); task && *c.parser) {
            EXPECT_EQ(task->responseParserName(), c.parser);
            EXPECT_EQ(task->listKeyName(), c.listKey);
            EXPECT_EQ(task->objectKeyName(), c.objectKey);
            EXPECT_EQ(task->objectClassName(), c.className);
        }
    }
}

// The settings go out as one POST parameter, "config", whose value is a JSON object. The test runs
// once without a timestamp and once with one.
TEST_F(OperationsTest, SettingsConfig) {
    server.respond("/set/app_set.json", json(R"({"resCode":0,"data":{}})"));
    auto setting = pf::make<AppSetting>();
    setting->setBanPush(true);
    // A stamp of 0.0 stands for no timestamp and stores a null value. The nonzero stamp is below
    // 2^53, so the conversion to int64_t keeps all thirteen digits exactly.
    for (double stamp : {0.0, 1700000000123.0}) {
        setting->setTimestamp(stamp ? pf::Value(int64_t(stamp)) : pf::Value());
        auto r = run([&](DataEngine& h, pf::Action a) { return h.setAppSettingsWithAppSetting(*setting, a, {}); });
        EXPECT_EQ(r.method, "POST");
        // Only one parameter may be sent. Every setting must travel inside the config JSON.
        ASSERT_EQ(r.params.size(), 1u);
        auto config = JSON::objectFromJSONData(pf::Data::fromString(r.param("config")));
        ASSERT_TRUE(config && config->asDictionary());
        // The timestamp adds exactly one key: 12 with it, 11 when it is null.
        EXPECT_EQ(config->asDictionary()->size(), stamp ? 12u : 11u);
        // Through stringValue, the boolean settings read as the strings "true" and "false".
        EXPECT_EQ((*config)["banPush"].stringValue(), "true");
        EXPECT_EQ((*config)["friendDynamic"].stringValue(), "false");
        if (stamp) {
            EXPECT_EQ((*config)["timestamp"].longLongValue(), 1700000000123);
        }
    }
}

// Each operation gets an argument it rejects, such as an empty id, a missing array or an
// unsupported list type, and must return a null facade without any request reaching the server.
TEST_F(OperationsTest, RefusedArgumentsSendNothing) {
    const Op refused[] = {
        [](DataEngine& h, pf::Action a) { return h.joinWithInfoId("7", "r", "", a, {}); },
        [](DataEngine& h, pf::Action a) { return h.praiseInfoWithId("", true, a, {}); },
        [](DataEngine& h, pf::Action a) { return h.reportWithInfoId("", 1, "m", a, {}); },
        [](DataEngine& h, pf::Action a) { return h.requestList(7, "u", 1, 1, 1, a, {}); },
        [](DataEngine& h, pf::Action a) { return h.requestList(0, "u", 1, 1, 1, a, {}); },
        [](DataEngine& h, pf::Action a) { return h.requestSubjectList("", 18, 1, a, {}); },
        [](DataEngine& h, pf::Action a) { return h.requestNativeToolInfosWithColumnId("", 1, 1, 1, a, {}); },
        [](DataEngine& h, pf::Action a) { return h.submitLotteryAddressWithId("", pf::Array{pf::Value("x")}, a, {}); },
        [](DataEngine& h, pf::Action a) { return h.submitLotteryAddressWithId("a", {}, a, {}); },
        [](DataEngine& h, pf::Action a) { return h.requestLotteryAwardInfoWithId("", a, {}); },
        [](DataEngine& h, pf::Action a) { return h.requestActionDetailWithId("", a, {}); },
    };
    // Streams the index so a failing expectation identifies which refused call returned a facade.
    for (size_t i = 0; i < std::size(refused); ++i)
        EXPECT_FALSE(refused[i](*hub, pf::Action(observer, &Observer::onResult))) << i;
    // Lets any queued callbacks and network activity run before counting, so a request sent late
    // would still be caught.
    settle();
    EXPECT_EQ(server.requestCount(), 0u);
    // The native tool list and the two lottery calls still answer their caller: a failure.
    ASSERT_EQ(observer->calls, 4);
    // Every callback that did arrive must carry a non-null result, and that result must be a
    // failure.
    for (const auto& r : observer->results) {
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->isFail());
    }
}

TEST_F(OperationsTest, TimeOuts) {
    // Returns -1.0 when no HTTP request task can be reached, so the comparison fails visibly
    // instead of dereferencing null.
    auto timeoutOf = [&](const Op& op) {
        pf::Ref<ZVTaskFacade> facade;
        run(op, &facade);
        auto task = requestTask(facade);
        return task ? task->connection()->timeout() : -1.0;
    };
    // The head recommendation list uses a 10 s timeout, while the info detail uses 15 s, so
    // operations differ in their connection timeout.
    EXPECT_EQ(timeoutOf([](DataEngine& h, pf::Action a) { return h.requestHeadInfoListWithObserver(a, {}); }), 10.0);
    EXPECT_EQ(timeoutOf([](DataEngine& h, pf::Action a) { return h.requestInfoWithId("1", a, {}); }), 15.0);
}

TEST_F(OperationsTest, UploadParts) {
    // The upload is multipart. Each row lists the text parts expected next to the "data" part. The
    // audio type 3 adds a duration and the default name "record", while a picture without a name
    // gets no name part at all.
    const struct {
        const char* name;
        int32_t type;
        const char* givenName;
        Fields fields;
    } cases[] = {
        {"audio without a name", 3, "", {{"type", "3"}, {"ext", "amr"}, {"duration", "4"}, {"name", "record"}}},
        {"picture without a name", 1, "", {{"type", "1"}, {"ext", "amr"}}},
        {"picture with a name", 1, "p", {{"name", "p"}, {"type", "1"}, {"ext", "amr"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = run([&](DataEngine& h, pf::Action a) {
            // Every row passes extension "amr" and duration 4. Only the audio row expects the
            // duration to be sent.
            return h.uploadWithWithName(c.givenName, pf::Data::fromString("BYTES"), c.type, "amr", 4, a, {});
        });
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, "/info/upload.json");
        Fields text;
        // Collects all parts except the file bytes, which are checked separately below for content
        // and filename.
        for (const auto& part : r.parts)
            if (part.name != "data") text.emplace_back(part.name, part.content);
        EXPECT_EQ(sorted(text), sorted(c.fields));
        ASSERT_TRUE(r.part("data"));
        EXPECT_EQ(r.part("data")->content, "BYTES");
        // The byte part always carries the filename "file", whatever name the caller gave.
        EXPECT_EQ(r.part("data")->filename, "file");
    }
}

// A plain TEST with its own DataEngine: private messages are handed to a sender installed on the
// engine, which builds the PrivateMessage from the call's arguments.
TEST(DataEnginePrivateMessage, GoesToTheInstalledSender) {
    DataEngine hub;
    // With no sender installed, the call returns a null facade.
    EXPECT_FALSE(hub.sendMessageToUid("u2", "L1", "hi", "", "", 0, 1, {}, {}));
    pf::Ref<PrivateMessage> sent;
    std::string local, receiver;
    {
        // Installs the lambda through DataEngine's setter and getter for this block only. The
        // lambda records the message and ids it is handed and returns a null facade.
        const pftest::Installed sender(
            &DataEngine::setPrivateMessageSender, &DataEngine::privateMessageSender,
            [&](const pf::Ref<PrivateMessage>& m, const std::string& l, const std::string& r, pf::Action, pf::Value) {
                sent = m;
                local = l;
                receiver = r;
                return pf::Ref<ZVTaskFacade>();
            });
        // The arguments go in this order: receiver, local id, text, image URL, audio URL, duration
        // and type. The checks below trace each argument to its place: u2 becomes the receiver, L1
        // the local id, 4 the duration and 3 the type.
        hub.sendMessageToUid("u2", "L1", "hi", "https://img", "https://aud", 4, 3, {}, {});
    }
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->text(), "hi");
    EXPECT_EQ(sent->imageUrl(), "https://img");
    EXPECT_EQ(sent->audioUrl(), "https://aud");
    EXPECT_EQ(sent->duration(), 4);
    EXPECT_EQ(sent->type(), 3);
    EXPECT_EQ(local, "L1");
    EXPECT_EQ(receiver, "u2");
}
