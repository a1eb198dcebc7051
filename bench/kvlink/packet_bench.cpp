// Throughput of the session packet layer: building and parsing data packets,
// reassembling a TCP stream cut at random places, and the payload ciphers.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "kvlink/fakenetwork.h"
#include "kvlink/heapmsgbuffer.h"
#include "msgwriter.h"
#include "sessionpacket.h"
#include "sessionsecurity.h"
#include "tcppacketreader.h"

namespace {

// The seed is fixed, so every call with the same n returns the same bytes and runs stay
// comparable. Each 32-bit random number gives one byte, its low 8 bits.
std::vector<BYTE> Payload(size_t n) {
    std::vector<BYTE> b(n);
    std::mt19937 rng(7);
    for (auto& x : b) x = static_cast<BYTE>(rng());
    return b;
}

// Each iteration takes one payload through the whole cycle: build the packet into a buffer, parse
// that buffer's bytes, decrypt the payload into `plain`, and give the buffer back. range(0) is the
// payload size and range(1) the security kind.
void BM_DataPacketBuildParse(benchmark::State& state) {
    const BYTE kind = static_cast<BYTE>(state.range(1));
    const std::vector<BYTE> payload = Payload(static_cast<size_t>(state.range(0)));
    HeapMsgBufferAllocator allocator;
    FakeNetwork network;  // building sends nothing
    CMsgWriter writer;
    writer.Init(&network, &allocator);
    ISessionSecurity* security = GetSessionSecurity(kind);
    std::vector<BYTE> plain(payload.size() + 64);
    // A WORD, so after 65535 the sequence number wraps to 0 and long runs simply go on.
    WORD seq = 0;
    for (auto _ : state) {
        IWMsgBuffer* b =
            writer.MakeSessionData(5, seq++, security, 0, payload.data(), static_cast<DWORD>(payload.size()));
        SessionDataPacket packet;
        ParseSessionData(b->GetData(), b->GetDataLength(), 0, &packet);
        DWORD used = 0;
        security->Decrypt(packet.payload, packet.payloadLength, nullptr, plain.data(), static_cast<DWORD>(plain.size()),
                          &used);
        benchmark::DoNotOptimize(used);
        // Released only after Decrypt, because `packet` was parsed out of this buffer's bytes.
        b->Release();
    }
    // Counts payload bytes only; the packet header and whatever the cipher adds are left out of
    // the rate.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_DataPacketBuildParse)->ArgNames({"payload", "kind"})->ArgsProduct({{64, 1400, 16384, 65000}, {0, 1, 2}});

class CountingCallback : public ITcpPacketCallback {
public:
    size_t packets = 0;
    int OnTcpPacket(WORD, GRAIN_MSG*, IWMsgBuffer*, WORD) override {
        ++packets;
        return 1;
    }
};

// A stream of data packets of mixed sizes, cut at random places into records
// of up to `maxCut` bytes.
void BM_TcpReassemblyRandomSplit(benchmark::State& state) {
    const size_t maxCut = static_cast<size_t>(state.range(0));
    std::mt19937 rng(42);
    // A packet starts with 5 bytes: length at offset 0, session id at 2, type at 4. The smallest
    // size, 5, is therefore a packet with an empty payload.
    std::uniform_int_distribution<int> sizes(5, 4096);
    std::vector<BYTE> stream;
    // Stops at the first packet that reaches 4 MiB, so the stream ends on a packet boundary and is
    // at most 4095 bytes over.
    while (stream.size() < (4u << 20)) {
        const WORD size = static_cast<WORD>(sizes(rng));
        const size_t at = stream.size();
        stream.resize(at + size, 0x5A);
        // The length field counts the whole packet, its 5 header bytes included.
        WriteU16BE(&stream[at], size);
        WriteU16BE(&stream[at + 2], 9);
        stream[at + 4] = PacketTypeByte(kPacketData);
    }
    // The cuts are made before the timed loop, so the random generator costs nothing in the
    // result.
    std::vector<std::pair<size_t, size_t>> cuts;
    std::uniform_int_distribution<size_t> cut(1, maxCut);
    for (size_t at = 0; at < stream.size();) {
        // The last piece is shortened to what remains, so the cuts cover the stream exactly,
        // without gap or overlap.
        const size_t n = std::min(cut(rng), stream.size() - at);
        cuts.emplace_back(at, n);
        at += n;
    }

    HeapMsgBufferAllocator allocator;
    CountingCallback callback;
    CTcpPacketReader reader;
    reader.Init(&allocator, &callback);
    GRAIN_MSG record{};
    record.kind = WNET_TCP_DATA;
    record.socket = 3;
    // One reader serves all iterations. This works because each pass ends on a packet boundary, so
    // the next begins with a fresh length field.
    for (auto _ : state) {
        for (const auto& c : cuts) {
            record.data = &stream[c.first];
            record.length = static_cast<DWORD>(c.second);
            if (reader.ProcessTcpPacket(&record, 9) == 0) {
                state.SkipWithError("stream rejected");
                return;
            }
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
    // `packets` adds up over all iterations; kIsRate divides it by the elapsed time.
    state.counters["packets"] = benchmark::Counter(static_cast<double>(callback.packets), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TcpReassemblyRandomSplit)->ArgName("maxCut")->Arg(16)->Arg(1460)->Arg(65536);

void CipherBench(benchmark::State& state, BYTE kind, bool encrypt) {
    const std::vector<BYTE> in = Payload(static_cast<size_t>(state.range(0)));
    std::vector<BYTE> wire(in.size() + 17);
    std::vector<BYTE> out(in.size() + 17);
    const ISessionSecurity* security = GetSessionSecurity(kind);
    DWORD wireLen = 0;
    // Encrypted once outside the timing, so that the decrypt runs have valid input and its real
    // length in `wireLen`.
    security->Encrypt(in.data(), static_cast<DWORD>(in.size()), nullptr, wire.data(), static_cast<DWORD>(wire.size()),
                      &wireLen);
    for (auto _ : state) {
        DWORD used = 0;
        if (encrypt) {
            security->Encrypt(in.data(), static_cast<DWORD>(in.size()), nullptr, out.data(),
                              static_cast<DWORD>(out.size()), &used);
        } else {
            security->Decrypt(wire.data(), wireLen, nullptr, out.data(), static_cast<DWORD>(out.size()), &used);
        }
        // Together with ClobberMemory this makes the compiler treat the output bytes as read, so
        // the cipher's writes can't be dropped.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_AesEncrypt(benchmark::State& state) { CipherBench(state, SESSION_SECURITY_AES, true); }
void BM_AesDecrypt(benchmark::State& state) { CipherBench(state, SESSION_SECURITY_AES, false); }
void BM_XorPayload(benchmark::State& state) { CipherBench(state, SESSION_SECURITY_XOR, true); }
BENCHMARK(BM_AesEncrypt)->ArgName("payload")->Arg(64)->Arg(1400)->Arg(65000);
BENCHMARK(BM_AesDecrypt)->ArgName("payload")->Arg(64)->Arg(1400)->Arg(65000);
BENCHMARK(BM_XorPayload)->ArgName("payload")->Arg(64)->Arg(1400)->Arg(65000);

}  // namespace
