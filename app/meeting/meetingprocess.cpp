/*
 * Carries a meeting from a start or join request to its end. Requests arrive as VLSignaler
 * signals; a start or join passes through beginMeetingEntry, which locks the entry and shows the
 * waiting window, and then goes to MeetingImpl. The response slots lead to meetingResponse, which
 * builds the meeting around a new CConfMainAction or releases the window. A lost connection runs
 * through the reconnect slots, and a close request through leaveMeeting. m_entryBusy is shared by
 * these paths, and each way out of an entry has to clear it, or later requests are refused.
 */
#include "meeting/meetingprocess.h"

#include <QApplication>
#include <QDebug>
#include <QTimer>

#include "actions/confmainaction.h"
#include "conference/confmsgwriter.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "config/iconfconfig.h"
#include "devices/meetingstator.h"
#include "devices/r7bizservice.h"
#include "entry/entrymessagebox.h"
#include "entry/r7startmeetingui.h"
#include "entry/roompassworddialog.h"
#include "im/imbizservice.h"
#include "im/vlmeetingstatus.h"
#include "meeting/cmeetingmanager.h"
#include "meeting/meetingui.h"
#include "meeting/r7zoomdemo.h"
#include "shell/appservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/logcategories.h"
#include "shell/topside.h"
#include "shell/vlpublicfunc.h"
#include "shell/vlsignaler.h"
#include "shell/vlsignalerguard.h"
#include "widgets/vltoast.h"

namespace {
constexpr int kScheduleBoxId = 4;
constexpr int kResponseBoxId = 5;
constexpr int kReconnectBoxId = 4;
constexpr int kReconnectToastMs = 1500;
constexpr int kMediaToastMs = 5000;
constexpr const char* kCloseDescription = "Host close the room";

QString text(const char* key, const QString& defaultText) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), defaultText);
}
}  // namespace

MeetingProcess::MeetingProcess(QObject* parent)
    : QObject(parent), m_pMeetingManager(new CMeetingManager), m_pGuard(new VLSignalerGuard) {
    VLSignaler* hub = VLSignaler::getInstance();
    VLSignalerGuard& g = *m_pGuard;
    g.connect(R7::R7BizService::getInstance(), &R7::R7BizService::signal_r7exitMeeting, this,
              &MeetingProcess::slot_r7exitMeeting);
    g.connect(hub, &VLSignaler::sig_meeting_end, this, &MeetingProcess::slot_meetingEnd);
    g.connect(hub, &VLSignaler::sig_meeting_joinRequest, this, &MeetingProcess::slot_meetingJoinRequest);
    g.connect(hub, &VLSignaler::sig_meeting_joinResponse, this, &MeetingProcess::slot_meetingJoinResponse);
    g.connect(hub, &VLSignaler::sig_meeting_cancelStart, this, &MeetingProcess::slot_meetingCacelStart);
    g.connect(hub, &VLSignaler::sig_meeting_startRequest, this, &MeetingProcess::slot_meetingStartRequest);
    g.connect(hub, &VLSignaler::sig_meeting_startResponse, this, &MeetingProcess::slot_meetingStartResponse);
    g.connect(hub, &VLSignaler::sig_meeting_reconnectRequest, this, &MeetingProcess::slot_meetingReconnectRequest);
    g.connect(hub, &VLSignaler::sig_meeting_reconnectResponse, this, &MeetingProcess::slot_meetingReconnectResponse);
    g.connect(hub, &VLSignaler::sig_meeting_scheduleResponse, this, &MeetingProcess::slot_meetingScheduleResponse);
    g.connect(hub, &VLSignaler::sig_meeting_listRefreshRequest, this, &MeetingProcess::slot_meetingListRefreshRequest);
    g.connect(hub, &VLSignaler::sig_meeting_closeRequest, this, &MeetingProcess::slot_meetingCloseRequest);
    // The password request is the one signal taken from m_meetingImpl directly; the others come
    // through the hub or R7BizService.
    connect(&m_meetingImpl, &MeetingImpl::roomPasswordRequested, this, &MeetingProcess::showRoomPasswordPrompt);
}

MeetingController* MeetingProcess::controller() const { return m_pMeetingManager; }

// The manager goes first, while the action it was given through setConfMainAction still exists.
// Done comes before the delete here, as it does wherever this class drops the action.
MeetingProcess::~MeetingProcess() {
    delete m_pMeetingManager;
    m_pMeetingManager = nullptr;
    if (m_pConfMainAction) {
        m_pConfMainAction->Done();
        delete m_pConfMainAction;
        m_pConfMainAction = nullptr;
    }
    delete m_pGuard;
    m_pGuard = nullptr;
}

// The container, sink and pool stay with the caller; the destructor deletes none of them. Until a
// container is set, slot_meetingCloseRequest and leaveMeeting return without doing anything.
void MeetingProcess::init(IConfDataContainer* container, CConfEventSink* sink, CThreadPool* pool) {
    m_pContainer = container;
    m_pSink = sink;
    m_pPool = pool;
    m_meetingImpl.setEngine(container, sink, pool);
    initMeetingImpl();
}

void MeetingProcess::initMeetingImpl() { m_meetingImpl.initActions(); }

// m_delayRunner, when set, takes the place of the timer. Otherwise the timer has this object as
// its context, so Qt drops a call still pending when the object is destroyed. That matters to the
// close path, whose call holds a pointer to m_meetingImpl.
void MeetingProcess::runLater(int ms, std::function<void()> call) {
    if (m_delayRunner) return m_delayRunner(ms, std::move(call));
    QTimer::singleShot(ms, this, std::move(call));
}

void MeetingProcess::slot_meetingStartRequest(MeetingRequest request) {
    qCDebug(lcMeeting) << "MeetingProcess::slot_meetingStartRequest";
    if (m_entryBusy) {
        qCDebug(lcMeeting) << "MeetingProcess: a start or join is under way; the start request is refused";
        return;
    }
    // Entry mode 1 stands for a start and 2 for a join. It is set before beginMeetingEntry because
    // a refused device choice in there emits sig_meeting_end, and slot_meetingEnd puts the mode
    // back to 0.
    m_pMeetingManager->setEntryMode(1);
    if (beginMeetingEntry(0)) {
        if (request.flag) {
            qCInfo(lcMeeting) << "simple start meeting";
            m_meetingImpl.simpleStart();
        } else {
            qCInfo(lcMeeting) << "start meeting";
            m_meetingImpl.start();
        }
        return;
    }
    if (deviceChoiceClosedByOther()) return;
    emit VLSignaler::getInstance()->sig_ui_statusChange(StatusChange(0, false, false));
}

void MeetingProcess::slot_meetingJoinRequest(MeetingRequest request) {
    qCInfo(lcMeeting) << "MeetingProcess::slot_meetingJoinRequest";
    // A request during a running entry is dropped with no status change, so the entry under way
    // keeps its window and mode.
    if (m_entryBusy) {
        qCDebug(lcMeeting) << "MeetingProcess: a start or join is under way; the join request is refused";
        return;
    }
    m_pMeetingManager->setEntryMode(2);
    if (beginMeetingEntry(1)) {
        // join takes no password argument, so the one from the request has to be handed over
        // first.
        m_meetingImpl.setFirstRoomPassword(request.roomPassword);
        m_meetingImpl.join(request.roomNo, request.text1, request.text2);
        return;
    }
    if (deviceChoiceClosedByOther()) return;
    StatusChange status(AppServices::isLogin() ? 0 : 5);
    status.subStatus = AppServices::isLogin() ? 0 : 8;
    emit VLSignaler::getInstance()->sig_ui_statusChange(status);
}

// On true the entry is locked and the waiting screen has been requested; the lock then holds until
// a response, a cancel or a close request clears it. On false everything is undone here: the lock
// is released, sig_meeting_end answers sig_meeting_begin and the UI status goes back to true.
// loadingMode is 0 for a start and 1 for a join.
bool MeetingProcess::beginMeetingEntry(int loadingMode) {
    m_entryBusy = true;
    VLSignaler* hub = VLSignaler::getInstance();
    emit hub->sig_meeting_begin();
    if (VlMeetingStatus* status = VlMeetingStatus::getInstance()) status->setMeetingUIStatus(false);
    if (!chooseR7()) {
        m_entryBusy = false;
        emit hub->sig_meeting_end();
        if (VlMeetingStatus* status = VlMeetingStatus::getInstance()) status->setMeetingUIStatus(true);
        return false;
    }
    m_pMeetingManager->createMeetingUi();
    showMeetingLoading(loadingMode);
    return true;
}

// Asked after beginMeetingEntry has returned false; true means the caller must send no status of
// its own. A missing dialog gives false, since qobject_cast passes null through.
bool MeetingProcess::deviceChoiceClosedByOther() const {
    // The window that closed the dialog (the welcome window coming back) has
    // already put the client where it belongs.
    const auto* dialog = qobject_cast<const R7StartMeetingUI*>(m_pMeetingManager->getR7StartMeetingUi());
    return dialog != nullptr && dialog->isClosedByOther();
}

// False only when m_deviceChooser was asked and returned false. Without a service connection, or
// without a chooser, the entry goes on with no device choice.
bool MeetingProcess::chooseR7() {
    if (!R7::R7BizService::getInstance()->isConnected()) {
        qCDebug(lcMeeting) << "MeetingProcessPrivate::chooseR7() 连接Bramble服务器异常";
        return true;
    }
    return m_deviceChooser ? m_deviceChooser() : true;
}

// The status goes out before the window is looked for, so listeners hear of the loading even when
// there is no meeting window. The loading mode is kept in both the manager and the window, and the
// two are set together.
void MeetingProcess::showMeetingLoading(int loadingMode) {
    StatusChange status(4);
    status.subStatus = m_uiStatus;
    emit VLSignaler::getInstance()->sig_ui_statusChange(status);
    if (!m_pMeetingManager->isMeetingUiCreated()) return;
    m_pMeetingManager->setLoadingMode(loadingMode);
    // The window shows its waiting screen before the meeting is entered.
    MeetingUI* ui = m_pMeetingManager->getMeetingUi();
    ui->setLoadingMode(loadingMode);
    ui->showMeetingId(false);
    ui->fakeShow(true);
}

// Closes an earlier prompt first, so a new attempt replaces the old dialog. Nothing is shown when
// MeetingImpl has stopped waiting for a password in the meantime.
void MeetingProcess::showRoomPasswordPrompt(int attempt) {
    closeRoomPasswordPrompt();
    if (!m_meetingImpl.isAwaitingRoomPassword()) return;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        // No widgets in this process: nobody can answer.
        m_meetingImpl.answerRoomPassword(false, QString());
        return;
    }
    // Over the meeting window's waiting screen when there is one.
    MeetingUI* ui = m_pMeetingManager->isMeetingUiCreated() ? m_pMeetingManager->getMeetingUi() : nullptr;
    // The user's typing time is not the server's: the join's limit waits.
    QPointer<QTimer> limit = ui ? ui->entryTimer() : nullptr;
    if (limit) limit->stop();
    auto* dialog = new RoomPasswordDialog(attempt, ui);
    m_pPasswordDialog = dialog;
    // impl points into this object, which is also the receiver of the connection. Qt discards a
    // queued call when its receiver is destroyed, so the lambda does not run with a stale pointer.
    MeetingImpl* impl = &m_meetingImpl;
    // Queued: the answer may end the entry and with it the window the dialog
    // sits on, which must not go while the dialog is still answering.
    connect(
        dialog, &RoomPasswordDialog::answered, this,
        [impl, limit](bool given, const QString& password) {
            // Only a given password restarts the limit, and with its full interval, because
            // QTimer::start begins anew; a refusal leaves it stopped. limit is a QPointer and
            // reads as null if the timer was destroyed while the dialog was open.
            if (given && limit) limit->start();
            impl->answerRoomPassword(given, password);
        },
        Qt::QueuedConnection);
    // open returns at once, unlike exec, so the event loop keeps serving the meeting and the
    // answer arrives later through the lambda.
    dialog->open();
    dialog->raise();
    dialog->activateWindow();
}

// The member is cleared before close, so code reached from closing finds no prompt to close a
// second time. Does nothing when no prompt is open.
void MeetingProcess::closeRoomPasswordPrompt() {
    if (!m_pPasswordDialog) return;
    RoomPasswordDialog* dialog = m_pPasswordDialog;
    m_pPasswordDialog = nullptr;
    // Closed by the flow, not answered by the user.
    dialog->disconnect(this);
    dialog->close();
}

// Common end of a start and a join. The lock is released before the outcome is looked at, so a new
// request is accepted after either result. On failure the caller still has to send the status
// change, because the status differs between start and join.
void MeetingProcess::meetingResponse(const MeetingResponse& response) {
    qCDebug(lcMeeting) << "MeetingProcessPrivate::meegtingResponse";
    // The entry has its answer: its Cancel button has nothing left to cancel.
    if (m_pMeetingManager->isMeetingUiCreated()) m_pMeetingManager->getMeetingUi()->hideLoadingButton();
    closeRoomPasswordPrompt();
    m_entryBusy = false;
    if (!response.success) {
        // The window is released before the message box appears, so no waiting screen is left
        // behind it.
        m_pMeetingManager->releaseMeetingUi();
        m_pMeetingManager->setLoadingMode(-1);
        emit VLSignaler::getInstance()->sig_meeting_end();
        if (VlMeetingStatus* status = VlMeetingStatus::getInstance()) status->setMeetingUIStatus(true);
        if (!response.message.isEmpty()) EntryMessageBox::showInformation(kResponseBoxId, response.message);
        return;
    }
    // The home window comes back when the meeting ends (status 0).
    TopSide::closeMainWindow();
    // The waiting screen is taken down only after the manager and the action have been set up.
    createMeetingUI();
    finishMeetingLoading();
    // A meeting without media still counts as entered; the user is only told so, for five seconds.
    if (m_meetingImpl.mediaUnavailable()) {
        MeetingUI* ui = m_pMeetingManager->getMeetingUi();
        VLToast::getInstance()->enqueueToast(ui, text("VL90002", QStringLiteral("音视频不可用：无法连接媒体服务器。")),
                                             QStringLiteral("VL90002"), kMediaToastMs);
    }
}

// Gives each meeting its own CConfMainAction. The action receives its sink, container and notify
// target before Excute runs, and the manager has the pointer by then too. The creating flag covers
// the whole set-up, so an early return added in between would have to clear it.
void MeetingProcess::createMeetingUI() {
    qCDebug(lcMeeting) << "MeetingProcessPrivate::createMeetingUI start";
    m_pMeetingManager->setCreatingMeetingUi(true);
    m_pMeetingManager->SetContainer(m_pContainer);
    m_pMeetingManager->initMeeting();
    // An action from an earlier entry is finished before it is replaced; after a normal leave the
    // pointer is already null.
    if (m_pConfMainAction) {
        m_pConfMainAction->Done();
        delete m_pConfMainAction;
    }
    m_pConfMainAction = new CConfMainAction;
    m_pConfMainAction->SetConfEventSink(m_pSink);
    m_pConfMainAction->SetContainer(m_pContainer);
    m_pConfMainAction->SetNotify(m_pMeetingManager->mainNotify());
    m_pMeetingManager->setConfMainAction(m_pConfMainAction);
    m_pConfMainAction->Excute();
    m_pMeetingManager->setCreatingMeetingUi(false);
    qCDebug(lcMeeting) << "MeetingProcessPrivate::createMeetingUI end";
}

// Serves both a first entry and the end of a reconnect. Mode -1 means that nothing is loading,
// against 0 for a start, 1 for a join and 2 for a reconnect. While hasR7Control holds, stopLoading
// is left out, but the mode is still reset and the meeting id shown.
void MeetingProcess::finishMeetingLoading() {
    m_pMeetingManager->setLoadingMode(-1);
    MeetingUI* ui = m_pMeetingManager->getMeetingUi();
    if (!ui) return;
    if (!MeetingStator::getInstance()->hasR7Control()) ui->stopLoading();
    ui->showMeetingId(true);
}

// Both response slots call this after meetingResponse, so on success it marks the meeting as
// entered once createMeetingUI is through. On failure, or without room data, the ids become 0 and
// the room number empty, which keeps values of an earlier room from lingering.
void MeetingProcess::applyResponseStatus(const MeetingResponse& response) {
    const bool success = response.success;
    if (m_pContainer) m_pContainer->SetInMeeting(success);
    VlMeetingStatus* status = VlMeetingStatus::getInstance();
    RoomInfo* room = m_pContainer ? m_pContainer->GetCurrentRoomInfo() : nullptr;
    if (status != nullptr) {
        status->setIsInMeeting(success);
        status->setCurRoomId(success && room ? room->RoomID : 0);
        status->setCurRoomNo(success && room ? QString::number(room->LoginRoomNo) : QString());
        status->setHostUserId(success && room ? room->RoomUserID : 0);
    }
}

void MeetingProcess::slot_meetingStartResponse(MeetingResponse response) {
    qCDebug(lcMeeting) << "MeetingProcess::slot_meetingStartResponse";
    meetingResponse(response);
    applyResponseStatus(response);
    if (response.success) return;
    MeetingStator::getInstance()->clearR7();
    // A uiStatus of 5 is passed on as status 5 without a substatus set here; any other failure,
    // say 7, becomes status 0 with substatus 4.
    StatusChange status(response.uiStatus == 5 ? 5 : 0);
    if (response.uiStatus != 5) status.subStatus = 4;
    emit VLSignaler::getInstance()->sig_ui_statusChange(status);
}

void MeetingProcess::slot_meetingJoinResponse(MeetingResponse response) {
    qCDebug(lcMeeting) << "MeetingProcess::slot_meetingJoinResponse";
    meetingResponse(response);
    applyResponseStatus(response);
    if (response.success) return;
    MeetingStator::getInstance()->clearR7();
    if (response.uiStatus == MeetingImpl::kCancelledUiStatus) {
        // The user cancelled: home, or the welcome window without a sign-in.
        StatusChange status(AppServices::isLogin() ? 0 : 3);
        status.subStatus = 4;
        emit VLSignaler::getInstance()->sig_ui_statusChange(status);
        return;
    }
    // Other join failures all end in status 5, whatever uiStatus the response carried.
    emit VLSignaler::getInstance()->sig_ui_statusChange(StatusChange(5));
}

// Releases the lock without waiting for a response, so a new start or join is accepted at once. A
// failed reconnect comes through here as well, just before its close request.
void MeetingProcess::slot_meetingCacelStart() {
    qCDebug(lcMeeting) << "MeetingProcess::slot_meetingCacelStart";
    m_entryBusy = false;
    closeRoomPasswordPrompt();
    m_meetingImpl.cancelStart();
}

void MeetingProcess::slot_meetingScheduleResponse(bool success, bool, QString message, uint, bool) {
    qCDebug(lcMeeting) << "MeetingProcess::slot_meetingScheduleResponse";
    if (!success) EntryMessageBox::showInformation(kScheduleBoxId, message);
}

void MeetingProcess::slot_meetingListRefreshRequest() {
    qCDebug(lcMeeting) << "MeetingProcess::slot_meetingListRefreshRequest";
    m_meetingImpl.refreshList();
}

// Reached after a refused device choice, a failed entry and a close, all of which emit
// sig_meeting_end.
void MeetingProcess::slot_meetingEnd() { m_pMeetingManager->setEntryMode(0); }

void MeetingProcess::slot_meetingReconnectRequest() {
    qCDebug(lcMeeting) << "MeetingProcess::slot_meetingReconnectRequest";
    // Read before the share is switched off below, because slot_meetingReconnectResponse needs the
    // old mode to resume it.
    m_savedShareMode = m_pMeetingManager->getShareMode();
    if (m_savedShareMode == 1 || m_savedShareMode == 2) m_pMeetingManager->switchToShareMode(false, false);
    if (!m_pMeetingManager->isMeetingUiCreated()) return;
    m_pMeetingManager->setLoadingMode(2);
    MeetingUI* ui = m_pMeetingManager->getMeetingUi();
    ui->setLoadingMode(2);
    ui->fakeShow(true);
}

// The waiting screen ends for either outcome. A saved share mode 1 is resumed with (true, true)
// and mode 2 with (true, false); for other values nothing is resumed. After a failure the meeting
// is left from the message box's callback, not from this slot itself.
void MeetingProcess::slot_meetingReconnectResponse(MeetingResponse response) {
    qCDebug(lcMeeting) << "MeetingProcess::slot_meetingReconnectResponse";
    finishMeetingLoading();
    if (response.success) {
        if (m_savedShareMode == 1) m_pMeetingManager->switchToShareMode(true, true);
        if (m_savedShareMode == 2) m_pMeetingManager->switchToShareMode(true, false);
        VLToast::getInstance()->showToast(text("VL10397", QStringLiteral("网络连接已恢复！")), kReconnectToastMs);
        return;
    }
    CMeetingManager* manager = m_pMeetingManager;
    EntryMessageBox::showInformation(kReconnectBoxId, text("VL10399", QStringLiteral("网络重连失败!")), [manager](int) {
        manager->setCloseRequested(true);
        // Cancel comes before close: any entry still pending ends first, and then
        // slot_meetingCloseRequest leaves the room.
        emit VLSignaler::getInstance()->sig_meeting_cancelStart();
        emit VLSignaler::getInstance()->sig_meeting_closeRequest();
    });
}

// Whatever needs the room, the host role or the device id is read or sent before leaveMeeting,
// which blanks the room and resets MeetingStator. leaveMeeting also marks the container as out of
// the meeting, so a repeated request stops at the first check.
void MeetingProcess::slot_meetingCloseRequest() {
    qCInfo(lcMeeting) << "MeetingProcess::slot_meetingCloseRequest";
    if (m_pContainer == nullptr || !m_pContainer->IsInMeeting()) return;
    const RoomInfo* room = m_pContainer->GetCurrentRoomInfo();
    // Copied by value because leaveMeeting replaces the current room with an empty RoomInfo, while
    // the stop report, the stop response and deleteMeeting still need these numbers afterwards.
    const long roomId = static_cast<long>(room->RoomID);
    const long loginRoomNo = static_cast<long>(room->LoginRoomNo);
    IUserManager* users = m_pContainer->GetUserManager();
    const bool isHost = users != nullptr && users->GetLocalUserID() == users->GetHostUserID();
    // Only the host ends the room for everybody; others just leave it.
    if (isHost) {
        if (IConfMsgWriter* writer = m_pContainer->GetMsgWriter()) writer->WriteCloseRoom(0, kCloseDescription);
    }
    MeetingStator* stator = MeetingStator::getInstance();
    if (stator->isR7Meeting()) R7::R7BizService::getInstance()->r7exitMeeting(stator->currentR7Id64(), 0);
    leaveMeeting();
    m_meetingImpl.cancelStart();
    m_entryBusy = false;
    const bool quitting = m_pMeetingManager->isQuitAfterClose();
    if (isHost) {
        // When quitting, the report is written at once, since a delayed call might not run before
        // the application ends.
        if (quitting) {
            m_meetingImpl.writeMeetingStop(roomId, loginRoomNo);
        } else {
            MeetingImpl* impl = &m_meetingImpl;
            runLater(kStopReportDelayMs, [impl, roomId, loginRoomNo] { impl->writeMeetingStop(roomId, loginRoomNo); });
        }
    }
    MeetingStopResponse stop;
    stop.roomId = static_cast<int>(roomId);
    stop.roomNo = static_cast<int>(loginRoomNo);
    VLSignaler* hub = VLSignaler::getInstance();
    emit hub->sig_meeting_stopResponse(stop);
    emit hub->sig_meeting_end();
    if (VlMeetingStatus* status = VlMeetingStatus::getInstance()) status->setMeetingUIStatus(true);
    ImBizService::getInstance()->deleteMeeting(static_cast<quint64>(loginRoomNo));
    // A quit sends sig_system_userQuitApp in place of the status change, so no other window is
    // asked for.
    if (quitting) {
        if (VLPublicFunc* f = VLPublicFunc::getInstance()) f->delay(500);
        emit hub->sig_system_userQuitApp();
        return;
    }
    // The same pair a cancelled join sends: status 0 when signed in, 3 otherwise, both with
    // substatus 4.
    StatusChange status(AppServices::isLogin() ? 0 : 3);
    status.subStatus = 4;
    emit hub->sig_ui_statusChange(status);
}

// The order matters: the video goes off while action and window still exist, then the manager lets
// go of the meeting and its window, then the room is left, and the action is deleted last. Does
// not emit sig_meeting_end or a status change; that is up to the caller.
void MeetingProcess::leaveMeeting() {
    if (m_pContainer == nullptr) return;
    if (IConfMainAction* action = m_pMeetingManager->getConfMainAction()) action->DoSwitchVideoState(false);
    m_pContainer->SetInMeeting(false);
    if (VlMeetingStatus* status = VlMeetingStatus::getInstance()) status->reset();
    // The local tile and the window's camera button hear that the video is off.
    if (IConfConfig* config = m_pContainer->GetConfig()) {
        AVParam av;
        config->ReadAVParam(av);
        IUserManager* users = m_pContainer->GetUserManager();
        if (users != nullptr)
            m_pMeetingManager->mainNotify()->OnUserVideoState(users->GetLocalUserID(), 0,
                                                              static_cast<BYTE>(av.DefaultVideoCapIndex & 0xFF));
    }
    m_pMeetingManager->setCloseRequested(true);
    m_pMeetingManager->releaseMeeting();
    m_pMeetingManager->releaseMeetingUi();
    // Cleared once the window is released, so the container keeps no pointer to it when ExitRoom
    // runs.
    m_pContainer->SetMainView(nullptr);
    m_pContainer->ExitRoom();
    m_pContainer->SetCurrentRoom(RoomInfo());
    if (m_pConfMainAction) {
        m_pConfMainAction->Done();
        delete m_pConfMainAction;
        m_pConfMainAction = nullptr;
    }
    // The manager has its own copy of the pointer, and without this getConfMainAction would hand
    // out the deleted action.
    m_pMeetingManager->setConfMainAction(nullptr);
    // The next meeting starts on this PC unless a device is chosen again.
    MeetingStator::getInstance()->reset();
    m_meetingImpl.setPresence(1);
    R7ZoomDemo::resetZoomSetting();
}

// Only logs the result: slot_meetingCloseRequest sends the exit and leaves the meeting without
// waiting for this answer.
void MeetingProcess::slot_r7exitMeeting(bool success) {
    qCDebug(lcMeeting) << " ---- slot_r7exitMeeting ---- ";
    if (!success) qCWarning(lcMeeting) << "r7 faild to exit meeting";
}
