// CTimerService: the timer service components hold while they run.
#pragma once

#include <atomic>

#include "nexel32/iwtimer.h"

namespace nexel32 {

class CTimerService final : public IWTimerService {
public:
    CTimerService() = default;
    CTimerService(const CTimerService&) = delete;
    CTimerService& operator=(const CTimerService&) = delete;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

private:
    ~CTimerService() = default;

    std::atomic<ULONG> m_ref{1};
};

}  // namespace nexel32
