/*
 * Records to an mp4 or mp3 file through a screen recorder component and mixes the local user's
 * additional audio inputs into the sound of the audio device. StartRecord builds the recorder, the
 * audio group and the start block, then registers as a sink of the device. From then on
 * OnMediaData pushes input data into the group, and OnAudioData reads the mix and writes it to the
 * recorder. A timer moves the recording to a new file once the current one exceeds the size limit.
 * Init must come first, because StartRecord and StopRecord do nothing without a container.
 */
#include "actions/standardconfrecorder.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <mutex>

#include "actions/recordstreammgr.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "config/iconfconfig.h"
#include "nexel32/icomponentfactory.h"
#include "sdk/tracelog.h"

namespace {

// Guards g_clock, which all recorders share. Now holds the lock while the clock function runs, so
// that function must not call Now or SetClock itself.
std::mutex g_clockLock;
std::function<QDateTime()> g_clock;

// Stores the value with its lowest byte first, whatever the machine's own order: 0x12345678 at
// offset 8 puts 78 56 34 12 into bytes 8 to 11. The caller keeps offset + 3 inside the block.
void PutWord(std::vector<BYTE>& block, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) block[offset + i] = static_cast<BYTE>((value >> (8 * i)) & 0xFF);
}

uint32_t Clamp32(uint64_t value) { return static_cast<uint32_t>(std::min<uint64_t>(value, 0xFFFFFFFFu)); }

// Takes the pointer by reference and clears it, so a second call does nothing and StopRecord can
// run on a recording that was only partly built.
template <class T>
void ReleaseComponent(T*& component) {
    if (component) {
        component->Release();
        component = nullptr;
    }
}

}  // namespace

CStandardConfRecorder::CStandardConfRecorder() {
    m_checkTimer.setInterval(kCheckIntervalMs);
    connect(&m_checkTimer, &QTimer::timeout, this, &CStandardConfRecorder::slotCheckFile);
}

CStandardConfRecorder::~CStandardConfRecorder() {
    if (m_pContainer) StopRecord();
}

QDateTime CStandardConfRecorder::Now() {
    std::lock_guard<std::mutex> lock(g_clockLock);
    return g_clock ? g_clock() : QDateTime::currentDateTime();
}

// An empty function brings the system clock back.
void CStandardConfRecorder::SetClock(std::function<QDateTime()> clock) {
    std::lock_guard<std::mutex> lock(g_clockLock);
    g_clock = std::move(clock);
}

// Both pointers are only borrowed, so the two objects must live until Release or the destructor
// has run.
int CStandardConfRecorder::Init(IConfDataContainer* container, CRecordStreamMgr* streams) {
    if (!container || !streams) return 0;
    m_pContainer = container;
    m_pStreamMgr = streams;
    return 1;
}

void CStandardConfRecorder::Release() {
    StopRecord();
    m_pContainer = nullptr;
    m_pStreamMgr = nullptr;
}

bool CStandardConfRecorder::makesureDirExist(const QString& folder) {
    // An empty path is refused here because QDir would take it for the current directory, which
    // exists.
    if (folder.isEmpty()) return false;
    QDir dir(folder);
    return dir.exists() || dir.mkpath(QStringLiteral("."));
}

// The numbers are not padded, so 9:07:02 ends the name with 9-7-2. The first free name among the
// plain one and (1) to (999) wins; if all are taken the result is empty, which StartRecord treats
// as a failure.
QString CStandardConfRecorder::MakeFileName(const QString& folder, const QDateTime& when, const QString& ext) {
    const QDate d = when.date();
    const QTime t = when.time();
    const QString stem = QStringLiteral("%1/%2-%3-%4-%5-%6-%7")
                             .arg(folder)
                             .arg(d.year())
                             .arg(d.month())
                             .arg(d.day())
                             .arg(t.hour())
                             .arg(t.minute())
                             .arg(t.second());
    // A restart within the same second must not overwrite the file just closed.
    for (int n = 0; n < 1000; ++n) {
        const QString name = n == 0 ? stem + ext : QStringLiteral("%1(%2)%3").arg(stem).arg(n).arg(ext);
        if (!QFileInfo::exists(name)) return name;
    }
    return QString();
}

// Fills a block of fixed byte offsets in which everything not written stays 0. Offsets 4 to 40 are
// set only for RecordType 2, and 44 to 60 only when an audio format is passed.
std::vector<BYTE> CStandardConfRecorder::MakeStartBlock(const RecordParam& param, const WAVEFORMATEX* audio) {
    std::vector<BYTE> block(SCREEN_RECORDER_START_BLOCK_SIZE, 0);
    PutWord(block, 0, SCREEN_RECORDER_START_BLOCK_SIZE);
    if (param.RecordType == 2) {
        PutWord(block, 4, 1);
        PutWord(block, 8, param.RecordProfile);
        PutWord(block, 12, param.ClipUponWnd);
        PutWord(block, 36, param.RecordQuality);
        uint64_t bitRate = static_cast<uint64_t>(param.RecordQuality) * 115200u;
        if (param.RecordRect == 1) {
            // Only a QGuiApplication has screens. Under a plain QCoreApplication the width and
            // height stay 0 and the bit rate is not scaled.
            QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                  ? QGuiApplication::primaryScreen()
                                  : nullptr;
            if (screen) {
                const qreal ratio = screen->devicePixelRatio();
                const QRect g = screen->geometry();
                PutWord(block, 28, static_cast<uint32_t>(g.width() * ratio));
                PutWord(block, 32, static_cast<uint32_t>(g.height() * ratio));
                // Width and height each grow by the ratio, so the pixel count grows by its square:
                // quality 5 gives 576000, and at ratio 2 that becomes 2304000.
                bitRate = static_cast<uint64_t>(static_cast<double>(bitRate) * ratio * ratio);
            }
        } else if (param.RecordRect == 3) {
            // A configured rectangle is passed on as it stands; neither its size nor the bit rate
            // is multiplied by the pixel ratio.
            PutWord(block, 20, param.RecordLeft);
            PutWord(block, 24, param.RecordTop);
            PutWord(block, 28, param.RecordWidth);
            PutWord(block, 32, param.RecordHeight);
        }
        PutWord(block, 40, Clamp32(bitRate));
    }
    if (audio) {
        PutWord(block, 44, 1);
        PutWord(block, 48, audio->nSamplesPerSec);
        PutWord(block, 52, audio->nChannels);
        PutWord(block, 56, audio->wBitsPerSample);
        PutWord(block, 60, 32000);
    }
    PutWord(block, 64, 1);
    return block;
}

DWORD CStandardConfRecorder::LocalUserId() {
    IUserManager* users = m_pContainer ? m_pContainer->GetUserManager() : nullptr;
    return users ? users->GetLocalUserID() : 0;
}

// A slot of 0 means that the channel has no input, and m_inputCount equals the number of filled
// slots. A channel reported twice keeps its first input, and a failed AddInput changes neither
// slot nor count.
void CStandardConfRecorder::AddMixerInput(BYTE channel) {
    if (!m_pAudioGroup || m_inputs[channel] != 0) return;
    const DWORD input = m_pAudioGroup->AddInput(1, 0);
    if (input == 0) return;
    m_inputs[channel] = input;
    ++m_inputCount;
}

// Returns 1 only once the recorder is running. A recording already in progress is stopped first,
// and from the lambda below onwards every failure goes through StopRecord, which releases whatever
// has been created so far.
int CStandardConfRecorder::StartRecord() {
    if (!m_pContainer) return 0;
    if (m_pScreenRecorder) StopRecord();

    IComponentFactory* factory = m_pContainer->GetComponentFactory();
    if (!factory ||
        FAILED(factory->CreateComponent(CLSID_ScreenRecorder, IID_IScreenRecorder, nullptr,
                                        reinterpret_cast<void**>(&m_pScreenRecorder))) ||
        !m_pScreenRecorder) {
        m_pScreenRecorder = nullptr;
        FRAMEWORKSDK::TraceLog("Create Screen Recorder Failed.\n");
        return 0;
    }

    auto fail = [this] {
        StopRecord();
        return 0;
    };

    RecordParam param;
    IConfConfig* config = m_pContainer->GetConfig();
    if (!config || !config->ReadRecordParam(param)) return fail();
    const QString folder = QString::fromStdU16String(param.RecordPath);
    if (!makesureDirExist(folder)) return fail();

    const QString path =
        MakeFileName(folder, Now(), param.RecordType == 3 ? QStringLiteral(".mp3") : QStringLiteral(".mp4"));
    // The length is counted in UTF-16 units, and a path of exactly kPathChars units is refused as
    // well.
    if (path.isEmpty() || static_cast<DWORD>(path.size()) >= kPathChars) return fail();
    m_recordFilePath = path.toStdU16String();

    WAVEFORMATEX format{};
    IAudioDevice* device = m_pContainer->GetAudioDevice();
    // A device that cannot name its format counts as no device: RecordType 2 then records without
    // sound, and the other types fail at the check further down.
    if (device && FAILED(device->GetWaveFormat(&format))) device = nullptr;
    if (device) {
        const HRESULT hr = factory->CreateComponent(CLSID_AudioGroup, IID_IAudioGroup, nullptr,
                                                    reinterpret_cast<void**>(&m_pAudioGroup));
        if (FAILED(hr) || !m_pAudioGroup) {
            m_pAudioGroup = nullptr;
            FRAMEWORKSDK::TraceLog("Create Audio Group Component Failed,hr = 0x%08x.\n", static_cast<unsigned>(hr));
            return fail();
        }
        m_pAudioGroup->SetWaveFormat(&format);
    }
    if (param.RecordType != 2 && !device) {
        FRAMEWORKSDK::TraceLog("Start Screen Recorder failed,no audio and video.\n");
        return fail();
    }

    const std::vector<BYTE> block = MakeStartBlock(param, device ? &format : nullptr);
    const HRESULT hr = m_pScreenRecorder->StartRecord(block.data(), m_recordFilePath.c_str());
    if (FAILED(hr)) {
        FRAMEWORKSDK::TraceLog("Start Screen Recorder failed,StartRecord failed,hr = 0x%08x.\n",
                               static_cast<unsigned>(hr));
        return fail();
    }

    m_recordState = 2;
    if (device) {
        // Must be sized before the sink is registered, since OnAudioData mixes only when this
        // buffer can hold the incoming block.
        m_mixBuffer.assign(m_bufferSize, 0);
        const DWORD local = LocalUserId();
        // Streams that began before the recording are picked up from the list, because OnRecvMedia
        // ignores them while there is no recorder. The lock keeps the list still during the walk.
        m_pStreamMgr->Lock();
        for (const MEDIASTREAM& s : m_pStreamMgr->GetMediaStreamList())
            if (s.bMediaType == 1 && s.dwUserID == local) AddMixerInput(s.bMediaID);
        m_pStreamMgr->UnLock();
        if (SUCCEEDED(device->AddAudioDataSink(this, reinterpret_cast<uintptr_t>(this)))) {
            // Set only when the sink was accepted, so a non-null m_pAudioDevice means that
            // StopRecord has a sink to remove and a reference to release.
            m_pAudioDevice = device;
            m_pAudioDevice->AddRef();
        }
    }
    m_checkTimer.start(kCheckIntervalMs);
    return 1;
}

// Works on a running, partly built or idle recorder. The sink goes first, because OnAudioData uses
// the audio group and the recorder released after it.
void CStandardConfRecorder::StopRecord() {
    if (!m_pContainer) return;
    m_checkTimer.stop();
    if (m_pAudioDevice) {
        m_pAudioDevice->RemoveAudioDataSink(this);
        ReleaseComponent(m_pAudioDevice);
    }
    ReleaseComponent(m_pAudioGroup);
    m_inputCount = 0;
    // The input ids belonged to the group just released, so they are simply forgotten without
    // calling RemoveInput.
    std::fill(std::begin(m_inputs), std::end(m_inputs), 0);
    if (m_pScreenRecorder) {
        m_pScreenRecorder->StopRecord();
        ReleaseComponent(m_pScreenRecorder);
    }
    m_mixBuffer.clear();
    m_mixBuffer.shrink_to_fit();
    m_recordState = 0;
}

// m_recordState is 0 when stopped, 1 when paused and 2 when recording. Pausing acts only on 2 and
// resuming only on 1, so repeated calls have no effect.
void CStandardConfRecorder::PauseRecord() {
    if (m_recordState != 2) return;
    m_recordState = 1;
    if (m_pScreenRecorder) m_pScreenRecorder->PauseRecord(1);
}

void CStandardConfRecorder::RestoreRecord() {
    if (m_recordState != 1) return;
    m_recordState = 2;
    if (m_pScreenRecorder) m_pScreenRecorder->PauseRecord(0);
}

DWORD CStandardConfRecorder::GetRecordSeconds() {
    return m_pScreenRecorder ? m_pScreenRecorder->GetRecordSeconds() : 0;
}

// Only media type 1 of the local user is mixed in. A stop for a channel without an input is
// ignored, which keeps m_inputCount from dropping below zero.
void CStandardConfRecorder::OnRecvMedia(DWORD userId, BYTE mediaType, BYTE mediaId, BOOL start) {
    if (mediaType != 1 || !m_pScreenRecorder || !m_pContainer || !m_pAudioGroup || !m_pAudioDevice) return;
    if (userId != LocalUserId()) return;
    if (start) {
        AddMixerInput(mediaId);
    } else if (m_inputs[mediaId] != 0) {
        m_pAudioGroup->RemoveInput(m_inputs[mediaId]);
        m_inputs[mediaId] = 0;
        --m_inputCount;
    }
}

long CStandardConfRecorder::OnMediaData(BYTE mediaType, BYTE mediaId, BYTE* data, DWORD length, DWORD userId, DWORD) {
    if (mediaType != 1 || !m_pScreenRecorder || !m_pContainer || !m_pAudioGroup || m_inputs[mediaId] == 0) return 0;
    if (userId != LocalUserId()) return 0;
    m_pAudioGroup->PushInputData(m_inputs[mediaId], data, length);
    return 0;
}

long CStandardConfRecorder::OnAudioData(BYTE* data, DWORD length, uintptr_t) {
    if (!m_pScreenRecorder || !data) return 0;
    // A block that does not fit the mix buffer, or that arrives while no input exists, is written
    // unmixed rather than dropped.
    if (m_inputCount > 0 && m_pAudioGroup && length <= m_bufferSize && m_mixBuffer.size() >= length) {
        m_pAudioGroup->ReadMix(m_mixBuffer.data(), length);
        // The count is in two-byte samples: a block of 1920 bytes gives 960.
        m_pAudioGroup->AddSamples(m_mixBuffer.data(), data, length / 2);
        m_pScreenRecorder->WriteAudio(m_mixBuffer.data(), length);
    } else {
        m_pScreenRecorder->WriteAudio(data, length);
    }
    return 0;
}

void CStandardConfRecorder::slotCheckFile() {
    if (!m_pContainer) return;
    RecordParam param;
    IConfConfig* config = m_pContainer->GetConfig();
    // The settings are read again at each tick, so a changed size limit takes effect during a
    // running recording.
    if (!config || !config->ReadRecordParam(param)) return;
    const QFileInfo file(QString::fromStdU16String(m_recordFilePath));
    if (!file.exists()) return;
    // 64-bit on both sides: a limit of 4096 MiB or more, or a file past 4 GiB,
    // must not wrap around.
    const uint64_t limit = static_cast<uint64_t>(param.MaxFileSize) * 1048576u;
    // A MaxFileSize of 100 allows 104857600 bytes; a file of exactly that size is still continued,
    // and one byte more starts a new file.
    if (static_cast<uint64_t>(file.size()) <= limit) return;
    // StartRecord picks a name not yet in use, so the closed file stays. After three failures the
    // recording remains stopped, and so does this timer, which StopRecord switched off.
    for (int attempt = 0; attempt < 3; ++attempt) {
        StopRecord();
        if (StartRecord()) return;
        FRAMEWORKSDK::TraceLog("<CStandardConfRecorder::slotCheckFile> 创建文件失败! 将从新建立文件. \n");
    }
}
