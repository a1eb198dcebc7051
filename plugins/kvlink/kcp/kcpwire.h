// The KCP segment head as it travels: 24 bytes, little-endian, in the order
// conv, cmd, frg, wnd, ts, sn, una, len, followed by len bytes of payload.
// Several segments may share one datagram.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kKcpOverhead = 24;

constexpr uint8_t kKcpCmdPush = 81;  // data
constexpr uint8_t kKcpCmdAck = 82;   // acknowledgement of one segment
constexpr uint8_t kKcpCmdWask = 83;  // window probe: tell me your window
constexpr uint8_t kKcpCmdWins = 84;  // window tell

struct KcpSegmentHead {
    uint32_t conv = 0;
    uint8_t cmd = 0;
    uint8_t frg = 0;   // fragments still to follow in this message; 0 on the last
    uint16_t wnd = 0;  // free receive window of the sender, in segments
    uint32_t ts = 0;
    uint32_t sn = 0;
    uint32_t una = 0;  // every sn below this has arrived at the sender of the head
    uint32_t len = 0;
};

// Writes the 24 head bytes at `out` and returns the position after them.
uint8_t* EncodeKcpHead(const KcpSegmentHead& head, uint8_t* out);

// Reads a head from the start of `data`; false when fewer than 24 bytes are
// given. The payload length is not checked against `size` here.
bool DecodeKcpHead(const uint8_t* data, size_t size, KcpSegmentHead* head);
