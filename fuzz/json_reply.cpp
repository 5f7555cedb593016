// A server reply through the envelope reader and then through a response parser, building the
// model objects the request names. The first byte picks the parser among every registered one,
// the second the model class, the third the list and object keys; the rest is the reply body.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "api/ApiRegistration.h"
#include "api/JovaResponseParser.h"
#include "model/JVResponseObject.h"
#include "pf/foundation/ClassRegistry.h"

namespace {
std::vector<std::string> gParsers;
std::vector<std::string> gModels;
const char* const kKeys[] = {"", "list", "data", "info", "user", "items", "infos", "result"};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::home();
    registerApiClasses();
    for (const auto& name : pf::ClassRegistry::allNames()) {
        if (pf::ClassRegistry::isSubclass(name, "JovaResponseParser") && JovaResponseParser::parserWithName(name))
            gParsers.push_back(name);
        if (JVResponseObject::conforms(name)) gModels.push_back(name);
    }
    FUZZ_CHECK(gParsers.size() > 20);
    FUZZ_CHECK(gModels.size() > 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in{data, size};
    const std::string& parserName = gParsers[in.take() % gParsers.size()];
    uint8_t model = in.take();
    uint8_t keys = in.take();
    auto parser = JovaResponseParser::parserWithName(parserName);
    FUZZ_CHECK(parser);
    if (model & 0x80) parser->setObjectClassName(gModels[model % gModels.size()]);
    parser->setListKeyName(kKeys[keys & 7]);
    parser->setObjectKeyName(kKeys[(keys >> 3) & 7]);
    auto rest = in.rest();
    parser->parseData(pf::Data(rest.data(), rest.size()));
    return 0;
}
