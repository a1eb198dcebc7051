/*
 * Turns file-transfer messages into bytes and back. The builders lay fields out low byte first at
 * fixed offsets, and the processor's Write methods build into a stack buffer, the shared buffer or
 * the caller's own, then pass the bytes to Send. A writer using the shared buffer holds its lock
 * from the first byte built until SendData returns. In the other direction Dispatch checks a
 * message's length against its layout before it reads any field beyond the type, then calls the
 * control or data reader. Init has to succeed first, since without a session manager nothing is
 * sent or decoded.
 */
#include "filemsg.h"

#include <cstring>
#include <mutex>

#include "base/textconv.h"
#include "kvlink/isessionmanager.h"

namespace kvreelplay {

namespace {

// Storing byte by byte keeps the layout independent of the host's byte order and of alignment:
// 5120 (0x1400) goes out as 00 14. The returned position is the one after the field, so calls can
// be nested or chained.
uint8_t* Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    return p + 2;
}

uint8_t* Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
    return p + 4;
}

// The first three members go out as integers, low byte first, and the last eight bytes in their
// own order, 16 bytes in all. Copying the whole struct would tie the layout to the host's byte
// order.
uint8_t* PutGuid(uint8_t* p, const GUID& g) {
    p = Put32(p, g.Data1);
    p = Put16(p, g.Data2);
    p = Put16(p, g.Data3);
    std::memcpy(p, g.Data4, 8);
    return p + 8;
}

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The large writers' buffer and its lock, shared by every transfer.
std::mutex g_sendLock;
// The largest message built here is a full block, 14 + 49152 = 49166 bytes; a start message needs
// at most 36 + 511 = 547.
uint8_t g_sendBuffer[kSendBufferBytes];

}  // namespace

// The returned string holds its terminator as a counted character, so size() is the value for the
// length field: "ab" gives 3. A failed conversion gives one zero byte, so the result is at least
// one byte long.
std::string WireText(const char16_t* text) {
    if (text == nullptr) return std::string(1, '\0');
    // The conversion keeps room for a second terminator, so one more byte.
    char buffer[kMaxWireText + 1];
    const int n = WideToUtf8(text, buffer, static_cast<int>(sizeof buffer));
    if (n <= 0) return std::string(1, '\0');
    return std::string(buffer, static_cast<size_t>(n));
}

// The output is emptied first, so each early return leaves a valid empty text and the caller needs
// no separate error result.
void ReadWireText(const uint8_t* text, size_t n, char16_t (&out)[kMaxNameChars + 1]) {
    out[0] = 0;
    if (text == nullptr || n == 0) return;
    // A zero before the last byte would cut the text short: a name such as
    // "a<NUL>..\\x" must not pass as "a".
    if (n > 1 && std::memchr(text, 0, n - 1) != nullptr) return;
    // The received bytes are const and may lack a terminator, so the last one is overwritten in a
    // copy. With n = 3, the bytes "abc" become "ab".
    std::string copy(reinterpret_cast<const char*>(text), n);
    copy[n - 1] = '\0';
    char16_t buffer[kMaxNameChars + 2];
    if (Utf8ToWide(copy.c_str(), buffer, static_cast<int>(kMaxNameChars + 2)) <= 0) return;
    std::memcpy(out, buffer, sizeof out);
    // Guarantees a terminator inside the array whatever the conversion put in the last place.
    out[kMaxNameChars] = 0;
}

// The fixed part is 2 type + 2 zero + 4 user + 4 check + 16 guid + 4 size + 2 count + 2 text
// length = 36 bytes. A name "ab" with its terminator makes 39.
size_t BuildFileSendStart(uint8_t* out, uint32_t userId, uint32_t checkCode, const GUID& guid, uint32_t totalSize,
                          uint16_t count, const char16_t* name) {
    // A null name sends no text at all and a length of 0, unlike WireText(nullptr), which would
    // send a single zero byte and a length of 1.
    const std::string text = name ? WireText(name) : std::string();
    uint8_t* p = Put16(out, FILE_SEND_START);
    *p++ = 0;
    *p++ = 0;
    p = Put32(p, userId);
    p = Put32(p, checkCode);
    p = PutGuid(p, guid);
    p = Put32(p, totalSize);
    p = Put16(p, count);
    p = Put16(p, static_cast<uint16_t>(text.size()));
    std::memcpy(p, text.data(), text.size());
    return kSendStartHeader + text.size();
}

// 2 + 2 + 4 + 4 + 16 = 28 bytes, exactly the array WriteFileRecvStart provides; a new field has to
// enlarge both.
size_t BuildFileRecvStart(uint8_t* out, uint32_t userId, uint32_t checkCode, const GUID& guid) {
    uint8_t* p = Put16(out, FILE_RECV_START);
    *p++ = 0;
    *p++ = 0;
    p = Put32(p, userId);
    p = Put32(p, checkCode);
    p = PutGuid(p, guid);
    return static_cast<size_t>(p - out);
}

size_t BuildFileStop(uint8_t* out) {
    Put16(Put16(out, FILE_STOP), 0);
    return 4;
}

// The fixed part is 2 type + 2 index + 4 size + 1 + 1 + 2 text length = 12 bytes. Just the low 16
// bits of the index travel. The text comes from wireName, not from the item's own name field.
size_t BuildItemOffer(uint8_t* out, const FileItem& item, const char16_t* wireName) {
    const std::string text = WireText(wireName);
    uint8_t* p = Put16(out, FILE_ITEM_OFFER);
    p = Put16(p, static_cast<uint16_t>(item.index));
    p = Put32(p, item.size);
    *p++ = item.compressed;
    *p++ = item.mainFile;
    p = Put16(p, static_cast<uint16_t>(text.size()));
    std::memcpy(p, text.data(), text.size());
    return kItemOfferHeader + text.size();
}

size_t BuildItemRequest(uint8_t* out, uint16_t index) {
    Put16(Put16(out, FILE_ITEM_REQUEST), index);
    return 4;
}

// Both bind directions share this layout of 2 + 1 + 1 + 4 + 4 = 12 bytes; the caller picks
// DATA_SEND_BIND or DATA_RECV_BIND as the type.
size_t BuildDataBind(uint8_t* out, uint16_t type, uint32_t fileId, uint8_t reuse, uint32_t token) {
    uint8_t* p = Put16(out, type);
    *p++ = reuse;
    *p++ = 0;
    Put32(Put32(p, fileId), token);
    return 12;
}

// There is no padding after the type, so the id sits at offset 2 and the seek offset at 6, where
// Dispatch reads them.
size_t BuildDataSeek(uint8_t* out, uint32_t fileId, uint32_t offset) {
    Put32(Put32(Put16(out, DATA_SEEK), fileId), offset);
    return 10;
}

size_t BuildDataEnd(uint8_t* out, uint32_t fileId) {
    Put32(Put16(out, DATA_END), fileId);
    return 6;
}

size_t BuildDataAck(uint8_t* out, uint32_t fileId) {
    Put32(Put16(out, DATA_ACK), fileId);
    return 6;
}

// Writes 2 + 4 + 4 + 4 = 14 bytes and does not check the length; both callers bound it beforehand.
void PutDataBlockHead(uint8_t* out, uint32_t fileId, uint32_t offset, uint32_t length) {
    Put32(Put32(Put32(Put16(out, DATA_BLOCK), fileId), offset), length);
}

// A result of 0 means nothing was written. The move, rather than a plain copy, allows data that
// overlaps the output buffer.
size_t BuildDataBlock(uint8_t* out, uint32_t fileId, uint32_t offset, const uint8_t* data, uint32_t length) {
    if (data == nullptr || length == 0 || length > kMaxBlockBytes) return 0;
    PutDataBlockHead(out, fileId, offset, length);
    // A block already in place after the head needs no copy.
    if (data != out + kDataBlockHeader) std::memmove(out + kDataBlockHeader, data, length);
    return kDataBlockHeader + length;
}

int CFileControlMsgReader::OnServerStop(uint32_t, uint32_t, uint16_t) { return 0; }
int CFileControlMsgReader::OnSendStartReply(uint32_t, uint32_t, uint16_t, const char16_t*, uint16_t) { return 0; }
int CFileControlMsgReader::OnRecvStartReply(uint32_t, uint32_t, uint32_t, uint16_t, uint16_t, const char16_t*,
                                            uint16_t) {
    return 0;
}
int CFileControlMsgReader::OnItemOfferReply(uint32_t, uint32_t, uint32_t, uint32_t, uint16_t, uint16_t, uint16_t) {
    return 0;
}
int CFileControlMsgReader::OnItemRequestReply(uint32_t, uint32_t, uint32_t, uint32_t, const FileItem&, uint16_t,
                                              uint16_t) {
    return 0;
}

int CFileDataMsgReader::OnEndOfData(uint32_t, uint16_t) { return 0; }
int CFileDataMsgReader::OnReceivedAll(uint32_t, uint16_t) { return 0; }
int CFileDataMsgReader::OnSeek(uint32_t, uint32_t, uint16_t) { return 0; }
int CFileDataMsgReader::OnDataBlock(uint32_t, uint32_t, const uint8_t*, uint32_t, uint16_t) { return 0; }

// Either reader may be null, and Dispatch then drops the messages meant for it. The pointers are
// borrowed, so the objects must outlive their use here.
bool CFileMsgProcessor::Init(ISessionManager* sessions, CFileControlMsgReader* control, CFileDataMsgReader* data) {
    if (sessions == nullptr) return false;
    m_sessions = sessions;
    m_control = control;
    m_data = data;
    return true;
}

HRESULT CFileMsgProcessor::Send(uint16_t session, const uint8_t* bytes, size_t length) {
    if (m_sessions == nullptr) return E_UNEXPECTED;
    return m_sessions->SendData(session, bytes, static_cast<DWORD>(length));
}

HRESULT CFileMsgProcessor::WriteFileSendStart(uint16_t session, uint32_t userId, uint32_t checkCode, const GUID& guid,
                                              uint32_t totalSize, uint16_t count, const char16_t* name) {
    // The lock is released only after the return expression is finished, so it covers both
    // building and sending. Released earlier, another transfer's writer could overwrite the bytes
    // before SendData has taken them.
    std::lock_guard<std::mutex> lock(g_sendLock);
    return Send(session, g_sendBuffer,
                BuildFileSendStart(g_sendBuffer, userId, checkCode, guid, totalSize, count, name));
}

HRESULT CFileMsgProcessor::WriteFileRecvStart(uint16_t session, uint32_t userId, uint32_t checkCode, const GUID& guid) {
    uint8_t msg[28];
    return Send(session, msg, BuildFileRecvStart(msg, userId, checkCode, guid));
}

HRESULT CFileMsgProcessor::WriteFileStop(uint16_t session) {
    uint8_t msg[4];
    return Send(session, msg, BuildFileStop(msg));
}

HRESULT CFileMsgProcessor::WriteItemOffer(uint16_t session, const FileItem& item, const char16_t* wireName) {
    std::lock_guard<std::mutex> lock(g_sendLock);
    return Send(session, g_sendBuffer, BuildItemOffer(g_sendBuffer, item, wireName));
}

HRESULT CFileMsgProcessor::WriteItemRequest(uint16_t session, uint16_t index) {
    uint8_t msg[4];
    return Send(session, msg, BuildItemRequest(msg, index));
}

HRESULT CFileMsgProcessor::WriteDataSendBind(uint16_t session, uint32_t fileId, uint8_t reuse, uint32_t token) {
    uint8_t msg[12];
    return Send(session, msg, BuildDataBind(msg, DATA_SEND_BIND, fileId, reuse, token));
}

HRESULT CFileMsgProcessor::WriteDataRecvBind(uint16_t session, uint32_t fileId, uint8_t reuse, uint32_t token) {
    uint8_t msg[12];
    return Send(session, msg, BuildDataBind(msg, DATA_RECV_BIND, fileId, reuse, token));
}

HRESULT CFileMsgProcessor::WriteDataSeek(uint16_t session, uint32_t fileId, uint32_t offset) {
    uint8_t msg[10];
    return Send(session, msg, BuildDataSeek(msg, fileId, offset));
}

HRESULT CFileMsgProcessor::WriteDataEnd(uint16_t session, uint32_t fileId) {
    uint8_t msg[6];
    return Send(session, msg, BuildDataEnd(msg, fileId));
}

HRESULT CFileMsgProcessor::WriteDataAck(uint16_t session, uint32_t fileId) {
    uint8_t msg[6];
    return Send(session, msg, BuildDataAck(msg, fileId));
}

HRESULT CFileMsgProcessor::WriteDataBlock(uint16_t session, uint32_t fileId, uint32_t offset, const uint8_t* data,
                                          uint32_t length) {
    // Tested before building, because BuildDataBlock answers bad arguments with 0 and that would
    // go on to SendData as an empty message.
    if (data == nullptr || length == 0 || length > kMaxBlockBytes) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(g_sendLock);
    return Send(session, g_sendBuffer, BuildDataBlock(g_sendBuffer, fileId, offset, data, length));
}

// No lock is needed, since the bytes stay in the caller's buffer. Just the 14 head bytes are
// written and the data behind them is left alone, so a refused block can be sent again with the
// same arguments.
HRESULT CFileMsgProcessor::WriteDataBlockInPlace(uint16_t session, uint8_t* message, uint32_t fileId, uint32_t offset,
                                                 uint32_t length) {
    if (message == nullptr || length == 0 || length > kMaxBlockBytes) return E_INVALIDARG;
    PutDataBlockHead(message, fileId, offset, length);
    return Send(session, message, kDataBlockHeader + length);
}

// Every case tests the length first and reads fields afterwards; keep that order, as the offsets
// are valid only for the checked layout. The two values and the session are passed through
// untouched.
int CFileMsgProcessor::Dispatch(uint32_t value1, uint32_t value2, const uint8_t* msg, size_t length, uint16_t session) {
    if (m_sessions == nullptr || msg == nullptr || length < 2) return 0;
    char16_t name[kMaxNameChars + 1];
    switch (Get16(msg)) {
        case FILE_STOP:
            if (length != 4 || !m_control) return 0;
            return m_control->OnServerStop(value1, value2, session);
        case FILE_SEND_START_RSP: {
            if (length < kSendStartRspHeader || !m_control) return 0;
            const size_t n = Get16(msg + 4);
            // The size must match exactly: a text of 3 bytes needs a message of 9. An empty text
            // field is refused, because even an empty name carries its terminator.
            if (n == 0 || length != n + kSendStartRspHeader) return 0;
            ReadWireText(msg + kSendStartRspHeader, n, name);
            // A name ReadWireText refused arrives here as empty; the reply is still delivered, so
            // the reader has to cope with an empty name.
            return m_control->OnSendStartReply(value1, value2, Get16(msg + 2), name, session);
        }
        case FILE_RECV_START_RSP: {
            if (length < kRecvStartRspHeader || !m_control) return 0;
            const size_t n = Get16(msg + 10);
            if (n == 0 || length != n + kRecvStartRspHeader) return 0;
            ReadWireText(msg + kRecvStartRspHeader, n, name);
            return m_control->OnRecvStartReply(value1, value2, Get32(msg + 4), Get16(msg + 2), Get16(msg + 8), name,
                                               session);
        }
        case FILE_ITEM_OFFER_RSP:
            if (length != 14 || !m_control) return 0;
            return m_control->OnItemOfferReply(value1, value2, Get32(msg + 6), Get32(msg + 10), Get16(msg + 4),
                                               Get16(msg + 2), session);
        case FILE_ITEM_REQUEST_RSP: {
            // Requiring one byte beyond the header makes a separate test for a zero text length
            // needless: with at least 23 bytes, length == n + 22 forces n to be 1 or more.
            if (length < kItemRequestRspHeader + 1 || !m_control) return 0;
            const size_t n = Get16(msg + 20);
            if (length != n + kItemRequestRspHeader) return 0;
            // The done and prepared fields stay 0 because they do not travel; a reader that tracks
            // progress must carry its own values over.
            FileItem item;
            item.fileId = Get32(msg + 6);
            item.fileToken = Get32(msg + 10);
            item.index = Get16(msg + 4);
            item.size = Get32(msg + 14);
            item.compressed = msg[18];
            item.mainFile = msg[19];
            ReadWireText(msg + kItemRequestRspHeader, n, item.wszFileName);
            return m_control->OnItemRequestReply(value1, value2, item.fileId, item.fileToken, item, Get16(msg + 2),
                                                 session);
        }
        case DATA_SEEK:
            if (length != 10 || !m_data) return 0;
            return m_data->OnSeek(Get32(msg + 2), Get32(msg + 6), session);
        case DATA_END:
            if (length != 6 || !m_data) return 0;
            return m_data->OnEndOfData(Get32(msg + 2), session);
        case DATA_ACK:
            if (length != 6 || !m_data) return 0;
            return m_data->OnReceivedAll(Get32(msg + 2), session);
        case DATA_BLOCK: {
            if (length < kDataBlockHeader || !m_data) return 0;
            const uint64_t n = Get32(msg + 10);
            // The limit is tested before the sum, which therefore stays small. A block of 16384
            // bytes must arrive as 16398. A length of 0 in a bare 14-byte message passes and is
            // delivered as an empty block.
            if (n > kMaxBlockBytes || length != n + kDataBlockHeader) return 0;
            return m_data->OnDataBlock(Get32(msg + 2), Get32(msg + 6), msg + kDataBlockHeader, static_cast<uint32_t>(n),
                                       session);
        }
        // The start, offer, item request and bind types also end here: they are written by this
        // class but not decoded by it.
        default:
            return 0;
    }
}

}  // namespace kvreelplay
