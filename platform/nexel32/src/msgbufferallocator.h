// CMsgBufferAllocator: hands out CMsgBuffer objects.
#pragma once

#include <atomic>
#include <memory>

#include "msgbufferpool.h"
#include "nexel32/imsgbuffer.h"

namespace nexel32 {

class CMsgBufferAllocator final : public IWMsgBufferAllocator {
public:
    CMsgBufferAllocator() : m_pool(std::make_shared<CMsgBufferPool>()) {}
    CMsgBufferAllocator(const CMsgBufferAllocator&) = delete;
    CMsgBufferAllocator& operator=(const CMsgBufferAllocator&) = delete;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    IWMsgBuffer* AllocBuffer(DWORD capacity) override;

private:
    ~CMsgBufferAllocator() = default;

    std::atomic<ULONG> m_ref{1};
    // Shared with every buffer, which may outlive the allocator.
    std::shared_ptr<CMsgBufferPool> m_pool;
};

}  // namespace nexel32
