// The media frame message, between the streaming component and the media
// server: a 32-byte little-endian head, then the payload. A format of our
// own; no outside peer speaks it.
//
//   0  "VLMF"        4  version u8 (2)   5  channel u8     6  kind u8
//   7  flags u8      8  user u32        12  width u16     14  height u16
//  16  FourCC u32   20  length u32      24  sequence u32
//  28  capture time u32 (ms of the sender's monotonic clock, wrapping)
//  32  payload (length bytes)
//
// Raw pictures carry FourCC "I420" or "YV12" and exactly the planes of their
// size. Coded pictures carry "H264" (one H.264 access unit, Annex B) or
// "MP4V" (one MPEG-4 Part 2 frame): width and height the coded size, 1 to
// kMaxMediaFrameLength bytes. Sound carries FourCC "OPUS": one Opus packet of
// 20 ms of 16 kHz mono (1 to kMaxOpusPacket bytes; width and height 0). The
// control messages "HELO" (user: the sender), "RECV" and "STOP" (user,
// channel and kind: the stream asked for) and "KEYR" (user and channel: the
// picture stream whose sender should send a key frame soon) carry nothing.
// kind tells a sound stream (1) from a picture stream (0); flags bit 0 marks
// a picture that decodes on its own.
//
// On a stream connection a large picture may travel in pieces so that sound
// can pass between them: "PART" carries the next bytes (1 to kMaxMediaPart)
// of one whole picture message of (user, channel), kind 0, the picture's
// sequence; flags bit 1 marks the last piece. The pieces of one picture come
// in order with no other picture's between them. A connection takes pieces
// only when its "HELO" had flags bit 0 set; every receiver takes them. sequence counts the messages of one
// stream (user, channel, kind), +1 each, wrapping; it is 0 in control
// messages. "VIEW" (kind 0, user and channel: one of the connection's own
// picture streams) carries a u32 count: how many receivers that stream has
// now. "INPT" (kind 0, width and height 0) carries one pointer or key
// event of remote control (medley/remoteinput.h): from the viewer, user is
// the sharer it is meant for; from the server, the viewer it came from.
// Header-only; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace medley {

constexpr size_t kMediaFrameHeadSize = 32;
constexpr uint8_t kMediaFrameVersion = 2;
constexpr int kMaxFrameSide = 8192;
// Nothing larger crosses the relay (a 4096 x 4096 frame fits).
constexpr uint32_t kMaxMediaFrameLength = 32u << 20;

constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}
constexpr uint32_t kFourCCI420 = FourCC('I', '4', '2', '0');
constexpr uint32_t kFourCCYV12 = FourCC('Y', 'V', '1', '2');
constexpr uint32_t kFourCCHello = FourCC('H', 'E', 'L', 'O');
constexpr uint32_t kFourCCRecv = FourCC('R', 'E', 'C', 'V');
constexpr uint32_t kFourCCStop = FourCC('S', 'T', 'O', 'P');
constexpr uint32_t kFourCCOpus = FourCC('O', 'P', 'U', 'S');
constexpr uint32_t kFourCCH264 = FourCC('H', '2', '6', '4');
constexpr uint32_t kFourCCMP4V = FourCC('M', 'P', '4', 'V');
constexpr uint32_t kFourCCKeyRequest = FourCC('K', 'E', 'Y', 'R');
constexpr uint32_t kFourCCPart = FourCC('P', 'A', 'R', 'T');
constexpr uint32_t kFourCCInput = FourCC('I', 'N', 'P', 'T');
constexpr uint32_t kInputEventPayload = 16;

// Whether anybody receives a picture stream. The server tells the sender's
// connections when a stream gets its first receiver and when it loses its
// last (and, on "HELO", the count of each of its streams that has any). A sender sends no pictures of
// a stream with no receivers, and none on a new connection until told:
// pictures nobody sees only cost the uplink. Sound is sent regardless.
constexpr uint32_t kFourCCViewers = FourCC('V', 'I', 'E', 'W');
constexpr uint32_t kViewersPayload = 4;
// Keeps an idle stream connection proved alive: "PING" (carries nothing)
// from the component, which the server answers with the same; a connection
// that brings nothing for a few seconds is dead.
constexpr uint32_t kFourCCKeepalive = FourCC('P', 'I', 'N', 'G');

// The stream kinds.
constexpr uint8_t kMediaKindVideo = 0;
constexpr uint8_t kMediaKindAudio = 1;
// flags: a picture that decodes without the ones before it.
constexpr uint8_t kMediaFlagKeyFrame = 1;
// flags of "PART": the last piece of its picture.
constexpr uint8_t kMediaFlagLastPart = 2;
// flags of "HELO": this connection takes pictures in pieces.
constexpr uint8_t kMediaFlagTakesParts = 1;
// The largest piece.
constexpr uint32_t kMaxMediaPart = 64u << 10;
// The largest Opus packet (RFC 6716, 3.4).
constexpr uint32_t kMaxOpusPacket = 1275;
// What one sound message holds: 20 ms of 16 kHz mono.
constexpr int kVoiceRate = 16000;
constexpr int kVoiceFrameSamples = kVoiceRate / 50;

struct MediaFrameHead {
    uint8_t version = kMediaFrameVersion;
    uint8_t channel = 0;
    uint8_t kind = kMediaKindVideo;
    uint8_t flags = 0;
    uint32_t user = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t fourcc = 0;
    uint32_t length = 0;
    uint32_t sequence = 0;
    uint32_t captureMs = 0;
};

// Bytes of a planar 4:2:0 picture; odd sizes round the chroma planes up.
constexpr size_t I420Size(int width, int height) {
    return width <= 0 || height <= 0
               ? 0
               : static_cast<size_t>(width) * static_cast<size_t>(height) +
                     2 * (static_cast<size_t>(width + 1) / 2) * (static_cast<size_t>(height + 1) / 2);
}

inline bool IsFrameFourCC(uint32_t fourcc) { return fourcc == kFourCCI420 || fourcc == kFourCCYV12; }
inline bool IsCodedFourCC(uint32_t fourcc) { return fourcc == kFourCCH264 || fourcc == kFourCCMP4V; }
// A picture message, raw or coded.
inline bool IsPictureFourCC(uint32_t fourcc) { return IsFrameFourCC(fourcc) || IsCodedFourCC(fourcc); }
inline bool IsKeyFrame(const MediaFrameHead& head) {
    return IsFrameFourCC(head.fourcc) || (IsCodedFourCC(head.fourcc) && (head.flags & kMediaFlagKeyFrame) != 0);
}

// The stream a message belongs to: sound for "OPUS", and for "RECV" and
// "STOP" that say so; pictures otherwise.
inline uint8_t StreamKind(const MediaFrameHead& head) {
    if (head.fourcc == kFourCCOpus) return kMediaKindAudio;
    if ((head.fourcc == kFourCCRecv || head.fourcc == kFourCCStop) && head.kind == kMediaKindAudio)
        return kMediaKindAudio;
    return kMediaKindVideo;
}

// Media by datagram (medley/mediadatagram.h). Over the stream connection:
// "UDPO" from the server offers datagrams (payload: an 8-byte session token,
// the server's datagram port, u16, and a 32-byte session key that never
// travels by datagram); "UDPR" from the component says its
// datagrams are answered, so the server sends it sound and pictures by
// datagram from then on; "UDPX" from the component says its datagrams are
// lost on the way, so both sides go back to the stream connection (until
// another "UDPR"). In datagrams only: "FRAG" carries piece width
// (index) of height (count, 2 or more) of one whole picture message of
// (user, channel), kind 0, the picture's sequence and capture time.
// "UDPC" (server to component, user: the session's) carries a fresh 16-byte
// challenge to an address the session has not proved; "UDPA" (component to
// server) answers it from that address with the challenge and its proof
// (medley/datagramproof.h). Only a proved address gets the session's media.
constexpr uint32_t kFourCCDatagramOffer = FourCC('U', 'D', 'P', 'O');
constexpr uint32_t kFourCCDatagramReady = FourCC('U', 'D', 'P', 'R');
constexpr uint32_t kFourCCDatagramOff = FourCC('U', 'D', 'P', 'X');
constexpr uint32_t kFourCCFragment = FourCC('F', 'R', 'A', 'G');
constexpr uint32_t kFourCCDatagramChallenge = FourCC('U', 'D', 'P', 'C');
constexpr uint32_t kFourCCDatagramAnswer = FourCC('U', 'D', 'P', 'A');
// flags of "HELO" on the stream connection: this component speaks datagrams.
constexpr uint8_t kMediaFlagTakesDatagrams = 2;
constexpr size_t kDatagramTokenSize = 8;
constexpr size_t kDatagramKeySize = 32;
constexpr uint32_t kDatagramOfferLength = kDatagramTokenSize + 2 + kDatagramKeySize;
constexpr size_t kDatagramChallengeSize = 16;
constexpr size_t kDatagramProofSize = 32;
// The most picture bytes in one datagram: with the heads it stays under any
// path's MTU.
constexpr uint32_t kMaxDatagramPiece = 1200;

// Feedback on the datagram path (medley/mediafeedback.h): "TWFB" and
// "NACK" by datagram from the receiving end of a hop, "RATE" on the stream
// from the server to a sender.
constexpr uint32_t kFourCCFeedback = FourCC('T', 'W', 'F', 'B');
constexpr uint32_t kFourCCNack = FourCC('N', 'A', 'C', 'K');
constexpr uint32_t kFourCCRate = FourCC('R', 'A', 'T', 'E');
// flags of "HELO" (stream) and "UDPO": this end speaks feedback.
constexpr uint8_t kMediaFlagTakesFeedback = 4;
constexpr uint16_t kMaxFeedbackCount = 1024;
constexpr uint16_t kMaxNackCount = 256;

inline bool DatagramExpectedLength(const MediaFrameHead& head, uint32_t* length) {
    if (head.fourcc == kFourCCFeedback) {
        if (head.kind != kMediaKindVideo || head.length < 12 || head.length > 10 + 2u * kMaxFeedbackCount ||
            head.length % 2)
            return false;
        *length = head.length;
        return true;
    }
    if (head.fourcc == kFourCCNack) {
        if (head.kind != kMediaKindVideo || head.length < 6 || head.length > 2 + 4u * kMaxNackCount ||
            (head.length - 2) % 4)
            return false;
        *length = head.length;
        return true;
    }
    if (head.fourcc == kFourCCRate) {
        *length = 4;
        return true;
    }
    if (head.fourcc == kFourCCDatagramOffer) {
        *length = kDatagramOfferLength;
        return true;
    }
    if (head.fourcc == kFourCCDatagramReady || head.fourcc == kFourCCDatagramOff) {
        *length = 0;
        return true;
    }
    if (head.fourcc == kFourCCDatagramChallenge) {
        *length = kDatagramChallengeSize;
        return true;
    }
    if (head.fourcc == kFourCCDatagramAnswer) {
        *length = kDatagramChallengeSize + kDatagramProofSize;
        return true;
    }
    if (head.fourcc == kFourCCFragment) {
        if (head.kind != kMediaKindVideo || head.height < 2 || head.width >= head.height || head.length == 0 ||
            head.length > kMaxDatagramPiece)
            return false;
        *length = head.length;
        return true;
    }
    return false;
}

// The length a well-formed message of this head carries; false for a kind
// or size that no message may have.
inline bool ExpectedLength(const MediaFrameHead& head, uint32_t* length) {
    if (IsFrameFourCC(head.fourcc)) {
        if (head.width == 0 || head.height == 0 || head.width > kMaxFrameSide || head.height > kMaxFrameSide)
            return false;
        const size_t n = I420Size(head.width, head.height);
        if (n > kMaxMediaFrameLength) return false;
        *length = static_cast<uint32_t>(n);
        return true;
    }
    if (IsCodedFourCC(head.fourcc)) {
        if (head.width == 0 || head.height == 0 || head.width > kMaxFrameSide || head.height > kMaxFrameSide ||
            head.length == 0 || head.length > kMaxMediaFrameLength)
            return false;
        *length = head.length;
        return true;
    }
    if (head.fourcc == kFourCCOpus) {
        if (head.width != 0 || head.height != 0 || head.length == 0 || head.length > kMaxOpusPacket) return false;
        *length = head.length;
        return true;
    }
    if (head.fourcc == kFourCCRecv || head.fourcc == kFourCCStop) {
        if (head.kind != kMediaKindVideo && head.kind != kMediaKindAudio) return false;
        *length = 0;
        return true;
    }
    if (head.fourcc == kFourCCPart) {
        if (head.kind != kMediaKindVideo || head.width != 0 || head.height != 0 || head.length == 0 ||
            head.length > kMaxMediaPart)
            return false;
        *length = head.length;
        return true;
    }
    if (head.fourcc == kFourCCKeyRequest) {
        if (head.kind != kMediaKindVideo) return false;
        *length = 0;
        return true;
    }
    if (head.fourcc == kFourCCViewers) {
        if (head.kind != kMediaKindVideo || head.width != 0 || head.height != 0) return false;
        *length = kViewersPayload;
        return true;
    }
    if (head.fourcc == kFourCCInput) {
        if (head.kind != kMediaKindVideo || head.width != 0 || head.height != 0) return false;
        *length = kInputEventPayload;
        return true;
    }
    if (head.fourcc == kFourCCHello || head.fourcc == kFourCCKeepalive) {
        *length = 0;
        return true;
    }
    return DatagramExpectedLength(head, length);
}

namespace detail {
inline void Put16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
inline void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
}  // namespace detail

// The message of head (its length field set to payloadSize) and the payload;
// a null payload gives payloadSize zero bytes.
inline std::string EncodeMediaFrame(MediaFrameHead head, const uint8_t* payload, size_t payloadSize) {
    std::string out;
    out.reserve(kMediaFrameHeadSize + payloadSize);
    out += "VLMF";
    out += static_cast<char>(head.version);
    out += static_cast<char>(head.channel);
    out += static_cast<char>(head.kind);
    out += static_cast<char>(head.flags);
    detail::Put32(out, head.user);
    detail::Put16(out, head.width);
    detail::Put16(out, head.height);
    detail::Put32(out, head.fourcc);
    detail::Put32(out, static_cast<uint32_t>(payloadSize));
    detail::Put32(out, head.sequence);
    detail::Put32(out, head.captureMs);
    if (payload)
        out.append(reinterpret_cast<const char*>(payload), payloadSize);
    else
        out.append(payloadSize, '\0');
    return out;
}

// The "VIEW" message for the picture stream (user, channel) with count
// receivers, and the count a well-formed one carries.
inline std::string EncodeViewers(uint32_t user, uint8_t channel, uint32_t count) {
    MediaFrameHead head;
    head.user = user;
    head.channel = channel;
    head.fourcc = kFourCCViewers;
    std::string payload;
    detail::Put32(payload, count);
    return EncodeMediaFrame(head, reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
}
inline uint32_t ViewersCount(const uint8_t* payload) { return detail::Get32(payload); }

enum class MediaFrameParse {
    NeedMore,  // not a whole message yet
    Ok,        // head and payload (data + kMediaFrameHeadSize) are valid
    Dropped,   // the length disagrees with the head: skip *consumed bytes
    Broken,    // not this format, or a length past the limit: end the stream
};

// Reads the message at the start of data. On Ok and Dropped, *consumed is
// the size of the whole message.
inline MediaFrameParse ParseMediaFrame(const uint8_t* data, size_t size, MediaFrameHead* head, size_t* consumed) {
    *consumed = 0;
    if (size < kMediaFrameHeadSize) {
        // A wrong start is known before the head is complete.
        const size_t n = size < 4 ? size : 4;
        for (size_t i = 0; i < n; ++i)
            if (data[i] != static_cast<uint8_t>("VLMF"[i])) return MediaFrameParse::Broken;
        return MediaFrameParse::NeedMore;
    }
    if (data[0] != 'V' || data[1] != 'L' || data[2] != 'M' || data[3] != 'F') return MediaFrameParse::Broken;
    MediaFrameHead h;
    h.version = data[4];
    h.channel = data[5];
    h.kind = data[6];
    h.flags = data[7];
    h.user = detail::Get32(data + 8);
    h.width = detail::Get16(data + 12);
    h.height = detail::Get16(data + 14);
    h.fourcc = detail::Get32(data + 16);
    h.length = detail::Get32(data + 20);
    h.sequence = detail::Get32(data + 24);
    h.captureMs = detail::Get32(data + 28);
    if (h.version != kMediaFrameVersion || h.length > kMaxMediaFrameLength) return MediaFrameParse::Broken;
    if (size - kMediaFrameHeadSize < h.length) return MediaFrameParse::NeedMore;
    *head = h;
    *consumed = kMediaFrameHeadSize + h.length;
    uint32_t expected = 0;
    if (!ExpectedLength(h, &expected) || expected != h.length) return MediaFrameParse::Dropped;
    return MediaFrameParse::Ok;
}

}  // namespace medley
