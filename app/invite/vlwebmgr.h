// VlWebMgr: process-wide object behind the web pages of the QML windows
// (context property O_WebMgr). The calendar windows' web views use
// off-the-record profiles, so nothing of a sign-in reaches the disk; each
// window hands its profile here, and deleteAllCookies drops the cookies of
// every such profile still alive. The browser engine is reached through the
// web module, and only once a web page has been shown: before that there is
// nothing to delete and nothing is loaded.
//
// Thread: the UI thread.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class VlWebMgr : public QObject {
    Q_OBJECT
public:
    static VlWebMgr* createInstance();
    static VlWebMgr* getInstance();
    // Does nothing when there is no instance.
    static void destroyInstance();
    ~VlWebMgr() override;

    // A window's web-engine profile (a QML WebEngineProfile).
    Q_INVOKABLE void addProfile(QObject* profile);
    Q_INVOKABLE void deleteAllCookies();
    // Profiles still alive.
    int profileCount() const;

private:
    explicit VlWebMgr(QObject* parent = nullptr);
    QList<QPointer<QObject>> m_profiles;
};
