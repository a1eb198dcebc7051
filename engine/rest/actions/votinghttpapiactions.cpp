/*
 * Implements four voting calls: add, answer, list and detail. Free functions build the query paths
 * and JSON bodies and read the replies, and four small action classes plug them into the request
 * steps. ReadVotingDetail is the shared reader: the answer and detail replies use it for one
 * topic, and the list reply uses it for each entry of a page. An action emits sigRequestResult
 * with a code, a copy of the request and a response; ErrorNotify uses the same signal with a
 * default-made response.
 */
#include "rest/votinghttpapiactions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "rest/httpapijson.h"
#include "rest/httpapirecordcopy.h"
#include "rest/ucreplyreaders.h"

namespace {

// Registers the records of all four actions together, so whichever action is constructed first
// does the work for the others. A new record type sent through sigRequestResult belongs in this
// list.
void RegisterTypes() {
    static const bool registered = [] {
        qRegisterMetaType<VotingAddHttpApiParam>("VotingAddHttpApiParam");
        qRegisterMetaType<VotingAddHttpApiResponse>("VotingAddHttpApiResponse");
        qRegisterMetaType<VotingAnswerHttpApiParam>("VotingAnswerHttpApiParam");
        qRegisterMetaType<VotingAnswerHttpApiResponse>("VotingAnswerHttpApiResponse");
        qRegisterMetaType<VotingListHttpApiParam>("VotingListHttpApiParam");
        qRegisterMetaType<VotingListHttpApiResponse>("VotingListHttpApiResponse");
        qRegisterMetaType<VotingDetailHttpApiParam>("VotingDetailHttpApiParam");
        qRegisterMetaType<VotingDetailHttpApiResponse>("VotingDetailHttpApiResponse");
        return true;
    }();
    (void)registered;
}

// QString::fromStdString reads the bytes as UTF-8, so non-ASCII names and topics survive the
// conversion.
QString QtText(const rapidjson::Value& value) { return QString::fromStdString(ucjson::QtString(value)); }

// Milliseconds since 1970 (UTC) as a local date-time in whole seconds. The
// seconds are taken modulo 2^32; a value beyond the 64-bit range reads as 0.
QDateTime LocalTimeOfMs(double ms) {
    // Truncates toward zero: 1999 ms gives 1 second and -1500 ms gives -1.
    const double seconds = std::trunc(ms / 1000.0);
    int64_t whole = 0;
    // Casting a double that does not fit into int64_t is undefined, so the range is tested first.
    // The upper bound is strict because 2^63 itself does not fit, while -2^63 does. Infinity and
    // NaN fail the isfinite test.
    if (std::isfinite(seconds) && seconds >= -9223372036854775808.0 && seconds < 9223372036854775808.0)
        whole = static_cast<int64_t>(seconds);
    // Keeps the low 32 bits. 1700000000123 ms gives 1700000000 s, which passes unchanged;
    // 4294967296 s becomes 0, and -1 s becomes 4294967295.
    const uint32_t low = static_cast<uint32_t>(static_cast<uint64_t>(whole));
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(low), Qt::LocalTime);
}

// Wraps a copy of the request for the signal, so receivers never hold the pointer param. P has to
// be the record type of the calling action and a type that QVariant can store.
template <class P>
QVariant RequestCopy(const HttpApiParam* param) {
    return QVariant::fromValue(CopyHttpApiParam<P>(param));
}

// Uses the default indented layout of toJson. Keys come out sorted, so the order of the inserts in
// the body builders does not show in the text.
std::string IndentedJson(const QJsonObject& object) { return QJsonDocument(object).toJson().toStdString(); }

}  // namespace

// Each arg call fills the lowest-numbered marker left, so the calls must stay in marker order.
// Values 1, 20, 5, 7 and 1 give
// "/uc/voting/list?page_no=1&page_size=20&room_id=5&user_id=7&login_status=1".
std::string VotingListPath(const VotingListHttpApiParam& param) {
    return QStringLiteral("/uc/voting/list?page_no=%1&page_size=%2&room_id=%3&user_id=%4&login_status=%5")
        .arg(param.page_no)
        .arg(param.page_size)
        .arg(param.room_id)
        .arg(param.user_id)
        .arg(param.login_status)
        .toStdString();
}

// Starts with a slash because InitRequestApiUrl appends it directly to ApiRootUrl(). The order of
// the arg calls matters here as well.
std::string VotingDetailPath(const VotingDetailHttpApiParam& param) {
    return QStringLiteral("/uc/voting/detail?voting_topic_id=%1&user_id=%2&login_status=%3")
        .arg(param.voting_topic_id)
        .arg(param.user_id)
        .arg(param.login_status)
        .toStdString();
}

std::string VotingAddRequestBody(const VotingAddHttpApiParam& param) {
    QJsonObject body;
    body.insert(QStringLiteral("voting_topic_name"), param.voting_topic_name);
    body.insert(QStringLiteral("room_id"), param.room_id);
    body.insert(QStringLiteral("user_id"), param.user_id);
    body.insert(QStringLiteral("create_email"), param.create_email);
    body.insert(QStringLiteral("create_username"), param.create_username);
    // Sent as the record states it, not counted from voting_options, so the caller has to keep the
    // two in agreement.
    body.insert(QStringLiteral("option_count"), param.option_count);
    QJsonArray options;
    // Sends just the number and text of an option; its vote count and status are left out. Without
    // options the body holds an empty array.
    for (const VotingOption& option : param.voting_options) {
        QJsonObject item;
        item.insert(QStringLiteral("option_num"), option.optionNum());
        item.insert(QStringLiteral("option_content"), option.optionCotent());
        options.append(item);
    }
    // Inserted after the loop because the object takes the array as it is at that moment; options
    // appended later would not reach the body.
    body.insert(QStringLiteral("voting_options"), options);
    return IndentedJson(body);
}

// The chosen numbers go out as a plain array in the order given, duplicates included: choices 1
// and 3 become [1, 3].
std::string VotingAnswerRequestBody(const VotingAnswerHttpApiParam& param) {
    QJsonObject body;
    body.insert(QStringLiteral("voting_topic_id"), param.voting_topic_id);
    QJsonArray numbers;
    for (const int number : param.option_nums) numbers.append(number);
    body.insert(QStringLiteral("option_nums"), numbers);
    body.insert(QStringLiteral("user_id"), param.user_id);
    body.insert(QStringLiteral("email"), param.email);
    body.insert(QStringLiteral("username"), param.username);
    body.insert(QStringLiteral("login_status"), param.login_status);
    return IndentedJson(body);
}

// Updates detail in place: a member that is missing from the JSON leaves the current value alone,
// so a caller wanting only reply data must pass a new detail. Changes go through the setters and
// emit their signals. withOptionStatus decides whether the status of each option is read; when
// false, options keep the status they were constructed with, even if the reply has one.
void ReadVotingDetail(const rapidjson::Value& value, bool withOptionStatus, VotingDetail& detail) {
    const rapidjson::Value& object = ucjson::AsObject(value);
    if (const rapidjson::Value* v = ucjson::Member(object, "voting_topic_id"))
        detail.setVotingTopicId(ucjson::QtInt(*v));
    if (const rapidjson::Value* v = ucjson::Member(object, "voting_topic_name")) detail.setVotingTopicName(QtText(*v));
    if (const rapidjson::Value* v = ucjson::Member(object, "create_email")) detail.setCreateEmail(QtText(*v));
    if (const rapidjson::Value* v = ucjson::Member(object, "create_username")) detail.setCreateUserName(QtText(*v));
    // Read as a double because a millisecond count such as 1700000000123 does not fit a 32-bit
    // integer.
    if (const rapidjson::Value* v = ucjson::Member(object, "create_time"))
        detail.setCreateTime(LocalTimeOfMs(ucjson::QtDouble(*v)));
    if (const rapidjson::Value* v = ucjson::Member(object, "voting_status"))
        detail.setVotingStatus(static_cast<VotingDetail::VotingStatus>(ucjson::QtInt(*v)));
    if (const rapidjson::Value* v = ucjson::Member(object, "option_count")) detail.setOptionCount(ucjson::QtInt(*v));
    if (const rapidjson::Value* v = ucjson::Member(object, "total_voting_user_num"))
        detail.setTotalVotingUserNum(ucjson::QtInt(*v));
    const rapidjson::Value* list = ucjson::Member(object, "voting_options");
    // No list means the options stay as they are. A list member that is not an array goes on with
    // an empty vector instead and clears them.
    if (list == nullptr) return;
    QVector<VotingOption> options;
    if (list->IsArray()) {
        options.reserve(static_cast<int>(list->Size()));
        for (const rapidjson::Value& element : list->GetArray()) {
            // A new option for each element, so a member missing from one does not inherit the
            // value of the element before. Elements are appended even if nothing was read, which
            // keeps the rows matched to the array positions.
            VotingOption option;
            const rapidjson::Value& item = ucjson::AsObject(element);
            if (const rapidjson::Value* v = ucjson::Member(item, "option_num")) option.setOptionNum(ucjson::QtInt(*v));
            if (const rapidjson::Value* v = ucjson::Member(item, "option_content")) option.setOptionCotent(QtText(*v));
            if (const rapidjson::Value* v = ucjson::Member(item, "voting_user_num"))
                option.setVotingUserNum(ucjson::QtInt(*v));
            if (withOptionStatus) {
                if (const rapidjson::Value* v = ucjson::Member(item, "voting_status"))
                    option.setVotingStatus(static_cast<VotingOption::VotingStatus>(ucjson::QtInt(*v)));
            }
            options.append(option);
        }
    }
    // Only a carrier for the rows: setOptionModel copies them into the detail's own model, so this
    // one can go out of scope right after.
    VotingOptionModel model;
    model.addModelData(options);
    detail.setOptionModel(&model);
}

// Leaves the id in response as it was when data or voting_topic_id is missing. The caller has to
// judge success by the code, not by this field.
void ReadVotingAddReply(const rapidjson::Value& reply, VotingAddHttpApiResponse& response) {
    const rapidjson::Value* data = ucjson::Member(reply, "data");
    if (data == nullptr) return;
    if (const rapidjson::Value* v = ucjson::Member(ucjson::AsObject(*data), "voting_topic_id"))
        response.voting_topic_id = ucjson::QtInt(*v);
}

// Serves both the answer and the detail action, whose topic sits directly in data, and asks for
// the option statuses too. Without data the detail is unchanged.
void ReadVotingDetailReply(const rapidjson::Value& reply, VotingDetail& detail) {
    if (const rapidjson::Value* data = ucjson::Member(reply, "data")) ReadVotingDetail(*data, true, detail);
}

// The paging members are independent of each other and of pageData, so a reply with some of them
// missing still fills in the rest.
void ReadVotingListReply(const rapidjson::Value& reply, VotingListHttpApiResponse& response) {
    const rapidjson::Value* value = ucjson::Member(reply, "data");
    if (value == nullptr) return;
    const rapidjson::Value& data = ucjson::AsObject(*value);
    if (const rapidjson::Value* v = ucjson::Member(data, "pageNo")) response.pageNo = ucjson::QtInt(*v);
    if (const rapidjson::Value* v = ucjson::Member(data, "pageSize")) response.pageSize = ucjson::QtInt(*v);
    if (const rapidjson::Value* v = ucjson::Member(data, "dataTotal")) response.dataTotal = ucjson::QtInt(*v);
    if (const rapidjson::Value* v = ucjson::Member(data, "pageTotal")) response.pageTotal = ucjson::QtInt(*v);
    if (const rapidjson::Value* v = ucjson::Member(data, "prevPage")) response.prevPage = ucjson::QtBool(*v);
    if (const rapidjson::Value* v = ucjson::Member(data, "nextPage")) response.nextPage = ucjson::QtBool(*v);
    const rapidjson::Value* list = ucjson::Member(data, "pageData");
    // The paging values above are already stored at this point, so a reply without a usable
    // pageData still reports them.
    if (list == nullptr || !list->IsArray()) return;
    response.pageData.reserve(static_cast<int>(list->Size()));
    // Entries are added to what pageData already holds, so response should start out empty. Option
    // statuses are not read for list entries.
    for (const rapidjson::Value& element : list->GetArray()) {
        VotingDetail detail;
        ReadVotingDetail(element, false, detail);
        // append copies the detail, and the copy constructor gives the stored entry an option
        // model of its own, so it outlives this local.
        response.pageData.append(detail);
    }
}

// Types are registered before any request can start, so the signal never carries a type Qt does
// not know.
VotingAddHttpApiAction::VotingAddHttpApiAction(QObject* parent) : UcHttpApiAction(parent) { RegisterTypes(); }
// Has to run in this destructor and not a base one, so that work still under way finds a complete
// action.
VotingAddHttpApiAction::~VotingAddHttpApiAction() { FinishTasks(); }

std::unique_ptr<HttpApiParam> VotingAddHttpApiAction::MallocRequestParam(const HttpApiParam* param) {
    return MallocHttpApiParam<VotingAddHttpApiParam>(param);
}

std::string VotingAddHttpApiAction::InitRequestApiUrl(HttpApiParam* param) {
    // A side effect on the caller's record, not just a step in forming the URL. The address itself
    // does not depend on the record.
    if (param != nullptr) param->ucKey = 1;
    return ApiRootUrl() + "/uc/voting/add";
}

std::string VotingAddHttpApiAction::InitRequestBody(HttpApiParam* param) {
    // The cast gives null both for a null param and for a record of another type, and either case
    // sends the body of a default-made VotingAddHttpApiParam.
    const auto* record = dynamic_cast<const VotingAddHttpApiParam*>(param);
    return VotingAddRequestBody(record != nullptr ? *record : VotingAddHttpApiParam());
}

// Reports without a cancel check, as it has no task id to ask about.
void VotingAddHttpApiAction::ErrorNotify(int nResult, HttpApiParam* param) {
    emit sigRequestResult(nResult, RequestCopy<VotingAddHttpApiParam>(param),
                          QVariant::fromValue(VotingAddHttpApiResponse()));
}

// Reads the response whatever the code says, so a reply with an error code may still carry an id.
// Nothing is emitted for a cancelled task.
void VotingAddHttpApiAction::ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) {
    VotingAddHttpApiResponse response;
    const int code = ResultCode(reply);
    ReadVotingAddReply(reply, response);
    if (IsTaskCanceled(taskId)) return;
    emit sigRequestResult(code, RequestCopy<VotingAddHttpApiParam>(param), QVariant::fromValue(response));
}

VotingAnswerHttpApiAction::VotingAnswerHttpApiAction(QObject* parent) : UcHttpApiAction(parent) { RegisterTypes(); }
VotingAnswerHttpApiAction::~VotingAnswerHttpApiAction() { FinishTasks(); }

std::unique_ptr<HttpApiParam> VotingAnswerHttpApiAction::MallocRequestParam(const HttpApiParam* param) {
    return MallocHttpApiParam<VotingAnswerHttpApiParam>(param);
}

std::string VotingAnswerHttpApiAction::InitRequestApiUrl(HttpApiParam* param) {
    if (param != nullptr) param->ucKey = 1;
    return ApiRootUrl() + "/uc/voting/answer";
}

// Runs before sending, and works on a copy, so building the body leaves the record unchanged.
std::string VotingAnswerHttpApiAction::InitRequestBody(HttpApiParam* param) {
    return VotingAnswerRequestBody(CopyHttpApiParam<VotingAnswerHttpApiParam>(param));
}

void VotingAnswerHttpApiAction::ErrorNotify(int nResult, HttpApiParam* param) {
    emit sigRequestResult(nResult, RequestCopy<VotingAnswerHttpApiParam>(param),
                          QVariant::fromValue(VotingAnswerHttpApiResponse()));
}

// The answer reply carries the whole topic, so receivers get the updated counts and option
// statuses without a separate detail request.
void VotingAnswerHttpApiAction::ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) {
    VotingAnswerHttpApiResponse response;
    const int code = ResultCode(reply);
    ReadVotingDetailReply(reply, response.votingDetail);
    if (IsTaskCanceled(taskId)) return;
    emit sigRequestResult(code, RequestCopy<VotingAnswerHttpApiParam>(param), QVariant::fromValue(response));
}

VotingListHttpApiAction::VotingListHttpApiAction(QObject* parent) : UcHttpApiAction(parent) { RegisterTypes(); }
VotingListHttpApiAction::~VotingListHttpApiAction() { FinishTasks(); }

std::unique_ptr<HttpApiParam> VotingListHttpApiAction::MallocRequestParam(const HttpApiParam* param) {
    return MallocHttpApiParam<VotingListHttpApiParam>(param);
}

// The request values travel in the query string, so this step needs the full record and not just
// the address.
std::string VotingListHttpApiAction::InitRequestApiUrl(HttpApiParam* param) {
    if (param != nullptr) param->ucKey = 1;
    return ApiRootUrl() + VotingListPath(CopyHttpApiParam<VotingListHttpApiParam>(param));
}

// The page numbers in the response are just defaults here; the requested page can be read from the
// request copy.
void VotingListHttpApiAction::ErrorNotify(int nResult, HttpApiParam* param) {
    emit sigRequestResult(nResult, RequestCopy<VotingListHttpApiParam>(param),
                          QVariant::fromValue(VotingListHttpApiResponse()));
}

// The result code is passed on separately from the page, so an empty pageData alone does not tell
// a failed request from a page with no votings.
void VotingListHttpApiAction::ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) {
    VotingListHttpApiResponse response;
    const int code = ResultCode(reply);
    ReadVotingListReply(reply, response);
    if (IsTaskCanceled(taskId)) return;
    emit sigRequestResult(code, RequestCopy<VotingListHttpApiParam>(param), QVariant::fromValue(response));
}

VotingDetailHttpApiAction::VotingDetailHttpApiAction(QObject* parent) : UcHttpApiAction(parent) { RegisterTypes(); }
VotingDetailHttpApiAction::~VotingDetailHttpApiAction() { FinishTasks(); }

std::unique_ptr<HttpApiParam> VotingDetailHttpApiAction::MallocRequestParam(const HttpApiParam* param) {
    return MallocHttpApiParam<VotingDetailHttpApiParam>(param);
}

// Topic, user and login status all go into the address, so they must be set in the record before
// this runs.
std::string VotingDetailHttpApiAction::InitRequestApiUrl(HttpApiParam* param) {
    if (param != nullptr) param->ucKey = 1;
    return ApiRootUrl() + VotingDetailPath(CopyHttpApiParam<VotingDetailHttpApiParam>(param));
}

// The detail in this response is an empty one that no reply has touched, so receivers should check
// the code before showing it.
void VotingDetailHttpApiAction::ErrorNotify(int nResult, HttpApiParam* param) {
    emit sigRequestResult(nResult, RequestCopy<VotingDetailHttpApiParam>(param),
                          QVariant::fromValue(VotingDetailHttpApiResponse()));
}

// Starts from a new response, so members missing from the reply show default values and not those
// of an earlier request.
void VotingDetailHttpApiAction::ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) {
    VotingDetailHttpApiResponse response;
    const int code = ResultCode(reply);
    ReadVotingDetailReply(reply, response.votingDetail);
    if (IsTaskCanceled(taskId)) return;
    // Copying the response also copies the option rows into a new model, so the receiver's detail
    // does not share the model of this local.
    emit sigRequestResult(code, RequestCopy<VotingDetailHttpApiParam>(param), QVariant::fromValue(response));
}
