/*
 * Fills in the report form's eight reasons and its request for JVInfoFormScreen. The info id comes
 * straight from the route or from an Info.
 */
#include "app/screens/JVInfoReportViewController.h"

#include "api/DataEngine.h"
#include "model/Info.h"
#include "pf/foundation/ClassRegistry.h"

void JVInfoReportViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    pf::Value p(parameters);
    // A string or number "infoId" takes priority over "info".
    if (p["infoId"].isString() || p["infoId"].isNumber()) setInfoId(p["infoId"].stringValue());
    else if (auto info = p["info"].as<Info>()) setInfoId(info->infoId());
}

std::vector<JVInfoFormScreen::Choice> JVInfoReportViewController::choices() const {
    static const char* const kReasons[] = {"色情低俗", "广告营销", "人身攻击", "虚假谣言",
                                           "侵犯版权", "违法信息", "恶意刷屏", "其他理由"};
    std::vector<Choice> list;
    // For i 0: button 21, radio 11, label 101. selectType_ takes the button tag, so 21..28 is
    // sent.
    for (int64_t i = 0; i < 8; ++i) list.push_back({21 + i, 11 + i, 101 + i, kReasons[i]});
    return list;
}

pf::Ref<ZVTaskFacade> JVInfoReportViewController::startRequest(pf::Action observer) {
    // The raw text is sent, not the trimmed one.
    return dataEngine().reportWithInfoId(infoId_, selectType_, messageView_->text(), std::move(observer), {});
}
