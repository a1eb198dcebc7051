/*
 * Records a running meeting into .asf files: audio, video, chat, window and stream states, and
 * pictures of the shown page. StartRecord creates the writer, describes the file and begins
 * writing; media and chat callbacks and timers then feed it until StopRecord. Pictures are
 * captured in the timer handler and posted to a worker thread, which converts, compresses and
 * writes them. m_state is 0 stopped, 1 paused or 2 recording, and changes to it and to the writer
 * pointer are made under m_lock. Init must come first, since StartRecord does nothing without a
 * container.
 */
#include "actions/privateconfrecorder.h"

#include <zlib.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>

#include "actions/recordstreammgr.h"
#include "actions/standardconfrecorder.h"
#include "conference/iconfdatacontainer.h"
#include "conference/imainview.h"
#include "config/iconfconfig.h"
#include "medley/mediainterfaces.h"
#include "nexel32/icomponentfactory.h"
#include "sdk/tracelog.h"
#include "sketchpad/iwsketchpad.h"

namespace {

// Each row holds a quality level, the milliseconds after which an unchanged picture is written
// again, and the bits per pixel. Quality 3 repeats a still picture after 5 seconds, in 24 bits.
constexpr CPrivateConfRecorder::ImageProfile kProfiles[] = {
    {1, 15000, 8},
    {2, 10000, 16},
    {3, 5000, 24},
};
constexpr DWORD kMaxPathChars = 260;

// Stores the lowest `bytes` bytes of value, least significant first, whatever the machine's byte
// order. A height of -1080 becomes 0xFFFFFBC8 and is stored as C8 FB FF FF.
void Put(BYTE* p, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<BYTE>((value >> (8 * i)) & 0xFF);
}

template <class T>
void ReleaseComponent(T*& component) {
    if (component) {
        component->Release();
        component = nullptr;
    }
}

}  // namespace

CPrivateConfRecorder::CPrivateConfRecorder() = default;

CPrivateConfRecorder::~CPrivateConfRecorder() {
    if (m_pContainer) Release();
    EndWorker();
}

uint64_t CPrivateConfRecorder::NowMs() {
    // The system clock as 100-ns ticks / 10 000.
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

// An unknown quality falls back to the first profile. The result must refer into kProfiles,
// because SetRecordFileProperty turns it into an index by subtracting addresses.
const CPrivateConfRecorder::ImageProfile& CPrivateConfRecorder::ProfileFor(DWORD quality) {
    for (const ImageProfile& p : kProfiles)
        if (p.quality == quality) return p;
    return kProfiles[0];
}

// Rows are padded to a multiple of 4 bytes, as in a Windows bitmap: 1366 pixels at 24 bits are
// 32784 bits, rounded up to 32800, so a row takes 4100 bytes instead of 4098. The result is 0 for
// an empty picture or one above 0x7FFFFFFF bytes.
DWORD CPrivateConfRecorder::ImageSize(LONG width, LONG height, WORD bits) {
    if (width <= 0 || height <= 0) return 0;
    const uint64_t stride = ((static_cast<uint64_t>(bits) * static_cast<uint64_t>(width) + 31) & ~31ull) / 8;
    const uint64_t size = stride * static_cast<uint64_t>(height);
    return size > 0x7FFFFFFF ? 0 : static_cast<DWORD>(size);
}

// Turns 32-bit pixels into rows of the given depth, top row first. The padding stays zero, so
// equal pictures also compare equal byte for byte. The result is empty when the size is unusable
// or there are fewer pixels than width times height.
std::vector<BYTE> CPrivateConfRecorder::ConvertImage(const WBITMAP& bitmap, WORD bits) {
    const DWORD size = ImageSize(bitmap.width, bitmap.height, bits);
    if (size == 0 || bitmap.pixels.size() < static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height))
        return {};
    std::vector<BYTE> out(size, 0);
    const size_t stride = size / static_cast<size_t>(bitmap.height);
    for (LONG y = 0; y < bitmap.height; ++y) {
        BYTE* row = out.data() + stride * static_cast<size_t>(y);
        const uint32_t* src = bitmap.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(bitmap.width);
        for (LONG x = 0; x < bitmap.width; ++x) {
            const uint32_t c = src[x];
            const unsigned r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            if (bits == 8) {
                // The weights add up to 256, so white stays at 255 after the shift.
                row[x] = static_cast<BYTE>((r * 77 + g * 150 + b * 29) >> 8);
            } else if (bits == 16) {
                // Five bits of red, six of green and five of blue, matching the masks in the
                // property block; pure red gives 0xF800.
                Put(row + 2 * x, ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3), 2);
            } else {
                row[3 * x] = static_cast<BYTE>(b);
                row[3 * x + 1] = static_cast<BYTE>(g);
                row[3 * x + 2] = static_cast<BYTE>(r);
            }
        }
    }
    return out;
}

int CPrivateConfRecorder::Init(IConfDataContainer* container, CRecordStreamMgr* streams) {
    if (!container || !streams) return 0;
    m_pContainer = container;
    m_pStreamMgr = streams;
    return CreateNotifyWnd(nullptr, u"VideoDeviceNotifyWnd");
}

void CPrivateConfRecorder::Release() {
    // StopRecord returns at once without a container, so it has to run before the pointers are
    // cleared.
    StopRecord();
    DestroyNotifyWnd();
    m_pContainer = nullptr;
    m_pStreamMgr = nullptr;
}

int CPrivateConfRecorder::OnMessage(UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_TIMER) return 0;
    OnTimer(static_cast<UINT>(wParam));
    return 1;
}

// Time since the start without pauses, in units of 100 ns. With a start at 10000 ms, 2000 ms of
// finished pauses and the clock at 15000 ms, it gives 3000 ms, or 30,000,000 units. The system
// clock can be set back, so both differences stop at 0 instead of wrapping around.
uint64_t CPrivateConfRecorder::GetStreamTime() {
    if (m_startTime == 0) return 0;
    const uint64_t now = NowMs();
    // While paused the time stands at the moment the pause began.
    const uint64_t end = m_state == 1 ? m_pauseStart : now;
    const uint64_t elapsed = end > m_startTime ? end - m_startTime : 0;
    return (elapsed > m_pausedTotal ? elapsed - m_pausedTotal : 0) * 10000u;
}

// Lays out room data and flags, a 40-byte bitmap header at 284 and the colour area from 324. The
// first field is the sum of 324 and the colour area: 336 at 16 bits, 1348 otherwise. m_param and
// m_profileIndex must be set before the call.
void CPrivateConfRecorder::FillPropertyBlock(std::vector<BYTE>& block, LONG width, LONG height) {
    const ImageProfile& profile = kProfiles[m_profileIndex];
    const DWORD colourTable = profile.bitsPerPixel == 16 ? 12 : 1024;
    block.assign(kPropertyBlockSize, 0);
    BYTE* p = block.data();
    Put(p, 324 + colourTable, 4);
    RoomInfo* room = m_pContainer->GetCurrentRoomInfo();
    if (room) {
        Put(p + 8, room->RoomID, 4);
        // The name may fill bytes 12 to 265; cutting it at 127 characters leaves two zero bytes
        // before the flags at 268.
        const size_t n = std::min<size_t>(room->Name.size(), 127);
        for (size_t i = 0; i < n; ++i) Put(p + 12 + 2 * i, room->Name[i], 2);
    }
    p[268] = static_cast<BYTE>(m_param.RecordAudio);
    p[269] = static_cast<BYTE>(m_param.RecordVideo);
    p[270] = static_cast<BYTE>(m_param.RecordChat);
    p[271] = static_cast<BYTE>(m_param.RecordWB || m_param.RecordWE || m_param.RecordVNC);
    Put(p + 280, colourTable, 4);
    BYTE* header = p + 284;
    Put(header, 40, 4);
    Put(header + 4, static_cast<uint32_t>(width), 4);
    // A negative height marks the rows as running from top to bottom, the order in which
    // ConvertImage writes them.
    Put(header + 8, static_cast<uint32_t>(-height), 4);
    Put(header + 12, 1, 2);
    Put(header + 14, profile.bitsPerPixel, 2);
    Put(header + 16, profile.bitsPerPixel == 16 ? 3 : 0, 4);
    Put(header + 20, ImageSize(width, height, profile.bitsPerPixel), 4);
    if (profile.bitsPerPixel == 16) {
        Put(p + 324, 0xF800, 4);
        Put(p + 328, 0x07E0, 4);
        Put(p + 332, 0x001F, 4);
    }
}

// Reads the settings afresh for each recording. The m_param and m_profileIndex set here also steer
// the later writes, so this runs before the timers and the worker start.
int CPrivateConfRecorder::SetRecordFileProperty() {
    IConfConfig* config = m_pContainer->GetConfig();
    if (!config) return 0;
    config->ReadRecordParam(m_param);
    OldClientConfig client;
    config->ReadClientConfig(client);
    // A feature the client does not offer is never recorded.
    if (!client.EnableAudio) m_param.RecordAudio = 0;
    if (!client.EnableVideo) m_param.RecordVideo = 0;
    if (!client.EnableChat) m_param.RecordChat = 0;
    if (!client.EnableWB) m_param.RecordWB = 0;
    if (!client.EnableWEB) m_param.RecordWE = 0;
    if (!client.EnableVNC) m_param.RecordVNC = 0;
    m_profileIndex = static_cast<size_t>(&ProfileFor(m_param.RecordQuality) - kProfiles);

    // The captured image is the screen's size in device pixels.
    LONG width = 0, height = 0;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            width = static_cast<LONG>(screen->geometry().width() * screen->devicePixelRatio());
            height = static_cast<LONG>(screen->geometry().height() * screen->devicePixelRatio());
        }
    std::vector<BYTE> block;
    FillPropertyBlock(block, width, height);
    const HRESULT hr = m_pWriter->SetFileProperty(block.data(), kPropertyBlockSize);
    if (FAILED(hr)) {
        FRAMEWORKSDK::TraceLog("Set Record File Property Failed, hr = %d.\n", static_cast<int>(hr));
        return 0;
    }
    m_pWriter->SetAttribute(8, u"2008");
    m_pWriter->SetAttribute(1, u"");
    m_pWriter->SetAttribute(4, u"");
    return 1;
}

// Starts a new file, ending a recording that is still open. 1 means that the file is being
// written; each failure after the writer was created goes through StopRecord, so no half-started
// recording remains.
int CPrivateConfRecorder::StartRecord() {
    if (!m_pContainer) return 0;
    if (m_pWriter) StopRecord();
    IComponentFactory* factory = m_pContainer->GetComponentFactory();
    IRecordFileWriter* writer = nullptr;
    if (!factory ||
        FAILED(factory->CreateComponent(CLSID_RecordFileWriter, IID_IRecordFileWriter, nullptr,
                                        reinterpret_cast<void**>(&writer))) ||
        !writer) {
        FRAMEWORKSDK::TraceLog("Create Record File Writer Component Failed.\n");
        return 0;
    }
    {
        GRAINLIB::WAutoLock lock(&m_lock);
        m_pWriter = writer;
    }
    auto fail = [this] {
        StopRecord();
        return 0;
    };
    if (!SetRecordFileProperty()) return fail();

    const QString folder = QString::fromStdU16String(m_param.RecordPath);
    if (!CStandardConfRecorder::makesureDirExist(folder)) return fail();
    const QString path =
        CStandardConfRecorder::MakeFileName(folder, CStandardConfRecorder::Now(), QStringLiteral(".asf"));
    if (path.isEmpty() || static_cast<DWORD>(path.size()) >= kMaxPathChars) return fail();
    const std::u16string wide = path.toStdU16String();
    HRESULT hr = m_pWriter->SetOutputFileName(wide.c_str());
    if (FAILED(hr)) {
        FRAMEWORKSDK::TraceLog("Set Record Output File Name Failed,Filename = %s,hr = %d.\n", path.toUtf8().constData(),
                               static_cast<int>(hr));
        return fail();
    }
    hr = m_pWriter->BeginWriting();
    if (FAILED(hr)) {
        FRAMEWORKSDK::TraceLog("Begin Writing Record File Failed,hr = %d.\n", static_cast<int>(hr));
        return fail();
    }
    {
        GRAINLIB::WAutoLock lock(&m_lock);
        m_startTime = NowMs();
        m_pausedTotal = 0;
        // State 2 is set only after BeginWriting has succeeded. Until then the callbacks may find
        // a writer but write nothing, since they require state 2.
        m_state = 2;
        m_recordFilePath = wide;
    }

    m_timers[0] = SetTimer(kWndStateTimer, 2500);
    WriteWndState();
    if (m_param.RecordAudio) {
        m_timers[1] = SetTimer(kAudioStateTimer, 2500);
        WriteAudioState();
    }
    if (m_param.RecordVideo) {
        m_timers[2] = SetTimer(kVideoStateTimer, 2500);
        WriteVideoState();
    }
    if (!IsTimerRunning(kFileCheckTimer)) m_timers[3] = SetTimer(kFileCheckTimer, 5000);
    if (m_param.RecordWB || m_param.RecordWE || m_param.RecordVNC) {
        m_timers[4] = SetTimer(kImageTimer, 500);
        m_busy.Reset();
        if (!StartThread(true)) return fail();
    }
    return 1;
}

void CPrivateConfRecorder::KillTimers() {
    for (UINT id = kWndStateTimer; id <= kImageTimer; ++id) KillTimer(id);
    std::fill(std::begin(m_timers), std::end(m_timers), 0);
}

void CPrivateConfRecorder::EndWorker() {
    if (IsRunning()) StopThread();
}

// Ends the recording, and also cleans up after a failed start. The timers go first so that no new
// picture is captured, then the worker, then the writer.
void CPrivateConfRecorder::StopRecord() {
    if (!m_pContainer) return;
    KillTimers();
    // The worker takes m_lock to write a picture, so it is ended before the lock is taken here;
    // waiting for it under the lock could block both. It also uses the image buffers without the
    // lock, so they are cleared only afterwards.
    EndWorker();
    m_busy.Set();
    {
        GRAINLIB::WAutoLock lock(&m_lock);
        if (m_pWriter) {
            m_pWriter->EndWriting();
            ReleaseComponent(m_pWriter);
        }
        m_lastImage.clear();
        m_curImage.clear();
        m_outImage.clear();
        m_lastImageLength = 0;
        // Makes the next recording write its first picture even if it equals the last one of this
        // file.
        m_imageWritten = false;
        m_state = 0;
        m_pausedTotal = 0;
    }
}

void CPrivateConfRecorder::PauseRecord() {
    GRAINLIB::WAutoLock lock(&m_lock);
    // A second call must not move m_pauseStart, or part of the pause would count as recorded time.
    if (m_state != 2) return;
    m_state = 1;
    m_pauseStart = NowMs();
}

void CPrivateConfRecorder::RestoreRecord() {
    GRAINLIB::WAutoLock lock(&m_lock);
    if (m_state != 1) return;
    const uint64_t now = NowMs();
    // A pause from 20000 to 23000 ms adds 3000 ms; if the clock was set back meanwhile, nothing is
    // added.
    if (now > m_pauseStart) m_pausedTotal += now - m_pauseStart;
    m_state = 2;
}

void CPrivateConfRecorder::OnRecvMedia(DWORD, BYTE mediaType, BYTE, BOOL) {
    if (!m_pWriter) return;
    if (mediaType == 1 && m_param.RecordAudio) WriteAudioState();
    if (mediaType == 2 && m_param.RecordVideo) WriteVideoState();
}

void CPrivateConfRecorder::OnWndStateChanged() {
    if (m_pWriter) WriteWndState();
}

void CPrivateConfRecorder::OnChatMsg(DWORD srcUserId, DWORD dstUserId, DWORD color, const char16_t* text) {
    GRAINLIB::WAutoLock lock(&m_lock);
    if (!m_pWriter || !m_param.RecordChat || m_state != 2) return;
    m_pWriter->WriteChat(GetStreamTime(), srcUserId, dstUserId, color, text ? text : u"");
}

// The full length is returned whether or not the data was written, so the caller cannot tell a
// paused recording from a running one.
long CPrivateConfRecorder::OnMediaData(BYTE mediaType, BYTE mediaId, BYTE* data, DWORD length, DWORD userId, DWORD) {
    GRAINLIB::WAutoLock lock(&m_lock);
    if (m_pWriter && m_state == 2 && data) {
        if (mediaType == 2 && m_param.RecordVideo)
            m_pWriter->WriteVideo(GetStreamTime(), userId, mediaId, data, length);
        else if (mediaType == 1 && m_param.RecordAudio)
            m_pWriter->WriteAudio(GetStreamTime(), userId, mediaId, data, length);
    }
    return static_cast<long>(length);
}

void CPrivateConfRecorder::WriteWndState() {
    GRAINLIB::WAutoLock lock(&m_lock);
    if (!m_pWriter || m_state != 2) return;
    RoomWndState wnd;
    if (IMainView* view = m_pContainer->GetMainView()) view->GetWndState(wnd);
    // Byte 0 stays 0 and tells this record from the stream lists, which start with 1 for audio or
    // 2 for video.
    BYTE record[10] = {};
    record[1] = wnd.Mode;
    record[2] = wnd.DataActive;
    record[3] = wnd.VideoRelayID;
    record[4] = 0;  // no tile positions
    Put(record + 5, wnd.FullVideoID, 4);
    record[9] = wnd.FullVideoMediaID;
    m_pWriter->WriteState(GetStreamTime(), record, sizeof record);
    m_lastWndState = NowMs();
}

// Writes one record: the kind, a count, then 5 bytes per stream, a little-endian user id and the
// media id. Two streams give 12 bytes, the largest list of 255 gives 1277. With no matching stream
// the record is still written, with count 0.
void CPrivateConfRecorder::WriteMediaState(BYTE kind) {
    GRAINLIB::WAutoLock lock(&m_lock);
    if (!m_pWriter || m_state != 2 || !m_pStreamMgr) return;
    if ((kind == 1 && !m_param.RecordAudio) || (kind == 2 && !m_param.RecordVideo)) return;
    std::vector<BYTE> record(2, 0);
    record[0] = kind;
    // The stream list is locked while m_lock is held; code that needs both locks has to take them
    // in this order to avoid a deadlock.
    m_pStreamMgr->Lock();
    for (const MEDIASTREAM& s : m_pStreamMgr->GetMediaStreamList()) {
        if (s.bMediaType != kind) continue;
        if (record[1] == 255) break;  // the count is one byte
        BYTE item[5];
        Put(item, s.dwUserID, 4);
        item[4] = s.bMediaID;
        record.insert(record.end(), item, item + 5);
        ++record[1];
    }
    m_pStreamMgr->UnLock();
    m_pWriter->WriteState(GetStreamTime(), record.data(), static_cast<DWORD>(record.size()));
    (kind == 1 ? m_lastAudioState : m_lastVideoState) = NowMs();
}

void CPrivateConfRecorder::WriteAudioState() { WriteMediaState(1); }
void CPrivateConfRecorder::WriteVideoState() { WriteMediaState(2); }

void CPrivateConfRecorder::OnTimer(UINT id) {
    switch (id) {
        case kAudioStateTimer:
        case kVideoStateTimer:
        case kWndStateTimer: {
            // The write methods below take m_lock again on the same thread, so it has to be
            // re-entrant.
            GRAINLIB::WAutoLock lock(&m_lock);
            if (!m_pWriter) return;
            const uint64_t now = NowMs();
            uint64_t& last = id == kAudioStateTimer   ? m_lastAudioState
                             : id == kVideoStateTimer ? m_lastVideoState
                                                      : m_lastWndState;
            // State records are also written on events, so a tick is skipped when the last record
            // is less than kStateIntervalMs old.
            if (now - last < kStateIntervalMs) return;
            if (id == kAudioStateTimer)
                WriteAudioState();
            else if (id == kVideoStateTimer)
                WriteVideoState();
            else
                WriteWndState();
            return;
        }
        case kFileCheckTimer: {
            const QFileInfo file(QString::fromStdU16String(m_recordFilePath));
            if (m_recordFilePath.empty() || !file.exists()) return;
            // The limit is in megabytes: 100 gives 104,857,600 bytes, and a file of exactly that
            // size stays open. Beyond it a new file is started, whose stream time begins near 0
            // again. After three failed attempts the recording stays stopped.
            const uint64_t limit = static_cast<uint64_t>(m_param.MaxFileSize) * 1048576u;
            if (static_cast<uint64_t>(file.size()) <= limit) return;
            for (int attempt = 0; attempt < 3; ++attempt) {
                StopRecord();
                if (StartRecord()) return;
                FRAMEWORKSDK::TraceLog("<CPrivateConfRecorder::OnTimer> 创建文件失败! 将从新建立文件. \n");
            }
            return;
        }
        case kImageTimer:
            // A tick is dropped while the worker is busy, so slow compression lowers the picture
            // rate instead of filling the queue.
            if (!m_busy.IsSet()) WriteConfData();
            return;
        default:
            return;
    }
}

// Captures the shown page in the timer handler and hands the picture to the worker. 0 means that
// nothing was queued: no worker, no component that can be captured, no picture or a failed post.
int CPrivateConfRecorder::WriteConfData() {
    if (!m_pContainer || !IsRunning()) return 0;
    IMainView* view = m_pContainer->GetMainView();
    if (!view) return 0;
    IUnknown* component = nullptr;
    switch (view->GetCurrentPage()) {
        case 10:
            component = m_pContainer->GetWhiteBoard();
            break;
        case 3:
            component = m_pContainer->GetExplorer();
            break;
        case 1:
            component = m_pContainer->GetVncView();
            if (IUnknown* host = m_pContainer->GetVncHost()) component = host;
            break;
        default:
            break;
    }
    if (!component) return 0;
    IImageCapture* capture = nullptr;
    if (FAILED(component->QueryInterface(IID_IImageCapture, reinterpret_cast<void**>(&capture))) || !capture) return 0;
    std::unique_ptr<WBITMAP> bitmap(capture->CaptureImage());
    capture->Release();
    if (!bitmap) return 0;
    // Busy from the hand-over on, so that the next tick does not queue a second one.
    m_busy.Set();
    if (!PostThreadMsg(kImageMessage, reinterpret_cast<WPARAM>(bitmap.get()), 0)) {
        m_busy.Reset();
        return 0;
    }
    bitmap.release();  // the worker owns it now
    return 1;
}

// Runs until GetMessage returns false. A picture message passes ownership to this thread, and the
// unique_ptr frees the picture even when writing it fails.
unsigned CPrivateConfRecorder::ThreadProcEx() {
    MSG msg{};
    while (platform::GetMessage(&msg)) {
        if (msg.message != kImageMessage) continue;
        std::unique_ptr<WBITMAP> bitmap(reinterpret_cast<WBITMAP*>(msg.wParam));
        m_busy.Set();
        if (bitmap) WriteImageData(bitmap.get());
        m_busy.Reset();
    }
    // Pictures still queued at the end are dropped.
    while (platform::PeekMessage(&msg, true))
        if (msg.message == kImageMessage) std::unique_ptr<WBITMAP>(reinterpret_cast<WBITMAP*>(msg.wParam));
    return 0;
}

// The buffer is never shrunk here, so it can be larger than the picture in it; m_lastImageLength
// holds the valid length.
int CPrivateConfRecorder::CheckLastImageBuffer(DWORD size) {
    if (m_lastImage.size() >= size) return 1;
    try {
        m_lastImage.resize(size, 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    FRAMEWORKSDK::TraceLog("Allocator Recorder Last Image Out Buffer size = %d.\n", static_cast<int>(size));
    return 1;
}

int CPrivateConfRecorder::CheckCurImageBuffer(DWORD size) {
    if (m_curImage.size() >= size) return 1;
    try {
        m_curImage.resize(size, 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    FRAMEWORKSDK::TraceLog("Allocator Recorder Current Image Out Buffer size = %d.\n", static_cast<int>(size));
    return 1;
}

int CPrivateConfRecorder::WriteImageData(HBITMAP bitmap) {
    if (!bitmap) return 0;
    const ImageProfile& profile = kProfiles[m_profileIndex];
    // The 9-byte heads carry the size in 16 bits.
    if (bitmap->width <= 0 || bitmap->height <= 0 || bitmap->width > 0xFFFF || bitmap->height > 0xFFFF) return 0;
    const DWORD size = ImageSize(bitmap->width, bitmap->height, profile.bitsPerPixel);
    const std::vector<BYTE> bytes = ConvertImage(*bitmap, profile.bitsPerPixel);
    if (size == 0 || bytes.size() != size || !CheckCurImageBuffer(size)) {
        FRAMEWORKSDK::TraceLog("Alloca Cap Image Buffer Failed,size = %d.\n", static_cast<int>(size));
        return 0;
    }
    std::copy(bytes.begin(), bytes.end(), m_curImage.begin());

    const uint64_t now = NowMs();
    // An unchanged picture is skipped until the profile's interval has passed, 15 seconds at
    // quality 1. The lengths are compared first, which keeps the byte comparison inside the last
    // picture.
    if (m_imageWritten && now - m_lastImageWrite < profile.unchangedIntervalMs && size == m_lastImageLength &&
        std::equal(bytes.begin(), bytes.end(), m_lastImage.begin()))
        return 1;

    // deflate may grow incompressible data a little: room for its bound, not just the image size.
    const uLong bound = deflateBound(nullptr, size);
    try {
        if (m_outImage.size() < bound + kImageHeadSize) m_outImage.resize(bound + kImageHeadSize);
    } catch (const std::bad_alloc&) {
        FRAMEWORKSDK::TraceLog("Alloca Image Out Buffer Failed,size = %d.\n", static_cast<int>(size + kImageHeadSize));
        return 0;
    }
    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK) {
        FRAMEWORKSDK::TraceLog("Init Zlib Encoder Failed.\n");
        return 0;
    }
    z.next_in = m_curImage.data();
    z.avail_in = size;
    z.next_out = m_outImage.data() + kImageHeadSize;
    z.avail_out = static_cast<uInt>(m_outImage.size() - kImageHeadSize);
    // A full flush brings out all pending output without ending the stream, so success is Z_OK
    // here and not Z_STREAM_END. Input left over means that the picture was not compressed
    // completely.
    const int rc = deflate(&z, Z_FULL_FLUSH);
    const DWORD compressed = static_cast<DWORD>(z.total_out);
    deflateEnd(&z);
    if (rc != Z_OK || z.avail_in != 0) {
        FRAMEWORKSDK::TraceLog("Zlib Deflate Failed.\n");
        return 0;
    }

    // Two records share the same size fields and time: a bare head starting with 2, then a head
    // starting with 1 with the compressed data behind it. For 1920 by 1080, bytes 5 to 8 are 80 07
    // 38 04.
    BYTE info[kImageHeadSize] = {};
    info[0] = 2;
    Put(info + 5, static_cast<uint32_t>(bitmap->width), 2);
    Put(info + 7, static_cast<uint32_t>(bitmap->height), 2);
    BYTE* head = m_outImage.data();
    std::memcpy(head, info, kImageHeadSize);
    head[0] = 1;
    {
        GRAINLIB::WAutoLock lock(&m_lock);
        // The recording may have been paused while the picture was being compressed, so the state
        // is checked only now, under the lock.
        if (m_pWriter && m_state == 2) {
            const uint64_t time = GetStreamTime();
            m_pWriter->WriteImage(time, info, kImageHeadSize);
            m_pWriter->WriteImage(time, head, kImageHeadSize + compressed);
        }
    }
    m_lastImageWrite = now;
    m_imageWritten = true;
    if (!CheckLastImageBuffer(size)) return 0;
    // The swap keeps this picture for the next comparison without another copy.
    std::swap(m_lastImage, m_curImage);
    m_lastImageLength = size;
    return 1;
}
