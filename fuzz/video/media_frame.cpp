// The media relay's reader of frame messages on a byte stream: messages are
// taken from the front until the data runs out or the stream is broken. A
// message read as whole must re-encode to the same bytes, and the reader
// never moves past the data. Sound is decoded as a receiver decodes it: never
// more than an Opus packet's longest 120 ms. Whatever a send queue keeps of
// the whole messages (pushed at times taken from the input) comes out as
// whole messages again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "medley/mediaframe.h"
#include "medley/mediaqueue.h"
#include "medley/opusvoice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    medley::VoiceDecoder decoder;
    std::vector<int16_t> samples;
    medley::MediaSendQueue queue(size > 0 ? data[0] : 200);
    size_t at = 0;
    while (at < size) {
        medley::MediaFrameHead head;
        size_t used = 0;
        const medley::MediaFrameParse r = medley::ParseMediaFrame(data + at, size - at, &head, &used);
        if (r == medley::MediaFrameParse::NeedMore || r == medley::MediaFrameParse::Broken) break;
        if (used < medley::kMediaFrameHeadSize || used > size - at) std::abort();
        if (r == medley::MediaFrameParse::Ok) {
            uint32_t expected = 0;
            if (!medley::ExpectedLength(head, &expected) || expected != head.length) std::abort();
            const std::string again =
                medley::EncodeMediaFrame(head, data + at + medley::kMediaFrameHeadSize, head.length);
            if (again.size() != used || again.compare(0, used, reinterpret_cast<const char*>(data + at), used) != 0)
                std::abort();
            if (head.fourcc == medley::kFourCCOpus &&
                decoder.Decode(data + at + medley::kMediaFrameHeadSize, head.length, &samples) &&
                samples.size() > static_cast<size_t>(medley::kVoiceRate) * 120 / 1000)
                std::abort();
            queue.Push(std::string(reinterpret_cast<const char*>(data + at), used), static_cast<uint32_t>(at));
        }
        at += used;
    }
    std::string out;
    const char* bytes = nullptr;
    size_t n = 0;
    while (queue.Front(static_cast<uint32_t>(size), &bytes, &n)) {
        out.append(bytes, n);
        queue.Consumed(n);
    }
    for (size_t from = 0; from < out.size();) {
        medley::MediaFrameHead head;
        size_t used = 0;
        if (medley::ParseMediaFrame(reinterpret_cast<const uint8_t*>(out.data()) + from, out.size() - from, &head,
                                    &used) != medley::MediaFrameParse::Ok)
            std::abort();
        from += used;
    }
    return 0;
}
