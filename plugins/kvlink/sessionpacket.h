// Wire layout of the session packets: a 5-byte head (u16 packet size, u16
// destination session id, packet type in the high nibble and version 2 in the
// low nibble of byte 4) and a body by type. Every 16- and 32-bit field is
// big-endian. The readers below check lengths before they touch a byte and
// never report errors other than by their result.
#pragma once

#include "platform/wintypes.h"

constexpr BYTE kSessionPacketVersion = 2;
constexpr DWORD kSessionHeadSize = 5;
constexpr DWORD kSessionSeqHeadSize = 7;  // data head of session type 0 (sequence number)
constexpr DWORD kMaxSessionPacketSize = 65535;

// Packet types (high nibble of byte 4).
constexpr BYTE kPacketData = 0;
constexpr BYTE kPacketSessionRequest = 1;
constexpr BYTE kPacketSessionResponse = 2;
constexpr BYTE kPacketBye = 3;
constexpr BYTE kPacketReconnectRequest = 4;
constexpr BYTE kPacketAck = 5;
constexpr BYTE kPacketActive = 6;
constexpr BYTE kPacketPingRequest = 7;
constexpr BYTE kPacketPingReply = 8;
constexpr BYTE kLastPacketType = kPacketPingReply;

// Fixed sizes.
constexpr DWORD kSessionRequestBaseSize = 10;  // plus one byte per offered security kind
constexpr DWORD kSessionRequestBufferSize = 266;
constexpr DWORD kSessionResponseSize = 10;
constexpr DWORD kReconnectRequestSize = 12;
constexpr DWORD kAckPacketSize = 8;
constexpr DWORD kPingPacketSize = 13;

constexpr BYTE kAckKindCumulative = 1;
constexpr BYTE kSessionResultAccepted = 0;
constexpr BYTE kSessionResultRefused = 15;

// Byte 4 of a packet of the given type.
constexpr BYTE PacketTypeByte(BYTE type) { return static_cast<BYTE>((type << 4) | kSessionPacketVersion); }

inline WORD ReadU16BE(const BYTE* p) { return static_cast<WORD>((p[0] << 8) | p[1]); }
inline DWORD ReadU32BE(const BYTE* p) {
    return (DWORD{p[0]} << 24) | (DWORD{p[1]} << 16) | (DWORD{p[2]} << 8) | DWORD{p[3]};
}
inline void WriteU16BE(BYTE* p, WORD v) {
    p[0] = static_cast<BYTE>(v >> 8);
    p[1] = static_cast<BYTE>(v);
}
inline void WriteU32BE(BYTE* p, DWORD v) {
    p[0] = static_cast<BYTE>(v >> 24);
    p[1] = static_cast<BYTE>(v >> 16);
    p[2] = static_cast<BYTE>(v >> 8);
    p[3] = static_cast<BYTE>(v);
}

// Head size of a data packet in a session of the given type.
constexpr DWORD SessionDataHeadSize(BYTE sessionType) {
    return sessionType == 0 ? kSessionSeqHeadSize : kSessionHeadSize;
}

struct SessionPacketHead {
    WORD size;          // whole packet, head included
    WORD dstSessionId;  // receiver's session id
    BYTE version;       // low nibble of byte 4
    BYTE type;          // high nibble of byte 4
};

// Reads the head of the first `length` bytes; false below 5 bytes. Checks
// nothing else.
bool ParsePacketHead(const BYTE* data, DWORD length, SessionPacketHead* head);

struct SessionRequestPacket {
    BYTE sessionType;  // low nibble of byte 5
    BYTE offerCount;   // high nibble of byte 5
    WORD appId;
    WORD srcSessionId;   // the requester's own id
    const BYTE* offers;  // offerCount security kinds, inside the parsed bytes
};

// Type 1, whose size field equals both `length` and 10 + the offer count.
bool ParseSessionRequest(const BYTE* data, DWORD length, SessionRequestPacket* out);

struct SessionResponsePacket {
    WORD dstSessionId;    // the requester's id
    BYTE result;          // low nibble of byte 5: 0 accepted, 15 refused
    BYTE securityKind;    // high nibble of byte 5
    WORD srcSessionId;    // the responder's id
    WORD lastRecvSeqNum;  // the responder's last received sequence number
};

// Type 2 of exactly 10 bytes.
bool ParseSessionResponse(const BYTE* data, DWORD length, SessionResponsePacket* out);

struct ReconnectRequestPacket {
    WORD dstSessionId;  // the accepting side's id
    BYTE sessionType;   // low nibble of byte 5
    BYTE securityKind;  // high nibble of byte 5
    WORD appId;
    WORD srcSessionId;  // the requester's own id
    WORD lastRecvSeqNum;
};

// Type 4 of at least 12 bytes.
bool ParseReconnectRequest(const BYTE* data, DWORD length, ReconnectRequestPacket* out);

struct AckPacket {
    WORD dstSessionId;
    WORD ackSeqNum;  // acknowledges this and every earlier sequence number
};

// Type 5 whose size field is 8 (and `length` at least 8) and whose
// acknowledgement kind is 1: the only form a receiver acts on.
bool ParseAckPacket(const BYTE* data, DWORD length, AckPacket* out);

struct PingPacket {
    BYTE type;       // 7 request, 8 reply
    DWORD targetIp;  // as the requester wrote it (ServerEndpoint form)
    DWORD sendTick;  // the requester's tick count
};

// Type 7 or 8 of exactly 13 bytes.
bool ParsePingPacket(const BYTE* data, DWORD length, PingPacket* out);

struct SessionDataPacket {
    WORD dstSessionId;
    WORD seqNum;          // 0 outside session type 0
    const BYTE* payload;  // after the head, inside the parsed bytes (still enciphered)
    DWORD payloadLength;
};

// Type 0 in a session of the given type: `length` covers at least the data
// head. The payload is everything after the head.
bool ParseSessionData(const BYTE* data, DWORD length, BYTE sessionType, SessionDataPacket* out);
