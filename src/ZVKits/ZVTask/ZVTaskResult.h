// The result a task hands its observer: a success with data, a failure with an error, or
// progress (a dictionary of byte counts and the like).
#pragma once

#include <cstdint>
#include <optional>

#include "pf/foundation/Error.h"
#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"

class ZVTaskResult : public pf::Object {
public:
    enum Type : int32_t { Success = 1, Fail = 2, Progress = 3 };

    static pf::Ref<ZVTaskResult> progressResultWithData(pf::Value data);
    static pf::Ref<ZVTaskResult> successResultWithData(pf::Value data);
    static pf::Ref<ZVTaskResult> failResultWithError(pf::Error error);

    bool isSuccess() const { return type_ == Success; }
    bool isFail() const { return type_ == Fail; }
    bool isProgress() const { return type_ == Progress; }

    int32_t type() const { return type_; }
    void setType(int32_t type) { type_ = type; }
    const pf::Value& data() const { return data_; }
    void setData(pf::Value data) { data_ = std::move(data); }
    const std::optional<pf::Error>& error() const { return error_; }
    void setError(std::optional<pf::Error> error) { error_ = std::move(error); }

private:
    int32_t type_ = 0;
    pf::Value data_;
    std::optional<pf::Error> error_;
};
