// CSoundOut: the sound output. Linux builds have no wave-out device here: the
// output is a null output that pulls the samples as a device would, one
// block of a tenth of a second at a time, at the format's rate on a thread of
// its own (timed by soundport's clock), and drops them. The data-request
// callback runs on that thread.
//
// Thread: Open and Close on the owner's thread (never from the callback);
// the callback on the output's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "soundport/soundbase.h"
#include "soundport/soundclock.h"

class CSoundOut : public CSoundBase {
public:
    // Fills `length` bytes at `buffer` with the next samples.
    using GetDataProc = void (*)(uint8_t* buffer, uint32_t length, void* context);

    CSoundOut();
    ~CSoundOut() override;

    // Starts pulling blocks in `format` for speaker `device` (any index; the
    // null output has one sink). False for a format it cannot play.
    bool Open(int device, const WAVEFORMATEX* format);
    // Stops the thread and waits for it; a callback in progress finishes
    // first. Called from the callback itself it only asks the thread to stop.
    void Close();
    bool IsOpen() const { return m_open; }
    int Device() const { return m_device; }
    // Blocks handed out since the last Open.
    uint64_t BlocksPulled() const { return m_blocks; }
    // Bytes of one block of the current format.
    uint32_t BlockBytes() const { return m_blockBytes; }

    // Asked for data whenever the output needs some; set before Open.
    GetDataProc m_pfnGetData = nullptr;
    void* m_pContext = nullptr;

private:
    void Run(ISoundClock* clock);

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_open{false};
    std::atomic<uint64_t> m_blocks{0};
    ISoundClock* m_clock = nullptr;
    int m_device = -1;
    uint32_t m_blockBytes = 0;
    uint32_t m_blockMs = 100;
};
