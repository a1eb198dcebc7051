// VideoSettingImpl: the object of the video page (QML type VideoSettingImpl
// of VlImpl 1.0): camera, resolution, video input, overlay, codec, frame
// rate and bitrate of the chosen camera with its live preview; in a meeting
// held on a Bramble device, the device's camera and resolutions with the
// zoom rectangle, saved to the device. Nothing reaches the configuration
// before save().
//
// The preview runs on frame holder 0: the camera's local render hands every
// frame to the holder on the render thread, the holder keeps only the newest
// and posts it here; the preview tells the holder the size it draws at.
//
// Thread: the UI thread.
#pragma once

#include <QImage>
#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <memory>

// Only pointers to these two classes appear in this header, so declaring them is enough. A file
// that calls through r7ZoomImpl() or videoPreviewImpl() has to include their own headers.
class R7ZoomImpl;
class VlVideoPreviewImpl;
class VideoSettingImplPrivate;

// Each property getter returns a stored m_ member, and QML reads it again only when the NOTIFY
// signal fires. A member changed without its signal leaves bindings showing the old value.
class VideoSettingImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(int curCameraIndex READ curCameraIndex WRITE setCurCameraIndex NOTIFY curCameraIndexChanged)
    Q_PROPERTY(QStringList cameraList READ cameraList WRITE setCameraList NOTIFY cameraListChanged)
    Q_PROPERTY(
        int curResolutionIndex READ curResolutionIndex WRITE setCurResolutionIndex NOTIFY curResolutionIndexChanged)
    Q_PROPERTY(
        QString curResolutionText READ curResolutionText WRITE setCurResolutionText NOTIFY curResolutionTextChanged)
    Q_PROPERTY(QStringList resolutionList READ resolutionList WRITE setResolutionList NOTIFY resolutionListChanged)
    Q_PROPERTY(
        int curVideoInputIndex READ curVideoInputIndex WRITE setCurVideoInputIndex NOTIFY curVideoInputIndexChanged)
    Q_PROPERTY(QStringList videoInputList READ videoInputList WRITE setVideoInputList NOTIFY videoInputListChanged)
    Q_PROPERTY(
        int curVideoEncodeIndex READ curVideoEncodeIndex WRITE setCurVideoEncodeIndex NOTIFY curVideoEncodeIndexChanged)
    Q_PROPERTY(QStringList videoEncodeList READ videoEncodeList WRITE setVideoEncodeList NOTIFY videoEncodeListChanged)
    Q_PROPERTY(bool showVideoInfo READ showVideoInfo WRITE setShowVideoInfo NOTIFY showVideoInfoChanged)
    Q_PROPERTY(int videoFramerateMax READ videoFramerateMax WRITE setVideoFramerateMax NOTIFY videoFramerateMaxChanged)
    Q_PROPERTY(int videoFramerateMin READ videoFramerateMin WRITE setVideoFramerateMin NOTIFY videoFramerateMinChanged)
    Q_PROPERTY(
        int videoFramerateValue READ videoFramerateValue WRITE setVideoFramerateValue NOTIFY videoFramerateValueChanged)
    Q_PROPERTY(
        int videoFramerateStep READ videoFramerateStep WRITE setVideoFramerateStep NOTIFY videoFramerateStepChanged)
    Q_PROPERTY(int videoBitrateMax READ videoBitrateMax WRITE setVideoBitrateMax NOTIFY videoBitrateMaxChanged)
    Q_PROPERTY(int videoBitrateMin READ videoBitrateMin WRITE setVideoBitrateMin NOTIFY videoBitrateMinChanged)
    Q_PROPERTY(int videoBitrateValue READ videoBitrateValue WRITE setVideoBitrateValue NOTIFY videoBitrateValueChanged)
    Q_PROPERTY(int videoBitrateStep READ videoBitrateStep WRITE setVideoBitrateStep NOTIFY videoBitrateStepChanged)
    Q_PROPERTY(bool videoInputEnable READ videoInputEnable WRITE setVideoInputEnable NOTIFY videoInputEnableChanged)
    Q_PROPERTY(bool moreSetEnable READ moreSetEnable WRITE setMoreSetEnable NOTIFY moreSetEnableChanged)
    Q_PROPERTY(bool lockBitrate READ lockBitrate WRITE setLockBitrate NOTIFY lockBitrateChanged)
    Q_PROPERTY(bool r7ZoomEnable READ r7ZoomEnable WRITE setR7ZoomEnable NOTIFY r7ZoomEnableChanged)
public:
    explicit VideoSettingImpl(QObject* parent = nullptr);
    // Has to be defined where VideoSettingImplPrivate is complete, because unique_ptr deletes it
    // there. Defaulting it in this header would not compile in files that see only the forward
    // declaration.
    ~VideoSettingImpl() override;

    // One row of the resolution table; rates are bits per frame.
    struct Resolution {
        // Not owned by the row: the characters must live as long as the table, as string literals
        // do.
        const char* text;
        int width;
        int height;
        // Being per frame, a rate gives a bitrate only once multiplied by the frame rate: 20000
        // bits per frame at 15 frames per second is 300000 bit/s, or 300 kbit/s.
        int nominal;
        int low;
        int high;
    };
    // Valid indices are 0 to 6. A definition with fewer than seven initialisers still compiles and
    // ends in zeroed rows whose text is null.
    static const Resolution kResolutions[7];
    // The preview's viewer number at frame holder 0.
    static constexpr unsigned kPreviewViewer = 0xFFFFFFF0u;

    int curCameraIndex() const { return m_curCameraIndex; }
    QStringList cameraList() const { return m_cameraList; }
    int curResolutionIndex() const { return m_curResolutionIndex; }
    // Held on its own, not looked up in resolutionList by curResolutionIndex, so code that changes
    // one of the three has to keep the others in step.
    QString curResolutionText() const { return m_curResolutionText; }
    QStringList resolutionList() const { return m_resolutionList; }
    int curVideoInputIndex() const { return m_curVideoInputIndex; }
    QStringList videoInputList() const { return m_videoInputList; }
    int curVideoEncodeIndex() const { return m_curVideoEncodeIndex; }
    QStringList videoEncodeList() const { return m_videoEncodeList; }
    bool showVideoInfo() const { return m_showVideoInfo; }
    int videoFramerateMax() const { return m_videoFramerateMax; }
    int videoFramerateMin() const { return m_videoFramerateMin; }
    int videoFramerateValue() const { return m_videoFramerateValue; }
    int videoFramerateStep() const { return m_videoFramerateStep; }
    int videoBitrateMax() const { return m_videoBitrateMax; }
    int videoBitrateMin() const { return m_videoBitrateMin; }
    int videoBitrateValue() const { return m_videoBitrateValue; }
    int videoBitrateStep() const { return m_videoBitrateStep; }
    bool videoInputEnable() const { return m_videoInputEnable; }
    bool moreSetEnable() const { return m_moreSetEnable; }
    bool lockBitrate() const { return m_lockBitrate; }
    bool r7ZoomEnable() const { return m_r7ZoomEnable; }

    void setCurCameraIndex(int v);
    // List and index are separate properties with separate signals. QML handlers can run between
    // the two changes and read an old index against a new list.
    void setCameraList(const QStringList& v);
    void setCurResolutionIndex(int v);
    void setResolutionList(const QStringList& v);
    void setCurVideoInputIndex(int v);
    void setVideoInputList(const QStringList& v);
    void setCurVideoEncodeIndex(int v);
    void setVideoEncodeList(const QStringList& v);
    void setShowVideoInfo(bool v);
    // The bounds change one at a time. Moving a range from 8..30 to 35..60 with the minimum first
    // shows 35 above 30 for a moment; setting the maximum first avoids that. The bitrate bounds
    // below are split in the same way.
    void setVideoFramerateMax(int v);
    void setVideoFramerateMin(int v);
    void setVideoFramerateValue(int v);
    void setVideoFramerateStep(int v);
    void setVideoBitrateMax(int v);
    void setVideoBitrateMin(int v);
    void setVideoBitrateValue(int v);
    void setVideoBitrateStep(int v);
    void setVideoInputEnable(bool v);
    void setMoreSetEnable(bool v);
    void setR7ZoomEnable(bool v);

    // The last frame the preview received.
    QImage lastFrame() const { return m_lastFrame; }
    // Whether the preview holds frame holder 0.
    bool previewRunning() const;

    // The device's resolution list ("w,h;w,h"): "w*h" texts in reverse
    // order; empty when the text is malformed.
    static QStringList deviceResolutions(const QString& text);

signals:
    // Qt expects the one argument of a NOTIFY signal to be the property's new value, so a change
    // of property type has to be made in its signal too.
    void curCameraIndexChanged(int value);
    void cameraListChanged(QStringList value);
    void curResolutionIndexChanged(int value);
    void curResolutionTextChanged(QString value);
    void resolutionListChanged(QStringList value);
    void curVideoInputIndexChanged(int value);
    void videoInputListChanged(QStringList value);
    void curVideoEncodeIndexChanged(int value);
    void videoEncodeListChanged(QStringList value);
    void showVideoInfoChanged(bool value);
    void videoFramerateMaxChanged(int value);
    void videoFramerateMinChanged(int value);
    void videoFramerateValueChanged(int value);
    void videoFramerateStepChanged(int value);
    void videoBitrateMaxChanged(int value);
    void videoBitrateMinChanged(int value);
    void videoBitrateValueChanged(int value);
    void videoBitrateStepChanged(int value);
    void videoInputEnableChanged(bool value);
    void moreSetEnableChanged(bool value);
    void lockBitrateChanged(bool value);
    void r7ZoomEnableChanged(bool value);

public slots:
    void slotReload();
    void slotUpdateVideoPreview();
    // Taken by value so that a queued call carries its own handle to the pixels. QImage is a type
    // Qt already knows, so no metatype registration is needed for the queue.
    void slotUpdateImage(QImage img);

public:
    // Both the WRITE function of its property and an invokable: QML may assign curResolutionText
    // or call this, and both run the same code. setLockBitrate() is set up the same way.
    Q_INVOKABLE void setCurResolutionText(const QString& text);
    Q_INVOKABLE void setLockBitrate(bool lock);
    Q_INVOKABLE bool load();
    Q_INVOKABLE bool save();
    Q_INVOKABLE bool reset();
    Q_INVOKABLE bool onCameraActivated(int index);
    Q_INVOKABLE bool onResolutionActivated(int index);
    Q_INVOKABLE bool onVideoInputDeviceActivated(int index);
    // An ordinary method, although QML's handler for showVideoInfoChanged would have the same
    // name. The shared name makes no connection: something has to call it.
    Q_INVOKABLE bool onShowVideoInfoChanged(bool show);
    Q_INVOKABLE bool onVideoEncoderActivated(int index);
    Q_INVOKABLE void onVideoFramerateChanged(int fps);
    Q_INVOKABLE void onVideoBitrateChanged(int kbps);
    // QML takes ownership of a QObject returned from an invokable if it has no parent and no
    // ownership set, and may then collect it. The returned object therefore needs a parent or
    // explicit C++ ownership, as does the one from videoPreviewImpl().
    Q_INVOKABLE R7ZoomImpl* r7ZoomImpl() const;
    Q_INVOKABLE VlVideoPreviewImpl* videoPreviewImpl() const;

private:
    // Lets the private class write the m_ members directly. Such a write skips the setter, so the
    // matching signal has to be emitted separately.
    friend class VideoSettingImplPrivate;
    // Declared before the other members, so it is built first and destroyed last among them. The
    // private class's constructor and destructor must not touch the members below, which are not
    // yet built in the one case and may be gone in the other.
    std::unique_ptr<VideoSettingImplPrivate> d;

    // -1 stands for no selection in the four index members, since 0 is already the first row of a
    // list.
    int m_curCameraIndex = -1;
    QStringList m_cameraList;
    int m_curResolutionIndex = -1;
    QString m_curResolutionText;
    QStringList m_resolutionList;
    int m_curVideoInputIndex = -1;
    QStringList m_videoInputList;
    int m_curVideoEncodeIndex = -1;
    QStringList m_videoEncodeList;
    bool m_showVideoInfo = false;
    int m_videoFramerateMax = 30;
    int m_videoFramerateMin = 8;
    int m_videoFramerateValue = 15;
    int m_videoFramerateStep = 1;
    int m_videoBitrateMax = 124;
    int m_videoBitrateMin = 20;
    int m_videoBitrateValue = 300;
    int m_videoBitrateStep = 100;
    bool m_videoInputEnable = true;
    bool m_moreSetEnable = true;
    bool m_lockBitrate = false;
    bool m_r7ZoomEnable = false;
    // Null until a frame is stored. Copies share the pixels, so an image handed out by lastFrame()
    // stays intact when a newer frame replaces this one.
    QImage m_lastFrame;
    // Handles for QObject::disconnect(). A connection to a lambda without a context object does
    // not end with this object, so its handle is the way to cut it.
    QList<QMetaObject::Connection> m_connections;
};
