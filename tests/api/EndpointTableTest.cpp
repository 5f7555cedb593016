// The endpoint table: every parser and object class it names is registered (a misspelled name
// would otherwise yield a silent null), names are unique, every row is called by the code, and
// the hub sends what a row says.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "api/DataEngine.h"
#include "api/Endpoints.h"
#include "api/JovaResponseParser.h"
#include "pf/foundation/ClassRegistry.h"
#include "support/api/ApiServerFixture.h"
#include "support/source/SourceTree.h"
#include "support/runtime/Idle.h"
#include "support/zvkits/ConsoleSink.h"

using namespace apitest;

namespace {

// Classes the table names that later work has not built yet. Each one built must leave this
// list (the test fails for a name listed here that is registered), so it only ever shrinks.
const std::set<std::string> kKnownMissing = {};

TEST(EndpointTable, EveryParserAndObjectClassIsRegistered) {
    std::set<std::string> missing;
    for (const Endpoint* e : Endpoints::all()) {
        if (*e->parser && !JovaResponseParser::parserWithName(e->parser)) missing.insert(e->parser);
        if (*e->objectClass && !pf::ClassRegistry::isRegistered(e->objectClass)) missing.insert(e->objectClass);
    }
    for (const std::string& name : missing)
        EXPECT_TRUE(kKnownMissing.count(name))
            << name << " is named in the endpoint table but not registered: register it in "
            << pftest::registrationPlace(name);
    for (const std::string& name : kKnownMissing)
        EXPECT_TRUE(missing.count(name)) << name << " is registered now: take it off the known-missing list";
}

TEST(EndpointTable, RowsAreWellFormed) {
    std::set<std::string> names;
    for (const Endpoint* e : Endpoints::all()) {
        EXPECT_TRUE(names.insert(e->name).second) << "two rows named " << e->name;
        EXPECT_EQ(e->path[0], '/') << e->name;
        EXPECT_NE(std::string(e->path).find(".json"), std::string::npos) << e->name;
        EXPECT_TRUE(*e->parser) << e->name << " names no parser";
        EXPECT_TRUE(e->method == Endpoint::GET || e->method == Endpoint::FormPOST ||
                    e->method == Endpoint::MultipartPOST)
            << e->name;
        EXPECT_EQ(Endpoints::named(e->name), e);
    }
    EXPECT_EQ(Endpoints::named("no such operation"), nullptr);
}

TEST(EndpointTable, AnUnregisteredParserNamesWhereToRegisterIt) {
    std::string logged;
    {
        const pftest::ConsoleSink console(pftest::everyLogLine, [&](std::string_view text) { logged += text; });
        EXPECT_FALSE(JovaResponseParser::parserWithName("NoSuchResponseParser"));
    }
    EXPECT_NE(logged.find("response parser NoSuchResponseParser is not registered: register it in "
                          "src/api/ApiRegistration.cpp, registerApiClasses()"),
              std::string::npos)
        << logged;
}

// A row nobody calls is a path written for nothing; a row is the hub operation's (or a task's)
// and goes with it.
TEST(EndpointTable, EveryRowIsCalledByTheCode) {
    namespace fs = std::filesystem;
    std::set<std::string> called;  // every Endpoints::<name> the code spells
    for (const auto& entry : fs::recursive_directory_iterator(pftest::sourceTree() + "/src")) {
        const auto name = entry.path().filename().string();
        if (name == "Endpoints.h" || name == "Endpoints.cpp") continue;
        if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string code = text.str();
        for (size_t at = code.find("Endpoints::"); at != std::string::npos; at = code.find("Endpoints::", at + 1)) {
            size_t from = at + 11, to = from;
            while (to < code.size() && (std::isalnum(static_cast<unsigned char>(code[to])) || code[to] == '_')) ++to;
            called.insert(code.substr(from, to - from));
        }
    }
    const std::string table = pftest::sourceFile("src/api/Endpoints.h");
    const std::regex row(R"(\n\s*ROW\((\w+),)");
    size_t rows = 0;
    for (std::sregex_iterator it(table.begin(), table.end(), row), end; it != end; ++it, ++rows) {
        const std::string constant = (*it)[1].str();
        EXPECT_TRUE(called.count(constant))
            << "Endpoints::" << constant << " is called by no code: write its hub operation over it in "
            << "src/api/DataEngine<Section>.cpp (or a task's call), or take the row out";
    }
    EXPECT_EQ(rows, Endpoints::all().size()) << "the rows of src/api/Endpoints.h were not all read";
}

class EndpointHubTest : public ApiServerTest {};

TEST_F(EndpointHubTest, TheHubSendsWhatItsRowSays) {
    auto hub = DataEngine::create();
    const struct {
        const Endpoint& endpoint;
        std::function<void()> send;
    } cases[] = {
        {Endpoints::requestInfoWithId, [&] { hub->requestInfoWithId("7", {}, {}); }},
        {Endpoints::reportWithInfoId, [&] { hub->reportWithInfoId("7", 1, "x", {}, {}); }},
        {Endpoints::requestList14, [&] { hub->requestList(14, "", -1, -1, 20, {}, {}); }},
        {Endpoints::uploadWithWithName, [&] { hub->uploadWithWithName("a", pf::Data("x", 1), 1, "png", 0, {}, {}); }},
    };
    for (const auto& c : cases) {
        server.respond(c.endpoint.path, json(R"({"resCode":0,"data":{}})"));
        size_t before = server.requestsTo(c.endpoint.path).size();
        c.send();
        pftest::runUntilIdle();
        auto sent = server.requestsTo(c.endpoint.path);
        ASSERT_EQ(sent.size(), before + 1) << c.endpoint.name;
        EXPECT_EQ(sent.back().method, c.endpoint.method == Endpoint::GET ? "GET" : "POST") << c.endpoint.name;
    }
}

}  // namespace
