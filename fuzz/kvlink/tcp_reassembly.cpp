// Feeds a TCP byte stream to the packet reader in the cuts the input chooses
// and checks that the packets match those of the same stream in one record,
// and that each is a whole packet with a valid head.
//
// Input: u16 own session id, one byte per cut length (0 ends the cut list),
// then the stream itself.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "cutinput.h"
#include "kvlink/heapmsgbuffer.h"
#include "sessionpacket.h"
#include "tcppacketreader.h"

namespace {

class Collector : public ITcpPacketCallback {
public:
    std::vector<std::vector<BYTE>> packets;

    int OnTcpPacket(WORD dst, GRAIN_MSG*, IWMsgBuffer* packet, WORD expected) override {
        const BYTE* p = packet->GetData();
        const DWORD n = packet->GetDataLength();
        SessionPacketHead head;
        if (dst != expected || !ParsePacketHead(p, n, &head) || head.size != n || head.dstSessionId != expected ||
            head.version != kSessionPacketVersion || head.type > kLastPacketType) {
            abort();
        }
        packets.emplace_back(p, p + n);
        return 1;
    }
};

// Feeds chunks until the reader reports a broken stream.
void Run(const std::vector<std::vector<BYTE>>& records, WORD own, HeapMsgBufferAllocator& allocator,
         Collector& collector) {
    CTcpPacketReader reader;
    reader.Init(&allocator, &collector);
    for (const auto& r : records) {
        // Exactly sized so that reading past the record is caught.
        std::vector<BYTE> copy(r);
        GRAIN_MSG record{};
        record.kind = WNET_TCP_DATA;
        record.socket = 1;
        record.data = copy.empty() ? nullptr : copy.data();
        record.length = static_cast<DWORD>(copy.size());
        if (reader.ProcessTcpPacket(&record, own) == 0) {
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const WORD own = ReadU16BE(data);
    const CutInput in = SplitCutInput(data + 2, size - 2);

    HeapMsgBufferAllocator allocator;
    Collector whole;
    Run({in.stream}, own, allocator, whole);

    Collector cut;
    Run(in.pieces, own, allocator, cut);

    if (whole.packets != cut.packets || allocator.Live() != 0) {
        abort();
    }
    return 0;
}
