/*
 * Links a whiteboard model to its server in both directions. Inbound, a session notification
 * becomes a pooled node, the worker passes it to the marshal callback, and OnMessage drains the
 * session's events into the message processor, whose callbacks turn path and XML into calls on
 * m_response. Outbound, the request methods build the same kind of path and XML and give them to
 * the processor. Bind has to succeed before Connect, because opening a session needs the buffer
 * allocator; the login reply then triggers the document request. Session threads reach an object
 * through the registry, guarded by g_registryMu, and check m_sessionId, which is atomic for that
 * reason.
 */
#include "clientsocket.h"

#include <tinyxml.h>

#include <QDebug>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "base/welementallocator.h"
#include "base/xmlparse.h"
#include "kvlink/isessionmanager.h"
#include "sketchpadlog.h"

namespace {

// Objects by registry id: the notify record's user word is 32 bits.
std::mutex g_registryMu;
// Guarded by g_registryMu, like the map below. Ids start at 1, and 0 is skipped when the counter
// wraps.
uint32_t g_nextRegistryId = 1;

// The caller must hold g_registryMu for as long as it uses the map or an iterator into it.
std::map<uint32_t, ClientSocket*>& Registry() {
    static std::map<uint32_t, ClientSocket*> registry;
    return registry;
}

// Nodes outlive any one object: one still queued for the GUI thread when its
// object goes only returns here.
GRAINLIB::WElementAllocator<CMsgMpNode>& NodePool() {
    static GRAINLIB::WElementAllocator<CMsgMpNode> pool(10);
    return pool;
}

// Trace texts are cut here: a whole document can be megabytes.
constexpr size_t kTraceTextMax = 1024;

void TraceText(const char* what, const char* text) {
    QByteArray t(text ? text : "");
    // The cut counts bytes, so it can split a multi-byte UTF-8 character; fromUtf8 then shows a
    // replacement character at the end of the trace.
    if (static_cast<size_t>(t.size()) > kTraceTextMax) t = t.left(static_cast<int>(kTraceTextMax)) + "...";
    qCDebug(lcSketchpad).noquote() << "[whiteboard]" << what << QString::fromUtf8(t);
}

// Accepts a null element and returns false for it, so callers can pass the result of
// FirstChildElement without a check of their own.
bool Attr(const TiXmlElement* e, const char* name, int* out) { return e && wbxml::ParseInt(e->Attribute(name), out); }

// One element from the start of `xml`; false when it does not parse or
// nests too deep.
bool ParseOne(const char* xml, size_t size, TiXmlElement* out, size_t* used = nullptr) {
    // The nesting check runs before the parser, so text that nests too deep is refused without
    // being parsed.
    if (!xml || !wbxml::NestingWithin(xml, size)) return false;
    return XmlParseElement(*out, xml, size, used);
}

bool Named(const TiXmlElement* e, const char* name) { return e && std::strcmp(e->Value(), name) == 0; }

// Formats with fewer than three %d ignore the surplus arguments. The longest path used here has 31
// fixed characters and three ints of at most 11 characters, 64 in all, so the 128-byte buffer does
// not truncate it.
std::string Format(const char* fmt, int a, int b = 0, int c = 0) {
    char buf[128];
    std::snprintf(buf, sizeof(buf), fmt, a, b, c);
    return buf;
}

}  // namespace

ClientSocket::ClientSocket() {
    std::lock_guard<std::mutex> lk(g_registryMu);
    m_registryId = g_nextRegistryId++;
    // After id 4294967295 the unsigned counter wraps to 0 and is moved on to 1.
    if (g_nextRegistryId == 0) g_nextRegistryId = 1;
    Registry()[m_registryId] = this;
}

ClientSocket::~ClientSocket() {
    // The session first: with its notify cleared nothing new is queued.
    CloseOwnSession();
    {
        // Waits for a notify callback that is inside this object, since the callback holds the
        // same lock during its call. After the erase, late callbacks and marshalled nodes find no
        // object. The lock is not held while the session is closed above, because the callback
        // needs it too.
        std::lock_guard<std::mutex> lk(g_registryMu);
        Registry().erase(m_registryId);
    }
    // The order matters: the flag is cleared first so that the worker sees it at its next loop
    // test, then the queue is closed and the thread stopped. After that nothing else pops, and the
    // nodes left over can be returned to the pool. The processor is released before the allocator
    // it was initialised with.
    m_running = 0;
    m_queue.Close();
    StopThread();
    for (CMsgMpNode* n : m_queue.TakeRemaining()) NodePool().Free(n);
    m_processor.Release();
    if (m_allocator) m_allocator->Release();
    m_allocator = nullptr;
}

// Does nothing without a session, so both the destructor and OpenSession can call it at any time.
// The notify is replaced by an empty record before the close, and the id becomes 0 last, after
// which OnSessionCallback refuses whatever still arrives.
void ClientSocket::CloseOwnSession() {
    const uint16_t id = m_sessionId;
    if (!m_sessions || id == 0) return;
    const GRAIN_NOTIFY none{};
    m_sessions->SetSessionNotify(id, &none);
    m_sessions->CloseSession(id);
    m_sessionId = 0;
}

// May be called again: the allocator reference from an earlier call is released before a new one
// is asked for. The reference obtained here belongs to this object until the next Bind or the
// destructor. With a null host the result is false and m_allocator stays null, which also makes
// OpenSession fail.
bool ClientSocket::Bind(ISessionManager2* sessions, IUnknown* host, IUnknown* fileManager, const GRAIN_NOTIFY& notify,
                        WBMarshalCallback marshal) {
    m_sessions = sessions;
    m_host = host;
    m_fileManager = fileManager;
    m_notify = notify;
    m_marshal = marshal;
    if (m_allocator) m_allocator->Release();
    m_allocator = nullptr;
    if (!m_host) return false;
    return SUCCEEDED(m_host->QueryInterface(IID_IWMsgBufferAllocator, reinterpret_cast<void**>(&m_allocator))) &&
           m_allocator != nullptr;
}

bool ClientSocket::Connect(const GUID& guid, uint32_t userId, uint32_t checkCode, uint16_t appId, const char* address) {
    // The login values are stored before the session is opened because they are used later, when
    // the created event arrives and OnSessionEvent writes the login request.
    m_guid = guid;
    m_userId = userId;
    m_checkCode = checkCode;
    m_appId = appId;
    m_address = address ? address : "";
    // Set before the thread starts: ThreadProcEx tests the flag at once and would return if it
    // still read 0. The next line then records whether the start succeeded.
    m_running = 1;
    m_running = StartThread(true) ? 1 : 0;
    return OpenSession(m_appId, m_address);
}

// Fails when Bind has not supplied a session manager and an allocator, or when CreateSession
// returns 0. While CreateSession runs, m_sessionId is 0, so OnSessionCallback turns down
// notifications that arrive early.
bool ClientSocket::OpenSession(uint16_t appId, const std::string& address) {
    if (!m_sessions || !m_allocator) return false;
    // A session opened before (a second Connect) is closed, not left open.
    CloseOwnSession();
    const GRAIN_NOTIFY notify = MakeCallbackNotify(&ClientSocket::sessionNotifyCallback, kNotifyMessage, m_registryId);
    const WORD id = m_sessions->CreateSession(address.c_str(), 0, appId, &notify);
    if (id == 0) return false;
    m_sessionId = id;
    m_processor.Init(this, m_sessions, m_allocator, id);
    // A notification that came before the id was known was refused; the
    // events it announced wait in the session: look at them once.
    OnSessionCallback(kNotifyMessage, 0, id, 0, m_registryId);
    return true;
}

HRESULT ClientSocket::sessionNotifyCallback(const void*, DWORD message, WPARAM wParam, LPARAM lParam, DWORD,
                                            DWORD userData) {
    if (message == kNotifyMessage) {
        // Held across the call, not just the lookup, so that the destructor cannot remove the
        // object while it is in use. OnSessionCallback therefore must not lock g_registryMu again:
        // std::mutex is not recursive.
        std::lock_guard<std::mutex> lk(g_registryMu);
        auto it = Registry().find(userData);
        if (it != Registry().end())
            it->second->OnSessionCallback(message, static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam), 0,
                                          userData);
    }
    return 1;
}

// Queues a wake-up, not the event itself: the node carries the session id, and OnMessage later
// takes whatever events the session holds. One node can thus serve several events, and later nodes
// may find none.
int ClientSocket::OnSessionCallback(uint32_t message, uint32_t eventCode, uint32_t sessionId, uint32_t fourth,
                                    uint32_t userValue) {
    (void)fourth;
    (void)userValue;
    if (!m_sessions || sessionId != m_sessionId || sessionId == 0) return -1;
    CMsgMpNode* node = NodePool().Alloc();
    if (!node) return 0;
    node->message = message;
    node->param1 = eventCode;
    node->param2 = sessionId;
    node->param3 = m_registryId;  // the notification's user value: this object's registry id
    node->object = nullptr;
    // A node that the queue does not accept still belongs to this method and goes back to the
    // pool.
    if (!m_queue.Push(node)) {
        NodePool().Free(node);
        return 0;
    }
    return 1;
}

unsigned ClientSocket::ThreadProcEx() {
    // An empty Pop leads back to the test of m_running, which is how the worker notices a stop.
    // Once passed to the marshal callback, a node belongs to HandleMessage, which frees it itself
    // or through OnMessage; without a callback it is freed here.
    while (m_running) {
        CMsgMpNode* node = m_queue.Pop(kWaitMs);
        if (!node) continue;
        if (m_marshal)
            m_marshal(FunctionMsgHandler<&ClientSocket::HandleMessage>::instance(), node);
        else
            NodePool().Free(node);
    }
    return 0;
}

// Looks the object up again by id, because it may have been destroyed between queueing and this
// call.
void ClientSocket::HandleMessage(void* message) {
    auto* node = static_cast<CMsgMpNode*>(message);
    if (!node) return;
    ClientSocket* self = nullptr;
    {
        // Released before OnMessage runs. Holding it while a whole document is applied would block
        // the session threads in sessionNotifyCallback.
        std::lock_guard<std::mutex> lk(g_registryMu);
        auto it = Registry().find(node->param3);
        if (it != Registry().end()) self = it->second;
    }
    // The object is destroyed only on this (the GUI) thread, so it stays
    // while its node is handled.
    if (self)
        self->OnMessage(node);
    else
        NodePool().Free(node);
}

// Takes over the node and returns it to the pool on each path, including a message number it does
// not handle or a missing session manager.
void ClientSocket::OnMessage(CMsgMpNode* node) {
    if (!node) return;
    if (node->message == kNotifyMessage && m_sessions) {
        const WORD id = static_cast<WORD>(node->param2);
        // Each event is given back to the session after it is handled and before the next is
        // taken, so its data must not be kept beyond OnSessionEvent.
        while (SESSION_EVENT* e = m_sessions->GetSessionEvent(id)) {
            OnSessionEvent(*e);
            m_sessions->ReleaseSessionEvent(id, e);
        }
    }
    NodePool().Free(node);
}

void ClientSocket::OnSessionEvent(const SESSION_EVENT& e) {
    // Events can come from a session that has since been replaced. If a node names session 5 and a
    // second Connect has made 6 the current one, the events of 5 are not own: most kinds close
    // session 5, and its data is ignored.
    const bool own = e.sessionId == m_sessionId && m_sessionId != 0;
    switch (e.kind) {
        case SESSION_EVENT_CREATED:
            if (own)
                m_processor.WriteLoginReq(m_userId, m_checkCode, m_guid);
            else
                m_sessions->CloseSession(e.sessionId);
            break;
        case SESSION_EVENT_CREATE_FAILED:
            if (own)
                SendNotify(kStateFailed);
            else
                m_sessions->CloseSession(e.sessionId);
            break;
        case SESSION_EVENT_CLOSED:
            if (own)
                SendNotify(kStateLost);
            else
                m_sessions->CloseSession(e.sessionId);
            break;
        case SESSION_EVENT_DATA:
            // Another session's data is not ours to apply.
            if (own) m_processor.ProcessMsg(e.data, e.length);
            break;
        case SESSION_EVENT_WRITABLE:
            if (own)
                m_processor.OnWritable();
            else
                m_sessions->CloseSession(e.sessionId);
            break;
        case SESSION_EVENT_RECONNECTING:
        case SESSION_EVENT_RECONNECTED:
            if (!own) m_sessions->CloseSession(e.sessionId);
            break;
        default:
            break;
    }
}

int ClientSocket::SendNotify(int event) {
    qCDebug(lcSketchpad).noquote() << "[whiteboard] SendNotify event=" + QString::number(event);
    // Stored before the notification goes out, so a listener that calls GetState in response reads
    // the new value.
    m_state = event;
    return GrainNotify(m_notify, static_cast<WPARAM>(event), 0) ? 1 : 0;
}

// ---- received messages ----

int ClientSocket::OnLoginRep(uint16_t result) {
    // Any result other than 0 is a refusal, which is announced through SendNotify. Success is
    // recorded in m_state and m_loggedIn without a notification, and the document request follows
    // at once.
    qCDebug(lcSketchpad).noquote() << "[whiteboard] OnLoginRep result=" + QString::number(result);
    if (result != 0) {
        m_loggedIn = 0;
        SendNotify(kStateRefused);
        return 0;
    }
    m_state = kStateLoggedIn;
    m_loggedIn = 1;
    // A new login starts over: the next SendNewBoard will send a selection along with its board.
    m_selectionAnnounced = 0;
    m_processor.WriteGetDocReq();
    return 1;
}

int ClientSocket::OnBye() {
    m_selectionAnnounced = 0;
    m_loggedIn = 0;
    SendNotify(kStateLost);
    return 1;
}

// Boards are applied before WBSel so that the selection can refer to a board the model has already
// opened. The result is 1 when a WBSel was found; without one it is 0, although the boards before
// it have been applied.
int ClientSocket::OnGetDocRep(const char* text, uint32_t length) {
    TraceText("ClientSocket::OnGetDocRep()", text);
    if (!text || !*text || length == 0) return 0;
    TiXmlElement root("");
    if (!ParseOne(text, length, &root)) return 0;
    for (const TiXmlElement* c = root.FirstChildElement("WBItem"); c; c = c->NextSiblingElement("WBItem"))
        ApplyBoard(c);
    const TiXmlElement* sel = root.FirstChildElement("WBSel");
    if (!sel) return 0;
    ApplySel(sel);
    return 1;
}

int ClientSocket::OnClearDoc() {
    TraceText("ClientSocket::OnClearDoc()", "");
    m_selectionAnnounced = 0;
    if (m_response) m_response->OnClearBoards();
    return 1;
}

// The path in text1 decides how text3 is read. An empty path means a top-level WBSel or WBItem;
// "WBItem ID=3" means one part of board 3; "WBItem ID=3/Doc/Page Id=2" means a run of Obj elements
// for page 2. Elements with other names are skipped and still count as handled.
int ClientSocket::OnInsertDocNode(uint8_t, uint8_t, const char* text1, const char*, const char* text3) {
    TraceText("ClientSocket::OnInsertDocNode()", text3);
    if (!text3) return 0;
    const size_t size = std::strlen(text3);
    if (!text1 || !*text1) {
        TiXmlElement e("");
        if (!ParseOne(text3, size, &e)) return 0;
        if (Named(&e, "WBSel"))
            ApplySel(&e);
        else if (Named(&e, "WBItem"))
            ApplyBoard(&e);
        return 1;
    }
    // Copied because SplitPathStep works on a writable buffer. The copy has to stay alive while
    // the steps are read.
    std::string path(text1);
    wbxml::PathStep step;
    char* rest = wbxml::SplitPathStep(&path[0], &step);
    int board = 0;
    if (!wbxml::StepInt(step, "WBItem", "ID", &board)) return 0;
    if (!rest) {
        TiXmlElement e("");
        if (!ParseOne(text3, size, &e)) return 0;
        if (Named(&e, "Tool"))
            ApplyTool(board, &e);
        else if (Named(&e, "Rotate"))
            ApplyRotate(board, &e);
        else if (Named(&e, "BkColor"))
            ApplyBkColor(board, &e);
        else if (Named(&e, "Doc"))
            ApplyDoc(board, &e);
        return 1;
    }
    rest = wbxml::SplitPathStep(rest, &step);
    if (!step.name || std::strcmp(step.name, "Doc") != 0) return 1;
    wbxml::SplitPathStep(rest, &step);
    int page = 0;
    if (!wbxml::StepInt(step, "Page", "Id", &page)) return 0;
    // A sequence of elements, one after another.
    if (!wbxml::NestingWithin(text3, size)) return 0;
    size_t off = 0;
    while (off < size) {
        while (off < size && (text3[off] == ' ' || text3[off] == '\n' || text3[off] == '\r' || text3[off] == '\t'))
            ++off;
        if (off >= size) break;
        TiXmlElement e("");
        size_t used = 0;
        // Without the test for 0 consumed bytes the offset would stand still and the loop would
        // not end. Objects applied before a parse failure stay in the model.
        if (!XmlParseElement(e, text3 + off, size - off, &used) || used == 0) break;
        off += used;
        if (!Named(&e, "Obj")) continue;
        int id = 0, type = 0;
        // An Obj without a readable ID or Type ends the run with 0; those before it remain
        // applied.
        if (!Attr(&e, "ID", &id) || !Attr(&e, "Type", &type)) return 0;
        ApplyObj(board, page, &e, true);
    }
    return 1;
}

// Follows paths such as "WBSel", "WBItem ID=3/Tool" and "WBItem ID=3/Doc/Page Id=2/Obj ID=7". For
// the parts of a board the last step of the path picks the applier, and the name of the element in
// xml is not compared.
int ClientSocket::OnModifyDocNode(const char* path, const char* xml) {
    TraceText("ClientSocket::OnModifyDocNode()", xml);
    if (!xml || !path) return 0;
    const size_t size = std::strlen(xml);
    std::string p(path);
    wbxml::PathStep step;
    char* rest = wbxml::SplitPathStep(&p[0], &step);
    if (step.name && std::strcmp(step.name, "WBSel") == 0) {
        TiXmlElement e("");
        int sel = 0;
        if (!ParseOne(xml, size, &e) || !Attr(&e, "Sel", &sel)) return 0;
        if (m_response) m_response->OnSelectBoard(sel);
        return 1;
    }
    int board = 0;
    if (!wbxml::StepInt(step, "WBItem", "ID", &board) || !rest) return 0;
    rest = wbxml::SplitPathStep(rest, &step);
    if (!step.name) return 0;
    const std::string what = step.name;
    if (what == "Doc") {
        int page = 0, obj = 0;
        rest = wbxml::SplitPathStep(rest, &step);
        if (!wbxml::StepInt(step, "Page", "Id", &page)) return 0;
        wbxml::SplitPathStep(rest, &step);
        // The object id in the path only has to be readable; ApplyObj takes the id it uses from
        // the element's own ID attribute.
        if (!wbxml::StepInt(step, "Obj", "ID", &obj)) return 0;
        TiXmlElement e("");
        if (ParseOne(xml, size, &e) && Named(&e, "Obj")) ApplyObj(board, page, &e, false);
        return 1;
    }
    TiXmlElement e("");
    const bool parsed = ParseOne(xml, size, &e);
    // XML that does not parse changes nothing but still returns 1, as in the Doc branch above.
    if (!parsed) return 1;
    if (what == "Tool")
        ApplyTool(board, &e);
    else if (what == "Rotate")
        ApplyRotate(board, &e);
    else if (what == "BkColor")
        ApplyBkColor(board, &e);
    else if (what == "Indicator")
        ApplyIndicator(board, &e);
    else if (what == "Scroll")
        ApplyScroll(board, &e);
    // Action: its name is read; nothing is applied.
    return 1;
}

// "WBItem ID=3" closes the whole board and also reports it to the event callback; "WBItem
// ID=3/Doc/Page Id=2/Obj ID=7" deletes one object. A FileList step returns 0, and other steps
// besides Doc return 1 without any change.
int ClientSocket::OnDelDocNode(const char* path) {
    TraceText("ClientSocket::OnDelDocNode()", path);
    if (!path) return 0;
    std::string p(path);
    wbxml::PathStep step;
    char* rest = wbxml::SplitPathStep(&p[0], &step);
    int board = 0;
    if (!wbxml::StepInt(step, "WBItem", "ID", &board)) return 0;
    if (!rest) {
        if (m_response) m_response->OnCloseBoard(board);
        if (m_eventCallback) m_eventCallback(1, static_cast<uint32_t>(board));
        return 1;
    }
    rest = wbxml::SplitPathStep(rest, &step);
    if (step.name && std::strcmp(step.name, "FileList") == 0) return 0;
    if (!step.name || std::strcmp(step.name, "Doc") != 0) return 1;
    int page = 0, obj = 0;
    rest = wbxml::SplitPathStep(rest, &step);
    if (!wbxml::StepInt(step, "Page", "Id", &page)) return 0;
    wbxml::SplitPathStep(rest, &step);
    if (!wbxml::StepInt(step, "Obj", "ID", &obj)) return 0;
    // Pages count from 1 in paths and from 0 in the model, so "Page Id=1" is index 0.
    if (m_response) m_response->OnDeleteObject(board, page - 1, obj);
    return 1;
}

// ---- appliers ----

void ClientSocket::ApplySel(const TiXmlElement* e) {
    int sel = 0;
    if (Attr(e, "Sel", &sel) && m_response) m_response->OnSelectBoard(sel);
}

// ID, Name, FileList, Tool and Doc are all required; if one is absent, the board is not opened at
// all. Scroll, Rotate and BkColor are optional.
void ClientSocket::ApplyBoard(const TiXmlElement* e) {
    int id = 0;
    const char* name = e ? e->Attribute("Name") : nullptr;
    if (!Attr(e, "ID", &id) || !name) return;
    const TiXmlElement* fileList = e->FirstChildElement("FileList");
    const TiXmlElement* tool = e->FirstChildElement("Tool");
    const TiXmlElement* doc = e->FirstChildElement("Doc");
    if (!fileList || !tool || !doc) return;
    if (m_response) m_response->OnOpenBoard(id, 1, name);
    // The board must be open before its document is built, and the pages must exist before
    // ApplyTool names the current one.
    ApplyDoc(id, doc);
    // FileList: each File's Guid, Link, AppID and CheckCode are accepted and
    // not applied.
    ApplyTool(id, tool);
    if (const TiXmlElement* s = e->FirstChildElement("Scroll")) ApplyScroll(id, s);
    ApplyRotate(id, e->FirstChildElement("Rotate"));
    ApplyBkColor(id, e->FirstChildElement("BkColor"));
}

void ClientSocket::ApplyDoc(int boardId, const TiXmlElement* e) {
    if (!e || !m_response) return;
    // Comes before the attributes are checked, so a Doc without a usable Count, Width or Height
    // leaves the board reset and without new pages.
    m_response->OnResetDoc(boardId);
    int count = 0, width = 0, height = 0, type = 1;
    if (!Attr(e, "Count", &count) || count <= 0 || !Attr(e, "Width", &width) || !Attr(e, "Height", &height)) return;
    // Type is optional: the result is ignored, and the variable starts at 1.
    Attr(e, "Type", &type);
    // A peer's numbers bound what is built: pages and page sizes.
    count = std::min(count, kMaxPages);
    width = std::clamp(width, 1, kMaxPageSide);
    height = std::clamp(height, 1, kMaxPageSide);
    for (int i = 0; i < count; ++i) m_response->OnAddPage(boardId, width, height, type);
    int n = 1;
    for (const TiXmlElement* page = e->FirstChildElement("Page"); page; page = page->NextSiblingElement("Page")) {
        int pid = 0;
        // Compared with the limited count, so that objects are added just to pages created above.
        // Page elements are numbered by position in n; Id must be readable and within the count.
        if (!Attr(page, "Id", &pid) || pid > count || n > count) break;
        for (const TiXmlElement* obj = page->FirstChildElement("Obj"); obj; obj = obj->NextSiblingElement("Obj"))
            ApplyObj(boardId, n, obj, true);
        ++n;
    }
}

void ClientSocket::ApplyTool(int boardId, const TiXmlElement* e) {
    int sel = 0, zoom = 0;
    // Sel counts pages from 1 and the model from 0: Sel 1 selects index 0. Both attributes must be
    // present, or nothing changes.
    if (Attr(e, "Sel", &sel) && Attr(e, "Zoom", &zoom) && m_response) m_response->OnToolChanged(boardId, sel - 1, zoom);
}

void ClientSocket::ApplyRotate(int boardId, const TiXmlElement* e) {
    int angle = 0;
    if (Attr(e, "Angle", &angle) && m_response) m_response->OnRotate(boardId, angle);
}

void ClientSocket::ApplyBkColor(int boardId, const TiXmlElement* e) {
    int color = 0;
    if (!Attr(e, "color", &color) || !m_response) return;
    // Taken apart from the lowest byte up, and unsigned so that a negative value shifts cleanly.
    // The value 16744512 (0xFF8040) is passed on as 64, 128, 255.
    const uint32_t c = static_cast<uint32_t>(color);
    m_response->OnBackColor(boardId, static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                            static_cast<int>((c >> 16) & 0xFF));
}

void ClientSocket::ApplyIndicator(int boardId, const TiXmlElement* e) {
    int x = 0, y = 0;
    if (Attr(e, "X", &x) && Attr(e, "Y", &y) && m_response) m_response->OnIndicator(boardId, x, y);
}

void ClientSocket::ApplyScroll(int boardId, const TiXmlElement* e) {
    int x = 0, y = 0, cx = 0, cy = 0;
    if (!Attr(e, "ptX", &x) || !Attr(e, "cyRate", &cy)) return;
    const bool hasY = Attr(e, "ptY", &y);
    if (!hasY && !Attr(e, "cxRate", &cx)) return;
    if (!hasY) y = 0;
    if (m_response) m_response->OnScroll(boardId, x, y);
}

// Shared by insert and update, which differ in the final model call. pageNumber counts from 1. An
// element lacking one of the five attributes is dropped, and so is one whose Type is neither 3 nor
// 4.
void ClientSocket::ApplyObj(int boardId, int pageNumber, const TiXmlElement* e, bool insert) {
    int id = 0, type = 0, ls = 0, lw = 0, lc = 0;
    if (!Attr(e, "ID", &id) || !Attr(e, "Type", &type) || !Attr(e, "LS", &ls) || !Attr(e, "LW", &lw) ||
        !Attr(e, "LC", &lc))
        return;
    if (type != 3 && type != 4) return;
    std::vector<velmora::WBPoint> points;
    for (const TiXmlElement* pt = e->FirstChildElement("Pt"); pt; pt = pt->NextSiblingElement("Pt")) {
        int pid = 0;
        velmora::WBPoint p;
        // The first unreadable point ends the list, and the object is still applied with the
        // points before it. Points keep their order in the document; Id is required but does not
        // sort them.
        if (!Attr(pt, "Id", &pid) || !Attr(pt, "X", &p.x) || !Attr(pt, "Y", &p.y)) break;
        points.push_back(p);
    }
    if (!m_response) return;
    const int color = static_cast<int>(wbxml::BgrToRgba(static_cast<uint32_t>(lc)));
    // Received type 4 becomes model type 3, and received type 3 becomes model type 0.
    const int modelType = type == 4 ? 3 : 0;
    if (insert)
        m_response->OnAddObject(boardId, pageNumber - 1, id, modelType, ls, lw, color, points);
    else
        m_response->OnUpdateObject(boardId, pageNumber - 1, id, modelType, ls, lw, color, points);
}

// ---- local changes ----

bool ClientSocket::SendNewBoard(const wbxml::BoardRecord& board) {
    const std::string xml = wbxml::BoardElement(board);
    const bool sent = m_processor.WriteInsertDocNode(2, 0, nullptr, nullptr, xml.c_str());
    if (!m_selectionAnnounced) {
        m_selectionAnnounced = 1;
        const std::string sel = wbxml::SelElement(board.id);
        m_processor.WriteInsertDocNode(2, 1, nullptr, nullptr, sel.c_str());
    }
    return sent;
}

// The counterpart of the page branch in OnInsertDocNode. Board 3 and page index 0 give "WBItem
// ID=3/Doc/Page Id=1".
bool ClientSocket::SendAddObject(int boardId, int pageIndex, const wbxml::ObjRecord& obj) {
    const std::string path = Format("WBItem ID=%d/Doc/Page Id=%d", boardId, pageIndex + 1);
    const std::string xml = wbxml::ObjElement(obj);
    return m_processor.WriteInsertDocNode(2, 0, path.c_str(), nullptr, xml.c_str());
}

// The id goes into both the path and the element, as OnModifyDocNode requires a readable Obj step.
bool ClientSocket::SendUpdateObject(int boardId, int pageIndex, const wbxml::ObjRecord& obj) {
    const std::string path = Format("WBItem ID=%d/Doc/Page Id=%d/Obj ID=%d", boardId, pageIndex + 1, obj.id);
    const std::string xml = wbxml::ObjElement(obj);
    return m_processor.WriteModifyDocNode(path.c_str(), xml.c_str());
}

// Writes the request and leaves the model alone, as do the methods below, whose write results are
// dropped too. The temporary strings behind c_str() live until the call returns.
void ClientSocket::SelectBoard(int boardId) {
    m_processor.WriteModifyDocNode("WBSel", wbxml::SelElement(boardId).c_str());
}

void ClientSocket::ChangeTool(int boardId, int page, int zoom) {
    m_processor.WriteModifyDocNode(Format("WBItem ID=%d/Tool", boardId).c_str(),
                                   wbxml::ToolElement(page, zoom).c_str());
}

void ClientSocket::MoveIndicator(int boardId, int x, int y) {
    m_processor.WriteModifyDocNode(Format("WBItem ID=%d/Indicator", boardId).c_str(),
                                   wbxml::IndicatorElement(x, y).c_str());
}

void ClientSocket::Scroll(int boardId, int xRate, int yRate) {
    m_processor.WriteModifyDocNode(Format("WBItem ID=%d/Scroll", boardId).c_str(),
                                   wbxml::ScrollElement(xRate, yRate).c_str());
}

void ClientSocket::Rotate(int boardId, int angle) {
    m_processor.WriteModifyDocNode(Format("WBItem ID=%d/Rotate", boardId).c_str(), wbxml::RotateElement(angle).c_str());
}

// Converts from the model's byte order to the one sent; ApplyBkColor takes the received value
// apart on the other side.
void ClientSocket::SetBackColor(int boardId, int colorRgba) {
    m_processor.WriteModifyDocNode(Format("WBItem ID=%d/BkColor", boardId).c_str(),
                                   wbxml::BkColorElement(wbxml::RgbaToBgr(static_cast<uint32_t>(colorRgba))).c_str());
}

// A path of a single step stands for the whole board, which is how OnDelDocNode reads it.
void ClientSocket::CloseBoard(int boardId) { m_processor.WriteDelDocNode(Format("WBItem ID=%d", boardId).c_str()); }

void ClientSocket::ClearBoards() { m_processor.WriteClearDoc(); }

// Takes a page index from 0 and sends it plus 1, matching the subtraction in OnDelDocNode.
void ClientSocket::DeleteObject(int boardId, int pageIndex, int objectId) {
    m_processor.WriteDelDocNode(
        Format("WBItem ID=%d/Doc/Page Id=%d/Obj ID=%d", boardId, pageIndex + 1, objectId).c_str());
}
