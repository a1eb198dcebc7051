// The whiteboard message codec's three faces: the writer of outgoing
// messages, the processor of received frames and the receiver of decoded
// messages. Strings are NUL-terminated byte strings (UTF-8); an absent string
// is null. GUI thread only.
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

// Message types of the whiteboard protocol.
namespace wbmsg {
constexpr uint16_t kLoginReq = 0x1500;
constexpr uint16_t kBye = 0x1501;
constexpr uint16_t kGetDocReq = 0x1503;
constexpr uint16_t kClearDoc = 0x1504;
constexpr uint16_t kInsertDocNode = 0x1505;
constexpr uint16_t kModifyDocNode = 0x1506;
constexpr uint16_t kDelDocNode = 0x1507;
constexpr uint16_t kLoginRep = 0x1510;
constexpr uint16_t kGetDocRep = 0x1513;

constexpr uint32_t kLoginReqLength = 28;
constexpr uint32_t kLoginRepLength = 6;
constexpr uint32_t kShortLength = 4;          // Bye, GetDocReq, ClearDoc
constexpr uint32_t kMaxBody = 65535;          // a body longer than this is never framed nor accepted
constexpr uint32_t kSendBufferSize = 65000;   // largest node message built
constexpr uint32_t kCompressAbove = 256;      // bodies above this are compressed
constexpr uint32_t kMaxDocument = 32u << 20;  // largest document a GetDocRep may announce
}  // namespace wbmsg

struct IXMLDocMsgWriter {
    // Each returns true when the frame was handed to the session (or queued
    // behind frames the session asked to wait).
    virtual bool WriteLoginReq(uint32_t userId, uint32_t checkCode, const GUID& guid) = 0;
    virtual bool WriteBye() = 0;
    virtual bool WriteGetDocReq() = 0;
    virtual bool WriteClearDoc() = 0;
    virtual bool WriteInsertDocNode(uint8_t a, uint8_t b, const char* text1, const char* text2, const char* text3) = 0;
    virtual bool WriteModifyDocNode(const char* path, const char* xml) = 0;
    virtual bool WriteDelDocNode(const char* path) = 0;

protected:
    ~IXMLDocMsgWriter() = default;
};

struct IXMLDocMsgProcessor {
    // Decodes one received frame: the reader callback's result for a
    // dispatched message, else 0.
    virtual int ProcessMsg(const uint8_t* frame, uint32_t length) = 0;

protected:
    ~IXMLDocMsgProcessor() = default;
};

struct IXMLDocMsgReaderCallback {
    virtual int OnLoginRep(uint16_t result) = 0;
    virtual int OnBye() = 0;
    // The whole document, NUL-terminated, `length` bytes before the NUL.
    virtual int OnGetDocRep(const char* text, uint32_t length) = 0;
    virtual int OnClearDoc() = 0;
    virtual int OnInsertDocNode(uint8_t a, uint8_t b, const char* text1, const char* text2, const char* text3) = 0;
    virtual int OnModifyDocNode(const char* path, const char* xml) = 0;
    virtual int OnDelDocNode(const char* path) = 0;

protected:
    ~IXMLDocMsgReaderCallback() = default;
};
