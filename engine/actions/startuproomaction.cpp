/*
 * Takes a participant from the front server login into a room and reports the outcome to
 * m_pNotify. Excute creates a login session in command mode and otherwise uses the open one; the
 * front server's grant names the room's servers, and a main session to them carries the room
 * login. A successful entry fills the container, starts the devices and counts the server logins
 * still awaited in m_pendingLogins. m_reported makes later replies be ignored once an outcome is
 * out, and m_roomInitialised tells whether ExitRoom is still due.
 */
#include "actions/startuproomaction.h"

#include <QStandardPaths>
#include <QString>
#include <algorithm>
#include <cstring>

#include "actions/ivirtualvideodevconfig.h"
#include "actions/roomreply.h"
#include "conference/confeventsink.h"
#include "conference/confmsgwriter.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "config/iconfconfig.h"
#include "config/networkproxy.h"
#include "kvdocstore/ifilemanager.h"
#include "kvlink/isessionmanager.h"
#include "medley/mediainterfaces.h"
#include "nexel32/iwnetwork.h"
#include "sdk/tracelog.h"

#define STRACE(...) ::FRAMEWORKSDK::TraceLog(__VA_ARGS__)

namespace {

constexpr DWORD kNotRead = 0xFFFFFFFFu;  // a value the reader did not find
constexpr UINT kDeviceNameChars = 260;

std::string Utf8(const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); }

// The e-mail becomes one folder name: nothing in it may leave that folder.
std::u16string FolderNameOf(const std::u16string& email) {
    std::u16string name = email;
    // Separators, colons and control characters each become an underscore, so "a:b/c" turns into
    // "a_b_c".
    for (char16_t& c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c < 0x20) c = u'_';
    // These two names would mean the folder itself or its parent. OnEnterRoomRep sets no recording
    // path when the name comes back empty.
    if (name == u"." || name == u"..") name.clear();
    return name;
}

}  // namespace

CStartupRoomAction::CStartupRoomAction() = default;
CStartupRoomAction::CStartupRoomAction(const CStartupRoomAction& other) = default;
CStartupRoomAction& CStartupRoomAction::operator=(const CStartupRoomAction& other) = default;
CStartupRoomAction::~CStartupRoomAction() = default;

// The three flags travel with the room login that WriteRoomLogin sends, so they have to be set
// before the main session comes up.
void CStartupRoomAction::SetLoginParam(bool sendAudioOptions, bool joinMuted, bool speakingNeedsGrant) {
    m_sendAudioOptions = sendAudioOptions;
    m_joinMuted = joinMuted;
    m_speakingNeedsGrant = speakingNeedsGrant;
}

// ---- IAction ----

int CStartupRoomAction::Excute() {
    if (!m_pSink || !m_pNotify || !m_pContainer) return 0;
    // The state of an earlier run is cleared, so the same action can be started again; a leftover
    // m_reported would make it ignore the new replies.
    m_reported = false;
    m_pendingLogins = 0;
    m_passwordRetries = 0;
    m_awaitingPassword = false;
    // Registered before anything is sent, so that the events answering the request reach this
    // action.
    m_pSink->SetEventCallback(this);
    // Command mode has no login session yet and creates one; the room request then follows from
    // OnSessionCreated. Otherwise the request goes out at once, and a missing login session gives
    // 0.
    const int result = m_runCmdMode ? CreateLoginSession() : FrontRoomLogin(m_loginFlag);
    m_roomInitialised = 0;
    return result;
}

void CStartupRoomAction::Cancel() {
    CancelWithoutFreeEventCallback();
    Done();
}

// Unlike Cancel, this leaves the event sink registered. The room is left first, then each session
// gets its logout message before it closes, and no outcome is reported.
void CStartupRoomAction::CancelWithoutFreeEventCallback() {
    if (!m_pContainer) return;
    // A password that the user enters after the cancellation is then ignored by
    // AnswerRoomPassword.
    m_awaitingPassword = false;
    StopRoom();
    CloseFrontLoginSession();
    CloseMainSession();
}

void CStartupRoomAction::Done() {
    // The in-meeting action may have taken the sink over already: leave it.
    if (m_pSink && m_pSink->GetEventCallBack() == static_cast<IConfEventCallback*>(this))
        m_pSink->SetEventCallback(nullptr);
}

// ---- Sessions ----

int CStartupRoomAction::CreateLoginSession() {
    IConfConfig* config = m_pContainer->GetConfig();
    ISessionManager2* sessions = m_pContainer->GetSessionManager();
    OldClientConfig client;
    LoginParam login;
    NetworkParam net;
    if (config) {
        config->ReadClientConfig(client);
        config->ReadLoginParam(login);
        config->ReadNetParam(net);
    }
    // The proxy has to be in place before CreateSession below opens the connection.
    ApplyNetworkProxy(m_pContainer->GetNetwork(), net);
    // A missing link is built from the login and network settings, stored, and read back, so the
    // session uses the link as the configuration returns it.
    if (login.ServerAddrLink.empty() && config) {
        config->MakeLoginAddrLink(login, net);
        config->WriteLoginParam(login);
        config->ReadLoginParam(login);
    }
    GRAIN_NOTIFY notify{};
    m_pSink->GetSessionNotify(notify);
    // An id of 0 covers three cases alike: no session manager, no server link, and a refused
    // creation.
    const WORD id = sessions && !login.ServerAddrLink.empty()
                        ? sessions->CreateSession(login.ServerAddrLink.c_str(), SESSION_TYPE_RELIABLE,
                                                  client.FrontSrvAppID, &notify)
                        : 0;
    if (id != 0) {
        m_pContainer->SetLoginSessionID(id);
        return 1;
    }
    STRACE("%s, session create failed!\n", "CStartupRoomAction::CreateLoginSession");
    m_reported = true;
    // The caller learns of this failure twice, through this call and through the 0 that Excute
    // returns.
    m_pNotify->OnSessionCreateFailed();
    return 0;
}

// The main session leads on to the room login. The login session triggers a request only in
// command mode, since in the other mode Excute has sent it already.
void CStartupRoomAction::OnSessionCreated(WORD sessionId) {
    if (!m_pContainer || sessionId == 0) return;
    if (sessionId == m_pContainer->GetMainSessionID()) {
        m_pContainer->GetMsgWriter()->SetSessionID(sessionId);
        m_pNotify->OnState(kStateEnterRoom);
        EnterRoom();
    }
    if (sessionId == m_pContainer->GetLoginSessionID() && m_runCmdMode) FrontRoomLogin2(sessionId);
}

void CStartupRoomAction::OnSessionReconnected(WORD sessionId) {
    if (!m_pContainer || sessionId == 0) return;
    if (sessionId == m_pContainer->GetMainSessionID()) {
        // The server may still hold the old entry: leave before entering again.
        const RoomInfo* room = m_pContainer->GetCurrentRoomInfo();
        IConfMsgWriter* writer = m_pContainer->GetMsgWriter();
        writer->SetSessionID(sessionId);
        // The logout uses the user and room ids of the earlier grant, which are still in the
        // current room; EnterRoom then logs in again with the same ones.
        writer->WriteLogoutReq(room->RoomUserID, room->RoomID, room->RoomSrvNodeID.c_str());
        EnterRoom();
    } else if (sessionId == m_pContainer->GetLoginSessionID() && m_runCmdMode) {
        // A reconnected login session logs the user in first; OnFrontUserLoginRep then continues
        // with the room request.
        FrontUserLogin(sessionId);
    }
}

void CStartupRoomAction::OnSessionCreateFailed(WORD sessionId) {
    if (!m_pContainer) return;
    const WORD main = m_pContainer->GetMainSessionID();
    const WORD login = m_pContainer->GetLoginSessionID();
    // 0 comes from this action itself; other ids are not this start-up's.
    if (sessionId != 0 && sessionId != main && sessionId != login) return;
    STRACE("%s, session %d could not be created.\n", "CStartupRoomAction::OnSessionCreateFailed",
           static_cast<int>(sessionId));
    // Does nothing unless a room was entered, so this handler serves failures before and after the
    // entry alike.
    StopRoom();
    if (sessionId != 0 && sessionId == main) m_pContainer->CloseMainSession();
    if (sessionId != 0 && sessionId == login) m_pContainer->CloseLoginSession();
    m_reported = true;
    m_pNotify->OnSessionCreateFailed();
}

void CStartupRoomAction::OnSessionClosed(WORD sessionId) {
    if (!m_pContainer || sessionId == 0) return;
    const WORD main = m_pContainer->GetMainSessionID();
    const WORD login = m_pContainer->GetLoginSessionID();
    // A session this action closed itself, or another action's, is not news.
    if (sessionId != main && sessionId != login) return;
    STRACE("%s, session %d closed.\n", "CStartupRoomAction::OnSessionClosed", static_cast<int>(sessionId));
    // From here on the action receives no more events from the sink; Excute registers it again.
    if (m_pSink && m_pSink->GetEventCallBack() == static_cast<IConfEventCallback*>(this))
        m_pSink->SetEventCallback(nullptr);
    StopRoom();
    // Closed by the peer: give the ids back and forget them.
    if (sessionId == m_pContainer->GetMainSessionID()) m_pContainer->CloseMainSession();
    // The ids are read again after StopRoom instead of using the copies above, so a session that
    // is no longer the container's is left alone.
    if (sessionId == m_pContainer->GetLoginSessionID()) m_pContainer->CloseLoginSession();
    m_reported = true;
    m_pNotify->OnSessionClosed();
}

void CStartupRoomAction::CreateMainSession() {
    RoomInfo* room = m_pContainer->GetCurrentRoomInfo();
    if (room->Servers.empty()) {
        STRACE("CreateMainSession RoomList null.\n");
        return;
    }
    IConfConfig* config = m_pContainer->GetConfig();
    OldClientConfig client;
    SysParam sys;
    if (config) {
        config->ReadClientConfig(client);
        config->ReadSysParam(sys);
    }
    GRAIN_NOTIFY notify{};
    m_pSink->GetSessionNotify(notify);
    std::string link;
    for (const RoomServerItem& server : room->Servers) {
        link += server.SrvAddr;
        // Gives each address exactly one closing separator: "A" and "B;" join to "A;B;". The empty
        // check protects back() when the first address is empty.
        if (!link.empty() && link.back() != ';') link += ';';
    }
    // Only one main session may exist, so the callers that retry close the old one first.
    if (m_pContainer->GetMainSessionID() != 0) return;
    // A room joined by number carries no application id of its own.
    const WORD appId = room->RoomAppID ? room->RoomAppID : client.RoomAppID;
    ISessionManager2* sessions = m_pContainer->GetSessionManager();
    const WORD id = sessions ? sessions->CreateSession(link.c_str(), SESSION_TYPE_RELIABLE, appId, &notify) : 0;
    // Storing the id is what lets OnSessionCreated recognise the session and go on to EnterRoom. A
    // failure takes the same path as one reported by the sink, with 0 because there is no session
    // to close.
    if (id != 0)
        m_pContainer->SetMainSessionID(id);
    else
        OnSessionCreateFailed(0);
}

// The logout must be written before the session closes. With no login session this does nothing,
// so it can be called from each ending without a check.
void CStartupRoomAction::CloseFrontLoginSession() {
    const WORD login = m_pContainer->GetLoginSessionID();
    if (login == 0) return;
    const RoomInfo* room = m_pContainer->GetCurrentRoomInfo();
    IConfMsgWriter* writer = m_pContainer->GetMsgWriter();
    writer->SetSessionID(login);
    writer->WriteFrontRoomLoginOutReq(room->RoomNodeID.c_str(), room->RoomID);
    m_pContainer->CloseLoginSession();
}

void CStartupRoomAction::CloseMainSession() {
    const WORD main = m_pContainer->GetMainSessionID();
    if (main == 0) return;
    const RoomInfo* room = m_pContainer->GetCurrentRoomInfo();
    IConfMsgWriter* writer = m_pContainer->GetMsgWriter();
    // The writer serves both the login and the main session, so the target has to be chosen before
    // each message.
    writer->SetSessionID(main);
    writer->WriteLogoutReq(room->RoomUserID, room->RoomID, room->RoomSrvNodeID.c_str());
    m_pContainer->CloseMainSession();
}

// ---- Front server ----

void CStartupRoomAction::FrontRoomLogin2(WORD sessionId) {
    m_pNotify->OnState(kStateFrontLogin);
    IConfMsgWriter* writer = m_pContainer->GetMsgWriter();
    writer->SetSessionID(sessionId);
    LoginParam login;
    OldClientConfig client;
    if (IConfConfig* config = m_pContainer->GetConfig()) {
        config->ReadLoginParam(login);
        config->ReadClientConfig(client);
    }
    // The room number, client settings and login data go out in one request, so this path needs no
    // separate user login.
    if (const RoomInfo* room = m_pContainer->GetCurrentRoomInfo())
        writer->WriteFrontRoomLoginReq2(room->LoginRoomNo, client, login);
}

// The answer arrives in OnFrontUserLoginRep, which asks for the room only after this login has
// succeeded.
void CStartupRoomAction::FrontUserLogin(WORD sessionId) {
    m_pNotify->OnState(kStateFrontLogin);
    IConfMsgWriter* writer = m_pContainer->GetMsgWriter();
    writer->SetSessionID(sessionId);
    LoginParam login;
    OldClientConfig client;
    if (IConfConfig* config = m_pContainer->GetConfig()) {
        config->ReadLoginParam(login);
        config->ReadClientConfig(client);
    }
    writer->WriteFrontUserLoginReq(client, login);
}

void CStartupRoomAction::OnFrontUserLoginRep(int result, LocalDoMainInfo& domain) {
    if (!m_runCmdMode || !m_pContainer || m_reported) return;
    STRACE("%s, result=%d.\n", "CStartupRoomAction::OnFrontUserLoginRep", result);
    if (result != 0) return FailStartup(result);
    *m_pContainer->GetLocalDomainInfo() = domain;
    // The domain has to be stored before this call, because FrontRoomLogin takes LocalNodeID from
    // it when the room names no node.
    FrontRoomLogin(m_loginFlag);
}

// With a nonzero flag the room is requested by its RoomID. With 0 the server is first asked to
// translate LoginRoomNo, and OnTransferRoomIDRep calls this method again with 1.
int CStartupRoomAction::FrontRoomLogin(int byRoomId) {
    const WORD login = m_pContainer->GetLoginSessionID();
    if (login == 0) return 0;
    RoomInfo* room = m_pContainer->GetCurrentRoomInfo();
    if (room->RoomNodeID.empty()) room->RoomNodeID = m_pContainer->GetLocalDomainInfo()->LocalNodeID;
    OldClientConfig client;
    if (IConfConfig* config = m_pContainer->GetConfig()) config->ReadClientConfig(client);
    IConfMsgWriter* writer = m_pContainer->GetMsgWriter();
    writer->SetSessionID(login);
    if (byRoomId)
        writer->WriteFrontRoomLoginReq(room->RoomNodeID.c_str(), room->RoomID, client.RoomAppID);
    else
        writer->WriteTransferRoomIDReq(room->LoginRoomNo);
    return 1;
}

void CStartupRoomAction::OnTransferRoomIDRep(int result, DWORD roomId) {
    if (!m_pContainer || m_reported) return;
    STRACE("%s, result=%d.\n", "CStartupRoomAction::OnTransferRoomIDRep", result);
    if (result != 0) return FailStartup(result);
    // A successful result may still carry no usable id; 0 and 0xFFFFFFFF both count as missing and
    // end the start-up.
    if (roomId == 0 || roomId == kNotRead) {
        STRACE("%s, trans failed! \n", "CStartupRoomAction::OnTransferRoomIDRep");
        return FailStartup(kResultBadReply);
    }
    m_pContainer->GetCurrentRoomInfo()->RoomID = roomId;
    FrontRoomLogin(1);
}

void CStartupRoomAction::OnFrontRoomLoginRep(int result, RoomInfo& reply) {
    if (!m_pContainer || m_reported) return;
    STRACE("%s, result=%d.\n", "CStartupRoomAction::OnFrontRoomLoginRep", result);
    if (result == 0) {
        // An entry without an address names no server.
        reply.Servers.remove_if([](const RoomServerItem& s) { return s.SrvAddr.empty() || s.SrvAddr == ";"; });
        // A grant whose addresses were all empty is turned into an error, since CreateMainSession
        // would have nothing to connect to.
        if (reply.Servers.empty()) result = kResultNoServer;
    }
    if (result != 0) return FailStartup(result);
    if (reply.RoomID == 0 || reply.RoomID == kNotRead || reply.RoomUserID == 0 || reply.RoomUserID == kNotRead) {
        STRACE("%s, the grant names no room or user.\n", "CStartupRoomAction::OnFrontRoomLoginRep");
        return FailStartup(kResultBadReply);
    }
    // Only the fields of the grant are copied, not the whole reply, so LoginRoomNo stays in the
    // room; EnterRoom may need it as the password.
    RoomInfo* room = m_pContainer->GetCurrentRoomInfo();
    room->RoomID = reply.RoomID;
    room->RoomNodeID = reply.RoomNodeID;
    room->VerifyMode = reply.VerifyMode;
    room->UserRight = reply.UserRight;
    room->RoomUserID = reply.RoomUserID;
    room->Token = reply.Token;
    room->RoomSrvNodeID = reply.RoomSrvNodeID;
    room->RoomDesc = reply.RoomDesc;
    room->Servers = reply.Servers;
    NetworkParam net;
    if (IConfConfig* config = m_pContainer->GetConfig()) config->ReadNetParam(net);
    // The network settings are applied before CreateMainSession opens the next connection.
    m_pContainer->ApplyNetParam(net);
    // The login session is closed here without the logout message that CloseFrontLoginSession
    // would send.
    m_pContainer->CloseLoginSession();
    CreateMainSession();
}

// ---- Room ----

void CStartupRoomAction::EnterRoom() {
    IConfConfig* config = m_pContainer->GetConfig();
    LoginParam login;
    if (config) config->ReadLoginParam(login);
    RoomInfo* room = m_pContainer->GetCurrentRoomInfo();
    if (room->VerifyMode == 2 || room->VerifyMode == 3) {
        // The room number is the password.
        room->VerifyMode = 2;
        // For LoginRoomNo 8001 the password becomes "8001". Mode 3 has been changed to 2 by now,
        // and a reconnect with mode 2 takes this branch again with the same result.
        login.RoomPassword = std::to_string(room->LoginRoomNo);
        // WriteRoomLogin reads the login parameters from the configuration again, so the password
        // reaches it only through this write.
        if (config) config->WriteLoginParam(login);
    }
    WriteRoomLogin();
}

// Sends the login on the main session using settings read afresh, which is why a password stored
// by EnterRoom or ContinueWithPassword takes effect here. Without a configuration the default
// values are sent.
void CStartupRoomAction::WriteRoomLogin() {
    IConfConfig* config = m_pContainer->GetConfig();
    OldClientConfig client;
    LoginParam login;
    SysParam sys;
    if (config) {
        config->ReadClientConfig(client);
        config->ReadLoginParam(login);
        config->ReadSysParam(sys);
    }
    const RoomInfo* room = m_pContainer->GetCurrentRoomInfo();
    const std::string productId = Utf8(client.ProductID);
    const std::string version = Utf8(client.Version);
    ClientCapability capability;
    capability.Mode = client.ClientMode;
    capability.DownBitrate = client.DownloadBitrate;
    IConfMsgWriter* writer = m_pContainer->GetMsgWriter();
    writer->SetSessionID(m_pContainer->GetMainSessionID());
    // UnRegister is inverted on the way out: 0 is sent as 1 and any other value as 0, the same
    // rule by which MakeLocalUser sets UserType.
    writer->WriteLoginReq(CLIENTTYPE(client.ClientType), TERMINALTYPE(client.TerminalType), room->RoomSrvNodeID.c_str(),
                          room->RoomID, room->RoomUserID, login.LastUserName.c_str(), login.UnRegister == 0 ? 1 : 0,
                          room->Token.c_str(), room->VerifyMode, login.RoomPassword, capability, sys.Language,
                          productId, version, m_userEmail, m_localUserId, m_sendAudioOptions, m_joinMuted,
                          m_speakingNeedsGrant);
}

void CStartupRoomAction::OnRoomLockedWaiting() {
    // This is progress only: no outcome is recorded, so a later reply is still accepted.
    if (m_pNotify) m_pNotify->OnState(kStateRoomLocked);
}

void CStartupRoomAction::OnEnterRoomRep(int result, std::list<DeptNodeInfo>& nodes,
                                        std::list<DeptNodeInfo>& departments, RoomInfo& reply, RoomConfig& roomConfig,
                                        RoomUserInfo& user, VideoParam& video, RoomSrvInfo& servers) {
    if (!m_pContainer || m_reported) return;
    STRACE("%s, result=%d.\n", "CStartupRoomAction::OnEnterRoomRep", result);
    if (result != 0) return OnEnterRoomFailed(result);
    // Every participant holds a right; a reply without one carried no local
    // participant, and the room cannot be shown without it.
    if (user.Right == 0) {
        STRACE("%s, the reply carries no local participant.\n", "CStartupRoomAction::OnEnterRoomRep");
        return OnEnterRoomFailed(kResultBadReply);
    }
    IConfConfig* config = m_pContainer->GetConfig();
    RoomInfo* room = m_pContainer->GetCurrentRoomInfo();
    RoomReply::TakeAll(*room, reply);
    *m_pContainer->GetRoomConfig() = roomConfig;
    // The client settings are read after this call, so whatever it changes in them is already seen
    // by the audio, video and limit checks below.
    if (config) config->AdjustByRoomConfig(*m_pContainer->GetRoomConfig());

    OldClientConfig client;
    if (config) config->ReadClientConfig(client);
    RoomUserInfo local = MakeLocalUser(user);
    IUserManager* users = m_pContainer->GetUserManager();
    users->SetNodeList(nodes);
    users->SetDeptList(departments);
    // The local user is made known before InitRoom, so the room's components start with the user
    // list already holding this participant.
    users->SetLocalUserID(local.UserID);
    users->AddUser(local);
    *m_pContainer->GetRoomSrvInfo() = servers;

    m_pNotify->OnState(kStateRoomEntered);
    m_pendingLogins = 0;
    // A failure here is only logged and the entry goes on. The flag is set in either case, so
    // StopRoom later calls ExitRoom for whatever did start.
    if (!m_pContainer->InitRoom()) STRACE("%s, the room's components did not start.\n", "CStartupRoomAction");
    m_roomInitialised = 1;
    if (m_pContainer->GetMultiAVMP()) ++m_pendingLogins;
    // Awaited only when a login went out: a room without a file server, or
    // one the session cannot reach at all, has no shared files.
    if (m_pContainer->LoginFileServer(room->RoomID) == 1) ++m_pendingLogins;

    if (room->UseAVSetting && config) {
        const int count = m_pContainer->GetVideoDevCount();
        for (int i = 0; i < count; ++i) {
            VideoParam param;
            // The stored parameters are read first, so the fields not assigned below keep their
            // values for this device.
            config->ReadVideoParam(param, static_cast<uint8_t>(i));
            param.VideoEncoder = video.VideoEncoder;
            param.EncoderMode = 2;
            param.VBRQuality = video.VBRQuality;
            // The room's values apply up to the client's limits: a width of 1920 with a limit of
            // 1280 gives 1280. The bit rate is capped first and multiplied afterwards, so 2000
            // with a limit of 1500 gives 1500000.
            param.VideoWidth = std::min<uint32_t>(video.VideoWidth, client.MaxVideoWidth);
            param.VideoHeight = std::min<uint32_t>(video.VideoHeight, client.MaxVideoHeight);
            param.Bitrate = std::min<uint32_t>(video.Bitrate, client.MaxVideoBitrate) * 1000;
            config->WriteVideoParam(param, static_cast<uint8_t>(i));
        }
    }

    int audio = 0;
    if (client.EnableAudio) {
        m_pNotify->OnState(kStateAudio);
        audio = m_pContainer->StartAudioDevices();
        local.Audio.HasAudio = audio ? 1 : 0;
        // Announced as an added channel, as the video channels are: the
        // others take a channel only on operation 1, and without it they
        // never show this participant's microphone.
        if (audio) local.Audio.Operation = 1;
    }
    if (client.EnableVideo) {
        m_pNotify->OnState(kStateVideo);
        AddLocalVideoChannels(local, client, true);
    }
    m_pNotify->OnState(kStateInitRoom);
    // The user was added before the devices started, so the entry in the user manager is brought
    // up to date with the channels found since. With neither sound nor video there is nothing to
    // add.
    if (audio || local.VideoChannels.GetChannelCount() > 0) users->ModifyUser(local.UserID, local);

    if (!local.EMail.empty() && config) {
        RecordParam record;
        config->ReadRecordParam(record);
        const std::u16string folder = FolderNameOf(local.EMail);
        // A recording path that is already set is kept. An empty folder name is refused, as the
        // path would otherwise lose its per-user part.
        if (record.RecordPath.empty() && !folder.empty()) {
            // Per-user data folder: recordings are the user's own files.
            const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
            record.RecordPath =
                (base + QStringLiteral("/Velmora/") + QString::fromStdU16String(folder) + QStringLiteral("/Recording"))
                    .toStdU16String();
            config->WriteRecordParam(record);
        }
    }
    // Success now, and again when the last awaited server login reports:
    // the join never waits for the media or file server.
    OnInitCompleteNotifyServer();
    // With no login pending, the call above has already reported and set m_reported, so this one
    // does nothing. With one or two pending, this is the first report of success.
    ReportResult(0);
}

// The main session is closed first, because CreateMainSession returns early while one exists and a
// retry with a new password needs a fresh one. The login session and the room are given up only
// for other errors.
void CStartupRoomAction::OnEnterRoomFailed(int result) {
    m_pContainer->CloseMainSession();
    if (result == kResultRoomPassword) {
        std::string password;
        const int answer = m_pNotify->OnRequestRoomPassword(password);
        // Three answers are possible: kPasswordLater leaves the action waiting for
        // AnswerRoomPassword, 0 means that the user gave up, and any other value takes the
        // password just filled in.
        if (answer == IStartupRoomNotify::kPasswordLater) {
            m_awaitingPassword = true;
            return;
        }
        return ContinueWithPassword(answer != 0, password);
    }
    CloseFrontLoginSession();
    StopRoom();
    ReportResult(result);
}

// An answer counts only while one is awaited. The flag is cleared before going on, so a second
// answer to the same question is ignored.
void CStartupRoomAction::AnswerRoomPassword(bool given, const std::string& password) {
    if (!m_awaitingPassword || !m_pContainer || !m_pNotify || m_reported) return;
    m_awaitingPassword = false;
    ContinueWithPassword(given, password);
}

void CStartupRoomAction::ContinueWithPassword(bool given, const std::string& password) {
    if (!given) {
        StopRoom();
        CloseFrontLoginSession();
        m_reported = true;
        // Giving up is reported through OnUserCancel and not as a failed result; m_reported is set
        // here by hand because ReportResult is not involved.
        m_pNotify->OnUserCancel();
        return;
    }
    // With a limit of 3, the first three passwords each open a new main session, and a fourth ends
    // the start-up with kResultRoomPassword. Only Excute resets the counter.
    if (m_passwordRetries < kMaxPasswordRetries) {
        ++m_passwordRetries;
        if (IConfConfig* config = m_pContainer->GetConfig()) {
            LoginParam login;
            config->ReadLoginParam(login);
            login.RoomPassword = password;
            // The password travels through the configuration, where WriteRoomLogin picks it up
            // once the new session has been created.
            config->WriteLoginParam(login);
        }
        CreateMainSession();
        return;
    }
    CloseFrontLoginSession();
    StopRoom();
    ReportResult(kResultRoomPassword);
}

// Combines three sources: rights, seats and contact data come from the server's reply, the user id
// from the grant kept in the current room, and name and types from the local settings. Audio and
// video channels stay unset until OnEnterRoomRep has started the devices.
RoomUserInfo CStartupRoomAction::MakeLocalUser(const RoomUserInfo& user) {
    OldClientConfig client;
    LoginParam login;
    if (IConfConfig* config = m_pContainer->GetConfig()) {
        config->ReadClientConfig(client);
        config->ReadLoginParam(login);
    }
    RoomUserInfo local;
    local.UserID = m_pContainer->GetCurrentRoomInfo()->RoomUserID;
    local.AccessID = user.AccessID;
    local.Right = user.Right;
    local.UserLevel = user.UserLevel;
    local.SeatList = user.SeatList;
    local.DisplayName = user.DisplayName;
    local.Sex = user.Sex;
    local.Tel = user.Tel;
    local.Mobile = user.Mobile;
    local.EMail = user.EMail;
    local.UserNodeID = user.UserNodeID;
    local.DeptID = user.DeptID;
    local.Name = login.LastUserName;
    local.UserType = login.UnRegister == 0 ? 1 : 0;
    local.TerminalType = client.TerminalType;
    local.EnableChat = 1;
    local.Offline = 0;
    return local;
}

void CStartupRoomAction::AddLocalVideoChannels(RoomUserInfo& local, const OldClientConfig& client,
                                               bool applyDeviceParams) {
    IVideoDevice* device0 = m_pContainer->GetVideoDevice(0);
    // Device 0 also supplies names for the others, so without it no channel is added, whatever the
    // device count says.
    if (!device0) return;
    const int count = m_pContainer->GetVideoDevCount();
    IVirtualVideoDevConfig* virtualDevices =
        client.EnableVirtualVideoDev ? m_pContainer->GetVirtualVideoDevConfig() : nullptr;
    for (int i = 0; i < count; ++i) {
        VideoChannel channel;
        channel.Operation = 1;
        channel.MediaID = static_cast<BYTE>(i);
        channel.DevIndex = static_cast<DWORD>(i);
        channel.State = 0;
        char16_t name[kDeviceNameChars] = {};
        if (virtualDevices) {
            virtualDevices->GetVirtualDevName(name, kDeviceNameChars);
        } else {
            // When device i does not exist, device 0 is asked for the name at index i.
            IVideoDevice* device = m_pContainer->GetVideoDevice(i);
            (device ? device : device0)->GetCaptureDevName(i, name);
        }
        // Forces an end inside the buffer, since the assignment below reads up to the first zero.
        name[kDeviceNameChars - 1] = 0;
        channel.Name = name;
        // When the parameters are applied, a channel's Present flag is the result of setting up
        // its device; otherwise the channel is assumed to be present.
        channel.Present =
            applyDeviceParams ? static_cast<BYTE>(m_pContainer->SetVideoDeviceParam(static_cast<BYTE>(i))) : 1;
        local.VideoChannels.AddChannel(channel);
    }
}

// ---- Server logins after the entry ----

void CStartupRoomAction::OnAVMPLoginResult(int result) {
    // A result counts only while the room is entered and a login is still awaited, so a late or
    // repeated one cannot push the counter below zero.
    if (!m_pContainer || !m_roomInitialised || m_pendingLogins <= 0) return;
    STRACE("%s, result=%d.\n", "CStartupRoomAction::OnAVMPLoginResult", result);
    --m_pendingLogins;
    // The meeting is entered all the same, without sound and picture; the
    // user is told.
    if (result != 0) m_pNotify->OnMediaUnavailable(kResultMediaLogin);
    // Called after a failed login as well, because the counter must reach 0 for the final report
    // to go out.
    OnInitCompleteNotifyServer();
}

void CStartupRoomAction::OnFileServerLoginResult(int result) {
    if (!m_pContainer || !m_roomInitialised || m_pendingLogins <= 0) return;
    STRACE("%s, result=%d.\n", "CStartupRoomAction::OnFileServerLoginResult", result);
    --m_pendingLogins;
    // The meeting goes on without shared files.
    if (result != 0) {
        STRACE("%s, the file server is unavailable (%d): no shared files.\n", "CStartupRoomAction", result);
        // A failed login is tidied up by logging the file manager out, while the main session and
        // the room stay as they are.
        if (IFileManager* files = m_pContainer->GetFileManager()) files->Logout();
    }
    OnInitCompleteNotifyServer();
}

void CStartupRoomAction::OnInitCompleteNotifyServer() {
    // With two logins awaited, the first result leaves the counter at 1 and returns here; the
    // second brings it to 0 and goes on to the report.
    if (!m_pContainer || !m_roomInitialised || m_pendingLogins != 0) return;
    // Without a main session the room connection is gone, so success is no longer announced.
    if (m_pContainer->GetMainSessionID() == 0) return;
    STRACE("Finished to startup room.\n");
    // Goes round ReportResult on purpose: its guard would swallow this second report of success
    // after the one sent on entry.
    m_reported = true;
    m_pNotify->OnActionResult(0, ACTION_KIND_STARTUP_ROOM);
}

// ---- Ending ----

void CStartupRoomAction::StopRoom() {
    // Each entered room is left once; further calls from the various endings do nothing. Clearing
    // the counter also makes late login results be ignored.
    if (!m_roomInitialised) return;
    m_pContainer->ExitRoom();
    m_roomInitialised = 0;
    m_pendingLogins = 0;
}

void CStartupRoomAction::FailStartup(int result) {
    if (m_reported) return;
    STRACE("%s, result=%d.\n", "CStartupRoomAction::FailStartup", result);
    // The room entered (if any) is left on the server, then the sessions go.
    StopRoom();
    // The sessions are closed directly, without the logout messages that the cancelling path
    // sends.
    if (m_pContainer->GetLoginSessionID()) m_pContainer->CloseLoginSession();
    if (m_pContainer->GetMainSessionID()) m_pContainer->CloseMainSession();
    ReportResult(result);
}

// The first outcome wins. The flag is set before the listener is called, so anything the listener
// triggers on this action already finds it finished.
void CStartupRoomAction::ReportResult(int result) {
    if (m_reported) return;
    m_reported = true;
    m_pNotify->OnActionResult(result, ACTION_KIND_STARTUP_ROOM);
}
