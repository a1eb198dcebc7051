#include "screenrecorder.h"

#include <cstring>

namespace medley {

namespace {
DWORD Word(const BYTE* block, int offset) {
    return static_cast<DWORD>(block[offset]) | static_cast<DWORD>(block[offset + 1]) << 8 |
           static_cast<DWORD>(block[offset + 2]) << 16 | static_cast<DWORD>(block[offset + 3]) << 24;
}
}  // namespace

CScreenRecorder::~CScreenRecorder() { StopRecord(); }

HRESULT CScreenRecorder::NonDelegatingQueryInterface(REFIID iid, void** out) {
    if (out && iid == IID_IScreenRecorder) return GetInterface(static_cast<IScreenRecorder*>(this), out);
    return QueryCommon(iid, out);
}

HRESULT CScreenRecorder::StartRecord(const BYTE* startBlock, const char16_t* path) {
    Log("StartRecord(%s)", Narrow(path).c_str());
    if (!startBlock || !path || Word(startBlock, 0) != SCREEN_RECORDER_START_BLOCK_SIZE) return E_INVALIDARG;
    if (Word(startBlock, 4) == 0 && Word(startBlock, 44) == 0) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_file) return E_UNEXPECTED;
    std::FILE* file = std::fopen(Narrow(path).c_str(), "wb");
    if (!file) return E_FAIL;
    if (std::fwrite(SCREEN_RECORD_FILE_MAGIC, 1, 4, file) != 4 ||
        std::fwrite(startBlock, 1, SCREEN_RECORDER_START_BLOCK_SIZE, file) != SCREEN_RECORDER_START_BLOCK_SIZE) {
        std::fclose(file);
        return E_FAIL;
    }
    std::fflush(file);
    m_file = file;
    m_paused = false;
    m_audioBytes = 0;
    const DWORD rate = Word(startBlock, 48), channels = Word(startBlock, 52), bits = Word(startBlock, 56);
    m_bytesPerSecond = rate * channels * (bits / 8);
    return S_OK;
}

HRESULT CScreenRecorder::StopRecord() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_file) {
        Log("StopRecord()");
        std::fclose(m_file);
        m_file = nullptr;
    }
    return S_OK;
}

HRESULT CScreenRecorder::PauseRecord(BOOL pause) {
    Log("PauseRecord(%d)", pause);
    std::lock_guard<std::mutex> lock(m_lock);
    m_paused = pause != 0;
    return S_OK;
}

HRESULT CScreenRecorder::WriteAudio(const BYTE* data, DWORD length) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_file) return E_UNEXPECTED;
    if (!data || length == 0) return E_INVALIDARG;
    if (m_paused) return S_FALSE;
    if (std::fwrite(data, 1, length, m_file) != length) return E_FAIL;
    std::fflush(m_file);
    m_audioBytes += length;
    return S_OK;
}

DWORD CScreenRecorder::GetRecordSeconds() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bytesPerSecond ? static_cast<DWORD>(m_audioBytes / m_bytesPerSecond) : 0;
}

}  // namespace medley
