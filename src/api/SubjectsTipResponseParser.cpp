/*
 * Builds the subject-tip answer from the payload's list. Every parseable tip with an avatar adds
 * its name-to-URL pair, and each subscribed tip adds a HanziAndPinYinModel carrying its full
 * pinyin and initials. A failed envelope returns its own failure, and a payload that is not a
 * dictionary returns no result.
 */
#include "api/SubjectsTipResponseParser.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "api/ResponseBuilding.h"
#include "model/HanziAndPinYinModel.h"
#include "model/SubjectTip.h"

pf::Ref<ZVTaskResult> SubjectsTipResponseParser::parseData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    if (!env) return failure;
    const pf::Value& body = payload(*env);
    if (!body.isDictionary()) return nullptr;
    pf::Dictionary nameToUrl;
    pf::Array subscribed;
    // A missing or non-array list leaves both outputs empty, which is still a success.
    if (const pf::Array* tips = JsonAddition::safeObjectForKey(body, "list").asArray()) {
        for (const pf::Value& item : *tips) {
            auto tip = SubjectTip::tipWithDictionary(item);
            if (!tip) continue;
            const pf::Value& avatar = JsonAddition::safeObjectForKey(item, "avatar");
            // Keyed by subject name, so a later tip with the same name replaces the earlier URL.
            if (!avatar.isNull()) nameToUrl.set(tip->subjectName(), pf::Value(tip->avatarUrl()));
            if (tip->subscribed()) {
                const std::string& name = tip->subjectName();
                subscribed.push_back(pf::Value(HanziAndPinYinModel::initWith(name, ResponseBuilding::fullPinyin(name),
                                                                             ResponseBuilding::pinyinInitials(name))));
            }
        }
    }
    pf::Dictionary out;
    out.set("kKeyOfSubjectNameToUrl", pf::Value(std::move(nameToUrl)));
    out.set("list", pf::Value(std::move(subscribed)));
    return ZVTaskResult::successResultWithData(pf::Value(std::move(out)));
}
