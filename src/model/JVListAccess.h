// Reading a model's list field, which may be absent: its length (0 when absent) and its first
// element (null when absent or empty).
#pragma once

#include <cstddef>

#include "model/JVResponseObject.h"

template <class T>
size_t countOf(const JVList<T>& list) {
    return list ? list->size() : 0;
}

template <class T>
pf::Ref<T> firstOf(const JVList<T>& list) {
    return list && !list->empty() ? list->front() : nullptr;
}
