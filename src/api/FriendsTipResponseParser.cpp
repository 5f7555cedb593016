#include "api/FriendsTipResponseParser.h"

#include "api/ResponseBuilding.h"

pf::Ref<ZVTaskResult> FriendsTipResponseParser::parseData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> result = UserListResponseParser::parseData(data);
    if (!result || !result->isSuccess()) return result;
    std::vector<std::pair<std::string, pf::Value>> named;
    if (const pf::Dictionary* users = result->data().asDictionary())
        for (const auto& [name, user] : *users) named.emplace_back(name, user);
    return ZVTaskResult::successResultWithData(pf::Value(ResponseBuilding::groupedBySectionLetter(std::move(named))));
}
