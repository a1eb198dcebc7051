/*
 * Turns a start block of 32-bit words and a path into a recording, with at most one open file at a
 * time. StartRecord reads and checks the settings before it takes the lock, then opens the file
 * under it. Sound, pause and time queries reach that file under the same lock, until StopRecord
 * takes it out. With no file open, sound is refused, a pause changes nothing and the time is 0.
 */
#include "screenrecorder.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace medley {

namespace {
// Puts the word together lowest byte first, so the block needs no alignment: bytes 1, 2, 0, 0 give
// 513. The caller keeps offset + 3 inside the block.
DWORD Word(const BYTE* block, int offset) {
    return static_cast<DWORD>(block[offset]) | static_cast<DWORD>(block[offset + 1]) << 8 |
           static_cast<DWORD>(block[offset + 2]) << 16 | static_cast<DWORD>(block[offset + 3]) << 24;
}

// The length is tested first because size() - 4 would wrap round on a shorter path. Lower-casing
// works on the by-value copy, so "A.MP3" matches and the caller's path keeps its case.
bool EndsWithMp3(std::string path) {
    std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return std::tolower(c); });
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".mp3") == 0;
}
}  // namespace

CScreenRecorder::~CScreenRecorder() { StopRecord(); }

HRESULT CScreenRecorder::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (out && iid == IID_IScreenRecorder) return GetInterface(static_cast<IScreenRecorder*>(this), out);
    return QueryCommon(iid, out);
}

HRESULT CScreenRecorder::StartRecord(const BYTE* startBlock, const char16_t* path) {
    // The first word must equal the block size before any later word is read.
    if (!startBlock || !path || Word(startBlock, 0) != SCREEN_RECORDER_START_BLOCK_SIZE) return E_INVALIDARG;
    const std::string file = Narrow(path);
    std::string words;
    for (int offset = 0; offset < static_cast<int>(SCREEN_RECORDER_START_BLOCK_SIZE); offset += 4)
        words += (offset ? "," : "") + std::to_string(Word(startBlock, offset));
    Log("StartRecord(%s)", file.c_str());
    Log("StartBlock(%s)", words.c_str());

    RecordingSetup setup;
    setup.video = Word(startBlock, 4) != 0;
    // Region words are signed on the wire.
    setup.left = static_cast<int32_t>(Word(startBlock, 20));
    setup.top = static_cast<int32_t>(Word(startBlock, 24));
    setup.width = static_cast<int32_t>(Word(startBlock, 28));
    setup.height = static_cast<int32_t>(Word(startBlock, 32));
    // The quality word is the frame rate the recording settings show.
    setup.frameRate = static_cast<int>(Word(startBlock, 36));
    setup.videoBitRate = Word(startBlock, 40);
    setup.audio = Word(startBlock, 44) != 0;
    setup.sampleRate = Word(startBlock, 48);
    setup.channels = Word(startBlock, 52);
    setup.bitsPerSample = Word(startBlock, 56);
    setup.audioBitRate = Word(startBlock, 60);
    setup.mp3 = EndsWithMp3(file);
    if (!setup.video && !setup.audio) return E_INVALIDARG;
    // An MP3 path takes sound alone, so asking for video with it is refused before a file is
    // opened.
    if (setup.mp3 && (setup.video || !setup.audio)) return E_INVALIDARG;

    std::lock_guard<std::mutex> lock(m_lock);
    // A second start is refused and leaves the running recording as it is.
    if (m_file) return E_UNEXPECTED;
    std::string error;
    m_file = RecordingFile::Open(file, setup, &error);
    if (!m_file) {
        Log("StartRecord failed: %s", error.c_str());
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CScreenRecorder::StopRecord() {
    std::unique_ptr<RecordingFile> file;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Taking the file out under the lock lets the slow close run without it; a WriteAudio
        // arriving meanwhile finds no file and gets E_UNEXPECTED at once. A second stop finds
        // nothing and still succeeds.
        file = std::move(m_file);
    }
    if (file) {
        Log("StopRecord()");
        // The encoders drain and the file is finished on the closing thread.
        RecordingFile::Close(std::move(file));
    }
    return S_OK;
}

HRESULT CScreenRecorder::PauseRecord(BOOL pause) {
    Log("PauseRecord(%d)", pause);
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_file) m_file->SetPaused(pause != 0);
    return S_OK;
}

HRESULT CScreenRecorder::WriteAudio(const BYTE* data, DWORD length) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_file) return E_UNEXPECTED;
    if (!data || length == 0) return E_INVALIDARG;
    return m_file->WriteAudio(data, length) ? S_OK : E_FAIL;
}

DWORD CScreenRecorder::GetRecordSeconds() {
    std::lock_guard<std::mutex> lock(m_lock);
    // Whole seconds, rounded down: 1999 ms gives 1.
    return m_file ? static_cast<DWORD>(m_file->RecordedMs() / 1000) : 0;
}

}  // namespace medley
