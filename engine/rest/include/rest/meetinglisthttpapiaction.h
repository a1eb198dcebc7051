// Meeting list ("/cli/meeting/list") and held-meeting records
// ("/cli/meeting/records"): one page of meetings per task, reported through
// IHttpApiActionNotify on the worker.
#pragma once

#include "rest/httpapimeetinginfo.h"
#include "rest/uchttpapiaction.h"

// Asks for meetings page by page, through two actions that differ in their filters: the list takes
// a kind and a key word, the records take a room number. Each action builds its URL and JSON body
// from its own record. Both replies end up in the same page structure, so a receiver can handle
// the two results alike.
struct MeetingListHttpApiParam : HttpApiParam {
    MeetingListHttpApiParam() : HttpApiParam(11) {}
    int pageNo = 1;
    int pageSize = 30;
    int type = 1;  // 1 scheduled, 2 past, 3 recurring
    QString keyWord;
};

struct MeetingRecordsHttpApiParam : HttpApiParam {
    MeetingRecordsHttpApiParam() : HttpApiParam(12) {}
    QString loginRoomNo = QStringLiteral("0");
    int pageNo = 1;
    int pageSize = 30;
};

// Two bases: one makes it a result, the other holds the page. They lie at different addresses
// inside the object, so code holding an HttpApiResponse pointer must static_cast it to this full
// type to reach the page; reinterpreting the pointer as HttpApiMeetingPage would read the wrong
// memory.
struct MeetingListHttpApiResponse : HttpApiResponse, HttpApiMeetingPage {};
struct MeetingRecordsHttpApiResponse : HttpApiResponse, HttpApiMeetingPage {};

class CMeetingListHttpApiAction : public UcHttpApiAction {
    Q_OBJECT
public:
    explicit CMeetingListHttpApiAction(QObject* parent = nullptr);
    ~CMeetingListHttpApiAction() override;

protected:
    std::unique_ptr<HttpApiParam> MallocRequestParam(const HttpApiParam* param) override;
    std::string InitRequestApiUrl(HttpApiParam* param) override;
    std::string InitRequestBody(HttpApiParam* param) override;
    void ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) override;
    void ErrorNotify(int nResult, HttpApiParam* param) override;
};

class CMeetingRecordsHttpApiAction : public UcHttpApiAction {
    Q_OBJECT
public:
    explicit CMeetingRecordsHttpApiAction(QObject* parent = nullptr);
    ~CMeetingRecordsHttpApiAction() override;

protected:
    std::unique_ptr<HttpApiParam> MallocRequestParam(const HttpApiParam* param) override;
    std::string InitRequestApiUrl(HttpApiParam* param) override;
    std::string InitRequestBody(HttpApiParam* param) override;
    void ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) override;
    void ErrorNotify(int nResult, HttpApiParam* param) override;
};

// The request bodies, Qt's indented JSON (exposed for tests and benchmarks).
std::string MeetingListRequestBody(const MeetingListHttpApiParam& param);
std::string MeetingRecordsRequestBody(const MeetingRecordsHttpApiParam& param);
