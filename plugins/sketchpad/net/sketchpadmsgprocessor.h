// The whiteboard message codec: writes every outgoing message into a frame
// and hands it to the whiteboard session, and decodes every received frame
// into a call of the reader callback. Knows nothing of the model. GUI thread
// only (the owner's thread).
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "nexel32/imsgbuffer.h"
#include "wbframecodec.h"
#include "xmldocmsg.h"

struct ISessionManager2;

class CSketchpadMsgProcessor : public IXMLDocMsgProcessor, public IXMLDocMsgWriter {
public:
    // Frames the session asked to wait (E_PENDING) are kept, in order, up to
    // these bounds; beyond them a write fails.
    static constexpr size_t kMaxPendingFrames = 1024;
    static constexpr size_t kMaxPendingBytes = 8u << 20;

    CSketchpadMsgProcessor();
    virtual ~CSketchpadMsgProcessor();
    CSketchpadMsgProcessor(const CSketchpadMsgProcessor&) = delete;
    CSketchpadMsgProcessor& operator=(const CSketchpadMsgProcessor&) = delete;

    // False without a session manager or allocator, or when the codec's
    // buffers or the send buffer cannot be had. Logged in starts at 0. May be
    // called again (a new session): pending frames and a partial document are
    // dropped.
    bool Init(IXMLDocMsgReaderCallback* reader, ISessionManager2* sessions, IWMsgBufferAllocator* allocator,
              uint16_t sessionId);
    // Drops the buffers (as destruction does).
    void Release();

    // IXMLDocMsgWriter
    bool WriteLoginReq(uint32_t userId, uint32_t checkCode, const GUID& guid) override;
    bool WriteBye() override;
    bool WriteGetDocReq() override;
    bool WriteClearDoc() override;
    bool WriteInsertDocNode(uint8_t a, uint8_t b, const char* text1, const char* text2, const char* text3) override;
    bool WriteModifyDocNode(const char* path, const char* xml) override;
    bool WriteDelDocNode(const char* path) override;

    // IXMLDocMsgProcessor
    int ProcessMsg(const uint8_t* frame, uint32_t length) override;

    // The session may take data again (SESSION_EVENT_WRITABLE): sends the
    // frames that waited, in order, until the session asks to wait again.
    void OnWritable();

    int IsLoggedIn() const { return m_loggedIn; }
    void SetLoggedIn(int loggedIn) { m_loggedIn = loggedIn; }
    uint16_t SessionId() const { return m_sessionId; }
    size_t PendingFrames() const { return m_pending.size(); }
    // Whether a chunked document is being put together.
    bool AssemblingDocument() const { return m_docBuffer != nullptr; }

private:
    bool SendMsg(const uint8_t* body, uint32_t length);
    int AssembleDocument(uint8_t* body, uint32_t length);
    void DropDocument();

    int m_loggedIn = 0;
    ISessionManager2* m_sessions = nullptr;
    IWMsgBufferAllocator* m_allocator = nullptr;
    IXMLDocMsgReaderCallback* m_reader = nullptr;
    IWMsgBuffer* m_docBuffer = nullptr;
    IWMsgBuffer* m_sendBuffer = nullptr;
    uint16_t m_sessionId = 0;
    WBFrameCodec m_codec;
    std::deque<std::string> m_pending;
    size_t m_pendingBytes = 0;
};
