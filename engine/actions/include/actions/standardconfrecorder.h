// CStandardConfRecorder: records the screen (or a region) with sound into one
// MP4 file, or the sound alone into an MP3 file, through the outside screen
// recorder and audio mixer. The local user's own received audio is mixed into
// the audio device's blocks. A one-second check starts a new file when the
// current one grows past the configured size.
//
// Threads: the object, its timer and every operation but the two sinks belong
// to the UI thread. OnMediaData comes on the media threads (serialised by the
// recorder front's lock), OnAudioData on the audio device's thread.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "actions/confrecorderinstance.h"
#include "config/configrecords.h"
#include "medley/mediainterfaces.h"
#include "medley/recorderinterfaces.h"

class CStandardConfRecorder : public QObject, public IAudioDataSink, public CConfRecorderInstance {
    Q_OBJECT
public:
    static constexpr DWORD kMixBufferSize = 2048;
    static constexpr DWORD kPathChars = 780;  // with the terminator
    static constexpr int kCheckIntervalMs = 1000;

    CStandardConfRecorder();
    ~CStandardConfRecorder() override;

    // The clock that names new files (local time); null restores the system
    // clock. Process-wide, for tests.
    static void SetClock(std::function<QDateTime()> clock);

    // CConfRecorderInstance
    void OnWndStateChanged() override {}
    void OnRecvMedia(DWORD userId, BYTE mediaType, BYTE mediaId, BOOL start) override;
    void OnChatMsg(DWORD, DWORD, DWORD, const char16_t*) override {}
    int GetRecordState() override { return m_recordState; }
    void StopRecord() override;
    int StartRecord() override;
    void PauseRecord() override;
    void RestoreRecord() override;
    DWORD GetRecordSeconds() override;
    const char16_t* GetRecordFilePath() override { return m_recordFilePath.c_str(); }
    void Release() override;
    int Init(IConfDataContainer* container, CRecordStreamMgr* streams) override;
    long OnMediaData(BYTE mediaType, BYTE mediaId, BYTE* data, DWORD length, DWORD userId, DWORD userData) override;

    // IAudioDataSink: blocks of 16-bit PCM from the audio device.
    long OnAudioData(BYTE* data, DWORD length, uintptr_t userData) override;

    // True when the folder exists or could be made with its parents.
    static bool makesureDirExist(const QString& folder);
    // "<folder>/<y>-<m>-<d>-<h>-<min>-<s><ext>" without padding; when that
    // file exists already (a second recording in the same second),
    // "(1)", "(2)", ... goes before the extension. Empty when no free name is found.
    static QString MakeFileName(const QString& folder, const QDateTime& when, const QString& ext);
    // The local time that names new recordings.
    static QDateTime Now();
    // The 68-byte start block of the screen recorder for the configuration.
    // Video needs RecordType 2; audio needs a device format (null: no audio).
    static std::vector<BYTE> MakeStartBlock(const RecordParam& param, const WAVEFORMATEX* audio);

signals:
    void sigMediaData(BYTE bMediaType, BYTE bMediaID, BYTE* pbData, DWORD dwDataLen, DWORD dwUserID, DWORD dwUserData);
    void sigAudioData(BYTE* pbData, DWORD dwDataLen, uintptr_t dwUserData);

public slots:
    // Starts a new file when the current one is larger than MaxFileSize MiB.
    void slotCheckFile();

private:
    DWORD LocalUserId();
    void AddMixerInput(BYTE channel);

    IConfDataContainer* m_pContainer = nullptr;
    CRecordStreamMgr* m_pStreamMgr = nullptr;
    IScreenRecorder* m_pScreenRecorder = nullptr;
    int m_recordState = 0;
    DWORD m_inputs[256] = {};
    std::atomic<int> m_inputCount{0};
    IAudioGroup* m_pAudioGroup = nullptr;
    IAudioDevice* m_pAudioDevice = nullptr;  // the device this recorder is a sink of
    std::vector<BYTE> m_mixBuffer;
    DWORD m_bufferSize = kMixBufferSize;
    std::u16string m_recordFilePath;
    QTimer m_checkTimer;
};
