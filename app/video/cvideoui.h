// CVideoUI: one video channel of one participant inside a video area. It
// binds itself to the participant's stream through a render manager and the
// participant's shared frame holder, paints the last frame fitted into
// itself, and can overlay the stream's statistics and the microphone state.
// Frames arrive only through the holder's queued signal.
//
// Thread: the UI thread.
#pragma once

#include <QImage>
#include <QLabel>
#include <QMetaObject>
#include <QTimer>
#include <functional>

#include "conference/confobject.h"
#include "shell/ilanguagechangelistener.h"
#include "video/ivideoui.h"

class QAction;
class QMenu;
class VideoImageData;
struct IVideoRenderManager;

class CVideoUI : public IVideoUi, public CConfObject, public ILanguageChangeListener {
    Q_OBJECT
public:
    explicit CVideoUI(QWidget* parent = nullptr);
    ~CVideoUI() override;

    // IBaseView / IVideoView
    HWND GetWnd() override;
    BOOL BaseCreate(HWND parent) override;
    void BaseDestroy() override;
    void ShowView(BOOL show) override;
    void SetViewParam(int) override {}
    int SetRecvParam(int value) override;
    DWORD GetUserID() override { return m_userId; }
    BYTE GetChannelID() override { return m_channelId; }
    void SetUserID(DWORD userId) override { m_userId = userId; }
    void SetChannelID(BYTE channelId) override { m_channelId = channelId; }

    void onLanguageChanged() override;

    void setShowVideoInfo(bool show);
    void setShowAudioInfo(bool show);
    bool showVideoInfo() const { return m_showVideoInfo; }
    bool showAudioInfo() const { return m_showAudioInfo; }
    void setOnExtendedDisplay(bool on) { m_onExtendedDisplay = on; }
    bool onExtendedDisplay() const { return m_onExtendedDisplay; }
    void setRenderMode(int mode);
    void setBigStyle(bool big);
    void updateRenderRect();
    bool rebindLocalVideo();

    void setSortPriority(int priority) { m_sortPriority = priority; }
    int sortPriority() const { return m_sortPriority; }
    void markLocalVideo() { m_localVideo = true; }
    bool isLocalVideo() const { return m_localVideo; }
    void setVideoStateSequence(int sequence) { m_sequence = sequence; }
    int videoStateSequence() const { return m_sequence; }

    // The tile's number in the render's notify record; never a pointer.
    DWORD tileId() const { return m_tileId; }
    bool isLocal() const { return m_isLocal; }
    int renderHandle() const { return m_renderHandle; }
    VideoImageData* frameHolder() const { return m_pImageData; }
    // The last image may be the frame scaled to the tile; frameSize is the
    // size of the frame it came from.
    const QImage& lastImage() const { return m_lastImage; }
    QSize frameSize() const { return m_frameSize; }
    // What the tile says in place of a camera that failed; empty while it
    // works.
    QString cameraFailureText() const;
    QString name() const { return m_name; }
    // The name label, its text up to date (made now if not yet made).
    const QLabel* nameLabel() const;
    // The right-click menu, built on first use.
    QMenu* contextMenu();
    bool timerActive() const { return m_timer.isActive(); }
    int localFrameRate() const { return m_localFrameRate; }
    // The statistics text as the overlay draws it, empty when it is off.
    QString overlayText() const;
    // What the refresh timer runs every second.
    void timerTick();

    // The elided name label text for a name: whole up to 92 px in Arial
    // 12 pt, else the longest head of at most 79 px and "...".
    static QString elideName(const QString& name);

    // Milliseconds since the epoch; tests replace it.
    using MsClock = std::function<qint64()>;
    static void setMsClock(MsClock clock);
    // The attendee list's audio state of a user (0 off, 1 asks, 2 on; other
    // values draw no icon); none until the attendee list provides it.
    using AudioStateProvider = std::function<int(DWORD userId)>;
    static void setAudioStateProvider(AudioStateProvider provider);
    // Whether the running meeting is held on a controlled device, whose own
    // camera stands for the local user: a local tile then binds no frames of
    // its own. The meeting's device state keeps it current.
    static void setDeviceMeeting(bool on);
    static bool deviceMeeting();

signals:
    void sigShowVideoInfo(bool bShow);
    void sigShowAudioInfo(bool bShow);

public slots:
    void slotUpdateImage(QImage img);
    // The camera of this (local) tile failed: the tile says so instead of
    // freezing on its last picture, until a picture comes again.
    void showCameraFailure();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateTimer();
    void placeNameLabel();
    void elideNameLabel();
    QLabel* ensureNameLabel();
    int micWidth() const { return m_showAudioInfo ? m_micWidth : 0; }
    bool createRender(IVideoRenderManager* manager);
    static qint64 nowMs();

    DWORD m_userId = 0;
    BYTE m_channelId = 0;
    bool m_isLocal = false;
    IVideoRenderManager* m_pRenderManager = nullptr;
    int m_renderHandle = 0;
    bool m_onExtendedDisplay = false;
    VideoImageData* m_pImageData = nullptr;
    QMetaObject::Connection m_frameConnection;
    QImage m_lastImage;
    QSize m_frameSize{0, 0};
    QString m_name;
    // Made when the tile first shows it or when asked for; until then the
    // rect, style and text below are all there is of it.
    QLabel* m_nameLabel = nullptr;
    QRect m_nameRect{0, 0, 100, 18};
    bool m_nameElided = true;  // the label shows m_name (elided)
    bool m_showVideoInfo = false;
    bool m_showAudioInfo = false;
    QTimer m_timer;
    qint64 m_lastFrameTime = 0;
    int m_frameCount = 0;
    int m_localFrameRate = 0;
    int m_overlayLeftMargin = 10;
    int m_labelBottomMargin = 11;
    int m_nameStyle = -1;  // the name label's style last set: -1 none, 0 small, 1 big
    int m_micWidth = 10;
    int m_sortPriority = 0xFFFF;
    bool m_localVideo = false;
    int m_sequence = -1;
    QMenu* m_pMenu = nullptr;  // child, built by contextMenu()
    QAction* m_pVideoInfoAction = nullptr;
    QAction* m_pAudioInfoAction = nullptr;
    DWORD m_tileId;
    bool m_cameraFailed = false;  // until the next frame or render
};
