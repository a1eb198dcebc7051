// The poll actions of a meeting ("/uc/voting/add", "answer", "list",
// "detail"). Each result goes out only as sigRequestResult, emitted on the
// worker with the request and response records in QVariants; a receiver on
// another thread gets its own copies queued, and the polls and options it
// takes out of them belong to its thread.
#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

#include "rest/qobjectvaluecopy.h"
#include "rest/uchttpapiaction.h"
#include "rest/votingdetail.h"
#include "rest/votingoption.h"

// Copies are written by hand because of voting_options: VotingOption is a QObject, and a plain
// QVector copy only shares its elements until one side writes. Two records on two threads would
// then point at the same objects.
struct VotingAddHttpApiParam : HttpApiParam {
    VotingAddHttpApiParam() : HttpApiParam(29) {}
    VotingAddHttpApiParam(const VotingAddHttpApiParam& other)
        : HttpApiParam(other),
          voting_topic_name(other.voting_topic_name),
          room_id(other.room_id),
          user_id(other.user_id),
          create_email(other.create_email),
          create_username(other.create_username),
          option_count(other.option_count),
          voting_options(DeepCopyValues(other.voting_options)) {}
    // Lists the fields one by one, as the copy constructor does. A field added to this struct has
    // to be added in both places, or it keeps its default in a copied record and its old value in
    // an assigned one.
    VotingAddHttpApiParam& operator=(const VotingAddHttpApiParam& other) {
        HttpApiParam::operator=(other);
        voting_topic_name = other.voting_topic_name;
        room_id = other.room_id;
        user_id = other.user_id;
        create_email = other.create_email;
        create_username = other.create_username;
        option_count = other.option_count;
        // The options held so far are replaced as a whole, so pointers or references into the old
        // voting_options must not be kept across an assignment.
        voting_options = DeepCopyValues(other.voting_options);
        return *this;
    }
    QString voting_topic_name;
    int room_id = 0;
    qint64 user_id = 0;
    QString create_email;
    QString create_username;
    int option_count = 1;  // 1: one option per voter, 2: several
    QVector<VotingOption> voting_options;
};

// Holds only values that Qt and the language copy correctly by themselves, so the implicit copy
// operations are enough. Adding a QObject-based value, or a vector of them, would call for
// hand-written ones as in VotingAddHttpApiParam.
struct VotingAnswerHttpApiParam : HttpApiParam {
    VotingAnswerHttpApiParam() : HttpApiParam(30) {}
    int voting_topic_id = 0;
    QVector<int> option_nums;
    qint64 user_id = 0;
    QString email;
    QString username;
    int login_status = 2;  // 1: the user id is the account signed in here
};

struct VotingListHttpApiParam : HttpApiParam {
    // The number given to HttpApiParam differs for each poll record and does not follow the order
    // of declaration: add 29, answer 30, detail 31, list 32.
    VotingListHttpApiParam() : HttpApiParam(32) {}
    // A record left at its defaults asks for page 1 with 20 polls to a page.
    int page_no = 1;
    int page_size = 20;
    int room_id = 0;
    qint64 user_id = 0;
    int login_status = 2;
};

struct VotingDetailHttpApiParam : HttpApiParam {
    VotingDetailHttpApiParam() : HttpApiParam(31) {}
    int voting_topic_id = 0;
    qint64 user_id = 0;
    int login_status = 2;
};

struct VotingAddHttpApiResponse : HttpApiResponse {
    // Stays 0 until ReadVotingAddReply has filled the record, as in a response that was only
    // default-constructed.
    int voting_topic_id = 0;
};

// Carries the poll inside the record by value. Copying the record runs VotingDetail's copy
// constructor, so each copy holds a parentless poll with its own option model, made in the thread
// that does the copying.
struct VotingAnswerHttpApiResponse : HttpApiResponse {
    // Has to be spelled out: declaring the copy constructor below removes the implicit default
    // constructor, which Q_DECLARE_METATYPE needs.
    VotingAnswerHttpApiResponse() = default;
    VotingAnswerHttpApiResponse(const VotingAnswerHttpApiResponse& other)
        : HttpApiResponse(other), votingDetail(other.votingDetail) {}
    VotingAnswerHttpApiResponse& operator=(const VotingAnswerHttpApiResponse& other) {
        votingDetail = other.votingDetail;
        return *this;
    }
    VotingDetail votingDetail;
};

struct VotingDetailHttpApiResponse : HttpApiResponse {
    VotingDetailHttpApiResponse() = default;
    VotingDetailHttpApiResponse(const VotingDetailHttpApiResponse& other)
        : HttpApiResponse(other), votingDetail(other.votingDetail) {}
    VotingDetailHttpApiResponse& operator=(const VotingDetailHttpApiResponse& other) {
        // The target poll object stays in place and takes the values through its setters. A
        // pointer to votingDetail or its option model therefore stays valid, and listeners
        // connected to it get a signal for each changed value.
        votingDetail = other.votingDetail;
        return *this;
    }
    VotingDetail votingDetail;
};

// One page of polls with its paging figures. The polls are QObjects held in a QVector, so both
// copy operations send pageData through DeepCopyValues instead of sharing the elements.
struct VotingListHttpApiResponse : HttpApiResponse {
    VotingListHttpApiResponse() = default;
    VotingListHttpApiResponse(const VotingListHttpApiResponse& other)
        : HttpApiResponse(other),
          pageNo(other.pageNo),
          pageSize(other.pageSize),
          dataTotal(other.dataTotal),
          pageTotal(other.pageTotal),
          prevPage(other.prevPage),
          nextPage(other.nextPage),
          pageData(DeepCopyValues(other.pageData)) {}
    VotingListHttpApiResponse& operator=(const VotingListHttpApiResponse& other) {
        pageNo = other.pageNo;
        pageSize = other.pageSize;
        dataTotal = other.dataTotal;
        pageTotal = other.pageTotal;
        prevPage = other.prevPage;
        nextPage = other.nextPage;
        // Unlike the single poll of the records above, which is updated in place, the polls here
        // are replaced by new objects. Pointers and signal connections to the earlier ones do not
        // carry over.
        pageData = DeepCopyValues(other.pageData);
        return *this;
    }
    int pageNo = 0;
    int pageSize = 0;
    int dataTotal = 0;
    int pageTotal = 0;
    bool prevPage = false;
    bool nextPage = false;
    QVector<VotingDetail> pageData;
};

// QVariant::fromValue and QVariant::value need these declarations to carry the records through
// sigRequestResult. Each type has to be complete here and have a public default constructor, copy
// constructor and destructor.
Q_DECLARE_METATYPE(VotingAddHttpApiParam)
Q_DECLARE_METATYPE(VotingAddHttpApiResponse)
Q_DECLARE_METATYPE(VotingAnswerHttpApiParam)
Q_DECLARE_METATYPE(VotingAnswerHttpApiResponse)
Q_DECLARE_METATYPE(VotingListHttpApiParam)
Q_DECLARE_METATYPE(VotingListHttpApiResponse)
Q_DECLARE_METATYPE(VotingDetailHttpApiParam)
Q_DECLARE_METATYPE(VotingDetailHttpApiResponse)

class VotingAddHttpApiAction : public UcHttpApiAction {
    Q_OBJECT
public:
    explicit VotingAddHttpApiAction(QObject* parent = nullptr);
    // While this destructor runs, the overrides below still exist; once the base destructor
    // starts, virtual calls no longer reach them. Work that depends on them has to end here, not
    // in ~UcHttpApiAction.
    ~VotingAddHttpApiAction() override;

protected:
    std::unique_ptr<HttpApiParam> MallocRequestParam(const HttpApiParam* param) override;
    std::string InitRequestApiUrl(HttpApiParam* param) override;
    std::string InitRequestBody(HttpApiParam* param) override;
    // Also called by UcHttpApiAction::ProcResponseData, with -3, when a reply fails the envelope
    // check or a key renewal cannot be carried out.
    void ErrorNotify(int nResult, HttpApiParam* param) override;
    // Receives the whole reply from UcHttpApiAction::ProcResponseData, after any key renewal has
    // been dealt with. An empty response body arrives as a JSON null, so the type has to be
    // checked before members are read.
    void ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) override;
};

class VotingAnswerHttpApiAction : public UcHttpApiAction {
    Q_OBJECT
public:
    explicit VotingAnswerHttpApiAction(QObject* parent = nullptr);
    ~VotingAnswerHttpApiAction() override;

protected:
    std::unique_ptr<HttpApiParam> MallocRequestParam(const HttpApiParam* param) override;
    std::string InitRequestApiUrl(HttpApiParam* param) override;
    std::string InitRequestBody(HttpApiParam* param) override;
    void ErrorNotify(int nResult, HttpApiParam* param) override;
    void ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) override;
};

// Has no InitRequestBody override, unlike the add and answer actions: its values travel in the
// path that VotingListPath builds.
class VotingListHttpApiAction : public UcHttpApiAction {
    Q_OBJECT
public:
    explicit VotingListHttpApiAction(QObject* parent = nullptr);
    ~VotingListHttpApiAction() override;

protected:
    std::unique_ptr<HttpApiParam> MallocRequestParam(const HttpApiParam* param) override;
    std::string InitRequestApiUrl(HttpApiParam* param) override;
    void ErrorNotify(int nResult, HttpApiParam* param) override;
    void ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) override;
};

// Like the list action it sends its values in the path, here built by VotingDetailPath, and
// overrides no request body.
class VotingDetailHttpApiAction : public UcHttpApiAction {
    Q_OBJECT
public:
    explicit VotingDetailHttpApiAction(QObject* parent = nullptr);
    ~VotingDetailHttpApiAction() override;

protected:
    std::unique_ptr<HttpApiParam> MallocRequestParam(const HttpApiParam* param) override;
    std::string InitRequestApiUrl(HttpApiParam* param) override;
    void ErrorNotify(int nResult, HttpApiParam* param) override;
    void ProcResultData(int taskId, HttpApiParam* param, const rapidjson::Value& reply) override;
};

// Paths after the API root, request bodies (Qt's indented JSON) and reply
// readers; exposed for tests, fuzzing and benches.
std::string VotingListPath(const VotingListHttpApiParam& param);
std::string VotingDetailPath(const VotingDetailHttpApiParam& param);
std::string VotingAddRequestBody(const VotingAddHttpApiParam& param);
std::string VotingAnswerRequestBody(const VotingAnswerHttpApiParam& param);
// One poll record into `detail`; the options' own status only when asked.
void ReadVotingDetail(const rapidjson::Value& object, bool withOptionStatus, VotingDetail& detail);
void ReadVotingAddReply(const rapidjson::Value& reply, VotingAddHttpApiResponse& response);
void ReadVotingDetailReply(const rapidjson::Value& reply, VotingDetail& detail);
void ReadVotingListReply(const rapidjson::Value& reply, VotingListHttpApiResponse& response);
