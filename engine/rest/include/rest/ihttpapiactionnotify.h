// Result receiver of the REST actions. Called on the REST worker that ran the
// request; the records live only for the call, so a receiver copies what it
// keeps and moves results to its own thread itself.
#pragma once

#include "rest/httpapiparam.h"

class IHttpApiActionNotify {
public:
    virtual void OnHttpApiActionResult(int nResult, const HttpApiParam& param, const HttpApiResponse& resp) = 0;

protected:
    IHttpApiActionNotify() = default;
    IHttpApiActionNotify(const IHttpApiActionNotify&) = default;
    IHttpApiActionNotify& operator=(const IHttpApiActionNotify&) = default;
    ~IHttpApiActionNotify() = default;
};
