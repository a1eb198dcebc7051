// Stand-in audio mixer: each input queues the 16-bit samples pushed into it;
// reading the mix sums the queued samples of all inputs (saturating) and
// consumes them. Inputs are pushed from the media threads, the mix is read on
// the audio device's thread, so every operation takes the lock.
#pragma once

#include <deque>
#include <map>

#include "medley/recorderinterfaces.h"
#include "medleycomponent.h"

namespace medley {

class CAudioGroup : public IAudioGroup, public CMedleyComponent {
public:
    CAudioGroup(IUnknown* outer, IUnknown* host) : CMedleyComponent(u"AudioGroup", outer, host) {}
    MEDLEY_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** out) override;

    HRESULT SetWaveFormat(const WAVEFORMATEX* format) override;
    DWORD AddInput(DWORD kind, DWORD flags) override;
    HRESULT RemoveInput(DWORD input) override;
    HRESULT PushInputData(DWORD input, const BYTE* data, DWORD length) override;
    HRESULT ReadMix(BYTE* buffer, DWORD length) override;
    HRESULT AddSamples(BYTE* buffer, const BYTE* data, DWORD samples) override;

private:
    static constexpr size_t kMaxQueued = 1 << 20;  // samples per input
    std::mutex m_lock;
    DWORD m_next = 1;
    std::map<DWORD, std::deque<int16_t>> m_inputs;
};

}  // namespace medley
