#include "soundport/soundout.h"

#include <algorithm>
#include <vector>

CSoundOut::CSoundOut() = default;

CSoundOut::~CSoundOut() { Close(); }

bool CSoundOut::Open(int device, const WAVEFORMATEX* format) {
    Close();
    if (!format || !soundport::IsPlayableFormat(*format)) return false;
    m_format = *format;
    m_format.cbSize = 0;
    m_device = device;
    // A tenth of a second, whole sample frames, at least one frame.
    const uint32_t frames = std::max<uint32_t>(1, format->nSamplesPerSec / 10);
    m_blockBytes = frames * format->nBlockAlign;
    m_blockMs = 100;
    m_blocks = 0;
    m_stop = false;
    m_clock = soundport::Clock();
    m_open = true;
    m_thread = std::thread([this, clock = m_clock] { Run(clock); });
    return true;
}

void CSoundOut::Close() {
    m_stop = true;
    if (m_clock) m_clock->Wake();
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id()) return;  // the next Open or the destructor joins
        m_thread.join();
    }
    m_open = false;
    m_clock = nullptr;
}

void CSoundOut::Run(ISoundClock* clock) {
    std::vector<uint8_t> block(m_blockBytes);
    int64_t due = clock->NowMs();
    while (!m_stop) {
        if (m_pfnGetData) m_pfnGetData(block.data(), m_blockBytes, m_pContext);
        ++m_blocks;
        due += m_blockMs;
        clock->WaitUntil(due, m_stop);
    }
}
