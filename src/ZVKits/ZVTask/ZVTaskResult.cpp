/*
 * Each factory makes a fresh result with its type set and fills only the matching field: data for
 * progress and success, the error for a failure.
 */
#include "ZVKits/ZVTask/ZVTaskResult.h"

pf::Ref<ZVTaskResult> ZVTaskResult::progressResultWithData(pf::Value data) {
    auto r = pf::make<ZVTaskResult>();
    r->type_ = Progress;
    r->data_ = std::move(data);
    return r;
}

pf::Ref<ZVTaskResult> ZVTaskResult::successResultWithData(pf::Value data) {
    auto r = pf::make<ZVTaskResult>();
    r->type_ = Success;
    r->data_ = std::move(data);
    return r;
}

pf::Ref<ZVTaskResult> ZVTaskResult::failResultWithError(pf::Error error) {
    auto r = pf::make<ZVTaskResult>();
    r->type_ = Fail;
    r->error_ = std::move(error);
    return r;
}
