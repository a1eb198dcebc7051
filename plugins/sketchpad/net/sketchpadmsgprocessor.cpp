/*
 * Turns write calls into little-endian message bodies, frames them with the codec and sends them
 * through the session, and takes received frames the other way into calls of the reader. Init must
 * succeed first, since it supplies the session, the reader and the buffers that both directions
 * use. Every write except the login request also needs the logged-in flag, which a login reply
 * sets or clears. Frames the session cannot take yet wait in a queue that OnWritable empties. A
 * document arriving in chunks is gathered in a separate buffer across calls of ProcessMsg.
 */
#include "sketchpadmsgprocessor.h"

#include <QDebug>
#include <cstring>

#include "kvlink/isessionmanager.h"
#include "sketchpadlog.h"

namespace {

// Written byte by byte, low byte first, so the result depends neither on the host's byte order nor
// on alignment: 0x1234 becomes 34 12.
void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Length of a present string with its NUL; 0 for null.
uint32_t TextLength(const char* s) { return s ? static_cast<uint32_t>(std::strlen(s)) + 1 : 0; }

// A received string of `n` bytes at `p`: forced to end in a NUL (its last
// counted byte); null when absent.
const char* TakeText(uint8_t* p, uint32_t n) {
    // A length of 0 stands for a null string, while an empty string has length 1 for its NUL.
    // Keeping the two apart here mirrors TextLength on the sending side.
    if (n == 0) return nullptr;
    p[n - 1] = 0;
    return reinterpret_cast<const char*>(p);
}

void Trace(const char* text) { qCDebug(lcSketchpad).noquote() << "[whiteboard]" << text; }

}  // namespace

CSketchpadMsgProcessor::CSketchpadMsgProcessor() = default;

CSketchpadMsgProcessor::~CSketchpadMsgProcessor() { Release(); }

// Later writes fail after this: the codec is no longer ready, so Encode refuses, and the text
// messages also find no send buffer. The logged-in flag and the session pointer are left as they
// are.
void CSketchpadMsgProcessor::Release() {
    DropDocument();
    if (m_sendBuffer) m_sendBuffer->Release();
    m_sendBuffer = nullptr;
    m_codec.Free();
    m_pending.clear();
    m_pendingBytes = 0;
}

bool CSketchpadMsgProcessor::Init(IXMLDocMsgReaderCallback* reader, ISessionManager2* sessions,
                                  IWMsgBufferAllocator* allocator, uint16_t sessionId) {
    // Checked before anything changes, so a call with a missing argument leaves the current
    // session's state alone.
    if (!sessions || !allocator) return false;
    if (!m_codec.Init(1)) return false;
    DropDocument();
    m_pending.clear();
    m_pendingBytes = 0;
    // A send buffer from the same allocator is kept for the new session; one from another
    // allocator is given back and replaced below.
    if (m_sendBuffer && m_allocator != allocator) {
        m_sendBuffer->Release();
        m_sendBuffer = nullptr;
    }
    m_reader = reader;
    m_sessions = sessions;
    m_allocator = allocator;
    m_sessionId = sessionId;
    m_loggedIn = 0;
    if (!m_sendBuffer) m_sendBuffer = m_allocator->AllocBuffer(wbmsg::kSendBufferSize);
    return m_sendBuffer != nullptr;
}

// True means sent or queued, so a caller cannot tell from it that the session already has the
// data.
bool CSketchpadMsgProcessor::SendMsg(const uint8_t* body, uint32_t length) {
    if (!m_sessions) return false;
    const uint8_t* frame = nullptr;
    uint32_t frameLength = 0;
    if (!m_codec.Encode(body, length, &frame, &frameLength)) return false;
    // Direct sending is allowed only while nothing waits. Otherwise a new frame would overtake
    // older ones, and the peer would see changes out of order.
    if (m_pending.empty()) {
        const HRESULT hr = m_sessions->SendData(m_sessionId, frame, frameLength);
        if (hr == S_OK) return true;
        if (hr != E_PENDING) return false;
    }
    // The session asked to wait (or frames wait already): keep the frame, in
    // order, for SESSION_EVENT_WRITABLE.
    if (m_pending.size() >= kMaxPendingFrames || m_pendingBytes + frameLength > kMaxPendingBytes) return false;
    // The frame has to be copied, because `frame` points into the codec's output buffer, which the
    // next Encode overwrites.
    m_pending.emplace_back(reinterpret_cast<const char*>(frame), frameLength);
    m_pendingBytes += frameLength;
    return true;
}

void CSketchpadMsgProcessor::OnWritable() {
    while (!m_pending.empty() && m_sessions) {
        const std::string& f = m_pending.front();
        const HRESULT hr =
            m_sessions->SendData(m_sessionId, reinterpret_cast<const BYTE*>(f.data()), static_cast<DWORD>(f.size()));
        // The frame stays at the front of the queue and is tried again on the next writable event.
        if (hr == E_PENDING) return;
        // Reached on success and on any failure other than E_PENDING, so a refused frame does not
        // hold up those behind it. The size is taken before the pop because `f` refers to the
        // element being removed.
        m_pendingBytes -= f.size();
        m_pending.pop_front();
    }
}

// The one write that does not ask for the logged-in flag, since its reply is what sets it. The
// fields sit at fixed offsets: user id at 4, check code at 8, the GUID in bytes 12 to 27. The
// GUID's integers are written one by one to give them the same byte order as the rest.
bool CSketchpadMsgProcessor::WriteLoginReq(uint32_t userId, uint32_t checkCode, const GUID& guid) {
    Trace("CSketchpadMsgProcessor::WriteLoginReq()");
    uint8_t m[wbmsg::kLoginReqLength] = {};
    Put16(m, wbmsg::kLoginReq);
    m[2] = 0;
    m[3] = 0;
    Put32(m + 4, userId);
    Put32(m + 8, checkCode);
    Put32(m + 12, guid.Data1);
    Put16(m + 16, guid.Data2);
    Put16(m + 18, guid.Data3);
    std::memcpy(m + 20, guid.Data4, 8);
    return SendMsg(m, sizeof(m));
}

bool CSketchpadMsgProcessor::WriteBye() {
    Trace("CSketchpadMsgProcessor::WriteBye()");
    if (!m_loggedIn) return false;
    uint8_t m[wbmsg::kShortLength] = {};
    Put16(m, wbmsg::kBye);
    return SendMsg(m, sizeof(m));
}

bool CSketchpadMsgProcessor::WriteGetDocReq() {
    Trace("CSketchpadMsgProcessor::WriteGetDocReq()");
    if (!m_loggedIn) return false;
    uint8_t m[wbmsg::kShortLength] = {};
    Put16(m, wbmsg::kGetDocReq);
    return SendMsg(m, sizeof(m));
}

bool CSketchpadMsgProcessor::WriteClearDoc() {
    Trace("CSketchpadMsgProcessor::WriteClearDoc()");
    if (!m_loggedIn) return false;
    uint8_t m[wbmsg::kShortLength] = {};
    Put16(m, wbmsg::kClearDoc);
    return SendMsg(m, sizeof(m));
}

// Layout: a 2-byte code, the bytes `a` and `b`, then three texts, each behind its 16-bit length.
// That makes 10 fixed bytes. With "ab", null and "c" the lengths are 3, 0 and 2, and the message
// is 15 bytes long.
bool CSketchpadMsgProcessor::WriteInsertDocNode(uint8_t a, uint8_t b, const char* text1, const char* text2,
                                                const char* text3) {
    qCDebug(lcSketchpad).noquote() << "[whiteboard] CSketchpadMsgProcessor::WriteInsertDocNode()"
                                   << (text3 ? text3 : "");
    if (!m_loggedIn || !m_sendBuffer) return false;
    const uint32_t n1 = TextLength(text1), n2 = TextLength(text2), n3 = TextLength(text3);
    // Each length travels in 16 bits; the whole is bounded by the buffer.
    const uint64_t total = 10ull + n1 + n2 + n3;
    if (total > wbmsg::kSendBufferSize || m_sendBuffer->GetCapacity() < total) return false;
    uint8_t* m = m_sendBuffer->GetData();
    Put16(m, wbmsg::kInsertDocNode);
    m[2] = a;
    m[3] = b;
    uint32_t off = 4;
    for (const auto& [text, n] : {std::pair<const char*, uint32_t>{text1, n1}, {text2, n2}, {text3, n3}}) {
        Put16(m + off, static_cast<uint16_t>(n));
        off += 2;
        if (n) std::memcpy(m + off, text, n);
        off += n;
    }
    m_sendBuffer->SetDataLength(off);
    return SendMsg(m, off);
}

// Same scheme as WriteInsertDocNode without the two single bytes: 2 for the code and 2 for each of
// the two lengths give the 6 fixed bytes.
bool CSketchpadMsgProcessor::WriteModifyDocNode(const char* path, const char* xml) {
    if (!m_loggedIn || !m_sendBuffer) return false;
    const uint32_t n1 = TextLength(path), n2 = TextLength(xml);
    const uint64_t total = 6ull + n1 + n2;
    if (total > wbmsg::kSendBufferSize || m_sendBuffer->GetCapacity() < total) return false;
    uint8_t* m = m_sendBuffer->GetData();
    Put16(m, wbmsg::kModifyDocNode);
    uint32_t off = 2;
    for (const auto& [text, n] : {std::pair<const char*, uint32_t>{path, n1}, {xml, n2}}) {
        Put16(m + off, static_cast<uint16_t>(n));
        off += 2;
        if (n) std::memcpy(m + off, text, n);
        off += n;
    }
    m_sendBuffer->SetDataLength(off);
    return SendMsg(m, off);
}

bool CSketchpadMsgProcessor::WriteDelDocNode(const char* path) {
    if (!m_loggedIn || !m_sendBuffer) return false;
    const uint32_t n1 = TextLength(path);
    // Paths are short; the bound keeps a long one from overrunning the buffer.
    if (4ull + n1 > wbmsg::kSendBufferSize || m_sendBuffer->GetCapacity() < 4ull + n1) return false;
    uint8_t* m = m_sendBuffer->GetData();
    Put16(m, wbmsg::kDelDocNode);
    Put16(m + 2, static_cast<uint16_t>(n1));
    if (n1) std::memcpy(m + 4, path, n1);
    m_sendBuffer->SetDataLength(4 + n1);
    return SendMsg(m, 4 + n1);
}

// Returns 0 for a malformed or unknown message, otherwise what the reader or AssembleDocument
// returns. Texts passed to the reader point into the codec's input buffer and last only until the
// next Decode, so the reader must copy what it keeps. Writing from inside a callback does not
// disturb them, as Encode uses the other buffer.
int CSketchpadMsgProcessor::ProcessMsg(const uint8_t* frame, uint32_t length) {
    if (!frame || length <= 2 || !m_reader) return 0;
    uint8_t* b = nullptr;
    uint32_t len = 0;
    if (!m_codec.Decode(frame, length, &b, &len)) return 0;
    if (len < 2) return 0;
    switch (Get16(b)) {
        case wbmsg::kBye:
            return len == wbmsg::kShortLength ? m_reader->OnBye() : 0;
        case wbmsg::kClearDoc:
            return len == wbmsg::kShortLength ? m_reader->OnClearDoc() : 0;
        case wbmsg::kInsertDocNode: {
            if (len < 6) return 0;
            const uint32_t n1 = Get16(b + 4);
            // The second bound makes sure the next length field lies inside the body before it is
            // read. For lengths 3, 0 and 2 the fields are at 4, 9 and 11, the last text starts at
            // 13 and the body must reach 15.
            if (len < 6 + n1 || len < 8 + n1) return 0;
            const uint32_t n2 = Get16(b + 6 + n1);
            if (len < 8 + n1 + n2 || len < 10 + n1 + n2) return 0;
            const uint32_t n3 = Get16(b + 8 + n1 + n2);
            if (len < 10 + n1 + n2 + n3) return 0;
            // TakeText writes into the body, so it runs only once all three lengths have been
            // checked against `len`.
            const char* t1 = TakeText(b + 6, n1);
            const char* t2 = TakeText(b + 8 + n1, n2);
            const char* t3 = TakeText(b + 10 + n1 + n2, n3);
            return m_reader->OnInsertDocNode(b[2], b[3], t1, t2, t3);
        }
        case wbmsg::kModifyDocNode: {
            if (len < 4) return 0;
            const uint32_t n1 = Get16(b + 2);
            if (len < 4 + n1 || len < 6 + n1) return 0;
            const uint32_t n2 = Get16(b + 4 + n1);
            if (len < 6 + n1 + n2) return 0;
            const char* path = TakeText(b + 4, n1);
            const char* xml = TakeText(b + 6 + n1, n2);
            return m_reader->OnModifyDocNode(path, xml);
        }
        case wbmsg::kDelDocNode: {
            if (len < 4) return 0;
            const uint32_t n1 = Get16(b + 2);
            // The length must match exactly here, whereas the insert and modify messages accept
            // extra bytes after their last text.
            if (len != 4 + n1) return 0;
            return m_reader->OnDelDocNode(TakeText(b + 4, n1));
        }
        case wbmsg::kLoginRep: {
            if (len != wbmsg::kLoginRepLength) return 0;
            const uint16_t result = Get16(b + 2);
            // Set before the reader is told, so it can already send gated messages from within
            // OnLoginRep.
            m_loggedIn = result == 0 ? 1 : 0;
            // A document half received before this login is never completed.
            DropDocument();
            return m_reader->OnLoginRep(result);
        }
        case wbmsg::kGetDocRep:
            return AssembleDocument(b, len);
        default:
            return 0;
    }
}

// A chunk holds the document's total size at 2, a mark at 6, its own data length at 8 and the data
// from 10. Returns 1 when the chunk was taken, whether or not the document is complete, and 0 when
// it was refused.
int CSketchpadMsgProcessor::AssembleDocument(uint8_t* b, uint32_t len) {
    if (len <= 10) return 0;
    const uint32_t total = Get32(b + 2);
    const uint16_t mark = Get16(b + 6);
    const uint32_t n = Get16(b + 8);
    if (len != 10 + n) return 0;
    // Mark 0 starts a document and any other mark continues one. A start while one is under way,
    // or a continuation without a start, is refused and the gathered part stays.
    if ((mark == 0) == (m_docBuffer != nullptr)) return 0;
    if (m_docBuffer) {
        const uint32_t have = m_docBuffer->GetDataLength();
        // With 60,000 bytes gathered and a total of 100,000, a chunk of 50,000 is refused, as it
        // would make 110,000.
        if (m_docBuffer->GetCapacity() < total || static_cast<uint64_t>(have) + n > total) return 0;
    } else {
        // The first chunk: the announced total must be within bounds (and
        // total + 1 must not wrap) and hold this chunk.
        if (total > wbmsg::kMaxDocument || n > total || !m_allocator) return 0;
        m_docBuffer = m_allocator->AllocBuffer(total + 1);
        if (!m_docBuffer) return 0;
        if (m_docBuffer->GetCapacity() < total + 1) {
            DropDocument();
            return 0;
        }
        m_docBuffer->SetDataLength(0);
    }
    if (FAILED(m_docBuffer->Append(b + 10, n))) return 0;
    if (m_docBuffer->GetDataLength() < total) return 1;
    IWMsgBuffer* doc = m_docBuffer;
    // Detached before the callback, so a Release or Init made from inside it cannot free the
    // buffer while the text is in use. The text is valid only during OnGetDocRep.
    m_docBuffer = nullptr;
    char* text = reinterpret_cast<char*>(doc->GetData());
    text[total] = 0;
    m_reader->OnGetDocRep(text, total);
    doc->SetDataLength(0);
    doc->Release();
    return 1;
}

// After this, the remaining chunks of the dropped document are refused, because their nonzero mark
// finds no buffer. Only a chunk with mark 0 starts again.
void CSketchpadMsgProcessor::DropDocument() {
    if (m_docBuffer) m_docBuffer->Release();
    m_docBuffer = nullptr;
}
