/*
 * Builds and reads message frames for the tests without going through the framer: one flag byte, 0
 * for plain text or 1 for zlib, followed by the payload. PeerFrame picks the form by the framer's
 * own size limit.
 */
#include <zlib.h>

#include <algorithm>

#include "conference/confmsgframer.h"
#include "fakesessionmanager.h"

std::vector<BYTE> PlainFrame(const std::string& text) {
    std::vector<BYTE> frame(text.size() + 1, 0);
    std::copy(text.begin(), text.end(), frame.begin() + 1);
    return frame;
}

std::vector<BYTE> ZlibFrame(const std::string& text) {
    uLongf packed = compressBound(text.size());
    std::vector<BYTE> frame(packed + 1);
    // compress replaces packed, the worst-case bound until here, with the real size, which the
    // resize below relies on.
    compress(frame.data() + 1, &packed, reinterpret_cast<const Bytef*>(text.data()), text.size());
    frame[0] = 1;
    frame.resize(packed + 1);
    return frame;
}

std::vector<BYTE> PeerFrame(const std::string& text) {
    return text.size() > CConfMsgFramer::kPlainLimit ? ZlibFrame(text) : PlainFrame(text);
}

std::string FrameText(const std::vector<BYTE>& frame) {
    if (frame.empty()) return std::string();
    if (frame[0] == 0) return std::string(frame.begin() + 1, frame.end());
    std::vector<char> out(1 << 17);
    uLongf length = out.size();
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &length, frame.data() + 1, frame.size() - 1) != Z_OK)
        return "<bad zlib>";
    return std::string(out.data(), length);
}
