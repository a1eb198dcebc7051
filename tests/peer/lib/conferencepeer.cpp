/*
 * Plays a conference system's front server and room server on one TCP port. Session notifications
 * wake a worker thread, which takes the session's events, decodes a frame into an XML command and
 * passes it to a handler that changes rooms, sessions or grants and then replies or fans a notice
 * out. A front room login yields a token, the room login presents it, and the client's ready
 * message brings it the room's current state. m_stateMu guards that state, m_notifyMu the pending
 * notifications and tasks. Sessions to be closed are only marked by a handler and closed after it
 * returns.
 */
#include "conferencepeer.h"

#include <tinyxml.h>

#include <QString>
#include <chrono>
#include <cstring>
#include <ctime>
#include <future>
#include <random>
#include <thread>

#include "base/xmlhelpers.h"
#include "conferencepeerwriter.h"
#include "listenport.h"
#include "nexel32/grainnotify.h"
#include "wsession.h"

namespace conferencepeer {

namespace {

constexpr UINT kNotifyMessage = 1124;
constexpr BYTE kHostRight = 3;
constexpr BYTE kAttendeeRight = 2;
constexpr BYTE kPresenterData = 2;       // the data state of the data right's holder
constexpr size_t kUsersPerMessage = 50;  // keeps a users list well inside one frame
// When the table reaches this size it is emptied as a whole before the next grant goes in, so
// tokens handed out before then stop working and their users need a new front login.
constexpr size_t kMaxGrants = 100000;

// The notify record's user word is 32 bits: servers are found by a key.
std::mutex g_peersMu;
// Start adds the entry and Stop removes it. OnNotify keeps g_peersMu while it touches the peer, so
// once Stop has erased the entry no callback is still working on that object.
std::map<DWORD, ConferencePeer*> g_peers;
DWORD g_nextKey = 1;

// A null element gives false and leaves out as it was, so callers can pass the result of
// FirstChildElement directly.
bool GetInt(const TiXmlElement* e, const char* name, int& out) { return e && XmlGetValueInt(e, name, &out); }

const char* GetText(const TiXmlElement* e, const char* name) { return e ? XmlGetValue(e, name, nullptr, 0) : nullptr; }

// Goes through c_str(), so text ends at its first NUL.
std::u16string Wide(const std::string& utf8) { return QString::fromUtf8(utf8.c_str()).toStdU16String(); }
std::string Utf8(const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); }

// Counted in UTF-16 units after Wide(), not in UTF-8 bytes.
constexpr size_t kMaxThemeChars = 255;

// Compares secrets in a time that does not depend on where they differ.
bool SameSecret(const std::string& a, const std::string& b) {
    // A difference in length is recorded up front, because the loop runs over a's length alone and
    // could find a shorter b equal. The index into b wraps so that it stays inside b; for an empty
    // b it reads the terminating NUL. For "123" against "12", diff starts at 1 and the result is
    // false whatever the loop finds.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i % (b.size() ? b.size() : 1)]);
    return diff == 0;
}

// Eight draws give four hex digits each, 32 characters in all, from the low 16 bits of each draw.
// The lowest digit comes first: a draw ending in 1A2B adds "B2A1".
std::string NewToken() {
    static std::random_device device;
    static const char kHex[] = "0123456789ABCDEF";
    std::string token;
    for (int i = 0; i < 8; ++i) {
        const unsigned v = device();
        for (int j = 0; j < 4; ++j) token += kHex[(v >> (j * 4)) & 15];
    }
    return token;
}

// The room capabilities as a client takes them when the server says nothing.
RoomConfig DefaultRoomConfig() {
    RoomConfig c;
    c.EnableWB = c.EnableWeb = c.EnableApp = c.EnableMedia = c.EnableChat = c.EnableFile = 1;
    c.EnableVote = 1;
    c.EnableAudio = c.EnableVideo = 1;
    c.AudioBrdCount = c.VideoBrdCount = c.VideoRcvCountChair = c.VideoRcvCountAttender = 16;
    c.VideoWidth = 720;
    c.VideoHeight = 576;
    c.VideoBitrate = c.MediaBitrate = 1000;
    c.VideoFrameRate = 30;
    return c;
}

// The sub-numbers that OnRelay passes on inside a 6700; for instance 6702 goes through, while 6703
// and 6736 are refused.
bool IsRelayedNumber(int n) {
    return n == 6701 || n == 6702 || (n >= 6705 && n <= 6710) || (n >= 6718 && n <= 6723) || n == 6735 ||
           (n >= 6737 && n <= 6743);
}

}  // namespace

// What a front login entitles a user to, stored in m_grants under the token sent to the client. A
// room login does not use it up: it stays until the table is emptied or its breakout room is
// closed.
struct ConferencePeer::Grant {
    DWORD userId = 0;
    DWORD roomId = 0;
    std::string name;
    std::string displayName;
    std::string email;
    BYTE userType = 0;
    BYTE right = 0;
};

namespace {
// How a waiting newcomer is shown to the hosts.
template <class G>
std::string KnockName(const G& grant) {
    return grant.displayName.empty() ? grant.name : grant.displayName;
}
}  // namespace

// A newcomer waiting outside a locked room, with what lets him in.
struct ConferencePeer::Knock {
    WORD session = 0;
    // A copy of its own, so the wait outlasts the removal of the entry in m_grants.
    std::unique_ptr<Grant> grant;
    int terminalType = 1;
};

// A user inside a room. The session here and the roomId and roomUserId of that session point at
// each other; EnterRoom sets both sides and Leave clears both.
struct ConferencePeer::Member {
    WORD session = 0;
    RoomUserInfo info;
};

// The live side of a room: who is in it, who waits outside and what was last announced there. It
// stays when its members have gone; only breakout rooms are removed while the server runs.
struct ConferencePeer::RoomState {
    // Points into m_config.rooms for a configured room and at own for a breakout room, so the
    // configured list must not be changed while rooms exist.
    const Room* room = nullptr;
    // What clients are told about the room. Its switches change with 6510, while the record behind
    // room keeps the configured values.
    RoomInfo info;
    int64_t startTime = 0;
    std::map<DWORD, Member> members;  // by user id
    std::map<DWORD, Knock> knocks;    // waiting outside, by user id
    // The last 6513 received, sent as 6613 to a client that becomes ready later; null until a
    // layout was set and again after the room is closed.
    std::unique_ptr<TiXmlElement> layout;
    // A breakout room keeps its own record and names its main room.
    std::unique_ptr<Room> own;
    // 0 marks a main room. Breakout rooms hang directly under a main room, never under one
    // another.
    DWORD parentId = 0;
    // 0 for breakout rooms opened from the configuration, otherwise the user who asked for them.
    DWORD creator = 0;
    // When 0, only a host can send users into this breakout room.
    BYTE enableJoin = 1;
    // When 0, a non-host inside cannot ask to go back to the main room.
    BYTE enableLeave = 1;
    // The room's broadcast arguments as the host last set them (6530).
    int autoBrdAudio = 1;
    int enableBrdSelfAudio = 1;
    // Each entry gets the number a participant types after dialling in.
    DWORD lastAccessId = 0;
};

// State of one connection. The front login and the room login need not share a connection: the
// room login goes by the token alone and never looks at loggedIn. A session is either in a room or
// waiting outside one, so roomId and knockRoomId are not both set.
struct ConferencePeer::Session {
    // The front logout clears this flag alone; the user id, the name and a room the session is in
    // stay.
    bool loggedIn = false;
    DWORD userId = 0;
    std::string name;
    std::string displayName;
    std::string email;
    BYTE userType = 0;
    bool registered = false;
    // 0 outside a room; roomUserId is cleared together with it.
    DWORD roomId = 0;  // while in a room
    DWORD roomUserId = 0;
    DWORD knockRoomId = 0;  // while waiting outside a locked room
    DWORD knockUserId = 0;
    // Filled when SendData reports E_PENDING, emptied by Flush when the session becomes writable
    // again.
    std::deque<std::string> out;  // frames waiting for the session
};

// Holds a reference on the host for the whole life of the object. The destructor gives it back
// after Stop, which still releases interfaces obtained from it.
ConferencePeer::ConferencePeer(IUnknown* host, ConferencePeerConfig config)
    : m_host(host), m_config(std::move(config)) {
    if (m_host) m_host->AddRef();
}

ConferencePeer::~ConferencePeer() {
    Stop();
    if (m_host) m_host->Release();
}

// Meaningful once Start has set m_port.
std::string ConferencePeer::AddrLink() const { return "TCP:127.0.0.1:" + std::to_string(m_port); }

// A clock given in the options takes the place of the system time, both for a room's start time
// and for the current time in login replies.
int64_t ConferencePeer::Now() const {
    return m_options.clock ? m_options.clock() : static_cast<int64_t>(std::time(nullptr));
}

void ConferencePeer::Log(const std::string& text) {
    if (m_options.log) m_options.log(text);
}

// Any step that fails returns false and leaves what was already set up for Stop to undo. A second
// call while a session manager exists is refused.
bool ConferencePeer::Start(const Options& options) {
    if (!m_host || m_manager) return false;
    m_options = options;
    HRESULT hr = E_FAIL;
    m_object = CWSessionManager::Create(nullptr, m_host, &hr);
    if (!m_object) return false;
    // Paired with NonDelegatingRelease in Stop.
    m_object->NonDelegatingAddRef();
    m_manager = static_cast<CWSessionManager*>(m_object);
    m_sm = static_cast<ISessionManager2*>(m_manager);
    // Cut uses this interface to close a session's socket directly.
    if (FAILED(m_host->QueryInterface(IID_IWNetwork, reinterpret_cast<void**>(&m_network)))) return false;
    if (FAILED(m_sm->Start(0))) return false;
    if (!m_framer.Init(m_sm, 1)) return false;
    {
        // The key has to be in the table before the applications are registered with it, because a
        // notification with an unknown key is answered with E_FAIL and lost.
        std::lock_guard<std::mutex> lk(g_peersMu);
        m_key = g_nextKey++;
        g_peers[m_key] = this;
    }
    for (const Room& r : m_config.rooms) {
        auto state = std::make_unique<RoomState>();
        state->room = &r;
        state->info.RoomID = r.id;
        state->info.RoomAppID = m_config.roomAppId;
        state->info.Name = Wide(r.name);
        state->info.RoomDesc = r.description;
        state->info.AttendUrl = Wide(r.joinLink);
        state->info.EnableChat = state->info.EnableP2PChat = state->info.EnablePubChat = 1;
        state->info.EnableSendFile = 1;
        state->info.MaxUserCount = r.maxUsers;
        state->startTime = Now();
        m_rooms[r.id] = std::move(state);
    }
    // A second pass, after all configured rooms are in m_rooms: OpenGroupRoom takes the next id
    // not found there, so a breakout room opened earlier could take the id of a configured room
    // still to come.
    for (const Room& r : m_config.rooms)
        for (const std::string& theme : r.groups) OpenGroupRoom(*m_rooms[r.id], theme, 0, r.maxUsers, 1, 1);
    // One port serves both roles: the front server's and the room server's
    // application ids are both accepted.
    const GRAIN_NOTIFY notify = MakeCallbackNotify(&ConferencePeer::OnNotify, kNotifyMessage, m_key);
    if (FAILED(m_sm->RegisterApplication(m_config.frontAppId, &notify, m_config.securityType))) return false;
    // With one id for both roles the first registration is enough.
    if (m_config.roomAppId != m_config.frontAppId &&
        FAILED(m_sm->RegisterApplication(m_config.roomAppId, &notify, m_config.securityType)))
        return false;
    if (m_sm->AddTcpListen(options.listenIp, options.port, 1) == 0) return false;
    // Must be known before the worker starts, since AddrLink puts it into the replies.
    m_port = peerlisten::BoundLoopbackPort(m_sm, options.port);
    if (m_port == 0) return false;
    // Started last, so the setup above needs no m_stateMu. Notifications that arrive earlier
    // collect in m_notified, and the worker finds them on its first look.
    m_thread = std::thread([this] { Loop(); });
    Log("conference server listening on " + AddrLink());
    return true;
}

// Takes things down in the reverse order of use: the worker, the way in for notifications, the
// session manager, then the interfaces. The pointers are set to null so that the destructor's call
// after an explicit Stop releases nothing twice.
void ConferencePeer::Stop() {
    {
        std::lock_guard<std::mutex> lk(m_notifyMu);
        m_stop = true;
    }
    m_notifyCv.notify_all();
    // The worker uses m_sm and m_framer, so it must have ended before either is taken down.
    if (m_thread.joinable()) m_thread.join();
    {
        std::lock_guard<std::mutex> lk(g_peersMu);
        // From here on, notifications the session manager still raises find no peer and get
        // E_FAIL.
        g_peers.erase(m_key);
    }
    if (m_sm) m_sm->Stop();
    m_framer.FreeBuffers();
    if (m_object) m_object->NonDelegatingRelease();
    m_object = nullptr;
    m_manager = nullptr;
    m_sm = nullptr;
    if (m_network) m_network->Release();
    m_network = nullptr;
}

// Does no work beyond noting the session id from lParam and waking the worker, which keeps session
// handling on one thread. Locks are taken in the order g_peersMu, then m_notifyMu; code that holds
// m_notifyMu must not ask for g_peersMu.
HRESULT ConferencePeer::OnNotify(const void*, DWORD, WPARAM, LPARAM lParam, DWORD, DWORD userData) {
    std::lock_guard<std::mutex> lk(g_peersMu);
    auto it = g_peers.find(userData);
    if (it == g_peers.end()) return E_FAIL;
    ConferencePeer* self = it->second;
    {
        std::lock_guard<std::mutex> lk2(self->m_notifyMu);
        // A set: three notifications for one session before the worker wakes cause one Drain,
        // which reads events until there are none.
        self->m_notified.insert(static_cast<WORD>(lParam));
    }
    self->m_notifyCv.notify_all();
    return S_OK;
}

// Takes the pending ids and tasks in one swap and handles them with m_notifyMu released, so
// callbacks and callers posting a task do not wait for the handlers. The predicate is checked
// before waiting, so work added during a round is picked up at once; a timeout with nothing to do
// just goes round again.
void ConferencePeer::Loop() {
    std::unique_lock<std::mutex> lk(m_notifyMu);
    while (!m_stop) {
        m_notifyCv.wait_for(lk, std::chrono::milliseconds(50),
                            [this] { return m_stop || !m_notified.empty() || !m_tasks.empty(); });
        if (m_stop) break;
        std::set<WORD> ids;
        ids.swap(m_notified);
        std::deque<std::function<void()>> tasks;
        tasks.swap(m_tasks);
        lk.unlock();
        // Sessions come before tasks. A Cut task relies on this: events noted in the same round
        // are handled before the link goes.
        for (WORD id : ids) Drain(id);
        for (auto& task : tasks) {
            {
                // Tasks run under the same lock as event handlers and may therefore use the rooms
                // and sessions directly. They must not call the public observation methods, which
                // take this lock again.
                std::lock_guard<std::mutex> state(m_stateMu);
                task();
            }
            m_stateCv.notify_all();
        }
        lk.lock();
    }
}

// Handles one event at a time and takes m_stateMu anew for each, so a waiting observer gets its
// turn between two events. An event is released only after its handler returns, because the frame
// data belongs to it.
void ConferencePeer::Drain(WORD id) {
    while (SESSION_EVENT* e = m_sm->GetSessionEvent(id)) {
        {
            std::lock_guard<std::mutex> lk(m_stateMu);
            switch (e->kind) {
                case SESSION_EVENT_ACCEPTED:
                    m_sessions[id] = std::make_unique<Session>();
                    break;
                case SESSION_EVENT_DATA:
                    // Handlers use *m_sessions[sid] without a check, so the record has to exist
                    // before the frame is handled.
                    if (!m_sessions.count(id)) m_sessions[id] = std::make_unique<Session>();
                    HandleFrame(id, e->data, e->length);
                    break;
                case SESSION_EVENT_WRITABLE:
                    Flush(id);
                    break;
                case SESSION_EVENT_CLOSED:
                    // An empty reason means that nothing is logged; the room and the waiting list
                    // are cleaned up in CloseWaiting below.
                    CloseLater(id, std::string());
                    break;
                default:
                    break;
            }
            // Runs after the handler has returned, when no reference into a session or an iterator
            // into a member list is in use any more.
            CloseWaiting();
        }
        m_sm->ReleaseSessionEvent(id, e);
        m_stateCv.notify_all();
    }
}

// For commands that break a rule: counted and logged, but the client gets no answer and the
// session stays open. Where a client awaits a result code, handlers send a reply instead.
void ConferencePeer::Refuse(WORD sessionId, const std::string& why) {
    ++m_refused;
    Log("session " + std::to_string(sessionId) + ": refused: " + why);
}

void ConferencePeer::HandleFrame(WORD sid, const BYTE* data, DWORD length) {
    ++m_framesReceived;
    TiXmlElement cmd("cmd");
    WORD id = 0;
    // Anything that cannot be decoded or has no command id ends the session. A well-formed command
    // with an unknown number is merely refused further down.
    if (!data || !m_framer.Receive(reinterpret_cast<const char*>(data), length, cmd) || !XmlGetCmdId(&cmd, &id)) {
        ++m_refused;
        CloseLater(sid, "a frame that is no conference message");
        return;
    }
    // The observer sees the command before it is handled, with the sender's state as it was; a
    // room login is therefore reported with user 0 if the session was in no room. It runs under
    // m_stateMu.
    if (m_options.observe) {
        auto it = m_sessions.find(sid);
        m_options.observe(it != m_sessions.end() ? it->second->roomUserId : 0, cmd);
    }
    switch (id) {
        case 30000:
            OnFrontUserLogin(sid, cmd);
            break;
        case 30002:
            OnFrontRoomList(sid);
            break;
        case 30004: {
            int roomId = 0;
            GetInt(&cmd, "RoomID", roomId);
            // A missing RoomID is looked up as 0. If no room is found, the null pointer makes
            // OnFrontRoomLogin answer with an error code.
            OnFrontRoomLogin(sid, 30005, m_config.FindRoomById(static_cast<DWORD>(roomId)));
            break;
        }
        case 30008:
            Send(sid, ConferencePeerWriter::ResultOnly(30009, kOk));
            break;
        case 30010:
            m_sessions[sid]->loggedIn = false;
            Send(sid, ConferencePeerWriter::ResultOnly(30011, kOk));
            break;
        case 30012:
            OnTransferRoomId(sid, cmd);
            break;
        case 30014:
            OnFrontRoomLogin2(sid, cmd);
            break;
        case 6501:
            OnRoomLogin(sid, cmd);
            break;
        case 6504:
            OnAllowKnock(sid, cmd);
            break;
        case 6505:
            OnRoomLogout(sid, cmd);
            break;
        case 6506:
            OnKick(sid, cmd);
            break;
        case 6507:
            OnCloseRoom(sid, cmd);
            break;
        case 6508:
            OnUserAvInfo(sid, cmd);
            break;
        case 6509:
            OnUserState(sid, cmd);
            break;
        case 6510:
            OnRoomState(sid, cmd);
            break;
        case 6511: {
            int right = 0;
            GetInt(&cmd, "ChairRight", right);
            // Always turned down: a user's right comes from the grant, and asking for it during
            // the meeting changes nothing.
            Send(sid, ConferencePeerWriter::ChairRightRet(static_cast<BYTE>(right), kChairNotAllowed));
            break;
        }
        case 6512:
            OnChat(sid, cmd);
            break;
        case 6513:
            OnWndState(sid, cmd);
            break;
        case 6514:
        case 6515:
        case 6527:
        case 6528:
            // The notice number is the request number plus 100: 6514 goes out as 6614, 6528 as
            // 6628.
            OnHostNotice(sid, cmd, static_cast<WORD>(id + 100));
            break;
        case 6517:
            OnInitComplete(sid);
            break;
        case 6519:
            if (RoomState* room = RoomOf(*m_sessions[sid]))
                FanOut(*room, ConferencePeerWriter::Reissue(cmd, 6619, {"DataItem"}), m_sessions[sid]->roomUserId);
            else
                Refuse(sid, "6519 outside a room");
            break;
        case 6529: {
            Session& s = *m_sessions[sid];
            int vote = 0;
            if (RoomState* room = RoomOf(s); room && GetInt(&cmd, "VoteID", vote))
                FanOut(*room, ConferencePeerWriter::MeetingVoting(static_cast<DWORD>(vote), s.roomUserId),
                       s.roomUserId);
            else
                Refuse(sid, "6529 outside a room or without a vote");
            break;
        }
        case 6523:
            OnCreateGroupRooms(sid, cmd);
            break;
        case 6524:
            OnEnterGroupRoom(sid, cmd);
            break;
        case 6525:
            OnCloseGroupRooms(sid, cmd);
            break;
        case 6526:
            OnEnterMainRoom(sid, cmd);
            break;
        case 6530:
            OnModRoomArgs(sid, cmd);
            break;
        case 6700:
            OnRelay(sid, cmd);
            break;
        default:
            Refuse(sid, "message " + std::to_string(id) + " is not handled");
            break;
    }
}

// ---- Front server ------------------------------------------------------

bool ConferencePeer::LogInUser(Session& s, const TiXmlElement& cmd, int& result) {
    // Without a UserType the login counts as an account login and needs a password. A failed login
    // returns before the session is touched, so an earlier login on it stays in force.
    int userType = 1;
    GetInt(&cmd, "UserType", userType);
    const char* name = GetText(&cmd, "UserName");
    if (!name || !*name || std::strlen(name) > 255) {
        result = kUserNotFound;
        return false;
    }
    if (userType == 0) {
        // A guest: known by the name given, with an id of its own.
        if (!s.loggedIn || s.registered || s.name != name) {
            // A guest repeating the same name while still logged in keeps his id. Another name, a
            // logout in between or a previous account login brings a new one.
            s.userId = m_nextGuestId++;
            // Commands carry ids that are read as int, so guest ids stay within its range: the
            // last one given is 0x7FFFFFFE, then numbering starts over.
            if (m_nextGuestId >= 0x7FFFFFFF) m_nextGuestId = ConferencePeerConfig::kFirstGuestId;
        }
        s.name = s.displayName = name;
        s.email.clear();
        s.registered = false;
    } else {
        // Accounts sign in by name or, as the client's account login keeps
        // it, by e-mail.
        const Account* account = m_config.FindAccount(name);
        // The name has priority: e-mail is compared only while no account was found, and the first
        // match in the list wins. Accounts with no e-mail are left out.
        for (const Account& a : m_config.accounts)
            if (account == nullptr && !a.email.empty() && a.email == name) account = &a;
        if (!account) {
            result = kUserNotFound;
            return false;
        }
        const char* password = GetText(&cmd, "UserPassword");
        // A missing password is compared as an empty one.
        if (!SameSecret(password ? password : "", account->password)) {
            result = kWrongUserPassword;
            return false;
        }
        s.userId = account->id;
        s.name = account->name;
        s.displayName = account->displayName;
        s.email = account->email;
        s.registered = true;
    }
    // Derived from how the login was made, not copied from the request: any UserType other than 0
    // ends up as 1.
    s.userType = s.registered ? 1 : 0;
    s.loggedIn = true;
    result = kOk;
    return true;
}

void ConferencePeer::OnFrontUserLogin(WORD sid, const TiXmlElement& cmd) {
    Session& s = *m_sessions[sid];
    int result = kOk;
    const bool ok = LogInUser(s, cmd, result);
    Log("session " + std::to_string(sid) + ": user login " + (ok ? "as " + std::to_string(s.userId) : "refused") +
        " (" + std::to_string(result) + ")");
    Send(sid, ConferencePeerWriter::FrontUserLoginRep(result, m_config.nodeId, s.userId));
}

void ConferencePeer::OnFrontRoomList(WORD sid) {
    if (!m_sessions[sid]->loggedIn) {
        Send(sid, ConferencePeerWriter::FrontRoomListRep(kAccessDenied, std::string(), {}));
        return;
    }
    std::list<RoomInfo> rooms;
    for (const auto& entry : m_rooms) {
        if (entry.second->parentId) continue;  // breakout rooms are entered from their room only
        // A copy, so that the user count is filled in for this reply only and the room's own
        // record stays as it is.
        RoomInfo r = entry.second->info;
        r.CurUserCount = static_cast<int>(entry.second->members.size());
        rooms.push_back(r);
    }
    Send(sid, ConferencePeerWriter::FrontRoomListRep(kOk, m_config.nodeId, rooms));
}

// Shared by the login by room id (reply 30005) and the login by room number (reply 30015). The
// reply number also selects the code for a room that was not found. Success does not enter the
// room: it stores a grant and sends its token, which the client presents with 6501.
void ConferencePeer::OnFrontRoomLogin(WORD sid, WORD replyId, const Room* room) {
    Session& s = *m_sessions[sid];
    RoomGrant grant;
    int result = kOk;
    if (!s.loggedIn)
        result = kAccessDenied;
    else if (!room)
        result = replyId == 30015 ? kNoSuchRoomNumber : kInvalidRoom;
    if (result != kOk) {
        Log("session " + std::to_string(sid) + ": room login refused (" + std::to_string(result) + ")");
        Send(sid, ConferencePeerWriter::FrontRoomLoginRep(replyId, result, grant));
        return;
    }
    auto g = std::make_unique<Grant>();
    g->userId = s.userId;
    g->roomId = room->id;
    g->name = s.name;
    g->displayName = s.displayName;
    g->email = s.email;
    g->userType = s.userType;
    g->right = kAttendeeRight;
    // Only accounts are compared with the host list. A guest who calls himself "alice" stays an
    // attendee even where the account alice is a host.
    if (s.registered)
        for (const std::string& h : room->hosts)
            if (h == s.name) g->right = kHostRight;

    // The part the client gets to see; the Grant in g stays here and is what the room login is
    // checked against.
    grant.roomId = room->id;
    grant.roomNodeId = m_config.nodeId;
    grant.userRight = g->right;
    grant.verifyMode = room->verifyMode;
    grant.roomUserId = s.userId;
    grant.roomSrvNodeId = m_config.roomServerNodeId;
    grant.token = NewToken();
    grant.description = room->description;
    grant.servers.push_back({AddrLink(), u"Local room server"});
    // Emptied rather than trimmed, see kMaxGrants.
    if (m_grants.size() >= kMaxGrants) m_grants.clear();
    m_grants[grant.token] = std::move(g);
    Log("session " + std::to_string(sid) + ": user " + std::to_string(s.userId) + " may enter room " +
        std::to_string(room->id));
    Send(sid, ConferencePeerWriter::FrontRoomLoginRep(replyId, kOk, grant));
}

void ConferencePeer::OnTransferRoomId(WORD sid, const TiXmlElement& cmd) {
    int number = 0;
    GetInt(&cmd, "LoginRoomId", number);
    const Room* room = m_config.FindRoomByNumber(number);
    // The login is checked first, so a client that has not logged in learns nothing about which
    // numbers exist.
    int result = !m_sessions[sid]->loggedIn ? kAccessDenied : room ? kOk : kNoSuchRoomNumber;
    Send(sid, ConferencePeerWriter::TransferRoomIDRep(result, room ? room->id : 0));
}

// User login and room login in one request. A failure of either is reported in a 30015 reply, and
// no separate 30001-style answer is sent for the user part.
void ConferencePeer::OnFrontRoomLogin2(WORD sid, const TiXmlElement& cmd) {
    Session& s = *m_sessions[sid];
    int result = kOk;
    if (!LogInUser(s, cmd, result)) {
        Log("session " + std::to_string(sid) + ": user login refused (" + std::to_string(result) + ")");
        Send(sid, ConferencePeerWriter::FrontRoomLoginRep(30015, result, RoomGrant()));
        return;
    }
    int number = 0;
    GetInt(&cmd, "LoginRoomId", number);
    OnFrontRoomLogin(sid, 30015, m_config.FindRoomByNumber(number));
}

// ---- Room server ---------------------------------------------------------

ConferencePeer::RoomState* ConferencePeer::RoomOf(const Session& s) {
    // 0 means in no room. A room id that is no longer in m_rooms gives null as well.
    if (!s.roomId) return nullptr;
    auto it = m_rooms.find(s.roomId);
    return it == m_rooms.end() ? nullptr : it->second.get();
}

// The pointer leads into the room's member map and is invalid once Leave has removed that user.
ConferencePeer::Member* ConferencePeer::MemberOf(const Session& s) {
    RoomState* room = RoomOf(s);
    if (!room) return nullptr;
    auto it = room->members.find(s.roomUserId);
    return it == room->members.end() ? nullptr : &it->second;
}

bool ConferencePeer::IsHost(const Session& s) {
    const Member* m = MemberOf(s);
    return m && m->info.Right == kHostRight;
}

// Returns 0 when nobody holds the data right. The right is not stored separately; it is the member
// whose DataState is kPresenterData.
DWORD ConferencePeer::DataHolder(const RoomState& room) {
    for (const auto& entry : room.members)
        if (entry.second.info.DataState == kPresenterData) return entry.first;
    return 0;
}

// Changes the state and tells the whole room, the user concerned included, since 0 as the excluded
// user leaves nobody out. A user who is not in the room is ignored.
void ConferencePeer::TellDataState(RoomState& room, DWORD userId, BYTE state) {
    auto m = room.members.find(userId);
    if (m == room.members.end()) return;
    m->second.info.DataState = state;
    FanOut(room, ConferencePeerWriter::UserDataState(userId, state), 0);
    Log("user " + std::to_string(userId) + " data state " + std::to_string(state) + " in room " +
        std::to_string(room.room->id));
}

// Does nothing while someone holds the right. Otherwise it goes to the host with the lowest user
// id other than skip: with hosts 5 and 9 and skip 5, user 9 gets it. With no such host it stays
// free.
void ConferencePeer::ReturnDataRight(RoomState& room, DWORD skip) {
    if (DataHolder(room)) return;
    for (const auto& entry : room.members)
        if (entry.first != skip && entry.second.info.Right == kHostRight)
            return TellDataState(room, entry.first, kPresenterData);
}

// Checks in turn the room, the token, the password and the lock, and the first failure decides the
// result code. The session may be a new connection with no front login of its own.
void ConferencePeer::OnRoomLogin(WORD sid, const TiXmlElement& cmd) {
    int roomId = -1;
    int userId = -1;
    int terminalType = 1;
    GetInt(&cmd, "RoomID", roomId);
    GetInt(&cmd, "UserID", userId);
    GetInt(&cmd, "TerminalType", terminalType);
    const char* token = GetText(&cmd, "Token");
    const char* password = GetText(&cmd, "RoomPassword");

    auto refuse = [&](int result) {
        Log("session " + std::to_string(sid) + ": room login refused (" + std::to_string(result) + ")");
        Send(sid, ConferencePeerWriter::LoginRep(result, RoomInfo(), RoomConfig(), RoomUserInfo(), 0, 0));
    };
    auto roomIt = m_rooms.find(static_cast<DWORD>(roomId));
    if (roomIt == m_rooms.end()) return refuse(kInvalidRoom);
    RoomState& room = *roomIt->second;
    auto grantIt = token ? m_grants.find(token) : m_grants.end();
    // A token is good for the room and the user it was issued for; a mismatch in either is
    // answered like an unknown token.
    if (grantIt == m_grants.end() || grantIt->second->roomId != static_cast<DWORD>(roomId) ||
        grantIt->second->userId != static_cast<DWORD>(userId))
        return refuse(kAccessDenied);
    const Grant& grant = *grantIt->second;
    // In verify modes 2 and 3 the room number in decimal serves as the password, so a room
    // numbered 8001 expects "8001". If the expected text is empty, no password is checked.
    const std::string expected = (room.room->verifyMode == 2 || room.room->verifyMode == 3)
                                     ? std::to_string(room.room->number)
                                     : room.room->password;
    if (!expected.empty() && !SameSecret(password ? password : "", expected)) return refuse(kWrongRoomPassword);

    // A new login of this session ends whatever it did before.
    EndKnock(sid);
    // Hosts walk through the lock. Others wait if a host is inside to answer and are turned away
    // if not.
    if (room.info.Lock && grant.right != kHostRight) {
        bool hostIn = false;
        for (const auto& entry : room.members) hostIn = hostIn || entry.second.info.Right == kHostRight;
        // Nobody could open the door.
        if (!hostIn) return refuse(kRoomLocked);
        return KnockAt(sid, room, grant, terminalType);
    }
    EnterRoom(sid, room, grant, terminalType);
}

// Reached from a direct room login and from an admitted knock. It can still refuse with kRoomFull,
// even after a host has said yes.
void ConferencePeer::EnterRoom(WORD sid, RoomState& room, const Grant& grant, int terminalType) {
    // A new login of this session, or of this user elsewhere, replaces the old.
    if (m_sessions[sid]->roomId) Leave(sid, true);
    auto old = room.members.find(grant.userId);
    if (old != room.members.end()) {
        // Copied first, because Leave erases the entry that old refers to.
        const WORD oldSession = old->second.session;
        Leave(oldSession, true);
        CloseLater(oldSession, "the user entered again on another session");
    }
    // Counted after the user's old entry is gone, so someone may re-enter a full room: with a
    // limit of 2 and users A and B inside, A coming back finds a count of 1.
    if (room.members.size() >= static_cast<size_t>(room.room->maxUsers)) {
        Log("session " + std::to_string(sid) + ": room login refused (" + std::to_string(kRoomFull) + ")");
        Send(sid, ConferencePeerWriter::LoginRep(kRoomFull, RoomInfo(), RoomConfig(), RoomUserInfo(), 0, 0));
        return;
    }

    Member m;
    m.session = sid;
    RoomUserInfo& u = m.info;
    u.UserID = grant.userId;
    // The counter belongs to the room and is not set back when people leave: the first entry gets
    // 100001, the next 100002.
    u.AccessID = 100000 + ++room.lastAccessId;
    u.Right = grant.right;
    u.UserType = grant.userType;
    u.TerminalType = terminalType;
    u.EnableChat = 1;
    u.Name = Wide(grant.name);
    u.DisplayName = Wide(grant.displayName);
    u.EMail = Wide(grant.email);

    Session& s = *m_sessions[sid];
    s.roomId = room.room->id;
    s.roomUserId = grant.userId;
    // This server stands in for the room's media server too: the address is
    // what a media component logs in to.
    RoomSrvInfo servers;
    // Without a media address in the options, clients are sent back to this server's own port.
    servers.AVAppID = m_config.roomAppId;
    servers.AVAddr = m_options.mediaAddr.empty() ? AddrLink() : m_options.mediaAddr;
    // The screen host and viewer stand-ins log in to the same media server.
    servers.VNCAppID = servers.AVAppID;
    servers.VNCAddr = servers.AVAddr;
    // The room's whiteboard, with this user's check code.
    if (!m_options.whiteboardAddr.empty()) {
        servers.WBAppID = m_config.whiteboard.appId;
        servers.WBCheckCode = static_cast<int>(m_config.WhiteboardCheckCode(room.room->id, grant.userId));
        servers.WBGuid = m_config.WhiteboardGuid(room.room->id);
        servers.WBAddr = m_options.whiteboardAddr;
    }
    if (!m_options.filesAddr.empty()) {
        servers.FileAppID = m_options.filesAppId;
        servers.FileAddr = m_options.filesAddr;
    }
    // The login reply goes out before anything else, so the newcomer's first message about the
    // room is the one that admits him.
    Send(sid, ConferencePeerWriter::LoginRep(kOk, room.info, DefaultRoomConfig(), u, room.startTime, Now(), &servers));
    // Sent before the new member is inserted: the others hear of the entry, the newcomer does not
    // get a notice about himself.
    FanOut(room, ConferencePeerWriter::UsersEntered({u}), 0);
    room.members[grant.userId] = std::move(m);
    Log("session " + std::to_string(sid) + ": user " + std::to_string(grant.userId) + " entered room " +
        std::to_string(room.room->id));
}

void ConferencePeer::KnockAt(WORD sid, RoomState& room, const Grant& grant, int terminalType) {
    // The same user knocking again from another session: the newer one waits.
    auto old = room.knocks.find(grant.userId);
    if (old != room.knocks.end()) {
        auto oldSession = m_sessions.find(old->second.session);
        // The older session gets no message. Clearing its knockRoomId keeps its later EndKnock
        // from withdrawing the newer knock.
        if (oldSession != m_sessions.end()) oldSession->second->knockRoomId = 0;
        room.knocks.erase(old);
    }
    if (m_sessions[sid]->roomId) Leave(sid, true);
    Knock& k = room.knocks[grant.userId];
    k.session = sid;
    k.grant = std::make_unique<Grant>(grant);
    k.terminalType = terminalType;
    Session& s = *m_sessions[sid];
    s.knockRoomId = room.room->id;
    s.knockUserId = grant.userId;
    Send(sid, ConferencePeerWriter::RoomLockedWaiting());
    // Hosts are told with true when somebody starts waiting and, from EndKnock, with false when
    // the wait is over.
    ToHosts(room, ConferencePeerWriter::KnockUser(grant.userId, KnockName(grant), true));
    Log("session " + std::to_string(sid) + ": user " + std::to_string(grant.userId) + " knocks at room " +
        std::to_string(room.room->id));
}

// Ends a wait for whatever reason: given up, answered, replaced by a new login, or the session
// closed. It does nothing for a session that is not waiting, so callers need not check.
void ConferencePeer::EndKnock(WORD sid) {
    auto it = m_sessions.find(sid);
    if (it == m_sessions.end() || !it->second->knockRoomId) return;
    Session& s = *it->second;
    auto room = m_rooms.find(s.knockRoomId);
    const DWORD userId = s.knockUserId;
    s.knockRoomId = 0;
    s.knockUserId = 0;
    // A breakout room can be closed while someone waits outside it; then there is no list to clean
    // and no host to tell.
    if (room == m_rooms.end()) return;
    auto k = room->second->knocks.find(userId);
    // The entry may by now belong to another session of the same user, and that one keeps waiting.
    if (k == room->second->knocks.end() || k->second.session != sid) return;
    // Taken before the erase, which destroys the grant holding the name.
    const std::string name = KnockName(*k->second.grant);
    room->second->knocks.erase(k);
    ToHosts(*room->second, ConferencePeerWriter::KnockUser(userId, name, false));
}

// Encodes the message once and sends the same frame to each host in the room.
void ConferencePeer::ToHosts(RoomState& room, const TiXmlElement& message) {
    const std::string frame = Encode(message);
    if (frame.empty()) return;
    for (const auto& m : room.members)
        if (m.second.info.Right == kHostRight) SendFrame(m.second.session, frame);
}

// Takes a session out of its room without closing the connection. With announce false the caller
// has told the room in its own way; the data right is then not passed on either, and the caller
// must see to it if needed.
void ConferencePeer::Leave(WORD sid, bool announce) {
    auto it = m_sessions.find(sid);
    if (it == m_sessions.end()) return;
    Session& s = *it->second;
    RoomState* room = RoomOf(s);
    const DWORD userId = s.roomUserId;
    // Cleared even if the room or the member entry turns out to be missing, so the session never
    // keeps pointing at a room it is not in.
    s.roomId = 0;
    s.roomUserId = 0;
    if (!room) return;
    auto m = room->members.find(userId);
    if (m == room->members.end() || m->second.session != sid) return;
    // Read before the erase; afterwards nothing tells whether the leaver held the right.
    const bool held = m->second.info.DataState == kPresenterData;
    // Erased before the notice goes out, so the leaver is not among its receivers.
    room->members.erase(m);
    Log("session " + std::to_string(sid) + ": user " + std::to_string(userId) + " left room " +
        std::to_string(room->room->id));
    if (!announce) return;
    FanOut(*room, ConferencePeerWriter::UserLeave(userId), 0);
    if (held) ReturnDataRight(*room, 0);
}

void ConferencePeer::OnRoomLogout(WORD sid, const TiXmlElement& cmd) {
    Session& s = *m_sessions[sid];
    // For a session still waiting outside, 6505 means it gives up.
    if (s.knockRoomId) return EndKnock(sid);  // gave up waiting
    int userId = 0;
    // UserID may be left out; if given, it must be the session's own user.
    if (!MemberOf(s) || (GetInt(&cmd, "UserID", userId) && static_cast<DWORD>(userId) != s.roomUserId))
        return Refuse(sid, "6505 for a user that is not the session's");
    Leave(sid, true);
}

// The client's sign that it can take room messages. It then gets, in this order, the participants,
// the current layout, the open breakout rooms and, if it is due, the data right.
void ConferencePeer::OnInitComplete(WORD sid) {
    RoomState* room = RoomOf(*m_sessions[sid]);
    if (!room) return Refuse(sid, "6517 outside a room");
    // The participants already present go out once the client says it is
    // ready for room messages: until then a client is still starting up and
    // takes only the replies of its start-up.
    const DWORD self = m_sessions[sid]->roomUserId;
    std::vector<RoomUserInfo> present;
    for (const auto& entry : room->members) {
        if (entry.first == self) continue;
        present.push_back(entry.second.info);
        // A full batch is sent and a new one begun: with 120 others present the client gets
        // messages of 50, 50 and 20 users. An exact multiple leaves nothing over for the send
        // after the loop.
        if (present.size() == kUsersPerMessage) {
            Send(sid, ConferencePeerWriter::UsersEntered(present));
            present.clear();
        }
    }
    if (!present.empty()) Send(sid, ConferencePeerWriter::UsersEntered(present));
    if (room->layout) Send(sid, ConferencePeerWriter::Reissue(*room->layout, 6613));
    std::list<GroupRoomInfo> groups;
    // In a breakout room this finds nothing, since breakout rooms have a main room as parent.
    for (const auto& entry : m_rooms)
        if (entry.second->parentId == room->room->id) groups.push_back(GroupInfo(*entry.second));
    if (!groups.empty()) Send(sid, ConferencePeerWriter::GroupRoomsCreated(groups));
    // A client builds its own record with no data right; a host, once ready
    // in a room where nobody holds it, is given it (another's readiness gives
    // nothing: a right the host gave back stays free).
    const auto me = room->members.find(self);
    if (me != room->members.end() && me->second.info.Right == kHostRight && !DataHolder(*room))
        TellDataState(*room, self, kPresenterData);
}

void ConferencePeer::OnUserAvInfo(WORD sid, const TiXmlElement& cmd) {
    Session& s = *m_sessions[sid];
    Member* m = MemberOf(s);
    int userId = -1;
    // Devices can be announced by their owner only; even a host cannot do it for someone else.
    if (!m || !GetInt(&cmd, "UserID", userId) || static_cast<DWORD>(userId) != s.roomUserId)
        return Refuse(sid, "6508 for a user that is not the session's");
    RoomUserInfo& u = m->info;
    int v = 0;
    if (const TiXmlElement* a = cmd.FirstChildElement("Audio"); a && GetInt(a, "ID", v)) {
        u.Audio.MediaID = static_cast<BYTE>(v);
        // A missing Operation counts as 1.
        u.Audio.Operation = GetInt(a, "Operation", v) ? v : 1;
        const char* name = GetText(a, "Name");
        u.Audio.Name = Wide(name ? name : "");
        u.Audio.HasAudio = 1;
    }
    for (const TiXmlElement* e = cmd.FirstChildElement("Video"); e; e = e->NextSiblingElement("Video")) {
        if (!GetInt(e, "ID", v)) continue;
        VideoChannel c;
        c.MediaID = static_cast<BYTE>(v);
        c.Operation = GetInt(e, "Operation", v) ? v : 1;
        const char* name = GetText(e, "Name");
        c.Name = Wide(name ? name : "");
        VideoChannel old;
        // Announcing a known channel again, for instance under a new name, does not reset the
        // state the room already has for it.
        if (u.VideoChannels.GetChannel(c.MediaID, old)) c.State = old.State;
        u.VideoChannels.AddChannel(c);
    }
    // Passes on the named parts and leaves the sender out. RoomOf cannot be null here, because
    // MemberOf found the member in that room.
    FanOut(*RoomOf(s), ConferencePeerWriter::Reissue(cmd, 6608, {"UserID", "Audio", "Video"}), s.roomUserId);
}

// Handles changes to one user's state, sent by that user or by a host. All refusals come before
// the first write, so a refused command changes nothing.
void ConferencePeer::OnUserState(WORD sid, const TiXmlElement& cmd) {
    Session& s = *m_sessions[sid];
    RoomState* room = RoomOf(s);
    int userId = -1;
    if (!room || !GetInt(&cmd, "UserID", userId)) return Refuse(sid, "6509 outside a room or without a user");
    auto target = room->members.find(static_cast<DWORD>(userId));
    if (target == room->members.end()) return Refuse(sid, "6509 for a user not in the room");
    const bool host = IsHost(s);
    if (target->first != s.roomUserId && !host) return Refuse(sid, "6509 for another user from a non-host");

    RoomUserInfo& u = target->second.info;
    // Kept because the new value overwrites it below, while the decisions on moving or returning
    // the right need both.
    const BYTE oldData = u.DataState;
    // -1 stands for a command that does not mention the data state.
    int data = -1;
    if (GetInt(&cmd, "DataState", data)) {
        if (data < 0 || data > kPresenterData) return Refuse(sid, "6509 with an unknown data state");
        // A participant asks for the data right or gives it back; only a host gives it.
        if (data == kPresenterData && oldData != kPresenterData && !host)
            return Refuse(sid, "6509 taking the data right from a non-host");
    }
    int v = 0;
    const std::string who = "user " + std::to_string(target->first);
    const std::string where = " in room " + std::to_string(room->room->id);
    if (data >= 0) {
        u.DataState = static_cast<BYTE>(data);
        Log(who + " data state " + std::to_string(data) + where);
    }
    if (GetInt(&cmd, "VNCState", v)) u.VNCState = static_cast<BYTE>(v);
    if (GetInt(&cmd, "WBMarkState", v)) u.WBMarkState = static_cast<BYTE>(v);
    if (GetInt(&cmd, "AudioShareID", v)) u.AudioShareID = static_cast<BYTE>(v);
    if (GetInt(&cmd, "VideoShareID", v)) u.VideoShareID = static_cast<BYTE>(v);
    if (GetInt(&cmd, "AudioOutMute", v)) u.AudioOutMute = static_cast<BYTE>(v);
    if (GetInt(&cmd, "EnableChat", v)) u.EnableChat = v;
    if (GetInt(&cmd, "GroupState", v)) u.GroupState = static_cast<BYTE>(v);
    int id = 0;
    if (const TiXmlElement* a = cmd.FirstChildElement("Audio"); a && GetInt(a, "ID", id) && GetInt(a, "State", v)) {
        // The state is stored only for the microphone the user has announced. The notice is passed
        // on in either case.
        if (u.Audio.HasAudio && u.Audio.MediaID == id) {
            u.Audio.State = static_cast<BYTE>(v);
            Log(who + " audio state " + std::to_string(v) + where);
        }
    }
    for (const TiXmlElement* e = cmd.FirstChildElement("Video"); e; e = e->NextSiblingElement("Video")) {
        // SetChannelState decides whether the channel was changed; the log line is written only if
        // it says so.
        if (GetInt(e, "ID", id) && GetInt(e, "State", v) &&
            u.VideoChannels.SetChannelState(static_cast<BYTE>(id), static_cast<BYTE>(v)))
            Log(who + " video " + std::to_string(id) + " state " + std::to_string(v) + where);
    }
    const TiXmlElement* talk = cmd.FirstChildElement("PrivateTalk");
    if (talk && GetInt(talk, "DstUserID", id) && GetInt(talk, "State", v)) {
        u.PrivateTalkPeer = static_cast<DWORD>(id);
        u.PrivateTalkState = static_cast<BYTE>(v);
    }
    if (const TiXmlElement* info = cmd.FirstChildElement("Info")) {
        if (GetInt(info, "Sex", v)) u.Sex = static_cast<BYTE>(v);
        if (const char* t = GetText(info, "DisplayName")) u.DisplayName = Wide(t);
        if (const char* t = GetText(info, "Tel")) u.Tel = Wide(t);
        if (const char* t = GetText(info, "Mobile")) u.Mobile = Wide(t);
        if (const char* t = GetText(info, "EMail")) u.EMail = Wide(t);
    }

    TiXmlElement notice = ConferencePeerWriter::Reissue(
        cmd, 6609,
        {"UserID", "Audio", "Video", "DataState", "VNCState", "WBMarkState", "PrivateTalk", "AudioShareID",
         "VideoShareID", "AudioOutMute", "EnableChat", "GroupState", "Info"});
    // The server names who changed a private talk.
    if (TiXmlElement* t = notice.FirstChildElement("PrivateTalk")) {
        // Taken from the session, not from what the client wrote.
        XmlAddValueInt(t, "OptUserID", static_cast<int>(s.roomUserId));
    }
    // The data right moves: its old holder loses it first.
    if (data == kPresenterData && oldData != kPresenterData) {
        // The new holder has his state already, so he is left out of this search. Each former
        // holder is set to 0 and the room told before the notice about the new holder is sent.
        std::vector<DWORD> old;
        for (const auto& entry : room->members)
            if (entry.first != target->first && entry.second.info.DataState == kPresenterData)
                old.push_back(entry.first);
        for (DWORD id : old) TellDataState(*room, id, 0);
    }
    // Everyone hears of the change. Its sender hears of its own microphone,
    // camera and data state too, which a client shows as the room has them;
    // not of its own screen-host state, which it keeps itself: a late echo of
    // a pause would stop the host the user has just resumed.
    const DWORD targetId = target->first;
    // Says whether the sender of a change to his own state should get the notice back.
    const bool echo = data >= 0 || cmd.FirstChildElement("Audio") || cmd.FirstChildElement("Video");
    // User 7 sending just a VNCState is left out; with an Audio element in the same command he
    // hears it as well. If host 3 changes user 7, the whole room hears it, both of them included.
    FanOut(*room, notice, targetId == s.roomUserId && !echo ? s.roomUserId : 0);
    // The user who gave the right up is skipped, so a host who lets go of it does not get it
    // straight back. Another host gets it if there is one; otherwise it stays free.
    if (data >= 0 && data != kPresenterData && oldData == kPresenterData) ReturnDataRight(*room, targetId);
}

// Changes the switches that the command names and leaves the others alone. Clearing Lock does not
// let in those already waiting: a knock still needs an answer or a new login.
void ConferencePeer::OnRoomState(WORD sid, const TiXmlElement& cmd) {
    Session& s = *m_sessions[sid];
    RoomState* room = RoomOf(s);
    if (!room || !IsHost(s)) return Refuse(sid, "6510 from a non-host");
    RoomInfo& r = room->info;
    int v = 0;
    if (GetInt(&cmd, "Mode", v)) r.Mode = static_cast<BYTE>(v);
    if (GetInt(&cmd, "Lock", v)) r.Lock = static_cast<BYTE>(v);
    if (GetInt(&cmd, "EnableRecord", v)) r.EnableRecord = v;
    if (GetInt(&cmd, "EnableChat", v)) r.EnableChat = v;
    if (GetInt(&cmd, "EnableP2PChat", v)) r.EnableP2PChat = v;
    if (GetInt(&cmd, "EnablePubChat", v)) r.EnablePubChat = v;
    if (GetInt(&cmd, "EnableSendFile", v)) r.EnableSendFile = v;
    // The sending host is left out of the notice, unlike with the broadcast arguments of 6530.
    FanOut(*room,
           ConferencePeerWriter::Reissue(
               cmd, 6610,
               {"Mode", "Lock", "EnableRecord", "EnableChat", "EnableP2PChat", "EnablePubChat", "EnableSendFile"}),
           s.roomUserId);
}

void ConferencePeer::OnChat(WORD sid, const TiXmlElement& cmd) {
    Session& s = *m_sessions[sid];
    RoomState* room = RoomOf(s);
    int dst = 0;
    if (!room || !GetInt(&cmd, "DstUserID", dst) || !GetText(&cmd, "Text"))
        return Refuse(sid, "6512 outside a room or without destination or text");
    const bool host = IsHost(s);
    // Not null: a session whose room is found is also a member of it, as EnterRoom and Leave
    // change both together.
    const Member* me = MemberOf(s);
    // Both the room and the user must have chat on, and then the switch for the kind of message
    // counts. With EnablePubChat 0 and EnableP2PChat 1, a message to 0 is refused and one to user
    // 5 passes. Hosts are not bound by any of these.
    const bool allowed = room->info.EnableChat && me->info.EnableChat &&
                         (dst == 0 ? room->info.EnablePubChat != 0 : room->info.EnableP2PChat != 0);
    if (!host && !allowed) return Refuse(sid, "chat is switched off");
    Log("chat from user " + std::to_string(s.roomUserId) + " to " + std::to_string(dst));
    // The sender's id comes from the session.
    const TiXmlElement chat = ConferencePeerWriter::Chat(cmd, s.roomUserId);
    if (dst == 0) return FanOut(*room, chat, s.roomUserId);
    // To a live user: the live service (not modelled here) takes it; the
    // server's observers have seen it.
    int dstType = 0;
    // Comes before the member lookup, which would refuse an id that is not in the room.
    if (GetInt(&cmd, "DstUserType", dstType) && dstType == 7) return;
    auto target = room->members.find(static_cast<DWORD>(dst));
    if (target == room->members.end()) return Refuse(sid, "chat to a user not in the room");
    Send(target->second.session, chat);
}

void ConferencePeer::OnWndState(WORD sid, const TiXmlElement& cmd) {
    Session& s = *m_sessions[sid];
    RoomState* room = RoomOf(s);
    // The host sets the layout; the presenter announces what it shares.
    const Member* member = MemberOf(s);
    const bool presenter = member && member->info.DataState == 2;
    if (!room || (!IsHost(s) && !presenter)) return Refuse(sid, "6513 from neither the host nor the presenter");
    // Kept for clients that become ready later; OnInitComplete sends it to them as 6613. A new
    // layout replaces the previous one completely.
    room->layout = std::make_unique<TiXmlElement>(ConferencePeerWriter::Reissue(cmd, 6513));
    int active = 0;
    if (GetInt(&cmd, "DataActive", active))
        Log("user " + std::to_string(s.roomUserId) + " shows data " + std::to_string(active) + " in room " +
            std::to_string(room->room->id));
    FanOut(*room, ConferencePeerWriter::Reissue(cmd, 6613), s.roomUserId);
}

// Passes a host's message to the others and stores nothing, so someone who enters later does not
// hear of it.
void ConferencePeer::OnHostNotice(WORD sid, const TiXmlElement& cmd, WORD notifyId) {
    Session& s = *m_sessions[sid];
    RoomState* room = RoomOf(s);
    if (!room || !IsHost(s)) return Refuse(sid, "message " + std::to_string(notifyId - 100) + " from a non-host");
    FanOut(*room, ConferencePeerWriter::Reissue(cmd, notifyId), s.roomUserId);
}

// Only a host changes the room's arguments; the room hears the change (6630).
void ConferencePeer::OnModRoomArgs(WORD sid, const TiXmlElement& cmd) {
    Session& s = *m_sessions[sid];
    RoomState* room = RoomOf(s);
    if (!room || !IsHost(s)) return Refuse(sid, "6530 from a non-host");
    int value = 0;
    // Stored as 0 or 1, whatever non-zero number was sent. A missing argument keeps its value.
    if (GetInt(&cmd, "AutoBrdAudio", value)) room->autoBrdAudio = value != 0 ? 1 : 0;
    if (GetInt(&cmd, "EnableBrdSelfAudio", value)) room->enableBrdSelfAudio = value != 0 ? 1 : 0;
    FanOut(*room, ConferencePeerWriter::Reissue(cmd, 6630, {"AutoBrdAudio", "EnableBrdSelfAudio"}), 0);
}

// Called from other threads, hence the lock. It must not be called from the observe, log or
// replyFilter callbacks while they run on the worker, which already holds m_stateMu. Either output
// pointer may be null.
bool ConferencePeer::RoomArgsOf(DWORD roomId, int* autoBrdAudio, int* enableBrdSelfAudio) {
    std::lock_guard<std::mutex> lk(m_stateMu);
    auto it = m_rooms.find(roomId);
    if (it == m_rooms.end()) return false;
    if (autoBrdAudio) *autoBrdAudio = it->second->autoBrdAudio;
    if (enableBrdSelfAudio) *enableBrdSelfAudio = it->second->enableBrdSelfAudio;
    return true;
}

void ConferencePeer::OnKick(WORD sid, const TiXmlElement& cmd) {
    Session& s = *m_sessions[sid];
    RoomState* room = RoomOf(s);
    int userId = 0;
    if (!room || !IsHost(s) || !GetInt(&cmd, "UserID", userId)) return Refuse(sid, "6506 from a non-host");
    auto target = room->members.find(static_cast<DWORD>(userId));
    // A host cannot kick himself.
    if (target == room->members.end() || target->first == s.roomUserId)
        return Refuse(sid, "6506 for a user not in the room");
    // Sent while the target is still a member, so the kicked user is told too.
    FanOut(*room, ConferencePeerWriter::UserKicked(s.roomUserId, target->first), 0);
    // Only a right the kicked user held goes back to a host: a right a host
    // gave back stays free.
    const bool held = target->second.info.DataState == kPresenterData;
    // No leave notice, since the kick has been announced. The connection stays open and can log in
    // to a room again.
    Leave(target->second.session, false);
    if (held) ReturnDataRight(*room, 0);
}

// Only a host answers a knock. An answer for someone no longer waiting (gone,
// or answered by another host) changes nothing.
void ConferencePeer::OnAllowKnock(WORD sid, const TiXmlElement& cmd) {
    Session& s = *m_sessions[sid];
    RoomState* room = RoomOf(s);
    int userId = 0;
    int allow = 0;
    if (!room || !IsHost(s) || !GetInt(&cmd, "UserID", userId) || !GetInt(&cmd, "Allow", allow))
        return Refuse(sid, "6504 from a non-host");
    auto k = room->knocks.find(static_cast<DWORD>(userId));
    if (k == room->knocks.end()) {
        Log("session " + std::to_string(sid) + ": answer for user " + std::to_string(userId) + ", who is not waiting");
        return;
    }
    // Copied out, because EndKnock erases the entry k refers to.
    const WORD knocker = k->second.session;
    const Grant grant = *k->second.grant;
    const int terminalType = k->second.terminalType;
    // Also tells the hosts that this user no longer waits, so the other hosts can drop the
    // question.
    EndKnock(knocker);
    Log("session " + std::to_string(sid) + ": knock of user " + std::to_string(userId) +
        (allow ? " admitted" : " refused"));
    // The lock is not looked at again: admission applies to this one user while the room stays
    // locked.
    if (allow)
        EnterRoom(knocker, *room, grant, terminalType);
    else
        Send(knocker, ConferencePeerWriter::LoginRep(kKnockRefused, RoomInfo(), RoomConfig(), RoomUserInfo(), 0, 0));
}

// Sends everybody out but keeps the room itself, which can be entered again afterwards. The host
// who closes it leaves too and gets no notice of it.
void ConferencePeer::OnCloseRoom(WORD sid, const TiXmlElement& cmd) {
    Session& s = *m_sessions[sid];
    RoomState* room = RoomOf(s);
    if (!room || !IsHost(s)) return Refuse(sid, "6507 from a non-host");
    int reason = 0;
    GetInt(&cmd, "Reason", reason);
    FanOut(*room, ConferencePeerWriter::CloseRoom(reason), s.roomUserId);
    // Collected first, because Leave erases from the member map that is being walked.
    std::vector<WORD> sessions;
    for (const auto& entry : room->members) sessions.push_back(entry.second.session);
    for (WORD member : sessions) Leave(member, false);
    room->layout.reset();
    Log("room " + std::to_string(room->room->id) + " closed by user " + std::to_string(s.userId));
}

void ConferencePeer::OnRelay(WORD sid, const TiXmlElement& cmd) {
    Session& s = *m_sessions[sid];
    RoomState* room = RoomOf(s);
    if (!room) return Refuse(sid, "6700 outside a room");
    const TiXmlElement* msg = cmd.FirstChildElement("msg");
    int sub = 0;
    if (!msg || msg->QueryIntAttribute("id", &sub) != TIXML_SUCCESS || !IsRelayedNumber(sub))
        return Refuse(sid, "6700 without a known sub-number");
    std::vector<WORD> targets;
    // With a list, unknown users and the sender himself are passed over in silence, so one stale
    // id does not stop the delivery to the rest.
    if (const TiXmlElement* list = cmd.FirstChildElement("DstUserList")) {
        for (const TiXmlElement* e = list->FirstChildElement("UserID"); e; e = e->NextSiblingElement("UserID")) {
            int id = 0;
            if (e->QueryIntAttribute("val", &id) != TIXML_SUCCESS) continue;
            auto m = room->members.find(static_cast<DWORD>(id));
            if (m != room->members.end() && m->first != s.roomUserId) targets.push_back(m->second.session);
        }
    } else {
        int dst = 0;
        if (!GetInt(&cmd, "DstUserID", dst)) return Refuse(sid, "6700 without a destination");
        // 0 addresses everyone but the sender. A single destination is stricter than a list: if
        // that user is not in the room, the command is refused.
        if (dst == 0) {
            for (const auto& m : room->members)
                if (m.first != s.roomUserId) targets.push_back(m.second.session);
        } else {
            auto m = room->members.find(static_cast<DWORD>(dst));
            if (m == room->members.end()) return Refuse(sid, "6700 to a user not in the room");
            targets.push_back(m->second.session);
        }
    }
    // Built and encoded once for all receivers; the sender's id comes from the session.
    const std::string frame = Encode(ConferencePeerWriter::Relay(cmd, s.roomUserId));
    if (frame.empty()) return;
    for (WORD t : targets) SendFrame(t, frame);
}

// ---- Breakout rooms ------------------------------------------------------

ConferencePeer::RoomState& ConferencePeer::OpenGroupRoom(RoomState& parent, const std::string& theme, DWORD creator,
                                                         int maxUsers, BYTE enableJoin, BYTE enableLeave) {
    while (m_rooms.count(m_nextGroupId)) ++m_nextGroupId;
    // Counting goes on from the last id given and skips ids in use, so the id of a room just
    // closed is not taken up again by the next one.
    const DWORD id = m_nextGroupId++;
    auto g = std::make_unique<RoomState>();
    // Breakout rooms have no entry in m_config; this record takes its place and lives as long as
    // the room state that points to it.
    g->own = std::make_unique<Room>();
    g->own->id = id;
    g->own->name = theme;
    g->own->maxUsers = maxUsers;
    g->room = g->own.get();
    g->info = parent.info;  // the main room's switches
    g->info.RoomID = id;
    g->info.Name = Wide(theme);
    g->info.MaxUserCount = maxUsers;
    // A breakout room starts unlocked even if the main room is locked.
    g->info.Lock = 0;
    g->startTime = Now();
    g->parentId = parent.room->id;
    g->creator = creator;
    g->enableJoin = enableJoin;
    g->enableLeave = enableLeave;
    // Stays valid after the move, which hands over the pointer but leaves the object where it is.
    RoomState& ref = *g;
    m_rooms[id] = std::move(g);
    Log("breakout room " + std::to_string(id) + " of room " + std::to_string(parent.room->id) + " opened");
    return ref;
}

// The public description sent in room lists. OnEnterGroupRoom adds the token and address for a
// single user.
GroupRoomInfo ConferencePeer::GroupInfo(const RoomState& group) {
    GroupRoomInfo info;
    info.RoomID = group.room->id;
    info.Theme = group.info.Name;
    info.Creator = group.creator;
    info.MaxUserCount = group.room->maxUsers;
    info.EnableJoin = group.enableJoin;
    info.EnableLeave = group.enableLeave;
    return info;
}

ConferencePeer::RoomState* ConferencePeer::MainRoomOf(const Session& s, Member** member) {
    RoomState* room = RoomOf(s);
    // From inside a breakout room the command concerns its main room.
    if (room && room->parentId) {
        auto it = m_rooms.find(room->parentId);
        room = it == m_rooms.end() ? nullptr : it->second.get();
    }
    if (!room) return nullptr;
    // Found by user id, not by session: a user may be in main room 10 on session 3 and in a
    // breakout room on session 4. A command from session 4 then yields his entry in room 10, with
    // session 3 and the right he has there.
    auto m = room->members.find(s.roomUserId);
    if (m == room->members.end()) return nullptr;  // out of the main room: no say in it
    *member = &m->second;
    return room;
}

// Gives null for an unknown id and also for a breakout room of a different main room, so a host
// cannot reach beyond his own.
ConferencePeer::RoomState* ConferencePeer::GroupRoomOf(const RoomState& main, DWORD groupId) {
    auto it = m_rooms.find(groupId);
    if (it == m_rooms.end() || it->second->parentId != main.room->id) return nullptr;
    return it->second.get();
}

void ConferencePeer::OnCreateGroupRooms(WORD sid, const TiXmlElement& cmd) {
    Member* me = nullptr;
    RoomState* main = MainRoomOf(*m_sessions[sid], &me);
    if (!main || me->info.Right != kHostRight) return Refuse(sid, "6523 from a non-host");
    struct Wanted {
        std::string theme;
        int maxUsers;
        BYTE join;
        BYTE leave;
    };
    // All entries are read and checked before the first room is opened, so one bad theme refuses
    // the whole command and leaves nothing half done.
    std::vector<Wanted> wanted;
    for (const TiXmlElement* e = cmd.FirstChildElement("RoomInfo"); e; e = e->NextSiblingElement("RoomInfo")) {
        const char* theme = GetText(e, "Theme");
        if (!theme || !*theme || Wide(theme).size() > kMaxThemeChars) return Refuse(sid, "6523 with a bad theme");
        int maxUsers = main->room->maxUsers;
        int v = 0;
        // The request can only lower the limit: in a main room for 20, asking for 5 gives 5, while
        // 0 or 30 gives 20.
        if (GetInt(e, "MaxUserCount", v) && v >= 1 && v < maxUsers) maxUsers = v;
        // Only an explicit 0 switches it off; a missing value means allowed.
        const BYTE join = GetInt(e, "EnableJoin", v) && v == 0 ? 0 : 1;
        const BYTE leave = GetInt(e, "EnableLeave", v) && v == 0 ? 0 : 1;
        wanted.push_back({theme, maxUsers, join, leave});
    }
    size_t open = 0;
    // The limit covers rooms already open plus those asked for, and is tested for the whole batch.
    for (const auto& entry : m_rooms) open += entry.second->parentId == main->room->id ? 1 : 0;
    if (wanted.empty() || open + wanted.size() > static_cast<size_t>(ConferencePeerConfig::kMaxGroupRooms))
        return Refuse(sid, "6523 without rooms or beyond the limit");
    std::list<GroupRoomInfo> created;
    for (const Wanted& w : wanted)
        created.push_back(GroupInfo(OpenGroupRoom(*main, w.theme, me->info.UserID, w.maxUsers, w.join, w.leave)));
    FanOut(*main, ConferencePeerWriter::GroupRoomsCreated(created), 0);
}

// Does not move anybody: each target gets a grant and a token, and the client then logs in to the
// breakout room with 6501 like to any other room.
void ConferencePeer::OnEnterGroupRoom(WORD sid, const TiXmlElement& cmd) {
    Member* me = nullptr;
    RoomState* main = MainRoomOf(*m_sessions[sid], &me);
    int groupId = -1;
    if (!main || !GetInt(&cmd, "RoomID", groupId)) return Refuse(sid, "6524 outside a room or without a room");
    RoomState* group = GroupRoomOf(*main, static_cast<DWORD>(groupId));
    if (!group) return Refuse(sid, "6524 for a room that is no breakout room of the sender's");
    const bool host = me->info.Right == kHostRight;
    // A set, so a user named twice gets one token.
    std::set<DWORD> targets;
    for (const TiXmlElement* e = cmd.FirstChildElement("User"); e; e = e->NextSiblingElement("User")) {
        int id = 0;
        if (GetInt(e, "ID", id)) targets.insert(static_cast<DWORD>(id));
    }
    // No user named means the sender himself.
    if (targets.empty()) targets.insert(me->info.UserID);
    // Every target is checked before any grant is made. A non-host may ask just for himself, and
    // only where joining is enabled.
    for (DWORD t : targets) {
        if (!main->members.count(t)) return Refuse(sid, "6524 for a user not in the room");
        if (!host && (t != me->info.UserID || !group->enableJoin))
            return Refuse(sid, "6524 that only the host may ask for");
    }
    for (DWORD t : targets) {
        const Member& m = main->members[t];
        auto g = std::make_unique<Grant>();
        g->userId = t;
        g->roomId = group->room->id;
        g->name = Utf8(m.info.Name);
        g->displayName = Utf8(m.info.DisplayName);
        g->email = Utf8(m.info.EMail);
        g->userType = static_cast<BYTE>(m.info.UserType);
        // Taken from the main room entry, so a breakout room needs no host list.
        g->right = m.info.Right;  // the host keeps the room control inside
        GroupRoomInfo info = GroupInfo(*group);
        info.RoomSrvNodeID = m_config.roomServerNodeId;
        info.Token = NewToken();
        info.SrvAddr = AddrLink();
        if (m_grants.size() >= kMaxGrants) m_grants.clear();
        m_grants[info.Token] = std::move(g);
        // Goes to the session the target has in the main room.
        Send(m.session, ConferencePeerWriter::EnterGroupRoom(me->info.UserID, info, m.info.Right));
        Log("user " + std::to_string(t) + " may enter breakout room " + std::to_string(groupId));
    }
}

void ConferencePeer::OnCloseGroupRooms(WORD sid, const TiXmlElement& cmd) {
    Member* me = nullptr;
    RoomState* main = MainRoomOf(*m_sessions[sid], &me);
    if (!main || me->info.Right != kHostRight) return Refuse(sid, "6525 from a non-host");
    std::list<DWORD> ids;
    // A single wrong id refuses the command before any room is closed.
    for (const TiXmlElement* e = cmd.FirstChildElement("RoomID"); e; e = e->NextSiblingElement("RoomID")) {
        int id = 0;
        if (e->QueryIntAttribute("val", &id) != TIXML_SUCCESS || !GroupRoomOf(*main, static_cast<DWORD>(id)))
            return Refuse(sid, "6525 for a room that is no breakout room of the sender's");
        ids.push_back(static_cast<DWORD>(id));
    }
    if (ids.empty()) return Refuse(sid, "6525 without rooms");
    // Sorting puts equal ids side by side for unique(). An id left in twice would find no room on
    // its second turn below, where group is used without a check.
    ids.sort();
    ids.unique();
    const DWORD host = me->info.UserID;
    for (DWORD id : ids) {
        RoomState* group = GroupRoomOf(*main, id);
        // Sessions are noted first and taken out after the loop, since Leave changes the map.
        // Those inside who are also in the main room are told there to return.
        std::vector<WORD> inside;
        for (const auto& m : group->members) {
            inside.push_back(m.second.session);
            auto back = main->members.find(m.first);
            if (back != main->members.end()) Send(back->second.session, ConferencePeerWriter::EnterMainRoom(host));
        }
        for (WORD member : inside) Leave(member, false);
        // Tokens for this room that were handed out but not yet used go with it.
        for (auto g = m_grants.begin(); g != m_grants.end();)
            g = g->second->roomId == id ? m_grants.erase(g) : std::next(g);
        // Comes last: the sessions must have left first, as Leave looks the room up by its id.
        m_rooms.erase(id);
    }
    FanOut(*main, ConferencePeerWriter::GroupRoomsClosed(ids), 0);
}

// Asks clients to return and changes no membership itself; the session in the breakout room leaves
// by its own logout or by closing.
void ConferencePeer::OnEnterMainRoom(WORD sid, const TiXmlElement& cmd) {
    Member* me = nullptr;
    RoomState* main = MainRoomOf(*m_sessions[sid], &me);
    if (!main) return Refuse(sid, "6526 outside a room");
    const bool host = me->info.Right == kHostRight;
    std::set<DWORD> targets;
    for (const TiXmlElement* e = cmd.FirstChildElement("UserID"); e; e = e->NextSiblingElement("UserID")) {
        int id = 0;
        if (e->QueryIntAttribute("val", &id) == TIXML_SUCCESS) targets.insert(static_cast<DWORD>(id));
    }
    if (targets.empty()) targets.insert(me->info.UserID);
    for (DWORD t : targets) {
        if (!main->members.count(t)) return Refuse(sid, "6526 for a user not in the room");
        // A host may call anyone back, also out of a room with enableLeave 0.
        if (host) continue;
        if (t != me->info.UserID) return Refuse(sid, "6526 for another user from a non-host");
        // For a non-host, any breakout room he is in at the moment must allow leaving.
        for (const auto& entry : m_rooms)
            if (entry.second->parentId == main->room->id && entry.second->members.count(t) &&
                !entry.second->enableLeave)
                return Refuse(sid, "6526 from a breakout room that may not be left");
    }
    for (DWORD t : targets) Send(main->members[t].session, ConferencePeerWriter::EnterMainRoom(me->info.UserID));
}

// ---- Sending -------------------------------------------------------------

std::string ConferencePeer::Encode(const TiXmlElement& message) {
    // Returns a copy of the frame, or an empty string if there is nothing to send; callers test
    // for that and skip the send.
    char* frame = nullptr;
    int length = 0;
    if (!m_framer.Encode(message, &frame, &length) || !frame || length <= 0) {
        Log("a message too long for one frame was not sent");
        return std::string();
    }
    return std::string(frame, static_cast<size_t>(length));
}

void ConferencePeer::Send(WORD sid, const TiXmlElement& message) {
    // The filter works on a copy and may change it; returning false closes the session instead of
    // sending. It sees only what passes through here: FanOut, ToHosts and OnRelay hand their
    // frames straight to SendFrame.
    if (m_options.replyFilter) {
        TiXmlElement reply(message);
        if (!m_options.replyFilter(reply)) return CloseLater(sid, "the reply filter closes it");
        const std::string frame = Encode(reply);
        if (!frame.empty()) SendFrame(sid, frame);
        return;
    }
    const std::string frame = Encode(message);
    if (!frame.empty()) SendFrame(sid, frame);
}

// Sends one message to the members of a room, leaving out exceptUser; callers pass 0 to reach
// everybody.
void ConferencePeer::FanOut(RoomState& room, const TiXmlElement& message, DWORD exceptUser) {
    // Saves the encoding when nobody would receive it, as for a user alone in the room who is
    // himself excluded.
    if (room.members.empty() || (room.members.size() == 1 && room.members.count(exceptUser))) return;
    const std::string frame = Encode(message);
    if (frame.empty()) return;
    for (const auto& m : room.members)
        if (m.first != exceptUser) SendFrame(m.second.session, frame);
}

void ConferencePeer::SendFrame(WORD sid, const std::string& frame) {
    auto it = m_sessions.find(sid);
    // Frames for a session already marked for closing are dropped, also those that its own leaving
    // causes.
    if (it == m_sessions.end() || m_toClose.count(sid)) return;
    std::deque<std::string>& out = it->second->out;
    // A frame is sent directly only if none is waiting. Otherwise it joins the queue, or it would
    // overtake earlier ones.
    if (out.empty()) {
        const HRESULT hr =
            m_sm->SendData(sid, reinterpret_cast<const BYTE*>(frame.data()), static_cast<DWORD>(frame.size()));
        if (hr == S_OK) {
            ++m_framesSent;
            return;
        }
        if (hr != E_PENDING) return;  // the session is going; its close event follows
    }
    // A client that does not read must not make the queue grow without end: at the limit the
    // session is closed rather than a frame left out.
    if (out.size() >= m_options.maxQueuedFrames) return CloseLater(sid, "the session falls behind");
    out.push_back(frame);
}

// Resumes where sending stopped. On E_PENDING the frame stays at the front of the queue and is
// tried again at the next writable event.
void ConferencePeer::Flush(WORD sid) {
    auto it = m_sessions.find(sid);
    if (it == m_sessions.end()) return;
    std::deque<std::string>& out = it->second->out;
    while (!out.empty()) {
        const std::string& f = out.front();
        if (m_sm->SendData(sid, reinterpret_cast<const BYTE*>(f.data()), static_cast<DWORD>(f.size())) == E_PENDING)
            return;
        ++m_framesSent;
        out.pop_front();
    }
}

// Only marks the session. Senders call this while walking a member map, so neither the session nor
// its membership may be removed here.
void ConferencePeer::CloseLater(WORD sid, const std::string& why) {
    if (!why.empty()) Log("session " + std::to_string(sid) + ": closing: " + why);
    m_toClose.insert(sid);
}

void ConferencePeer::CloseWaiting() {
    // The first entry is read afresh each time round, because the set may change while a session
    // leaves: a frame to another member can find that one's queue full and mark it too.
    while (!m_toClose.empty()) {
        const WORD sid = *m_toClose.begin();
        EndKnock(sid);
        Leave(sid, true);  // may add nothing: a leave only sends
        // Removed only after the leave, so that frames sent meanwhile do not go to this session.
        m_toClose.erase(sid);
        m_sm->CloseSession(sid);
        m_sessions.erase(sid);
    }
}

// Runs Cut on the worker and waits up to 10 seconds for the answer. It must not be called on the
// worker itself, which would be waiting for its own task. Returns false if the server is not
// running or no session of this user was found.
bool ConferencePeer::CutLink(DWORD userId, bool takeBack) {
    // Shared with the task, because the caller may give up waiting while the task still has to run
    // and set the value.
    auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> result = done->get_future();
    {
        std::lock_guard<std::mutex> lk(m_notifyMu);
        if (m_stop || !m_thread.joinable()) return false;
        m_tasks.push_back([this, done, userId, takeBack] { done->set_value(Cut(userId, takeBack)); });
    }
    m_notifyCv.notify_all();
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return false;
    try {
        return result.get();
    } catch (const std::future_error&) {  // stopped before the worker came to it
        return false;
    }
}

// Returns true once the chat has been handed over for sending, also for a message to everybody in
// an empty room. It is false for an unknown room or a receiver who is not in it.
bool ConferencePeer::SendLiveUserChat(DWORD roomId, DWORD virtualUserId, DWORD liveUserId,
                                      const std::string& liveUserName, DWORD dstUserId, const std::string& text) {
    auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> result = done->get_future();
    {
        std::lock_guard<std::mutex> lk(m_notifyMu);
        if (m_stop || !m_thread.joinable()) return false;
        // Captures by value: the text and name must outlive a caller that has stopped waiting.
        m_tasks.push_back([=] {
            auto it = m_rooms.find(roomId);
            if (it == m_rooms.end()) return done->set_value(false);
            const TiXmlElement chat =
                ConferencePeerWriter::LiveUserChat(virtualUserId, liveUserId, liveUserName, dstUserId, text);
            if (dstUserId == 0) {
                FanOut(*it->second, chat, 0);
                return done->set_value(true);
            }
            auto member = it->second->members.find(dstUserId);
            if (member == it->second->members.end()) return done->set_value(false);
            Send(member->second.session, chat);
            done->set_value(true);
        });
    }
    m_notifyCv.notify_all();
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return false;
    try {
        return result.get();
    } catch (const std::future_error&) {
        return false;
    }
}

// Asks the worker again and again until nothing is held for the user, then cuts in the same task.
// The limit of ms covers all rounds together. A user with no session gives 0 on the first round
// and so false without waiting.
bool ConferencePeer::CutLinkForGoodWhenSent(DWORD userId, DWORD ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // 1 cut, 0 nothing to cut, -1 data still queued: look again.
        auto done = std::make_shared<std::promise<int>>();
        std::future<int> result = done->get_future();
        {
            std::lock_guard<std::mutex> lk(m_notifyMu);
            if (m_stop || !m_thread.joinable()) return false;
            m_tasks.push_back([this, done, userId] {
                // Held data: not yet sent, or sent and not yet acknowledged
                // (a cut link hands the latter back for sending again).
                LONG held = 0;
                // Adds up what is held for all sessions of the user, so one with data left delays
                // the cut of the others.
                for (const auto& [sid, s] : m_sessions) {
                    if (s->roomUserId != userId) continue;
                    m_manager->InspectSessionForTest(sid, [&](CWSession& session) { held += session.BufferedBytes(); });
                }
                // On the worker nothing new is queued between the look and the cut.
                done->set_value(held > 0 ? -1 : Cut(userId, false) ? 1 : 0);
            });
        }
        m_notifyCv.notify_all();
        if (result.wait_until(end) != std::future_status::ready) return false;
        int outcome = 0;
        try {
            outcome = result.get();
        } catch (const std::future_error&) {  // stopped before the worker came to it
            return false;
        }
        if (outcome >= 0) return outcome == 1;
        if (std::chrono::steady_clock::now() >= end) return false;
        // A short pause outside the locks lets the worker handle the events that drain the data.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The worker, under m_stateMu: events of the cut sessions that it has taken
// already are handled before, none after.
bool ConferencePeer::Cut(DWORD userId, bool takeBack) {
    // Sessions outside a room have roomUserId 0, so 0 would match all of them.
    if (!m_sm || !m_network || userId == 0) return false;
    // Collected first, because the second loop erases from m_sessions.
    std::vector<WORD> cut;
    for (const auto& [sid, s] : m_sessions)
        if (s->roomUserId == userId) cut.push_back(sid);
    for (WORD sid : cut) {
        // One step under the session table's lock, where reconnect requests
        // are answered: the client's request finds the session either waiting
        // (taken back) or gone, never the one before the other. Closed here,
        // the socket reports nothing more and takes no further sends: the
        // client sees the connection end with no goodbye. A forgotten session
        // delivers nothing more and answers a reconnect request with a refusal.
        m_manager->InspectSessionForTest(sid, [&](CWSession& s) {
            if (s.Socket()) m_network->CloseTcp(s.Socket());
            // With takeBack only the socket goes and the session manager keeps the session for the
            // client to return to.
            if (takeBack) return;
            s.CloseNow();
            m_sm->CloseSession(sid);
        });
        Log("session " + std::to_string(sid) + ": link of user " + std::to_string(userId) + " cut" +
            (takeBack ? "" : " for good"));
        // The user also stays a member of his room, and the others see no leave.
        if (takeBack) continue;
        EndKnock(sid);
        Leave(sid, true);
        // The session is already closed here; left in the set, CloseWaiting would close it a
        // second time.
        m_toClose.erase(sid);
        m_sessions.erase(sid);
    }
    return !cut.empty();
}

// ---- Observations ----------------------------------------------------------

std::vector<DWORD> ConferencePeer::RoomMembers(DWORD roomId) {
    // Ids come in ascending order. An unknown room gives an empty list, the same as a room with
    // nobody in it.
    std::lock_guard<std::mutex> lk(m_stateMu);
    std::vector<DWORD> ids;
    auto it = m_rooms.find(roomId);
    if (it != m_rooms.end())
        for (const auto& m : it->second->members) ids.push_back(m.first);
    return ids;
}

// Lists the breakout rooms of a main room by id. Main rooms have parentId 0, so asking for 0 lists
// those.
std::vector<DWORD> ConferencePeer::GroupRooms(DWORD roomId) {
    std::lock_guard<std::mutex> lk(m_stateMu);
    std::vector<DWORD> ids;
    for (const auto& entry : m_rooms)
        if (entry.second->parentId == roomId) ids.push_back(entry.first);
    return ids;
}

uint64_t ConferencePeer::FramesSent() {
    std::lock_guard<std::mutex> lk(m_stateMu);
    return m_framesSent;
}

uint64_t ConferencePeer::FramesReceived() {
    std::lock_guard<std::mutex> lk(m_stateMu);
    return m_framesReceived;
}

// Counts commands dropped by Refuse and frames that could not be decoded. Logins turned down with
// a result code are not included.
uint64_t ConferencePeer::Refused() {
    std::lock_guard<std::mutex> lk(m_stateMu);
    return m_refused;
}

size_t ConferencePeer::SessionCount() {
    std::lock_guard<std::mutex> lk(m_stateMu);
    return m_sessions.size();
}

// Tests pred at least once, even with ms 0. The predicate runs without m_stateMu, so it may call
// the observation methods above, which take that lock.
bool ConferencePeer::WaitFor(const std::function<bool()>& pred, DWORD ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (pred()) return true;
        std::unique_lock<std::mutex> lk(m_stateMu);
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // The worker wakes this after each event and task. The 5 ms limit covers a change made
        // between the test of pred and the start of the wait, whose signal would be missed.
        m_stateCv.wait_for(lk, std::chrono::milliseconds(5));
    }
}

}  // namespace conferencepeer
