/*
 * Turns received bytes into plain structures, one reader per packet type, all built on the common
 * head reader. Each reader first settles the length and type and only then reads fields at fixed
 * offsets, so a failed check leaves the output untouched. Nothing is copied for variable parts:
 * request offers and data payloads are pointers into the caller's buffer and live only as long as
 * it does.
 */
#include "sessionpacket.h"

bool ParsePacketHead(const BYTE* data, DWORD length, SessionPacketHead* head) {
    if (data == nullptr || head == nullptr || length < kSessionHeadSize) {
        return false;
    }
    head->size = ReadU16BE(data);
    head->dstSessionId = ReadU16BE(data + 2);
    // A byte 4 of 0x12 gives version 2 and type 1, a session request.
    head->version = static_cast<BYTE>(data[4] & 0x0F);
    head->type = static_cast<BYTE>(data[4] >> 4);
    return true;
}

namespace {

// The type is compared only when the head was read, since otherwise the structure is unset. A null
// data pointer is also turned down through this call.
bool HeadOfType(const BYTE* data, DWORD length, BYTE type, SessionPacketHead* head) {
    return ParsePacketHead(data, length, head) && head->type == type;
}

}  // namespace

bool ParseSessionRequest(const BYTE* data, DWORD length, SessionRequestPacket* out) {
    SessionPacketHead head;
    if (out == nullptr || length < kSessionRequestBaseSize || !HeadOfType(data, length, kPacketSessionRequest, &head)) {
        return false;
    }
    const BYTE offerCount = static_cast<BYTE>(data[5] >> 4);
    // Three offers need a size of exactly 13. Tying the size field, the offer count and the real
    // length together keeps the offers pointer within the received bytes.
    if (head.size != length || head.size != kSessionRequestBaseSize + offerCount) {
        return false;
    }
    out->sessionType = static_cast<BYTE>(data[5] & 0x0F);
    out->offerCount = offerCount;
    out->appId = ReadU16BE(data + 6);
    out->srcSessionId = ReadU16BE(data + 8);
    out->offers = data + kSessionRequestBaseSize;
    return true;
}

bool ParseSessionResponse(const BYTE* data, DWORD length, SessionResponsePacket* out) {
    SessionPacketHead head;
    if (out == nullptr || length != kSessionResponseSize || !HeadOfType(data, length, kPacketSessionResponse, &head)) {
        return false;
    }
    out->dstSessionId = head.dstSessionId;
    out->result = static_cast<BYTE>(data[5] & 0x0F);
    out->securityKind = static_cast<BYTE>(data[5] >> 4);
    out->srcSessionId = ReadU16BE(data + 6);
    out->lastRecvSeqNum = ReadU16BE(data + 8);
    return true;
}

bool ParseReconnectRequest(const BYTE* data, DWORD length, ReconnectRequestPacket* out) {
    SessionPacketHead head;
    if (out == nullptr || length < kReconnectRequestSize || !HeadOfType(data, length, kPacketReconnectRequest, &head)) {
        return false;
    }
    out->dstSessionId = head.dstSessionId;
    out->sessionType = static_cast<BYTE>(data[5] & 0x0F);
    out->securityKind = static_cast<BYTE>(data[5] >> 4);
    out->appId = ReadU16BE(data + 6);
    out->srcSessionId = ReadU16BE(data + 8);
    out->lastRecvSeqNum = ReadU16BE(data + 10);
    return true;
}

bool ParseAckPacket(const BYTE* data, DWORD length, AckPacket* out) {
    SessionPacketHead head;
    // Bytes beyond the eighth are tolerated in the buffer, but the packet's own size field still
    // has to say 8.
    if (out == nullptr || length < kAckPacketSize || !HeadOfType(data, length, kPacketAck, &head)) {
        return false;
    }
    // The high nibble of byte 5 is reserved and ignored.
    if (head.size != kAckPacketSize || (data[5] & 0x0F) != kAckKindCumulative) {
        return false;
    }
    out->dstSessionId = head.dstSessionId;
    out->ackSeqNum = ReadU16BE(data + 6);
    return true;
}

bool ParsePingPacket(const BYTE* data, DWORD length, PingPacket* out) {
    SessionPacketHead head;
    // Two types are valid here, so the head is read directly instead of through HeadOfType.
    if (out == nullptr || length != kPingPacketSize || !ParsePacketHead(data, length, &head) ||
        (head.type != kPacketPingRequest && head.type != kPacketPingReply)) {
        return false;
    }
    out->type = head.type;
    // The body follows the 5-byte head without padding: 5 + 4 + 4 gives the 13 bytes checked
    // above. The fields are unaligned and are therefore assembled byte by byte.
    out->targetIp = ReadU32BE(data + 5);
    out->sendTick = ReadU32BE(data + 9);
    return true;
}

bool ParseSessionData(const BYTE* data, DWORD length, BYTE sessionType, SessionDataPacket* out) {
    SessionPacketHead head;
    // The head length depends on the session type, which the packet does not carry; the caller has
    // to know it from the session. Testing length against it also covers the sequence number read
    // below.
    const DWORD headSize = SessionDataHeadSize(sessionType);
    if (out == nullptr || length < headSize || !HeadOfType(data, length, kPacketData, &head)) {
        return false;
    }
    out->dstSessionId = head.dstSessionId;
    out->seqNum = sessionType == 0 ? ReadU16BE(data + kSessionHeadSize) : WORD{0};
    out->payload = data + headSize;
    // A 20-byte packet has 13 payload bytes in session type 0 and 15 in the others. A packet of
    // just the head passes with a payload length of 0.
    out->payloadLength = length - headSize;
    return true;
}
