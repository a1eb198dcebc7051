// A request the caller composed completely (URL, headers, body) sent through
// the REST worker pool, for the outside web APIs the program calls itself.
// The reply body comes back as it arrived, with code 0; failures give -1.
// Only http and https URLs are sent. Results go to IHttpApiActionNotify on the
// REST worker that ran the request.
#pragma once

#include <QMultiMap>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "rest/httpapiaction.h"

struct RawHttpApiParam : HttpApiParam {
    RawHttpApiParam() : HttpApiParam(21) {}
    uint64_t userId = 0;  // carried through, not sent
    std::string account;  // carried through, not sent
    std::string url;
    QMultiMap<QString, QString> headers;  // never logged: they carry bearer tokens
    std::string body;                     // empty: GET, otherwise POST
    std::vector<std::string> extraList;   // the caller's own, not sent
};

struct RawHttpApiResponse : HttpApiResponse {
    std::string text;
};

class RawHttpApiAction : public CHttpApiAction {
public:
    explicit RawHttpApiAction(QObject* parent = nullptr);
    ~RawHttpApiAction() override;

protected:
    std::unique_ptr<HttpApiParam> MallocRequestParam(const HttpApiParam* param) override;
    std::string InitRequestApiUrl(HttpApiParam* param) override;
    QMultiMap<QString, QString> InitRequestHeaders(HttpApiParam* param) override;
    std::string InitRequestBody(HttpApiParam* param) override;
    void ProcResponseData(int taskId, HttpApiParam* param, CBaseHttpRequest& request) override;
    void ErrorNotify(int nResult, HttpApiParam* param) override;
};
