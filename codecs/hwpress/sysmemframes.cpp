/*
 * Supplies the memory behind the SDK's surfaces and bitstreams. Alloc creates zeroed frames and
 * numbers them, and Lock turns such a number into plane pointers; ids and pointers stay valid
 * until Free or the next Alloc. The bitstream half keeps the fields of m_bs in step with
 * m_storage: the SDK moves offset and length as it reads, and compacting wins the read space back
 * for appending.
 */
#include "sysmemframes.h"

#include <cstring>
#include <new>

namespace hwcodec {

namespace {

// Rounds up to a multiple of 32: 1920 stays, 100 becomes 128.
mfxU32 Align32(mfxU32 v) { return (v + 31u) & ~31u; }

}  // namespace

mfxStatus SysMemFrameAllocator::Alloc(const mfxFrameAllocRequest& request, mfxFrameAllocResponse* response) {
    Free();
    const mfxU32 fourcc = request.Info.FourCC;
    if (fourcc != MFX_FOURCC_NV12 && fourcc != MFX_FOURCC_YV12) return MFX_ERR_UNSUPPORTED;
    if (!response || request.NumFrameSuggested == 0) return MFX_ERR_NULL_PTR;
    const mfxU32 pitch = Align32(request.Info.Width);
    const size_t bytes = static_cast<size_t>(pitch) * request.Info.Height * 3 / 2;
    try {
        m_frames.resize(request.NumFrameSuggested);
        for (size_t i = 0; i < m_frames.size(); ++i) {
            Frame& f = m_frames[i];
            f.bytes.assign(bytes, 0);
            f.fourcc = fourcc;
            f.width = request.Info.Width;
            f.height = request.Info.Height;
            f.pitch = pitch;
            // Ids start at 1 so that a null id is not a valid one; Lock subtracts the 1 again.
            m_ids.push_back(reinterpret_cast<mfxMemId>(i + 1));
        }
    } catch (const std::bad_alloc&) {
        Free();
        return MFX_ERR_MEMORY_ALLOC;
    }
    *response = mfxFrameAllocResponse{};
    // Points into m_ids, so it is set after the last push_back and ends with Free.
    response->mids = m_ids.data();
    response->NumFrameActual = static_cast<mfxU16>(m_ids.size());
    return MFX_ERR_NONE;
}

mfxStatus SysMemFrameAllocator::Lock(mfxMemId mid, mfxFrameData* data) {
    const size_t i = reinterpret_cast<size_t>(mid);
    if (!data || i == 0 || i > m_frames.size()) return MFX_ERR_INVALID_HANDLE;
    Frame& f = m_frames[i - 1];
    uint8_t* y = f.bytes.data();
    uint8_t* chroma = y + static_cast<size_t>(f.pitch) * f.height;
    // Split because a width near 65535 rounds up to a pitch of 65536, stored as high 1 and low 0.
    data->PitchHigh = static_cast<mfxU16>(f.pitch >> 16);
    data->PitchLow = static_cast<mfxU16>(f.pitch & 0xFFFF);
    data->Y = y;
    if (f.fourcc == MFX_FOURCC_NV12) {
        data->UV = chroma;
        data->U = chroma;
        data->V = chroma + 1;
    } else {  // YV12: V plane, then U plane, each at half pitch
        data->V = chroma;
        // For pitch 1920 and height 1088 the U plane starts 960 x 544 = 522240 bytes after V.
        data->U = chroma + static_cast<size_t>(f.pitch / 2) * (f.height / 2);
    }
    return MFX_ERR_NONE;
}

void SysMemFrameAllocator::Free() {
    m_frames.clear();
    m_ids.clear();
}

// This does not reserve the surface: until its lock count rises, the next search returns the same
// index.
int FindFreeSurface(const std::vector<mfxFrameSurface1>& surfaces) {
    for (size_t i = 0; i < surfaces.size(); ++i)
        if (surfaces[i].Data.Locked == 0) return static_cast<int>(i);
    return -1;
}

mfxStatus BitstreamBuffer::Create(size_t size) {
    try {
        m_storage.assign(size, 0);
    } catch (const std::bad_alloc&) {
        m_storage.clear();
        m_bs = mfxBitstream{};
        return MFX_ERR_MEMORY_ALLOC;
    }
    m_bs = mfxBitstream{};
    m_bs.Data = m_storage.data();
    m_bs.MaxLength = static_cast<mfxU32>(size);
    return MFX_ERR_NONE;
}

// Fills a new buffer before touching the old one, so running out of memory leaves the content as
// it was. With offset 30 and length 50, bytes 30 to 79 land at 0 to 49.
mfxStatus BitstreamBuffer::Extend(size_t size) {
    if (size <= m_storage.size()) return MFX_ERR_UNSUPPORTED;
    std::vector<mfxU8> grown;
    try {
        grown.assign(size, 0);
    } catch (const std::bad_alloc&) {
        return MFX_ERR_MEMORY_ALLOC;
    }
    const size_t offset = m_bs.DataOffset, length = m_bs.DataLength;
    // A pair reaching outside the storage counts as no unread bytes.
    const bool valid = offset + length <= m_storage.size() && length <= size;
    if (valid && length) std::memcpy(grown.data(), m_storage.data() + offset, length);
    m_storage.swap(grown);
    m_bs.Data = m_storage.data();
    m_bs.MaxLength = static_cast<mfxU32>(size);
    m_bs.DataOffset = 0;
    m_bs.DataLength = static_cast<mfxU32>(valid ? length : 0);
    return MFX_ERR_NONE;
}

void BitstreamBuffer::Compact() {
    // The SDK moves the offset and length; a pair outside the buffer drops it.
    if (static_cast<size_t>(m_bs.DataOffset) + m_bs.DataLength > m_storage.size()) {
        Clear();
        return;
    }
    if (m_bs.DataOffset == 0) return;
    // Source and target can overlap, as with offset 10 and length 50, hence memmove.
    if (m_bs.DataLength)
        std::memmove(m_storage.data(), m_storage.data() + m_bs.DataOffset, m_bs.DataLength);
    else
        m_bs.DataLength = 0;
    m_bs.DataOffset = 0;
}

void BitstreamBuffer::Clear() {
    m_bs.DataOffset = 0;
    m_bs.DataLength = 0;
}

size_t BitstreamBuffer::Append(const uint8_t* data, size_t n) {
    Compact();
    // Compact has made the length fit the storage, so this cannot wrap below zero. With capacity
    // 100, offset 40 and length 50, an append of 80 takes 50.
    const size_t room = m_storage.size() - m_bs.DataLength;
    const size_t take = n < room ? n : room;
    if (take) std::memcpy(m_storage.data() + m_bs.DataLength, data, take);
    m_bs.DataLength += static_cast<mfxU32>(take);
    return take;
}

}  // namespace hwcodec
