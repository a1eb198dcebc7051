#include "video/cvideoui.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFontMetrics>
#include <QHash>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QResizeEvent>
#include <atomic>
#include <mutex>

#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "medley/mediainterfaces.h"
#include "medley/rendernotify.h"
#include "shell/cvllanguagemanager.h"
#include "shell/frameworkhostloader.h"
#include "shell/skinimages.h"
#include "video/fitimagerect.h"
#include "video/videoimagedata.h"
#include "video/videoimagedatamgr.h"

namespace {

constexpr DWORD kRenderNotifyMessage = 1140;
std::atomic<DWORD> g_nextTileId{1};
CVideoUI::MsClock g_msClock;
CVideoUI::AudioStateProvider g_audioState;
bool g_deviceMeeting = false;

// The render's notifications carry the tile's number; nothing is kept.
// The tiles by number, on the UI thread: a render's notify names its tile by
// number, never by pointer, and may come after the tile is gone.
QHash<DWORD, QPointer<CVideoUI>>& tilesByNumber() {
    static QHash<DWORD, QPointer<CVideoUI>> tiles;
    return tiles;
}

// Any thread: the camera of a local preview failed.
HRESULT renderNotify(const void*, DWORD message, WPARAM wParam, LPARAM, DWORD, DWORD tile) {
    if (message == kRenderNotifyMessage && wParam == VIDEO_RENDER_NOTIFY_CAPTURE_FAILED && qApp)
        QMetaObject::invokeMethod(
            qApp,
            [tile] {
                if (CVideoUI* t = tilesByNumber().value(tile)) t->showCameraFailure();
            },
            Qt::QueuedConnection);
    return 1;
}

const char* kNameStyle =
    "font: 16px \"Arial\"; color:#00A0E9; background-color: transparent; border-style: solid;border-width: 0px 0px "
    "0px 0px;padding-left: %1px;margin: 0px 0px 0px 0px;";

QString nameStyleSheet(bool big) { return QString::fromLatin1(kNameStyle).arg(big ? 14 : 7); }

}  // namespace

void CVideoUI::setMsClock(MsClock clock) { g_msClock = std::move(clock); }
void CVideoUI::setAudioStateProvider(AudioStateProvider provider) { g_audioState = std::move(provider); }

void CVideoUI::setDeviceMeeting(bool on) { g_deviceMeeting = on; }

bool CVideoUI::deviceMeeting() { return g_deviceMeeting; }
qint64 CVideoUI::nowMs() { return g_msClock ? g_msClock() : QDateTime::currentMSecsSinceEpoch(); }

CVideoUI::CVideoUI(QWidget* parent) : IVideoUi(parent), m_tileId(g_nextTileId++) {
    tilesByNumber().insert(m_tileId, this);
    initSkinImages();
    setStyleSheet("border-style: solid;border-width: 1px;border-color: black;background-color: black;");
    // paintEvent covers the whole tile, so the styled background (the same
    // black) is not painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_nameStyle = 0;
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &CVideoUI::timerTick);
    onLanguageChanged();
    CVLLanguageManager::getInstance()->addListener(this);
}

CVideoUI::~CVideoUI() {
    tilesByNumber().remove(m_tileId);
    CVLLanguageManager::getInstance()->removeListener(this);
    // Still bound: the holder outlives the tile, which no longer shows frames.
    if (m_pImageData) m_pImageData->removeView(m_tileId);
}

void CVideoUI::onLanguageChanged() {
    if (!m_pMenu) return;
    CVLLanguageManager* lang = CVLLanguageManager::getInstance();
    m_pVideoInfoAction->setText(lang->text("VL10621", QString::fromUtf8("显示视频信息")));
    m_pAudioInfoAction->setText(lang->text("VL10622", QString::fromUtf8("显示音频状态")));
}

// Built on first use: a meeting adds many tiles and few are ever
// right-clicked.
QMenu* CVideoUI::contextMenu() {
    if (m_pMenu) return m_pMenu;
    m_pMenu = new QMenu(this);
    m_pMenu->setObjectName("videoContextMenu");
    m_pVideoInfoAction = m_pMenu->addAction(QString());
    m_pVideoInfoAction->setCheckable(true);
    m_pAudioInfoAction = m_pMenu->addAction(QString());
    m_pAudioInfoAction->setCheckable(true);
    connect(m_pVideoInfoAction, &QAction::triggered, this, [this](bool on) {
        m_showVideoInfo = on;
        updateTimer();
        emit sigShowVideoInfo(on);
    });
    connect(m_pAudioInfoAction, &QAction::triggered, this, [this](bool on) {
        m_showAudioInfo = on;
        placeNameLabel();
        updateTimer();
        emit sigShowAudioInfo(on);
    });
    onLanguageChanged();
    return m_pMenu;
}

// Qt asks every new widget to polish itself once the loop turns. Under the
// meeting window's style sheets that is the dearest part of a new tile, and
// most tiles of a large meeting sit hidden on other pages: a hidden tile
// waits, and is polished when shown (or when anything asks for its style
// first), which is before anything of it is painted. Its name label is made
// only when the tile shows it.
bool CVideoUI::event(QEvent* event) {
    if (event->type() == QEvent::PolishRequest && !isVisible()) return true;
    if (event->type() == QEvent::Show) elideNameLabel();
    return IVideoUi::event(event);
}

void CVideoUI::elideNameLabel() {
    if (m_nameElided || !m_nameLabel) return;
    m_nameElided = true;
    m_nameLabel->setText(elideName(m_name));
}

// A new label costs as much as the rest of a new tile under the meeting
// window's style sheets, and most tiles of a large meeting sit on pages not
// shown: the label is made, born a child, when the tile first shows it.
QLabel* CVideoUI::ensureNameLabel() {
    if (m_nameLabel) return m_nameLabel;
    m_nameLabel = new QLabel(this);
    m_nameLabel->setStyleSheet(nameStyleSheet(m_nameStyle == 1));
    m_nameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_nameLabel->setGeometry(m_nameRect);
    m_nameLabel->setToolTip(m_name);
    m_nameLabel->hide();
    if (isVisible()) elideNameLabel();
    return m_nameLabel;
}

const QLabel* CVideoUI::nameLabel() const {
    auto* self = const_cast<CVideoUI*>(this);
    self->ensureNameLabel();
    self->elideNameLabel();
    return m_nameLabel;
}

HWND CVideoUI::GetWnd() { return reinterpret_cast<HWND>(winId()); }

QString CVideoUI::elideName(const QString& name) {
    QFont font("Arial");
    font.setPointSize(12);
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(name) <= 92) return name;
    QString head = name;
    while (!head.isEmpty() && metrics.horizontalAdvance(head) > 79) head.chop(1);
    return head + "...";
}

void CVideoUI::showCameraFailure() {
    m_cameraFailed = true;
    update();
}

QString CVideoUI::cameraFailureText() const {
    if (!m_cameraFailed) return QString();
    return CVLLanguageManager::getInstance()->text(
        QStringLiteral("VL90865"),
        QString::fromUtf8("摄像头已停止工作。请检查它是否已连接，并且没有其他程序在使用它。"));
}

bool CVideoUI::createRender(IVideoRenderManager* manager) {
    m_cameraFailed = false;
    GRAIN_NOTIFY notify{};
    notify.kind = GRAIN_NOTIFY_CALLBACK;
    notify.proc = &renderNotify;
    notify.message = kRenderNotifyMessage;
    notify.userData = m_tileId;
    const int handle = manager->CreateRender(0, &notify);
    if (handle == 0) return false;
    m_renderHandle = handle;
    m_pImageData->setRenderHandle(handle);
    manager->SetFrameCallback(handle, m_pImageData, &VideoImageData::frameCallback);
    return true;
}

BOOL CVideoUI::BaseCreate(HWND) {
    IConfDataContainer* container = GetContainer();
    if (!container) return FALSE;
    IUserManager* users = container->GetUserManager();
    m_isLocal = users && m_userId == users->GetLocalUserID();
    IVideoRenderManager* manager =
        m_isLocal ? container->GetLocalRenderManager(m_channelId) : container->GetRemoteRenderManager();
    if (!manager) return FALSE;
    m_pRenderManager = manager;

    DWORD sourceId = 0;
    if (IMultiAVMP* media = container->GetMultiAVMP()) {
        DWORD record[1] = {0};
        media->GetUnknownAudioUser(record);
        sourceId = record[0];
    }
    RoomUserInfo user;
    if (m_userId != sourceId) {
        if (!users || !users->GetUser(m_userId, user)) return FALSE;
    }

    if (!(g_deviceMeeting && m_isLocal)) {
        m_pImageData = VideoImageDataMgr::getInstance()->acquire(m_userId);
        m_pImageData->setViewSize(m_tileId, size());
        m_frameConnection =
            connect(m_pImageData, &VideoImageData::updateImage, this, &CVideoUI::slotUpdateImage, Qt::QueuedConnection);
        if (!m_onExtendedDisplay && !createRender(manager)) return FALSE;
        // The names are converted only when there is a logger to take them.
        if (traceLogger()) {
            const DWORD stream = m_renderHandle ? manager->GetStreamID(m_renderHandle) : 0;
            traceLog("CVideoUI::BaseCreate userid=%u,username=%s,nickname=%s,video stmid=%u.\n", m_userId,
                     QString::fromStdU16String(user.Name).toUtf8().constData(),
                     QString::fromStdU16String(user.DisplayName).toUtf8().constData(), stream);
        }
    }

    if (m_userId != sourceId) m_name = QString::fromStdU16String(user.DisplayName);
    // Measuring the name for its elision is the dearest part of a new tile:
    // a tile on a page not shown measures it when first shown.
    m_nameElided = false;
    if (m_nameLabel) {
        if (isVisible()) elideNameLabel();
        m_nameLabel->setToolTip(m_name);
        m_nameLabel->hide();
    }
    return TRUE;
}

void CVideoUI::BaseDestroy() {
    if (m_frameConnection) disconnect(m_frameConnection);
    m_frameConnection = QMetaObject::Connection();
    // The render stops calling first, so that no frame arrives at a holder
    // already released.
    if (m_pRenderManager && m_renderHandle) {
        m_pRenderManager->SetFrameCallback(m_renderHandle, nullptr, nullptr);
        m_pRenderManager->DestroyRender(m_renderHandle);
        m_renderHandle = 0;
    }
    if (m_pImageData) {
        m_pImageData->removeView(m_tileId);
        VideoImageDataMgr::getInstance()->release(m_userId);
    }
    m_pImageData = nullptr;
    m_pRenderManager = nullptr;
}

bool CVideoUI::rebindLocalVideo() {
    if (!m_pRenderManager) {
        IConfDataContainer* container = GetContainer();
        if (!container) return false;
        m_pRenderManager = container->GetLocalRenderManager(m_channelId);
        if (!m_pRenderManager) return false;
    }
    VideoImageDataMgr* mgr = VideoImageDataMgr::getInstance();
    if (!m_pImageData) {
        m_pImageData = mgr->find(m_userId);
        if (!m_pImageData) m_pImageData = mgr->acquire(m_userId);
    }
    m_pImageData->setViewSize(m_tileId, size());
    if (!createRender(m_pRenderManager)) return false;
    if (m_frameConnection) disconnect(m_frameConnection);
    m_frameConnection =
        connect(m_pImageData, &VideoImageData::updateImage, this, &CVideoUI::slotUpdateImage, Qt::QueuedConnection);
    if (IConfDataContainer* container = GetContainer()) container->StartVideoDevices(m_channelId);
    return true;
}

void CVideoUI::ShowView(BOOL show) { setVisible(show != 0); }

int CVideoUI::SetRecvParam(int value) {
    if (m_isLocal) return 0;
    IConfDataContainer* container = GetContainer();
    IMultiAVMP* media = container ? container->GetMultiAVMP() : nullptr;
    if (!media) return 0;
    return media->SetRecvParam(m_userId, MEDIA_KIND_VIDEO, m_channelId, static_cast<DWORD>(value));
}

void CVideoUI::setShowVideoInfo(bool show) {
    m_showVideoInfo = show;
    updateTimer();
}

void CVideoUI::setShowAudioInfo(bool show) {
    m_showAudioInfo = show;
    updateTimer();
}

void CVideoUI::setRenderMode(int mode) {
    if (m_pRenderManager && m_renderHandle) m_pRenderManager->SetRenderMode(m_renderHandle, mode);
}

void CVideoUI::setBigStyle(bool big) {
    m_overlayLeftMargin = big ? 17 : 10;
    m_labelBottomMargin = big ? 13 : 8;
    // Every layout pass sets the style of every tile; a style sheet that is
    // set again costs a full re-polish of the label for nothing.
    const int style = big ? 1 : 0;
    if (style == m_nameStyle) return;
    m_nameStyle = style;
    if (m_nameLabel) m_nameLabel->setStyleSheet(nameStyleSheet(big));
}

void CVideoUI::placeNameLabel() {
    m_nameRect = QRect(micWidth(), height() - 18 - m_labelBottomMargin, qMin(width(), 150), 18);
    if (!m_nameLabel && !isVisible()) return;
    ensureNameLabel();
    if (m_nameLabel->parentWidget() != this) m_nameLabel->setParent(this);
    m_nameLabel->setGeometry(m_nameRect);
    if (isVisible()) m_nameLabel->show();
}

void CVideoUI::updateRenderRect() {
    placeNameLabel();
    // A tile laid out while hidden gets its resize event only when shown.
    if (m_pImageData) m_pImageData->setViewSize(m_tileId, size());
    if (m_pRenderManager && m_renderHandle) {
        const QRect r = geometry();
        m_pRenderManager->SetRenderRect(m_renderHandle, r.x(), r.y(), r.width(), r.height());
    }
}

void CVideoUI::updateTimer() {
    if (m_showVideoInfo || m_showAudioInfo) {
        if (!m_timer.isActive()) m_timer.start();
    } else {
        m_timer.stop();
        update();
    }
}

void CVideoUI::timerTick() {
    if (m_isLocal && m_showVideoInfo) {
        if (nowMs() - m_lastFrameTime < 1000) {
            m_localFrameRate = m_frameCount;
            m_frameCount = 0;
        } else {
            m_localFrameRate = 0;
        }
    }
    update();
}

void CVideoUI::slotUpdateImage(QImage img) {
    if (m_isLocal && m_showVideoInfo) {
        m_lastFrameTime = nowMs();
        ++m_frameCount;
    }
    m_lastImage = img;
    m_frameSize = VideoImageData::frameSize(img);
    m_cameraFailed = false;
    update();
}

void CVideoUI::resizeEvent(QResizeEvent* event) {
    IVideoUi::resizeEvent(event);
    // Frames are converted no larger than the holder's tiles show them.
    if (m_pImageData) m_pImageData->setViewSize(m_tileId, size());
}

QString CVideoUI::overlayText() const {
    if (!m_showVideoInfo || !m_pRenderManager || !m_pImageData || !m_pImageData->renderHandle()) return QString();
    VIDEO_RENDER_STAT stat{0, 0};
    m_pRenderManager->GetRenderStat(m_pImageData->renderHandle(), &stat);
    const unsigned frameRate = m_isLocal ? static_cast<unsigned>(m_localFrameRate) : stat.FrameRate;
    return QStringLiteral("%1K %2F/%3x%4")
        .arg(stat.BitRate / 1000)
        .arg(frameRate)
        .arg(m_frameSize.width())
        .arg(m_frameSize.height());
}

void CVideoUI::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The tile paints all of itself (opaque paint event): black, and the
    // frame over its part, which is filled only where the frame leaves it.
    const bool drawsFrame = (m_renderHandle || m_onExtendedDisplay) && !m_lastImage.isNull() && !m_cameraFailed;
    if (!drawsFrame) {
        painter.fillRect(rect(), Qt::black);
        if (m_cameraFailed) {
            // In place of the last, frozen picture.
            painter.setPen(QColor("#EEEEEE"));
            QFont font("Arial");
            font.setPixelSize(14);
            painter.setFont(font);
            painter.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap,
                             cameraFailureText());
        }
        if (!m_renderHandle && !m_onExtendedDisplay) return;
    } else {
        QRect target;
        fitImageRect(this, m_frameSize.width(), m_frameSize.height(), target);
        const QRegion bands = QRegion(rect()).subtracted(target);
        for (const QRect& band : bands) painter.fillRect(band, Qt::black);
        painter.drawImage(target, m_lastImage);
    }
    const QString text = overlayText();
    if (!text.isEmpty()) {
        painter.setPen(QColor("#EEEEEE"));
        QFont font("Arial");
        font.setPixelSize(12);
        painter.setFont(font);
        const QFontMetrics metrics = painter.fontMetrics();
        const int h = metrics.height();
        const QRect box(m_overlayLeftMargin + micWidth(), m_nameRect.y() - h - 2, metrics.horizontalAdvance(text) + 10,
                        h);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    if (m_showAudioInfo && g_audioState) {
        static const char* const icons[] = {":/new/prefix1/image/skin/VideoInfo_MicNoneState.png",
                                            ":/new/prefix1/image/skin/VideoInfo_MicWaitingState.png",
                                            ":/new/prefix1/image/skin/VideoInfo_MicDoneState.png"};
        const int state = g_audioState(m_userId);
        if (state >= 0 && state <= 2) {
            const QPixmap icon(QString::fromLatin1(icons[state]));
            if (!icon.isNull()) painter.drawPixmap(0, m_nameRect.y(), icon);
        }
    }
}

void CVideoUI::contextMenuEvent(QContextMenuEvent* event) {
    contextMenu();
    m_pVideoInfoAction->setChecked(m_showVideoInfo);
    m_pAudioInfoAction->setChecked(m_showAudioInfo);
    m_pMenu->move(event->globalPos());
    m_pMenu->show();
}
