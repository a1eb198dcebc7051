// Copies of request records for the actions: a record of the action's own
// type assigned from whatever record the caller or the task holds. A record
// of another type gives only its base part.
#pragma once

#include <memory>

#include "rest/httpapiparam.h"

template <class P>
P CopyHttpApiParam(const HttpApiParam* param) {
    P copy;
    if (const P* same = dynamic_cast<const P*>(param))
        copy = *same;
    else if (param != nullptr)
        static_cast<HttpApiParam&>(copy) = *param;
    return copy;
}

template <class P>
std::unique_ptr<HttpApiParam> MallocHttpApiParam(const HttpApiParam* param) {
    if (param == nullptr) return nullptr;
    return std::make_unique<P>(CopyHttpApiParam<P>(param));
}
