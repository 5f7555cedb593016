/*
 * Turns a reply's list of names into HanziAndPinYinModel entries, each carrying the name's full
 * pinyin and its initials.
 */
#include "api/InputTipStringResponseParser.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "api/ResponseBuilding.h"
#include "model/HanziAndPinYinModel.h"

pf::Ref<ZVTaskResult> InputTipStringResponseParser::parseData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    if (!env) return failure;
    const pf::Value& body = payload(*env);
    // A payload that is not a dictionary gives the malformed-reply failure. A dictionary without a
    // "list" array returns null, which resultOfReply turns into that same failure.
    if (!body.isDictionary()) return unexpected();
    const pf::Array* names = JsonAddition::safeObjectForKey(body, "list").asArray();
    if (!names) return nullptr;
    pf::Array models;
    for (const pf::Value& name : *names) {
        // Null entries are skipped, so the output can be shorter than the reply's list.
        if (name.isNull()) continue;
        std::string text = name.stringValue();
        models.push_back(pf::Value(HanziAndPinYinModel::initWith(text, ResponseBuilding::fullPinyin(text),
                                                                 ResponseBuilding::pinyinInitials(text))));
    }
    pf::Dictionary out;
    out.set("list", pf::Value(std::move(models)));
    return ZVTaskResult::successResultWithData(pf::Value(std::move(out)));
}
