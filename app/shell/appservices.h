// AppServices: how a subsystem reaches the application's long-lived services
// (the core's container and event sink, the web service, the meeting controller
// and the windows the application object owns) and the few actions the home
// side asks of sign-in, the meeting side and the top, without including the
// application object or those sides. The top installs one table of lookups;
// every lookup asks the application object at call time, so the answer is
// always the object it holds now, and null when there is no application
// object or no table.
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
class QObject;
class QQmlEngine;
class QWidget;
class VelmoraGcData;
class WebUrlMeet;

struct AppServiceTable {
    IConfDataContainer* (*dataContainer)();
    CConfEventSink* (*confEventSink)();
    CWebService* (*webService)();
    CThreadPool* (*threadPool)();
    WebUrlMeet* (*webUrlMeet)();
    CMeetingManager* (*meetingManager)();
    // The meeting controller as the object whose signals carry the meeting's
    // changes, for widgets that connect to it without its header.
    QObject* (*meetingSignals)();
    QQmlEngine* (*qmlEngine)();
    bool (*addGcData)(VelmoraGcData* data);
    bool (*checkUpgrade)();
    void (*clearShowWelcomeAfterUpgrade)();
    // Meeting side and upgrade ask the top:
    void (*hideOpenWindows)();
    void (*restoreOpenWindows)();
    void (*showOnlineSupport)();
    void (*setTrayIconShown)(bool shown);

    // Home side asks the meeting side:
    void (*startMeetingByNumber)(const QString& number);
    void (*joinMeetingByNumber)(long number, const QString& name, const QString& email);
    QWidget* (*meetingWindow)();
    QWidget* (*startMeetingChooser)();
    bool (*creatingMeetingWindow)();
    void (*markMeetingCloseRequested)();
    // Home side asks the top:
    bool (*startMeeting)();
    void (*scheduleMeeting)();
    void (*showAddContacts)();

    // Meeting side asks the settings side:
    void (*showSettingsPage)(const QString& page, const QString& audioPage);
    // Home side asks sign-in:
    void (*signOut)(bool keepAutoLogin);
    // Home side asks the meeting side for the program's blocking box:
    void (*execMessageBox)(const QString& title, const QString& text, const QString& buttonText);
    // Upgrade asks the meeting side:
    void (*syncDeviceList)();
    // Invite and contacts ask the home side:
    void (*refreshMeetingInvitees)(uint roomId);
    // Meeting side asks the top:
    void (*closeMainWindow)();
};

class AppServices {
public:
    // The table must outlive every lookup (a static of the top); null drops it.
    static void install(const AppServiceTable* table);

    static IConfDataContainer* dataContainer();
    static CConfEventSink* confEventSink();
    static CWebService* webService();
    static CThreadPool* threadPool();
    static WebUrlMeet* webUrlMeet();
    static CMeetingManager* meetingManager();
    // The same controller as a QObject, for connecting to its signals.
    static QObject* meetingSignals();
    // The application's QML engine (the one its windows and image providers
    // live in).
    static QQmlEngine* qmlEngine();

    // Hands a finished object to the application's collector, which owns it
    // from then on; false (the caller keeps it) without an application
    // object. Any thread.
    static bool addGcData(VelmoraGcData* data);
    // Starts the application's check for a new version; false without an
    // application object.
    static bool checkUpgrade();
    // Drops the welcome window the application would show after an upgrade.
    static void clearShowWelcomeAfterUpgrade();

    // Meeting side and upgrade ask the top:
    // Closes the application's own open windows (home, about, support page,
    // calendars...) for as long as the annotation covers the shared screen,
    // and brings back what was closed.
    static void hideOpenWindows();
    static void restoreOpenWindows();
    // Opens the online-support window.
    static void showOnlineSupport();
    // Shows or hides the application's tray icon.
    static void setTrayIconShown(bool shown);
    // Home side asks the meeting side (the UI thread; without an application
    // object an action does nothing and a question answers null or false):
    // Starts the meeting of this number, as the start buttons of the
    // meeting lists do.
    static void startMeetingByNumber(const QString& number);
    // Joins the meeting of this number under this name and e-mail.
    static void joinMeetingByNumber(long number, const QString& name, const QString& email);
    // The meeting window while it exists.
    static QWidget* meetingWindow();
    // The window that chooses how a meeting starts, while it exists.
    static QWidget* startMeetingChooser();
    // Whether the meeting window is being made.
    static bool creatingMeetingWindow();
    // The meeting window's next close leaves without asking whether to.
    static void markMeetingCloseRequested();
    // Home side asks the top (the UI thread):
    // Starts a meeting of the signed-in user's own, as the home window's
    // start button does; false (nothing done) without an application object.
    static bool startMeeting();
    // Opens the window that schedules a new meeting.
    static void scheduleMeeting();
    // Opens the window that adds a contact.
    static void showAddContacts();

    // Meeting side asks the settings side (the UI thread):
    // Opens the settings window at this page (its key, e.g.
    // "Page_VideoSetting") and the audio page's tab; nothing without an
    // application object.
    static void showSettingsPage(const QString& page, const QString& audioPage);
    // Home side asks sign-in (the UI thread; without an application object
    // nothing is done):
    // Signs the user out, keeping automatic sign-in on next start or not.
    static void signOut(bool keepAutoLogin);
    // Home side asks the meeting side (the UI thread): shows the program's
    // blocking one-button notice and returns once it is answered; nothing
    // without an application object.
    static void execMessageBox(const QString& title, const QString& text, const QString& buttonText);
    // Upgrade asks the meeting side (the UI thread; nothing without an
    // application object):
    // Merges the account's room-device list with the local one.
    static void syncDeviceList();
    // An open details window of the meeting lists its new invitees.
    static void refreshMeetingInvitees(uint roomId);
    // Meeting side asks the top (the UI thread): the home window closes once
    // a meeting has been entered; nothing without an application object.
    static void closeMainWindow();

    // Whether a user is signed in (the signed-in account's record).
    static bool isLogin();
    // The per-user data folder: "Velmora" in the documents folder, else the
    // application data location; native separators, made when missing.
    static QString dataDirectory();
};
