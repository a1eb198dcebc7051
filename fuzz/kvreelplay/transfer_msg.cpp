// Received file-transfer messages through the dispatcher: any bytes on any
// session. Input: a sequence of messages, each a 16-bit little-endian length
// and that many bytes; each is copied into a block of its exact size so that
// a read past its end shows.
#include <cstdint>
#include <cstring>
#include <vector>

#include "../../tests/kvreelplay/recordingsessions.h"
#include "filemsg.h"

namespace {

// Reads every text and every block byte it is given.
class TouchingReader : public kvreelplay::CFileControlMsgReader, public kvreelplay::CFileDataMsgReader {
public:
    uint32_t sum = 0;
    int OnServerStop(uint32_t, uint32_t, uint16_t) override { return 1; }
    int OnSendStartReply(uint32_t, uint32_t, uint16_t, const char16_t* name, uint16_t) override { return Touch(name); }
    int OnRecvStartReply(uint32_t, uint32_t, uint32_t, uint16_t, uint16_t, const char16_t* name, uint16_t) override {
        return Touch(name);
    }
    int OnItemOfferReply(uint32_t, uint32_t, uint32_t, uint32_t, uint16_t, uint16_t, uint16_t) override { return 1; }
    int OnItemRequestReply(uint32_t, uint32_t, uint32_t, uint32_t, const kvreelplay::FileItem& item, uint16_t,
                           uint16_t) override {
        return Touch(item.wszFileName);
    }
    int OnEndOfData(uint32_t, uint16_t) override { return 1; }
    int OnReceivedAll(uint32_t, uint16_t) override { return 1; }
    int OnSeek(uint32_t, uint32_t, uint16_t) override { return 1; }
    int OnDataBlock(uint32_t, uint32_t, const uint8_t* data, uint32_t length, uint16_t) override {
        if (length > kvreelplay::kMaxBlockBytes) __builtin_trap();
        for (uint32_t i = 0; i < length; ++i) sum += data[i];
        return 1;
    }

private:
    int Touch(const char16_t* text) {
        size_t n = 0;
        while (text[n] != 0) sum += text[n++];
        if (n > kvreelplay::kMaxNameChars) __builtin_trap();
        return 1;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 400000) return 0;
    RecordingSessions sessions;
    TouchingReader reader;
    kvreelplay::CFileMsgProcessor processor;
    if (!processor.Init(&sessions, &reader, &reader)) return 0;
    size_t off = 0;
    uint16_t session = 1;
    while (off + 2 <= size) {
        const size_t n = static_cast<size_t>(data[off] | (data[off + 1] << 8));
        off += 2;
        if (n > size - off) break;
        std::vector<uint8_t> exact(data + off, data + off + n);
        processor.Dispatch(session, 0, exact.empty() ? nullptr : exact.data(), n, session);
        session = static_cast<uint16_t>(session % 3 + 1);
        off += n;
    }
    // Receiving never writes.
    if (!sessions.sent.empty()) __builtin_trap();
    return 0;
}
