// Base records of the REST actions: the request record every action copies
// per task, and the response record its reply fills. Plain values.
#pragma once

#include <QString>

struct HttpApiParam {
    explicit HttpApiParam(int type) : apiType(type) {}
    HttpApiParam(const HttpApiParam&) = default;
    // Assignment carries the key code only: a record keeps its own API type
    // and key-pair choice.
    HttpApiParam& operator=(const HttpApiParam& other) {
        keyCode = other.keyCode;
        return *this;
    }
    virtual ~HttpApiParam() = default;

    int apiType;
    QString keyCode;
    int ucKey = 0;
};

struct HttpApiResponse {
    HttpApiResponse() = default;
    HttpApiResponse(const HttpApiResponse&) = default;
    HttpApiResponse& operator=(const HttpApiResponse&) = default;
    virtual ~HttpApiResponse() = default;
};
