/*
 * Lays out session packets and passes them to the network service. Every packet starts with the
 * five bytes of PutHead, and its own fields follow from offset 5, multi-byte ones big-endian. The
 * Make methods fill a host buffer that the caller sends and releases, while the Write methods use
 * a stack array; both ways of sending end in SendRawData. Init must supply the network and
 * allocator first: without them sends fail and the Make methods return null.
 */
#include "msgwriter.h"

#include "kvtrace.h"
#include "platform/threadmsg.h"
#include "sessionpacket.h"
#include "sessionsecurity.h"

namespace {

constexpr const char* kTraceSource = "sessionmanager/msgwriter";

// Writes the head: size, destination, type with version 2.
void PutHead(BYTE* p, DWORD size, WORD dstSessionId, BYTE type) {
    // Only the low 16 bits of the size are kept.
    WriteU16BE(p, static_cast<WORD>(size));
    WriteU16BE(p + 2, dstSessionId);
    p[4] = PacketTypeByte(type);
}

HRESULT MapSendResult(DWORD result) {
    switch (result) {
        case WNET_SEND_OK:
            return S_OK;
        case WNET_SEND_INVALID:
            return E_INVALIDARG;
        case WNET_SEND_WOULDBLOCK:
            return E_PENDING;
        default:
            return E_FAIL;
    }
}

}  // namespace

bool CMsgWriter::Init(IWNetwork* network, IWMsgBufferAllocator* allocator) {
    // Checked before either member is set, so a failed call keeps the earlier pair.
    if (network == nullptr || allocator == nullptr) {
        return false;
    }
    m_network = network;
    m_allocator = allocator;
    return true;
}

void CMsgWriter::Uninit() {
    m_network = nullptr;
    m_allocator = nullptr;
}

void CMsgWriter::SetTickSource(TickSource tick) { m_tick = tick; }

// Works out the final size first, because the allocation and the head's size field both need it
// before the payload is written. Every failure after the allocation releases the buffer, so the
// caller owns one only when the result is not null.
IWMsgBuffer* CMsgWriter::MakeSessionData(WORD dstSessionId, WORD seqNum, const ISessionSecurity* security,
                                         BYTE sessionType, const BYTE* data, DWORD length) {
    const DWORD head = SessionDataHeadSize(sessionType);
    const BYTE kind = security != nullptr ? security->GetType() : SESSION_SECURITY_NONE;
    // Computed in 64 bits so that a length near the 32-bit limit can't wrap to a small allocation;
    // the check before AllocBuffer then refuses it.
    uint64_t size = uint64_t{head} + length;
    if (kind == SESSION_SECURITY_AES) {
        // AES takes one extra byte plus the payload rounded up to 16-byte blocks. A payload of 20
        // needs 1 + 32 = 33 bytes, one of 16 needs 17, and an empty one just 1.
        size = uint64_t{head} + 1 + (uint64_t{length} + 15) / 16 * 16;
    }
    if (length > 0 && data == nullptr) {
        return nullptr;
    }
    IWMsgBuffer* buffer = nullptr;
    if (m_allocator != nullptr && size <= 0xFFFFFFFFu) {
        buffer = m_allocator->AllocBuffer(static_cast<DWORD>(size));
    }
    if (buffer == nullptr) {
        ::kvlink::TraceWrite(2, kTraceSource, __LINE__,
                             "MakeSessionData alloc memory failed,dst sessionid = %d,size = %d.\n", dstSessionId,
                             static_cast<int>(size));
        return nullptr;
    }
    BYTE* p = buffer->GetData();
    PutHead(p, static_cast<DWORD>(size), dstSessionId, kPacketData);
    // Only session type 0 numbers its packets; for other types seqNum is ignored and the tag is
    // not set.
    if (sessionType == 0) {
        WriteU16BE(p + kSessionHeadSize, seqNum);
        buffer->SetTag(seqNum);
    }
    // Marks the head as used, so that Append puts the payload behind it. It must come before the
    // copy below.
    buffer->SetDataLength(head);

    if (kind == SESSION_SECURITY_XOR || kind == SESSION_SECURITY_AES) {
        DWORD inUsed = 0;
        DWORD outUsed = 0;
        const BYTE* in = data != nullptr ? data : p + head;  // an empty payload still needs a valid pointer
        // Encrypts straight into the buffer behind the head. The size field is already written, so
        // it matches the packet only if the cipher's output is exactly the size computed above.
        if (!security->Encrypt(in, length, &inUsed, p + head, buffer->GetCapacity() - head, &outUsed) ||
            FAILED(buffer->SetDataLength(head + outUsed))) {
            ::kvlink::TraceWrite(
                2, kTraceSource, __LINE__,
                "MakeSessionData encrypt data failed,dst sessionid = %d,size = %d,security type = %d.\n", dstSessionId,
                static_cast<int>(size), kind);
            buffer->Release();
            return nullptr;
        }
    } else if (length > 0 && FAILED(buffer->Append(data, length))) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

IWMsgBuffer* CMsgWriter::MakeSessionRequest(WORD appId, WORD srcSessionId, BYTE sessionType) {
    IWMsgBuffer* buffer = m_allocator != nullptr ? m_allocator->AllocBuffer(kSessionRequestBufferSize) : nullptr;
    if (buffer == nullptr) {
        return nullptr;
    }
    BYTE* p = buffer->GetData();
    // The offer goes in first because its return value decides both the packet size and the high
    // four bits of byte 5. An offer of 3 with session type 1 gives 0x31.
    const DWORD offered = WriteSecurityOffer(p + kSessionRequestBaseSize, kSessionSecurityKinds);
    const DWORD size = kSessionRequestBaseSize + offered;
    // Destination 0, as the peer's session id is not known yet.
    PutHead(p, size, 0, kPacketSessionRequest);
    p[5] = static_cast<BYTE>((offered << 4) | (sessionType & 0x0F));
    WriteU16BE(p + 6, appId);
    WriteU16BE(p + 8, srcSessionId);
    buffer->SetDataLength(size);
    return buffer;
}

IWMsgBuffer* CMsgWriter::MakeReconnectRequest(WORD dstSessionId, WORD appId, WORD srcSessionId, BYTE sessionType,
                                              BYTE securityKind, WORD lastRecvSeqNum) {
    IWMsgBuffer* buffer = m_allocator != nullptr ? m_allocator->AllocBuffer(kReconnectRequestSize) : nullptr;
    if (buffer == nullptr) {
        return nullptr;
    }
    BYTE* p = buffer->GetData();
    PutHead(p, kReconnectRequestSize, dstSessionId, kPacketReconnectRequest);
    // Security kind in the high four bits, session type in the low four: kind 2 with type 1 gives
    // 0x21. Larger values are cut to four bits.
    p[5] = static_cast<BYTE>(((securityKind & 0x0F) << 4) | (sessionType & 0x0F));
    WriteU16BE(p + 6, appId);
    WriteU16BE(p + 8, srcSessionId);
    WriteU16BE(p + 10, lastRecvSeqNum);
    buffer->SetDataLength(kReconnectRequestSize);
    return buffer;
}

HRESULT CMsgWriter::SendRawData(const BYTE* data, DWORD length, DWORD socket, DWORD tcp, DWORD ip, WORD port) {
    // Tested before the network, so socket 0 gives E_HANDLE even after Uninit.
    if (socket == 0) {
        return E_HANDLE;
    }
    if (m_network == nullptr) {
        return E_POINTER;
    }
    // Any `tcp` value other than 1 means UDP; ip and port are used only there.
    const DWORD result =
        tcp == 1 ? m_network->TcpSend(socket, data, length) : m_network->UdpSend(socket, data, length, ip, port);
    return MapSendResult(result);
}

HRESULT CMsgWriter::SendMsgBuffer(IWMsgBuffer* buffer, DWORD socket, DWORD tcp, DWORD ip, WORD port) {
    if (buffer == nullptr) {
        return E_POINTER;
    }
    return SendRawData(buffer->GetData(), buffer->GetDataLength(), socket, tcp, ip, port);
}

HRESULT CMsgWriter::WriteSessionResponse(WORD dstSessionId, WORD srcSessionId, int result, BYTE securityKind,
                                         WORD lastRecvSeqNum, DWORD socket, DWORD tcp, DWORD ip, WORD port) {
    BYTE p[kSessionResponseSize];
    PutHead(p, kSessionResponseSize, dstSessionId, kPacketSessionResponse);
    // The cast to unsigned makes -1 all ones before the mask, so a refusal with security kind 2
    // gives 0x2F.
    p[5] = static_cast<BYTE>(((securityKind & 0x0F) << 4) | (static_cast<unsigned>(result) & 0x0F));
    WriteU16BE(p + 6, srcSessionId);
    WriteU16BE(p + 8, lastRecvSeqNum);
    return SendRawData(p, sizeof(p), socket, tcp, ip, port);
}

// For packets whose type says everything: the head is the whole packet.
HRESULT CMsgWriter::WriteHeadOnly(BYTE type, WORD dstSessionId, DWORD socket, DWORD tcp, DWORD ip, WORD port) {
    BYTE p[kSessionHeadSize];
    PutHead(p, kSessionHeadSize, dstSessionId, type);
    return SendRawData(p, sizeof(p), socket, tcp, ip, port);
}

HRESULT CMsgWriter::WriteSessionActive(WORD dstSessionId, DWORD socket, DWORD tcp, DWORD ip, WORD port) {
    return WriteHeadOnly(kPacketActive, dstSessionId, socket, tcp, ip, port);
}

HRESULT CMsgWriter::WriteSessionBye(WORD dstSessionId, DWORD socket, DWORD tcp, DWORD ip, WORD port) {
    return WriteHeadOnly(kPacketBye, dstSessionId, socket, tcp, ip, port);
}

HRESULT CMsgWriter::WriteSessionAck(WORD dstSessionId, WORD ackSeqNum, DWORD socket, DWORD tcp, DWORD ip, WORD port) {
    BYTE p[kAckPacketSize];
    PutHead(p, kAckPacketSize, dstSessionId, kPacketAck);
    p[5] = kAckKindCumulative;
    WriteU16BE(p + 6, ackSeqNum);
    return SendRawData(p, sizeof(p), socket, tcp, ip, port);
}

HRESULT CMsgWriter::WritePingRequest(DWORD udpSocket, DWORD ip, WORD port) {
    BYTE p[kPingPacketSize];
    PutHead(p, kPingPacketSize, 0, kPacketPingRequest);
    // The address value goes out big-endian, so its octets appear reversed;
    // the servers expect exactly that.
    WriteU32BE(p + 5, ip);
    // The tick travels in the packet, and WritePingReply can send it back, so the requester needs
    // no table of pings under way.
    WriteU32BE(p + 9, m_tick != nullptr ? m_tick() : platform::GetTickCount());
    return SendRawData(p, sizeof(p), udpSocket, 0, ip, port);
}

// The target address and tick come from the caller and go back unchanged, in the request's layout;
// ip and port say only where the reply is sent.
HRESULT CMsgWriter::WritePingReply(DWORD udpSocket, DWORD targetIp, DWORD sendTick, DWORD ip, WORD port) {
    BYTE p[kPingPacketSize];
    PutHead(p, kPingPacketSize, 0, kPacketPingReply);
    WriteU32BE(p + 5, targetIp);
    WriteU32BE(p + 9, sendTick);
    return SendRawData(p, sizeof(p), udpSocket, 0, ip, port);
}
