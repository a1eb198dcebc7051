/*
 * Fetches the room list over a login session that is already open and hands it to m_pNotify.
 * Excute takes the event sink, empties the stored list and sends the request; the answer arrives
 * in OnFrontRoomListRep, and a lost login session in OnSessionClosed. Cancel also logs the user
 * out, whereas Done only gives the sink back.
 */
#include "actions/selectroomaction.h"

#include "conference/confeventsink.h"
#include "conference/confmsgwriter.h"
#include "conference/iconfdatacontainer.h"
#include "sdk/tracelog.h"

#define STRACE(...) ::FRAMEWORKSDK::TraceLog(__VA_ARGS__)

int CSelectRoomAction::Excute() {
    if (!m_pContainer || !m_pSink || !m_pNotify) return 0;
    const WORD login = m_pContainer->GetLoginSessionID();
    if (login == 0) return 0;
    m_pSink->SetEventCallback(this);
    m_pContainer->GetRoomInfoList()->clear();
    IConfMsgWriter* writer = m_pContainer->GetMsgWriter();
    writer->SetSessionID(login);
    writer->WriteFrontRoomListReq(static_cast<MCUROOMLISTTYPE>(kListAllRooms));
    return 1;
}

void CSelectRoomAction::Cancel() {
    if (m_pContainer) {
        // The logout has to be written while the session is still open; an id of 0 means there is
        // nobody to log out.
        if (const WORD login = m_pContainer->GetLoginSessionID()) {
            IConfMsgWriter* writer = m_pContainer->GetMsgWriter();
            writer->SetSessionID(login);
            writer->WriteFrontUserLogoutReq();
            m_pContainer->CloseLoginSession();
        }
    }
    Done();
}

void CSelectRoomAction::Done() {
    // A successor that took the sink over keeps it.
    if (m_pSink && m_pSink->GetEventCallBack() == static_cast<IConfEventCallback*>(this))
        m_pSink->SetEventCallback(nullptr);
}

void CSelectRoomAction::OnFrontRoomListRep(int result, std::list<RoomInfo>& rooms) {
    if (!m_pContainer || !m_pNotify) return;
    STRACE("%s, result=%d, rooms=%d.\n", "CSelectRoomAction::OnFrontRoomListRep", result,
           static_cast<int>(rooms.size()));
    if (result != 0) {
        // A refused list ends the login too, so another attempt needs a new login session: Excute
        // returns 0 without one.
        m_pContainer->CloseLoginSession();
        m_pNotify->OnActionResult(result, ACTION_KIND_SELECT_ROOM);
        return;
    }
    m_pContainer->AddRoomListInfo(rooms);
    m_pNotify->OnRoomList(rooms, 0);
}

void CSelectRoomAction::OnSessionClosed(WORD sessionId) {
    if (!m_pContainer || !m_pNotify) return;
    // Only the login session is this action's.
    if (sessionId == 0 || sessionId != m_pContainer->GetLoginSessionID()) return;
    m_pContainer->CloseLoginSession();
    m_pNotify->OnSessionClosed();
}
