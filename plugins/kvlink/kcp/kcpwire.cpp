/*
 * Turns a segment head into its wire bytes and back one byte at a time, so neither struct padding
 * nor the host's byte order reaches the wire. The Put helpers return the advanced position, which
 * chains the encoder's fields; the decoder uses fixed offsets that must match that order.
 */
#include "kcp/kcpwire.h"

namespace {

uint8_t* PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    return p + 2;
}

uint8_t* PutU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
    return p + 4;
}

uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t GetU32(const uint8_t* p) {
    // Each byte is widened before its shift; p[3] << 24 as a plain int could run into the sign
    // bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

uint8_t* EncodeKcpHead(const KcpSegmentHead& head, uint8_t* out) {
    out = PutU32(out, head.conv);
    *out++ = head.cmd;
    *out++ = head.frg;
    out = PutU16(out, head.wnd);
    out = PutU32(out, head.ts);
    out = PutU32(out, head.sn);
    out = PutU32(out, head.una);
    return PutU32(out, head.len);
}

bool DecodeKcpHead(const uint8_t* data, size_t size, KcpSegmentHead* head) {
    // Checked before any read, so *head stays untouched on failure.
    if (data == nullptr || head == nullptr || size < kKcpOverhead) {
        return false;
    }
    head->conv = GetU32(data);
    head->cmd = data[4];
    head->frg = data[5];
    head->wnd = GetU16(data + 6);
    head->ts = GetU32(data + 8);
    head->sn = GetU32(data + 12);
    head->una = GetU32(data + 16);
    head->len = GetU32(data + 20);
    return true;
}
