/*
 * Loads, previews and saves the camera settings, along one of two paths chosen by
 * MeetingStator::isR7Meeting(). The desktop path reads VideoParam records from the configuration,
 * applies them to a local camera, shows its frames and writes the edited values back on save. The
 * device path lists the resolutions reported by the device and sends resolution and zoom requests
 * to it. Frames travel from the render callback to the shared VideoImageData holder, then by a
 * queued signal to slotUpdateImage() and the preview object. The private object owns the preview
 * state, which has to be torn down before the page goes away.
 */
#include "settings/videosettingimpl.h"

#include <QDebug>
#include <QQmlEngine>
#include <algorithm>
#include <set>

#include "actions/iconfmainaction.h"
#include "conference/iconfdatacontainer.h"
#include "config/iconfconfig.h"
#include "config/videocaptureparam.h"
#include "devices/meetingstator.h"
#include "devices/r7bizservice.h"
#include "im/vlmeetingstatus.h"
#include "medley/mediainterfaces.h"
#include "meeting/resolutiontext.h"
#include "settings/r7zoomimpl.h"
#include "settings/settingsenv.h"
#include "settings/vlvideopreviewimpl.h"
#include "shell/cvllanguagemanager.h"
#include "shell/imeetingwindow.h"
#include "shell/logcategories.h"
#include "shell/meetingcontroller.h"
#include "video/cmultivideoui.h"
#include "video/videoimagedata.h"
#include "video/videoimagedatamgr.h"
#include "widgets/vlpushbutton.h"

// The last three numbers are bits per frame: nominal, half of it and one and a half times it.
// Multiplied by the frame rate they give bits per second, so 640 * 480 at 15 frames has 359700
// nominal, within 179850 and 539550. Keep the rows ascending in both width and height: the list
// shown to the user is a filtered copy, and its row numbers are used as indexes into this table.
const VideoSettingImpl::Resolution VideoSettingImpl::kResolutions[7] = {
    {"160 * 120", 160, 120, 4170, 2085, 6255},        {"176 * 144", 176, 144, 4968, 2484, 7452},
    {"320 * 240", 320, 240, 10000, 5000, 15000},      {"352 * 288", 352, 288, 11914, 5957, 17871},
    {"640 * 480", 640, 480, 23980, 11990, 35970},     {"1280 * 720", 1280, 720, 47960, 23980, 71940},
    {"1920 * 1080", 1920, 1080, 80000, 40000, 120000}};

namespace {

constexpr int kTableSize = 7;
// acquire() and release() must be given the same id.
constexpr DWORD kPreviewHolder = 0;
constexpr DWORD kRenderMessage = 1140;

IConfDataContainer* container() { return SettingsEnv::container(); }

IConfConfig* config() {
    IConfDataContainer* c = container();
    return c ? c->GetConfig() : nullptr;
}

// Accepts 0 to 5 and gives null for anything else, so callers may pass stored or user-supplied
// numbers unchecked. The channel numbers used for the configuration are capped at 5 to match.
IVideoDevice* videoDevice(int index) {
    IConfDataContainer* c = container();
    if (!c || index < 0 || index >= 6) return nullptr;
    return c->GetVideoDevice(index);
}

bool inMeeting() {
    VlMeetingStatus* status = VlMeetingStatus::getInstance();
    return status && status->isInMeeting();
}

bool inTable(int index) { return index >= 0 && index < kTableSize; }

// Does no work: pictures arrive through the frame callback set in startPreview().
HRESULT renderNotify(const void*, DWORD, WPARAM, LPARAM, DWORD, DWORD) { return 1; }

// Reads up to the terminating zero, so the buffer must contain one.
QString nameOf(const char16_t* buffer) { return QString::fromUtf16(buffer); }

}  // namespace

class VideoSettingImplPrivate {
public:
    // Both helpers are children of the page, which deletes them.
    explicit VideoSettingImplPrivate(VideoSettingImpl* q)
        : q(q), zoom(new R7ZoomImpl(q)), preview(new VlVideoPreviewImpl(q)) {}

    void desktopLoad();
    void bramblLoad();
    bool desktopSave();
    bool brambleSave();
    void overlayStep();
    void fill(const VideoParam& p, int index);
    void applyToCamera(const VideoParam& p);
    void startPreview(int index);
    void stopPreview();
    void updateViewSize();
    void stopOwnCaptures();

    VideoSettingImpl* q;
    R7ZoomImpl* zoom;
    VlVideoPreviewImpl* preview;
    // Set together with renderHandle, because the handle has to be destroyed by the manager that
    // created it.
    IVideoRenderManager* renderManager = nullptr;
    int renderHandle = 0;
    // Non-null from startPreview() to stopPreview(); this is what previewRunning() reports.
    VideoImageData* holder = nullptr;
    QMetaObject::Connection frameConnection;
    std::set<int> startedCaptures;  // cameras this page started outside a meeting
};

void VideoSettingImplPrivate::startPreview(int index) {
    // The fields describe one render at most, so the old one goes before they are overwritten. If
    // the new camera has no render manager, the page is left without a preview.
    stopPreview();
    IConfDataContainer* c = container();
    IVideoRenderManager* manager = c ? c->GetLocalRenderManager(index) : nullptr;
    if (!manager) return;
    GRAIN_NOTIFY notify{};
    notify.kind = GRAIN_NOTIFY_CALLBACK;
    notify.proc = &renderNotify;
    notify.message = kRenderMessage;
    notify.userData = 0;
    renderManager = manager;
    renderHandle = manager->CreateRender(0, &notify);
    holder = VideoImageDataMgr::getInstance()->acquire(kPreviewHolder);
    if (frameConnection) QObject::disconnect(frameConnection);
    // Queued, so that the slot runs from the page's event loop and not inside the code that emits
    // the frame.
    frameConnection = QObject::connect(holder, &VideoImageData::updateImage, q, &VideoSettingImpl::slotUpdateImage,
                                       Qt::QueuedConnection);
    // The view size is handed over before the frame callback is set, so it is known when the first
    // frame comes.
    updateViewSize();
    // A handle of 0 means no render was created; the holder is still kept and stopPreview()
    // releases it.
    if (renderHandle) {
        holder->setRenderHandle(renderHandle);
        manager->SetFrameCallback(renderHandle, holder, &VideoImageData::frameCallback);
    }
}

// The order matters: the callback carries the holder as its user pointer, so it is removed before
// the render is destroyed and before the holder is released. The fields are reset along the way,
// which makes a second call harmless.
void VideoSettingImplPrivate::stopPreview() {
    if (frameConnection) QObject::disconnect(frameConnection);
    frameConnection = QMetaObject::Connection();
    if (renderHandle && renderManager) {
        renderManager->SetFrameCallback(renderHandle, nullptr, nullptr);
        renderManager->DestroyRender(renderHandle);
    }
    renderHandle = 0;
    renderManager = nullptr;
    if (holder) {
        holder->removeView(VideoSettingImpl::kPreviewViewer);
        holder = nullptr;
        VideoImageDataMgr::getInstance()->release(kPreviewHolder);
    }
}

void VideoSettingImplPrivate::updateViewSize() {
    if (!holder) return;
    const QSize size(preview->randerWidth(), preview->randerHeight());
    // The preview item can report 0 before it is laid out; such a size is not passed on, and the
    // size signals bring this method back later.
    if (size.width() > 0 && size.height() > 0) holder->setViewSize(VideoSettingImpl::kPreviewViewer, size);
}

void VideoSettingImplPrivate::stopOwnCaptures() {
    if (inMeeting()) return;  // the meeting's camera keeps running
    for (int index : startedCaptures)
        if (IVideoDevice* dev = videoDevice(index)) dev->StopCapture();
    // Skipped during a meeting, so the list survives and the cameras can still be stopped by a
    // later call.
    startedCaptures.clear();
}

// Only the copy sent to the camera is held to the client limits; p keeps its stored values, which
// the callers write back and show.
void VideoSettingImplPrivate::applyToCamera(const VideoParam& p) {
    OldClientConfig limits;
    if (IConfConfig* cfg = config()) cfg->ReadClientConfig(limits);
    const Video_CapEnc_Param v = CVideoCaptureParam::Limited(p, limits);
    IVideoDevice* dev = videoDevice(static_cast<int>(p.VideoCapture));
    if (!dev) return;
    // A camera that does not capture yet (outside a meeting) is started for the preview.
    if (FAILED(dev->ChangeCaptureParam(&v)) && SUCCEEDED(dev->StartCapture(&v)))
        startedCaptures.insert(static_cast<int>(p.VideoCapture));
}

// Shows a stored record in the controls. The maximum frame rate and bitrate have to be set
// beforehand, because the values are clamped to them here. Without a device for index nothing
// changes, and a running preview goes on.
void VideoSettingImplPrivate::fill(const VideoParam& p, int index) {
    IVideoDevice* dev = videoDevice(index);
    if (!dev) return;
    startPreview(index);
    if (!q->m_cameraList.isEmpty()) {
        const int capture = static_cast<int>(p.VideoCapture);
        // A record naming camera 3 when only two are present selects camera 0.
        q->setCurCameraIndex(capture >= 0 && capture < q->m_cameraList.size() ? capture : 0);
    }
    // Row 4, 640 * 480, is the fallback. Matching goes by width alone, and with no match the text
    // stays empty.
    int resolution = std::min(kTableSize - 1, 4);
    QString text;
    for (int i = 0; i < kTableSize; ++i) {
        if (VideoSettingImpl::kResolutions[i].width == static_cast<int>(p.VideoWidth)) {
            resolution = i;
            text = QString::fromLatin1(VideoSettingImpl::kResolutions[i].text);
        }
    }
    q->setCurResolutionIndex(resolution);
    q->setCurResolutionText(text);
    QStringList inputs;
    // A negative count is treated as no inputs, which also disables the input box below.
    const int count = std::max(0, dev->GetSubDevCount(index));
    int chosen = 0;
    for (int i = 0; i < count; ++i) {
        char16_t buffer[AV_DEVICE_NAME_CHARS] = {};
        dev->GetSubDevName(index, i, buffer);
        // Ends the string even if the device filled the whole buffer.
        buffer[AV_DEVICE_NAME_CHARS - 1] = 0;
        inputs << nameOf(buffer);
        if (i == static_cast<int>(p.VideoInput)) chosen = i;
    }
    q->setVideoInputList(inputs);
    if (count >= 1) q->setCurVideoInputIndex(chosen);
    q->setVideoInputEnable(count >= 1);
    // Encoder 2 is row 1 of the encoder list and any other value is row 0; desktopSave() maps the
    // rows back to 2 and 3.
    q->setCurVideoEncodeIndex(p.VideoEncoder == 2 ? 1 : 0);
    // qBound needs its upper bound to be no less than the lower one; std::max ensures that when
    // the configured maximum is below the minimum.
    q->setVideoFramerateValue(qBound(q->m_videoFramerateMin, static_cast<int>(p.FrameRate),
                                     std::max(q->m_videoFramerateMin, q->m_videoFramerateMax)));
    // Stored in bits per second, shown in thousands: 359700 becomes 359.
    const int kbps = static_cast<int>(p.Bitrate / 1000);
    q->setVideoBitrateValue(qBound(q->m_videoBitrateMin, kbps, std::max(q->m_videoBitrateMin, q->m_videoBitrateMax)));
    q->setLockBitrate(q->m_videoBitrateValue >= 512);
    q->setLockBitrate(p.EncoderMode == 1);
}

// Builds the lists and limits first and reads the stored record last, since fill() depends on
// both.
void VideoSettingImplPrivate::desktopLoad() {
    q->setVideoInputEnable(false);
    q->setMoreSetEnable(true);
    q->setR7ZoomEnable(false);
    // Device 0 answers for the whole camera list. Without it, the previous list stays.
    if (IVideoDevice* dev = videoDevice(0)) {
        QStringList names;
        const int count = dev->GetCaptureDevCount();
        for (int i = 0; i < count; ++i) {
            char16_t buffer[AV_DEVICE_NAME_CHARS] = {};
            dev->GetCaptureDevName(i, buffer);
            buffer[AV_DEVICE_NAME_CHARS - 1] = 0;
            names << nameOf(buffer);
        }
        q->setCameraList(names);
    }
    IConfConfig* cfg = config();
    OldClientConfig limits;
    if (cfg) cfg->ReadClientConfig(limits);
    // A row is kept if either its width or its height is within the limit. With limits of 1280 and
    // 720 this leaves the first six rows.
    QStringList resolutions;
    for (const auto& r : VideoSettingImpl::kResolutions)
        if (r.width <= static_cast<int>(limits.MaxVideoWidth) || r.height <= static_cast<int>(limits.MaxVideoHeight))
            resolutions << QString::fromLatin1(r.text);
    q->setResolutionList(resolutions);
    q->setVideoEncodeList({QStringLiteral("H.264 Pro"), QStringLiteral("MPEG4 Pro")});
    q->setVideoFramerateMax(static_cast<int>(limits.MaxFrameRate));
    q->setVideoBitrateMax(static_cast<int>(limits.MaxVideoBitrate));
    // Lists and limits are then filled from a default-constructed OldClientConfig, and no preview
    // is started.
    if (!cfg) return;
    AVParam av;
    cfg->ReadAVParam(av);
    const uint8_t channel = static_cast<uint8_t>(std::min<uint32_t>(av.DefaultVideoCapIndex, 5));
    VideoParam p;
    cfg->ReadVideoParam(p, channel);
    applyToCamera(p);
    // Written to the slot of the camera named in the record, which can differ from the channel it
    // was read from.
    cfg->WriteVideoParam(p, static_cast<uint8_t>(std::min<uint32_t>(p.VideoCapture, 5)));
    fill(p, static_cast<int>(channel));
}

void VideoSettingImplPrivate::bramblLoad() {
    q->setVideoInputEnable(false);
    q->setMoreSetEnable(false);
    q->setR7ZoomEnable(true);
    q->setCameraList(
        {CVLLanguageManager::getInstance()->text(QStringLiteral("VL10553"), QString::fromUtf8("Bramble摄像头"))});
    const R7::R7DeviceInfo info = MeetingStator::getInstance()->currentR7DeviceInfo();
    const QStringList list = VideoSettingImpl::deviceResolutions(QString::fromStdString(info.resolution_list));
    q->setResolutionList(list);
    zoom->load();
    // The rows use "*" between width and height, so a stored "1280,720" must become "1280*720"
    // before it can match.
    QString stored = zoom->savedResolution();
    stored.replace(QLatin1Char(','), QLatin1Char('*'));
    // `list` is the device's order reversed.
    for (int j = 0; j < list.size(); ++j) {
        // Walks from the last row, the device's first entry, to the top. If nothing matches, the
        // current index and text stay as they were.
        const int row = list.size() - j - 1;
        if (list.at(row) == stored) {
            q->setCurResolutionIndex(row);
            q->setCurResolutionText(stored);
        }
    }
    // Ends a local preview left over from an earlier desktop load.
    stopPreview();
}

// Brings the info overlay in line with the check box: first the configuration, then the main and
// extra video windows, then the device if a device meeting is running.
void VideoSettingImplPrivate::overlayStep() {
    IConfConfig* cfg = config();
    if (!cfg) return;
    AVParam av;
    cfg->ReadAVParam(av);
    // An unchanged choice costs one read and touches neither the windows nor the device.
    if ((av.ShowAllVideoInfo == 1) == q->m_showVideoInfo) return;
    av.ShowAllVideoInfo = q->m_showVideoInfo ? 1 : 0;
    cfg->WriteAVParam(av);
    if (MeetingController* manager = SettingsEnv::meetingManager()) {
        const BOOL show = q->m_showVideoInfo ? TRUE : FALSE;
        if (CMultiVideoUI* main = manager->getMainVideoUi()) main->SetShowAllVideoInfo(show);
        for (CMultiVideoUI* extra : manager->getExtraScreenVideoUis())
            if (extra) extra->SetShowAllVideoInfo(show);
    }
    if (MeetingStator::getInstance()->isR7Meeting())
        R7::R7BizService::getInstance()->setShowAllVideoInfo(MeetingStator::getInstance()->currentR7Id64(),
                                                             q->m_showVideoInfo);
}

bool VideoSettingImplPrivate::desktopSave() {
    if (!videoDevice(0) || q->m_curCameraIndex < 0) return false;
    IConfConfig* cfg = config();
    IConfDataContainer* c = container();
    if (!cfg || !c) return false;
    VideoParam p;
    // Starts from the stored record so that fields without a control on this page are preserved.
    cfg->ReadVideoParam(p, static_cast<uint8_t>(std::min(q->m_curCameraIndex, 5)));
    p.VideoCapture = q->m_cameraList.isEmpty() ? 0u : static_cast<uint32_t>(q->m_curCameraIndex);
    // An index outside the table keeps the stored width and height and also skips the bitrate
    // limits below.
    const bool haveResolution = inTable(q->m_curResolutionIndex);
    if (haveResolution) {
        p.VideoWidth = static_cast<uint32_t>(VideoSettingImpl::kResolutions[q->m_curResolutionIndex].width);
        p.VideoHeight = static_cast<uint32_t>(VideoSettingImpl::kResolutions[q->m_curResolutionIndex].height);
    }
    if (q->m_curVideoInputIndex != -1) p.VideoInput = static_cast<uint32_t>(q->m_curVideoInputIndex);
    p.VideoEncoder = q->m_curVideoEncodeIndex == 1 ? 2 : 3;
    p.FrameRate = static_cast<uint32_t>(std::max(0, q->m_videoFramerateValue));
    p.Bitrate = static_cast<uint32_t>(std::max(0, q->m_videoBitrateValue)) * 1000u;
    p.EncoderMode = q->m_lockBitrate ? 1 : 2;
    // Two seconds' worth of frames: 30 at a rate of 15.
    p.KeyFrameInterval = 2 * p.FrameRate;
    p.AutoAdjust = 1;
    if (haveResolution) {
        const auto& r = VideoSettingImpl::kResolutions[q->m_curResolutionIndex];
        // Repeats the per-resolution limits on the final values, since the resolution, rate and
        // bitrate setters do not check each other. For 640 * 480 at 15 frames, 600 kbps is stored
        // as 539550.
        p.Bitrate =
            qBound(p.FrameRate * static_cast<uint32_t>(r.low), p.Bitrate, p.FrameRate * static_cast<uint32_t>(r.high));
    }
    cfg->WriteVideoParam(p, static_cast<uint8_t>(std::min<uint32_t>(p.VideoCapture, 5)));
    AVParam av;
    cfg->ReadAVParam(av);
    // Stays null unless a meeting is on and the camera button is in state 2, so a camera in
    // another state is not switched by saving.
    IConfMainAction* action = nullptr;
    if (inMeeting()) {
        if (MeetingController* manager = SettingsEnv::meetingManager()) {
            IMeetingWindow* ui = manager->meetingWindow();
            VLPushButton* camera = ui ? ui->getCameraBtn() : nullptr;
            if (camera && camera->qssState() == 2) action = manager->getConfMainAction();
        }
    }
    // The two switch calls enclose the write of the default camera: state 2 is requested only once
    // the new index is stored.
    if (action) action->DoSwitchVideoState(0);
    av.DefaultVideoCapIndex = static_cast<uint32_t>(std::max(0, q->m_curCameraIndex));
    cfg->WriteAVParam(av);
    if (action) action->DoSwitchVideoState(2);
    c->ApplyVideoParam(p);
    return true;
}

// Sends only what differs from the stored values: a resolution request, a zoom request, both or
// neither.
bool VideoSettingImplPrivate::brambleSave() {
    const QString cur = q->m_curResolutionText;
    const QString old = zoom->savedResolution();
    qCDebug(lcSettings) << "curResolution=" << cur << "  oldResolution=" << old;
    const uint64_t id = MeetingStator::getInstance()->currentR7Id64();
    R7::R7BizService* service = R7::R7BizService::getInstance();
    // Compared with the stored rectangle before a new resolution stores the
    // current one: a rectangle changed together with the resolution is sent too.
    const bool zoomChanged = zoom->isZoomChanged();
    QString sent = cur;
    if (cur != old) {
        // Stored in the "*" form and sent to the device in the "," form.
        zoom->saveZoomSettings(zoom->maskZoom(), cur);
        sent.replace(QLatin1Char('*'), QLatin1Char(','));
        service->setR7ResolutionReq(id, sent);
    }
    if (zoomChanged) {
        // After a resolution change `sent` holds the "," form; saveZoomSettings() stores it with
        // "*" again.
        zoom->saveZoomSettings(zoom->maskZoom(), sent);
        service->setR7ZoomCamera(id, zoom->scaling(), zoom->xPermyriad(), zoom->yPermyriad(), 0, 0);
    }
    return true;
}

// ---- VideoSettingImpl ----

VideoSettingImpl::VideoSettingImpl(QObject* parent) : QObject(parent), d(new VideoSettingImplPrivate(this)) {
    m_connections << connect(R7::R7BizService::getInstance(), &R7::R7BizService::signal_r7joinMeeting, this,
                             &VideoSettingImpl::slotReload);
    // The controller is looked up once: if there is none at construction, its exit signal is not
    // followed.
    if (MeetingController* manager = SettingsEnv::meetingManager())
        m_connections << connect(manager, &MeetingController::sgl_r7Exit, this, &VideoSettingImpl::slotReload);
    // The preview's size comes from QML and changes after the render exists, so both dimensions
    // are forwarded.
    connect(d->preview, &VlVideoPreviewImpl::randerWidthChanged, this, [this] { d->updateViewSize(); });
    connect(d->preview, &VlVideoPreviewImpl::randerHeightChanged, this, [this] { d->updateViewSize(); });
}

// Frames are cut off from the page before the cameras it started are stopped.
VideoSettingImpl::~VideoSettingImpl() {
    for (const auto& c : m_connections) disconnect(c);
    d->stopPreview();
    d->stopOwnCaptures();
}

bool VideoSettingImpl::previewRunning() const { return d->holder != nullptr; }

// Prepending reverses the parsed order: 640 by 480 followed by 1280 by 720 gives "1280*720",
// "640*480".
QStringList VideoSettingImpl::deviceResolutions(const QString& text) {
    QStringList out;
    for (const QSize& s : ResolutionText::parseList(text))
        out.prepend(QString::number(s.width()) + QLatin1Char('*') + QString::number(s.height()));
    return out;
}

R7ZoomImpl* VideoSettingImpl::r7ZoomImpl() const { return d->zoom; }
VlVideoPreviewImpl* VideoSettingImpl::videoPreviewImpl() const { return d->preview; }

// Generates setters that store and emit without comparing or clamping. Changing a minimum or
// maximum therefore does not adjust the current value; the callers clamp before they set.
#define VL_VIDEO_SETTER(type, Setter, member, Signal) \
    void VideoSettingImpl::Setter(type v) {           \
        member = v;                                   \
        emit Signal(v);                               \
    }

VL_VIDEO_SETTER(int, setCurCameraIndex, m_curCameraIndex, curCameraIndexChanged)
VL_VIDEO_SETTER(const QStringList&, setCameraList, m_cameraList, cameraListChanged)
VL_VIDEO_SETTER(const QStringList&, setResolutionList, m_resolutionList, resolutionListChanged)
VL_VIDEO_SETTER(int, setCurVideoInputIndex, m_curVideoInputIndex, curVideoInputIndexChanged)
VL_VIDEO_SETTER(const QStringList&, setVideoInputList, m_videoInputList, videoInputListChanged)
VL_VIDEO_SETTER(int, setCurVideoEncodeIndex, m_curVideoEncodeIndex, curVideoEncodeIndexChanged)
VL_VIDEO_SETTER(const QStringList&, setVideoEncodeList, m_videoEncodeList, videoEncodeListChanged)
VL_VIDEO_SETTER(int, setVideoFramerateMax, m_videoFramerateMax, videoFramerateMaxChanged)
VL_VIDEO_SETTER(int, setVideoFramerateMin, m_videoFramerateMin, videoFramerateMinChanged)
VL_VIDEO_SETTER(int, setVideoFramerateValue, m_videoFramerateValue, videoFramerateValueChanged)
VL_VIDEO_SETTER(int, setVideoFramerateStep, m_videoFramerateStep, videoFramerateStepChanged)
VL_VIDEO_SETTER(int, setVideoBitrateMax, m_videoBitrateMax, videoBitrateMaxChanged)
VL_VIDEO_SETTER(int, setVideoBitrateMin, m_videoBitrateMin, videoBitrateMinChanged)
VL_VIDEO_SETTER(int, setVideoBitrateValue, m_videoBitrateValue, videoBitrateValueChanged)
VL_VIDEO_SETTER(int, setVideoBitrateStep, m_videoBitrateStep, videoBitrateStepChanged)
VL_VIDEO_SETTER(bool, setVideoInputEnable, m_videoInputEnable, videoInputEnableChanged)
VL_VIDEO_SETTER(bool, setMoreSetEnable, m_moreSetEnable, moreSetEnableChanged)
VL_VIDEO_SETTER(bool, setLockBitrate, m_lockBitrate, lockBitrateChanged)
VL_VIDEO_SETTER(bool, setR7ZoomEnable, m_r7ZoomEnable, r7ZoomEnableChanged)

#undef VL_VIDEO_SETTER

void VideoSettingImpl::setCurResolutionIndex(int v) {
    qCDebug(lcSettings) << "setCurResolutionIndex = " << v;
    m_curResolutionIndex = v;
    emit curResolutionIndexChanged(v);
}

void VideoSettingImpl::setCurResolutionText(const QString& text) {
    qCDebug(lcSettings) << "setCurResolutionText = " << text;
    m_curResolutionText = text;
    emit curResolutionTextChanged(text);
}

// Unlike the other setters here, this one is silent for an unchanged value.
void VideoSettingImpl::setShowVideoInfo(bool v) {
    if (m_showVideoInfo == v) return;
    m_showVideoInfo = v;
    emit showVideoInfoChanged(v);
}

bool VideoSettingImpl::load() {
    // A page created by QML publishes its frames through its own engine.
    d->preview->attachEngine(qmlEngine(this));
    IConfConfig* cfg = config();
    AVParam av;
    if (cfg) cfg->ReadAVParam(av);
    // Without a configuration the box is cleared.
    setShowVideoInfo(cfg && av.ShowAllVideoInfo == 1);
    if (MeetingStator::getInstance()->isR7Meeting())
        d->bramblLoad();
    else
        d->desktopLoad();
    return true;
}

bool VideoSettingImpl::save() {
    // Runs before either save path, so the overlay choice is stored even if desktopSave() then
    // returns false. desktopSave() reads the AVParam record afterwards and so carries the new flag
    // along.
    d->overlayStep();
    return MeetingStator::getInstance()->isR7Meeting() ? d->brambleSave() : d->desktopSave();
}

bool VideoSettingImpl::reset() { return true; }

bool VideoSettingImpl::onCameraActivated(int index) {
    setCurCameraIndex(index);
    // No camera selected: there is nothing to read or preview.
    if (index == -1) return true;
    IConfConfig* cfg = config();
    OldClientConfig limits;
    if (cfg) cfg->ReadClientConfig(limits);
    // Without support for several video channels only the selection is remembered, and it takes
    // effect on save. Otherwise the camera's own record is applied and shown at once.
    if (!cfg || !limits.SupportMultiVideoChannel || !videoDevice(index)) return true;
    VideoParam p;
    cfg->ReadVideoParam(p, static_cast<uint8_t>(std::min(index, 5)));
    d->applyToCamera(p);
    cfg->WriteVideoParam(p, static_cast<uint8_t>(std::min<uint32_t>(p.VideoCapture, 5)));
    // Also selects the camera again, this time by the number in the record.
    d->fill(p, index);
    return true;
}

bool VideoSettingImpl::onResolutionActivated(int index) {
    setCurResolutionIndex(index);
    // The rate is unchanged, but the bitrate derived from it depends on the resolution.
    onVideoFramerateChanged(m_videoFramerateValue);
    return true;
}

bool VideoSettingImpl::onVideoInputDeviceActivated(int index) {
    setCurVideoInputIndex(index);
    return true;
}

bool VideoSettingImpl::onShowVideoInfoChanged(bool show) {
    setShowVideoInfo(show);
    return true;
}

bool VideoSettingImpl::onVideoEncoderActivated(int index) {
    setCurVideoEncodeIndex(index);
    return true;
}

// Clamps the rate first, then derives the bitrate from the clamped value. For 1280 * 720 at 15
// frames the nominal 719400 becomes 719 kbps, which is at or above 512 and sets the lock; 640 *
// 480 gives 359 and clears it. The kbps limits are applied last and may lower or raise the result.
void VideoSettingImpl::onVideoFramerateChanged(int fps) {
    setVideoFramerateValue(qBound(m_videoFramerateMin, fps, std::max(m_videoFramerateMin, m_videoFramerateMax)));
    if (m_curCameraIndex < 0 || !inTable(m_curResolutionIndex)) return;
    const auto& r = kResolutions[m_curResolutionIndex];
    // 64 bits wide so that the products with the per-frame numbers cannot overflow.
    const long long rate = m_videoFramerateValue;
    const long long bitrate = qBound(rate * r.low, rate * r.nominal, rate * r.high);
    setVideoBitrateValue(
        qBound(m_videoBitrateMin, static_cast<int>(bitrate / 1000), std::max(m_videoBitrateMin, m_videoBitrateMax)));
    setLockBitrate(m_videoBitrateValue >= 512);
}

// Without a camera the given value stands as it is. Otherwise it is pulled into the range for the
// resolution and rate: at 640 * 480 and 15 frames, 100 becomes 179 and 600 becomes 539, before the
// page's own limits apply.
void VideoSettingImpl::onVideoBitrateChanged(int kbps) {
    setVideoBitrateValue(kbps);
    if (m_curCameraIndex < 0) return;
    long long bitrate = static_cast<long long>(kbps) * 1000;
    if (inTable(m_curResolutionIndex)) {
        const auto& r = kResolutions[m_curResolutionIndex];
        const long long rate = m_videoFramerateValue;
        bitrate = qBound(rate * r.low, bitrate, rate * r.high);
    }
    setVideoBitrateValue(
        qBound(m_videoBitrateMin, static_cast<int>(bitrate / 1000), std::max(m_videoBitrateMin, m_videoBitrateMax)));
    setLockBitrate(m_videoBitrateValue >= 512);
}

void VideoSettingImpl::slotUpdateImage(QImage img) {
    // Kept so that the preview can be painted again without waiting for a new frame.
    m_lastFrame = img;
    slotUpdateVideoPreview();
}

void VideoSettingImpl::slotUpdateVideoPreview() {
    // Null until the first frame has arrived.
    if (!m_lastFrame.isNull()) d->preview->setFrame(m_lastFrame);
}

// Repaints the held frame; the lists and values change only through load().
void VideoSettingImpl::slotReload() { slotUpdateVideoPreview(); }
