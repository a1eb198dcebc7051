/*
 * Rebuilds packets from receive records by two routes. A large packet lying whole in a record is
 * passed on as a view of the record's memory; otherwise m_head and then m_packet gather copied
 * bytes. Those two and m_headCount carry an unfinished packet from one call to the next. Init must
 * come first. Both forms of ProcessTcpPacket run the same loop, which ends when the record is used
 * up or an error returns 0.
 */
#include "tcppacketreader.h"

#include <algorithm>
#include <cstring>

#include "kvtrace.h"
#include "recordview.h"

namespace {
constexpr const char* kTraceSource = "sessionmanager/tcppacketreader";
}

CTcpPacketReader::~CTcpPacketReader() { Reset(); }

bool CTcpPacketReader::Init(IWMsgBufferAllocator* allocator, ITcpPacketCallback* callback) {
    if (allocator == nullptr || callback == nullptr) {
        return false;
    }
    m_allocator = allocator;
    m_callback = callback;
    return true;
}

void CTcpPacketReader::Reset() {
    if (m_packet != nullptr) {
        m_packet->Release();
        m_packet = nullptr;
    }
    // The count must go back together with the packet: a full head without a packet would make the
    // loop parse the old head again.
    m_headCount = 0;
}

bool CTcpPacketReader::CheckPacketHead(WORD expectedSessionId, WORD dstSessionId, WORD packetSize, BYTE version,
                                       BYTE packetType) {
    if (dstSessionId != expectedSessionId) {
        ::kvlink::TraceWrite(2, kTraceSource, __LINE__,
                             "CheckPacketHead error,wUserSessionID = %d, wDstSessionID = %d.\n", expectedSessionId,
                             dstSessionId);
        return false;
    }
    // The size counts the head itself, so the smallest packet is a bare head without payload.
    if (packetSize < kSessionHeadSize) {
        ::kvlink::TraceWrite(2, kTraceSource, __LINE__,
                             "CheckPacketHead error,wPacketSize too small. wPacketSize = %d, DstSessionID = %d.\n",
                             packetSize, dstSessionId);
        return false;
    }
    if (version != kSessionPacketVersion) {
        ::kvlink::TraceWrite(2, kTraceSource, __LINE__, "CheckPacketHead error,bVersion = %d.\n", version);
        return false;
    }
    if (packetType > kLastPacketType) {
        ::kvlink::TraceWrite(2, kTraceSource, __LINE__, "CheckPacketHead error,bPacketType = %d.\n", packetType);
        return false;
    }
    return true;
}

int CTcpPacketReader::ProcessTcpPacket(GRAIN_MSG* record, WORD expectedSessionId) {
    // Without a service to keep the record with, every packet is copied and the caller still hands
    // the record back.
    return ProcessTcpPacket(record, expectedSessionId, nullptr, nullptr);
}

namespace {

// The reader's reference to a record kept in place, made on the first view.
class HolderRef {
public:
    HolderRef(IWNetwork* network, GRAIN_MSG* record, bool* kept) : m_network(network), m_record(record), m_kept(kept) {}
    HolderRef(const HolderRef&) = delete;
    HolderRef& operator=(const HolderRef&) = delete;
    // Released only when ProcessTcpPacket returns: a callback may drop its view at once, and
    // without this reference the record could go back to the service while the loop still reads
    // from it.
    ~HolderRef() {
        if (m_holder != nullptr) m_holder->Release();
    }
    CRecordView::Holder* Get() {
        // One holder serves all views of a record. *m_kept stays true even if a later packet makes
        // the call return 0, so the caller must look at it on failure too.
        if (m_holder == nullptr) {
            m_holder = new CRecordView::Holder(m_network, m_record);
            *m_kept = true;
        }
        return m_holder;
    }

private:
    IWNetwork* m_network;
    GRAIN_MSG* m_record;
    bool* m_kept;
    CRecordView::Holder* m_holder = nullptr;
};

}  // namespace

int CTcpPacketReader::ProcessTcpPacket(GRAIN_MSG* record, WORD expectedSessionId, IWNetwork* keepWith, bool* kept) {
    bool keptHere = false;
    if (kept == nullptr) kept = &keptHere;
    *kept = false;
    HolderRef holder(keepWith, record, kept);
    if (m_allocator == nullptr || m_callback == nullptr || record == nullptr) {
        return 0;
    }
    if (record->socket != m_lastSocket) {
        // Bytes of a new connection never complete a packet of an old one.
        Reset();
        m_lastSocket = record->socket;
    }
    const DWORD total = record->length;
    if (total == 0) {
        return 1;
    }
    if (record->data == nullptr) {
        return 0;
    }
    const BYTE* next = record->data;
    DWORD remaining = total;
    int result = 1;

    for (;;) {
        // The in-place route is open only at a packet boundary, with nothing gathered from earlier
        // records, and needs the whole head here to learn the size.
        if (keepWith != nullptr && m_headCount == 0 && m_packet == nullptr && remaining >= kSessionHeadSize) {
            SessionPacketHead head;
            ParsePacketHead(next, kSessionHeadSize, &head);
            // A smaller or incomplete packet falls through to the copying route, which checks the
            // head itself.
            if (head.size >= kInPlaceFrom && remaining >= head.size) {
                if (!CheckPacketHead(expectedSessionId, head.dstSessionId, head.size, head.version, head.type)) {
                    return 0;
                }
                IWMsgBuffer* packet = new CRecordView(holder.Get(), const_cast<BYTE*>(next), head.size);
                next += head.size;
                remaining -= head.size;
                result = m_callback->OnTcpPacket(head.dstSessionId, record, packet, expectedSessionId);
                packet->Release();
                if (remaining == 0) {
                    return result;
                }
                continue;
            }
        }
        if (m_headCount < static_cast<int>(kSessionHeadSize)) {
            // With 3 head bytes kept from the last record, 2 are taken here; a record of 1 byte
            // would leave the count at 4 and return.
            const DWORD take = std::min<DWORD>(kSessionHeadSize - m_headCount, remaining);
            std::memcpy(m_head + m_headCount, next, take);
            m_headCount += static_cast<int>(take);
            next += take;
            remaining -= take;
            if (m_headCount < static_cast<int>(kSessionHeadSize)) {
                return result;  // the rest of the head comes with the next record
            }
        }

        if (m_packet == nullptr) {
            SessionPacketHead head;
            ParsePacketHead(m_head, kSessionHeadSize, &head);
            // A rejected head stays in m_head with the count at 5, so more records of this socket
            // meet the same head again until Reset or a change of socket.
            if (!CheckPacketHead(expectedSessionId, head.dstSessionId, head.size, head.version, head.type)) {
                return 0;
            }
            m_packet = m_allocator->AllocBuffer(head.size);
            if (m_packet == nullptr) {
                ::kvlink::TraceWrite(2, kTraceSource, __LINE__,
                                     "Process TcpPacket error,out of memory,wPacketSize = %d, DstSessionID = %d.\n",
                                     head.size, head.dstSessionId);
                return 0;
            }
            m_packetSize = head.size;
            m_dstSessionId = head.dstSessionId;
            // The length starts at 0 and grows with each Append, so GetDataLength below tells how
            // much of the packet has arrived, head included.
            m_packet->SetDataLength(0);
            if (FAILED(m_packet->Append(m_head, kSessionHeadSize))) {
                Reset();
                return 0;
            }
        }

        const DWORD have = m_packet->GetDataLength();
        // For a packet of 100 bytes with 30 collected, need is 70. A record with 50 bytes left is
        // appended whole and the call returns; one with 90 left completes the packet and leaves 20
        // for the next round. A bare head has need 0 and is complete at once.
        const DWORD need = m_packetSize > have ? m_packetSize - have : 0;
        if (remaining < need) {
            if (remaining > 0 && FAILED(m_packet->Append(next, remaining))) {
                ::kvlink::TraceWrite(2, kTraceSource, __LINE__,
                                     "Process TcpPacket error,Append data OUTOFMEMORY,wPacketSize = %d, "
                                     "DstSessionID = %d, total datalen = %d, remainLen = %d, revcLength = %d..\n",
                                     m_packetSize, m_dstSessionId, static_cast<int>(total), static_cast<int>(remaining),
                                     static_cast<int>(have));
                return 0;
            }
            return result;
        }
        if (need > 0 && FAILED(m_packet->Append(next, need))) {
            ::kvlink::TraceWrite(2, kTraceSource, __LINE__,
                                 "Process TcpPacket error,Append data OUTOFMEMORY,wPacketSize = %d, DstSessionID = %d, "
                                 "total datalen = %d, remainLen = %d, revcLength = %d.\n",
                                 m_packetSize, m_dstSessionId, static_cast<int>(total), static_cast<int>(remaining),
                                 static_cast<int>(have));
            return 0;
        }
        next += need;
        remaining -= need;

        // Detach the packet first: the callback may reset this reader.
        IWMsgBuffer* packet = m_packet;
        const WORD dst = m_dstSessionId;
        m_packet = nullptr;
        m_headCount = 0;
        result = m_callback->OnTcpPacket(dst, record, packet, expectedSessionId);
        packet->Release();
        if (remaining == 0) {
            return result;
        }
    }
}
