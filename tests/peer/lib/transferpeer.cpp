/*
 * Acts as one end of a file transfer over TCP sessions: it stores files sent to it, hands out
 * those it holds, and misbehaves where the script says so. OnNotify only notes which session has
 * events; the thread in Loop drains them into Handle, which answers through Send. A main session
 * agrees on a set and its files, while a data session binds to one file by id and token and
 * carries its blocks. Sets, sessions, queues and script are shared under m_mu. Start must precede
 * AddSet, which needs the store folder.
 */
#include "transferpeer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "listenport.h"
#include "nexel32/grainnotify.h"
#include "wsessionmanager.h"

namespace transferpeer {

namespace {

constexpr UINT kNotifyMessage = 1124;
// Largest payload of one block, 49152 bytes, kept to in both directions; only the Oversize fault
// in Pump goes one byte over it.
constexpr uint32_t kMaxBlock = 0xC000;

// Message types. The answer to a start, offer or request carries the type of the request plus 16,
// so 5120 is answered with 5136.
constexpr uint16_t kSendStart = 5120;
constexpr uint16_t kRecvStart = 5121;
constexpr uint16_t kStop = 5122;
constexpr uint16_t kItemOffer = 5124;
constexpr uint16_t kItemRequest = 5125;
constexpr uint16_t kSendBind = 5152;
constexpr uint16_t kRecvBind = 5153;
constexpr uint16_t kSeek = 5154;
constexpr uint16_t kEnd = 5155;
constexpr uint16_t kAck = 5156;
constexpr uint16_t kBlock = 5157;
// These two are results placed in an answer, not message types; result 0 means accepted.
constexpr uint16_t kNotReady = 8199;
constexpr uint16_t kUnknownSet = 4103;

// Guards the map from callback key to peer. OnNotify holds it for its whole run, so once Stop has
// erased the key no callback is still using the peer.
std::mutex g_peersMu;
std::map<DWORD, TransferPeer*> g_peers;
DWORD g_nextKey = 1;

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
    // Numbers travel low byte first. Each byte is widened before its shift, because p[3] << 24 in
    // plain int could reach the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
// A text field: u16 length with the terminator, then the bytes.
void PutText(std::vector<uint8_t>& v, const std::string& text) {
    // "abc" becomes 04 00 61 62 63 00, and an empty text 01 00 00.
    Put16(v, static_cast<uint16_t>(text.size() + 1));
    v.insert(v.end(), text.begin(), text.end());
    v.push_back(0);
}
// The text of a field of n bytes (cut at its first zero).
std::string Text(const uint8_t* p, size_t n) {
    std::string t(reinterpret_cast<const char*>(p), n);
    const size_t nul = t.find('\0');
    if (nul != std::string::npos) t.resize(nul);
    return t;
}
// Makes 32 hex digits from the 16 GUID bytes in memory order, the order they also have in a
// message, so AddSet and Handle reach the same set. Each terminator is overwritten by the next
// pair, and the last one fills hex[32].
std::string Key(const uint8_t* guid) {
    char hex[33];
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", guid[i]);
    return std::string(hex, 32);
}
// Builds the 6 bytes of type and file id. That is a whole kEnd or kAck; a kSeek adds its offset
// and comes to 10 bytes.
std::vector<uint8_t> Short(uint16_t type, uint32_t fileId) {
    std::vector<uint8_t> m;
    Put16(m, type);
    Put32(m, fileId);
    return m;
}

}  // namespace

TransferPeer::TransferPeer(IUnknown* host) : m_host(host) {
    if (m_host) m_host->AddRef();
}

TransferPeer::~TransferPeer() {
    Stop();
    if (m_host) m_host->Release();
}

std::string TransferPeer::AddrLink() const { return "TCP:127.0.0.1:" + std::to_string(m_port); }

bool TransferPeer::Start(const Options& options) {
    // A second Start is refused while m_object is set. A Start that fails further down leaves its
    // parts in place for Stop, which the destructor calls at the latest.
    if (!m_host || m_object || options.storeFolder.empty()) return false;
    m_options = options;
    HRESULT hr = E_FAIL;
    m_object = CWSessionManager::Create(nullptr, m_host, &hr);
    if (!m_object) return false;
    // Balanced by NonDelegatingRelease in Stop. m_sm is a plain pointer into the same object and
    // holds no reference of its own.
    m_object->NonDelegatingAddRef();
    m_sm = static_cast<ISessionManager2*>(static_cast<CWSessionManager*>(m_object));
    if (FAILED(m_sm->Start(0))) return false;
    {
        std::lock_guard<std::mutex> lk(g_peersMu);
        // The key must be in the map before RegisterApplication, since OnNotify answers E_FAIL for
        // a key it cannot find. Passing a key instead of a pointer also keeps a late callback away
        // from a destroyed peer.
        m_key = g_nextKey++;
        g_peers[m_key] = this;
    }
    const GRAIN_NOTIFY notify = MakeCallbackNotify(&TransferPeer::OnNotify, kNotifyMessage, m_key);
    if (FAILED(m_sm->RegisterApplication(options.appId, &notify, options.securityType))) return false;
    if (m_sm->AddTcpListen(options.listenIp, options.port, 1) == 0) return false;
    // The port asked for may differ from the one bound, so AddrLink uses the one read back here.
    m_port = peerlisten::BoundLoopbackPort(m_sm, options.port);
    if (m_port == 0) return false;
    m_thread = std::thread([this] { Loop(); });
    return true;
}

void TransferPeer::Stop() {
    {
        std::lock_guard<std::mutex> lk(m_notifyMu);
        // Set under the lock that Loop waits with, so the wake-up cannot fall between its test of
        // m_stop and its wait.
        m_stop = true;
    }
    m_notifyCv.notify_all();
    // The thread has to end first: Drain uses m_sm and the descriptors that are closed below.
    if (m_thread.joinable()) m_thread.join();
    {
        std::lock_guard<std::mutex> lk(g_peersMu);
        g_peers.erase(m_key);
    }
    if (m_sm) m_sm->Stop();
    for (auto& entry : m_sessions)
        if (entry.second.fd >= 0) ::close(entry.second.fd);
    m_sessions.clear();
    if (m_object) m_object->NonDelegatingRelease();
    m_object = nullptr;
    m_sm = nullptr;
}

// Replaces the whole script, including the parts the peer uses up as it goes: notReadyAnswers,
// cutAfterBytes and blockFault.
void TransferPeer::SetScript(const Script& script) {
    std::lock_guard<std::mutex> lk(m_mu);
    m_script = script;
}

// Writes each file to the set's folder under its index and registers the set only when all are
// written, so a false return leaves m_sets as it was. A set already held under the same GUID is
// replaced.
bool TransferPeer::AddSet(const GUID& guid, uint32_t checkCode, const std::string& name,
                          const std::vector<SetFile>& files) {
    std::lock_guard<std::mutex> lk(m_mu);
    const std::string key = Key(reinterpret_cast<const uint8_t*>(&guid));
    FileSet set;
    set.guid = guid;
    set.checkCode = checkCode;
    set.name = name;
    set.folder = m_options.storeFolder + "/" + key;
    ::mkdir(set.folder.c_str(), 0700);
    for (size_t i = 0; i < files.size(); ++i) {
        File f;
        f.state.name = files[i].name;
        f.state.size = static_cast<uint32_t>(files[i].data.size());
        f.state.have = f.state.size;
        f.state.compressed = files[i].compressed;
        f.state.mainFile = files[i].mainFile;
        f.state.described = true;
        f.state.complete = true;
        f.state.path = set.folder + "/" + std::to_string(i);
        FILE* out = std::fopen(f.state.path.c_str(), "wb");
        if (!out) return false;
        const bool ok = std::fwrite(files[i].data.data(), 1, files[i].data.size(), out) == files[i].data.size();
        std::fclose(out);
        if (!ok) return false;
        f.fileId = m_nextFileId++;
        // The product wraps at 32 bits: id 1 gives 2654435778 and id 2 gives 1013904243. A bind
        // must present the id together with this token.
        f.token = f.fileId * 2654435761u + 17;
        set.total += f.state.size;
        set.files.push_back(f);
    }
    m_sets[key] = set;
    return true;
}

std::vector<FileState> TransferPeer::Files(const GUID& guid) {
    std::lock_guard<std::mutex> lk(m_mu);
    std::vector<FileState> out;
    auto it = m_sets.find(Key(reinterpret_cast<const uint8_t*>(&guid)));
    if (it != m_sets.end())
        for (const File& f : it->second.files) out.push_back(f.state);
    return out;
}

std::string TransferPeer::SetName(const GUID& guid) {
    std::lock_guard<std::mutex> lk(m_mu);
    auto it = m_sets.find(Key(reinterpret_cast<const uint8_t*>(&guid)));
    return it == m_sets.end() ? std::string() : it->second.name;
}

bool TransferPeer::SendStop(const GUID& guid) {
    std::vector<WORD> ids;
    {
        std::lock_guard<std::mutex> lk(m_mu);
        const std::string key = Key(reinterpret_cast<const uint8_t*>(&guid));
        // A data session carries a setKey too after its bind, so main is what singles out the
        // sessions that may get the stop.
        for (auto& s : m_sessions)
            if (s.second.main && s.second.setKey == key) ids.push_back(s.first);
        // The bytes 02 14 are 0x1402, which is kStop (5122) low byte first; a zero u16 follows.
        for (WORD id : ids) Send(id, {0x02, 0x14, 0x00, 0x00});
    }
    return !ids.empty();
}

size_t TransferPeer::Received(uint16_t type) {
    std::lock_guard<std::mutex> lk(m_mu);
    auto it = m_received.find(type);
    return it == m_received.end() ? 0 : it->second;
}

std::vector<uint32_t> TransferPeer::BoundOrder() {
    std::lock_guard<std::mutex> lk(m_mu);
    return m_bound;
}

std::vector<uint32_t> TransferPeer::Seeks() {
    std::lock_guard<std::mutex> lk(m_mu);
    return m_seeks;
}

size_t TransferPeer::Cuts() {
    std::lock_guard<std::mutex> lk(m_mu);
    return m_cuts;
}

bool TransferPeer::WaitFor(const std::function<bool()>& pred, DWORD ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // pred runs without m_mu because it may call Files or Received, which lock it themselves. A
    // notify that lands between the test and the wait is lost, so the wait is cut to 20 ms. pred
    // is tested at least once, even with ms 0.
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::unique_lock<std::mutex> lk(m_mu);
        m_cv.wait_for(lk, std::chrono::milliseconds(20));
    }
    return true;
}

void TransferPeer::Log(const std::string& line) {
    if (m_options.log) m_options.log(line);
}

// Only records the session id from lParam and wakes Loop. It does not take m_mu, so it can run
// while another thread is inside a session call made under that lock.
HRESULT TransferPeer::OnNotify(const void*, DWORD, WPARAM, LPARAM lParam, DWORD, DWORD userData) {
    std::lock_guard<std::mutex> lk(g_peersMu);
    auto it = g_peers.find(userData);
    if (it == g_peers.end()) return E_FAIL;
    TransferPeer* self = it->second;
    {
        std::lock_guard<std::mutex> lk2(self->m_notifyMu);
        self->m_notified.insert(static_cast<WORD>(lParam));
    }
    self->m_notifyCv.notify_all();
    return S_OK;
}

void TransferPeer::Loop() {
    std::unique_lock<std::mutex> lk(m_notifyMu);
    while (!m_stop) {
        // After 50 ms without a notification the loop goes on anyway and drains every known
        // session, so a missed one only costs time.
        m_notifyCv.wait_for(lk, std::chrono::milliseconds(50), [this] { return m_stop || !m_notified.empty(); });
        if (m_stop) break;
        std::set<WORD> ids;
        ids.swap(m_notified);
        // Released while draining so that OnNotify can add ids meanwhile; they stay in m_notified
        // for the next round.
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

// Takes events until the session has none left. m_mu is locked anew for each event, so callers of
// the query methods get in between. Data for an id that was not accepted, or shorter than a type
// field, is dropped.
void TransferPeer::Drain(WORD id) {
    while (SESSION_EVENT* e = m_sm->GetSessionEvent(id)) {
        // Copied because e must not be read after ReleaseSessionEvent, and the kind is still
        // needed then.
        const DWORD kind = e->kind;
        std::lock_guard<std::mutex> lk(m_mu);
        if (kind == SESSION_EVENT_DATA) {
            // Read where it lies: the event is given back only afterwards.
            Bytes msg;
            msg.p = e->data;
            msg.n = e->data ? e->length : 0;
            if (m_sessions.count(id) && msg.size() >= 2) Handle(id, msg);
        }
        m_sm->ReleaseSessionEvent(id, e);
        if (kind == SESSION_EVENT_ACCEPTED) {
            m_sessions[id] = Session{};
        } else if (kind == SESSION_EVENT_CLOSED) {
            DropSession(id);
            m_outbound.erase(id);
            m_sm->CloseSession(id);
            return;
        } else if (kind == SESSION_EVENT_WRITABLE) {
            // Flush goes first: Pump does nothing while older messages are still queued.
            Flush(id);
            Pump(id);
        }
    }
}

void TransferPeer::DropSession(WORD id) {
    auto it = m_sessions.find(id);
    if (it == m_sessions.end()) return;
    if (it->second.fd >= 0) ::close(it->second.fd);
    m_sessions.erase(it);
}

uint16_t TransferPeer::Refusal(uint16_t type) const {
    auto it = m_script.refuse.find(type);
    return it == m_script.refuse.end() ? 0 : it->second;
}

// Searches all sets. Id 0 never matches, as it marks a file that has not been offered yet. The
// pointer goes into the set's vector, so it is good only while m_mu is held and the files are not
// resized.
TransferPeer::File* TransferPeer::FileById(uint32_t fileId, std::string* setKey, uint32_t* index) {
    for (auto& s : m_sets)
        for (size_t i = 0; i < s.second.files.size(); ++i) {
            File& f = s.second.files[i];
            if (f.fileId == fileId && fileId != 0) {
                if (setKey) *setKey = s.first;
                if (index) *index = static_cast<uint32_t>(i);
                return &f;
            }
        }
    return nullptr;
}

// Sends at once, or queues the message when the session manager answers E_PENDING. While anything
// is queued, new messages join the end, which keeps the order. The caller holds m_mu.
void TransferPeer::Send(WORD id, const std::vector<uint8_t>& bytes) {
    auto& queue = m_outbound[id];
    if (!queue.empty()) {
        queue.push_back(bytes);
        return;
    }
    const HRESULT hr = m_sm->SendData(id, bytes.data(), static_cast<DWORD>(bytes.size()));
    if (hr == E_PENDING) queue.push_back(bytes);
}

void TransferPeer::Flush(WORD id) {
    auto& queue = m_outbound[id];
    while (!queue.empty()) {
        const auto& bytes = queue.front();
        // On E_PENDING the message stays at the front and is sent again, whole, at the next
        // writable event.
        if (m_sm->SendData(id, bytes.data(), static_cast<DWORD>(bytes.size())) == E_PENDING) return;
        queue.pop_front();
    }
}

// Closes a session in mid-transfer. Clearing cutAfterBytes limits this to one cut per script. The
// Session is erased here, so callers must return without touching their reference to it.
void TransferPeer::Cut(WORD id) {
    ++m_cuts;
    m_script.cutAfterBytes = 0;
    DropSession(id);
    m_outbound.erase(id);
    m_sm->CloseSession(id);
    Log("cut data session " + std::to_string(id));
}

void TransferPeer::Handle(WORD id, Bytes m) {
    const uint16_t type = Get16(m.data());
    // Counted before any check, so Received also includes malformed and refused messages.
    ++m_received[type];
    Session& s = m_sessions[id];
    const size_t n = m.size();
    switch (type) {
        case kSendStart: {
            // The fixed part is 36 bytes and must be there before the name length at 34 is read. A
            // name of 3 letters has length 4 with its terminator, so the message is exactly 40
            // bytes.
            if (n < 36 || n != 36u + Get16(&m[34])) return;
            const std::string key = Key(&m[12]);
            std::vector<uint8_t> r;
            Put16(r, kSendStart + 16);
            uint16_t result = Refusal(type);
            auto it = m_sets.find(key);
            // An unknown set is created below, but a known one must come with the same check code.
            if (result == 0 && it != m_sets.end() && it->second.checkCode != Get32(&m[8])) result = kUnknownSet;
            if (result == 0) {
                FileSet& set = m_sets[key];
                if (set.folder.empty()) {
                    std::memcpy(&set.guid, &m[12], 16);
                    set.checkCode = Get32(&m[8]);
                    set.folder = m_options.storeFolder + "/" + key;
                    ::mkdir(set.folder.c_str(), 0700);
                }
                set.userId = Get32(&m[4]);
                set.total = Get32(&m[28]);
                set.name = Text(&m[36], Get16(&m[34]));
                // Entries already there survive the resize with their ids and byte counts, which
                // is what lets a repeated start resume.
                set.files.resize(Get16(&m[32]));
                s.main = true;
                s.setKey = key;
            }
            Put16(r, result);
            // m_sets is indexed only on success, as the lookup would otherwise create an empty set
            // for a refused key.
            PutText(r, result == 0 ? m_sets[key].name : std::string());
            Send(id, r);
            if (result == 0 && m_script.stopAfterStart) Send(id, {0x02, 0x14, 0x00, 0x00});
            return;
        }
        case kItemOffer: {
            if (n < 12 || n != 12u + Get16(&m[10]) || !s.main) return;
            FileSet& set = m_sets[s.setKey];
            const uint16_t index = Get16(&m[2]);
            uint16_t result = Refusal(type);
            if (index >= set.files.size() && result == 0) result = 4100;
            std::vector<uint8_t> r;
            Put16(r, kItemOffer + 16);
            Put16(r, result);
            Put16(r, index);
            if (result == 0) {
                File& f = set.files[index];
                const uint32_t size = Get32(&m[4]);
                // The same file offered again with the same size keeps its id, token and stored
                // bytes. A first offer or a changed size starts afresh, with a new id that makes
                // the old one useless for binding.
                if (f.fileId == 0 || f.state.size != size) {
                    f.fileId = m_nextFileId++;
                    f.token = f.fileId * 2654435761u + 17;
                    f.state.have = 0;
                    f.state.complete = false;
                    f.state.path = set.folder + "/" + std::to_string(index);
                    ::unlink(f.state.path.c_str());
                }
                f.state.size = size;
                f.state.compressed = m[8] != 0;
                f.state.mainFile = m[9] != 0;
                f.state.name = Text(&m[12], Get16(&m[10]));
                f.state.described = true;
                Put32(r, f.fileId);
                Put32(r, f.token);
            } else {
                Put32(r, 0);
                Put32(r, 0);
            }
            Send(id, r);
            return;
        }
        case kRecvStart: {
            if (n != 28) return;
            const std::string key = Key(&m[12]);
            uint16_t result = Refusal(type);
            auto it = m_sets.find(key);
            // Here an unknown set is refused, unlike in kSendStart. A result of 0 below therefore
            // means that it points to a set.
            if (result == 0 && (it == m_sets.end() || it->second.checkCode != Get32(&m[8]))) result = kUnknownSet;
            std::vector<uint8_t> r;
            Put16(r, kRecvStart + 16);
            Put16(r, result);
            Put32(r, result == 0 ? it->second.total : 0);
            Put16(r, result == 0 ? static_cast<uint16_t>(it->second.files.size()) : 0);
            PutText(r, result == 0 ? it->second.name : std::string());
            if (result == 0) {
                s.main = true;
                s.setKey = key;
            }
            Send(id, r);
            if (result == 0 && m_script.stopAfterStart) Send(id, {0x02, 0x14, 0x00, 0x00});
            return;
        }
        case kItemRequest: {
            if (n != 4 || !s.main) return;
            FileSet& set = m_sets[s.setKey];
            const uint16_t index = Get16(&m[2]);
            uint16_t result = Refusal(type);
            if (result == 0 && index >= set.files.size()) result = 4100;
            // With notReadyAnswers at 2, the next two valid requests get kNotReady and the third
            // gets the file, provided it is complete.
            if (result == 0 && (m_script.notReadyAnswers > 0 || !set.files[index].state.complete)) {
                result = kNotReady;
                if (m_script.notReadyAnswers > 0) --m_script.notReadyAnswers;
            }
            std::vector<uint8_t> r;
            Put16(r, kItemRequest + 16);
            Put16(r, result);
            Put16(r, index);
            const File* f = index < set.files.size() ? &set.files[index] : nullptr;
            // A refusal keeps the same layout, with zeros and an empty name in place of the file's
            // values.
            const bool give = result == 0 && f;
            Put32(r, give ? f->fileId : 0);
            Put32(r, give ? f->token : 0);
            Put32(r, give ? f->state.size : 0);
            r.push_back(give && f->state.compressed ? 1 : 0);
            r.push_back(give && f->state.mainFile ? 1 : 0);
            if (give && m_script.overrideName) {
                Put16(r, static_cast<uint16_t>(m_script.name.size() + 1));
                r.insert(r.end(), m_script.name.begin(), m_script.name.end());
                r.push_back(0);
            } else {
                PutText(r, give ? f->state.name : std::string());
            }
            Send(id, r);
            return;
        }
        case kStop:
            return;
        case kSendBind:
        case kRecvBind: {
            if (n != 12 || m_script.stall) return;
            std::string key;
            uint32_t index = 0;
            File* f = FileById(Get32(&m[4]), &key, &index);
            if (!f || f->token != Get32(&m[8])) return;
            m_bound.push_back(index);
            // A session may bind again to another file; the old descriptor must go, or kBlock
            // would write into the previous file.
            if (s.fd >= 0) ::close(s.fd);
            s.fd = -1;
            s.fileId = f->fileId;
            s.setKey = key;
            if (type == kSendBind) {
                // Role 1 takes blocks and role 2 sends them.
                s.role = 1;
                struct stat st;
                // The resume point comes from the disk: with 49152 of 100000 bytes stored, the
                // kSeek asks for offset 49152. A missing or overlong file starts at 0.
                f->state.have = ::stat(f->state.path.c_str(), &st) == 0 ? static_cast<uint32_t>(st.st_size) : 0;
                if (f->state.have > f->state.size) f->state.have = 0;
                std::vector<uint8_t> r = Short(kSeek, f->fileId);
                Put32(r, f->state.have);
                Send(id, r);
            } else {
                s.role = 2;
            }
            return;
        }
        case kBlock: {
            if (n < 14 || s.role != 1 || m_script.stall) return;
            const uint32_t len = Get32(&m[10]);
            File* f = FileById(s.fileId, nullptr);
            if (!f || n != 14u + len || len > kMaxBlock) return;
            const uint32_t offset = Get32(&m[6]);
            // Added in 64 bits: offset 0xFFFFFFF0 plus length 0x20 would wrap to 0x10 in 32 and
            // pass the test.
            if (static_cast<uint64_t>(offset) + len > f->state.size) return;
            // Blocks are taken only in sequence. A repeated or misplaced one is not written; the
            // kSeek tells the sender where to go on.
            if (offset != f->state.have) {
                std::vector<uint8_t> r = Short(kSeek, f->fileId);
                Put32(r, f->state.have);
                Send(id, r);
                return;
            }
            // Opened at the first block and without O_TRUNC, since the bytes from an earlier
            // session must stay.
            if (s.fd < 0) s.fd = ::open(f->state.path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (s.fd < 0 || ::pwrite(s.fd, &m[14], len, offset) != static_cast<ssize_t>(len)) return;
            f->state.have += len;
            s.carried += len;
            // Completion is tested before the cut, so the block that finishes a file is
            // acknowledged even when it reaches cutAfterBytes.
            if (f->state.have == f->state.size) {
                f->state.complete = true;
                Send(id, Short(kAck, f->fileId));
            } else if (m_script.cutAfterBytes != 0 && s.carried >= m_script.cutAfterBytes) {
                Cut(id);
            }
            return;
        }
        case kEnd: {
            if (n != 6 || s.role != 1) return;
            File* f = FileById(s.fileId, nullptr);
            // A full file needs no answer here, as its last block already brought the kAck.
            if (f && f->state.have < f->state.size) {
                std::vector<uint8_t> r = Short(kSeek, f->fileId);
                Put32(r, f->state.have);
                Send(id, r);
            }
            return;
        }
        case kSeek: {
            if (n != 10 || s.role != 2 || m_script.stall) return;
            // Recorded before the range check, so Seeks also shows offsets that are then ignored.
            // An offset equal to the size is allowed, and Pump answers it with kEnd alone.
            m_seeks.push_back(Get32(&m[6]));
            File* f = FileById(s.fileId, nullptr);
            if (!f || Get32(&m[6]) > f->state.size) return;
            s.offset = Get32(&m[6]);
            s.sending = true;
            Pump(id);
            return;
        }
        case kAck:
            s.sending = false;
            return;
        default:
            return;
    }
}

// Sends blocks from s.offset until the file ends or the session stops taking data. It starts on a
// kSeek and is called again at each writable event, so its progress lives in the Session.
void TransferPeer::Pump(WORD id) {
    auto sit = m_sessions.find(id);
    if (sit == m_sessions.end()) return;
    Session& s = sit->second;
    if (!s.sending || s.role != 2 || !m_outbound[id].empty()) return;
    File* f = FileById(s.fileId, nullptr);
    if (!f) return;
    const int fd = ::open(f->state.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    std::vector<uint8_t> block;
    while (s.offset < f->state.size) {
        const uint32_t len = std::min<uint32_t>(kMaxBlock, f->state.size - s.offset);
        block.clear();
        Put16(block, kBlock);
        Put32(block, f->fileId);
        uint32_t wireOffset = s.offset;
        uint32_t wireLen = len;
        // A fault applies only to a session's first block and is cleared from the script once
        // used, so a later session sends normally.
        BlockFault fault = s.firstBlock ? m_script.blockFault : BlockFault::None;
        if (fault == BlockFault::WrongOffset) wireOffset = s.offset + 1;
        if (fault == BlockFault::Oversize) wireLen = kMaxBlock + 1;
        Put32(block, wireOffset);
        Put32(block, wireLen);
        // The header is 14 bytes. An oversize block is padded with zeros to 14 + 49153 bytes,
        // while pread still fills in only the real len.
        block.resize(14 + wireLen);
        if (::pread(fd, &block[14], len, s.offset) != static_cast<ssize_t>(len)) break;
        s.firstBlock = false;
        if (fault != BlockFault::None) m_script.blockFault = BlockFault::None;
        if (fault == BlockFault::Repeated) Send(id, block);
        Send(id, block);
        if (fault == BlockFault::WrongOffset) break;  // the receiver asks again
        // After an oversize block the next one is not where the receiver is:
        // it asks again from its end.
        s.offset += len;
        s.carried += len;
        // With cutAfterBytes at 100000, full blocks bring carried to 49152, 98304 and 147456, so
        // the cut follows the third.
        if (m_script.cutAfterBytes != 0 && s.carried >= m_script.cutAfterBytes) {
            ::close(fd);
            Cut(id);
            return;
        }
        if (!m_outbound[id].empty()) break;  // resumes when writable
    }
    ::close(fd);
    // If the last block was queued, kEnd waits: the next writable event flushes the queue and
    // calls Pump, which skips the loop and ends the file here.
    if (s.offset >= f->state.size && m_outbound[id].empty()) {
        s.sending = false;
        Send(id, Short(kEnd, f->fileId));
    }
}

}  // namespace transferpeer
