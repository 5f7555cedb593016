/*
 * Parses the news ids reply into a dictionary of ids, summaries, raw bytes and banners. A static
 * helper later parses stored bytes again to get the summaries back.
 */
#include "api/InfoIdsResponseParser.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "api/ResponseBuilding.h"

pf::Ref<ZVTaskResult> InfoIdsResponseParser::parseData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    if (!env) return failure;
    const pf::Value& body = payload(*env);
    const pf::Value& ids = JsonAddition::safeObjectForKey(body, "infoIds");
    const pf::Value& infos = JsonAddition::safeObjectForKey(body, "infoList");
    const pf::Value& banners = JsonAddition::safeObjectForKey(body, "infoBannerList");

    // The entries go in this order and the result ends at the first one missing.
    pf::Dictionary out;
    // The nesting makes the result a prefix of that order. With "infoIds" and "infoBannerList" but
    // no "infoList", only "infoIds" is set and the banners are dropped. With no "infoIds", the
    // success carries an empty dictionary.
    if (!ids.isNull()) {
        out.set("infoIds", ids);
        if (!infos.isNull()) {
            out.set("infoSummaries", pf::Value(ResponseBuilding::infoSummaries(infos)));
            // "rawData" holds the whole reply's bytes, envelope included, so infoSummariesWithData
            // can parse them again later.
            out.set("rawData", pf::Value(data));
            if (!banners.isNull()) out.set("infoBanners", pf::Value(ResponseBuilding::objects("InfoBanner", banners)));
        }
    }
    return ZVTaskResult::successResultWithData(pf::Value(std::move(out)));
}

std::optional<pf::Array> InfoIdsResponseParser::infoSummariesWithData(const pf::Data& data) {
    // A fresh parser parses the stored bytes again. A failed envelope, or a reply without
    // "infoList", yields nothing.
    auto result = pf::make<InfoIdsResponseParser>()->parseData(data);
    if (!result || !result->isSuccess()) return std::nullopt;
    const pf::Array* summaries = result->data()["infoSummaries"].asArray();
    if (!summaries) return std::nullopt;
    return *summaries;
}
