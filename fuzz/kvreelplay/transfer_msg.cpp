// Received file-transfer messages: any bytes on any session, through the
// dispatcher into a sending and a receiving data channel in whatever state
// the bytes drive them to. Input: a first byte choosing whether the session
// refuses every other send (E_PENDING), then a sequence of messages, each a
// 16-bit little-endian length and that many bytes. A message FF FF e is a
// session event e instead (0 writable, 1 disconnected, 2 reconnected,
// 3 closed, 4 not created, 5 connected). Each message is copied into a block
// of its exact size so that a read past its end shows.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../../tests/kvlink/heapmsgbuffer.h"
#include "../../tests/kvreelplay/recordingsessions.h"
#include "filechannel.h"
#include "filemsg.h"

using namespace kvreelplay;

namespace {

// Serves as the source file's length, the size both channels are set up with, and the upper bound
// in the checks after the run.
constexpr uint32_t kFileSize = 100000;
constexpr uint16_t kSendSession = 1;
constexpr uint16_t kRecvSession = 2;
std::string g_dir;

HRESULT Ignore(const void*, DWORD, WPARAM, LPARAM, DWORD, DWORD) { return S_OK; }

// Reads every text it is given and hands data messages to the channel of
// their session.
class Router : public CFileControlMsgReader, public CFileDataMsgReader {
public:
    // Indexed by session id, so slot 0 stays null and slots 1 and 2 take the sender and receiver
    // once both are set up.
    CFileChannel* channels[3] = {nullptr, nullptr, nullptr};
    // Accumulates every character and byte the handlers are given, which forces real reads over
    // the whole range; the value itself is never checked, and unsigned wrap is harmless.
    uint32_t sum = 0;

    int OnServerStop(uint32_t, uint32_t, uint16_t) override { return 1; }
    int OnSendStartReply(uint32_t, uint32_t, uint16_t, const char16_t* name, uint16_t) override { return Touch(name); }
    int OnRecvStartReply(uint32_t, uint32_t, uint32_t, uint16_t, uint16_t, const char16_t* name, uint16_t) override {
        return Touch(name);
    }
    int OnItemOfferReply(uint32_t, uint32_t, uint32_t, uint32_t, uint16_t, uint16_t, uint16_t) override { return 1; }
    int OnItemRequestReply(uint32_t, uint32_t, uint32_t, uint32_t, const FileItem& item, uint16_t, uint16_t) override {
        return Touch(item.wszFileName);
    }
    int OnEndOfData(uint32_t, uint16_t s) override { return At(s) ? At(s)->OnEndOfData(s) : 0; }
    int OnReceivedAll(uint32_t, uint16_t s) override { return At(s) ? At(s)->OnReceivedAll(s) : 0; }
    int OnSeek(uint32_t, uint32_t offset, uint16_t s) override { return At(s) ? At(s)->OnSeek(offset, s) : 0; }
    int OnDataBlock(uint32_t, uint32_t offset, const uint8_t* data, uint32_t length, uint16_t s) override {
        // The limit is tested before the loop, so an oversized length traps here rather than as a
        // stray read.
        if (length > kMaxBlockBytes) __builtin_trap();
        for (uint32_t i = 0; i < length; ++i) sum += data[i];
        return At(s) ? At(s)->OnDataBlock(offset, data, length, s) : 0;
    }
    // Sessions without a channel, such as 3 in the rotation below, give null, and the handlers
    // that forward to a channel then return 0.
    CFileChannel* At(uint16_t s) { return s < 3 ? channels[s] : nullptr; }

private:
    // Walks to the terminator, so a missing one shows up as a read past the message or as a count
    // above kMaxNameChars.
    int Touch(const char16_t* text) {
        size_t n = 0;
        while (text[n] != 0) sum += text[n++];
        if (n > kMaxNameChars) __builtin_trap();
        return 1;
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/transfermsgXXXXXX";
    // mkdtemp replaces the XXXXXX in place, so templ holds the real directory name only after this
    // call.
    if (!mkdtemp(&templ[0])) __builtin_trap();
    g_dir = templ;
    std::string bytes(kFileSize, '\0');
    // Keeps the low byte of i * 13, so offset 20 holds 260 - 256 = 4; the pattern repeats every
    // 256 bytes.
    for (uint32_t i = 0; i < kFileSize; ++i) bytes[i] = static_cast<char>(i * 13);
    FILE* f = std::fopen((g_dir + "/src").c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) __builtin_trap();
    std::fclose(f);
    // Files go before their directories, because rmdir removes only empty ones.
    atexit([] {
        std::remove((g_dir + "/src").c_str());
        std::remove((g_dir + "/recv/out").c_str());
        ::rmdir((g_dir + "/recv").c_str());
        ::rmdir(g_dir.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (g_dir.empty()) LLVMFuzzerInitialize(nullptr, nullptr);
    if (size < 1 || size > 400000) return 0;
    RecordingSessions sessions;
    // Queues alternating results, S_OK at even positions and E_PENDING at odd ones, 256 in total.
    if (data[0] & 1)
        for (int i = 0; i < 256; ++i) sessions.results.push_back(i % 2 ? E_PENDING : S_OK);
    HeapMsgBufferAllocator buffers;
    Router router;
    CFileMsgProcessor processor;
    if (!processor.Init(&sessions, &router, &router)) return 0;
    const GRAIN_NOTIFY report = MakeCallbackNotify(&Ignore, 1125, 0);
    {
        // The inner block ends the channels' lifetime before the buffer count is checked, while
        // the processor, sessions and allocator they were given outlive them.
        CFileSendChannel sender;
        CFileRecvChannel receiver;
        // None of these arguments come from the input, so a failure is a broken setup and traps
        // instead of skipping the input.
        if (!sender.Init(&buffers, &sessions, &processor) || !receiver.Init(&buffers, &sessions, &processor) ||
            !sender.Setup(7, 8, kFileSize, g_dir + "/src", 1, 0, 0, kSendSession, report) ||
            !receiver.Setup(7, 8, kFileSize, g_dir + "/recv/out", 0, 0, 0, kRecvSession, report))
            __builtin_trap();
        router.channels[kSendSession] = &sender;
        router.channels[kRecvSession] = &receiver;
        size_t off = 1;
        uint16_t session = 1;
        while (off + 2 <= size) {
            // Bytes 2C 01 give 0x2C + 0x100 = 300.
            const size_t n = static_cast<size_t>(data[off] | (data[off + 1] << 8));
            off += 2;
            // off is at most size here, so the subtraction cannot wrap; a message longer than the
            // remaining bytes ends the run unfed.
            if (n > size - off) break;
            std::vector<uint8_t> exact(data + off, data + off + n);
            off += n;
            // Such a message never reaches the dispatcher; its last byte is reduced modulo 6, so 9
            // means closed. It still uses up the session's turn.
            if (n == 3 && exact[0] == 0xFF && exact[1] == 0xFF) {
                CFileChannel* c = router.At(session);
                if (c) {
                    switch (exact[2] % 6) {
                        case 0:
                            c->OnWritable(session);
                            break;
                        case 1:
                            c->OnDisconnected(session);
                            break;
                        case 2:
                            c->OnReconnected(session);
                            break;
                        case 3:
                            c->OnClosed(session);
                            break;
                        case 4:
                            c->OnCreateFailed(session);
                            break;
                        default:
                            c->OnConnected(session);
                            break;
                    }
                }
            } else {
                processor.Dispatch(session, 0, exact.empty() ? nullptr : exact.data(), n, session);
            }
            // Rotates 1, 2, 3, 1, so every third message arrives on a session that has no channel.
            session = static_cast<uint16_t>(session % 3 + 1);
        }
        if (receiver.BytesDone() > kFileSize || sender.BytesDone() > kFileSize) __builtin_trap();
    }
    // What went out stays within the file.
    for (const auto& s : sessions.sent) {
        const auto& m = s.bytes;
        // The 14 bytes cover the type at 0, the offset at 6 and the length at 10, so the reads
        // below stay inside the message.
        if (m.size() >= 14 && (m[0] | (m[1] << 8)) == DATA_BLOCK) {
            uint32_t offset, length;
            std::memcpy(&offset, &m[6], 4);
            std::memcpy(&length, &m[10], 4);
            // The sum is widened to 64 bits because an offset of 0xFFFFFFFF plus 2 would wrap to 1
            // and pass.
            if (length == 0 || length > kMaxBlockBytes || static_cast<uint64_t>(offset) + length > kFileSize)
                __builtin_trap();
        }
    }
    struct stat st;
    // A missing output file is accepted, as stat then fails and the size is not looked at.
    if (::stat((g_dir + "/recv/out").c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) > kFileSize)
        __builtin_trap();
    // Must follow the inner block, since a buffer still held by a living channel would count as
    // live.
    if (buffers.Live() != 0) __builtin_trap();
    return 0;
}
