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

    WORD GetTag() override { return m_tag; }
    void SetTag(WORD tag) override { m_tag = tag; }
    DWORD GetDataLength() override { return m_length; }
    HRESULT SetDataLength(DWORD length) override;
    DWORD GetCapacity() override { return m_capacity; }
    BYTE* GetData() override { return m_data.get(); }
    HRESULT Write(const void* data, DWORD length) override;
    HRESULT Append(const void* data, DWORD length) override;

private:
    CMsgBuffer(std::unique_ptr<BYTE[]> data, size_t storageSize, DWORD capacity, std::shared_ptr<CMsgBufferPool> pool);
    ~CMsgBuffer();

    std::atomic<ULONG> m_ref{1};
    std::shared_ptr<CMsgBufferPool> m_pool;
    std::unique_ptr<BYTE[]> m_data;
    size_t m_storageSize;
    DWORD m_capacity;
    DWORD m_length = 0;
    WORD m_tag = 0;
};

}  // namespace nexel32
