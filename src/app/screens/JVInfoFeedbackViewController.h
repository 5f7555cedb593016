// Feedback on one info ("反馈"): one of four reasons and a message, sent to the feedback service.
// Presented modally by the info detail screen's action sheet (router:
// "JVInfoFeedbackViewController" with {"info": the Info}). Hub: feedbackInfoWithUserSuggest
// (DataEngineFeedback).
#pragma once

#include "app/screens/JVInfoFormScreen.h"
#include "model/Info.h"

class JVInfoFeedbackViewController : public JVInfoFormScreen {
public:
    void applyRouteParameters(const pf::Dictionary& parameters) override;
    void setInfo(const pf::Ref<Info>& info) { info_ = info; }
    const pf::Ref<Info>& info() const { return info_; }

    // The reason's text; "" for another value.
    static std::string stringWithType(int32_t type);
    // What the service files: the info, its author, the reason and the message as typed.
    std::string feedbackContent() const;

protected:
    const char* screenTitle() const override { return "反馈"; }
    const char* placeholder() const override { return "你想对编辑们说点什么（必填）"; }
    const char* formTitle() const override { return "请选择反馈类型"; }
    std::vector<Choice> choices() const override;
    bool canSend() const override { return selectType_ != 0 && !trimmedMessage().empty(); }
    pf::Ref<ZVTaskFacade> startRequest(pf::Action observer) override;
    const char* successText() const override { return "已收录，感谢你的反馈"; }
    const char* failureText() const override { return "提交失败, 请稍后再试"; }

private:
    pf::Ref<Info> info_;
};
