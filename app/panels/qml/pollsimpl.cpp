/*
 * Runs the meeting's polls: listing them, launching one, answering and fetching details. A public
 * call fills a request parameter, counts the request as pending and hands it to one of four REST
 * actions; the reply returns through that action's signal to the matching slot, which updates the
 * list model, recounts the unanswered polls, emits a result where there is one, and lowers the
 * pending count. The loading flag follows that count. The object owns its two models, while the
 * actions are handed to a collector and may outlive it.
 */
#include "panels/qml/pollsimpl.h"

#include <QDateTime>
#include <QDebug>
#include <array>

#include "conference/confmsgwriter.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "im/vlmeetingstatus.h"
#include "panels/qml/pollslaunchmodel.h"
#include "panels/qml/pollslistitemmodeldata.h"
#include "panels/qml/pollslistmodel.h"
#include "panels/qml/pollsoptionitemmodeldata.h"
#include "panels/qml/pollsoptionmodel.h"
#include "panels/qml/qmlpanelsenv.h"
#include "rest/votinghttpapiactions.h"
#include "rest/votingoptionmodel.h"
#include "shell/guicommon.h"
#include "shell/logcategories.h"
#include "shell/loginusermgr.h"
#include "shell/uithread.h"

namespace {

// Null before createInstance and again after destroyInstance, so users of getInstance must expect
// null.
PollsImpl* g_instance = nullptr;

// A poll action the collector frees only once its requests have ended: a
// marked action may still have a request out on the pool.
template <class Action>
class CollectedAction final : public Action {
public:
    // With one request still out, a marked action answers false here and is kept until the count
    // is back to 0.
    bool isNeedDelete() override { return Action::isNeedDelete() && this->PendingTaskCount() == 0; }
};
// Polls asked for per request: 45 polls would come as pages of 20, 20 and 5.
constexpr int kPageSize = 20;

IUserManager* userManager() {
    IConfDataContainer* container = QmlPanelsEnv::container();
    return container ? container->GetUserManager() : nullptr;
}

// Gives 0 when there is no user manager, so 0 stands for an unknown user in the code below.
uint32_t localUserId() {
    IUserManager* users = userManager();
    return users ? static_cast<uint32_t>(users->GetLocalUserID()) : 0;
}

// Without a user manager the caller gets a default-constructed info.
RoomUserInfo localUser() {
    RoomUserInfo info;
    if (IUserManager* users = userManager()) users->GetLocalUser(info);
    return info;
}

// 1 when the participant is the account signed in here, else 2.
int loginStatus(uint32_t userId) {
    LoginUserMgr* mgr = LoginUserMgr::getInstance();
    LoginUser* user = mgr ? mgr->loginUser() : nullptr;
    // The test against 0 matters: an unknown participant and an account without an id are both 0
    // and would otherwise match as signed in.
    return user != nullptr && user->userId() != 0 && user->userId() == static_cast<qulonglong>(userId) ? 1 : 2;
}

// Requests go out only in a meeting, and only with a REST pool to run them
// (without one an action sends nothing and no reply would lower `loading`).
bool inMeeting() {
    VlMeetingStatus* status = VlMeetingStatus::getInstance();
    return status != nullptr && status->isInMeeting() && QmlPanelsEnv::threadPool() != nullptr;
}

uint32_t roomId() {
    VlMeetingStatus* status = VlMeetingStatus::getInstance();
    return status ? status->curRoomId() : 0;
}

// Covers the row's own values; its options live in a separate model that fillOptions fills.
void fillRow(PollsListItemModelData& row, const VotingDetail& detail) {
    row.setPollId(detail.votingTopicId());
    row.setTheme(detail.votingTopicName());
    row.setLauncherEmail(detail.createEmail());
    row.setLauncher(detail.createUserName());
    row.setPollTime(detail.createTime());
    row.setPolled(static_cast<int>(detail.votingStatus()));
    row.setOptionCount(detail.optionCount());
    row.setTotalVotes(detail.totalVotingUserNum());
    row.setTotalUserNum(detail.totalVotingUserNum());
}

// Gives false, leaving the present options as they are, when there is no model to fill or the
// detail carries no options. Otherwise the options are replaced as a whole, which also drops any
// selection the user has made but not sent.
bool fillOptions(PollsOptionModel* model, const VotingDetail& detail, int totalVotes) {
    const VotingOptionModel* options = detail.optionModel();
    if (model == nullptr || options == nullptr) return false;
    model->clearItems();
    for (const VotingOption& option : options->optionModelData()) {
        PollsOptionItemModelData item;
        item.setOptionId(option.optionNum());
        item.setOptionContent(option.optionCotent());
        item.setTotalVotes(totalVotes);
        item.setCurVotes(option.votingUserNum());
        item.setVoteState(static_cast<int>(option.votingStatus()));
        item.setSelect(false);
        model->appendItem(item);
    }
    return true;
}

}  // namespace

// The state behind PollsImpl. It is destroyed before the QObject base of its owner, so the actions
// are marked first and the two models, children of the owner, are freed after that.
class PollsImplPrivate {
public:
    explicit PollsImplPrivate(PollsImpl* q)
        : q(q),
          listModel(new PollsListModel(q)),
          launchModel(new PollsLaunchModel(q)),
          addAction(new CollectedAction<VotingAddHttpApiAction>),
          answerAction(new CollectedAction<VotingAnswerHttpApiAction>),
          listAction(new CollectedAction<VotingListHttpApiAction>),
          detailAction(new CollectedAction<VotingDetailHttpApiAction>) {}
    // The actions belong to the collector: marked here, freed once their
    // requests have ended and the grace period has passed.
    ~PollsImplPrivate() {
        for (CHttpApiAction* action : actions()) action->setNeedDelete(true);
    }

    // The one list used to register, mark and equip the actions. A new action must be added here,
    // or it would miss the collector and the thread pool.
    std::array<CHttpApiAction*, 4> actions() const { return {addAction, answerAction, listAction, detailAction}; }

    // A request went out / its reply has been handled: `loading` is true
    // while any is out.
    void requestSent() {
        // The pool is fetched again for each request, so the actions run on the current one even
        // if it changed since they were built.
        for (CHttpApiAction* action : actions()) action->SetThreadPool(QmlPanelsEnv::threadPool());
        ++pending;
        q->setLoading(true);
    }
    // With two requests out, the first reply takes the count from 2 to 1 and loading stays true;
    // the second takes it to 0 and clears it. Each handler must call this once on every way out,
    // or loading would stay on.
    void replyHandled() {
        if (pending > 0) --pending;
        q->setLoading(pending > 0);
    }

    void requestPage(int page) {
        VotingListHttpApiParam param;
        param.page_no = page;
        param.page_size = kPageSize;
        param.room_id = static_cast<int>(roomId());
        param.user_id = static_cast<qint64>(localUserId());
        param.login_status = loginStatus(localUserId());
        // Counted before Execute, so that the reply finds its request in the count however soon it
        // comes.
        requestSent();
        listAction->Execute(&param);
    }

    // Must follow each change to the listed polls, as the published number is a stored copy.
    void recount() { q->setNoPollCount(listModel->unansweredCount()); }

    // Refreshes the listed row of the detail's poll and its options; false
    // when no row has the poll's id.
    bool refresh(const VotingDetail& detail) {
        PollsListItemModelData row;
        fillRow(row, detail);
        listModel->updateItemById(row);
        recount();
        // The row's options are looked up by poll id, so a detail for a poll that is not listed
        // has no options to fill.
        PollsOptionModel* options = listModel->optionModelOf(detail.votingTopicId());
        return fillOptions(options, detail, row.totalVotes());
    }

    // The owner, which holds this object; not owned here.
    PollsImpl* q;
    PollsListModel* listModel;
    PollsLaunchModel* launchModel;
    VotingAddHttpApiAction* addAction;
    VotingAnswerHttpApiAction* answerAction;
    VotingListHttpApiAction* listAction;
    VotingDetailHttpApiAction* detailAction;
    QList<QMetaObject::Connection> connections;
    // Requests sent whose replies have not been handled yet, over all four actions together.
    int pending = 0;
    bool loading = false;
    int noPollCount = 0;
};

PollsImpl* PollsImpl::createInstance() {
    if (g_instance == nullptr) g_instance = new PollsImpl;
    return g_instance;
}

PollsImpl* PollsImpl::getInstance() { return g_instance; }

void PollsImpl::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

PollsImpl::PollsImpl(QObject* parent) : QObject(parent), d(std::make_unique<PollsImplPrivate>(this)) {
    for (CHttpApiAction* action : d->actions()) {
        // From here the collector owns the action, so this class does not delete it, just marks
        // it.
        QmlPanelsEnv::addGcData(action);
        action->SetThreadPool(QmlPanelsEnv::threadPool());
    }
    d->connections << connect(d->addAction, &CHttpApiAction::sigRequestResult, this, &PollsImpl::slotLaunchPollResult)
                   << connect(d->answerAction, &CHttpApiAction::sigRequestResult, this, &PollsImpl::slotPollingResult)
                   << connect(d->listAction, &CHttpApiAction::sigRequestResult, this, &PollsImpl::slotPollListResult)
                   << connect(d->detailAction, &CHttpApiAction::sigRequestResult, this,
                              &PollsImpl::slotPollDetailResult);
}

PollsImpl::~PollsImpl() {
    // Cut while d still exists: the actions can outlive this object, and the base destructor would
    // drop the connections after d is gone, which the slots rely on.
    for (const QMetaObject::Connection& c : qAsConst(d->connections)) disconnect(c);
}

bool PollsImpl::loading() const { return d->loading; }

// Emits even when the value stays the same, so listeners may hear the same state twice in a row.
void PollsImpl::setLoading(bool loading) {
    d->loading = loading;
    emit loadingChanged(loading);
}

int PollsImpl::noPollCount() const { return d->noPollCount; }

void PollsImpl::setNoPollCount(int count) {
    d->noPollCount = count;
    emit noPollCountChanged(count);
}

PollsListModel* PollsImpl::pollsListModel() const { return d->listModel; }
PollsLaunchModel* PollsImpl::pollLaunchModel() const { return d->launchModel; }

bool PollsImpl::loadPollsList() {
    VL_ASSERT_UI_THREAD();
    // Outside a meeting nothing is sent and the answer is still true; the result does not tell
    // whether a request went out.
    if (!inMeeting()) return true;
    // Asks for the first page; slotPollListResult asks for the following ones as long as the reply
    // announces another.
    d->requestPage(1);
    return true;
}

bool PollsImpl::loadPollLaunch() {
    VL_ASSERT_UI_THREAD();
    if (d->launchModel == nullptr) return false;
    setLoading(true);
    d->launchModel->resetLaunch();
    // A new launch form starts with four blank options, numbered 1 to 4.
    for (int id = 1; id <= 4; ++id) {
        PollsOptionItemModelData item;
        item.setOptionId(id);
        d->launchModel->appendItem(item);
    }
    // No request was made here, so loading goes back to what the pending count says instead of
    // plainly to false.
    setLoading(d->pending > 0);
    return true;
}

bool PollsImpl::launchPoll() {
    VL_ASSERT_UI_THREAD();
    if (!inMeeting()) return true;
    const RoomUserInfo user = localUser();
    VotingAddHttpApiParam param;
    param.user_id = static_cast<qint64>(static_cast<uint32_t>(user.UserID));
    param.room_id = static_cast<int>(roomId());
    param.voting_topic_name = d->launchModel->theme();
    param.create_email = GuiCommon::wstringToQString(user.EMail);
    param.create_username = GuiCommon::wstringToQString(user.DisplayName);
    param.option_count = d->launchModel->pollType();
    QList<PollsOptionItemModelData*> rows;
    d->launchModel->items(rows);
    // Blank options are left out and the rest numbered without gaps: "A", blank, "B", blank is
    // sent as 1 for A and 2 for B, whatever ids the form rows had.
    int number = 0;
    for (const PollsOptionItemModelData* row : qAsConst(rows)) {
        if (row == nullptr || row->optionContent().isEmpty()) continue;
        VotingOption option;
        option.setOptionNum(++number);
        option.setOptionCotent(row->optionContent());
        param.voting_options.append(option);
    }
    d->requestSent();
    d->addAction->Execute(&param);
    return true;
}

// The answer updates a poll already in the list; it does not add a row.
bool PollsImpl::loadPoll(int nId) {
    VL_ASSERT_UI_THREAD();
    if (!inMeeting()) return true;
    VotingDetailHttpApiParam param;
    param.voting_topic_id = nId;
    param.user_id = static_cast<qint64>(localUserId());
    param.login_status = loginStatus(localUserId());
    d->requestSent();
    d->detailAction->Execute(&param);
    return true;
}

// A poll and its result come from the same detail request.
bool PollsImpl::loadPollResult(int id) { return loadPoll(id); }

bool PollsImpl::polling(int id) {
    VL_ASSERT_UI_THREAD();
    if (!inMeeting() || d->listModel == nullptr) return true;
    const RoomUserInfo user = localUser();
    const uint32_t userId = static_cast<uint32_t>(user.UserID);
    VotingAnswerHttpApiParam param;
    param.voting_topic_id = id;
    param.user_id = static_cast<qint64>(userId);
    param.email = GuiCommon::wstringToQString(user.EMail);
    param.login_status = loginStatus(userId);
    // The choices are read from the options of the listed poll, where the user's selection is
    // kept.
    if (PollsOptionModel* options = d->listModel->optionModelOf(id)) {
        QList<int> ids;
        options->selectedOptionIds(ids);
        param.option_nums = ids.toVector();
    }
    d->requestSent();
    d->answerAction->Execute(&param);
    return true;
}

bool PollsImpl::appendPoll(int id) {
    VL_ASSERT_UI_THREAD();
    if (d->listModel == nullptr) return false;
    if (!d->listModel->containsPoll(id)) {
        // The row starts with just its id; theme, launcher and options are filled in when a list
        // or detail reply for that poll arrives.
        PollsListItemModelData row;
        row.setPollId(id);
        d->listModel->appendItem(row);
    }
    d->recount();
    return true;
}

void PollsImpl::slotLaunchPollResult(int nResult, QVariant /*reqVar*/, QVariant respVar) {
    VL_ASSERT_UI_THREAD();
    // An id of 0 means no poll here, so a reply that reports success but carries 0 takes the
    // failure path.
    const int id = nResult == 0 ? respVar.value<VotingAddHttpApiResponse>().voting_topic_id : 0;
    if (nResult != 0 || id == 0) {
        // A launch the service refused, or whose reply names no poll, is not
        // announced.
        qCWarning(lcQmlPanels) << "PollsImpl: launch failed, code" << nResult;
        emit launchPollResult(false, -1);
        d->replyHandled();
        return;
    }
    IConfDataContainer* container = QmlPanelsEnv::container();
    if (IConfMsgWriter* writer = container ? container->GetMsgWriter() : nullptr) {
        // Passes the new poll's id on through the meeting's message writer, when there is one.
        writer->WriteMeetingVoting(static_cast<DWORD>(id));
    }
    // A list load running at the same time may have added the poll already.
    if (!d->listModel->containsPoll(id)) {
        PollsListItemModelData row;
        row.setPollId(id);
        d->listModel->appendItem(row);
    }
    emit launchPollResult(true, id);
    d->recount();
    // Comes last, so loading is still true while the result and the new count are announced.
    d->replyHandled();
}

void PollsImpl::slotPollingResult(int nResult, QVariant /*reqVar*/, QVariant respVar) {
    VL_ASSERT_UI_THREAD();
    if (nResult != 0) {
        qCWarning(lcQmlPanels) << "PollsImpl: answer failed, code" << nResult;
        emit pollingResult(false, -1);
        d->replyHandled();
        return;
    }
    const VotingDetail detail = respVar.value<VotingAnswerHttpApiResponse>().votingDetail;
    // Success is reported once the listed poll shows the new figures; when refresh gives false, no
    // result signal goes out.
    if (d->refresh(detail)) emit pollingResult(true, detail.votingTopicId());
    d->replyHandled();
}

void PollsImpl::slotPollListResult(int nResult, QVariant reqVar, QVariant respVar) {
    VL_ASSERT_UI_THREAD();
    // A failed request is treated as an empty page, so the loop below adds nothing.
    const VotingListHttpApiResponse reply =
        nResult == 0 ? respVar.value<VotingListHttpApiResponse>() : VotingListHttpApiResponse();
    // Page 1 starts the list afresh; later pages add to it. A page that did
    // not come names its page by the request.
    const int page = nResult == 0 ? reply.pageNo : reqVar.value<VotingListHttpApiParam>().page_no;
    // If page 1 fails, the list ends up empty; if page 3 fails, the polls of pages 1 and 2 stay.
    if (page <= 1) d->listModel->clearItems();
    for (const VotingDetail& poll : reply.pageData) {
        PollsListItemModelData row;
        fillRow(row, poll);
        // A poll listed already (an overlapping load, a launch) is refreshed,
        // never added twice.
        if (d->listModel->containsPoll(poll.votingTopicId())) {
            d->listModel->updateItemById(row);
        } else {
            d->listModel->appendItem(row);
        }
        // Runs after the row is in the list, since the option model is looked up through it.
        fillOptions(d->listModel->optionModelOf(poll.votingTopicId()), poll, row.totalVotes());
    }
    d->recount();
    // Emitted for each page, a failed one included, so a load of three pages signals three times.
    emit pollsListLoadFinish();
    // The next page is requested before this reply is counted off: pending goes from 1 to 2 and
    // back to 1, so loading does not flicker between pages. The meeting is checked again because
    // it may have ended while the page was on its way.
    if (nResult == 0 && reply.nextPage && inMeeting()) d->requestPage(reply.pageNo + 1);
    d->replyHandled();
}

void PollsImpl::slotPollDetailResult(int nResult, QVariant /*reqVar*/, QVariant respVar) {
    VL_ASSERT_UI_THREAD();
    // On failure the list keeps what it showed, and no signal besides the loading change tells of
    // it.
    if (nResult == 0) d->refresh(respVar.value<VotingDetailHttpApiResponse>().votingDetail);
    d->replyHandled();
}
