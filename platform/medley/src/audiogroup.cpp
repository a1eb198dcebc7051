/*
 * Keeps one queue of decoded samples per input id and does its mixing on native integers,
 * converting from and to little-endian bytes at the edges. AddInput issues the id that
 * PushInputData and RemoveInput need. ReadMix drains the queues in step, one sample from each per
 * output sample, so it paces how fast pushed sound is used up. AddSamples stands apart, mixing two
 * buffers of the caller without touching the queues.
 */
#include "audiogroup.h"

#include <algorithm>
#include <cstring>

namespace medley {

namespace {
int16_t Saturate(int value) { return static_cast<int16_t>(std::max(-32768, std::min(32767, value))); }
int16_t Sample(const BYTE* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8)); }
void Put(BYTE* p, int16_t v) {
    p[0] = static_cast<BYTE>(static_cast<uint16_t>(v) & 0xFF);
    p[1] = static_cast<BYTE>(static_cast<uint16_t>(v) >> 8);
}
}  // namespace

HRESULT CAudioGroup::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (out && iid == IID_IAudioGroup) return GetInterface(static_cast<IAudioGroup*>(this), out);
    return QueryCommon(iid, out);
}

HRESULT CAudioGroup::SetWaveFormat(const WAVEFORMATEX* format) {
    if (!format) return E_POINTER;
    Log("SetWaveFormat(%u,%u,%u)", format->nSamplesPerSec, format->nChannels, format->wBitsPerSample);
    return format->wBitsPerSample == 16 ? S_OK : E_INVALIDARG;
}

DWORD CAudioGroup::AddInput(DWORD kind, DWORD flags) {
    std::lock_guard<std::mutex> lock(m_lock);
    const DWORD id = m_next++;
    // Indexing the map creates the empty queue, without which PushInputData would refuse the new
    // id.
    m_inputs[id];
    Log("AddInput(%u,%u)=%u", kind, flags, id);
    return id;
}

HRESULT CAudioGroup::RemoveInput(DWORD input) {
    std::lock_guard<std::mutex> lock(m_lock);
    Log("RemoveInput(%u)", input);
    return m_inputs.erase(input) ? S_OK : E_INVALIDARG;
}

HRESULT CAudioGroup::PushInputData(DWORD input, const BYTE* data, DWORD length) {
    if (!data) return E_POINTER;
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_inputs.find(input);
    if (it == m_inputs.end()) return E_INVALIDARG;
    // An odd last byte is ignored. Once the queue holds kMaxQueued samples the rest of the data is
    // dropped, still with S_OK.
    for (DWORD i = 0; i + 1 < length && it->second.size() < kMaxQueued; i += 2) it->second.push_back(Sample(data + i));
    return S_OK;
}

HRESULT CAudioGroup::ReadMix(BYTE* buffer, DWORD length) {
    if (!buffer) return E_POINTER;
    std::lock_guard<std::mutex> lock(m_lock);
    for (DWORD i = 0; i + 1 < length; i += 2) {
        int sum = 0;
        for (auto& input : m_inputs)
            if (!input.second.empty()) {
                sum += input.second.front();
                input.second.pop_front();
            }
        // Clamped only after all inputs are summed: 30000 + 10000 - 20000 gives 20000, where
        // clamping at each step would give 12767. Empty queues add nothing, so with no sound
        // queued the buffer is filled with silence.
        Put(buffer + i, Saturate(sum));
    }
    return S_OK;
}

HRESULT CAudioGroup::AddSamples(BYTE* buffer, const BYTE* data, DWORD samples) {
    if (!buffer || !data) return E_POINTER;
    for (DWORD i = 0; i < samples; ++i) Put(buffer + 2 * i, Saturate(Sample(buffer + 2 * i) + Sample(data + 2 * i)));
    return S_OK;
}

}  // namespace medley
