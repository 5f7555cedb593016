// The tool page bridge on the scripted web view: batches run in order with their answers, unknown
// commands are logged and never answered, answers chained during a pass join it, and an answer
// reaches only the document that asked. Commands with fakes: sign-in, who is signed in, device,
// installed applications and the screens "toView" opens.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "ZVKits/ZVFoundation/ZVLoggerImpl.h"
#include "api/ApiConfiguration.h"
#include "api/ApiServices.h"
#include "api/IdentifierAddition.h"
#include "api/RunInfo.h"
#include "model/JVUser.h"
#include "pf/foundation/Json.h"
#include "pf/net/CookieStorage.h"
#include "pf/ui/Application.h"
#include "pf/ui/Screen.h"
#include "pf/ui/ScriptedWebViewBackend.h"
#include "support/runtime/Idle.h"
#include "support/screens/PortalSession.h"
#include "support/screens/Routers.h"
#include "support/screens/ScreenTest.h"
#include "support/zvkits/ConsoleSink.h"
#include "tools/bridge/JVNativeJsObject.h"
#include "tools/bridge/JVToolCommandDelegate.h"
#include "ui/ScreenServices.h"

namespace {

// The one address every test page is defined under and loaded from; definePage binds the scripted
// page to it and the destructor's clearPages drops it again.
constexpr const char* kPage = "https://tool.example/index.html";

// Reads the whole log file as it stands; tests take this before a step and look only at the suffix
// written after it, so earlier lines never satisfy a search.
std::string readLog() {
    std::ifstream in(ZVLoggerImpl::sharedInstance().logFilePath());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Builds the exact script the bridge hands the page for an answer with this id, code and message,
// so expected answers compare as whole strings with what the page received.
std::string callback(const std::string& id, int code, const std::string& message) {
    JVCommandResult r;
    r.setCallbackId(id);
    r.setCode(code);
    r.setMessage(message);
    return JVNativeJsObject::callbackScript(r);
}

// A web view showing one scripted page, a bridge and a command delegate wired as the tool screen
// wires them, on a navigation controller the commands open screens from.
class BridgeTest : public pftest::ScreenTest {
protected:
    // Kept as a member so the log level it sets holds for the whole fixture, covering the log
    // lines the tests search for.
    const pftest::LogLevel everyLine_{7};
    // Drops the scripted pages and the URL opener so no page or opener outlives the test that set
    // it.
    ~BridgeTest() override {
        pf::ScriptedWebViewBackend::clearPages();
        pf::Application::sharedApplication().setURLOpener(nullptr);
    }

    // The page is defined before the load, and the load runs to idle before the bridge attaches.
    // Each call replaces web, bridge and commands, so a loop that opens per case starts every case
    // with no earlier answers.
    void open(pf::ScriptedPage page = {}) {
        pf::ScriptedWebViewBackend::definePage(kPage, std::move(page));
        web = pf::make<pf::WebView>(pf::Rect(0, 0, 320, 548));
        web->loadRequest(pf::HttpRequest(kPage));
        runUntilIdle();
        bridge = pf::make<JVNativeJsObject>();
        commands = pf::make<JVToolCommandDelegate>();
        bridge->setWebView(web);
        bridge->setCommandDelegate(commands);
        // Wired both ways: the bridge passes commands to the delegate, and the delegate sends its
        // answers back through the bridge.
        commands->setBridgeObj(bridge);
        commands->setNavC(pf::cast<pf::NavigationController>(navigation().self<pf::NavigationController>()));
        // The tool screen's guard: here the page may learn who is signed in unless a test says not.
        commands->setUserGuard([this] { return tellsUser; });
    }
    // Scripts the page was given after the fetch: the answers, in order.
    std::vector<std::string> answers() {
        // Only scripts containing nativeCallback count, so the page's other evaluated scripts
        // never show up as answers.
        std::vector<std::string> out;
        for (const auto& s : static_cast<pf::ScriptedWebViewBackend&>(web->backend()).evaluatedScripts())
            if (s.find("nativeCallback") != std::string::npos) out.push_back(s);
        return out;
    }
    // The login type defaults to 0; the guest tests pass JVUser::kLoginTypeGuest instead.
    static pf::Ref<JVUser> user(const std::string& id, const std::string& name, const std::string& nick, int type = 0) {
        auto u = pf::make<JVUser>();
        u->setUserId(id);
        u->setUsername(name);
        u->setNickname(nick);
        u->setLoginType(type);
        return u;
    }

    // Records every screen, payload and video the commands open instead of showing them; cases
    // clear it before each command they check.
    std::shared_ptr<pftest::RecordingRouter> router = std::make_shared<pftest::RecordingRouter>();
    // Declared after router, so router is already built when the replacement takes it; it installs
    // the recorder in ScreenServices for the fixture's life.
    ScreenServices::Replacement routing{{.router = router}};
    pf::Ref<pf::WebView> web;
    pf::Ref<JVNativeJsObject> bridge;
    pf::Ref<JVToolCommandDelegate> commands;
    // Read by the guard on every call, so a test can flip it between commands.
    bool tellsUser = true;
};

// An entry is [callbackId, name, arguments]. Arguments are kept when they are an object or a
// string that parses to one; a string that is not JSON, an array, or a string holding an array
// gives none.
TEST(JVCommand, DecodesEntries) {
    const struct {
        const char* entry;
        const char* callbackId;  // as the answer carries it
        const char* name;        // nullptr: no name
        const char* arguments;   // JSON of the arguments, nullptr: none
    } cases[] = {
        {R"(["c1","getJovaInfo",null])", "c1", "getJovaInfo", nullptr},
        {R"(["c2","toView",{"to":"superView"}])", "c2", "toView", R"({"to":"superView"})"},
        {R"(["c3","toView","{\"to\":\"infoDetail\",\"id\":\"7\"}"])", "c3", "toView",
         R"({"to":"infoDetail","id":"7"})"},
        {R"(["c4","toView","not json"])", "c4", "toView", nullptr},
        {R"(["c5","toView",[1,2]])", "c5", "toView", nullptr},
        {R"(["c6","toView","[1]"])", "c6", "toView", nullptr},
        {R"([null,"getAuthInfo"])", "(null)", "getAuthInfo", nullptr},
        {R"([12,null])", "12", JVCommand::kNullMethodName, nullptr},
        {R"(["c7"])", "c7", JVCommand::kNullMethodName, nullptr},
        {R"([])", "(null)", nullptr, nullptr},
    };
    // Ids: null or absent gives the text "(null)" and 12 gives "12". A null or missing name in a
    // non-empty entry gives kNullMethodName, and only the empty array has no name at all.
    for (const auto& c : cases) {
        auto command = JVCommand::commandFromJson(*pf::Json::parse(c.entry));
        ASSERT_TRUE(command) << c.entry;
        EXPECT_EQ(command->callbackIdText(), c.callbackId) << c.entry;
        EXPECT_EQ(command->className(), "") << c.entry;
        // Presence is compared first and the value only when both sides have one, so a mismatch is
        // reported without reading an empty optional.
        EXPECT_EQ(command->methodName().has_value(), c.name != nullptr) << c.entry;
        if (c.name && command->methodName()) {
            EXPECT_EQ(*command->methodName(), c.name) << c.entry;
        }
        EXPECT_EQ(command->arguments().has_value(), c.arguments != nullptr) << c.entry;
        if (c.arguments && command->arguments()) {
            // Compared as written JSON, so the key order the writer produces must match the order
            // in the table.
            EXPECT_EQ(pf::Json::write(pf::Value(*command->arguments())), c.arguments) << c.entry;
        }
    }
    // A string or an object is not an entry, so no command comes of it, while even an empty array
    // still yields one.
    EXPECT_FALSE(JVCommand::commandFromJson(pf::Value("text")));
    EXPECT_FALSE(JVCommand::commandFromJson(pf::Value(pf::Dictionary{})));
}

TEST_F(BridgeTest, BatchesRunInOrderAndOnlyPageCommandsAnswer) {
    // An empty cookie store makes the auth answer carry "cookie":"", so answers compare whole
    // against auth.
    pf::CookieStorage::shared().deleteAll();
    ApiServices::currentRunInfo().setUser(user("10001", "yunzhong", "云中漫步"));
    const std::string auth = R"({"cookie":"","uid":"10001","username":"yunzhong","nickname":"云中漫步"})";
    const struct {
        const char* name;
        std::string batch;
        std::vector<std::string> answers;
        std::vector<std::string> logLines;
    } cases[] = {
        {"empty batch", "[]", {}, {}},
        {"empty text", "", {}, {}},
        {"not json", "[[", {}, {}},
        {"not an array", R"({"a":1})", {}, {}},
        {"one command", R"([["c1","getAuthInfo",null]])", {callback("c1", 0, auth)}, {}},
        {"unknown command",
         R"([["c2","noSuchThing",{}]])",
         {},
         {"ERROR: Method 'noSuchThing:' not defined in Plugin ''", R"(FAILED pluginJSON = ["c2","noSuchThing",{}])"}},
        {"operation of the delegate that is no page command",
         R"([["c3","loginDidFinish",null]])",
         {},
         {"ERROR: Method 'loginDidFinish:' not defined in Plugin ''"}},
        {"null callback id", R"([[null,"getAuthInfo"]])", {callback("(null)", 0, auth)}, {}},
        {"non-array entry among others",
         R"([5,["c4","getAuthInfo"],[]])",
         {callback("c4", 0, auth)},
         {"FAILED pluginJSON = 5", "ERROR: Classname and/or methodName not found for command."}},
        {"string arguments",
         R"([["c5","getAppInfo","{\"list\":[{\"appid\":\"\",\"name\":\"x\"}]}"]])",
         {callback("c5", 0, R"({"list":[{"appid":"","name":"x","installed":false}]})")},
         {}},
        {"getAppInfo without arguments", R"([["c6","getAppInfo"]])", {callback("c6", 0, "")}, {}},
        {"commands that never answer",
         R"([["c7","openURL"],["c8","toView"],["c9","toView",{"to":"nowhere"}]])",
         {},
         {}},
    };
    // Every case gets a fresh page and its own log slice. A bad entry such as 5 or [] is logged
    // and skipped while the rest of its batch still runs, and unknown or delegate-only names are
    // logged but never answered.
    for (const auto& c : cases) {
        open();
        const std::string before = readLog();
        bridge->executeCommand(c.batch);
        EXPECT_EQ(answers(), c.answers) << c.name;
        // Only what this batch wrote, so a line logged by an earlier case cannot match.
        const std::string log = readLog().substr(before.size());
        for (const auto& line : c.logLines) EXPECT_NE(log.find(line), std::string::npos) << c.name << ": " << line;
        // The pass ends inside executeCommand, so the bridge is idle again once the call returns.
        EXPECT_FALSE(bridge->isExecuting());
    }
    // No case opens a screen, not even toView without arguments or to an unknown target.
    EXPECT_TRUE(router->opened.empty());
    ApiServices::currentRunInfo().setUser(nullptr);
}

TEST_F(BridgeTest, AnswerChainsABatchIntoTheRunningPass) {
    ApiServices::currentRunInfo().setUser(user("10001", "yunzhong", "云中漫步"));
    pf::ScriptedPage page;
    // Counts evaluations so the chained batch is handed back only once and cannot chain again.
    int evaluated = 0;
    page.evaluate = [&](const std::string& script) -> std::string {
        // The answer to c1 hands back a further batch, which runs before the pass ends.
        if (script.find("\"c1\"") != std::string::npos && evaluated++ == 0) return R"([["c2","getJovaInfo"]])";
        return "";
    };
    open(page);
    bridge->executeCommand(R"([["c1","getAuthInfo"],["c3","getAuthInfo"]])");
    auto got = answers();
    // Three answers in the order c1, c3, c2: the batch returned by c1's answer runs after c3,
    // which was already queued in the pass, not between c1 and c3.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_NE(got[0].find("\"c1\""), std::string::npos);
    EXPECT_NE(got[1].find("\"c3\""), std::string::npos);
    EXPECT_NE(got[2].find("\"c2\""), std::string::npos);
    ApiServices::currentRunInfo().setUser(nullptr);
}

TEST_F(BridgeTest, DeferredAnswerReachesOnlyItsDocumentWhileTheBridgeLives) {
    open();
    // The answer is tagged with the document shown now; the bridge delivers it only while that
    // document is still current.
    auto result = JVCommandResult::commandResultWithcallId("d1", 0, "{}");
    result->setDocument(bridge->currentDocument());
    // Outside a pass: evaluated on a later turn.
    bridge->sendResult(result);
    // Sent outside a pass, it waits for the next turn instead of being evaluated at once.
    EXPECT_TRUE(answers().empty());
    runUntilIdle();
    EXPECT_EQ(answers().size(), 1u);

    // The page moved on before the turn came.
    bridge->sendResult(result);
    // The document changes before the turn, so the answer is dropped and the count stays at one.
    bridge->documentDidChange();
    runUntilIdle();
    EXPECT_EQ(answers().size(), 1u);

    // The tool screen went away before the turn came.
    result->setDocument(bridge->currentDocument());
    bridge->sendResult(result);
    // Both the bridge and the delegate go away with the answer still pending; the turn then
    // delivers nothing.
    bridge.reset();
    commands.reset();
    runUntilIdle();
    EXPECT_EQ(answers().size(), 1u);
}

TEST(JVNativeJsObjectScripts, EveryValueIsALiteral) {
    JVCommandResult r;
    r.setCallbackId("c'1");
    r.setCode(0);
    r.setMessage("a'b\\c\"d\ne\xE2\x80\xA8</script>中文");
    EXPECT_EQ(JVNativeJsObject::callbackScript(r),
              "k5bridge.require('k5bridge/exec').nativeCallback(\"c'1\",\"0\","
              "\"a'b\\\\c\\\"d\\u000ae\\u2028<\\/script>中文\",\"NO\");");
    // No parameters are written as null, and this script has no trailing semicolon, unlike the
    // callback's.
    EXPECT_EQ(JVNativeJsObject::navigateScript("cards/list", std::nullopt), "k5client.navigate(\"cards/list\",null)");
    EXPECT_EQ(JVNativeJsObject::navigateScript("a", pf::Dictionary{{"id", "7\xE2\x80\xA9"}}),
              "k5client.navigate(\"a\",{\"id\":\"7\\u2029\"})");
}

// ---- Commands -----------------------------------------------------------------------------------

TEST_F(BridgeTest, AuthInfoStopsAtTheFirstMissingValueAndCarriesTheServersCookies) {
    pf::CookieStorage::shared().deleteAll();
    // The cookie field is HttpOnly only when a case asks for it.
    auto cookie = [](const char* name, const char* value, const std::string& domain, bool httpOnly = false) {
        pf::HttpCookie c;
        c.name = name;
        c.value = value;
        c.domain = domain;
        c.httpOnly = httpOnly;
        return c;
    };
    // Only cookies of the API host are carried, so the one set for elsewhere.example never shows
    // up.
    const std::string apiHost = pf::Url(APIBaseURL()).host();
    open();
    // Fields stop at the first empty one. An empty nickname drops only the nickname; an empty
    // username also drops the nickname it comes before; no user leaves only the cookie.
    const struct {
        pf::Ref<JVUser> user;
        const char* expected;
    } cases[] = {
        {user("10001", "yunzhong", "云中漫步"),
         R"({"cookie":"","uid":"10001","username":"yunzhong","nickname":"云中漫步"})"},
        {user("10001", "yunzhong", ""), R"({"cookie":"","uid":"10001","username":"yunzhong"})"},
        {user("10001", "", "云中漫步"), R"({"cookie":"","uid":"10001"})"},
        {nullptr, R"({"cookie":""})"},
    };
    for (const auto& c : cases) {
        ApiServices::currentRunInfo().setUser(c.user);
        // Built anew on every call from the user set now, so one delegate serves every case.
        EXPECT_EQ(commands->authInfoText(), c.expected);
    }
    pf::CookieStorage::shared().setCookie(cookie("JSESSIONID", "s3cr3t", apiHost));
    pf::CookieStorage::shared().setCookie(cookie("uin", "42", apiHost));
    pf::CookieStorage::shared().setCookie(cookie("other", "x", "elsewhere.example"));
    // The session the server marked HttpOnly never reaches a page.
    pf::CookieStorage::shared().setCookie(cookie("K5SESSION", "httponly-session", apiHost, true));
    // Joined as name=value pairs with ";" and no space, in the order set. The other host's cookie
    // and the HttpOnly session are left out.
    EXPECT_EQ(pf::Value(*pf::Json::parse(commands->authInfoText()))["cookie"].stringValue(),
              "JSESSIONID=s3cr3t;uin=42");
    // Checked through the bridge as well: the answer the page gets never carries the HttpOnly
    // value.
    bridge->executeCommand(R"([["h1","getAuthInfo"]])");
    ASSERT_FALSE(answers().empty());
    EXPECT_EQ(answers().back().find("httponly-session"), std::string::npos);

    // A page the guard keeps out (a tool that does not ask for the user, or not its own address)
    // is told nothing, also after a sign-in it asked for.
    ApiServices::currentRunInfo().setUser(user("10001", "yunzhong", "云中漫步"));
    // With the guard closed, both the text and the answer are empty even though a user is signed
    // in.
    tellsUser = false;
    EXPECT_EQ(commands->authInfoText(), "");
    bridge->executeCommand(R"([["h2","getAuthInfo"]])");
    EXPECT_EQ(answers().back(), callback("h2", 0, ""));
    // Stands in for a startLogin the page sent earlier; loginDidFinish answers it on a later turn,
    // and the closed guard still keeps the message empty.
    commands->setStartLoginCommand(JVCommand::commandFromJson(*pf::Json::parse(R"(["h3","startLogin"])")));
    commands->loginDidFinish(true);
    runUntilIdle();
    EXPECT_EQ(answers().back(), callback("h3", 0, ""));
    tellsUser = true;

    // Neither the cookie nor the device id reaches the log.
    const std::string before = readLog();
    // Two more answers prove both commands ran; the log then names the command id a1 but holds
    // neither the cookie value nor the device id.
    const size_t answered = answers().size();
    bridge->executeCommand(R"([["a1","getAuthInfo"],["a2","getJovaInfo"]])");
    EXPECT_EQ(answers().size(), answered + 2);
    const std::string log = readLog().substr(before.size());
    EXPECT_EQ(log.find("s3cr3t"), std::string::npos);
    EXPECT_EQ(log.find(IdentifierAddition::uniqueDeviceIdentifier()), std::string::npos);
    EXPECT_NE(log.find("a1"), std::string::npos);
    pf::CookieStorage::shared().deleteAll();
    ApiServices::currentRunInfo().setUser(nullptr);
}

TEST_F(BridgeTest, JovaInfoDescribesDeviceAndApplication) {
    const struct {
        float width, height, scale;
        const char* size;
    } screens[] = {{320, 568, 2, "640x1136"}, {320, 480, 1, "320x480"}};
    auto& screen = pf::Screen::main();
    const auto saved = screen.bounds().size;
    const float savedScale = screen.scale();
    for (const auto& s : screens) {
        screen.setSize({s.width, s.height});
        screen.setScale(s.scale);
        EXPECT_EQ(JVToolCommandDelegate::screenSizeText(), s.size);
    }
    // The main screen is restored before open(), so the info's screenSize below comes from the
    // restored screen.
    screen.setSize(saved);
    screen.setScale(savedScale);
    open();
    pf::Value info = *pf::Json::parse(commands->jovaInfoText());
    EXPECT_EQ(info["appName"].stringValue(), "Jova");
    EXPECT_EQ(info["appOSModule"].stringValue(), "iPhone");
    EXPECT_EQ(info["protocolVer"].stringValue(), "1.2.0");
    EXPECT_EQ(info["deviceId"].stringValue(), IdentifierAddition::uniqueDeviceIdentifier());
    EXPECT_EQ(info["screenSize"].stringValue(), "640x1136");
}

TEST_F(BridgeTest, AppInfoMarksEachNamedApplication) {
    // Registering the scheme makes "someapp" count as installed until it is unregistered at the
    // end.
    pf::Application::sharedApplication().registerURLScheme("someapp");
    open();
    // The entry 7 is no object and is left out of the answer, while {"appid":12} stays with
    // installed false. Each kept entry keeps its own keys and gains "installed".
    bridge->executeCommand(
        R"([["g1","getAppInfo",{"list":[{"appid":"someapp","name":"x"},{"appid":"other"},{"appid":""},7,{"appid":12},)"
        R"({"appid":"https://www.example.com/x?"},{"appid":"someapp://a#"}]}]])");
    ASSERT_EQ(answers().size(), 1u);
    // Only scheme names are asked about: an address the system would open is no application.
    EXPECT_EQ(
        answers()[0],
        callback(
            "g1", 0,
            R"({"list":[{"appid":"someapp","name":"x","installed":true},{"appid":"other","installed":false},)"
            R"({"appid":"","installed":false},{"appid":12,"installed":false},)"
            R"({"appid":"https://www.example.com/x?","installed":false},{"appid":"someapp://a#","installed":false}]})"));
    // A null list is answered with an empty list, while a missing argument (the batch test's c6)
    // is answered with an empty message.
    bridge->executeCommand(R"([["g2","getAppInfo",{"list":null}]])");
    EXPECT_EQ(answers().back(), callback("g2", 0, R"({"list":[]})"));
    pf::Application::sharedApplication().unregisterURLScheme("someapp");
}

TEST_F(BridgeTest, ToViewOpensTheRoutersScreens) {
    ApiServices::currentRunInfo().setUser(user("10001", "yunzhong", "云中漫步"));
    open();
    const struct {
        const char* args;
        const char* screen;  // className or "payload atype/apid/apname"
    } cases[] = {
        {R"({"to":"infoDetail","id":"5005","name":"x"})", "payload 1/5005/x"},
        {R"({"to":"userDetail","id":"10001"})", "payload 2/10001/"},
        {R"({"to":"atDetail","name":"小梅同学"})", "payload 2//小梅同学"},
        {R"({"to":"srcDetail","id":"3"})", "payload 3/3/"},
        {R"({"to":"subjectDetail","id":"41"})", "payload 4/41/"},
        {R"({"to":"topicDetail","name":"天梯"})", "payload 5//天梯"},
        {R"({"to":"videoPlay","url":"https://portal.example/v.mp4"})", "video https://portal.example/v.mp4 -1"},
        {R"({"to":"videoPlay"})", "video  -1"},
        {R"({"to":"writeDiscuss","content":"来自工具"})", "JVWriteViewController preString=来自工具"},
        {R"({"to":"somewhere"})", ""},
    };
    // The recorders are cleared first, so each case sees only what its own command opened. A video
    // is checked first, then a payload, then an opened screen; "somewhere" opens nothing.
    for (const auto& c : cases) {
        router->opened.clear();
        router->payloads.clear();
        router->videos.clear();
        bridge->executeCommand(std::string(R"([["t","toView",)") + c.args + "]]");
        std::string got;
        if (!router->videos.empty()) {
            got = "video " + router->videos[0];
        } else if (!router->payloads.empty()) {
            // The payload's atype is 1 to 5 across infoDetail, userDetail, atDetail, srcDetail,
            // subjectDetail and topicDetail; apid or apname stays empty when the page sent no id
            // or name.
            pf::Value p(router->payloads[0]);
            got =
                "payload " + p["atype"].stringValue() + "/" + p["apid"].stringValue() + "/" + p["apname"].stringValue();
        } else if (!router->opened.empty()) {
            pf::Value p(router->opened[0].parameters);
            got = router->opened[0].className + " preString=" + p["preString"].stringValue();
        }
        EXPECT_EQ(got, c.screen) << c.args;
        // No toView target is ever answered, whatever screen it opened.
        EXPECT_TRUE(answers().empty()) << c.args;
    }
    // The guest is asked to sign in instead of writing.
    ApiServices::currentRunInfo().setUser(user("g", "", "", JVUser::kLoginTypeGuest));
    router->opened.clear();
    bridge->executeCommand(R"([["t","toView",{"to":"writeDiscuss","content":"x"}]])");
    ASSERT_EQ(router->opened.size(), 1u);
    EXPECT_EQ(router->opened[0].className, "JVLoginViewController");
    ApiServices::currentRunInfo().setUser(nullptr);
}

TEST_F(BridgeTest, GuestStartLoginWaitsForTheLoginScreen) {
    ApiServices::currentRunInfo().setUser(user("g", "", "", JVUser::kLoginTypeGuest));
    open();
    // Two startLogin commands in one batch open a single login screen, with the delegate as its
    // delegate, and nothing is answered until the login finishes.
    bridge->executeCommand(R"([["s1","startLogin"],["s2","startLogin"]])");
    ASSERT_EQ(router->opened.size(), 1u);
    EXPECT_EQ(router->opened[0].className, "JVLoginViewController");
    EXPECT_EQ(pf::Value(router->opened[0].parameters)["delegate"].asObject(), commands);
    EXPECT_TRUE(answers().empty());

    // Closed without signing in: code 1, and the second command is never answered.
    commands->loginDidFinish(false);
    runUntilIdle();
    EXPECT_EQ(answers(), (std::vector<std::string>{callback("s1", 1, "")}));

    // Signed in this time.
    bridge->executeCommand(R"([["s3","startLogin"]])");
    // The new user is set before loginDidFinish, so the answer carries that user's auth info with
    // code 0.
    ApiServices::currentRunInfo().setUser(user("10002", "xiaomei", "小梅同学"));
    commands->loginDidFinish(true);
    runUntilIdle();
    ASSERT_EQ(answers().size(), 2u);
    // The quotes are escaped because the auth JSON sits inside the callback's string literal.
    EXPECT_NE(answers()[1].find(R"(\"uid\":\"10002\",\"username\":\"xiaomei\",\"nickname\":\"小梅同学\")"),
              std::string::npos);
    EXPECT_NE(answers()[1].find("(\"s3\",\"0\""), std::string::npos);
    ApiServices::currentRunInfo().setUser(nullptr);
}

TEST_F(BridgeTest, SignedInStartLoginAnswersAfterTheSignInCheckEvenWhenItFails) {
    ASSERT_TRUE(pftest::signInAsDemoUser());
    for (bool fail : {false, true}) {
        open();
        // The second round makes the sign-in check's unread-count request fail with 500; the
        // answer is still code 0 with the signed-in user's uid.
        if (fail) {
            portal::Fault fault;
            fault.path = "/info/getUnReadInfoCount.json";
            fault.httpStatus = 500;
            portal().get().addFault(fault);
        }
        bridge->executeCommand(R"([["s1","startLogin"]])");
        // A signed-in user gets no login screen; the answer only arrives after the sign-in check,
        // on a later turn.
        EXPECT_TRUE(router->opened.empty());
        runUntilIdle();
        ASSERT_EQ(answers().size(), 1u) << fail;
        EXPECT_NE(answers()[0].find("(\"s1\",\"0\""), std::string::npos);
        EXPECT_NE(answers()[0].find(R"(\"uid\":\"10001\")"), std::string::npos);
    }
}

TEST_F(BridgeTest, TeardownCancelsTheSignInCheckAndItsAnswer) {
    ASSERT_TRUE(pftest::signInAsDemoUser());
    open();
    bridge->executeCommand(R"([["s1","startLogin"]])");
    // The delegate goes away while the sign-in check is still running, so after idle the page has
    // received no answer.
    commands.reset();
    runUntilIdle();
    EXPECT_TRUE(answers().empty());
}

}  // namespace
