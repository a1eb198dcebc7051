// CMsgBuffer: a message buffer of fixed capacity.
#pragma once

#include <atomic>
#include <memory>

#include "msgbufferpool.h"
#include "nexel32/imsgbuffer.h"

namespace nexel32 {

class CMsgBuffer final : public IWMsgBuffer {
public:
    // A buffer with one reference, or null when the memory cannot be had. With
    // a pool, its storage comes from there and goes back when it is freed.
    static CMsgBuffer* Create(DWORD capacity, std::shared_ptr<CMsgBufferPool> pool = nullptr);
    CMsgBuffer(const CMsgBuffer&) = delete;
    CMsgBuffer& operator=(const CMsgBuffer&) = delete;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    WORD GetTag() override { return tag_; }
    void SetTag(WORD tag) override { tag_ = tag; }
    DWORD GetDataLength() override { return length_; }
    HRESULT SetDataLength(DWORD length) override;
    DWORD GetCapacity() override { return capacity_; }
    BYTE* GetData() override { return data_.get(); }
    HRESULT Write(const void* data, DWORD length) override;
    HRESULT Append(const void* data, DWORD length) override;

private:
    CMsgBuffer(std::unique_ptr<BYTE[]> data, size_t storageSize, DWORD capacity, std::shared_ptr<CMsgBufferPool> pool);
    ~CMsgBuffer();

    std::atomic<ULONG> ref_{1};
    std::shared_ptr<CMsgBufferPool> pool_;
    std::unique_ptr<BYTE[]> data_;
    size_t storageSize_;
    DWORD capacity_;
    DWORD length_ = 0;
    WORD tag_ = 0;
};

}  // namespace nexel32
