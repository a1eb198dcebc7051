// VlVideoPreviewImpl: the camera preview of the video page (QML type
// VlVideoPreviewImpl of VlImpl 1.0). It publishes the last frame through its
// image provider "settingVideoProvider" and works out the size the page
// draws it at (calcRanderRegRegion), keeping the picture's aspect ratio.
// The provider is registered with the application's QML engine, or with the
// engine of the page when attachEngine is called; it is never put in place
// of another object's provider of the same name.
//
// Thread: the UI thread.
#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

class VlVideoProvider;

class VlVideoPreviewImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString providerId READ providerId WRITE setProviderId NOTIFY providerIdChanged)
    Q_PROPERTY(long imageWidth READ imageWidth NOTIFY imageWidthChanged)
    Q_PROPERTY(long imageHeight READ imageHeight NOTIFY imageHeightChanged)
    Q_PROPERTY(int randerWidth READ randerWidth NOTIFY randerWidthChanged)
    Q_PROPERTY(int randerHeight READ randerHeight NOTIFY randerHeightChanged)
public:
    explicit VlVideoPreviewImpl(QObject* parent = nullptr);
    ~VlVideoPreviewImpl() override;

    QString providerId() const { return m_providerId; }
    void setProviderId(const QString& id);
    long imageWidth() const { return m_imageWidth; }
    long imageHeight() const { return m_imageHeight; }
    int randerWidth() const { return m_randerWidth; }
    int randerHeight() const { return m_randerHeight; }

    // Registers the provider with `engine` when it has none yet.
    void attachEngine(QQmlEngine* engine);
    bool providerRegistered() const { return m_engine != nullptr; }
    // A new frame: into the provider, then refreshVideoProviw. Null frames
    // are not published.
    void setFrame(const QImage& frame);
    VlVideoProvider* provider() const { return m_provider; }

    Q_INVOKABLE bool calcRanderRegRegion(int recWidth, int recHeight);

signals:
    void providerIdChanged(QString str);
    void imageWidthChanged(long val);
    void imageHeightChanged(long val);
    void randerWidthChanged(int val);
    void randerHeightChanged(int val);
    void refreshVideoProviw();

private:
    QString m_providerId = QStringLiteral("settingVideoProvider");
    long m_imageWidth = 0;
    long m_imageHeight = 0;
    int m_randerWidth = 0;
    int m_randerHeight = 0;
    VlVideoProvider* m_provider;    // owned by m_engine once registered
    QPointer<QQmlEngine> m_engine;  // the engine it is registered with
    bool m_providerGone = false;    // the engine went away and took the provider
};
