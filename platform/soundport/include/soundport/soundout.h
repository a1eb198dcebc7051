// CSoundOut: the sound output. Its speakers are those of the audio device,
// in the same order: the sound server's sinks (medley/machinedevices.h), then
// the test speakers. On a sink the output is a playback stream that asks for
// data as the server plays it. On a test speaker it is a null output that
// pulls the samples as a device would, one block of a tenth of a second at a
// time, at the format's rate on a thread of its own (timed by soundport's
// clock), and drops them. The data-request callback runs on the output's
// thread.
//
// Thread: Open and Close on the owner's thread (Close also from the
// callback); the callback on the output's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "medley/soundclock.h"
#include "soundport/soundbase.h"

class CSoundOut : public CSoundBase {
public:
    // Fills `length` bytes at `buffer` with the next samples.
    using GetDataProc = void (*)(uint8_t* buffer, uint32_t length, void* context);

    CSoundOut();
    ~CSoundOut() override;

    // Starts pulling blocks in `format` for speaker `device`: a sink of the
    // sound server, or for any other index the null output. False for a
    // format it cannot play.
    bool Open(int device, const WAVEFORMATEX* format);
    // Stops the thread and waits for it; a callback in progress finishes
    // first. Called from the callback itself it only asks the thread to stop.
    void Close();
    bool IsOpen() const { return m_open; }
    int Device() const { return m_device; }
    // Blocks handed out since the last Open.
    uint64_t BlocksPulled() const { return m_blocks; }
    // Whether the output plays on a sink of the sound server.
    bool OnSoundServer() const;
    // Bytes of one block of the null output in the current format.
    uint32_t BlockBytes() const { return m_blockBytes; }

    // Asked for data whenever the output needs some; set before Open.
    GetDataProc m_pfnGetData = nullptr;
    void* m_pContext = nullptr;

private:
    void Run(ISoundClock* clock);

    struct Server;                     // the sound server's lists and stream
    std::unique_ptr<Server> m_server;  // from the first Open

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_open{false};
    std::atomic<uint64_t> m_blocks{0};
    ISoundClock* m_clock = nullptr;
    int m_device = -1;
    uint32_t m_blockBytes = 0;
    uint32_t m_blockMs = 100;
};
