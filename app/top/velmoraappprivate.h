// VelmoraAppPrivate: the application object's state: the core's objects by
// value, the host's factory, the long-lived services and the first windows.
//
// Thread: the UI thread; gcList under gcMutex from any thread.
#pragma once

#include <QTimer>
#include <list>
#include <mutex>

#include "actions/confdatacontainer.h"
#include "conference/confeventsink.h"
#include "config/confconfig.h"
#include "login/loginimpl.h"
#include "panels/qml/docimpl.h"
#include "shell/statuschange.h"
#include "shell/vlsignalerguard.h"
#include "top/systemimpl.h"
#include "upgrade/upgradeimpl.h"

class VelmoraApp;
class VelmoraGcData;
class CThreadPool;
class CWebService;
class MeetingProcess;
class WelcomeContainer;
class JoinMeetingDialog;
class R7StartMeetingUI;
class WebUrlMeet;
class VlQmlEngine;
class VLSystemTray;
struct IComponentFactory;

class VelmoraAppPrivate {
public:
    explicit VelmoraAppPrivate(VelmoraApp* q);
    virtual ~VelmoraAppPrivate();
    VelmoraAppPrivate(const VelmoraAppPrivate&) = delete;
    VelmoraAppPrivate& operator=(const VelmoraAppPrivate&) = delete;

    static void registerMetaTypes();
    bool initFrameWork();
    bool initWebService();
    void createDeviceComponents();
    void wireEngineActions();
    void setupTray();
    void showWelcome(int page, bool tryAutoLogin, bool keepOpenOnClose);
    void runThirdLogin(const StatusChange& sc);
    void createQmlEngine();
    void destroyQmlEngine();
    void releaseFramework();
    // Deletes the marked objects (all of them when `all`), on the UI thread.
    void sweepGarbage(bool all);

    VelmoraApp* q;
    IComponentFactory* factory = nullptr;
    CConfConfig config;
    CConfDataContainer dataContainer;
    CConfEventSink eventSink;
    CWebService* webService = nullptr;  // owned
    CThreadPool* threadPool = nullptr;  // owned
    std::mutex gcMutex;
    std::list<VelmoraGcData*> gcList;  // owned
    QTimer gcTimer;
    DocImpl docImpl;
    LoginImpl loginImpl;
    UpgradeImpl upgradeImpl;
    SystemImpl systemImpl;
    MeetingProcess* meetingProcess = nullptr;  // owned
    VLSignalerGuard signalerGuard;
    bool showWelcomeAfterUpgrade = true;
    WelcomeContainer* welcomeContainer = nullptr;    // owned
    JoinMeetingDialog* joinMeetingDialog = nullptr;  // owned
    VLSystemTray* systemTray = nullptr;              // child of the application object
    R7StartMeetingUI* r7StartMeetingUi = nullptr;    // owned
    WebUrlMeet* webUrlMeet = nullptr;                // owned
    QString pendingLaunchLink;
    VlQmlEngine* qmlEngine = nullptr;  // owned
    bool frameworkReleased = false;
};
