// Framing of whiteboard message bodies: one flag byte (0 raw, 1 zlib stream)
// followed by the body. Bodies above 256 bytes are compressed when the mode
// is 1. A body, raw or inflated, is at most 65,535 bytes. Not thread-safe:
// one owner thread.
#pragma once

#include <cstdint>
#include <memory>

class WBFrameCodec {
public:
    static constexpr uint32_t kBufferSize = 65536;

    WBFrameCodec();
    ~WBFrameCodec();
    WBFrameCodec(const WBFrameCodec&) = delete;
    WBFrameCodec& operator=(const WBFrameCodec&) = delete;

    // Allocates (when missing) and zeroes both buffers; false when they
    // cannot be had.
    bool Init(int compressionMode);
    void Free();
    bool IsReady() const { return m_out != nullptr && m_in != nullptr; }
    int Mode() const { return m_mode; }

    // Frames `body` into the output buffer; false (nothing framed) when the
    // codec is not set up or the body is longer than 65,535 bytes. The frame
    // stays valid until the next Encode.
    bool Encode(const uint8_t* body, uint32_t length, const uint8_t** frame, uint32_t* frameLength);

    // Unframes into the input buffer; false for an empty frame, an unknown
    // flag, a stream that does not inflate, or a body (raw or inflated) over
    // 65,535 bytes. The body is followed by a 0 byte; it stays valid (and may
    // be written in place) until the next Decode.
    bool Decode(const uint8_t* frame, uint32_t length, uint8_t** body, uint32_t* bodyLength);

private:
    std::unique_ptr<uint8_t[]> m_out;
    std::unique_ptr<uint8_t[]> m_in;
    int m_mode = 0;
};
