// ChoseSharingScreenImpl: the screen picker's view-model (QML type
// ChoseSharingScreenImpl of VlImpl 1.0). load() takes a fresh snapshot of
// every screen, serves screen i to QML as "image://cssProvider<i>", then
// publishes the number of screens and the screen to preselect (the share
// frame's screen while a meeting has its floating toolbar, else the primary
// one); ok() reports the confirmed screen.
//
// Thread: the UI thread.
#pragma once

#include <QMap>
#include <QObject>
#include <QRect>
#include <QString>

class VlVideoProvider;

class ChoseSharingScreenImpl : public QObject {
    Q_OBJECT
    Q_PROPERTY(int screenCount READ screenCount WRITE setScreenCount NOTIFY screenCountChanged)
    Q_PROPERTY(int primaryScreenID READ primaryScreenID WRITE setPrimaryScreenID NOTIFY primaryScreenIDChanged)
    Q_PROPERTY(QString providerId READ providerId WRITE setProviderId NOTIFY providerIdChanged)
public:
    explicit ChoseSharingScreenImpl(QObject* parent = nullptr);
    ~ChoseSharingScreenImpl() override;

    int screenCount() const { return m_screenCount; }
    int primaryScreenID() const { return m_primaryScreenID; }
    QString providerId() const { return m_providerId; }
    // Each setter emits its notify signal, also for an unchanged value.
    void setScreenCount(int count);
    void setPrimaryScreenID(int id);
    void setProviderId(const QString& id);

    Q_INVOKABLE void load();
    Q_INVOKABLE void ok(int nScreenIndex);

    // Unregisters every provider from the QML engine (when there is one)
    // and forgets them.
    void removeProviders();
    // A new provider for screen `index`, registered under providerId + index.
    VlVideoProvider* addProvider(int index);
    // Snapshot of screen `index` into the provider; emits refreshVideoProviw.
    void grabScreen(int index, VlVideoProvider* provider);
    // What to grab of the screen at `screen` (desktop coordinates) for the
    // desktop rectangle `area`: Qt grabs a screen's whole-screen window in
    // coordinates relative to that screen.
    static QRect grabArea(const QRect& area, const QRect& screen);

    // The providers of the last load, by identifier.
    const QMap<QString, VlVideoProvider*>& providers() const { return m_providers; }

signals:
    void screenCountChanged(int nCount);
    void primaryScreenIDChanged(int nScreenID);
    void selectScreenIndex(int nScreenIndex);
    void providerIdChanged(QString str);
    void refreshVideoProviw();

private:
    int m_screenCount = 0;
    int m_primaryScreenID = 0;
    QMap<QString, VlVideoProvider*> m_providers;  // owned by the QML engine once registered
    QString m_providerId = QStringLiteral("cssProvider");
};
