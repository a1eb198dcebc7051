#!/usr/bin/env python3
"""Writes the near-64 KiB seed of each fuzz target that takes frames, so that
every such target starts from an input as large as a frame can be (the 16-bit
size fields allow 65535 bytes) and libFuzzer's length limit covers it.

Run from anywhere; writes fuzz/corpus/<target>/near_64k. The output depends
on nothing but this script, so running it again changes no file.
"""
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "corpus")
MAX_PACKET = 0xFFFF


def filler(n):
    text = b"The quick brown fox jumps over the lazy dog. 0123456789\n"
    return (text * (n // len(text) + 1))[:n]


def data_packet(dst, size=MAX_PACKET):
    # u16 size, u16 destination session, type byte (data), u16 sequence, payload.
    return struct.pack(">HHBH", size, dst, 0x02, 1) + filler(size - 7)


def ack_packet(dst):
    return struct.pack(">HHBBH", 8, dst, 0x03, 0, 1)


def session_request(app=7):
    # As in first_packet/plain_session_request: a request for application 7.
    return bytes.fromhex("000b0000121100") + struct.pack(">H", app) + bytes.fromhex("0500")


def write(target, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "near_64k"), "wb") as f:
        f.write(data)


def main():
    # One packet of the largest size.
    write("packet_parse", data_packet(3))
    # Own session id, cuts of 200 and 17 bytes, then the largest packet and an ack.
    write("tcp_reassembly", struct.pack(">H", 0x0207) + bytes([200, 17, 0]) + data_packet(0x0207) + ack_packet(0x0207))
    # Cuts of 255 and 49 bytes, a session request, then the largest data packet for session 1.
    write("first_packet", bytes([255, 49, 0]) + session_request() + data_packet(1, MAX_PACKET - 8))
    # Options 0, one datagram as large as a record can be: a push segment
    # (head as in kcp_input/push_one) whose length field covers the rest.
    head = bytes.fromhex("110068107251008000e80300" "00000000" "00000000")
    payload = filler(MAX_PACKET - len(head) - 4)
    segment = head + struct.pack("<I", len(payload)) + payload
    write("kcp_input", b"\x00" + struct.pack("<H", len(segment)) + segment)
    # A plain conference frame (flag byte 0) carrying a long chat text.
    def chat(room):
        start = b'<cmd id="6612"><SrcUserID val="5" /><DstUserID val="0" /><Text val="'
        end = b'" /></cmd>'
        return start + filler(room - len(start) - len(end)).replace(b"\n", b" ") + end
    write("procmsg", b"\x00" + chat(MAX_PACKET - 1))
    write("xml_cmd", chat(65536))


if __name__ == "__main__":
    main()
