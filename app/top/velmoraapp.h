// VelmoraApp: the main program's application object. It owns the core's
// configuration, container and event sink, binds the framework host and hands
// its factory to the core, keeps the long-lived services, decides which
// top-level window the user sees (sig_ui_statusChange) and tears everything
// down in a fixed order. Every part of the program reaches the engine through
// its accessors.
//
// Thread: the UI thread; postToUiThread and addGcData from any thread.
#pragma once

#include <QApplication>
#include <QHostInfo>
#include <QString>

#include "conference/uimarshal.h"
#include "shell/statuschange.h"

class CConfEventSink;
class CThreadPool;
class CWebService;
class IConfDataContainer;
class JoinMeetingDialog;
class LoginImpl;
class MeetingController;
class MeetingImpl;
class MeetingProcess;
class SystemImpl;
class VLSystemTray;
class VelmoraAppPrivate;
class VelmoraGcData;
class VlQmlEngine;
class WebUrlMeet;
class WelcomeContainer;

class VelmoraApp : public QApplication {
    Q_OBJECT
public:
    VelmoraApp(int& argc, char** argv);
    ~VelmoraApp() override;

    // False when the program must end with -1.
    bool init();

    // The running application object, or null (another QCoreApplication).
    static VelmoraApp* instance(QCoreApplication* app = QCoreApplication::instance());

    static IConfDataContainer* dataContainer(QCoreApplication* app = QCoreApplication::instance());
    static CConfEventSink* confEventSink(QCoreApplication* app = QCoreApplication::instance());
    static CWebService* webService(QCoreApplication* app = QCoreApplication::instance());
    static CThreadPool* threadPool(QCoreApplication* app = QCoreApplication::instance());
    static LoginImpl* loginImpl(QCoreApplication* app = QCoreApplication::instance());
    static WebUrlMeet* webUrlMeet(QCoreApplication* app = QCoreApplication::instance());
    static WelcomeContainer* welcomeContainer(QCoreApplication* app = QCoreApplication::instance());
    static JoinMeetingDialog* joinMeetingDialog(QCoreApplication* app = QCoreApplication::instance());
    static MeetingController* meetingManager(QCoreApplication* app = QCoreApplication::instance());
    static MeetingImpl* meetingImpl(QCoreApplication* app = QCoreApplication::instance());
    static MeetingProcess* meetingProcess(QCoreApplication* app = QCoreApplication::instance());
    static SystemImpl* systemImpl(QCoreApplication* app = QCoreApplication::instance());
    // The application's QML engine; on another application object (tests),
    // the live engine, if any.
    static VlQmlEngine* qmlEngine(QCoreApplication* app = QCoreApplication::instance());
    static VLSystemTray* systemTray(QCoreApplication* app = QCoreApplication::instance());
    static bool isLogin();
    // Installs the top as the implementation of the interfaces through which
    // the lower sides ask it (shell/coreservices.h, meetingside.h, topside.h...).
    static void installServices();

    // Hands a finished object to the collector, which owns it from now on.
    // Any thread.
    void addGcData(VelmoraGcData* data);
    size_t gcPending() const;
    void clearShowWelcomeAfterUpgrade();
    void checkUpgrade();
    void quitApp();
    // The system asks the program to end (SIGTERM, SIGINT): a meeting is
    // left at once, without the question a user's quit asks, and the
    // program ends with 0.
    void quitWithoutAsking();
    // The number of waiting message boxes, for the tray's menu.
    void setTrayMenuEnabled(int enabled);

    QString pendingLaunchLink() const;
    // The per-user data folder: "Velmora" in the documents folder, else the
    // application data location; native separators, made when missing.
    static QString dataDirectory();

signals:
    void signal_toUIThread(MsgHandler* target, void* msg);

public slots:
    void slot_ui_statusChange(const StatusChange& status);
    void slot_loginResponse(bool success, QString message, bool third);
    void slot_loginImSucess(bool success);
    void slot_logoutResponse(bool success, bool autoLogin);
    void slot_systemUserQuitApp();
    void slot_systemTrayMenuShow(bool isShow);
    void slot_lastWindowClosed();
    void slot_networkchange(int state);
    void slot_toUIThread(MsgHandler* target, void* msg);
    void slot_lookedup(QHostInfo hostInfo);

private:
    void createWindowsAndConnect();
    void handlePendingLaunchLink();
    // The welcome window on the record's page, any open device chooser closed.
    void showWelcomeState(const StatusChange& sc);
    void sweepGarbage();

    VelmoraAppPrivate* d;
    friend class VelmoraAppPrivate;
};

// The marshal callback handed to the core: runs target's HandleMessage with
// msg later on the UI thread, in the order of posting. Any thread.
void postToUiThread(MsgHandler* target, void* msg);
