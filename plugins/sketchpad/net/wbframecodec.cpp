/*
 * Puts a flag byte before each outgoing body, compressing the larger ones with zlib, and undoes
 * this for received frames. Each direction has its own fixed buffer, allocated by Init and reused
 * by every call, so results last only until the next call in that direction.
 */
#include "wbframecodec.h"

#include <zlib.h>

#include <cstring>
#include <new>

#include "xmldocmsg.h"

WBFrameCodec::WBFrameCodec() = default;
WBFrameCodec::~WBFrameCodec() = default;

bool WBFrameCodec::Init(int compressionMode) {
    if (!m_out) m_out.reset(new (std::nothrow) uint8_t[kBufferSize]);
    if (!m_in) m_in.reset(new (std::nothrow) uint8_t[kBufferSize]);
    if (!m_out || !m_in) {
        Free();
        return false;
    }
    std::memset(m_out.get(), 0, kBufferSize);
    std::memset(m_in.get(), 0, kBufferSize);
    m_mode = compressionMode;
    return true;
}

void WBFrameCodec::Free() {
    m_out.reset();
    m_in.reset();
}

bool WBFrameCodec::Encode(const uint8_t* body, uint32_t length, const uint8_t** frame, uint32_t* frameLength) {
    if (!IsReady() || !frame || !frameLength || (!body && length) || length > wbmsg::kMaxBody) return false;
    if (m_mode == 1 && length > wbmsg::kCompressAbove) {
        uLongf packed = wbmsg::kMaxBody;
        // The limit of 65,535 plus the flag byte fills the 65,536-byte buffer exactly. A body that
        // does not fit once packed falls through and is sent raw.
        if (compress2(m_out.get() + 1, &packed, body, length, Z_DEFAULT_COMPRESSION) == Z_OK) {
            m_out[0] = 1;
            *frame = m_out.get();
            *frameLength = static_cast<uint32_t>(packed) + 1;
            return true;
        }
    }
    m_out[0] = 0;
    if (length) std::memcpy(m_out.get() + 1, body, length);
    *frame = m_out.get();
    *frameLength = length + 1;
    return true;
}

bool WBFrameCodec::Decode(const uint8_t* frame, uint32_t length, uint8_t** body, uint32_t* bodyLength) {
    if (!IsReady() || !frame || length < 1 || !body || !bodyLength) return false;
    uint32_t n = 0;
    if (frame[0] == 1) {
        // One byte of room beyond the largest body: a stream that fills it
        // inflates to more than a body may hold.
        uLongf out = wbmsg::kMaxBody + 1;
        if (uncompress(m_in.get(), &out, frame + 1, length - 1) != Z_OK) return false;
        if (out > wbmsg::kMaxBody) return false;
        n = static_cast<uint32_t>(out);
    } else if (frame[0] == 0) {
        if (length - 1 > wbmsg::kMaxBody) return false;
        n = length - 1;
        if (n) std::memcpy(m_in.get(), frame + 1, n);
    } else {
        return false;
    }
    // `n` is at most 65,535, so this terminator still falls inside the buffer. It also hides
    // leftovers of a longer earlier body from string reads.
    m_in[n] = 0;
    *body = m_in.get();
    *bodyLength = n;
    return true;
}
