/*
 * Sends conference commands and dispatches received ones. Write passes a command to m_framer, for
 * the stored session or for one named by the caller. ProcessMsg goes the other way: it has the
 * framer unpack and parse the frame, picks a parser by command ID, and that parser reports through
 * m_callback. Init has to succeed before messages can pass in either direction.
 */
#include "conference/confmsgprocessor.h"

#include <tinyxml.h>

#include <ctime>

#include "base/xmlhelpers.h"
#include "platform/threadmsg.h"

// Construction, sending, clocks and the dispatch of received messages; the
// message families live in confmsgprocessor_<family>.cpp, their shared XML
// helpers in confxml.h.

CConfMsgProcessor::CConfMsgProcessor() = default;

CConfMsgProcessor::~CConfMsgProcessor() { Release(); }

// Passes 1 for compression because the framer allocates its buffers only in that mode. Returns 0
// for a null manager or a failed allocation.
int CConfMsgProcessor::Init(ISessionManager2* manager) { return m_framer.Init(manager, 1); }

// May be called more than once, and the destructor calls it again: resetting an empty buffer does
// nothing.
void CConfMsgProcessor::Release() { m_framer.FreeBuffers(); }

// Uses the ID from the last SetSessionID call. A result of E_PENDING means the frame was queued
// and goes out later, so the caller should not write it again.
HRESULT CConfMsgProcessor::Write(TiXmlElement& message) { return m_framer.Send(message, m_sessionId); }

HRESULT CConfMsgProcessor::Write(TiXmlElement& message, WORD sessionId) { return m_framer.Send(message, sessionId); }

void CConfMsgProcessor::SetSessionID(WORD sessionId) { m_sessionId = sessionId; }

HRESULT CConfMsgProcessor::FlushPending(WORD sessionId) { return m_framer.FlushPending(sessionId); }

void CConfMsgProcessor::DiscardPending(WORD sessionId) { m_framer.DiscardPending(sessionId); }

// Replaces the time sources behind Tick and Now; passing null brings back the system's own.
void CConfMsgProcessor::SetClocks(TickSource tick, ClockSource clock) {
    m_tick = tick;
    m_clock = clock;
}

// A DWORD counter wraps past 0xFFFFFFFF, so measure intervals by unsigned subtraction: from
// 0xFFFFFFFB to 5 gives 10.
DWORD CConfMsgProcessor::Tick() const { return m_tick ? m_tick() : platform::GetTickCount(); }

int64_t CConfMsgProcessor::Now() const { return m_clock ? m_clock() : static_cast<int64_t>(std::time(nullptr)); }

// Returns 0 on every path, so the value says nothing about whether the message was understood; the
// effect shows only in the callbacks.
int CConfMsgProcessor::ProcessMsg(const BYTE* data, DWORD length, IConfMsgReadCallback* callback) {
    if (!callback) return 0;
    // Set before parsing because the parsers report through the member. It stays set after the
    // return, until the next message brings another callback.
    m_callback = callback;
    // Receive fills this element, and it is destroyed on return, so a callback must not keep
    // pointers to text inside it.
    TiXmlElement cmd("cmd");
    if (!m_framer.Receive(reinterpret_cast<const char*>(data), length, cmd)) return 0;
    unsigned short id = 0;
    if (!XmlGetCmdId(&cmd, &id)) return 0;

    // A front server reply has the ID of its request plus one: 30000 is answered by 30001 and
    // 30014 by 30015. An ID without a case is ignored.
    switch (id) {
        case 30001:
            ParseFrontUserLoginRep(cmd);
            break;
        case 30003:
            ParseFrontRoomListRep(cmd);
            break;
        case 30005:
            ParseFrontRoomLoginRep(cmd);
            break;
        case 30009:
            ParseFrontRoomLoginOutRep(cmd);
            break;
        case 30011:
            ParseFrontUserLoginOutRep(cmd);
            break;
        case 30013:
            ParseTransferRoomIDRep(cmd);
            break;
        case 30015:
            ParseFrontRoomLoginRep2(cmd);
            break;
        case 6504:
            ParseAllowKnockNotify(cmd);
            break;
        case 6601:
            ParseLoginRep(cmd);
            break;
        case 6602:
            ParseUserEnter(cmd);
            break;
        case 6603:
            ParseUserOutLine(cmd);
            break;
        case 6604:
            ParseKnockUserNotify(cmd);
            break;
        case 6605:
            ParseUserLeave(cmd);
            break;
        case 6606:
            ParseUserKicked(cmd);
            break;
        case 6607:
            ParseCloseRoom(cmd);
            break;
        case 6608:
            ParseUserAVInfo(cmd);
            break;
        case 6609:
            ParseUserState(cmd);
            break;
        case 6610:
            ParseRoomState(cmd);
            break;
        case 6611:
            ParseChairRightRet(cmd);
            break;
        case 6612:
            ParseChatMsg(cmd);
            break;
        case 6613:
            ParseWndState(cmd);
            break;
        case 6614:
            ParseSilentNotify(cmd);
            break;
        case 6615:
            ParseMeetingCharNotify(cmd);
            break;
        case 6616:
            ParseSenFileNotify(cmd);
            break;
        case 6617:
            // The ID is the whole message here, so no fields are read.
            m_callback->OnRoomLockedWaiting();
            break;
        case 6618:
            ParseSysMsg(cmd);
            break;
        case 6619:
            // One message carries two separate states, so both parsers read the same element.
            ParseAllowAllWBMarkState(cmd);
            ParseShareMediaState(cmd);
            break;
        case 6620:
            ParseAVMixParam(cmd);
            break;
        case 6622:
            ParseOSDParam(cmd);
            break;
        case 6623:
            ParseCreateGroupRoom(cmd);
            break;
        case 6624:
            ParseEnterGroupRoom(cmd);
            break;
        case 6625:
            ParseCloseGroupRoom(cmd);
            break;
        case 6626:
            ParseEnterMainRoom(cmd);
            break;
        case 6627:
            ParseModifyMeetingName(cmd);
            break;
        case 6628:
            ParseModifyMeetingDesc(cmd);
            break;
        case 6629:
            ParseMeetingVoting(cmd);
            break;
        case 6630: {
            RoomArgs args;  // read and dropped: nothing acts on it
            ParseModRoomArgs(cmd, args);
            break;
        }
        case 6700:
            ParseTransData(cmd);
            break;
        default:
            break;
    }
    return 0;
}
