// AppServices: how a subsystem reaches the application's long-lived services
// (the core's container and event sink, the web service, the meeting process
// and the windows the application object owns) without including the
// application object. The top installs one table of lookups; every lookup
// asks the application object at call time, so the answer is always the
// object it holds now, and null when there is no application object or no
// table.
//
// Thread: the table is installed on the UI thread before other threads start;
// the lookups are as thread-safe as the objects they return.
#pragma once

#include <QString>

class CConfEventSink;
class CMeetingManager;
class CThreadPool;
class CWebService;
class IConfDataContainer;
class JoinMeetingDialog;
class LoginImpl;
class MeetingImpl;
class MeetingProcess;
class QQmlEngine;
class SystemImpl;
class VLSystemTray;
class VelmoraGcData;
class WebUrlMeet;
class WelcomeContainer;

struct AppServiceTable {
    IConfDataContainer* (*dataContainer)();
    CConfEventSink* (*confEventSink)();
    CWebService* (*webService)();
    CThreadPool* (*threadPool)();
    LoginImpl* (*loginImpl)();
    WebUrlMeet* (*webUrlMeet)();
    WelcomeContainer* (*welcomeContainer)();
    JoinMeetingDialog* (*joinMeetingDialog)();
    CMeetingManager* (*meetingManager)();
    MeetingImpl* (*meetingImpl)();
    MeetingProcess* (*meetingProcess)();
    SystemImpl* (*systemImpl)();
    QQmlEngine* (*qmlEngine)();
    VLSystemTray* (*systemTray)();
    bool (*addGcData)(VelmoraGcData* data);
    bool (*checkUpgrade)();
    void (*clearShowWelcomeAfterUpgrade)();
    // meeting side and upgrade ask the top:
    void (*hideOpenWindows)();
    void (*restoreOpenWindows)();
    void (*showOnlineSupport)();
    void (*setTrayIconShown)(bool shown);
};

class AppServices {
public:
    // The table must outlive every lookup (a static of the top); null drops it.
    static void install(const AppServiceTable* table);

    static IConfDataContainer* dataContainer();
    static CConfEventSink* confEventSink();
    static CWebService* webService();
    static CThreadPool* threadPool();
    static LoginImpl* loginImpl();
    static WebUrlMeet* webUrlMeet();
    static WelcomeContainer* welcomeContainer();
    static JoinMeetingDialog* joinMeetingDialog();
    static CMeetingManager* meetingManager();
    static MeetingImpl* meetingImpl();
    static MeetingProcess* meetingProcess();
    static SystemImpl* systemImpl();
    // The application's QML engine (the one its windows and image providers
    // live in).
    static QQmlEngine* qmlEngine();
    static VLSystemTray* systemTray();

    // Hands a finished object to the application's collector, which owns it
    // from then on; false (the caller keeps it) without an application
    // object. Any thread.
    static bool addGcData(VelmoraGcData* data);
    // Starts the application's check for a new version; false without an
    // application object.
    static bool checkUpgrade();
    // Drops the welcome window the application would show after an upgrade.
    static void clearShowWelcomeAfterUpgrade();

    // meeting side and upgrade ask the top:
    // Closes the application's own open windows (home, about, support page,
    // calendars...) for as long as the annotation covers the shared screen,
    // and brings back what was closed.
    static void hideOpenWindows();
    static void restoreOpenWindows();
    // Opens the online-support window.
    static void showOnlineSupport();
    // Shows or hides the application's tray icon.
    static void setTrayIconShown(bool shown);

    // Whether a user is signed in (the signed-in account's record).
    static bool isLogin();
    // The per-user data folder: "Velmora" in the documents folder, else the
    // application data location; native separators, made when missing.
    static QString dataDirectory();
};
