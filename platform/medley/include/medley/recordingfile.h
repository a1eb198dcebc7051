// A recording written through GStreamer: the screen (or a region of it) as
// H.264 (MPEG-4 Part 2 where x264 is missing) with AAC sound in an MP4 file,
// or the sound alone as MP3. The sound is pushed as 16-bit PCM; the picture
// is filmed by the pipeline itself, from the X display when there is one and
// from a moving test pattern when there is not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace medley {

constexpr int kDefaultRecordingFrameRate = 15;
constexpr int kMaxRecordingFrameRate = 60;

struct RecordingSetup {
    bool video = false;
    // The screen region in device pixels; 0 x 0 films the whole screen.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    unsigned videoBitRate = 0;  // bit/s
    // Pictures a second, what the recording settings offer (the start
    // block's quality word); outside 1 to kMaxRecordingFrameRate the file
    // gets kDefaultRecordingFrameRate.
    int frameRate = 0;
    bool audio = false;
    unsigned sampleRate = 0;
    unsigned channels = 0;
    unsigned bitsPerSample = 0;
    unsigned audioBitRate = 0;  // bit/s
    bool mp3 = false;           // sound alone into an MP3 file
};

class RecordingFile {
public:
    // Starts GStreamer if needed and starts writing path. Null when the file
    // cannot be written, with a reason in *error.
    static std::unique_ptr<RecordingFile> Open(const std::string& path, const RecordingSetup& setup,
                                               std::string* error);
    // Finishes the file on the closing thread (the encoders drain, the MP4
    // index is written) and returns at once; WaitRecordingsClosed waits for it.
    // The file holds what was recorded up to this call, however late the
    // closing thread gets to it.
    static void Close(std::unique_ptr<RecordingFile> file);
    ~RecordingFile();

    // 16-bit PCM in the setup's sound format; any thread. Dropped while paused.
    bool WriteAudio(const uint8_t* data, size_t length);
    void SetPaused(bool paused);
    // Recorded time without the paused spans: how far the pictures and the
    // sound have reached the encoders.
    uint64_t RecordedMs();

    struct Impl;

private:
    explicit RecordingFile(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// Waits until every file handed to RecordingFile::Close is finished, at most
// timeoutMs; false on time-out. For tests and for the end of the process.
bool WaitRecordingsClosed(int timeoutMs);

// For tests: while held, the closing thread finishes no file, as when it is
// busy with a slow one; the files handed to Close wait their turn.
void HoldRecordingsClosing(bool hold);

// For tests: an MP4 recording's start (and resume) is held this long once
// its file writer plays, as a loaded machine holds the thread that starts
// it; 0 holds none.
void SlowRecordingStarts(int holdMs);

}  // namespace medley
