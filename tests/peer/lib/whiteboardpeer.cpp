/*
 * Accepts whiteboard sessions, applies their changes to a per-room XML tree and passes those
 * changes on. The manager's callback only notes a session id; the Loop thread then drains that
 * session's events, unframes each body and handles it under m_mu, collecting answers in a list
 * that is sent after the lock is released. Frames the manager cannot take yet wait in m_outbound
 * under m_outMu until the session is writable. Start must succeed before sessions are served, and
 * Stop joins the thread before the manager is released.
 */
#include "whiteboardpeer.h"

#include <tinyxml.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

#include "base/xmlparse.h"
#include "nexel32/grainnotify.h"
#include "wsessionmanager.h"

namespace whiteboardpeer {

namespace {

constexpr UINT kNotifyMessage = 1125;
constexpr size_t kMaxBody = 65535;
// Bodies longer than this are tried compressed; one of exactly 256 bytes still travels plain.
constexpr size_t kCompressAbove = 256;

constexpr uint16_t kLoginReq = 0x1500;
constexpr uint16_t kBye = 0x1501;
constexpr uint16_t kGetDocReq = 0x1503;
constexpr uint16_t kClearDoc = 0x1504;
constexpr uint16_t kInsertDocNode = 0x1505;
constexpr uint16_t kModifyDocNode = 0x1506;
constexpr uint16_t kDelDocNode = 0x1507;
constexpr uint16_t kLoginRep = 0x1510;
constexpr uint16_t kGetDocRep = 0x1513;

// Log-in results.
constexpr uint16_t kAccepted = 0;
constexpr uint16_t kWrongCredentials = 1;
constexpr uint16_t kEnded = 2;

// Peers by key: the notify record's user word is 32 bits.
std::mutex g_peersMu;
std::map<DWORD, WhiteboardPeer*> g_peers;
// Keys start at 1, so a peer that never registered keeps key 0 and its Stop erases nobody's entry.
DWORD g_nextKey = 1;

// Low byte first whatever the host's byte order: 0x1513 becomes 13 15.
void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}

void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// A four-byte body, type then value: Short(kBye) gives 01 15 00 00.
std::vector<uint8_t> Short(uint16_t type, uint16_t value = 0) {
    std::vector<uint8_t> b;
    Put16(b, type);
    Put16(b, value);
    return b;
}

// The strings of a node message from `offset` on: each a 16-bit length (with
// its NUL) and its bytes; false when they do not fit.
bool Texts(const std::vector<uint8_t>& body, size_t offset, size_t count, std::vector<std::string>* out) {
    for (size_t i = 0; i < count; ++i) {
        if (offset + 2 > body.size()) return false;
        const size_t n = Get16(&body[offset]);
        offset += 2;
        // A string may end exactly at the end of the body. Strings read before a failure stay in
        // `out`, so callers use it only after true.
        if (offset + n > body.size()) return false;
        std::string t(reinterpret_cast<const char*>(&body[offset]), n);
        // The counted length includes the terminator: 03 00 'a' 'b' 00 yields "ab" and moves the
        // offset on by 5.
        const size_t nul = t.find('\0');
        if (nul != std::string::npos) t.resize(nul);
        out->push_back(t);
        offset += n;
    }
    return true;
}

// One level of a node path: an element name and, optionally, one attribute that must have the
// given value.
struct Step {
    std::string name, attr, value;
};

// "Board ID=5/Page" gives {Board, ID, 5} and {Page, "", ""}. A slash always separates, so a value
// cannot contain one. An empty path gives no steps, and a non-empty one gives at least one, which
// ApplyChange relies on when it takes steps.back().
std::vector<Step> SplitPath(const std::string& path) {
    std::vector<Step> steps;
    size_t start = 0;
    while (start <= path.size() && !path.empty()) {
        size_t slash = path.find('/', start);
        const std::string s = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        Step st;
        const size_t sp = s.find(' ');
        st.name = s.substr(0, sp);
        if (sp != std::string::npos) {
            std::string rest = s.substr(sp + 1);
            const size_t eq = rest.find('=');
            st.attr = rest.substr(0, eq);
            while (!st.attr.empty() && st.attr.front() == ' ') st.attr.erase(0, 1);
            if (eq != std::string::npos) {
                st.value = rest.substr(eq + 1);
                while (!st.value.empty() && st.value.front() == ' ') st.value.erase(0, 1);
            }
        }
        steps.push_back(st);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return steps;
}

bool Matches(const TiXmlElement* e, const Step& st) {
    if (st.name != e->Value()) return false;
    // A step without an attribute matches by name alone, so FindChild then returns the first child
    // of that name.
    if (st.attr.empty()) return true;
    const char* v = e->Attribute(st.attr.c_str());
    return v && st.value == v;
}

TiXmlElement* FindChild(TiXmlElement* parent, const Step& st) {
    for (TiXmlElement* c = parent->FirstChildElement(); c; c = c->NextSiblingElement())
        if (Matches(c, st)) return c;
    return nullptr;
}

// The node a path names; with `create`, missing steps are made.
TiXmlElement* Resolve(TiXmlElement* root, const std::vector<Step>& steps, size_t count, bool create) {
    TiXmlElement* at = root;
    // `count` may stop short of the last step: ApplyChange passes size - 1 to reach the parent of
    // the node to modify, which for a one-step path is the root itself. Without `create`, a
    // missing step ends the walk with null.
    for (size_t i = 0; i < count && at; ++i) {
        TiXmlElement* next = FindChild(at, steps[i]);
        if (!next && create) {
            TiXmlElement e(steps[i].name.c_str());
            if (!steps[i].attr.empty()) e.SetAttribute(steps[i].attr.c_str(), steps[i].value.c_str());
            // The tree stores a copy of `e`, so the walk must go on from the returned node, not
            // from the local one.
            next = at->InsertEndChild(e)->ToElement();
        }
        at = next;
    }
    return at;
}

// Puts `e` under `parent`: in place of the child of its name with the same
// "ID" (or "Id"), or -- when it has neither -- the first of its name.
void Put(TiXmlElement* parent, const TiXmlElement& e) {
    const char* key = e.Attribute("ID") ? "ID" : (e.Attribute("Id") ? "Id" : nullptr);
    for (TiXmlElement* c = parent->FirstChildElement(e.Value()); c; c = c->NextSiblingElement(e.Value())) {
        const bool same = key ? (c->Attribute(key) && std::strcmp(c->Attribute(key), e.Attribute(key)) == 0)
                              : !c->Attribute("ID") && !c->Attribute("Id");
        if (same) {
            // Replacing keeps the element's place among its siblings; only an element with no
            // counterpart is appended at the end.
            parent->ReplaceChild(c, e);
            return;
        }
    }
    parent->InsertEndChild(e);
}

// The elements of a text, one after another; false when one does not parse.
bool Elements(const std::string& xml, std::vector<TiXmlElement>* out) {
    size_t off = 0;
    while (off < xml.size()) {
        while (off < xml.size() && std::isspace(static_cast<unsigned char>(xml[off]))) ++off;
        if (off >= xml.size()) break;
        TiXmlElement e("");
        size_t used = 0;
        // A parse that consumed nothing counts as a failure, since `off` would otherwise never
        // advance.
        if (!XmlParseElement(e, xml.data() + off, xml.size() - off, &used) || used == 0) return false;
        out->push_back(e);
        off += used;
    }
    // Empty or blank text is refused too, so after true there is at least one element and callers
    // may use front().
    return !out->empty();
}

std::string Print(const TiXmlElement& e) {
    TiXmlPrinter printer;
    // Stream printing leaves out indentation and line breaks, which makes the text compact.
    printer.SetStreamPrinting();
    e.Accept(&printer);
    return printer.Str();
}

}  // namespace

// The first byte tells how the rest is packed: 0 plain, 1 zlib. A body for which compression
// fails, or stays above kMaxBody, goes out plain instead.
std::vector<uint8_t> Frame(const std::vector<uint8_t>& body) {
    if (body.size() > kCompressAbove) {
        // `n` goes in as the room available, the worst case for this length, and comes back as the
        // size really used, to which the frame is then trimmed.
        uLongf n = compressBound(body.size());
        std::vector<uint8_t> f(n + 1);
        if (compress2(f.data() + 1, &n, body.data(), body.size(), Z_DEFAULT_COMPRESSION) == Z_OK && n <= kMaxBody) {
            f[0] = 1;
            f.resize(n + 1);
            return f;
        }
    }
    std::vector<uint8_t> f{0};
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

bool Unframe(const uint8_t* frame, size_t length, std::vector<uint8_t>* body) {
    if (!frame || length < 1) return false;
    if (frame[0] == 0) {
        if (length - 1 > kMaxBody) return false;
        body->assign(frame + 1, frame + length);
        return true;
    }
    if (frame[0] != 1) return false;
    // One byte more than the limit, so a body of 65536 bytes unpacks and is caught by the check on
    // `n`, while anything longer fails in uncompress for lack of room. After a failure `body`
    // holds scratch data.
    body->resize(kMaxBody + 1);
    uLongf n = body->size();
    if (uncompress(body->data(), &n, frame + 1, length - 1) != Z_OK || n > kMaxBody) return false;
    body->resize(n);
    return true;
}

WhiteboardPeer::WhiteboardPeer(IUnknown* host, const conferencepeer::ConferencePeerConfig& config)
    : m_host(host), m_config(config), m_chunkSize(config.whiteboard.chunkSize) {
    if (m_host) m_host->AddRef();
}

// Stop comes first because the manager was created with the host and must be let go before the
// host's reference is.
WhiteboardPeer::~WhiteboardPeer() {
    Stop();
    if (m_host) m_host->Release();
}

std::string WhiteboardPeer::AddrLink() const { return "TCP:127.0.0.1:" + std::to_string(m_port); }

void WhiteboardPeer::Log(const std::string& line) {
    if (m_options.log) m_options.log(line);
}

bool WhiteboardPeer::Start(const Options& options) {
    // A failed Start may leave m_object set; Stop has to release it before another attempt gets
    // past this check.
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
        // The key is entered before RegisterApplication hands it out, so the first notification
        // already finds this peer.
        m_key = g_nextKey++;
        g_peers[m_key] = this;
    }
    const GRAIN_NOTIFY notify = MakeCallbackNotify(&WhiteboardPeer::OnNotify, kNotifyMessage, m_key);
    if (FAILED(m_sm->RegisterApplication(m_config.whiteboard.appId, &notify, m_config.securityType))) return false;
    m_listenHandle = m_sm->AddTcpListen(options.listenIp, options.port, 1);
    if (m_listenHandle == 0) return false;
    m_port = options.port;
    if (m_port == 0) {
        char link[512];
        DWORD len = sizeof(link);
        if (SUCCEEDED(m_sm->GetListenAddrLink(link, &len, 1, 0))) {
            const std::string text(link, len);
            const size_t p = text.find("127.0.0.1:");
            if (p != std::string::npos) m_port = static_cast<WORD>(std::stoi(text.substr(p + 10)));
        }
    }
    if (m_port == 0) return false;
    // Started last, because the loop uses m_sm without checking it.
    m_thread = std::thread([this] { Loop(); });
    return true;
}

void WhiteboardPeer::Stop() {
    {
        std::lock_guard<std::mutex> lk(m_mu);
        m_stop = true;
    }
    m_cv.notify_all();
    // The join must happen without m_mu, which the loop needs in order to see m_stop and leave.
    if (m_thread.joinable()) m_thread.join();
    {
        // OnNotify holds this lock for its whole body, so taking it waits for a running callback;
        // later ones no longer find the key. It is released before m_sm->Stop(), since callbacks
        // arrive with the manager's locks held and would wait on it.
        std::lock_guard<std::mutex> lk(g_peersMu);
        g_peers.erase(m_key);
    }
    if (m_sm) m_sm->Stop();
    if (m_object) m_object->NonDelegatingRelease();
    m_object = nullptr;
    m_sm = nullptr;
}

// Called from inside the manager, so it only records the session id from lParam and wakes the
// loop. Holding g_peersMu throughout keeps `self` from being torn down meanwhile.
HRESULT WhiteboardPeer::OnNotify(const void*, DWORD, WPARAM, LPARAM lParam, DWORD, DWORD userData) {
    std::lock_guard<std::mutex> lk(g_peersMu);
    auto it = g_peers.find(userData);
    if (it == g_peers.end()) return E_FAIL;
    WhiteboardPeer* self = it->second;
    {
        std::lock_guard<std::mutex> lk2(self->m_mu);
        // Repeated notifications for a session merge into one entry; nothing is lost, because
        // Drain reads until no event is left.
        self->m_notified.insert(static_cast<WORD>(lParam));
    }
    self->m_cv.notify_all();
    return S_OK;
}

void WhiteboardPeer::Loop() {
    std::unique_lock<std::mutex> lk(m_mu);
    while (!m_stop) {
        // The timeout makes the loop pass at least about every 50 ms, even without a notification.
        m_cv.wait_for(lk, std::chrono::milliseconds(50), [this] { return m_stop || !m_notified.empty(); });
        if (m_stop) break;
        std::set<WORD> ids;
        ids.swap(m_notified);
        // Known sessions are polled on each pass as well, so only a session not yet accepted
        // depends on its notification.
        for (const auto& entry : m_sessions) ids.insert(entry.first);
        // Drain calls the manager and takes m_mu itself, and the mutex is not recursive.
        lk.unlock();
        for (WORD id : ids) Drain(id);
        lk.lock();
    }
}

void WhiteboardPeer::Drain(WORD id) {
    while (SESSION_EVENT* e = m_sm->GetSessionEvent(id)) {
        const DWORD kind = e->kind;
        std::vector<uint8_t> frame;
        // The bytes belong to the event, so they are copied before it is released.
        if (kind == SESSION_EVENT_DATA && e->data) frame.assign(e->data, e->data + e->length);
        m_sm->ReleaseSessionEvent(id, e);
        Outgoing out;
        {
            std::lock_guard<std::mutex> lk(m_mu);
            if (m_stop) return;
            if (kind == SESSION_EVENT_ACCEPTED) {
                // A fresh record, so a reused id does not inherit an earlier log-in.
                m_sessions[id] = Session{};
            } else if (kind == SESSION_EVENT_DATA) {
                std::vector<uint8_t> body;
                // The session check drops data still arriving after EndSession erased the entry;
                // without it, HandleBody's m_sessions[id] would create it again. Two bytes are the
                // least that hold a message type.
                if (m_sessions.count(id) && Unframe(frame.data(), frame.size(), &body) && body.size() >= 2)
                    HandleBody(id, frame, body, out);
            } else if (kind == SESSION_EVENT_CLOSED) {
                m_sessions.erase(id);
            }
        }
        m_cv.notify_all();
        if (kind == SESSION_EVENT_CLOSED) {
            std::lock_guard<std::mutex> lk(m_outMu);
            // Frames still waiting can no longer be delivered, and a later session with this id
            // must not receive them.
            m_outbound.erase(id);
            m_sm->CloseSession(id);
            return;
        }
        if (kind == SESSION_EVENT_WRITABLE) Flush(id);
        SendAll(out);
    }
}

void WhiteboardPeer::HandleBody(WORD id, const std::vector<uint8_t>& frame, std::vector<uint8_t>& body, Outgoing& out) {
    Session& s = m_sessions[id];
    const uint16_t type = Get16(body.data());
    if (type == kLoginReq) {
        HandleLogin(id, body, out);
        return;
    }
    // Until a log-in succeeds, and again after a Bye, everything but a log-in request is ignored
    // without an answer.
    if (!s.loggedIn) return;
    switch (type) {
        case kBye:
            s.loggedIn = false;
            Log("session " + std::to_string(id) + ": user " + std::to_string(s.userId) + " said bye");
            return;
        case kGetDocReq: {
            const std::string text = Print(Tree(s.roomId));
            const uint32_t total = static_cast<uint32_t>(text.size());
            // A chunk size of 0 would keep `off` from advancing and the loop from ending.
            const size_t chunk = m_chunkSize ? m_chunkSize : 1;
            // A text of 100000 bytes in chunks of 40000 goes out as 40000, 40000 and 20000. Each
            // chunk repeats the total length; the 16-bit field after it is 0 for the first chunk
            // and 1 for the rest. The tree prints at least its root, so there is always a first
            // chunk.
            for (size_t off = 0, i = 0; off < text.size(); off += chunk, ++i) {
                const size_t n = std::min(chunk, text.size() - off);
                std::vector<uint8_t> b;
                Put16(b, kGetDocRep);
                Put32(b, total);
                Put16(b, i == 0 ? 0 : 1);
                Put16(b, static_cast<uint16_t>(n));
                b.insert(b.end(), text.begin() + static_cast<std::ptrdiff_t>(off),
                         text.begin() + static_cast<std::ptrdiff_t>(off + n));
                out.emplace_back(id, Frame(b));
                m_chunks.push_back(n);
            }
            return;
        }
        case kClearDoc:
        case kInsertDocNode:
        case kModifyDocNode:
        case kDelDocNode:
            // A change that did not apply is not relayed, which keeps the other participants in
            // step with the tree held here.
            if (ApplyChange(s, body)) Relay(id, s.roomId, frame, out);
            return;
        default:
            return;
    }
}

void WhiteboardPeer::HandleLogin(WORD id, const std::vector<uint8_t>& body, Outgoing& out) {
    Session& s = m_sessions[id];
    // The layout is fixed: type at 0, user at 4, check code at 8, GUID at 12 to 27. Any other
    // length gets no reply.
    if (body.size() != 28) return;
    const DWORD userId = Get32(&body[4]);
    const DWORD checkCode = Get32(&body[8]);
    GUID guid{};
    guid.Data1 = Get32(&body[12]);
    guid.Data2 = Get16(&body[16]);
    guid.Data3 = Get16(&body[18]);
    std::memcpy(guid.Data4, &body[20], 8);
    const conferencepeer::Room* room = nullptr;
    for (const auto& r : m_config.rooms) {
        // The GUID cannot be turned back into a room, so each configured room's GUID is derived
        // again and compared.
        const GUID g = m_config.WhiteboardGuid(r.id);
        if (std::memcmp(&g, &guid, sizeof(GUID)) == 0) room = &r;
    }
    uint16_t result = kAccepted;
    // The null test comes first, as both checks read room->id. An ended user gets kEnded only with
    // the right check code.
    if (!room || m_config.WhiteboardCheckCode(room->id, userId) != checkCode)
        result = kWrongCredentials;
    else if (m_ended.count({room->id, userId}))
        result = kEnded;
    if (result == kAccepted) {
        s.roomId = room->id;
        s.userId = userId;
        s.loggedIn = true;
    } else {
        // A refused log-in also logs out a session that had been logged in before.
        s.loggedIn = false;
    }
    Log("session " + std::to_string(id) + ": user " + std::to_string(userId) + " log-in result " +
        std::to_string(result));
    // Six bytes: type, result and a zero word, so wrong credentials answer 10 15 01 00 00 00.
    std::vector<uint8_t> rep = Short(kLoginRep, result);
    Put16(rep, 0);
    out.emplace_back(id, Frame(rep));
}

// Created on first use, even by a mere read through Document. The element lives on the heap, so
// the reference stays valid when other rooms are added; callers hold m_mu.
TiXmlElement& WhiteboardPeer::Tree(DWORD roomId) {
    auto& t = m_trees[roomId];
    if (!t) t = std::make_unique<TiXmlElement>("WBDoc");
    return *t;
}

// True means the tree changed as asked and the frame may be relayed. Malformed messages are
// refused before the tree is touched.
bool WhiteboardPeer::ApplyChange(Session& s, std::vector<uint8_t>& body) {
    TiXmlElement& root = Tree(s.roomId);
    const uint16_t type = Get16(body.data());
    std::vector<std::string> t;
    if (type == kClearDoc) {
        if (body.size() != 4) return false;
        // Only the children go; the "WBDoc" root stays in place.
        root.Clear();
        return true;
    }
    if (type == kInsertDocNode) {
        // Strings start at 4 here, after a 16-bit field that is not read, but at 2 for modify and
        // delete. The first is the parent path and the third the elements; the second is ignored.
        if (body.size() < 4 || !Texts(body, 4, 3, &t)) return false;
        std::vector<TiXmlElement> elements;
        // Parsed before Resolve, which may add missing steps, so bad text leaves no empty nodes
        // behind.
        if (!Elements(t[2], &elements)) return false;
        TiXmlElement* parent = &root;
        // An empty path means the root itself.
        if (!t[0].empty()) parent = Resolve(&root, SplitPath(t[0]), SplitPath(t[0]).size(), true);
        if (!parent) return false;
        for (const TiXmlElement& e : elements) Put(parent, e);
        return true;
    }
    if (type == kModifyDocNode) {
        if (!Texts(body, 2, 2, &t) || t[0].empty()) return false;
        std::vector<TiXmlElement> elements;
        if (!Elements(t[1], &elements)) return false;
        const std::vector<Step> steps = SplitPath(t[0]);
        TiXmlElement* parent = Resolve(&root, steps, steps.size() - 1, true);
        if (!parent) return false;
        // An existing node is replaced where it stands; otherwise the new one is appended, so
        // modify also works as insert. Only the first element of the text is used.
        TiXmlElement* old = FindChild(parent, steps.back());
        if (old)
            parent->ReplaceChild(old, elements.front());
        else
            parent->InsertEndChild(elements.front());
        return true;
    }
    if (type == kDelDocNode) {
        if (!Texts(body, 2, 1, &t) || t[0].empty()) return false;
        const std::vector<Step> steps = SplitPath(t[0]);
        // Nothing is created on the way to a deletion: a missing node returns false and the
        // message is not passed on.
        TiXmlElement* node = Resolve(&root, steps, steps.size(), false);
        if (!node) return false;
        // The path has at least one step, so `node` is never the root and has a parent.
        // RemoveChild also frees it.
        node->Parent()->RemoveChild(node);
        return true;
    }
    return false;
}

void WhiteboardPeer::Relay(WORD from, DWORD roomId, const std::vector<uint8_t>& frame, Outgoing& out) {
    for (const auto& [id, s] : m_sessions)
        if (id != from && s.loggedIn && s.roomId == roomId) out.emplace_back(id, frame);
}

void WhiteboardPeer::SendAll(const Outgoing& out) {
    for (const auto& [id, frame] : out) SendOrQueue(id, frame);
}

// The manager calls the notify callback (which takes m_mu) with its own locks
// held, so calls into the manager are made under m_outMu only.
void WhiteboardPeer::SendOrQueue(WORD id, const std::vector<uint8_t>& frame) {
    std::lock_guard<std::mutex> lk(m_outMu);
    auto& q = m_outbound[id];
    // A non-empty queue means earlier frames are still waiting; sending now would overtake them.
    if (q.empty()) {
        const HRESULT hr = m_sm->SendData(id, frame.data(), static_cast<DWORD>(frame.size()));
        // Only E_PENDING keeps a frame for later; any other result, failures included, ends its
        // handling.
        if (hr != E_PENDING) return;
    }
    q.push_back(frame);
}

void WhiteboardPeer::Flush(WORD id) {
    std::lock_guard<std::mutex> lk(m_outMu);
    auto& q = m_outbound[id];
    while (!q.empty()) {
        // The frame stays at the front while the manager is not ready, and the next writable event
        // resumes with it.
        if (m_sm->SendData(id, q.front().data(), static_cast<DWORD>(q.front().size())) == E_PENDING) return;
        q.pop_front();
    }
}

bool WhiteboardPeer::SendBye(DWORD roomId, DWORD userId) {
    std::vector<WORD> ids;
    {
        std::lock_guard<std::mutex> lk(m_mu);
        for (auto& [id, s] : m_sessions)
            if (s.loggedIn && s.roomId == roomId && s.userId == userId) {
                ids.push_back(id);
                // The connection stays open and m_ended is untouched, so the user can log in again
                // on the same session.
                s.loggedIn = false;
            }
    }
    // Sent after m_mu is released: the callback takes m_mu under the manager's locks, so the
    // opposite order could deadlock.
    for (WORD id : ids) SendOrQueue(id, Frame(Short(kBye)));
    return !ids.empty();
}

bool WhiteboardPeer::EndSession(DWORD roomId, DWORD userId) {
    std::vector<WORD> ids;
    {
        std::lock_guard<std::mutex> lk(m_mu);
        // Recorded even when the user has no session now, so a later log-in is refused although
        // this call returns false.
        m_ended.insert({roomId, userId});
        for (auto it = m_sessions.begin(); it != m_sessions.end();) {
            // loggedIn is not tested, so a session that already said bye is closed as well.
            if (it->second.roomId == roomId && it->second.userId == userId) {
                ids.push_back(it->first);
                it = m_sessions.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::lock_guard<std::mutex> lk(m_outMu);
    for (WORD id : ids) {
        m_outbound.erase(id);
        m_sm->CloseSession(id);
    }
    Log("user " + std::to_string(userId) + " ended in room " + std::to_string(roomId));
    return !ids.empty();
}

void WhiteboardPeer::SetChunkSize(DWORD bytes) {
    std::lock_guard<std::mutex> lk(m_mu);
    // Clamped to 1 up to kMaxChunk, so 0 becomes 1.
    m_chunkSize = std::min<DWORD>(std::max<DWORD>(bytes, 1), conferencepeer::WhiteboardSettings::kMaxChunk);
}

std::string WhiteboardPeer::Document(DWORD roomId) {
    std::lock_guard<std::mutex> lk(m_mu);
    return Print(Tree(roomId));
}

std::vector<DWORD> WhiteboardPeer::LoggedIn(DWORD roomId) {
    std::lock_guard<std::mutex> lk(m_mu);
    std::vector<DWORD> users;
    // One entry per session in id order: a user logged in twice appears twice.
    for (const auto& [id, s] : m_sessions)
        if (s.loggedIn && s.roomId == roomId) users.push_back(s.userId);
    return users;
}

std::vector<size_t> WhiteboardPeer::ChunksSent() {
    std::lock_guard<std::mutex> lk(m_mu);
    return m_chunks;
}

bool WhiteboardPeer::WaitFor(const std::function<bool()>& pred, DWORD ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock<std::mutex> lk(m_mu);
    for (;;) {
        // The predicate runs without m_mu because it may call methods such as LoggedIn or
        // Document, which lock it themselves. It is tested before the deadline, so even `ms` of 0
        // gives it one try.
        lk.unlock();
        if (pred()) return true;
        lk.lock();
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // The short wait repeats the test for changes that wake nobody, such as those made by
        // SendBye.
        m_cv.wait_for(lk, std::chrono::milliseconds(5));
    }
}

}  // namespace whiteboardpeer
