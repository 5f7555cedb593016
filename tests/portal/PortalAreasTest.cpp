// The portal's areas are registered in one place: every <Area>Endpoints.cpp has a register
// function, and Endpoints.cpp calls each one. A new area whose function nobody calls would serve
// nothing and fail no other test that does not happen to call it.
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "portal/Endpoints.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(PortalAreas, EveryAreasRegisterFunctionIsCalledFromOnePlace) {
    const fs::path folder = fs::path(PF_SOURCE_DIR) / "portal/lib/portal";
    const std::string calls = readFile(folder / "Endpoints.cpp");
    const std::regex definition(R"(\nvoid (register\w+Endpoints)\(Endpoints::Registrar& \w+\) \{)");
    std::set<std::string> defined;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".cpp") continue;
        const std::string text = readFile(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), definition), end; it != end; ++it) {
            const std::string function = (*it)[1].str();
            defined.insert(function);
            EXPECT_NE(calls.find("    " + function + "(calls);"), std::string::npos)
                << function << " (" << entry.path().filename().string() << ") is called by nobody: call it "
                << "from registerEveryArea() in portal/lib/portal/Endpoints.cpp";
        }
    }
    EXPECT_GE(defined.size(), 15u) << "the areas' register functions were not found";
    // And the calls they add are there: one path of a few areas.
    for (const char* path :
         {"/info/getHeadRecommend.json", "/guessing/getBanner.json", "/user/follow.json", "/set/get_bindingInfo.json"})
        EXPECT_TRUE(portal::Endpoints::api(path)) << path;
}

}  // namespace
