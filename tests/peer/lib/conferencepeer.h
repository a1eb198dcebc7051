// A local conference server for tests and `make run`: a session manager in
// accepting mode on a loopback TCP port that plays both the front server
// (user and room logins, room list, meeting number to room) and the room
// server (room login, participants, their channels and states, chat, layout,
// room switches, relayed messages and breakout rooms: the host opens, fills
// and closes them; a participant enters one with a grant of its own while
// its first session stays in the main room; a locked room keeps a newcomer
// waiting outside until a host admits or refuses him). The data right (data
// state 2, the presenter's) has one holder per room: a host whose client is
// ready (6517) in a room where nobody holds it is given it; only a host gives
// it to someone else (the old holder loses it); a participant asks for it (1)
// or gives it back (0); a right given back, or whose holder leaves, goes to a
// host still in the room. Accounts and rooms come from a
// ConferencePeerConfig. The server names the sender of everything it
// forwards; a client never does.
//
// Threads: one worker thread owns every session and room; the public
// operations may be called from any thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "conference/confmsgframer.h"
#include "conference/confrecords.h"
#include "conferencepeerconfig.h"
#include "kvlink/isessionmanager.h"
#include "nexel32/iwnetwork.h"
#include "wsessionmanager.h"

class TiXmlElement;

namespace conferencepeer {

// Result codes of the protocol that this server answers with.
enum Result : int {
    kOk = 0,
    kUserNotFound = 4101,
    kAccessDenied = 4103,
    kWrongUserPassword = 8449,
    kInvalidRoom = 8450,
    kRoomFull = 8451,
    kWrongRoomPassword = 8457,
    kRoomLocked = 8458,
    kKnockRefused = 8461,
    kChairNotAllowed = 8471,
    kNoSuchRoomNumber = 8469,
};

struct Options {
    DWORD listenIp = 0x0100007F;  // 127.0.0.1, network order
    WORD port = 0;                // 0: a free port
    // Where the server's records go (never a password or token); empty: none.
    std::function<void(const std::string&)> log;
    // Seconds since 1970 for the rooms' start times; empty: the system clock.
    std::function<int64_t()> clock;
    // The media server named in the room log-in reply ("MEDIA:127.0.0.1:n",
    // a stand-in media server beside this one); empty: this server itself.
    std::string mediaAddr;
    // The whiteboard server named in the room log-in reply ("WBDoc",
    // "TCP:127.0.0.1:n"); empty: none named.
    std::string whiteboardAddr;
    // The file-list server named in the room log-in reply ("FilesServer",
    // "TCP:127.0.0.1:n" and its application); empty: none named.
    std::string filesAddr;
    WORD filesAppId = 0;
    // Frames kept for a session that cannot take more; beyond it the session
    // is closed as too slow.
    size_t maxQueuedFrames = 20000;
    // For tests of a client's error handling: sees each reply to a request
    // before it goes out and may change it in place; false closes the
    // session instead of answering. Runs on the worker thread.
    std::function<bool(TiXmlElement& reply)> replyFilter;
    // For tests that check what clients send: sees every decoded message
    // with the sender's user id in its room (0 outside a room) before it is
    // handled. Runs on the worker thread.
    std::function<void(DWORD senderUserId, const TiXmlElement& cmd)> observe;
};

class ConferencePeer {
public:
    // Breakout rooms take ids from here on (ids the configuration uses are
    // skipped).
    static constexpr DWORD kFirstGroupRoomId = 900000;

    // `host` is a host object (component factory); one reference is kept.
    ConferencePeer(IUnknown* host, ConferencePeerConfig config);
    ~ConferencePeer();
    ConferencePeer(const ConferencePeer&) = delete;
    ConferencePeer& operator=(const ConferencePeer&) = delete;

    bool Start(const Options& options);
    void Stop();
    WORD Port() const { return m_port; }
    // "TCP:127.0.0.1:<port>", the address the front server hands out.
    std::string AddrLink() const;

    // Observations, for tests and benchmarks.
    std::vector<DWORD> RoomMembers(DWORD roomId);
    // Ids of the open breakout rooms of a room, ascending.
    std::vector<DWORD> GroupRooms(DWORD roomId);
    // The room's broadcast arguments (AutoBrdAudio, EnableBrdSelfAudio, 0 or
    // 1) as its host last set them; false when the room is not open.
    bool RoomArgsOf(DWORD roomId, int* autoBrdAudio, int* enableBrdSelfAudio);
    uint64_t FramesSent();
    uint64_t FramesReceived();
    // Inputs refused: frames that are no message, unknown numbers, requests
    // naming what does not exist or is not the sender's to change.
    uint64_t Refused();
    size_t SessionCount();

    // Drops the connection of every session in which `userId` is in a room,
    // without a goodbye, as a broken network would. With
    // `takeBack` the sessions wait for the client to reconnect and go on;
    // without it the server forgets them at once (the user leaves his rooms)
    // and refuses the client's reconnect requests. False when the user has
    // no session here. Runs on the worker; waits for it.
    bool CutLink(DWORD userId, bool takeBack);
    // CutLink(userId, false) at a moment when the client has acknowledged
    // everything the server queued for it: nothing is owed, so the
    // sessions end with their goodbye at once instead of taking the client's
    // reconnect to deliver the rest first. False as CutLink, or when the
    // queues never empty within `ms`.
    bool CutLinkForGoodWhenSent(DWORD userId, DWORD ms = 10000);
    // A live user's chat into a room, as the live service relays it: every
    // member (dstUserId 0) or one member gets a 6612 from the virtual user
    // `virtualUserId` naming the live user. False when the room or member is
    // not there. Runs on the worker; waits for it.
    bool SendLiveUserChat(DWORD roomId, DWORD virtualUserId, DWORD liveUserId, const std::string& liveUserName,
                          DWORD dstUserId, const std::string& text);
    // Waits (at most `ms` of real time) until `pred` holds.
    bool WaitFor(const std::function<bool()>& pred, DWORD ms);

private:
    struct Grant;
    struct Knock;
    struct Member;
    struct RoomState;
    struct Session;

    static HRESULT OnNotify(const void* sender, DWORD message, WPARAM wParam, LPARAM lParam, DWORD reserved,
                            DWORD userData);
    void Loop();
    void Drain(WORD sessionId);
    void HandleFrame(WORD sessionId, const BYTE* data, DWORD length);
    void Log(const std::string& text);
    void Refuse(WORD sessionId, const std::string& why);
    bool Cut(DWORD userId, bool takeBack);

    // Front server.
    bool LogInUser(Session& s, const TiXmlElement& cmd, int& result);
    void OnFrontUserLogin(WORD sessionId, const TiXmlElement& cmd);
    void OnFrontRoomList(WORD sessionId);
    void OnFrontRoomLogin(WORD sessionId, WORD replyId, const Room* room);
    void OnTransferRoomId(WORD sessionId, const TiXmlElement& cmd);
    void OnFrontRoomLogin2(WORD sessionId, const TiXmlElement& cmd);

    // Room server.
    void OnRoomLogin(WORD sessionId, const TiXmlElement& cmd);
    void EnterRoom(WORD sessionId, RoomState& room, const Grant& grant, int terminalType);
    // Keeps the session waiting outside the locked room and tells its hosts.
    void KnockAt(WORD sessionId, RoomState& room, const Grant& grant, int terminalType);
    // Ends the session's wait, if any, and tells the hosts it is over.
    void EndKnock(WORD sessionId);
    void ToHosts(RoomState& room, const TiXmlElement& message);
    void OnRoomLogout(WORD sessionId, const TiXmlElement& cmd);
    void OnInitComplete(WORD sessionId);
    void OnUserAvInfo(WORD sessionId, const TiXmlElement& cmd);
    void OnUserState(WORD sessionId, const TiXmlElement& cmd);
    void OnRoomState(WORD sessionId, const TiXmlElement& cmd);
    void OnChat(WORD sessionId, const TiXmlElement& cmd);
    void OnWndState(WORD sessionId, const TiXmlElement& cmd);
    void OnHostNotice(WORD sessionId, const TiXmlElement& cmd, WORD notifyId);
    void OnModRoomArgs(WORD sessionId, const TiXmlElement& cmd);
    void OnKick(WORD sessionId, const TiXmlElement& cmd);
    void OnCloseRoom(WORD sessionId, const TiXmlElement& cmd);
    void OnRelay(WORD sessionId, const TiXmlElement& cmd);
    void OnAllowKnock(WORD sessionId, const TiXmlElement& cmd);

    // Breakout rooms.
    RoomState& OpenGroupRoom(RoomState& parent, const std::string& theme, DWORD creator, int maxUsers, BYTE enableJoin,
                             BYTE enableLeave);
    static GroupRoomInfo GroupInfo(const RoomState& group);
    // The main room of a session in a room or one of its breakout rooms, and
    // the session's participant there.
    RoomState* MainRoomOf(const Session& s, Member** member);
    RoomState* GroupRoomOf(const RoomState& main, DWORD groupId);
    void OnCreateGroupRooms(WORD sessionId, const TiXmlElement& cmd);
    void OnEnterGroupRoom(WORD sessionId, const TiXmlElement& cmd);
    void OnCloseGroupRooms(WORD sessionId, const TiXmlElement& cmd);
    void OnEnterMainRoom(WORD sessionId, const TiXmlElement& cmd);

    // The room and member of a session in a room; null when it is in none.
    RoomState* RoomOf(const Session& s);
    Member* MemberOf(const Session& s);
    bool IsHost(const Session& s);
    // The member holding the data right; 0 when nobody does.
    static DWORD DataHolder(const RoomState& room);
    // Sets a member's data state and tells the whole room.
    void TellDataState(RoomState& room, DWORD userId, BYTE state);
    // A free data right goes to the first host in the room other than `skip`.
    void ReturnDataRight(RoomState& room, DWORD skip);
    void Leave(WORD sessionId, bool announce);

    std::string Encode(const TiXmlElement& message);
    void Send(WORD sessionId, const TiXmlElement& message);
    void SendFrame(WORD sessionId, const std::string& frame);
    // To every member of the room but `except` (0: to all).
    void FanOut(RoomState& room, const TiXmlElement& message, DWORD exceptUser);
    void Flush(WORD sessionId);
    void CloseLater(WORD sessionId, const std::string& why);
    void CloseWaiting();
    int64_t Now() const;

    IUnknown* m_host = nullptr;
    IWNetwork* m_network = nullptr;
    ConferencePeerConfig m_config;
    Options m_options;
    CWSessionManager* m_manager = nullptr;
    ISessionManager2* m_sm = nullptr;
    FRAMEWORKSDK::INonDelegatingUnknown* m_object = nullptr;
    WORD m_port = 0;
    DWORD m_key = 0;
    CConfMsgFramer m_framer;

    // Notified sessions; taken by the notify callback, which the manager calls
    // with its own locks held, so the worker never calls it holding this.
    std::mutex m_notifyMu;
    std::condition_variable m_notifyCv;
    std::set<WORD> m_notified;
    std::deque<std::function<void()>> m_tasks;  // run by the worker
    bool m_stop = false;
    std::thread m_thread;

    // Everything below belongs to the worker; m_stateMu lets observers read.
    std::mutex m_stateMu;
    std::condition_variable m_stateCv;
    std::map<WORD, std::unique_ptr<Session>> m_sessions;
    std::map<std::string, std::unique_ptr<Grant>> m_grants;  // by token
    std::map<DWORD, std::unique_ptr<RoomState>> m_rooms;     // by room id
    std::set<WORD> m_toClose;
    DWORD m_nextGuestId = ConferencePeerConfig::kFirstGuestId;
    DWORD m_nextGroupId = kFirstGroupRoomId;
    uint64_t m_framesSent = 0;
    uint64_t m_framesReceived = 0;
    uint64_t m_refused = 0;
};

}  // namespace conferencepeer
