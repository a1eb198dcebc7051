/*
 * Returns the client from a breakout room to the main room using data kept from the first entry,
 * without a new room login here. Excute restores the stored room configuration and the local user,
 * then switches the container. Without multi AVMP it reports completion at once; otherwise
 * OnAVMPLoginResult does.
 */
#include "actions/switchmainroomaction.h"

#include "conference/confeventsink.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "config/iconfconfig.h"
#include "sdk/tracelog.h"

#define STRACE(...) ::FRAMEWORKSDK::TraceLog(__VA_ARGS__)

int CSwitchMainRoomAction::Excute() {
    if (!m_pContainer || !m_pSink || !m_pNotify) return 0;
    m_reported = false;
    m_pSink->SetEventCallback(this);
    m_pNotify->OnState(kStateSwitchMainRoom);
    if (IConfConfig* config = m_pContainer->GetConfig()) config->AdjustByRoomConfig(*m_pContainer->GetRoomConfig());
    IUserManager* users = m_pContainer->GetUserManager();
    RoomUserInfo local;
    if (m_pContainer->GetMainRoomUserManager()->GetLocalUser(local)) {
        users->SetLocalUserID(local.UserID);
        users->AddUser(local);
    } else {
        STRACE("%s, no local participant in the main room.\n", "CSwitchMainRoomAction::Excute");
    }
    m_pContainer->SwitchMainRoom();
    if (!m_pContainer->GetMultiAVMP()) {
        m_reported = true;
        m_pNotify->OnActionResult(0, ACTION_KIND_RETURN_MAIN_ROOM);
    }
    return 1;
}

// The login result is only logged, and the notifier receives 0 for any value. m_reported keeps a
// second login result from being reported again.
void CSwitchMainRoomAction::OnAVMPLoginResult(int result) {
    if (!m_pNotify || m_reported) return;
    STRACE("%s, result=%d.\n", "CSwitchMainRoomAction::OnAVMPLoginResult", result);
    m_reported = true;
    m_pNotify->OnActionResult(0, ACTION_KIND_RETURN_MAIN_ROOM);
}
