/*
 * Reuses UserListResponseParser's parsing, then regroups its dictionary of users by section
 * letter. A null or failed result is passed through untouched.
 */
#include "api/FriendsTipResponseParser.h"

#include "api/ResponseBuilding.h"

pf::Ref<ZVTaskResult> FriendsTipResponseParser::parseData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> result = UserListResponseParser::parseData(data);
    if (!result || !result->isSuccess()) return result;
    // A payload that is not a dictionary is grouped as an empty dictionary, so the result is still
    // a success rather than a failure.
    const pf::Dictionary* users = result->data().asDictionary();
    return ZVTaskResult::successResultWithData(
        pf::Value(ResponseBuilding::groupedBySectionLetter(users ? *users : pf::Dictionary())));
}
