// The datagram reader of the media server and the streaming component: the
// input is a run of datagrams, each a 2-byte little-endian length and its
// bytes. A datagram read as valid is one message exactly; pieces go through
// the joiner, which never holds more than its bound, and every picture it
// gives out is a valid picture message that splits and joins again to the
// same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "medley/mediadatagram.h"
#include "medley/mediaframe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    medley::DatagramJoiner joiner;
    size_t at = 0;
    while (size - at >= 2) {
        const size_t n = std::min<size_t>(data[at] | data[at + 1] << 8, size - at - 2);
        const uint8_t* datagram = data + at + 2;
        at += 2 + n;
        medley::DatagramToken token;
        medley::MediaFrameHead head;
        const uint8_t* payload = nullptr;
        if (!medley::ParseDatagram(datagram, n, &token, &head, &payload)) continue;
        if (payload + head.length != datagram + n) std::abort();
        if (head.fourcc != medley::kFourCCFragment) continue;
        std::string whole;
        const bool joined = joiner.Take(head, payload, &whole);
        if (joiner.OpenBytes() > medley::DatagramJoiner::kDefaultMaxBytes) std::abort();
        if (!joined) continue;
        medley::MediaFrameHead picture;
        size_t used = 0;
        if (medley::ParseMediaFrame(reinterpret_cast<const uint8_t*>(whole.data()), whole.size(), &picture, &used) !=
                medley::MediaFrameParse::Ok ||
            used != whole.size() || !medley::IsPictureFourCC(picture.fourcc))
            std::abort();
        medley::DatagramJoiner again;
        std::string rejoined;
        for (const std::string& d : medley::EncodeDatagrams(token, whole)) {
            medley::MediaFrameHead piece;
            const uint8_t* bytes = nullptr;
            if (!medley::ParseDatagram(reinterpret_cast<const uint8_t*>(d.data()), d.size(), &token, &piece, &bytes))
                std::abort();
            if (piece.fourcc == medley::kFourCCFragment)
                again.Take(piece, bytes, &rejoined);
            else
                rejoined.assign(d, medley::kDatagramTokenSize, std::string::npos);
        }
        if (rejoined != whole) std::abort();
    }
    return 0;
}
