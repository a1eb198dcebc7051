/*
 * Turns XML commands into session frames and back, and keeps frames that a session cannot take
 * yet. A frame is one flag byte, 0 for plain or 1 for zlib-compressed, followed by the text. Send
 * builds it in a shared buffer, then gives it to the session manager or copies it to the session's
 * queue, which FlushPending empties in order. Receive unpacks into a second shared buffer and
 * parses from there. Sending, receiving and queue access hold m_lock, as those buffers and queues
 * are shared between calls.
 */
#include "conference/confmsgframer.h"

#include <tinyxml.h>
#include <zlib.h>

#include <cstring>
#include <new>

#include "base/xmlhelpers.h"
#include "kvlink/isessionmanager.h"

CConfMsgFramer::CConfMsgFramer() = default;

CConfMsgFramer::~CConfMsgFramer() { FreeBuffers(); }

// The frame buffers are allocated only when compress is 1, and Pack and Unpack return 0 without
// them. A repeated call keeps buffers that exist and clears them.
int CConfMsgFramer::Init(ISessionManager2* manager, int compress) {
    if (!manager) return 0;
    GRAINLIB::WAutoLock hold(&m_lock);
    m_manager = manager;
    m_text.clear();
    m_text.reserve(kFrameSize);
    if (compress == 1) {
        if (!m_outFrame) m_outFrame.reset(new (std::nothrow) char[kFrameSize]);
        // One byte more than a frame can hold, so a full text still ends in a NUL.
        if (!m_inText) m_inText.reset(new (std::nothrow) char[kFrameSize + 1]);
        if (!m_outFrame || !m_inText) return 0;
        std::memset(m_outFrame.get(), 0, kFrameSize);
        std::memset(m_inText.get(), 0, kFrameSize + 1);
        m_compress = 1;
    }
    return 1;
}

// Queued frames own their bytes and are not touched. Until Init allocates the buffers again, Send
// returns E_FAIL and Receive returns 0.
void CConfMsgFramer::FreeBuffers() {
    GRAINLIB::WAutoLock hold(&m_lock);
    m_outFrame.reset();
    m_inText.reset();
}

// The frame returned points into m_outFrame and lasts until the next Pack, so the lock must be
// held until it is sent or copied.
int CConfMsgFramer::Encode(const TiXmlElement& message, char** frame, int* frameLength) {
    m_text.clear();
    m_text << message;  // TinyXML's compact stream form
    return Pack(m_text.data(), static_cast<unsigned>(m_text.size()), frame, frameLength);
}

int CConfMsgFramer::Pack(const char* text, unsigned length, char** frame, int* frameLength) {
    if (!text || !frame || !frameLength || !m_outFrame) return 0;
    // The plain path below copies without another check, so kMaxTextLength must leave room in
    // kFrameSize for the text and its flag byte.
    if (length > kMaxTextLength) return 0;
    char* out = m_outFrame.get();
    if (m_compress == 1 && length > kPlainLimit) {
        // One byte is kept for the flag. If the compressed form does not fit in the rest, compress
        // fails and the text goes out plain.
        uLongf packed = kFrameSize - 1;
        if (compress(reinterpret_cast<Bytef*>(out + 1), &packed, reinterpret_cast<const Bytef*>(text), length) ==
            Z_OK) {
            out[0] = 1;
            *frame = out;
            *frameLength = static_cast<int>(packed) + 1;
            return 1;
        }
    }
    // The reported length includes the flag, so 100 bytes of plain text make a frame of 101.
    out[0] = 0;
    std::memcpy(out + 1, text, length);
    *frame = out;
    *frameLength = static_cast<int>(length) + 1;
    return 1;
}

// Copies the frame because the next message overwrites m_outFrame. E_PENDING means it was accepted
// for later, E_OUTOFMEMORY that the queue is full and the frame was refused.
HRESULT CConfMsgFramer::Enqueue(WORD sessionId, const char* frame, int length) {
    auto& queue = m_pending[sessionId];
    if (queue.size() >= kMaxPendingFrames) return E_OUTOFMEMORY;
    queue.emplace_back(reinterpret_cast<const BYTE*>(frame), reinterpret_cast<const BYTE*>(frame) + length);
    return E_PENDING;
}

HRESULT CConfMsgFramer::Send(const TiXmlElement& message, WORD sessionId) {
    GRAINLIB::WAutoLock hold(&m_lock);
    if (!m_manager) return E_FAIL;
    char* frame = nullptr;
    int length = 0;
    if (!Encode(message, &frame, &length)) return E_FAIL;
    // Frames already waiting go first: keep the order the caller wrote them.
    auto waiting = m_pending.find(sessionId);
    if (waiting != m_pending.end() && !waiting->second.empty()) return Enqueue(sessionId, frame, length);
    HRESULT hr = m_manager->SendData(sessionId, reinterpret_cast<const BYTE*>(frame), static_cast<DWORD>(length));
    // Only E_PENDING leads to queueing; any other result is returned as it is and the frame is not
    // kept.
    if (hr == E_PENDING) return Enqueue(sessionId, frame, length);
    return hr;
}

HRESULT CConfMsgFramer::FlushPending(WORD sessionId) {
    GRAINLIB::WAutoLock hold(&m_lock);
    auto it = m_pending.find(sessionId);
    if (it == m_pending.end()) return S_OK;
    if (!m_manager) return E_FAIL;
    auto& queue = it->second;
    while (!queue.empty()) {
        const std::vector<BYTE>& frame = queue.front();
        HRESULT hr = m_manager->SendData(sessionId, frame.data(), static_cast<DWORD>(frame.size()));
        // The frame is still at the front, so the next flush starts with it and the order holds.
        if (hr == E_PENDING) return E_PENDING;
        if (FAILED(hr)) {
            // Any other failure drops the rest of the queue too. `queue` and `frame` refer into
            // the erased entry, so nothing may use them afterwards.
            m_pending.erase(it);
            return hr;
        }
        queue.pop_front();
    }
    m_pending.erase(it);
    return S_OK;
}

void CConfMsgFramer::DiscardPending(WORD sessionId) {
    GRAINLIB::WAutoLock hold(&m_lock);
    m_pending.erase(sessionId);
}

size_t CConfMsgFramer::PendingCount(WORD sessionId) const {
    GRAINLIB::WAutoLock hold(&m_lock);
    auto it = m_pending.find(sessionId);
    return it == m_pending.end() ? 0 : it->second.size();
}

int CConfMsgFramer::Unpack(const char* data, unsigned length, char** text, unsigned* textLength) {
    if (!data || length < 2 || !text || !textLength || !m_inText) return 0;
    const BYTE flag = static_cast<BYTE>(data[0]);
    const char* payload = data + 1;
    const unsigned payloadLength = length - 1;
    char* in = m_inText.get();
    if (flag == 1) {
        // The buffer has kFrameSize + 1 bytes, but zlib is offered one less to leave room for the
        // NUL. A text that inflates beyond that is rejected.
        uLongf inflated = kFrameSize;
        if (uncompress(reinterpret_cast<Bytef*>(in), &inflated, reinterpret_cast<const Bytef*>(payload),
                       payloadLength) != Z_OK)
            return 0;
        in[inflated] = '\0';
        *text = in;
        *textLength = static_cast<unsigned>(inflated);
        return 1;
    }
    if (flag != 0) return 0;
    // A session packet cannot carry more; never copy past the buffer.
    if (payloadLength > kFrameSize) return 0;
    std::memcpy(in, payload, payloadLength);
    in[payloadLength] = '\0';
    *text = in;
    *textLength = payloadLength;
    return 1;
}

int CConfMsgFramer::Receive(const char* data, unsigned length, TiXmlElement& message) {
    GRAINLIB::WAutoLock hold(&m_lock);
    char* text = nullptr;
    unsigned textLength = 0;
    if (!Unpack(data, length, &text, &textLength)) return 0;
    if (textLength > static_cast<unsigned>(kFrameSize)) return 0;
    // The packaged TinyXML aborts the process (a failed assertion) on a text
    // whose first '<' ends it, so such a frame never reaches the parser. Any
    // other text before the first '<' is refused by the parser anyway.
    const size_t parsed = strnlen(text, textLength);
    const char* open = static_cast<const char*>(std::memchr(text, '<', parsed));
    // For the text "<" the offset after the bracket is 1 and parsed is 1, so it is refused; for
    // "<a/>" it is 1 against 4, and parsing goes on.
    if (open && static_cast<size_t>(open + 1 - text) >= parsed) return 0;
    return XmlParseCmd(&message, text, static_cast<int>(textLength)) ? 1 : 0;
}
