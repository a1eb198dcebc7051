// Received whiteboard frames through the message codec: raw and compressed
// bodies of every type, and sequences of document chunks. Input: a sequence
// of frames, each a 16-bit little-endian length and that many bytes.
#include <cstdint>
#include <cstring>

#include "../../tests/conference/fakesessionmanager.h"
#include "../../tests/kvlink/heapmsgbuffer.h"
#include "sketchpadmsgprocessor.h"

namespace {

// Touches every text it is given, so that a missing terminator shows.
class TouchingReader : public IXMLDocMsgReaderCallback {
public:
    size_t bytes = 0;
    int OnLoginRep(uint16_t) override { return 1; }
    int OnBye() override { return 1; }
    int OnGetDocRep(const char* text, uint32_t length) override {
        if (text[length] != 0) __builtin_trap();
        bytes += std::strlen(text);
        return 1;
    }
    int OnClearDoc() override { return 1; }
    int OnInsertDocNode(uint8_t, uint8_t, const char* t1, const char* t2, const char* t3) override {
        return Touch(t1) + Touch(t2) + Touch(t3);
    }
    int OnModifyDocNode(const char* p, const char* x) override { return Touch(p) + Touch(x); }
    int OnDelDocNode(const char* p) override { return Touch(p); }

private:
    int Touch(const char* t) {
        if (t) bytes += std::strlen(t);
        return 1;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 400000) return 0;
    FakeSessionManager sessions;
    HeapMsgBufferAllocator allocator;
    TouchingReader reader;
    {
        CSketchpadMsgProcessor processor;
        if (!processor.Init(&reader, &sessions, &allocator, 1)) return 0;
        size_t off = 0;
        while (off + 2 <= size) {
            const size_t n = static_cast<size_t>(data[off] | (data[off + 1] << 8));
            off += 2;
            if (n > size - off) break;
            processor.ProcessMsg(data + off, static_cast<uint32_t>(n));
            off += n;
        }
        // What is built afterwards is still framed within bounds.
        processor.SetLoggedIn(1);
        processor.WriteModifyDocNode("WBSel", "<WBSel Sel=\"1\" />");
    }
    // Every buffer went back.
    if (allocator.Live() != 0) __builtin_trap();
    return 0;
}
