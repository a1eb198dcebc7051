// 16 kHz mono 16-bit sound as it arrives, in blocks, with waits on its
// arrival; and what a speaker of the sound server plays, heard on its sink's
// monitor in blocks of 20 ms.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "medley/mediainterfaces.h"
#include "medley/soundcapture.h"
#include "soundserver.h"

namespace testsound {

class Recorder {
public:
    static constexpr int kRate = 16000;
    static constexpr size_t kBlockSamples = 320;  // 20 ms
    static constexpr int kWaitMs = 10000;

    using Blocks = std::vector<std::vector<short>>;

    void Add(const uint8_t* data, size_t length) {
        std::vector<short> block(length / 2);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<short>(static_cast<uint16_t>(data[2 * i] | (data[2 * i + 1] << 8)));
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_blocks.push_back(std::move(block));
        }
        m_arrived.notify_all();
    }

    // Waits for `count` more blocks than `from`; the blocks from there on.
    Blocks Next(size_t from, size_t count) {
        std::unique_lock<std::mutex> lock(m_lock);
        m_arrived.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return m_blocks.size() >= from + count; });
        return {m_blocks.begin() + static_cast<std::ptrdiff_t>(std::min(from, m_blocks.size())), m_blocks.end()};
    }

    size_t Size() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_blocks.size();
    }

    // Waits until the blocks from `from` on satisfy done; false when they
    // did not within ms.
    bool WaitFor(size_t from, const std::function<bool(const Blocks& blocks, size_t from)>& done, int ms = kWaitMs) {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_arrived.wait_for(lock, std::chrono::milliseconds(ms), [&] { return done(m_blocks, from); });
    }

    // Waits until a block holds a tone of hz; false when none came in time.
    bool WaitTone(int hz, size_t from = 0) {
        return WaitFor(from, [hz](const Blocks& blocks, size_t first) {
            for (size_t i = first; i < blocks.size(); ++i)
                if (Share(blocks[i], hz) > 0.9) return true;
            return false;
        });
    }

    static double Share(const std::vector<short>& block, int hz) {
        return ToneShare(block.data(), block.size(), kRate, hz);
    }

private:
    std::mutex m_lock;
    std::condition_variable m_arrived;
    Blocks m_blocks;
};

// Records what an audio device hands its data sinks.
class SinkRecorder : public IAudioDataSink, public Recorder {
public:
    long OnAudioData(BYTE* data, DWORD length, uintptr_t) override {
        Add(data, length);
        return 0;
    }
};

class MonitorRecorder : public Recorder {
public:
    explicit MonitorRecorder(const std::string& sink) {
        m_capture.Start(sink + ".monitor", kBlockSamples * 2,
                        [this](const uint8_t* data, size_t length) { Add(data, length); });
    }

private:
    medley::SoundCapture m_capture;
};

// A sound server for a whole suite, in the test's runtime folder; null when
// pulseaudio could not be started.
inline PrivateSoundServer* StartSuiteServer(const std::vector<Sink>& sinks, const std::vector<ToneSource>& sources) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return nullptr;
    auto server = std::make_unique<PrivateSoundServer>();
    return server->Start(std::string(runtime) + "/pulse", sinks, sources) ? server.release() : nullptr;
}

}  // namespace testsound
