// CPrivateConfRecorder: writes the meeting itself into a record file through
// the outside record-file writer: received audio and video as they arrive,
// chat, periodic window-layout and stream-presence records, and deflated still
// images of the shared whiteboard, web page or screen. Every record carries a
// stream time in 100-ns units that leaves out paused time.
//
// Threads: timers, state writes and chat on the UI thread (the notify
// window's); media data on the media threads; images are compressed on the
// recorder's own worker thread. m_lock serialises every write with start,
// stop and state changes; the busy event keeps at most one image in flight.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "actions/confrecorderinstance.h"
#include "base/wlock.h"
#include "base/wthread.h"
#include "conference/notifywnd.h"
#include "config/configrecords.h"
#include "medley/recorderinterfaces.h"
#include "platform/threadmsg.h"

class CPrivateConfRecorder : public GRAINLIB::WThread, public CConfRecorderInstance, public CNotifyWnd {
public:
    static constexpr UINT kWndStateTimer = 1000;
    static constexpr UINT kAudioStateTimer = 1001;
    static constexpr UINT kVideoStateTimer = 1002;
    static constexpr UINT kFileCheckTimer = 1003;
    static constexpr UINT kImageTimer = 1004;
    static constexpr UINT kImageMessage = 1124;
    static constexpr DWORD kPropertyBlockSize = 2048;
    static constexpr DWORD kImageHeadSize = 9;
    static constexpr DWORD kStateIntervalMs = 5000;

    struct ImageProfile {
        DWORD quality;
        DWORD unchangedIntervalMs;
        WORD bitsPerPixel;
    };

    CPrivateConfRecorder();
    ~CPrivateConfRecorder() override;

    // CConfRecorderInstance
    void OnWndStateChanged() override;
    void OnRecvMedia(DWORD userId, BYTE mediaType, BYTE mediaId, BOOL start) override;
    void OnChatMsg(DWORD srcUserId, DWORD dstUserId, DWORD color, const char16_t* text) override;
    int GetRecordState() override { return m_state; }
    void StopRecord() override;
    int StartRecord() override;
    void PauseRecord() override;
    void RestoreRecord() override;
    DWORD GetRecordSeconds() override { return static_cast<DWORD>(GetStreamTime() / 10000000u); }
    const char16_t* GetRecordFilePath() override { return m_recordFilePath.c_str(); }
    void Release() override;
    int Init(IConfDataContainer* container, CRecordStreamMgr* streams) override;
    // The data length.
    long OnMediaData(BYTE mediaType, BYTE mediaId, BYTE* data, DWORD length, DWORD userId, DWORD userData) override;

    // CNotifyWnd: WM_TIMER goes to OnTimer.
    int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    int SetRecordFileProperty();
    uint64_t GetStreamTime();
    void OnTimer(UINT id);
    // Writes the picture unless it equals the last one within the profile's
    // interval. 1 when written or skipped as unchanged.
    int WriteImageData(HBITMAP bitmap);
    // Hands a picture of the page shown now to the worker; 1 when one was handed over.
    int WriteConfData();
    void WriteWndState();
    void WriteVideoState();
    void WriteAudioState();
    int CheckLastImageBuffer(DWORD size);
    int CheckCurImageBuffer(DWORD size);

    static const ImageProfile& ProfileFor(DWORD quality);
    // The bytes of a top-down DIB of `bits` per pixel (8 grey, 16 RGB 5-6-5,
    // 24 BGR), rows padded to 32 bits.
    static std::vector<BYTE> ConvertImage(const WBITMAP& bitmap, WORD bits);
    static DWORD ImageSize(LONG width, LONG height, WORD bits);

    unsigned ThreadProcEx() override;
    // True while the worker holds an image (the busy event is signalled).
    bool IsWorkerBusy() const { return m_busy.IsSet(); }

protected:
    // Milliseconds of the system clock; tests replace it.
    virtual uint64_t NowMs();

private:
    void KillTimers();
    void EndWorker();
    void WriteMediaState(BYTE kind);
    void FillPropertyBlock(std::vector<BYTE>& block, LONG width, LONG height);

    platform::Event m_busy{true, true};
    IConfDataContainer* m_pContainer = nullptr;
    CRecordStreamMgr* m_pStreamMgr = nullptr;
    GRAINLIB::WLock m_lock;
    IRecordFileWriter* m_pWriter = nullptr;
    int m_state = 0;
    uint64_t m_startTime = 0;
    uint64_t m_pauseStart = 0;
    uint64_t m_pausedTotal = 0;
    RecordParam m_param;
    size_t m_profileIndex = 0;
    UINT m_timers[5] = {};
    uint64_t m_lastAudioState = 0;
    uint64_t m_lastVideoState = 0;
    uint64_t m_lastWndState = 0;
    uint64_t m_lastImageWrite = 0;
    bool m_imageWritten = false;
    std::vector<BYTE> m_lastImage;
    DWORD m_lastImageLength = 0;
    std::vector<BYTE> m_curImage;
    std::vector<BYTE> m_outImage;
    std::u16string m_recordFilePath;
};
