// The few frame and bitstream helpers the hardware pipelines need: frames
// in system memory for the SDK's surfaces, the free-surface search and a
// bitstream buffer that grows keeping its unread bytes.
//
// Threads: owned by one pipeline, used from its thread.
#pragma once

#include <mfx/mfxstructures.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hwcodec {

// Frames in system memory, NV12 or YV12, each addressed by its memory id.
class SysMemFrameAllocator {
public:
    // Allocates request.NumFrameSuggested frames of request.Info's size;
    // -3 for another FourCC, -4 when memory runs out. Frees earlier frames.
    mfxStatus Alloc(const mfxFrameAllocRequest& request, mfxFrameAllocResponse* response);
    // Points data's planes and pitch at the frame of mid.
    mfxStatus Lock(mfxMemId mid, mfxFrameData* data);
    void Free();
    size_t count() const { return m_frames.size(); }

private:
    struct Frame {
        std::vector<uint8_t> bytes;
        mfxU32 fourcc = 0;
        mfxU16 width = 0;
        mfxU16 height = 0;
        mfxU32 pitch = 0;
    };
    std::vector<Frame> m_frames;
    std::vector<mfxMemId> m_ids;
};

// The first surface nobody holds (lock count 0), or -1.
int FindFreeSurface(const std::vector<mfxFrameSurface1>& surfaces);

// An mfxBitstream over its own storage.
class BitstreamBuffer {
public:
    // -4 when the memory cannot be had.
    mfxStatus Create(size_t size);
    // Grows to size keeping the unread bytes at the start; -3 when size is
    // not larger than the present buffer, -4 when memory runs out.
    mfxStatus Extend(size_t size);
    // Moves the unread bytes to the start.
    void Compact();
    // Drops every byte.
    void Clear();
    // Appends up to n bytes (as many as fit after compacting); returns how
    // many were taken.
    size_t Append(const uint8_t* data, size_t n);

    mfxBitstream& bs() { return m_bs; }
    size_t capacity() const { return m_storage.size(); }
    size_t unread() const { return m_bs.DataLength; }
    bool full() const { return m_bs.DataLength >= m_storage.size(); }

private:
    std::vector<mfxU8> m_storage;
    mfxBitstream m_bs{};
};

}  // namespace hwcodec
