// File-transfer messages: their types and layouts, the writer that builds and
// sends each one on a session, and the dispatcher that decodes every received
// message into one call of the transfer's control or data reader.
//
// Threads: any. The three writers of large messages share one process-wide
// buffer under one lock; the others build on the stack. Dispatch keeps no
// state of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/wintypes.h"

struct ISessionManager;

namespace kvreelplay {

// Message types.
constexpr uint16_t FILE_SEND_START = 5120;
constexpr uint16_t FILE_RECV_START = 5121;
constexpr uint16_t FILE_STOP = 5122;
constexpr uint16_t FILE_ITEM_OFFER = 5124;
constexpr uint16_t FILE_ITEM_REQUEST = 5125;
constexpr uint16_t FILE_SEND_START_RSP = 5136;
constexpr uint16_t FILE_RECV_START_RSP = 5137;
constexpr uint16_t FILE_ITEM_OFFER_RSP = 5140;
constexpr uint16_t FILE_ITEM_REQUEST_RSP = 5141;
constexpr uint16_t DATA_SEND_BIND = 5152;
constexpr uint16_t DATA_RECV_BIND = 5153;
constexpr uint16_t DATA_SEEK = 5154;
constexpr uint16_t DATA_END = 5155;
constexpr uint16_t DATA_ACK = 5156;
constexpr uint16_t DATA_BLOCK = 5157;

// The server's "not ready yet" answer to a file request.
constexpr uint16_t FILE_RESULT_NOT_READY = 8199;
// Largest block of file data in one DATA_BLOCK.
constexpr uint32_t kMaxBlockBytes = 0xC000;
// Fixed parts of the messages that carry a text or data.
constexpr size_t kSendStartHeader = 36;
constexpr size_t kItemOfferHeader = 12;
constexpr size_t kSendStartRspHeader = 6;
constexpr size_t kRecvStartRspHeader = 12;
constexpr size_t kItemRequestRspHeader = 22;
constexpr size_t kDataBlockHeader = 14;
// A text travels as UTF-8 with its terminator in at most this many bytes.
constexpr size_t kMaxWireText = 511;
// A received text becomes wide text of at most this many characters (the
// terminator not counted).
constexpr size_t kMaxNameChars = 259;
// The shared buffer of the large writers.
constexpr size_t kSendBufferBytes = 65536;

// One file of a transfer's set.
struct FileItem {
    uint32_t fileId = 0;                           // given by the server; 0 until offered or requested
    uint32_t fileToken = 0;                        // given with the file id
    uint32_t index = 0;                            // position in the set
    uint32_t size = 0;                             // bytes as the file travels
    uint32_t done = 0;                             // bytes done
    uint32_t prepared = 0;                         // sender: the compressed copy exists
    uint8_t compressed = 0;                        // travels as a gzip stream
    uint8_t mainFile = 0;                          // the set's main file
    char16_t wszFileName[kMaxNameChars + 1] = {};  // relative path inside the set
};

// A wide text as it travels: its UTF-8 bytes and terminator, or the empty
// text ("\0") when that needs more than kMaxWireText bytes. Null: the empty
// text.
std::string WireText(const char16_t* text);
// A received text (n bytes, the last forced to 0) as wide text into out;
// empty when it does not fit kMaxNameChars characters or holds a zero byte
// before its last.
void ReadWireText(const uint8_t* text, size_t n, char16_t (&out)[kMaxNameChars + 1]);

// Builders: each writes one message into out (room for the largest message of
// its kind: kSendBufferBytes for the three with a text or data) and returns
// its length. Names and blocks too large for the layout give 0.
size_t BuildFileSendStart(uint8_t* out, uint32_t userId, uint32_t checkCode, const GUID& guid, uint32_t totalSize,
                          uint16_t count, const char16_t* name);
size_t BuildFileRecvStart(uint8_t* out, uint32_t userId, uint32_t checkCode, const GUID& guid);
size_t BuildFileStop(uint8_t* out);
size_t BuildItemOffer(uint8_t* out, const FileItem& item, const char16_t* wireName);
size_t BuildItemRequest(uint8_t* out, uint16_t index);
size_t BuildDataBind(uint8_t* out, uint16_t type, uint32_t fileId, uint8_t reuse, uint32_t token);
size_t BuildDataSeek(uint8_t* out, uint32_t fileId, uint32_t offset);
size_t BuildDataEnd(uint8_t* out, uint32_t fileId);
size_t BuildDataAck(uint8_t* out, uint32_t fileId);
size_t BuildDataBlock(uint8_t* out, uint32_t fileId, uint32_t offset, const uint8_t* data, uint32_t length);
// The kDataBlockHeader bytes of a DATA_BLOCK before its data (length as given).
void PutDataBlockHead(uint8_t* out, uint32_t fileId, uint32_t offset, uint32_t length);

// Receives the decoded control messages. Every callback does nothing and
// returns 0 unless overridden; value1 and value2 are the session's two words.
class CFileControlMsgReader {
public:
    virtual ~CFileControlMsgReader() = default;
    virtual int OnServerStop(uint32_t value1, uint32_t value2, uint16_t session);
    virtual int OnSendStartReply(uint32_t value1, uint32_t value2, uint16_t result, const char16_t* name,
                                 uint16_t session);
    virtual int OnRecvStartReply(uint32_t value1, uint32_t value2, uint32_t totalSize, uint16_t result, uint16_t count,
                                 const char16_t* name, uint16_t session);
    virtual int OnItemOfferReply(uint32_t value1, uint32_t value2, uint32_t fileId, uint32_t token, uint16_t index,
                                 uint16_t result, uint16_t session);
    virtual int OnItemRequestReply(uint32_t value1, uint32_t value2, uint32_t fileId, uint32_t token,
                                   const FileItem& item, uint16_t result, uint16_t session);
};

// Receives the decoded data messages. Blocks are passed in place.
class CFileDataMsgReader {
public:
    virtual ~CFileDataMsgReader() = default;
    virtual int OnEndOfData(uint32_t fileId, uint16_t session);
    virtual int OnReceivedAll(uint32_t fileId, uint16_t session);
    virtual int OnSeek(uint32_t fileId, uint32_t offset, uint16_t session);
    virtual int OnDataBlock(uint32_t fileId, uint32_t offset, const uint8_t* data, uint32_t length, uint16_t session);
};

class CFileMsgProcessor {
public:
    // False (and nothing kept) without a session manager.
    bool Init(ISessionManager* sessions, CFileControlMsgReader* control, CFileDataMsgReader* data);

    // Each builds its message and hands it to the session manager's SendData,
    // whose result is returned unchanged (E_PENDING: the caller keeps the
    // bytes). E_UNEXPECTED before Init; E_INVALIDARG for a DATA_BLOCK without
    // data, of length 0 or over kMaxBlockBytes.
    HRESULT WriteFileSendStart(uint16_t session, uint32_t userId, uint32_t checkCode, const GUID& guid,
                               uint32_t totalSize, uint16_t count, const char16_t* name);
    HRESULT WriteFileRecvStart(uint16_t session, uint32_t userId, uint32_t checkCode, const GUID& guid);
    HRESULT WriteFileStop(uint16_t session);
    HRESULT WriteItemOffer(uint16_t session, const FileItem& item, const char16_t* wireName);
    HRESULT WriteItemRequest(uint16_t session, uint16_t index);
    HRESULT WriteDataSendBind(uint16_t session, uint32_t fileId, uint8_t reuse, uint32_t token);
    HRESULT WriteDataRecvBind(uint16_t session, uint32_t fileId, uint8_t reuse, uint32_t token);
    HRESULT WriteDataSeek(uint16_t session, uint32_t fileId, uint32_t offset);
    HRESULT WriteDataEnd(uint16_t session, uint32_t fileId);
    HRESULT WriteDataAck(uint16_t session, uint32_t fileId);
    HRESULT WriteDataBlock(uint16_t session, uint32_t fileId, uint32_t offset, const uint8_t* data, uint32_t length);
    // The same message from a block already in place: message holds
    // kDataBlockHeader bytes of room, then the length bytes of data; the head
    // is written into the room and the whole is sent without a copy.
    HRESULT WriteDataBlockInPlace(uint16_t session, uint8_t* message, uint32_t fileId, uint32_t offset,
                                  uint32_t length);

    // One received message of any session of the transfer: the callback's
    // result, or 0 when the message is dropped (unknown type, wrong size, a
    // length field that disagrees with the size, or no reader for it).
    int Dispatch(uint32_t value1, uint32_t value2, const uint8_t* msg, size_t length, uint16_t session);

private:
    HRESULT Send(uint16_t session, const uint8_t* bytes, size_t length);

    ISessionManager* m_sessions = nullptr;
    CFileControlMsgReader* m_control = nullptr;
    CFileDataMsgReader* m_data = nullptr;
};

}  // namespace kvreelplay
