// Parsing replies is the hot path of every screen: a page of 50 users built through the generic
// list parser, and the body cipher of a login.
#include <benchmark/benchmark.h>

#include "api/JovaResponseParser.h"
#include "api/LoginBody.h"
#include "pf/foundation/Json.h"
#include "api/ApiRegistration.h"

namespace {

// Models, parsers and cells are made by their registered names, as in the application.
[[maybe_unused]] const bool kClassesRegistered = (registerApiClasses(), true);

pf::Data userPage(int count) {
    pf::Array list;
    for (int i = 0; i < count; ++i) {
        list.push_back(
            pf::Value(pf::Dictionary{{"userId", pf::Value(std::to_string(100000 + i))},
                                     {"nickname", pf::Value("玩家" + std::to_string(i))},
                                     {"avatar", pf::Value("https://img.example/a/" + std::to_string(i) + ".png")},
                                     {"userType", 1},
                                     {"fansCount", i * 3},
                                     {"integration", int64_t(1) << 33},
                                     {"follow", i % 2 == 0},
                                     {"birthday", 946684800000.0},
                                     {"signature", pf::Value("签名 signature text")}}));
    }
    pf::Value reply(pf::Dictionary{{"resCode", 0}, {"data", pf::Value(pf::Dictionary{{"list", pf::Value(list)}})}});
    return pf::Json::writeData(reply);
}

void BM_ListOfUsers(benchmark::State& state) {
    pf::Data bytes = userPage(int(state.range(0)));
    for (auto _ : state) {
        auto parser = JovaResponseParser::parserWithName("JovaResponseParser");
        parser->setListKeyName("list");
        parser->setObjectClassName("JVUser");
        benchmark::DoNotOptimize(parser->parseData(bytes));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ListOfUsers)->Arg(50)->Arg(500);

void BM_LoginBodyCipher(benchmark::State& state) {
    for (auto _ : state) {
        std::string body = LoginBody::bodyWithType(0, "player@example.com", "correct horse battery staple");
        benchmark::DoNotOptimize(LoginBody::encryptedBody(body, "00112233445566778899AABBCCDDEEFF"));
    }
}
BENCHMARK(BM_LoginBodyCipher);

}  // namespace

BENCHMARK_MAIN();
