// The enciphered login ("/login/login.json"): the login body (LoginBody) enciphered under the
// device key and sent as "encrypt" beside "initId". The pair is the one the login engine read
// from the session state when it started the attempt. Time-out 30 s unless given.
#pragma once

#include <cstdint>
#include <string>

#include "ZVKits/ZVTask/ZVTask.h"
#include "api/HTTPSubtask.h"

class LoginTask : public ZVTask {
public:
    using ZVTask::ZVTask;
    ~LoginTask() override;

    void run() override;
    void cancel() override;
    void onLoginResult(pf::Ref<ZVTaskResult> result, pf::Value context);

    uint32_t loginType() const { return loginType_; }
    void setLoginType(uint32_t type) { loginType_ = type; }
    const std::string& username() const { return username_; }
    void setUsername(std::string name) { username_ = std::move(name); }
    const std::string& password() const { return password_; }
    void setPassword(std::string password) { password_ = std::move(password); }
    double timeout() const { return timeout_; }
    void setTimeout(double seconds) { timeout_ = seconds; }
    void setKeyPair(std::string initId, std::string encryptKey) {
        initId_ = std::move(initId);
        encryptKey_ = std::move(encryptKey);
    }

private:
    uint32_t loginType_ = 0;
    std::string username_;
    std::string password_;
    double timeout_ = 0;
    std::string initId_;
    std::string encryptKey_;
    HTTPSubtask subtask_;
};
