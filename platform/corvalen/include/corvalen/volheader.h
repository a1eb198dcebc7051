// The picture size an MPEG-4 Visual (ISO/IEC 14496-2) video object layer
// header announces, read the way xvidcore reads it, so that Corvalen can refuse a stream of
// another size before xvidcore sizes its pictures to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace corvalen {

// Bits from a byte buffer, most significant first; zeros past its end.
class VolBits {
public:
    VolBits(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint32_t Get(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i, ++m_pos) {
            const size_t byte = m_pos / 8;
            const uint32_t bit = byte < m_size ? (m_data[byte] >> (7 - m_pos % 8)) & 1u : 0u;
            v = (v << 1) | bit;
        }
        return v;
    }
    void Skip(int n) { m_pos += static_cast<size_t>(n); }
    bool Past() const { return m_pos > m_size * 8; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// The fields of a video object layer header up to its size, from the byte
// after its start code (00 00 01 2x). False when the layer is not
// rectangular (it then announces no size) or the bytes end before the size.
inline bool ReadVolSize(const uint8_t* data, size_t size, int* width, int* height) {
    VolBits b(data, size);
    b.Skip(1 + 8);  // random_accessible_vol, video_object_type_indication
    int verid = 1;
    if (b.Get(1)) {  // is_object_layer_identifier
        verid = static_cast<int>(b.Get(4));
        b.Skip(3);
    }
    if (b.Get(4) == 15) b.Skip(16);  // aspect_ratio_info: extended, par_width and par_height
    if (b.Get(1)) {                  // vol_control_parameters
        b.Skip(2 + 1);               // chroma_format, low_delay
        if (b.Get(1)) b.Skip(79);    // vbv_parameters with their markers
    }
    const uint32_t shape = b.Get(2);
    if (shape == 3 && verid != 1) b.Skip(4);  // video_object_layer_shape_extension
    b.Skip(1);
    const uint32_t resolution = b.Get(16);  // vop_time_increment_resolution
    int incrementBits = 0;
    for (uint32_t v = resolution > 0 ? resolution - 1 : 0; v; v >>= 1) ++incrementBits;
    if (incrementBits < 1) incrementBits = 1;
    b.Skip(1);
    if (b.Get(1)) b.Skip(incrementBits);  // fixed_vop_rate, fixed_vop_time_increment
    if (shape != 0) return false;
    b.Skip(1);
    const int w = static_cast<int>(b.Get(13));
    b.Skip(1);
    const int h = static_cast<int>(b.Get(13));
    if (b.Past()) return false;
    *width = w;
    *height = h;
    return true;
}

// False when a video object layer header in data announces a rectangular
// picture of another size than width x height.
inline bool VolSizesMatch(const uint8_t* data, size_t size, int width, int height) {
    // Each 01 byte (found by memchr, which is quick over a whole frame) that
    // ends 00 00 01 and is followed by 2x starts a header.
    for (size_t i = 2; i + 1 < size;) {
        const void* one = std::memchr(data + i, 1, size - 1 - i);
        if (!one) break;
        i = static_cast<size_t>(static_cast<const uint8_t*>(one) - data);
        if (data[i - 1] == 0 && data[i - 2] == 0 && (data[i + 1] & 0xF0) == 0x20) {
            int w = 0, h = 0;
            if (ReadVolSize(data + i + 2, size - i - 2, &w, &h) && (w != width || h != height)) return false;
        }
        ++i;
    }
    return true;
}

}  // namespace corvalen
