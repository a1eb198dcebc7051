// Received WMV9 frames: any bytes through the frame parser and into the
// decoder over a scripted media object that echoes its input, so that the
// private-data handling and the output capacity are exercised. Input: frames,
// each a 16-bit little-endian length and that many bytes.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "wmv9codec.h"

namespace {

using namespace WMV9Codec;

// Plays the media object beneath the decoder: it accepts every setting, offers a single output
// type and returns the bytes it was last given as the picture, so the input controls how much
// output the decoder receives.
class EchoObject : public IWmvMediaObject {
public:
    HRESULT WriteProperty(const std::string&, const PropValue&) override { return S_OK; }
    HRESULT SetInputType(const VideoMediaType& t) override {
        // biSize must count the header and the extra bytes after it: with the 40-byte header, 4
        // extra bytes require 44. A mismatch stops the run.
        if (t.header.biSize != sizeof(BITMAPINFOHEADER) + t.extra.size()) __builtin_trap();
        return S_OK;
    }
    HRESULT SetPartialOutputType(const VideoMediaType&) override { return S_OK; }
    HRESULT GetPrivateData(std::vector<uint8_t>* d) override {
        d->clear();
        return S_OK;
    }
    HRESULT GetOutputType(uint32_t i, VideoMediaType* t) override {
        // Only index 0 has a type; a higher index gets S_FALSE and leaves t untouched.
        if (i > 0) return S_FALSE;
        t->header.biSize = sizeof(BITMAPINFOHEADER);
        t->header.biCompression = MakeFourCC('I', '4', '2', '0');
        t->header.biBitCount = 12;
        return S_OK;
    }
    HRESULT SetOutputType(const VideoMediaType&) override { return S_OK; }
    HRESULT GetInputSizeInfo(uint32_t* s) override { return *s = 1, S_OK; }
    HRESULT GetOutputSizeInfo(uint32_t* s) override { return *s = 1, S_OK; }
    HRESULT AcceptsInput() override { return S_OK; }
    HRESULT ProcessInput(const uint8_t* d, uint32_t n, bool) override {
        m_in.assign(d, d + n);
        return S_OK;
    }
    HRESULT ProcessOutput(uint8_t* b, uint32_t cap, uint32_t* len, bool* sync) override {
        // The copy is bounded by the caller's capacity: 500 stored bytes with a capacity of 384
        // give 384. m_in is not cleared, so a second call without new input returns the same
        // bytes.
        const uint32_t n = std::min<uint32_t>(cap, static_cast<uint32_t>(m_in.size()));
        std::copy(m_in.begin(), m_in.begin() + n, b);
        *len = n;
        *sync = false;
        return S_OK;
    }
    HRESULT Discontinuity() override { return S_OK; }

private:
    std::vector<uint8_t> m_in;
};

HRESULT Factory(MediaObjectKind, std::unique_ptr<IWmvMediaObject>* o) {
    o->reset(new EchoObject());
    return S_OK;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The factory must be in place before the decoder is opened, so that media objects made
    // through it are the scripted ones.
    SetMediaObjectFactory(Factory);
    const VCodecTable& t = Wmv9CodecTable();
    BITMAPINFOHEADER f{};
    f.biSize = sizeof(f);
    f.biWidth = 16;
    f.biHeight = 16;
    f.biBitCount = 12;
    f.biCompression = MakeFourCC('I', '4', '2', '0');
    f.biSizeImage = 16 * 16 * 3 / 2;
    VCodecHandle dec = t._DllDecOpen(nullptr, &f);
    std::vector<uint8_t> out(f.biSizeImage);
    size_t at = 0;
    while (at + 2 <= size) {
        const size_t len = data[at] | (data[at + 1] << 8);
        at += 2;
        // A length beyond the remaining input is cut to what is left: a stated 261 (bytes 05 01)
        // with 4 bytes remaining gives a 4-byte frame, and the loop then ends.
        const size_t n = len < size - at ? len : size - at;
        std::vector<uint8_t> frame(data + at, data + at + n);
        at += n;
        FrameView v;
        const int kind = ParseFrame(frame.data(), static_cast<uint32_t>(frame.size()), &v);
        // When the parser recognises a frame, its picture part must run exactly to the frame's
        // last byte, neither short of it nor past it.
        if (kind && v.picture + v.pictureLength != frame.data() + frame.size()) __builtin_trap();
        VCodecFrame fr{frame.data(), static_cast<int32_t>(frame.size()), out.data(), 0, false};
        // A successful decode may report from 0 to 384 bytes (16 x 16 x 3 / 2), the size of out; a
        // failed decode is not checked.
        if (t._DllDecode(dec, &fr, 0) && (fr.outputLength < 0 || fr.outputLength > static_cast<int32_t>(f.biSizeImage)))
            __builtin_trap();
    }
    t._DllDecClose(dec);
    // Cleared only after the decoder is closed; the next input installs the factory again.
    SetMediaObjectFactory(nullptr);
    return 0;
}
