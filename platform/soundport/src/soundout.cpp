/*
 * Plays sound by repeatedly asking the owner's callback for samples, either from a sound server
 * stream or from a timed thread that discards them. Open picks one of the two by the device index,
 * and Close undoes whichever is running. Both share m_stop, which ends the requests, and m_blocks,
 * which counts them.
 */
#include "soundport/soundout.h"

#include <algorithm>
#include <vector>

#include "medley/machinedevices.h"
#include "medley/soundplayback.h"

struct CSoundOut::Server {
    medley::MachineDevices lists;
    medley::SoundPlayback playback;
    bool playing = false;
};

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
    // 44100 Hz with 4-byte blocks gives 4410 frames, 17640 bytes; at 5 Hz the division gives 0, so
    // one frame is used.
    m_blockBytes = frames * format->nBlockAlign;
    m_blockMs = 100;
    m_blocks = 0;
    m_stop = false;
    if (!m_server) m_server = std::make_unique<Server>();
    const std::vector<medley::MachineDevice> sinks = m_server->lists.SoundSinks().devices;
    if (device >= 0 && device < static_cast<int>(sinks.size())) {
        m_server->playing =
            m_server->playback.Start(sinks[static_cast<size_t>(device)].id, m_format, [this](uint8_t* data, size_t n) {
                // Close sets m_stop before it stops the stream, so a late request returns without
                // reaching the owner's callback.
                if (m_stop) return;
                if (m_pfnGetData) m_pfnGetData(data, static_cast<uint32_t>(n), m_pContext);
                ++m_blocks;
            });
        m_open = m_server->playing;
        return m_open;
    }
    m_clock = soundport::Clock();
    m_open = true;
    // The thread gets its own copy of the clock pointer because Close resets the member.
    m_thread = std::thread([this, clock = m_clock] { Run(clock); });
    return true;
}

void CSoundOut::Close() {
    m_stop = true;
    if (m_server && m_server->playing) {
        // From the callback this only stops the calls; the stream is closed
        // by the next Open or the destructor.
        m_server->playback.Stop();
        if (m_server->playback.Running()) return;
        m_server->playing = false;
    }
    if (m_clock) m_clock->Wake();
    if (m_thread.joinable()) {
        // A thread can't join itself. It stays joinable and m_open stays true until a later Close
        // from another thread.
        if (m_thread.get_id() == std::this_thread::get_id()) return;  // the next Open or the destructor joins
        m_thread.join();
    }
    m_open = false;
    m_clock = nullptr;
}

bool CSoundOut::OnSoundServer() const { return m_server && m_server->playing; }

void CSoundOut::Run(ISoundClock* clock) {
    std::vector<uint8_t> block(m_blockBytes);
    int64_t due = clock->NowMs();
    while (!m_stop) {
        if (m_pfnGetData) m_pfnGetData(block.data(), m_blockBytes, m_pContext);
        ++m_blocks;
        // Advancing from the previous due time keeps callback time from adding up as drift: from
        // 1000 the blocks fall due at 1100, 1200, 1300.
        due += m_blockMs;
        clock->WaitUntil(due, m_stop);
    }
}
