// The friends picker's keystroke: filtering a table of 5,000 friends by the typed text and
// reloading the picker's list (sections, index and the visible rows laid out).
#include <benchmark/benchmark.h>

#include "model/JVUser.h"
#include "people/screens/users/JVMeFriendsListViewController.h"
#include "pf/foundation/Text.h"
#include "people/screens/PeopleScreensRegistration.h"

namespace {

// Models, parsers and cells are made by their registered names, as in the application.
[[maybe_unused]] const bool kClassesRegistered = (registerPeopleScreenClasses(), true);

pf::Dictionary friendsTable(int count) {
    pf::Dictionary table;
    const char* syllables[] = {"a", "bo", "chen", "de", "fei", "gu", "hai", "ji", "ka", "li", "mo", "ni"};
    for (int i = 0; i < count; ++i) {
        const std::string letter(1, char('A' + i % 26));
        std::string nickname = std::string(syllables[i % 12]) + syllables[(i / 12) % 12] + "卡友" + std::to_string(i);
        auto user = pf::make<JVUser>();
        user->setUserId(std::to_string(100000 + i));
        user->setNickname(nickname);
        user->setSignature("每天一局，快乐上分");
        pf::Value section = table.find(letter) ? *table.find(letter) : pf::Value(pf::Array());
        pf::Array users = section.asArray() ? *section.asArray() : pf::Array();
        users.push_back(pf::Value(pf::Ref<pf::Object>(user)));
        table.set(letter, pf::Value(std::move(users)));
    }
    return table;
}

void BM_FriendsPickerKeystroke(benchmark::State& state) {
    auto picker = pf::make<JVMeFriendsListViewController>();
    picker->view();
    picker->reloadFriends(friendsTable(5000));
    picker->tableView()->layoutIfNeeded();
    const char* texts[] = {"ka", "kai", "ka", "k"};
    size_t i = 0;
    for (auto _ : state) {
        picker->searchBarTextDidChange(*picker->searchBar(), texts[i++ % 4]);
        picker->tableView()->layoutIfNeeded();
        benchmark::DoNotOptimize(picker->keyArray().size());
    }
}
BENCHMARK(BM_FriendsPickerKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
