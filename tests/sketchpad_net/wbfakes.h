// Stand-ins around the whiteboard network side: a session manager that keeps
// what is sent and hands out scripted events, a host that gives a heap buffer
// allocator, a reader and a model that record what reaches them, and frame
// helpers.
#pragma once

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "conference/fakesessionmanager.h"
#include "kvlink/heapmsgbuffer.h"
#include "wbmodel/iwhiteboard.h"
#include "xmldocmsg.h"

// Bytes from a hexadecimal text ("00 15 ..."); blanks are skipped.
inline std::vector<uint8_t> Hex(const std::string& text) {
    std::vector<uint8_t> out;
    std::string digits;
    for (char c : text)
        if (c != ' ') digits += c;
    // The blanks are already gone, so digits pair up across any grouping: "0115 0000" gives 01 15
    // 00 00. A single digit left at the end is ignored.
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// Low byte first, as the messages have it: 0x1505 is stored as 05 15.
inline void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}

inline void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// A raw frame (flag 0) of a body.
inline std::vector<uint8_t> RawFrame(const std::vector<uint8_t>& body) {
    std::vector<uint8_t> f{0};
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

// A zlib frame (flag 1) of a body.
inline std::vector<uint8_t> ZFrame(const std::vector<uint8_t>& body) {
    // The worst-case size is reserved. compress2 takes n as the room available and sets it to the
    // length written, and the resize then cuts the frame to that length plus the flag byte.
    uLongf n = compressBound(body.size());
    std::vector<uint8_t> f(n + 1);
    f[0] = 1;
    compress2(f.data() + 1, &n, body.data(), body.size(), Z_DEFAULT_COMPRESSION);
    f.resize(n + 1);
    return f;
}

// The body of a frame the processor sent.
inline std::vector<uint8_t> BodyOf(const std::vector<BYTE>& frame) {
    if (frame.empty()) return {};
    if (frame[0] == 0) return std::vector<uint8_t>(frame.begin() + 1, frame.end());
    // Larger than the 65,000 bytes the processor allows for a node message, so such a body always
    // fits.
    std::vector<uint8_t> out(70000);
    uLongf n = out.size();
    // A body that does not inflate comes back empty, which Types then reports as 0.
    if (uncompress(out.data(), &n, frame.data() + 1, frame.size() - 1) != Z_OK) return {};
    out.resize(n);
    return out;
}

// A node message body: type, then for each text its 16-bit length with NUL
// and its bytes (absent: length 0). `prefix` goes between type and texts.
inline std::vector<uint8_t> NodeBody(uint16_t type, const std::vector<uint8_t>& prefix,
                                     const std::vector<const char*>& texts) {
    std::vector<uint8_t> b;
    Put16(b, type);
    b.insert(b.end(), prefix.begin(), prefix.end());
    for (const char* t : texts) {
        // The count includes the NUL: "WBItem ID=1" has 11 characters and gives 12. A null text
        // gives 0 and adds no bytes, while an empty one gives 1.
        const uint16_t n = t ? static_cast<uint16_t>(std::strlen(t) + 1) : 0;
        Put16(b, n);
        if (t) b.insert(b.end(), t, t + n);
    }
    return b;
}

// A document chunk body (GetDocRep).
inline std::vector<uint8_t> ChunkBody(uint32_t total, uint16_t mark, const std::string& bytes) {
    // The header takes 2 + 4 + 2 + 2 = 10 bytes. The total is passed separately from the bytes, so
    // a test can announce a size that its chunks do not match.
    std::vector<uint8_t> b;
    Put16(b, 0x1513);
    Put32(b, total);
    Put16(b, mark);
    Put16(b, static_cast<uint16_t>(bytes.size()));
    b.insert(b.end(), bytes.begin(), bytes.end());
    return b;
}

// Sessions: CreateSession hands out `nextId`; events are scripted per test.
class ScriptedSessions : public FakeSessionManager {
public:
    // Not advanced by CreateSession, so repeated calls return the same id unless a test changes
    // it.
    WORD nextId = 9;
    std::deque<SESSION_EVENT> events;
    std::vector<WORD> closed;
    std::vector<GRAIN_NOTIFY> notifies;
    // Events hold plain pointers into these vectors. When the outer vector grows, the inner ones
    // are moved and keep their storage, so the pointers stay good; removing entries would break
    // them.
    std::vector<std::vector<uint8_t>> eventData;  // keeps data of scripted events alive

    WORD CreateSession(const char*, DWORD, WORD, const GRAIN_NOTIFY* notify) override {
        // The record is copied, so the caller's own may go away. SetSessionNotify appends to the
        // same list, which makes the last entry the latest one given.
        if (notify) notifies.push_back(*notify);
        return nextId;
    }
    HRESULT SetSessionNotify(WORD, const GRAIN_NOTIFY* notify) override {
        if (notify) notifies.push_back(*notify);
        return S_OK;
    }
    // Only that session's events, unless `anySession` (a session component
    // that hands out events of other sessions too).
    bool anySession = false;
    SESSION_EVENT* GetSessionEvent(WORD id) override {
        for (auto it = events.begin(); it != events.end(); ++it) {
            if (!anySession && it->sessionId != id) continue;
            // The event is copied out before it is erased, and the caller gets a pointer to that
            // copy. The next event handed out overwrites it, so it must be used before then.
            m_current = *it;
            events.erase(it);
            return &m_current;
        }
        return nullptr;
    }
    HRESULT CloseSession(WORD id) override {
        // Closing is only recorded. Events already queued for that session can still be fetched.
        closed.push_back(id);
        return S_OK;
    }
    void AddEvent(DWORD kind, WORD session, std::vector<uint8_t> data = {}) {
        // The data is stored first and the pointer taken from the stored copy, because the
        // parameter is gone after the return. Empty data gives a null pointer with length 0.
        eventData.push_back(std::move(data));
        SESSION_EVENT e{};
        e.kind = kind;
        e.sessionId = session;
        e.data = eventData.back().empty() ? nullptr : eventData.back().data();
        e.length = static_cast<DWORD>(eventData.back().size());
        events.push_back(e);
    }
    // Bodies of the frames sent, in order.
    std::vector<std::vector<uint8_t>> Bodies() const {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& s : sent) out.push_back(BodyOf(s.frame));
        return out;
    }
    std::vector<uint16_t> Types() const {
        std::vector<uint16_t> out;
        // The type is the first two bytes, low byte first, so 05 15 reads as 0x1505. A body too
        // short for one gives 0.
        for (const auto& b : Bodies()) out.push_back(b.size() >= 2 ? static_cast<uint16_t>(b[0] | (b[1] << 8)) : 0);
        return out;
    }

private:
    SESSION_EVENT m_current{};
};

// A host object that answers the buffer allocator's IID.
class AllocatorHost : public IUnknown {
public:
    HeapMsgBufferAllocator allocator;
    // Set to false, the host behaves like one without an allocator and answers E_NOINTERFACE.
    bool give = true;
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (give && std::memcmp(&iid, &IID_IWMsgBufferAllocator, sizeof(IID)) == 0) {
            *out = static_cast<IWMsgBufferAllocator*>(&allocator);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed and nothing is ever deleted here: the object lives as long as the test
    // that declares it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
};

// One received message in a form shared by all kinds. A null text is stored as an empty string,
// and the n flags tell the two apart. Those flags are only filled in for the node messages.
struct ReaderCall {
    std::string what;
    int a = 0, b = 0;
    std::string t1, t2, t3;
    bool n1 = false, n2 = false, n3 = false;  // text was null
};

class RecordingReader : public IXMLDocMsgReaderCallback {
public:
    std::vector<ReaderCall> calls;
    // Differs from the 0 of a dropped frame and the 1 of an accepted chunk, so a test can tell
    // that the reader's answer was passed through.
    int result = 7;
    int OnLoginRep(uint16_t r) override { return Add(Call("LoginRep", r)); }
    int OnBye() override { return Add(Call("Bye")); }
    int OnGetDocRep(const char* text, uint32_t length) override {
        // Reads the byte just after the text, so the caller's buffer must be at least one byte
        // longer than length. The result, 1 for a terminated text, is kept in b.
        ReaderCall c = Call("GetDocRep", static_cast<int>(length), text[length] == 0 ? 1 : 0);
        // Copied by length and not up to a NUL, so a zero inside the document would not shorten
        // it.
        c.t1 = std::string(text, length);
        return Add(c);
    }
    int OnClearDoc() override { return Add(Call("ClearDoc")); }
    int OnInsertDocNode(uint8_t a, uint8_t b, const char* t1, const char* t2, const char* t3) override {
        return Add(Texts(Call("Insert", a, b), t1, t2, t3));
    }
    // A modify has two texts, so the third is passed as null and n3 is always true for it.
    int OnModifyDocNode(const char* p, const char* x) override { return Add(Texts(Call("Modify"), p, x, nullptr)); }
    int OnDelDocNode(const char* p) override { return Add(Texts(Call("Del"), p, nullptr, nullptr)); }

private:
    static ReaderCall Call(const char* what, int a = 0, int b = 0) {
        ReaderCall c;
        c.what = what;
        c.a = a;
        c.b = b;
        return c;
    }
    static ReaderCall Texts(ReaderCall c, const char* t1, const char* t2, const char* t3) {
        c.t1 = t1 ? t1 : "";
        c.t2 = t2 ? t2 : "";
        c.t3 = t3 ? t3 : "";
        c.n1 = !t1;
        c.n2 = !t2;
        c.n3 = !t3;
        return c;
    }
    int Add(const ReaderCall& c) {
        calls.push_back(c);
        return result;
    }
};

// The model side: every call as one line of text.
class RecordingModel : public velmora::INetWorkResponse {
public:
    std::vector<std::string> calls;
    void OnSelectBoard(int id) override { Add("Select " + std::to_string(id)); }
    void OnClearBoards() override { Add("Clear"); }
    void OnCloseBoard(int id) override { Add("Close " + std::to_string(id)); }
    void OnDeleteObject(int id, int page, int obj) override { Add(Line("DeleteObject", {id, page, obj})); }
    void OnOpenBoard(int id, int flag, const char* name) override {
        Add(Line("Open", {id, flag}) + " " + (name ? name : "(null)"));
    }
    void OnToolChanged(int id, int page, int zoom) override { Add(Line("Tool", {id, page, zoom})); }
    void OnRotate(int id, int angle) override { Add(Line("Rotate", {id, angle})); }
    void OnBackColor(int id, int r, int g, int b) override { Add(Line("BackColor", {id, r, g, b})); }
    void OnScroll(int id, int x, int y) override { Add(Line("Scroll", {id, x, y})); }
    void OnIndicator(int id, int x, int y) override { Add(Line("Indicator", {id, x, y})); }
    void OnAddObject(int id, int page, int obj, int type, int ls, int lw, int color,
                     const std::vector<velmora::WBPoint>& pts) override {
        Add(ObjLine("AddObject", id, page, obj, type, ls, lw, color, pts));
    }
    void OnUpdateObject(int id, int page, int obj, int type, int ls, int lw, int color,
                        const std::vector<velmora::WBPoint>& pts) override {
        Add(ObjLine("UpdateObject", id, page, obj, type, ls, lw, color, pts));
    }
    void OnResetDoc(int id) override { Add("ResetDoc " + std::to_string(id)); }
    void OnAddPage(int id, int w, int h, int type) override { Add(Line("AddPage", {id, w, h, type})); }

    // Gives the name and then the numbers, each after a blank: Open with 7 and 1 becomes "Open 7
    // 1".
    static std::string Line(const char* what, std::initializer_list<int> values) {
        std::string s = what;
        for (int v : values) s += " " + std::to_string(v);
        return s;
    }

private:
    void Add(const std::string& s) { calls.push_back(s); }
    static std::string ObjLine(const char* what, int id, int page, int obj, int type, int ls, int lw, int color,
                               const std::vector<velmora::WBPoint>& pts) {
        char c[16];
        // Eight hexadecimal digits and the NUL fit the 16 bytes. The cast matters because a colour
        // with its top bit set is a negative int, and %X expects an unsigned value.
        std::snprintf(c, sizeof(c), "%08X", static_cast<unsigned>(color));
        std::string s = Line(what, {id, page, obj, type, ls, lw}) + " " + c;
        // Points follow the colour in order, so a whole stroke can be compared as one string, such
        // as "AddObject 7 0 100 0 0 3 FF0000FF (0,0) (7,13)".
        for (const auto& p : pts) s += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
        return s;
    }
};
