/*
 * Drives one meeting start or join at a time and answers on the signal hub. An instant start first
 * creates a room over REST; that answer arrives as step 3 and launches the start-up action, whose
 * own result arrives as step 4. simpleStart and join go straight to the start-up action.
 * m_requestType is the shared state: it decides which response signal is sent, and kRequestNone
 * means nobody waits for one. Call setEngine before initActions, and both before any request,
 * because initActions copies the engine pointers into the actions.
 */
#include "entry/meetingimpl.h"

#include <QDebug>
#include <QMap>
#include <QTimerEvent>

#include "actions/startuproomaction.h"
#include "conference/iconfdatacontainer.h"
#include "config/iconfconfig.h"
#include "database/timezonetables.h"
#include "entry/meetingrequesttimer.h"
#include "im/vlmeetingstatus.h"
#include "rest/addmeetinglocalhttpapiaction.h"
#include "rest/meetingstatehttpapiactions.h"
#include "shell/configmgr.h"
#include "shell/cvllanguagemanager.h"
#include "shell/guicommon.h"
#include "shell/logcategories.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "shell/meetingsetting.h"
#include "shell/uithread.h"
#include "shell/vlerrormessage.h"
#include "shell/vlsignaler.h"

namespace {

QString text(const char* key, const QString& defaultText) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), defaultText);
}

// Longest prefix whose UTF-8 form is shorter than `limit` bytes; a surrogate
// pair is never split.
QString cutTextByBytes(const QString& value, int limit) {
    // Counts UTF-8 bytes without converting the text. With limit 64, 21 three-byte characters make
    // 63 bytes and fit; a 22nd would make 66, so the first 21 are returned. Plain ASCII is cut to
    // 63 characters, because reaching the limit itself already counts as too long.
    int bytes = 0;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        int units = 1;
        int size = 0;
        if (c.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
            units = 2;
            size = 4;
        } else if (c.unicode() < 0x80) {
            size = 1;
        } else if (c.unicode() < 0x800) {
            size = 2;
        } else {
            size = 3;
        }
        if (bytes + size >= limit) return value.left(i);
        bytes += size;
        // A surrogate pair takes two UTF-16 units, so the loop must step over the second one or it
        // would be counted again as a character of its own.
        i += units - 1;
    }
    return value;
}

// Null both when there is no manager and when it has no user. Callers also treat a user id of 0 as
// nobody signed in.
LoginUser* loginUser() {
    LoginUserMgr* mgr = LoginUserMgr::getInstance();
    return mgr ? mgr->loginUser() : nullptr;
}

}  // namespace

class MeetingImplBridget {
public:
    explicit MeetingImplBridget(MeetingImpl* owner) : m_pOwner(owner) {}

protected:
    MeetingImpl* m_pOwner;
};

// Passes the start-up action's callbacks straight to the driver on the calling thread. Nothing is
// queued here, so the driver's thread assertions apply to the action's own calls.
class StartRoomImpl : public IStartupRoomNotify, public MeetingImplBridget {
public:
    using MeetingImplBridget::MeetingImplBridget;
    void OnActionResult(int result, int step) override { m_pOwner->OnActionResult(result, step); }
    void OnSessionClosed() override { m_pOwner->OnSessionClosed(); }
    void OnSessionCreateFailed() override { m_pOwner->OnSessionCreateFailed(); }
    void OnState(int state) override { m_pOwner->OnState(state); }
    void OnUserCancel() override { m_pOwner->OnUserCancel(); }
    int OnRequestRoomPassword(std::string& password) override { return m_pOwner->OnRequestRoomPassword(password); }
    void OnMediaUnavailable(int result) override { m_pOwner->OnMediaUnavailable(result); }
};

class AddMeetingImpl : public IActionNotify, public IHttpApiActionNotify, public MeetingImplBridget {
public:
    using MeetingImplBridget::MeetingImplBridget;
    void OnActionResult(int result, int step) override { m_pOwner->OnActionResult(result, step); }
    // On a REST worker: the step-3 handling runs on the driver's thread.
    void OnHttpApiActionResult(int result, const HttpApiParam& param, const HttpApiResponse&) override {
        if (param.apiType != 1) return;
        MeetingImpl* owner = m_pOwner;
        // The driver is the context object of the queued call, so Qt drops the call if the driver
        // is destroyed before it runs. The lambda holds the driver and the result only, not the
        // adapter or the REST parameters, which may be gone by then.
        QMetaObject::invokeMethod(
            owner, [owner, result] { owner->OnActionResult(result, 3); }, Qt::QueuedConnection);
    }
};

class MeetingImplPrivate {
public:
    explicit MeetingImplPrivate(MeetingImpl* q)
        : owner(q), startRoomAdapter(q), addMeetingAdapter(q), timer(std::make_unique<MeetingRequestTimer>(q)) {}
    ~MeetingImplPrivate() {
        // The actions call the adapters and the driver from their workers:
        // every action is stopped, and its workers waited for, first.
        startup.SetNotify(nullptr);
        localRoom.SetNotify(nullptr);
        localRoom.Cancel();
        stopAction.Cancel();
        startReport.Cancel();
        joinReport.Cancel();
        // Must run while the timer object still exists, since the ids can only be killed through
        // it.
        killAllTimers();
    }

    void prepareStartup(bool isStart);
    void refreshLoginParam();
    void writeEmptyRoomParam();
    void startRequestTimer();
    void finishRequestTimer();
    void killAllTimers();
    void doAddMeeting(int result);
    void doStartupRoom(int result);
    IConfConfig* config() const { return container ? container->GetConfig() : nullptr; }

    MeetingImpl* owner;
    // Adapters first: they outlive the actions that call them.
    StartRoomImpl startRoomAdapter;
    AddMeetingImpl addMeetingAdapter;
    CStartupRoomAction startup;
    CAddMeetingLocalHttpApiAction localRoom;
    CMeetingStopHttpApiAction stopAction;
    CMeetingStartHttpApiAction startReport;
    CMeetingJoinHttpApiAction joinReport;
    // Serial number of the latest timed request, raised by each startRequestTimer. A time-out is
    // acted on only if its serial equals this one.
    int m_timeRequestId = 1;
    int m_requestTimeout = MeetingImpl::kDefaultTimeoutMs;
    // Both maps are keyed by timer id and filled and emptied together: this one holds the
    // request's serial, the next one its type at the time the timer was started.
    QMap<int, int> m_timerRequestIds;
    QMap<int, int> m_timerRequestTypes;
    int m_requestType = MeetingImpl::kRequestNone;

    // The engine pointers are borrowed; nothing here deletes them. They stay null until setEngine,
    // so the code below checks the container before using it.
    IConfDataContainer* container = nullptr;
    CConfEventSink* sink = nullptr;
    CThreadPool* pool = nullptr;
    std::unique_ptr<MeetingRequestTimer> timer;
    std::function<void(int)> presence;
    // The first answer to a password prompt (a launch link's room password);
    // used once.
    QString firstRoomPassword;
    bool mediaUnavailable = false;
};

// Loads the start-up action with everything it needs and must run before each Excute. Container,
// sink and notify are set again here, so a later setEngine reaches this action without another
// initActions; the REST actions get theirs only from initActions.
void MeetingImplPrivate::prepareStartup(bool isStart) {
    LoginUser* user = loginUser();
    if (user != nullptr && user->userId() != 0) {
        startup.SetUserEmail(user->email().toUtf8().toStdString());
        // Only the low 32 bits of the user id are passed on: 0x100000005 becomes 5.
        startup.SetLocalUserID(static_cast<DWORD>(user->userId() & 0xFFFFFFFFu));
    } else {
        startup.SetUserEmail(std::string());
        startup.SetLocalUserID(0);
    }
    // A join keeps these defaults; only a start takes the audio choices from the user's meeting
    // settings.
    bool mute = false;
    bool needGrant = true;
    if (isStart) {
        ConfigMgr* configMgr = ConfigMgr::getInstance();
        if (MeetingSetting* setting = configMgr ? configMgr->meetingSetting() : nullptr) {
            mute = setting->audioDefaultMute();
            needGrant = setting->audioNeedGranted();
        }
    }
    startup.SetContainer(container);
    startup.SetConfEventSink(sink);
    startup.SetNotify(&startRoomAdapter);
    startup.SetLoginParam(isStart, mute, needGrant);
    // Clears what an earlier entry left behind, so mediaUnavailable() speaks of the current
    // attempt only.
    mediaUnavailable = false;
}

// Rewrites the stored login for the account's own entry: UnRegister becomes 0, the first stored
// user name becomes the last used one and the room password is dropped. An empty name list leaves
// LastUserName as it was.
void MeetingImplPrivate::refreshLoginParam() {
    qCDebug(lcMeeting) << "MeetingImpl::refreshLoginParam";
    IConfConfig* cfg = config();
    if (cfg == nullptr) return;
    LoginParam login;
    cfg->ReadLoginParam(login);
    login.UnRegister = 0;
    if (!login.UserName.empty()) login.LastUserName = login.UserName.front();
    login.RoomPassword.clear();
    cfg->WriteLoginParam(login);
}

void MeetingImplPrivate::writeEmptyRoomParam() {
    qCDebug(lcMeeting) << "MeetingImpl::writeEmptyRoomParam";
    IConfConfig* cfg = config();
    if (cfg == nullptr) return;
    LoginParam login;
    cfg->ReadLoginParam(login);
    // The title is shortened from its end until it takes at most 120 UTF-8 bytes: 41 three-byte
    // characters are 123 bytes, and dropping one leaves 120. That also keeps it far below the
    // length at which start() would discard it.
    QString name =
        text("VL10535", QStringLiteral("%1的会议")).arg(GuiCommon::wstringToQString(login.AccountDisplayName));
    while (name.toUtf8().size() > 120) name.chop(1);
    AddMeetingParam meeting;
    // Read, change and write back, so that the fields not set here keep their stored values.
    cfg->ReadAddMeetingParam(meeting);
    // The key code stays where the account login put it.
    meeting.Value3 = GuiCommon::qstringToWString(name);
    meeting.Value1.assign(1, u'1');
    cfg->WriteAddMeetingParam(meeting);
}

void MeetingImplPrivate::startRequestTimer() {
    // Raised before the timer is started, so older timers turn stale even if no new one can be
    // had. The first request gets serial 2.
    ++m_timeRequestId;
    const int id = timer->start(m_requestTimeout);
    // An id of 0 means no timer is running; the request then goes on without a time-out and
    // nothing is recorded.
    if (id == 0) return;
    m_timerRequestTypes.insert(id, m_requestType);
    m_timerRequestIds.insert(id, m_timeRequestId);
    qCDebug(lcMeeting) << "MeetingImpl time request: timeId:, " << id << ",m_requestType:" << m_requestType
                       << ",m_timeRequestId:" << m_timeRequestId;
}

void MeetingImplPrivate::finishRequestTimer() {
    // A finished request ends every time-out still running: an older one
    // must not cancel the request that follows it.
    for (auto it = m_timerRequestIds.constBegin(); it != m_timerRequestIds.constEnd(); ++it) {
        qCDebug(lcMeeting) << "MeetingImpl normal finish, remvoe timeid " << it.key();
        timer->kill(it.key());
    }
    m_timerRequestIds.clear();
    m_timerRequestTypes.clear();
}

void MeetingImplPrivate::killAllTimers() {
    if (!timer) return;
    for (auto it = m_timerRequestIds.constBegin(); it != m_timerRequestIds.constEnd(); ++it) timer->kill(it.key());
    m_timerRequestIds.clear();
    m_timerRequestTypes.clear();
}

// Second half of start(): takes the REST result of the room creation and, on success, enters the
// new room. The time-out begun in start() keeps running over both halves and is ended here only on
// failure; otherwise doStartupRoom ends it.
void MeetingImplPrivate::doAddMeeting(int result) {
    qCDebug(lcMeeting) << "MeetingImpl::doAddMeeting";
    VLSignaler* hub = VLSignaler::getInstance();
    if (result != 0) {
        finishRequestTimer();
        emit hub->sig_meeting_startResponse(MeetingResponse(false, VLErrorMessage::WebServiceResultToMsg(result)));
        return;
    }
    if (container == nullptr) return;
    // The room just created has to become the current one before start-up, because doStartupRoom
    // later reads the room's ids from the current room.
    container->SetCurrentRoom(*container->GetProcessingRoomInfo());
    prepareStartup(true);
    // Non-zero means the action was launched, not that the room was entered. The outcome comes
    // later through OnActionResult with step 4.
    if (startup.Excute() != 0) return;
    finishRequestTimer();
    container->SetInMeeting(false);
    if (VlMeetingStatus* status = VlMeetingStatus::getInstance()) status->reset();
    emit hub->sig_meeting_startResponse(
        MeetingResponse(false, VLErrorMessage::WebServiceResultToMsg(static_cast<int>(container->GetErrorCode()))));
}

// Handles the final result of a start or a join. The meeting status is written first, so receivers
// of the response signal already find it up to date. With kRequestNone, as after a cancel, the
// status is still written but no report or response goes out.
void MeetingImplPrivate::doStartupRoom(int result) {
    qCDebug(lcMeeting) << "MeetingImpl::doStartupRoom";
    finishRequestTimer();
    const bool success = result == 0;
    VlMeetingStatus* status = VlMeetingStatus::getInstance();
    RoomInfo* room = container ? container->GetCurrentRoomInfo() : nullptr;
    if (container) container->SetInMeeting(success);
    if (status != nullptr) {
        status->setIsInMeeting(success);
        // Room id, number and host are set only for a successful entry with a known room;
        // otherwise they go back to 0 or empty, so no earlier room remains in the status.
        status->setCurRoomId(success && room ? room->RoomID : 0);
        status->setCurRoomNo(success && room ? QString::number(room->LoginRoomNo) : QString());
        status->setHostUserId(success && room ? room->RoomUserID : 0);
    }
    if (success && presence) presence(2);

    VLSignaler* hub = VLSignaler::getInstance();
    LoginUser* user = loginUser();
    const QString message = VLErrorMessage::ErrorCodeToMsg(static_cast<unsigned int>(result));
    if (m_requestType == MeetingImpl::kRequestStart) {
        qCDebug(lcMeeting) << "StartMeeting30";
        // Reset before the signal is sent: a slot may begin the next request at once, and a later
        // reset would wipe out its type.
        m_requestType = MeetingImpl::kRequestNone;
        if (success && room && room->RoomID != 0) {
            MeetingStartHttpApiParam report;
            report.keyCode = user ? user->keyCode() : QString();
            report.roomId = static_cast<int32_t>(room->RoomID);
            report.loginRoomNo = std::to_string(room->LoginRoomNo);
            startReport.Execute(&report);
        }
        emit hub->sig_meeting_startResponse(MeetingResponse(success, message));
    } else if (m_requestType == MeetingImpl::kRequestJoin) {
        qCDebug(lcMeeting) << "JoinMeeting";
        m_requestType = MeetingImpl::kRequestNone;
        // A join report carries the user's id, so it is skipped when nobody is signed in. The
        // start report needs only a room id and goes out with an empty key code if there is no
        // user.
        if (success && room && room->RoomID != 0 && user && user->userId() != 0) {
            MeetingJoinHttpApiParam report;
            report.keyCode = user->keyCode();
            report.roomId = static_cast<int32_t>(room->RoomID);
            report.userId = static_cast<int32_t>(user->userId() & 0xFFFFFFFFu);
            joinReport.Execute(&report);
        }
        emit hub->sig_meeting_joinResponse(MeetingResponse(success, message));
    }
}

MeetingImpl::MeetingImpl(QObject* parent) : QObject(parent), d(new MeetingImplPrivate(this)) {}

MeetingImpl::~MeetingImpl() {
    // Deleted here, while the QObject base is still whole, because stopping actions and killing
    // timers works on this object.
    delete d;
    d = nullptr;
}

void MeetingImpl::setEngine(IConfDataContainer* container, CConfEventSink* sink, CThreadPool* pool) {
    // Null arguments keep the earlier pointer, so the engine can be handed over in parts but not
    // cleared.
    if (container) d->container = container;
    if (sink) d->sink = sink;
    if (pool) d->pool = pool;
}

void MeetingImpl::initActions() {
    d->startup.SetRunCmdMode(1);
    d->startup.SetContainer(d->container);
    d->startup.SetConfEventSink(d->sink);
    d->startup.SetNotify(&d->startRoomAdapter);
    d->localRoom.SetContainer(d->container);
    d->localRoom.SetThreadPool(d->pool);
    // Room creation answers to the adapter, which moves the result to the driver's thread. The
    // three actions below answer to MeetingImpl itself, so their results never reach doAddMeeting.
    d->localRoom.SetNotify(&d->addMeetingAdapter);
    for (CHttpApiAction* action :
         std::initializer_list<CHttpApiAction*>{&d->stopAction, &d->startReport, &d->joinReport}) {
        action->SetThreadPool(d->pool);
        action->SetNotify(this);
    }
}

void MeetingImpl::setRequestTimer(std::unique_ptr<MeetingRequestTimer> timer) {
    // The ids belong to the old timer object, so it has to kill them before it is replaced.
    // Requests then pending go on without a time-out.
    d->killAllTimers();
    d->timer = timer ? std::move(timer) : std::make_unique<MeetingRequestTimer>(this);
}

// Applies to timers started from now on; one already running keeps its length.
void MeetingImpl::setRequestTimeout(int ms) { d->m_requestTimeout = ms; }
int MeetingImpl::requestTimeout() const { return d->m_requestTimeout; }
void MeetingImpl::setPresenceHandler(std::function<void(int)> handler) { d->presence = std::move(handler); }
void MeetingImpl::setPresence(int state) {
    if (d->presence) d->presence(state);
}
int MeetingImpl::requestType() const { return d->m_requestType; }
int MeetingImpl::timeRequestId() const { return d->m_timeRequestId; }
int MeetingImpl::pendingTimerCount() const { return d->m_timerRequestIds.size(); }

void MeetingImpl::start() {
    VL_ASSERT_UI_THREAD();
    qCDebug(lcMeeting) << "MeetingImpl::start";
    // Has to come before the read below, which picks up the room title written here.
    d->writeEmptyRoomParam();
    d->refreshLoginParam();
    d->m_requestType = kRequestStart;
    AddMeetingParam meeting;
    if (IConfConfig* cfg = d->config()) cfg->ReadAddMeetingParam(meeting);
    std::string keyCode = GuiCommon::wstringToQString(meeting.KeyCode).toUtf8().toStdString();
    std::string name = GuiCommon::wstringToQString(meeting.Value3).toUtf8().toStdString();
    // Texts that would not fit with a terminating zero are emptied, not cut: a key code is kept up
    // to 253 bytes and a name up to 509.
    if (keyCode.size() + 1 >= 255) keyCode.clear();
    if (name.size() + 1 >= 511) name.clear();
    AddMeetingLocalHttpApiParam request;
    request.keyCode = QString::fromStdString(keyCode);
    request.room_name = name;
    request.timezone_code = currentTimeZoneCode().toUtf8().toStdString();
    d->localRoom.Execute(&request);
    // A REST answer delivered through OnHttpApiActionResult is queued to this thread, so it cannot
    // be handled before this timer is recorded, even if it arrives at once.
    d->startRequestTimer();
}

void MeetingImpl::simpleStart() {
    VL_ASSERT_UI_THREAD();
    qCDebug(lcMeeting) << "MeetingImpl::simpleStart";
    if (d->container) d->container->SetAppStep(5);
    d->refreshLoginParam();
    d->m_requestType = kRequestStart;
    d->prepareStartup(true);
    if (d->startup.Excute() != 0) {
        d->startRequestTimer();
        return;
    }
    const unsigned int error = d->container ? d->container->GetErrorCode() : 0;
    emit VLSignaler::getInstance()->sig_meeting_startResponse(
        MeetingResponse(false, VLErrorMessage::ErrorCodeToMsg(error)));
}

// Only chooses the room and asks for a start through the hub; it launches no action itself. Text
// that is not a whole decimal number, such as "12a", gives room number 0.
void MeetingImpl::startMeetingByNum(QString qstrNum) {
    VL_ASSERT_UI_THREAD();
    qCDebug(lcMeeting) << "MeetingImpl::startMeetingByNum";
    if (d->container) {
        OldClientConfig client;
        if (IConfConfig* cfg = d->config()) cfg->ReadClientConfig(client);
        bool ok = false;
        const int number = qstrNum.toInt(&ok, 10);
        RoomInfo room;
        room.LoginRoomNo = ok ? number : 0;
        room.RoomAppID = client.RoomAppID;
        d->container->SetCurrentRoom(room);
    }
    MeetingRequest request;
    request.flag = true;
    emit VLSignaler::getInstance()->sig_meeting_startRequest(request);
}

void MeetingImpl::join(long meetingId, QString name, QString /*userEmail*/) {
    VL_ASSERT_UI_THREAD();
    qCDebug(lcMeeting) << "MeetingImpl::join";
    VLSignaler* hub = VLSignaler::getInstance();
    if (meetingId < 1 || name.isEmpty()) {
        emit hub->sig_meeting_joinResponse(
            MeetingResponse(false, text("VL10078", QStringLiteral("会议ID为空或者用户名为空"))));
        return;
    }
    // Leaves at most 63 UTF-8 bytes. A non-empty name stays non-empty, since even a four-byte
    // first character fits.
    name = cutTextByBytes(name, 64);
    IConfDataContainer* container = d->container;
    if (container) container->SetAppStep(5);
    if (IConfConfig* cfg = d->config()) {
        NetworkParam network;
        cfg->ReadNetParam(network);
        LoginParam login;
        cfg->ReadLoginParam(login);
        login.NickName.clear();
        // A room password given for an earlier room is not sent to this one.
        login.RoomPassword.clear();
        login.LoginRoomID = static_cast<uint32_t>(meetingId);
        login.UnRegister = 1;
        if (!name.isEmpty()) {
            login.LastUserName = GuiCommon::qstringToWString(name);
            login.NickName.push_back(login.LastUserName);
        }
        cfg->MakeLoginAddrLink(login, network);
        cfg->WriteLoginParam(login);
        OldClientConfig client;
        cfg->ReadClientConfig(client);
        // No null check on the container is needed: config() returns null without one, so this
        // block is not reached.
        RoomInfo* room = container->GetCurrentRoomInfo();
        room->RoomNodeID.clear();
        room->LoginRoomNo = static_cast<int>(meetingId);
        room->RoomAppID = client.RoomAppID;
    }
    if (container) {
        RoomInfo known;
        // If the container already knows the number, its full record replaces the bare room filled
        // in above. refreshLoginParam then sets UnRegister back to 0 and LastUserName to the
        // stored account name, while NickName keeps the name given to this call.
        if (container->GetRoomInfoByLoginRoomNo(static_cast<DWORD>(meetingId), known)) {
            container->SetCurrentRoomByRoomID(known.RoomID);
            d->refreshLoginParam();
        }
    }
    // Set before Excute, because the callbacks of the start-up action choose their response by it.
    // No request timer is started for a join, so it ends only by a result, a failure or a cancel.
    d->m_requestType = kRequestJoin;
    d->prepareStartup(false);
    if (d->startup.Excute() != 0) return;
    d->m_requestType = kRequestNone;
    if (container) container->SetInMeeting(false);
    if (VlMeetingStatus* status = VlMeetingStatus::getInstance()) status->reset();
    const unsigned int error = container ? container->GetErrorCode() : 0;
    emit hub->sig_meeting_joinResponse(MeetingResponse(false, VLErrorMessage::ErrorCodeToMsg(error)));
}

// Kept until a prompt uses it or another call replaces it; an empty string removes it.
void MeetingImpl::setFirstRoomPassword(const QString& password) { d->firstRoomPassword = password; }

bool MeetingImpl::isAwaitingRoomPassword() const { return d->startup.IsAwaitingPassword(); }

bool MeetingImpl::mediaUnavailable() const { return d->mediaUnavailable; }

int MeetingImpl::OnRequestRoomPassword(std::string& password) {
    VL_ASSERT_UI_THREAD();
    qCDebug(lcMeeting) << "MeetingImpl::OnRequestRoomPassword";
    // Every retry used: the core reports the wrong password whatever the
    // answer, so the user is not asked again.
    if (d->startup.PasswordRetries() >= CStartupRoomAction::kMaxPasswordRetries) return 1;
    if (!d->firstRoomPassword.isEmpty()) {
        password = d->firstRoomPassword.toStdString();
        d->firstRoomPassword.clear();
        return 1;
    }
    // The prompt opens once the core has returned; the user's answer comes
    // back through answerRoomPassword.
    // Every earlier answer (the link's too) was wrong: the prompt says so.
    const int attempt = d->startup.PasswordRetries() + 1;
    // The user may take any time to type, and a time-out firing meanwhile would cancel the start
    // under the open prompt. answerRoomPassword begins a fresh one.
    d->finishRequestTimer();
    QMetaObject::invokeMethod(
        this, [this, attempt] { emit roomPasswordRequested(attempt); }, Qt::QueuedConnection);
    return IStartupRoomNotify::kPasswordLater;
}

void MeetingImpl::answerRoomPassword(bool given, const QString& password) {
    VL_ASSERT_UI_THREAD();
    // An answer that comes after the attempt has ended, for example from a prompt still open after
    // a cancel, is ignored.
    if (!d->startup.IsAwaitingPassword()) return;
    qCDebug(lcMeeting) << "MeetingImpl::answerRoomPassword" << given;
    // Started before the answer is passed on, so a result that follows at once finds the timer and
    // ends it. A cancelled prompt and a join get none.
    if (given && d->m_requestType == kRequestStart) d->startRequestTimer();
    d->startup.AnswerRoomPassword(given, password.toStdString());
}

void MeetingImpl::OnUserCancel() {
    VL_ASSERT_UI_THREAD();
    qCDebug(lcMeeting) << "MeetingImpl::OnUserCancel";
    d->finishRequestTimer();
    // No message: the user ended the entry and goes back home.
    MeetingResponse response(false, QString());
    response.uiStatus = kCancelledUiStatus;
    if (d->container) d->container->SetInMeeting(false);
    if (VlMeetingStatus* status = VlMeetingStatus::getInstance()) status->reset();
    VLSignaler* hub = VLSignaler::getInstance();
    // The type is needed to pick the signal but must be cleared before sending it, so it is copied
    // first.
    const int type = d->m_requestType;
    d->m_requestType = kRequestNone;
    if (type == kRequestStart)
        emit hub->sig_meeting_startResponse(response);
    else if (type == kRequestJoin)
        emit hub->sig_meeting_joinResponse(response);
}

void MeetingImpl::OnMediaUnavailable(int result) {
    VL_ASSERT_UI_THREAD();
    qCDebug(lcMeeting) << "MeetingImpl::OnMediaUnavailable" << result;
    // Only recorded: the entry goes on, and its outcome is still decided by the step 4 result.
    d->mediaUnavailable = true;
}

// Ends a start or join silently, with no response signal. Both actions are cancelled because a
// start may be in either half. Clearing the type makes OnActionResult drop a step 3 result that
// was already queued.
void MeetingImpl::cancelStart() {
    VL_ASSERT_UI_THREAD();
    qCDebug(lcMeeting) << "MeetingImpl::cancelStart";
    d->startup.CancelWithoutFreeEventCallback();
    d->localRoom.Cancel();
    if (d->m_requestType == kRequestStart || d->m_requestType == kRequestJoin) d->finishRequestTimer();
    d->m_requestType = kRequestNone;
}

// Reports the end of a meeting over REST. It does not touch m_requestType or the meeting status,
// so a running request is not affected.
void MeetingImpl::writeMeetingStop(long nRoomId, long loginRoomNo) {
    LoginUser* user = loginUser();
    MeetingStopHttpApiParam request;
    request.keyCode = user ? user->keyCode() : QString();
    request.roomId = static_cast<int32_t>(nRoomId);
    request.loginRoomNo = QString::asprintf("%ld", loginRoomNo).toStdString();
    d->stopAction.Execute(&request);
}

void MeetingImpl::refreshList() {
    qCDebug(lcMeeting) << "MeetingImpl::refreshList";
    if (d->container) d->container->SetLoadMeetingListInfo(LoadMeetingListInfo{});
}

void MeetingImpl::OnActionResult(int result, int step) {
    VL_ASSERT_UI_THREAD();
    qCDebug(lcMeeting) << "MeetingImpl::OnActionResult " << result << "," << step << ", timeid:" << d->m_timeRequestId;
    if (step == 3) {
        // Room creation matters only while a start is wanted. Without this check, a result
        // arriving after a cancel would still enter the room.
        if (d->m_requestType == kRequestStart) d->doAddMeeting(result);
    } else if (step == 4) {
        d->doStartupRoom(result);
    }
}

void MeetingImpl::OnHttpApiActionResult(int result, const HttpApiParam& param, const HttpApiResponse&) {
    // Failures of these REST calls are ignored and no response signal depends on them; the only
    // effect is a list refresh after a successful apiType 10.
    if (param.apiType == 10 && result == 0) emit VLSignaler::getInstance()->sig_meeting_listRefreshRequest();
}

void MeetingImpl::OnState(int state) {
    VL_ASSERT_UI_THREAD();
    qCDebug(lcMeeting) << "MeetingImpl::OnState " << state;
    VLSignaler* hub = VLSignaler::getInstance();
    // Passes on three progress states as signals and ignores the others. None of them ends the
    // request or its time-out.
    if (state == CStartupRoomAction::kStateEnterRoom)
        emit hub->sig_meeting_loginInRoom();
    else if (state == CStartupRoomAction::kStateRoomLocked)
        emit hub->sig_meeting_roomIsLocked();
    else if (state == CStartupRoomAction::kStateFrontLogin)
        emit hub->sig_meeting_frontUserLogining();
}

void MeetingImpl::OnSessionClosed() {
    VL_ASSERT_UI_THREAD();
    qCDebug(lcMeeting) << "MeetingImpl::OnSessionClosed";
}

void MeetingImpl::OnSessionCreateFailed() {
    VL_ASSERT_UI_THREAD();
    qCDebug(lcMeeting) << "MeetingImpl::OnSessionCreateFailed";
    d->finishRequestTimer();
    const QString message = text("VL10471", QStringLiteral("连接到服务器失败！"));
    VLSignaler* hub = VLSignaler::getInstance();
    if (d->m_requestType == kRequestStart) {
        d->m_requestType = kRequestNone;
        emit hub->sig_meeting_startResponse(MeetingResponse(false, message));
    } else if (d->m_requestType == kRequestJoin) {
        d->m_requestType = kRequestNone;
        // Cancelled before the response is sent, so a slot that joins again at once does not have
        // its new attempt cancelled.
        d->startup.Cancel();
        emit hub->sig_meeting_joinResponse(MeetingResponse(false, message));
    }
}

void MeetingImpl::requestTimedOut(int id) {
    // Qt object timers repeat until killed, so this comes first, also for ids not found in the
    // maps.
    d->timer->kill(id);
    qCDebug(lcMeeting) << "MeetingImpl kill timeid:" << id;
    if (!d->m_timerRequestTypes.contains(id)) {
        qCDebug(lcMeeting) << "MeetingImpl timeid not contain, " << id;
        return;
    }
    const int type = d->m_timerRequestTypes.take(id);
    const int serial = d->m_timerRequestIds.take(id);
    // If the timer of serial 2 fires while the current serial is 3, it is dropped here and the
    // newer request goes on.
    if (serial != d->m_timeRequestId) {
        // A time-out of an earlier request says nothing about the current one.
        qCDebug(lcMeeting) << "MeetingImpl stale timeid " << id;
        return;
    }
    if (type == kRequestStart) {
        qCDebug(lcMeeting) << "MeetingImpl start timeout";
        // Cleared before the cancels, so a late step 4 result cannot send a second response. Both
        // actions are stopped because the time-out covers room creation as well as room entry.
        d->m_requestType = kRequestNone;
        d->startup.Cancel();
        d->localRoom.Cancel();
        emit VLSignaler::getInstance()->sig_meeting_startResponse(
            MeetingResponse(false, text("VL10310", QStringLiteral("服务器超时"))));
    } else {
        qCDebug(lcMeeting) << "MeetingImpl::timerEvent unknkown type " << type;
    }
    qCDebug(lcMeeting) << "MeetingImpl timeevent finish ,remove timeid " << id;
}

void MeetingImpl::timerEvent(QTimerEvent* event) {
    // Every timer event of this object ends here and kills its timer, so a repeating timer started
    // on it for another purpose would stop after one tick.
    requestTimedOut(event->timerId());
    QObject::timerEvent(event);
}
