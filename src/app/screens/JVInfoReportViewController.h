// The report on one info ("举报"): one of eight reasons (the chosen button's tag, 21 to 28, is the
// report type) and an optional message. Presented modally by the info detail screen's action
// sheet (router: "JVInfoReportViewController" with {"infoId"}). Hub: reportWithInfoId.
#pragma once

#include "app/screens/JVInfoFormScreen.h"

class JVInfoReportViewController : public JVInfoFormScreen {
public:
    void applyRouteParameters(const pf::Dictionary& parameters) override;
    void setInfoId(const std::string& infoId) { infoId_ = infoId; }
    const std::string& infoId() const { return infoId_; }

protected:
    const char* screenTitle() const override { return "举报"; }
    const char* placeholder() const override { return "举报理由(选填)"; }
    const char* formTitle() const override { return "请选择举报原因"; }
    std::vector<Choice> choices() const override;
    bool canSend() const override { return selectType_ != 0; }
    pf::Ref<ZVTaskFacade> startRequest(pf::Action observer) override;
    const char* successText() const override { return "举报成功"; }
    const char* failureText() const override { return "提交失败, 请稍后再试"; }

private:
    std::string infoId_;
};
