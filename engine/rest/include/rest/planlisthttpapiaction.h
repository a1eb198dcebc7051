// The plans of the signed-in account ("/uc/plan/list"): a GET with the
// user-centre key pair whose reply is one page of plan records, reported
// through IHttpApiActionNotify on the worker.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rest/uchttpapiaction.h"

struct PlanListHttpApiParam : HttpApiParam {
    PlanListHttpApiParam() : HttpApiParam(18) {}
};

struct PlanListItem {
    int plan_id = 0;
    int count = 0;
    int type = 0;
    int status = 0;
    int charge_status = 0;
    uint32_t room_id = 0;
    int64_t next_billing_date = 0;
    int64_t expiration_date = 0;
    double total_price = 0;
    int service_category_id = 1;
    std::string service_name;
    std::string plan_name;
    std::string billing_cycle;
};

struct PlanListHttpApiResponse : HttpApiResponse {
    int pageNo = 0;
    int pageSize = 0;
    int dataTotal = 0;
    int pageTotal = 0;
    bool prevPage = false;
    bool nextPage = false;
    std::vector<PlanListItem> pageData;
};

class CPlanListHttpApiAction : public UcHttpApiAction {
    Q_OBJECT
public:
    explicit CPlanListHttpApiAction(QObject* parent = nullptr);
    ~CPlanListHttpApiAction() override;

protected:
    std::unique_ptr<HttpApiParam> MallocRequestParam(const HttpApiParam* param) override;
    std::string InitRequestApiUrl(HttpApiParam* param) override;
    void ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) override;
    void ErrorNotify(int nResult, HttpApiParam* param) override;
};

// The code of the rapidjson check; the page is read only when it is 0.
int ReadPlanListReply(const rapidjson::Value& reply, PlanListHttpApiResponse& response);
