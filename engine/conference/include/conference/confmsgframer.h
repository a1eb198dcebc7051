// The frame in which a conference message travels as session data:
//   byte 0      0 = the payload is the message text, 1 = a zlib stream of it
//   bytes 1..n  the payload (1 to 65535 bytes)
// The text is the compact UTF-8 XML of one "cmd" element.
//
// One lock serialises encoding with sending and decoding with parsing; it is
// never held while a received message is dispatched.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/wlock.h"
#include "platform/wintypes.h"

class TiXmlElement;
struct ISessionManager2;

class CConfMsgFramer {
public:
    static constexpr unsigned kFrameSize = 65536;      // largest frame handed to the session
    static constexpr unsigned kMaxTextLength = 65535;  // longer texts are not sent
    static constexpr unsigned kPlainLimit = 256;       // longer texts are compressed
    static constexpr size_t kMaxPendingFrames = 1024;  // per session, while it cannot send

    CConfMsgFramer();
    ~CConfMsgFramer();
    CConfMsgFramer(const CConfMsgFramer&) = delete;
    CConfMsgFramer& operator=(const CConfMsgFramer&) = delete;

    // 0 when manager is null or a buffer cannot be had. compress 1 allocates
    // the frame buffers and turns compression of long texts on.
    int Init(ISessionManager2* manager, int compress);

    // Encodes and sends one message. A frame the session refuses with
    // E_PENDING, or any frame while earlier ones wait, is queued and E_PENDING
    // returned; a full queue gives E_OUTOFMEMORY.
    HRESULT Send(const TiXmlElement& message, WORD sessionId);
    // Sends what waits for the session, in order (see IConfMsgWriter).
    HRESULT FlushPending(WORD sessionId);
    void DiscardPending(WORD sessionId);
    size_t PendingCount(WORD sessionId) const;

    // The frame points into the framer's outbound buffer until the next call.
    int Encode(const TiXmlElement& message, char** frame, int* frameLength);
    int Pack(const char* text, unsigned length, char** frame, int* frameLength);

    // 1 when the frame was unpacked and parsed into a "cmd" element.
    int Receive(const char* data, unsigned length, TiXmlElement& message);
    // The text points into the framer's inbound buffer, NUL-terminated.
    int Unpack(const char* data, unsigned length, char** text, unsigned* textLength);

    void FreeBuffers();

private:
    HRESULT Enqueue(WORD sessionId, const char* frame, int length);

    ISessionManager2* m_manager = nullptr;
    mutable GRAINLIB::WLock m_lock;
    std::string m_text;
    std::unique_ptr<char[]> m_outFrame;  // kFrameSize bytes
    std::unique_ptr<char[]> m_inText;    // kFrameSize bytes and a NUL
    int m_compress = 0;
    std::map<WORD, std::deque<std::vector<BYTE>>> m_pending;
};
