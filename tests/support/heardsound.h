// What a data sink of the streaming component receives of one user's sound
// (16 kHz mono 16-bit blocks, on the media thread), with the time the last
// block came, and the share of a tone in what came last.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

#include "medley/mediaframe.h"
#include "medley/mediainterfaces.h"
#include "soundserver.h"

namespace testsound {

struct Heard : IMediaDataSink {
    std::mutex lock;
    std::vector<short> samples;
    std::chrono::steady_clock::time_point last;
    std::atomic<size_t> count{0};

    long OnMediaData(BYTE type, BYTE, BYTE* data, DWORD length, DWORD, DWORD) override {
        if (type != MEDIA_KIND_AUDIO) return 0;
        std::lock_guard<std::mutex> guard(lock);
        const auto* s = reinterpret_cast<const short*>(data);
        samples.insert(samples.end(), s, s + length / 2);
        last = std::chrono::steady_clock::now();
        count = samples.size();
        return 0;
    }
    // The share of hz in the last n samples; 0 before n came.
    double Share(int hz, size_t n) {
        std::lock_guard<std::mutex> guard(lock);
        if (samples.size() < n) return 0;
        return ToneShare(samples.data() + samples.size() - n, n, medley::kVoiceRate, hz);
    }
    std::chrono::steady_clock::time_point Last() {
        std::lock_guard<std::mutex> guard(lock);
        return last;
    }
};

}  // namespace testsound
