/*
 * Fills in the feedback form's specifics for JVInfoFormScreen: four reasons, the text that is
 * filed, and the request built from both.
 */
#include "app/screens/JVInfoFeedbackViewController.h"

#include "app/DataEngineFeedback.h"
#include "model/JVUser.h"
#include "pf/foundation/ClassRegistry.h"

void JVInfoFeedbackViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    // Only an Info under "info" is taken; otherwise info_ keeps its value.
    if (auto info = pf::Value(parameters)["info"].as<Info>()) setInfo(info);
}

std::string JVInfoFeedbackViewController::stringWithType(int32_t type) {
    switch (type) {
        case 11: return "正文有错别字";
        case 12: return "内容不够真实";
        case 13: return "内容有点老哇";
        case 14: return "内容不够好玩";
        default: return "";
    }
}

std::vector<JVInfoFormScreen::Choice> JVInfoFeedbackViewController::choices() const {
    std::vector<Choice> list;
    // For tag 11: button 11, radio 21, label 101. A tap stores the button tag, so selectType_ is
    // 11..14, matching stringWithType.
    for (int64_t tag = 11; tag <= 14; ++tag) list.push_back({tag, tag + 10, tag + 90, stringWithType(int32_t(tag))});
    return list;
}

std::string JVInfoFeedbackViewController::feedbackContent() const {
    // With no info or no user, the fields are left empty and the text is still built.
    std::string infoId = info_ ? info_->infoId() : "";
    std::string author = info_ && info_->user() ? info_->user()->nickname() : "";
    return "资讯ID: " + infoId + "\n资讯源: " + author + "\n反馈类型: " + stringWithType(selectType_) +
           "\n反馈意见:\n" + messageView_->text();
}

pf::Ref<ZVTaskFacade> JVInfoFeedbackViewController::startRequest(pf::Action observer) {
    // The reason's text goes as the first argument and the full composed content as the second.
    return DataEngineFeedback::feedbackInfoWithUserSuggest(stringWithType(selectType_), feedbackContent(),
                                                           std::move(observer), {});
}
