/*
 * Runs a file-list server that keeps a list of files and folders per room and speaks framed XML
 * commands over TCP sessions. The session manager's callback only records which session has news;
 * one worker thread then takes the events, decodes each frame and hands the command to Handle,
 * which changes the room's list, answers the sender and tells the rest of the room. Sessions,
 * lists, queued frames and received texts are shared with calling threads under m_mu, while
 * m_notifyMu covers only the wake-up state. A script set by the caller can force results, stay
 * silent or close the session. Stop joins the worker before the session manager is stopped and
 * released.
 */
#include "filepeer.h"

#include <tinyxml.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "listenport.h"
#include "nexel32/grainnotify.h"
#include "wsessionmanager.h"

namespace filepeer {

namespace {

constexpr UINT kNotifyMessage = 1124;
// Longest text that Frame sends without trying to compress it.
constexpr size_t kPlainLimit = 256;

// Results of a refused login.
constexpr int kUnknownRoom = 0x2005;
constexpr int kWrongPassword = 0x2001;
constexpr int kWrongRoomPassword = 0x2006;

// Guards the map and the key counter. A callback carries only a DWORD, which cannot hold a 64-bit
// pointer, so each started peer gets a key and OnNotify looks it up here.
std::mutex g_peersMu;
std::map<DWORD, FilePeer*> g_peers;
DWORD g_nextKey = 1;

// Writes upper-case digits in braces, always 38 characters: 32 digits, 4 hyphens and 2 braces.
// ParseGuid relies on that length.
std::string GuidText(const GUID& g) {
    char b[64];
    std::snprintf(b, sizeof(b), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return b;
}

// Succeeds only when all 12 conversions match: the 11 number fields and the closing brace. On
// failure the output is left as it was. The callers here ignore the return value, so a bad text
// leaves them with the GUID they started from.
bool ParseGuid(const std::string& text, GUID* out) {
    unsigned d1 = 0, d2 = 0, d3 = 0, b[8] = {};
    char close = 0;
    if (text.size() != 38 ||
        std::sscanf(text.c_str(), "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x%c", &d1, &d2, &d3, &b[0], &b[1], &b[2], &b[3],
                    &b[4], &b[5], &b[6], &b[7], &close) != 12 ||
        close != '}')
        return false;
    out->Data1 = d1;
    out->Data2 = static_cast<uint16_t>(d2);
    out->Data3 = static_cast<uint16_t>(d3);
    for (int i = 0; i < 8; ++i) out->Data4[i] = static_cast<uint8_t>(b[i]);
    return true;
}

// Goes through the whole of the first string instead of stopping at the first difference. Unequal
// lengths set the flag at the start, and the index into the second string wraps so that it stays
// in range: for "abc" against "ab" the third character is compared with b[0], but the result is
// already false. Two empty strings are equal.
bool SameSecret(const std::string& a, const std::string& b) {
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i % (b.size() ? b.size() : 1)]);
    return diff == 0;
}

void Val(TiXmlElement* p, const char* name, const std::string& value) {
    TiXmlElement e(name);
    e.SetAttribute("val", value.c_str());
    p->InsertEndChild(e);
}
void Val(TiXmlElement* p, const char* name, long long value) { Val(p, name, std::to_string(value)); }

// Stream printing leaves out indentation and line breaks, which keeps the message compact.
std::string Print(const TiXmlElement& e) {
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    e.Accept(&printer);
    return printer.CStr();
}

// Writes one entry in the form that EntryOf reads back. The 32-bit fields are written as signed
// numbers: a size of 3000000000 goes out as -1294967296, and the cast in EntryOf restores it. A
// non-empty override replaces the display name only, not FileName.
void AddRecord(TiXmlElement* p, const Entry& e, const std::string& nameOverride, bool withTime) {
    Val(p, "Guid", GuidText(e.guid));
    Val(p, "GuidParent", GuidText(e.parent));
    Val(p, "FileDisplayName", nameOverride.empty() ? e.displayName : nameOverride);
    Val(p, "FileName", e.fileName);
    Val(p, "FileExName", e.exName);
    Val(p, "FileSize", static_cast<int32_t>(e.size));
    Val(p, "CreatorID", static_cast<int32_t>(e.creatorId));
    Val(p, "FileType", e.type);
    Val(p, "FileWidth", e.width);
    Val(p, "FileHeight", e.height);
    Val(p, "SubFileCount", e.subFiles);
    Val(p, "CheckCode", static_cast<int32_t>(e.checkCode));
    Val(p, "FileUrl", e.url);
    Val(p, "ServerAppID", e.appId);
    Val(p, "ServerAddrLink", e.addrLink);
    if (withTime && !e.createTime.empty()) Val(p, "FileCreateTime", e.createTime);
}

using Values = std::map<std::string, std::string>;

// Flattens the command's direct children into a map from name to "val". The first of several
// children with the same name wins, and a child without the attribute counts as missing.
Values ChildValues(const TiXmlElement& e) {
    Values v;
    for (const TiXmlElement* c = e.FirstChildElement(); c; c = c->NextSiblingElement()) {
        const char* val = c->Attribute("val");
        if (val && !v.count(c->Value())) v[c->Value()] = val;
    }
    return v;
}

// A missing field and a text that is not a decimal number both give 0, so callers cannot tell them
// from a real 0.
long long IntOf(const Values& v, const char* name) {
    auto it = v.find(name);
    return it == v.end() ? 0 : std::strtoll(it->second.c_str(), nullptr, 10);
}
std::string TextOf(const Values& v, const char* name) {
    auto it = v.find(name);
    return it == v.end() ? std::string() : it->second;
}

// Now as the file server writes an upload time: "yyyy-mm-dd hh:mm:ss", UTC.
std::string UtcNowText() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

// Leaves the folder flag and the creation time to the caller, since the request does not decide
// them. Narrow fields keep only their low 16 bits: a width of 70000 becomes 4464.
Entry EntryOf(const Values& v) {
    Entry e;
    ParseGuid(TextOf(v, "Guid"), &e.guid);
    ParseGuid(TextOf(v, "GuidParent"), &e.parent);
    e.displayName = TextOf(v, "FileDisplayName");
    e.fileName = TextOf(v, "FileName");
    e.exName = TextOf(v, "FileExName");
    e.size = static_cast<uint32_t>(IntOf(v, "FileSize"));
    e.creatorId = static_cast<uint32_t>(IntOf(v, "CreatorID"));
    e.type = static_cast<uint16_t>(IntOf(v, "FileType"));
    e.width = static_cast<uint16_t>(IntOf(v, "FileWidth"));
    e.height = static_cast<uint16_t>(IntOf(v, "FileHeight"));
    e.subFiles = static_cast<uint16_t>(IntOf(v, "SubFileCount"));
    e.checkCode = static_cast<uint32_t>(IntOf(v, "CheckCode"));
    e.url = TextOf(v, "FileUrl");
    e.appId = static_cast<uint16_t>(IntOf(v, "ServerAppID"));
    e.addrLink = TextOf(v, "ServerAddrLink");
    return e;
}

TiXmlElement Cmd(int id) {
    TiXmlElement cmd("cmd");
    cmd.SetAttribute("id", id);
    return cmd;
}

}  // namespace

// An FNV-1a hash over the GUID's bytes in memory, so the same GUID gives the same code each time.
// Clearing the top bit keeps it positive when written as a signed number, and setting the lowest
// bit keeps it from being 0, which Handle takes to mean that no code is set. A hash of 0x80000000,
// for example, becomes 1.
uint32_t CheckCodeFor(const GUID& guid) {
    uint32_t h = 2166136261u;
    const auto* p = reinterpret_cast<const uint8_t*>(&guid);
    for (size_t i = 0; i < sizeof(GUID); ++i) h = (h ^ p[i]) * 16777619u;
    return (h & 0x7FFFFFFFu) | 1u;
}

// Holds a reference on the host until the destructor has finished Stop. Two configured lists for
// the same room are joined, in their order.
FilePeer::FilePeer(IUnknown* host, const conferencepeer::ConferencePeerConfig& config)
    : m_host(host), m_config(config) {
    if (m_host) m_host->AddRef();
    for (const auto& list : m_config.files.lists) {
        auto& entries = m_lists[list.roomId];
        for (const auto& c : list.entries) {
            Entry e;
            e.guid = c.guid;
            e.parent = c.parent;
            e.displayName = c.name;
            e.fileName = c.name;
            e.type = c.type;
            e.creatorId = c.creatorId;
            entries.push_back(e);
        }
    }
}

FilePeer::~FilePeer() {
    Stop();
    if (m_host) m_host->Release();
}

// Always names the loopback address, whatever address Start listens on. The port is the one Start
// finds after listening.
std::string FilePeer::AddrLink() const { return "TCP:127.0.0.1:" + std::to_string(m_port); }

// A null host or an object that already exists makes this fail at once. A later failure leaves
// what was created so far in place, and Stop, which the destructor also calls, takes it down.
bool FilePeer::Start(const Options& options) {
    if (!m_host || m_object) return false;
    m_options = options;
    HRESULT hr = E_FAIL;
    m_object = CWSessionManager::Create(nullptr, m_host, &hr);
    if (!m_object) return false;
    m_object->NonDelegatingAddRef();
    m_sm = static_cast<ISessionManager2*>(static_cast<CWSessionManager*>(m_object));
    if (FAILED(m_sm->Start(0))) return false;
    {
        std::lock_guard<std::mutex> lk(g_peersMu);
        m_key = g_nextKey++;
        // The peer has to be in the map before the application is registered, because a callback
        // that finds no entry is refused with E_FAIL.
        g_peers[m_key] = this;
    }
    const GRAIN_NOTIFY notify = MakeCallbackNotify(&FilePeer::OnNotify, kNotifyMessage, m_key);
    if (FAILED(m_sm->RegisterApplication(m_config.files.serverAppId, &notify, 0))) return false;
    if (m_sm->AddTcpListen(options.listenIp, options.port, 1) == 0) return false;
    m_port = peerlisten::BoundLoopbackPort(m_sm, options.port);
    if (m_port == 0) return false;
    // The worker starts last. Sessions reported before that wait in m_notified until its first
    // pass.
    m_thread = std::thread([this] { Loop(); });
    return true;
}

void FilePeer::Stop() {
    {
        std::lock_guard<std::mutex> lk(m_notifyMu);
        m_stop = true;
    }
    m_notifyCv.notify_all();
    // The worker uses the session manager and the sessions, so it has to end before either is torn
    // down.
    if (m_thread.joinable()) m_thread.join();
    {
        std::lock_guard<std::mutex> lk(g_peersMu);
        // OnNotify holds the same lock for its whole run, so once this returns no callback is
        // still using the peer, and later ones find no entry.
        g_peers.erase(m_key);
    }
    if (m_sm) m_sm->Stop();
    m_sessions.clear();
    if (m_object) m_object->NonDelegatingRelease();
    m_object = nullptr;
    m_sm = nullptr;
}

void FilePeer::SetScript(const Script& script) {
    std::lock_guard<std::mutex> lk(m_mu);
    m_script = script;
}

void FilePeer::AddEntry(DWORD roomId, const Entry& entry) {
    std::lock_guard<std::mutex> lk(m_mu);
    m_lists[roomId].push_back(entry);
}

std::vector<Entry> FilePeer::RoomList(DWORD roomId) {
    std::lock_guard<std::mutex> lk(m_mu);
    auto it = m_lists.find(roomId);
    return it == m_lists.end() ? std::vector<Entry>() : it->second;
}

// Returns the decoded texts of the requests with this number, in order of arrival. Handle records
// a text before the script or the login check can drop it, so unanswered requests are included.
std::vector<std::string> FilePeer::Texts(uint16_t id) {
    std::lock_guard<std::mutex> lk(m_mu);
    auto it = m_texts.find(id);
    return it == m_texts.end() ? std::vector<std::string>() : it->second;
}

size_t FilePeer::Received(uint16_t id) { return Texts(id).size(); }

size_t FilePeer::LoggedIn(DWORD roomId) {
    std::lock_guard<std::mutex> lk(m_mu);
    size_t n = 0;
    for (const auto& s : m_sessions) n += s.second.loggedIn && s.second.roomId == roomId ? 1 : 0;
    return n;
}

// Sends the bytes as given, without framing them, so a caller can also send frames that Frame
// would never make. SendFrame needs m_mu because it uses the outbound queues.
void FilePeer::SendRaw(DWORD roomId, const std::vector<uint8_t>& frame) {
    std::lock_guard<std::mutex> lk(m_mu);
    for (const auto& s : m_sessions)
        if (s.second.loggedIn && s.second.roomId == roomId) SendFrame(s.first, frame);
}

void FilePeer::SendText(DWORD roomId, const std::string& text) { SendRaw(roomId, Frame(text)); }

void FilePeer::CloseRoomSessions(DWORD roomId) {
    std::lock_guard<std::mutex> lk(m_mu);
    // The ids are collected first because Close erases from m_sessions, which must not happen
    // while the loop walks it.
    std::vector<WORD> ids;
    for (const auto& s : m_sessions)
        if (s.second.roomId == roomId) ids.push_back(s.first);
    for (WORD id : ids) Close(id);
}

// The condition is tested without m_mu held, so it can call RoomList, Texts or LoggedIn, which
// take that lock themselves. It is tested before the time limit, so it runs at least once even
// with a limit of 0. The 20 ms wait makes up for a wake-up that comes between the test and the
// wait.
bool FilePeer::WaitFor(const std::function<bool()>& pred, DWORD ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::unique_lock<std::mutex> lk(m_mu);
        m_cv.wait_for(lk, std::chrono::milliseconds(20));
    }
    return true;
}

// The first byte tells how the rest is stored: 0 for plain text, 1 for zlib data. A text of 256
// bytes becomes a plain frame of 257 bytes; from 257 bytes on it is compressed. If compression
// fails or the packed data exceeds 65535 bytes, the plain form is used after all.
std::vector<uint8_t> FilePeer::Frame(const std::string& text) {
    std::vector<uint8_t> frame;
    if (text.size() > kPlainLimit) {
        uLongf size = compressBound(static_cast<uLong>(text.size()));
        std::vector<uint8_t> packed(size);
        if (compress(packed.data(), &size, reinterpret_cast<const Bytef*>(text.data()),
                     static_cast<uLong>(text.size())) == Z_OK &&
            size <= 65535) {
            frame.push_back(1);
            frame.insert(frame.end(), packed.begin(), packed.begin() + static_cast<long>(size));
            return frame;
        }
    }
    frame.push_back(0);
    frame.insert(frame.end(), text.begin(), text.end());
    return frame;
}

// Gives an empty string for a frame without a body, an unknown first byte, damaged data or a text
// that unpacks to more than 65536 bytes. Drain ignores empty texts, so such frames have no effect.
std::string FilePeer::Unframe(const uint8_t* data, size_t length) {
    if (length < 2) return std::string();
    if (data[0] == 0) return std::string(reinterpret_cast<const char*>(data + 1), length - 1);
    if (data[0] != 1) return std::string();
    std::vector<uint8_t> out(65536);
    uLongf size = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &size, data + 1, static_cast<uLong>(length - 1)) != Z_OK) return std::string();
    return std::string(reinterpret_cast<const char*>(out.data()), size);
}

// One message holds either folders or files, so callers split a mixed list first. Only files carry
// the creation time. An empty list gives a command without children.
std::string FilePeer::FilesText(const std::vector<Entry>& entries, bool folders, const std::string& nameOverride) {
    TiXmlElement cmd = Cmd(folders ? 8808 : 8804);
    for (const Entry& e : entries) {
        TiXmlElement child(folders ? "FileDir" : "File");
        AddRecord(&child, e, nameOverride, !folders);
        cmd.InsertEndChild(child);
    }
    return Print(cmd);
}

void FilePeer::Log(const std::string& line) {
    if (m_options.log) m_options.log(line);
}

// Does no session work itself: it notes the id and wakes the worker. It never takes m_mu, so a
// callback raised by a call made under m_mu does not block on it. Repeated news for one session
// merges in the set.
HRESULT FilePeer::OnNotify(const void*, DWORD, WPARAM, LPARAM lParam, DWORD, DWORD userData) {
    std::lock_guard<std::mutex> lk(g_peersMu);
    auto it = g_peers.find(userData);
    if (it == g_peers.end()) return E_FAIL;
    FilePeer* self = it->second;
    {
        std::lock_guard<std::mutex> lk2(self->m_notifyMu);
        self->m_notified.insert(static_cast<WORD>(lParam));
    }
    self->m_notifyCv.notify_all();
    return S_OK;
}

void FilePeer::Loop() {
    std::unique_lock<std::mutex> lk(m_notifyMu);
    while (!m_stop) {
        // The time limit lets each pass look at all known sessions about every 50 ms, even when no
        // callback came.
        m_notifyCv.wait_for(lk, std::chrono::milliseconds(50), [this] { return m_stop || !m_notified.empty(); });
        if (m_stop) break;
        std::set<WORD> ids;
        ids.swap(m_notified);
        // Draining can take long and OnNotify needs this lock, so it is released first. The swap
        // has already emptied the set, and ids that arrive meanwhile wait for the next pass.
        lk.unlock();
        {
            std::lock_guard<std::mutex> g(m_mu);
            for (const auto& entry : m_sessions) ids.insert(entry.first);
        }
        for (WORD id : ids) Drain(id);
        m_cv.notify_all();
        lk.lock();
    }
}

void FilePeer::Drain(WORD id) {
    while (SESSION_EVENT* e = m_sm->GetSessionEvent(id)) {
        const DWORD kind = e->kind;
        std::string text;
        // The text is copied out here because the event's data may not be used once the event is
        // released.
        if (kind == SESSION_EVENT_DATA && e->data) text = Unframe(e->data, e->length);
        m_sm->ReleaseSessionEvent(id, e);
        std::lock_guard<std::mutex> lk(m_mu);
        if (kind == SESSION_EVENT_ACCEPTED) {
            m_sessions[id] = Session{};
        } else if (kind == SESSION_EVENT_DATA) {
            // Data for a session that is no longer known is dropped. This matters after a scripted
            // close, since the loop goes on reading events for the same id.
            if (m_sessions.count(id) && !text.empty()) Handle(id, text);
        } else if (kind == SESSION_EVENT_CLOSED) {
            m_sessions.erase(id);
            m_outbound.erase(id);
            m_sm->CloseSession(id);
            return;
        } else if (kind == SESSION_EVENT_WRITABLE) {
            Flush(id);
        }
    }
}

// Keeps frames in order: while one is waiting, new ones go behind it instead of being sent
// directly. Only E_PENDING queues a frame; with another failure it is not tried again. The caller
// holds m_mu.
void FilePeer::SendFrame(WORD id, const std::vector<uint8_t>& frame) {
    auto& queue = m_outbound[id];
    if (!queue.empty()) {
        queue.push_back(frame);
        return;
    }
    if (m_sm->SendData(id, frame.data(), static_cast<DWORD>(frame.size())) == E_PENDING) queue.push_back(frame);
}

void FilePeer::Send(WORD id, const std::string& text) { SendFrame(id, Frame(text)); }

// Runs when the session becomes writable again. A frame leaves the queue only after a send that is
// not pending, so with three waiting and the second refused, two stay for the next event.
void FilePeer::Flush(WORD id) {
    auto& queue = m_outbound[id];
    while (!queue.empty()) {
        if (m_sm->SendData(id, queue.front().data(), static_cast<DWORD>(queue.front().size())) == E_PENDING) return;
        queue.pop_front();
    }
}

void FilePeer::Close(WORD id) {
    m_sessions.erase(id);
    m_outbound.erase(id);
    m_sm->CloseSession(id);
    Log("closed session " + std::to_string(id));
}

// Sends to the sessions logged in to the room, leaving out one id. Handle passes the requester's
// id where the requester gets an answer of its own, and 0 where this message is also the answer.
void FilePeer::ToRoom(DWORD roomId, WORD except, const std::string& text) {
    for (const auto& s : m_sessions)
        if (s.first != except && s.second.loggedIn && s.second.roomId == roomId) Send(s.first, text);
}

// Checks the room, then the account or guest, then the room password, and the first failure sets
// the result. A guest number is used up even if the room password is then refused.
void FilePeer::Login(WORD id, const Values& v) {
    Session& s = m_sessions[id];
    const DWORD roomId = static_cast<DWORD>(IntOf(v, "RoomID"));
    const std::string name = TextOf(v, "UserName");
    int result = 0;
    DWORD userId = 0;
    const conferencepeer::Room* room = m_config.FindRoomById(roomId);
    if (!room) {
        result = kUnknownRoom;
    } else if (IntOf(v, "LoginNameType") != 0) {
        const conferencepeer::Account* account = m_config.FindAccount(name);
        if (!account || !SameSecret(TextOf(v, "UserPassword"), account->password))
            result = kWrongPassword;
        else
            userId = account->id;
    } else {
        userId = m_nextGuestId++;
    }
    if (result == 0 && room) {
        // In modes 2 and 3 the room's number is the password and the configured one is ignored:
        // room 88000001 expects "88000001". In other modes an empty password means that none is
        // asked.
        const std::string expected =
            (room->verifyMode == 2 || room->verifyMode == 3) ? std::to_string(room->number) : room->password;
        if (!expected.empty() && !SameSecret(TextOf(v, "RoomPassword"), expected)) result = kWrongRoomPassword;
    }
    auto forced = m_script.results.find(8700);
    // A scripted result replaces the outcome of the checks in both directions, so a 0 lets in a
    // login that they refused.
    if (forced != m_script.results.end()) result = forced->second;
    TiXmlElement rep = Cmd(8800);
    Val(&rep, "Result", result);
    Val(&rep, "UserID", result == 0 ? userId : 0);
    Val(&rep, "Right", 1);
    Val(&rep, "EnableSaveFile", result == 0 ? m_script.enableSaveFile : 0);
    Send(id, Print(rep));
    Log("session " + std::to_string(id) + ": file login to room " + std::to_string(roomId) +
        (result == 0 ? " as " + std::to_string(userId) : " refused (" + std::to_string(result) + ")"));
    if (result != 0) return;
    s.loggedIn = true;
    s.roomId = roomId;
    s.userId = userId;
    std::vector<Entry> folders;
    std::vector<Entry> files;
    // The caller holds m_mu throughout, so no change to the list can slip in between the reply and
    // these messages. An empty kind is not sent at all.
    for (const Entry& e : m_lists[roomId]) (e.folder ? folders : files).push_back(e);
    if (!folders.empty()) Send(id, FilesText(folders, true, m_script.nameOverride));
    if (!files.empty()) Send(id, FilesText(files, false, m_script.nameOverride));
}

// Runs under m_mu, taken by Drain. The order of the checks matters: a request is recorded first,
// then the script may close or silence it, then a login is handled, and everything else needs a
// session that is logged in.
void FilePeer::Handle(WORD id, const std::string& text) {
    TiXmlDocument doc;
    doc.Parse(text.c_str());
    const TiXmlElement* root = doc.RootElement();
    if (!root || std::strcmp(root->Value(), "cmd") != 0) return;
    int cmdId = 0;
    if (!root->Attribute("id", &cmdId)) return;
    const uint16_t req = static_cast<uint16_t>(cmdId);
    m_texts[req].push_back(text);
    if (m_script.closeOn.count(req)) return Close(id);
    if (m_script.silent.count(req)) return;
    const Values v = ChildValues(*root);
    if (req == 8700) return Login(id, v);
    Session& s = m_sessions[id];
    if (!s.loggedIn) return;
    // A scripted nonzero result makes the request fail: it is reported in the answer and the list
    // stays unchanged.
    auto forced = m_script.results.find(req);
    const int result = forced == m_script.results.end() ? 0 : forced->second;
    std::vector<Entry>& list = m_lists[s.roomId];
    // Starts as zeros, so a missing or unreadable Guid is looked up and echoed as the zero GUID.
    GUID guid{};
    ParseGuid(TextOf(v, "Guid"), &guid);
    auto find = [&](const GUID& g) {
        for (auto it = list.begin(); it != list.end(); ++it)
            if (std::memcmp(&it->guid, &g, sizeof(GUID)) == 0) return it;
        return list.end();
    };
    switch (req) {
        case 8701:
            // The connection stays open and gets no answer; the session can log in again.
            s.loggedIn = false;
            return;
        case 8702:
        case 8713: {
            TiXmlElement rep = Cmd(req == 8702 ? 8802 : 8813);
            Val(&rep, "Guid", GuidText(guid));
            Val(&rep, "Result", result);
            auto it = find(guid);
            // The entry's own code comes first. A GUID that is not in the list, or an entry with
            // code 0, gets the derived code, so the answer does not depend on the file being
            // known.
            const uint32_t check = it != list.end() && it->checkCode ? it->checkCode : CheckCodeFor(guid);
            Val(&rep, "CheckCode", static_cast<int32_t>(check));
            Val(&rep, "SrvAppID", m_options.transferAppId);
            Val(&rep, "SrvAddrLink", m_options.transferAddr);
            return Send(id, Print(rep));
        }
        case 8703:
        case 8707: {
            Entry e = EntryOf(v);
            // The request number decides whether this is a folder, not a field in the request.
            e.folder = req == 8707;
            if (!e.folder && e.checkCode == 0) e.checkCode = CheckCodeFor(e.guid);
            // The server stamps a saved document with its upload time.
            if (!e.folder) e.createTime = UtcNowText();
            TiXmlElement rep = Cmd(req == 8703 ? 8803 : 8807);
            Val(&rep, "Guid", GuidText(guid));
            Val(&rep, "Result", result);
            if (result == 0) {
                auto it = find(e.guid);
                // An entry with the same GUID is replaced in place, so saving it twice keeps one
                // entry at its old position.
                if (it != list.end())
                    *it = e;
                else
                    list.push_back(e);
                // The sender's own list learns it from its answer; the others get the entry.
                ToRoom(s.roomId, id, FilesText({e}, e.folder, m_script.nameOverride));
            }
            return Send(id, Print(rep));
        }
        case 8704: {
            std::vector<Entry> folders;
            std::vector<Entry> files;
            for (const Entry& e : list) (e.folder ? folders : files).push_back(e);
            if (!folders.empty()) Send(id, FilesText(folders, true, m_script.nameOverride));
            // Sent even when there are no files, unlike at login, so the requester always gets an
            // answer.
            Send(id, FilesText(files, false, m_script.nameOverride));
            return;
        }
        case 8705:
        case 8709: {
            TiXmlElement rep = Cmd(req == 8705 ? 8805 : 8809);
            Val(&rep, "Guid", GuidText(guid));
            Val(&rep, "Result", result);
            Send(id, Print(rep));
            if (result == 0) {
                auto it = find(guid);
                // A GUID that is not in the list is no error: the answer still has result 0 and
                // the others are still told.
                if (it != list.end()) list.erase(it);
                TiXmlElement gone = Cmd(req == 8705 ? 8806 : 8810);
                Val(&gone, "Guid", GuidText(guid));
                ToRoom(s.roomId, id, Print(gone));
            }
            return;
        }
        case 8711: {
            auto it = find(guid);
            // A scripted failure goes before the check for an unknown entry, and the name changes
            // only when both pass.
            const int r = result != 0 ? result : (it == list.end() ? 0x2002 : 0);
            if (r == 0) it->displayName = TextOf(v, "FileDisplayName");
            TiXmlElement rep = Cmd(8811);
            Val(&rep, "Guid", GuidText(guid));
            Val(&rep, "Result", r);
            Val(&rep, "FileDisplayName", TextOf(v, "FileDisplayName"));
            ToRoom(s.roomId, 0, Print(rep));
            return;
        }
        case 8712: {
            auto it = find(guid);
            // A missing or unreadable ParentGuid leaves zeros, and the entry is then moved under
            // the zero GUID.
            GUID parent{};
            ParseGuid(TextOf(v, "ParentGuid"), &parent);
            const int r = result != 0 ? result : (it == list.end() ? 0x2002 : 0);
            if (r == 0) it->parent = parent;
            TiXmlElement rep = Cmd(8812);
            Val(&rep, "Guid", GuidText(guid));
            Val(&rep, "ParentGuid", GuidText(parent));
            Val(&rep, "Result", r);
            ToRoom(s.roomId, 0, Print(rep));
            return;
        }
        // Other requests get no answer, but Handle has already recorded them for Texts.
        default:
            return;
    }
}

}  // namespace filepeer
