// One SNS binding as the server sees it: the server's platform code ("0" to "4"), the OAuth
// version (1 or 2), the binding's time stamp (milliseconds) and its details ("token",
// "token_secret", "nickname", "profile_url", "image_url", "uid", each only when known).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"

class SNSAccount : public pf::Object {
public:
    const std::string& type() const { return type_; }
    void setType(std::string type) { type_ = std::move(type); }
    int32_t ver() const { return ver_.load(); }
    void setVer(int32_t ver) { ver_.store(ver); }
    int64_t ts() const { return ts_.load(); }
    void setTs(int64_t ts) { ts_.store(ts); }
    const pf::Dictionary& infoDic() const { return infoDic_; }
    void setInfoDic(pf::Dictionary info) { infoDic_ = std::move(info); }

private:
    std::string type_;
    std::atomic<int32_t> ver_{0};
    std::atomic<int64_t> ts_{0};
    pf::Dictionary infoDic_;
};
