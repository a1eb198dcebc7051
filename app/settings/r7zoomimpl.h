// R7ZoomImpl: the framing rectangle and zoom of the Bramble device camera on
// the video page (QML type R7ZoomImpl of VlImpl 1.0). load() reads the stored
// rectangle and zoom; the video settings object saves through
// saveZoomSettings and asks isZoomChanged; save() and reset() change nothing.
//
// Thread: the UI thread.
#pragma once

#include <QObject>
#include <QString>

class R7ZoomImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(int maskX READ maskX WRITE setMaskX NOTIFY maskXChanged)
    Q_PROPERTY(int maskY READ maskY WRITE setMaskY NOTIFY maskYChanged)
    Q_PROPERTY(int maskWidth READ maskWidth WRITE setMaskWidth NOTIFY maskWidthChanged)
    Q_PROPERTY(int maskHeight READ maskHeight WRITE setMaskHeight NOTIFY maskHeightChanged)
    Q_PROPERTY(int maskZoom READ maskZoom WRITE setMaskZoom NOTIFY maskZoomChanged)
    Q_PROPERTY(int height READ height WRITE setHeight NOTIFY heightChanged)
    Q_PROPERTY(int width READ width WRITE setWidth NOTIFY widthChanged)
public:
    explicit R7ZoomImpl(QObject* parent = nullptr);
    ~R7ZoomImpl() override;

    int maskX() const { return m_maskX; }
    int maskY() const { return m_maskY; }
    int maskWidth() const { return m_maskWidth; }
    int maskHeight() const { return m_maskHeight; }
    int maskZoom() const { return m_maskZoom; }
    int height() const { return m_height; }
    int width() const { return m_width; }

    // The stored resolution ("w*h", default "1280*720").
    QString savedResolution() const;
    // Stores the current rectangle, `zoom` and `resolution` ("," as "*").
    void saveZoomSettings(int zoom, const QString& resolution);
    int xPermyriad() const;
    int yPermyriad() const;
    // 100 x width / maskWidth (100 for a mask width of 0 or less).
    int scaling() const;
    // Whether the stored device values differ from the current ones.
    bool isZoomChanged() const;

signals:
    void maskXChanged(int value);
    void maskYChanged(int value);
    void maskWidthChanged(int value);
    void maskHeightChanged(int value);
    void maskZoomChanged(int value);
    void heightChanged(int value);
    void widthChanged(int value);

public:
    Q_INVOKABLE void setMaskX(int value);
    Q_INVOKABLE void setMaskY(int value);
    Q_INVOKABLE void setMaskWidth(int value);
    Q_INVOKABLE void setMaskHeight(int value);
    Q_INVOKABLE void setMaskZoom(int value);
    Q_INVOKABLE void setHeight(int value);
    Q_INVOKABLE void setWidth(int value);
    Q_INVOKABLE bool load();
    Q_INVOKABLE bool save();
    Q_INVOKABLE bool reset();

private:
    int m_maskX = 0;
    int m_maskY = 0;
    int m_maskWidth = 0;
    int m_maskHeight = 0;
    int m_maskZoom = 0;
    int m_height = 174;
    int m_width = 230;
};
