// CStartupRoomAction: takes the client from login parameters that name a
// meeting to an entered room - front-server room login, room session, room
// login, the meeting's components started and their server logins answered -
// and reports progress and the outcome through IStartupRoomNotify.
//
// After Excute the action is the event sink's callback, so every session
// event and parsed message of the login and main sessions reaches it. It
// never owns the container, the sink or the notification.
//
// Thread: the UI thread only (owner calls and sink deliveries); no lock.
#pragma once

#include <string>

#include "actions/iaction.h"
#include "actions/istartuproomnotify.h"
#include "conference/confeventcallback.h"
#include "platform/wintypes.h"

class IConfDataContainer;
class CConfEventSink;

class CStartupRoomAction : public IConfEventCallback, public IAction {
public:
    // Result reported when a server answers with a reply that cannot be used
    // (a room grant without a room or user, a room login without the local
    // participant): "the server raised an exception".
    static constexpr int kResultBadReply = 4099;
    // The front room login succeeded but named no usable server.
    static constexpr int kResultNoServer = 8454;
    // Room password required or wrong.
    static constexpr int kResultRoomPassword = 8457;
    // The media component could not log in to the media server (passed to
    // IStartupRoomNotify::OnMediaUnavailable; the room is still entered).
    static constexpr int kResultMediaLogin = 4097;
    // Password prompts answered before the refusal is reported.
    static constexpr int kMaxPasswordRetries = 3;

    // Progress codes of OnState.
    static constexpr int kStateFrontLogin = 257;
    static constexpr int kStateEnterRoom = 3;
    static constexpr int kStateRoomLocked = 4;
    static constexpr int kStateRoomEntered = 5;
    static constexpr int kStateAudio = 6;
    static constexpr int kStateVideo = 7;
    static constexpr int kStateInitRoom = 8;

    CStartupRoomAction();
    CStartupRoomAction(const CStartupRoomAction& other);
    CStartupRoomAction& operator=(const CStartupRoomAction& other);
    // Neither cancels the action nor closes sessions.
    virtual ~CStartupRoomAction();

    void SetContainer(IConfDataContainer* container) { m_pContainer = container; }
    void SetConfEventSink(CConfEventSink* sink) { m_pSink = sink; }
    void SetNotify(IStartupRoomNotify* notify) { m_pNotify = notify; }
    // Nonzero: open a front-server login session and log in with the meeting
    // number; zero: a login session exists and the room login starts on it.
    void SetRunCmdMode(int mode) { m_runCmdMode = mode; }
    // Nonzero: the current room's id is known; zero: the login room number is
    // first turned into a room id.
    void SetLoginFlag(int flag) { m_loginFlag = flag; }
    void SetLoginParam(bool sendAudioOptions, bool joinMuted, bool speakingNeedsGrant);
    void SetUserEmail(std::string email) { m_userEmail = std::move(email); }
    void SetLocalUserID(DWORD userId) { m_localUserId = userId; }

    // IAction
    void Cancel() override;
    void Done() override;
    int Excute() override;

    // IConfEventCallback
    void OnFrontUserLoginRep(int result, LocalDoMainInfo& domain) override;
    void OnFrontRoomLoginRep(int result, RoomInfo& room) override;
    void OnTransferRoomIDRep(int result, DWORD roomId) override;
    void OnEnterRoomRep(int result, std::list<DeptNodeInfo>& nodes, std::list<DeptNodeInfo>& departments,
                        RoomInfo& room, RoomConfig& config, RoomUserInfo& localUser, VideoParam& video,
                        RoomSrvInfo& servers) override;
    void OnRoomLockedWaiting() override;
    void OnSessionReconnected(WORD sessionId) override;
    void OnSessionCreateFailed(WORD sessionId) override;
    void OnSessionClosed(WORD sessionId) override;
    void OnSessionCreated(WORD sessionId) override;
    void OnAVMPLoginResult(int result) override;
    void OnFileServerLoginResult(int result) override;

    // The answer to a password prompt that OnRequestRoomPassword deferred
    // (IStartupRoomNotify::kPasswordLater): given with the password typed, or
    // not given (cancel). Ignored when no prompt is open.
    void AnswerRoomPassword(bool given, const std::string& password);
    bool IsAwaitingPassword() const { return m_awaitingPassword; }
    // Password retries made in this start-up (at most kMaxPasswordRetries).
    int PasswordRetries() const { return m_passwordRetries; }

    // Cancel without giving up the sink registration.
    virtual void CancelWithoutFreeEventCallback();
    virtual void OnEnterRoomFailed(int result);
    // Reports success once every awaited server login has answered.
    virtual void OnInitCompleteNotifyServer();

protected:
    int CreateLoginSession();
    void FrontUserLogin(WORD sessionId);
    int FrontRoomLogin(int byRoomId);
    void FrontRoomLogin2(WORD sessionId);
    void CreateMainSession();
    void EnterRoom();
    // Sends the room login (6501) for the current room on the main session.
    void WriteRoomLogin();
    // The local participant as the room login reply describes it.
    RoomUserInfo MakeLocalUser(const RoomUserInfo& replyUser);
    // One channel per video device; with applyDeviceParams the devices take
    // their parameters and say whether they run, else each counts as present.
    void AddLocalVideoChannels(RoomUserInfo& local, const OldClientConfig& client, bool applyDeviceParams);
    void CloseFrontLoginSession();
    void CloseMainSession();

    // Ends the start-up with a failure: the meeting's components stopped,
    // both sessions closed, then OnActionResult(result, 4) once.
    void FailStartup(int result);
    void ReportResult(int result);
    // Goes on after the answer to a password prompt.
    void ContinueWithPassword(bool given, const std::string& password);
    void StopRoom();

    int m_runCmdMode = 0;
    int m_pendingLogins = 0;
    int m_passwordRetries = 0;
    // A password prompt is open: the main session is closed and the action
    // waits for AnswerRoomPassword.
    bool m_awaitingPassword = false;
    IConfDataContainer* m_pContainer = nullptr;
    CConfEventSink* m_pSink = nullptr;
    IStartupRoomNotify* m_pNotify = nullptr;
    int m_loginFlag = 0;
    int m_roomInitialised = 0;
    bool m_sendAudioOptions = false;
    bool m_joinMuted = false;
    bool m_speakingNeedsGrant = true;
    std::string m_userEmail;
    DWORD m_localUserId = 0;
    // Set once the outcome (success or failure) has been reported; later
    // events of this start-up report nothing more.
    bool m_reported = false;
};
