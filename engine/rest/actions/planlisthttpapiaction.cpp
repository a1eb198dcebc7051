/*
 * Fetches one page of plans and copies it into typed items. ReadPlanListReply checks the reply
 * first, then reads the paging fields and the elements, and ProcResultData hands code and page to
 * the notify object. The URL step also marks the param through ucKey.
 */
#include "rest/planlisthttpapiaction.h"

#include "rest/httpapijson.h"
#include "rest/httpapirecordcopy.h"
#include "rest/ucreplyreaders.h"

// A failed check returns its code with response untouched; the message it produces is local and
// dropped. A missing or non-array "pageData" is no error: the code and paging fields are returned
// with no items.
int ReadPlanListReply(const rapidjson::Value& reply, PlanListHttpApiResponse& response) {
    int code = -3;
    std::string message;
    if (!ValidateReplyData(reply, code, message)) return code;
    // Relies on the check above, because the pointer from Member is dereferenced directly. Reading
    // "data" before ValidateReplyData has passed would break that.
    const rapidjson::Value& data = ucjson::AsObject(*ucjson::Member(reply, "data"));
    ucjson::ReadInt(data, "pageNo", response.pageNo);
    ucjson::ReadInt(data, "pageSize", response.pageSize);
    ucjson::ReadInt(data, "dataTotal", response.dataTotal);
    ucjson::ReadInt(data, "pageTotal", response.pageTotal);
    ucjson::ReadBool(data, "prevPage", response.prevPage);
    ucjson::ReadBool(data, "nextPage", response.nextPage);
    const rapidjson::Value* items = ucjson::Member(data, "pageData");
    if (items == nullptr || !items->IsArray()) return code;
    response.pageData.reserve(items->Size());
    for (const rapidjson::Value& element : items->GetArray()) {
        // Only objects describe a plan; anything else is skipped.
        if (!element.IsObject()) continue;
        const rapidjson::Value& plan = element;
        // A fresh item for each element keeps values of one plan from showing up in the next when
        // a key is absent.
        PlanListItem item;
        ucjson::ReadInt(plan, "plan_id", item.plan_id);
        ucjson::ReadInt(plan, "service_category_id", item.service_category_id);
        ucjson::ReadInt(plan, "count", item.count);
        ucjson::ReadInt(plan, "type", item.type);
        ucjson::ReadInt(plan, "status", item.status);
        ucjson::ReadInt(plan, "charge_status", item.charge_status);
        ucjson::ReadUInt(plan, "room_id", item.room_id);
        ucjson::ReadI64(plan, "next_billing_date", item.next_billing_date);
        ucjson::ReadI64(plan, "expiration_date", item.expiration_date);
        ucjson::ReadDouble(plan, "total_price", item.total_price);
        ucjson::ReadText(plan, "service_name", item.service_name);
        ucjson::ReadText(plan, "plan_name", item.plan_name);
        ucjson::ReadText(plan, "billing_cycle", item.billing_cycle);
        // The item is not used after this, so its strings can be moved instead of copied.
        response.pageData.push_back(std::move(item));
    }
    return code;
}

CPlanListHttpApiAction::CPlanListHttpApiAction(QObject* parent) : UcHttpApiAction(parent) {}
CPlanListHttpApiAction::~CPlanListHttpApiAction() { FinishTasks(); }

std::unique_ptr<HttpApiParam> CPlanListHttpApiAction::MallocRequestParam(const HttpApiParam* param) {
    return MallocHttpApiParam<PlanListHttpApiParam>(param);
}

// Has a side effect besides giving the URL: ucKey is set on the caller's param itself, not on a
// copy. A null param still yields the URL.
std::string CPlanListHttpApiAction::InitRequestApiUrl(HttpApiParam* param) {
    if (param != nullptr) param->ucKey = 1;
    return ApiRootUrl() + "/uc/plan/list";
}

// The cancel test comes after the reading, so a task canceled during it is not reported. Failure
// codes are passed on with whatever response holds.
void CPlanListHttpApiAction::ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) {
    PlanListHttpApiResponse response;
    const int code = ReadPlanListReply(reply, response);
    IHttpApiActionNotify* notify = Notify();
    if (notify != nullptr && !IsTaskCanceled(taskId))
        notify->OnHttpApiActionResult(code, CopyHttpApiParam<PlanListHttpApiParam>(param), response);
}

void CPlanListHttpApiAction::ErrorNotify(int nResult, HttpApiParam* param) {
    if (IHttpApiActionNotify* notify = Notify())
        notify->OnHttpApiActionResult(nResult, CopyHttpApiParam<PlanListHttpApiParam>(param),
                                      PlanListHttpApiResponse());
}
