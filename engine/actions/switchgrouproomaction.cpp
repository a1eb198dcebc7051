/*
 * Moves the client into a breakout room over a new main session. Excute registers for events and
 * asks for the session, OnSessionCreated sends the login, and OnEnterRoomRep loads the reply into
 * the container, user manager and configuration before OnInitCompleteNotifyServer takes over. The
 * handlers share m_reported: once a closed or failed session has been reported, a late room reply
 * is dropped.
 */
#include "actions/switchgrouproomaction.h"

#include "actions/roomreply.h"
#include "conference/confeventsink.h"
#include "conference/confmsgwriter.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "config/iconfconfig.h"
#include "sdk/tracelog.h"

#define STRACE(...) ::FRAMEWORKSDK::TraceLog(__VA_ARGS__)

int CSwitchGroupRoomAction::Excute() {
    if (!m_pContainer || !m_pSink || !m_pNotify) return 0;
    // The flag is cleared and the callback set before CreateMainSession, because a failure raised
    // inside that call sets m_reported. The session id may then be 0, yet 1 is returned, since the
    // notifier has already been told.
    m_reported = false;
    m_pendingLogins = 0;
    m_roomInitialised = 0;
    m_pSink->SetEventCallback(this);
    CreateMainSession();
    // No server to go to: nothing was asked for and nothing will be heard.
    if (m_pContainer->GetMainSessionID() == 0 && !m_reported) return 0;
    m_pNotify->OnState(kStateSwitchGroupRoom);
    return 1;
}

void CSwitchGroupRoomAction::Cancel() {}

void CSwitchGroupRoomAction::OnSessionCreated(WORD sessionId) {
    if (!m_pContainer || sessionId == 0 || sessionId != m_pContainer->GetMainSessionID()) return;
    m_pContainer->GetMsgWriter()->SetSessionID(sessionId);
    // A breakout room has no room-number password: the login goes out as is.
    WriteRoomLogin();
}

void CSwitchGroupRoomAction::OnSessionClosed(WORD sessionId) {
    if (!m_pContainer || sessionId == 0 || sessionId != m_pContainer->GetMainSessionID()) return;
    STRACE("%s, session %d closed.\n", "CSwitchGroupRoomAction::OnSessionClosed", static_cast<int>(sessionId));
    // The id of a closed session is given back so that a new entry can start.
    m_pContainer->CloseMainSession();
    m_reported = true;
    m_pNotify->OnSessionClosed();
}

void CSwitchGroupRoomAction::OnSessionCreateFailed(WORD sessionId) {
    if (!m_pContainer) return;
    // Id 0 means that no session came into being, so it is reported with nothing to close. A
    // nonzero id must be the current main session, otherwise the event belongs to another one and
    // is ignored.
    if (sessionId != 0 && sessionId != m_pContainer->GetMainSessionID()) return;
    if (sessionId != 0) m_pContainer->CloseMainSession();
    m_reported = true;
    m_pNotify->OnSessionCreateFailed();
}

void CSwitchGroupRoomAction::OnEnterRoomRep(int result, std::list<DeptNodeInfo>& nodes,
                                            std::list<DeptNodeInfo>& departments, RoomInfo& reply,
                                            RoomConfig& roomConfig, RoomUserInfo& user, VideoParam&,
                                            RoomSrvInfo& servers) {
    if (!m_pContainer || m_reported) return;
    STRACE("%s, result=%d.\n", "CSwitchGroupRoomAction::OnEnterRoomRep", result);
    if (result != 0) return OnEnterRoomFailed(result);
    // A result of 0 is not enough: a user record without rights counts as missing. This is tested
    // before the container is touched, so a bad reply leaves the room data and user lists as they
    // were.
    if (user.Right == 0) {
        STRACE("%s, the reply carries no local participant.\n", "CSwitchGroupRoomAction::OnEnterRoomRep");
        return OnEnterRoomFailed(kResultBadReply);
    }
    IConfConfig* config = m_pContainer->GetConfig();
    RoomInfo* room = m_pContainer->GetCurrentRoomInfo();
    RoomReply::TakeCommon(*room, reply);
    // The list is seeded with the current room only when empty; an existing list is kept.
    if (m_pContainer->GetRoomInfoList()->empty()) {
        std::list<RoomInfo> rooms{*room};
        m_pContainer->AddRoomListInfo(rooms);
    }
    // The main room's stored configuration stays for the way back.
    if (config) config->AdjustByRoomConfig(roomConfig);

    OldClientConfig client;
    if (config) config->ReadClientConfig(client);
    RoomUserInfo local = MakeLocalUser(user);
    IUserManager* users = m_pContainer->GetUserManager();
    users->SetNodeList(nodes);
    users->SetDeptList(departments);
    users->SetLocalUserID(local.UserID);
    users->AddUser(local);
    *m_pContainer->GetRoomSrvInfo() = servers;

    m_pendingLogins = 0;
    if (!m_pContainer->SwitchGroupRoom()) STRACE("%s, the container is not switching.\n", "CSwitchGroupRoomAction");
    m_roomInitialised = 1;
    // Counting restarts from 0 above, so one login is pending here with multi AVMP and none
    // without it.
    if (m_pContainer->GetMultiAVMP()) ++m_pendingLogins;

    // The devices run already: they are counted, not started again.
    if (client.EnableAudio) {
        local.Audio.HasAudio = 1;
        local.Audio.Operation = 1;  // an added channel, as in the first entry
    }
    if (client.EnableVideo) AddLocalVideoChannels(local, client, false);
    // The media fields were filled after AddUser, so ModifyUser has to pass them on. With neither
    // audio nor a video channel there is nothing to pass.
    if (local.Audio.HasAudio || local.VideoChannels.GetChannelCount() > 0) users->ModifyUser(local.UserID, local);
    OnInitCompleteNotifyServer();
}
