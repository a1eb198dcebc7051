// The microphone's sound made fit to send: echo cancellation (against what
// the speakers play), noise suppression and gain control through GStreamer's
// webrtcdsp and webrtcechoprobe, on 16 kHz mono 16-bit sound. The elements
// are driven directly from the caller's thread (no pipeline thread): a
// played block goes to the probe, a captured block through the processor,
// and the processed sound comes back to the handler before Captured returns,
// in blocks of the size asked for.
//
// With everything off, or where the elements are missing, captured blocks
// pass unchanged. Played and Captured may run on different threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace medley {

class VoiceProcessing {
public:
    struct Settings {
        bool echoCancel = false;
        bool noiseSuppression = false;
        bool gainControl = false;
        bool operator==(const Settings& o) const {
            return echoCancel == o.echoCancel && noiseSuppression == o.noiseSuppression && gainControl == o.gainControl;
        }
        bool any() const { return echoCancel || noiseSuppression || gainControl; }
    };
    using BlockHandler = std::function<void(const int16_t* samples, size_t count)>;

    // blockSamples: the size of the blocks handed to the handler.
    VoiceProcessing(size_t blockSamples, BlockHandler processed);
    ~VoiceProcessing();
    VoiceProcessing(const VoiceProcessing&) = delete;
    VoiceProcessing& operator=(const VoiceProcessing&) = delete;

    // Takes effect from the next block; false when processing was asked for
    // and cannot be had (the sound then passes unchanged).
    bool Apply(const Settings& settings);
    Settings settings() const;
    // What the speakers play, as they take it.
    void Played(const int16_t* samples, size_t count);
    // A block of the microphone.
    void Captured(const int16_t* samples, size_t count);

    struct Elements;

private:
    void Hand(const int16_t* samples, size_t count);

    const size_t m_blockSamples;
    BlockHandler m_processed;
    mutable std::mutex m_lock;  // everything below
    Settings m_settings;
    std::unique_ptr<Elements> m_elements;  // while something is on
    std::vector<int16_t> m_pending;        // processed, not yet a whole block
};

}  // namespace medley
