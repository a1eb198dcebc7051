/*
 * Starts, connects and takes down the whole program. The constructor installs the services and
 * keeps a launch link, init() brings up configuration, framework, databases and windows, and then
 * looks up the web service's host. slot_lookedup() goes on from there to the upgrade check, whose
 * finish signal opens the launch link or the welcome window. After that the program is driven by
 * status changes sent over VLSignaler and handled in slot_ui_statusChange(). Lower layers reach
 * the application's objects through TopServices and the static accessors, which give null when
 * there is nothing to hand out. State lives in d, which the destructor clears near its end.
 */
#include "top/velmoraapp.h"

#include <QDebug>
#include <QDir>
#include <QStandardPaths>
#include <QUrl>
#include <memory>

#include "actions/dualdisplayctl.h"
#include "config/velmoragcdata.h"
#include "contacts/imcontactsmgr.h"
#include "database/cvelmoradb.h"
#include "database/hardwaredb.h"
#include "database/imdatabase.h"
#include "database/meetingeetable.h"
#include "database/timezonetables.h"
#include "devices/brambledevicemgr.h"
#include "devices/r7appcontext.h"
#include "devices/r7bizservice.h"
#include "entry/entryinformationbox.h"
#include "entry/entrymessagebox.h"
#include "entry/meetingimpl.h"
#include "entry/r7devicechooser.h"
#include "entry/r7startmeetingui.h"
#include "entry/weburlmeet.h"
#include "home/vlmeetinglistmgr.h"
#include "home/vlschedulemeetingdetailmgr.h"
#include "home/vlschedulemeetingwinmgr.h"
#include "home/vlsearchmgr.h"
#include "im/imbizservice.h"
#include "im/imtbldevice.h"
#include "login/joinmeetingdialog.h"
#include "login/joinmeetingwidget.h"
#include "login/welcomecontainer.h"
#include "meeting/meetingprocess.h"
#include "meeting/vlmessagebox.h"
#include "rest/uchttpapikeymgr.h"
#include "settings/vlsystemsettingmgr.h"
#include "shell/appservices.h"
#include "shell/configmgr.h"
#include "shell/coreservices.h"
#include "shell/cvllanguagemanager.h"
#include "shell/datafilesettings.h"
#include "shell/frameworkhostloader.h"
#include "shell/freedmemory.h"
#include "shell/guicommon.h"
#include "shell/homeactions.h"
#include "shell/homeside.h"
#include "shell/imeetingwindow.h"
#include "shell/logcategories.h"
#include "shell/loginusermgr.h"
#include "shell/meetingcontroller.h"
#include "shell/meetingside.h"
#include "shell/settingsside.h"
#include "shell/shellservices.h"
#include "shell/signinside.h"
#include "shell/singletonreciver.h"
#include "shell/topside.h"
#include "shell/uithread.h"
#include "shell/vlpublicfunc.h"
#include "shell/vlsignaler.h"
#include "top/systemimpl.h"
#include "top/velmoraappprivate.h"
#include "top/vlmainwinimpl.h"
#include "top/vlmainwinmgr.h"
#include "top/vlqmlengine.h"
#include "top/vlsystemtray.h"
#include "upgrade/conversationinfoimpl.h"
#include "upgrade/conversationspage.h"
#include "webservice/webservice.h"
#include "widgets/messageboxmanage.h"
#include "widgets/vltoast.h"

namespace {

// The C library's own starting size for blocks with pages of their own.
constexpr int kLargeBlockBytes = 128 * 1024;

// The key is plain ASCII, while the fallback is read as UTF-8 because some callers pass Chinese
// text.
QString Translated(const char* key, const char* fallback) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

// The entry flow's and the device dialogs' boxes go through the queue.
EntryInformationBox g_entryBoxes;

// Turns a status change's subStatus into the number of a welcome page. A sign-out sends 0 and gets
// page 1, a join without a sign-in sends 4 and gets page 2, and other values open the page saved
// by the welcome window. `welcome` is used in that last case and must not be null then.
int WelcomePage(int subStatus, const WelcomeContainer* welcome) {
    if (subStatus == 0) return 1;
    if (subStatus == 4) return 2;
    return welcome->savedStartPage();
}

}  // namespace

VelmoraApp::VelmoraApp(int& argc, char** argv) : QApplication(argc, argv), d(new VelmoraAppPrivate(this)) {
    // Comes first, so that the singletons created below can already ask the application for its
    // services through the side interfaces.
    installServices();
    // Before the meetings' threads: two heaps serve them all, and their video
    // frames never come from the heaps.
    FreedMemory::limitHeaps(2);
    FreedMemory::mapLargeBlocks(kLargeBlockBytes);
    VLPublicFunc::getInstance();
    // The number of waiting boxes keeps the tray's menu off.
    connect(MessageboxManage::getInstance(), &MessageboxManage::queuedCountChanged, this,
            &VelmoraApp::setTrayMenuEnabled);
    ImTblDevice::getInstance();
    UcHttpApiKeyMgr::createInstance();
    qCDebug(lcApp) << "argc:" << argc;
    // Arguments after the first are ignored. The link is stored and not opened here, since neither
    // windows nor web service exist yet; handlePendingLaunchLink() opens it after the upgrade
    // check.
    if (argc > 1) {
        // A launch link carries passwords: its text is never logged.
        d->pendingLaunchLink = QString::fromUtf8(argv[1]);
        qCDebug(lcApp) << "launch link of" << d->pendingLaunchLink.size() << "characters";
    }
    // Both languages are loaded up front; init() chooses the one in use once the windows exist.
    CVLLanguageManager::getInstance()->loadLanguage(1);
    CVLLanguageManager::getInstance()->loadLanguage(2);
}

// Takes things down in a fixed order: first the ways to raise a box, then devices and databases,
// then the QML engine and the framework, and last the private data. Several of these steps use d,
// so they have to stay before its deletion.
VelmoraApp::~VelmoraApp() {
    traceLog("VelmoraApp destructor\n");
    // createWindowsAndConnect() pointed these two at the entry boxes. They are detached first, so
    // that the steps below cannot raise a box through them while the program is going down.
    EntryMessageBox::setPresenter({});
    R7AppContext::setInformationBox(nullptr);
    BrambleDeviceMgr::destroyInstance();
    HardwareDB::destroyInstance();
    ImDatabase::destroyInstance();
    // The table is saved before CVelmoraDb is closed on the next line; keep this order.
    MeetingeeTable::getInstance()->save();
    CVelmoraDb::getInstance()->close();
    CDualDisplayCtl::Release();
    if (d->systemTray) d->systemTray->hideIcon();
    ConversationsPage::destroyInstance();
    ConversationInfoImpl::destroyInstance();
    d->destroyQmlEngine();
    d->releaseFramework();
    // The configuration provider set in init() hands out a pointer into d, so the providers are
    // dropped before d is deleted.
    ShellServices::reset();
    delete d;
    // The static accessors test d, and with null here they answer null instead of reaching into
    // freed memory.
    d = nullptr;
    UcHttpApiKeyMgr::destroyInstance();
}

// The cast gives null for a null pointer and for an application object of another class, and the
// accessors below build on that answer.
VelmoraApp* VelmoraApp::instance(QCoreApplication* app) { return qobject_cast<VelmoraApp*>(app); }

// Returns false when the framework cannot start, and true once the host lookup has been started.
// True says nothing about the network: the lookup's answer arrives later in slot_lookedup(), which
// may still end the program.
bool VelmoraApp::init() {
    // The environment's settings go into the configuration object first, so they are in place when
    // LoadConfig() runs.
    DataFileSettings::apply(d->config, QProcessEnvironment::systemEnvironment());
    d->config.LoadConfig(nullptr);
    d->registerMetaTypes();
    // The three providers are set before initFrameWork(), so that code run by the framework's
    // start can already ask for configuration, login state and logger.
    ShellServices::setCoreConfigProvider([this]() -> IConfConfig* { return d ? &d->config : nullptr; });
    ShellServices::setLoginProbe([] { return VelmoraApp::isLogin(); });
    ShellServices::setTraceLoggerProvider([] { return traceLogger(); });
    // A failure leaves before the QML engine, the databases and the windows are set up, so the
    // caller must not go on with a half-started application.
    if (!d->initFrameWork()) {
        qCWarning(lcApp) << "init framework fail";
        return false;
    }
    d->createQmlEngine();
    ConfigMgr::getInstance()->load();
    CVelmoraDb::getInstance()->open();
    fillAvailableTimeZoneIds();
    VlScheduleMeetingWinMgr::getInstance()->fillModels();
    ImDatabase::createInstance();
    HardwareDB::createInstance()->load();
    BrambleDeviceMgr::createInstance()->loadLocalDevices();
    // The support page's account chain runs at every IM sign-in, opened page
    // or not; it needs no web engine.
    ConversationInfoImpl::createInstance(d->threadPool, [this](VelmoraGcData* data) { addGcData(data); });
    // Creates the tray object and the windows, so it has to run before setupTray() below.
    createWindowsAndConnect();
    CDualDisplayCtl::Init();
    d->wireEngineActions();
    d->meetingProcess->init(&d->dataContainer, &d->eventSink, d->threadPool);
    d->setupTray();
    CVLLanguageManager* language = CVLLanguageManager::getInstance();
    language->setLanguage(language->currentLanguage());
    GuiCommon::setAppQss(this, QStringLiteral("QTVelmora.qss"));

    LoginParam login;
    d->config.ReadLoginParam(login);
    // QUrl finds a host only when the address has a scheme. Without one the host is empty, the
    // lookup fails and the user gets the network error box.
    const QUrl url(QString::fromStdU16String(login.WebServiceAddr), QUrl::TolerantMode);
    // The lookup does not block; the slot is called from the event loop, after init() has
    // returned.
    QHostInfo::lookupHost(url.host(QUrl::FullyDecoded), this, &VelmoraApp::slot_lookedup);
    return true;
}

// The pattern of the accessors below: null when `app` is no VelmoraApp or when d is already
// cleared. Members held by value, like this one, are there as long as d is. Those held by pointer,
// such as the tray, can also be null because they are created later, so callers have to test the
// result each time.
IConfDataContainer* VelmoraApp::dataContainer(QCoreApplication* app) {
    VelmoraApp* a = instance(app);
    return a && a->d ? &a->d->dataContainer : nullptr;
}

CConfEventSink* VelmoraApp::confEventSink(QCoreApplication* app) {
    VelmoraApp* a = instance(app);
    return a && a->d ? &a->d->eventSink : nullptr;
}

CWebService* VelmoraApp::webService(QCoreApplication* app) {
    VelmoraApp* a = instance(app);
    return a && a->d ? a->d->webService : nullptr;
}

CThreadPool* VelmoraApp::threadPool(QCoreApplication* app) {
    VelmoraApp* a = instance(app);
    return a && a->d ? a->d->threadPool : nullptr;
}

LoginImpl* VelmoraApp::loginImpl(QCoreApplication* app) {
    VelmoraApp* a = instance(app);
    return a && a->d ? &a->d->loginImpl : nullptr;
}

WebUrlMeet* VelmoraApp::webUrlMeet(QCoreApplication* app) {
    VelmoraApp* a = instance(app);
    return a && a->d ? a->d->webUrlMeet : nullptr;
}

WelcomeContainer* VelmoraApp::welcomeContainer(QCoreApplication* app) {
    VelmoraApp* a = instance(app);
    return a && a->d ? a->d->welcomeContainer : nullptr;
}

JoinMeetingDialog* VelmoraApp::joinMeetingDialog(QCoreApplication* app) {
    VelmoraApp* a = instance(app);
    return a && a->d ? a->d->joinMeetingDialog : nullptr;
}

SystemImpl* VelmoraApp::systemImpl(QCoreApplication* app) {
    VelmoraApp* a = instance(app);
    return a && a->d ? &a->d->systemImpl : nullptr;
}

// Differs from the other accessors: without a VelmoraApp it falls back to the live engine, if
// there is one. With a VelmoraApp whose private data is gone it gives null and does not fall back.
VlQmlEngine* VelmoraApp::qmlEngine(QCoreApplication* app) {
    VelmoraApp* a = instance(app);
    if (a == nullptr) return VlQmlEngine::instance();
    return a->d ? a->d->qmlEngine : nullptr;
}

MeetingProcess* VelmoraApp::meetingProcess(QCoreApplication* app) {
    VelmoraApp* a = instance(app);
    return a && a->d ? a->d->meetingProcess : nullptr;
}

// Goes through the meeting process, so the answer is null when either the process or its
// controller is missing. meetingImpl() below works the same way.
MeetingController* VelmoraApp::meetingManager(QCoreApplication* app) {
    MeetingProcess* p = meetingProcess(app);
    return p ? p->controller() : nullptr;
}

MeetingImpl* VelmoraApp::meetingImpl(QCoreApplication* app) {
    MeetingProcess* p = meetingProcess(app);
    return p ? p->meetingImpl() : nullptr;
}

VLSystemTray* VelmoraApp::systemTray(QCoreApplication* app) {
    VelmoraApp* a = instance(app);
    return a && a->d ? a->d->systemTray : nullptr;
}

bool VelmoraApp::isLogin() { return AppServices::isLogin(); }

namespace {

// What the lower sides ask of the top, each answer asked of the running
// application object (or, without one, the live QML engine) at call time.
class TopServices final : public ICoreServices,
                          public IMeetingSide,
                          public ITopSide,
                          public IHomeActions,
                          public IHomeSide,
                          public ISettingsSide,
                          public ISignInSide {
public:
    // ICoreServices
    IConfDataContainer* dataContainer() override { return VelmoraApp::dataContainer(); }
    CConfEventSink* confEventSink() override { return VelmoraApp::confEventSink(); }
    CWebService* webService() override { return VelmoraApp::webService(); }
    CThreadPool* threadPool() override { return VelmoraApp::threadPool(); }
    WebUrlMeet* webUrlMeet() override { return VelmoraApp::webUrlMeet(); }
    QQmlEngine* qmlEngine() override { return VelmoraApp::qmlEngine(); }
    // False tells the caller that there was no application object and the data was not queued.
    bool addGcData(VelmoraGcData* data) override {
        VelmoraApp* app = VelmoraApp::instance();
        if (app) app->addGcData(data);
        return app != nullptr;
    }

    // IMeetingSide
    void startMeetingByNumber(const QString& number) override {
        if (MeetingImpl* impl = VelmoraApp::meetingImpl()) impl->startMeetingByNum(number);
    }
    void joinMeetingByNumber(long number, const QString& name, const QString& email) override {
        if (MeetingImpl* impl = VelmoraApp::meetingImpl()) impl->join(number, name, email);
    }
    QWidget* meetingWindow() override {
        MeetingController* manager = VelmoraApp::meetingManager();
        return manager ? manager->meetingWindow() : nullptr;
    }
    QWidget* startMeetingChooser() override {
        MeetingController* manager = VelmoraApp::meetingManager();
        return manager ? manager->getR7StartMeetingUi() : nullptr;
    }
    bool creatingMeetingWindow() override {
        MeetingController* manager = VelmoraApp::meetingManager();
        return manager != nullptr && manager->isCreatingMeetingUi();
    }
    void markMeetingCloseRequested() override {
        if (MeetingController* manager = VelmoraApp::meetingManager()) manager->setCloseRequested(true);
    }
    void syncDeviceList() override {
        if (BrambleDeviceMgr* devices = BrambleDeviceMgr::getInstance()) devices->syncDeviceList();
    }
    MeetingController* meetingManager() override { return VelmoraApp::meetingManager(); }

    // ITopSide
    void hideOpenWindows() override {
        if (SystemImpl* system = VelmoraApp::systemImpl()) system->hideOpenWindows();
    }
    void restoreOpenWindows() override {
        if (SystemImpl* system = VelmoraApp::systemImpl()) system->restoreOpenWindows();
    }
    // Asks the support page directly and not through SystemImpl, so it does not depend on a
    // running application object.
    void showOnlineSupport() override {
        if (ConversationsPage* page = ConversationsPage::getInstance()) page->showConversation();
    }
    void setTrayIconShown(bool shown) override {
        if (VLSystemTray* tray = VelmoraApp::systemTray()) shown ? tray->showIcon() : tray->hideIcon();
    }
    void closeMainWindow() override {
        if (VlMainWinMgr* mainWin = VlMainWinMgr::getInstance()) mainWin->close();
    }
    // The answer says whether a check could be started, not how it ended; the end is announced by
    // sgl_checkUpgradeFinish.
    bool checkUpgrade() override {
        VelmoraApp* app = VelmoraApp::instance();
        if (app) app->checkUpgrade();
        return app != nullptr;
    }
    void clearShowWelcomeAfterUpgrade() override {
        if (VelmoraApp* app = VelmoraApp::instance()) app->clearShowWelcomeAfterUpgrade();
    }
    void execMessageBox(const QString& title, const QString& text, const QString& buttonText) override {
        VLMessageBox::exec(title, text, 0, nullptr, VLMessageBox::INFOMATIO, buttonText);
    }

    // IHomeActions
    bool startMeeting() override {
        SystemImpl* system = VelmoraApp::systemImpl();
        if (system) system->startMeeting();
        return system != nullptr;
    }
    void scheduleMeeting() override {
        if (SystemImpl* system = VelmoraApp::systemImpl()) system->scheduleMeeting();
    }
    void showAddContacts() override {
        if (SystemImpl* system = VelmoraApp::systemImpl()) system->addContacts();
    }

    // IHomeSide
    void refreshMeetingInvitees(unsigned int roomId) override {
        if (VlScheduleMeetingDetailMgr* details = VlScheduleMeetingDetailMgr::getInstance())
            details->refreshIfShowing(roomId);
    }

    // ISettingsSide
    void showSettingsPage(const QString& page, const QString& audioPage) override {
        VlSystemSettingMgr* settings = VlSystemSettingMgr::getInstance();
        if (!settings) settings = VlSystemSettingMgr::createInstance();
        settings->setInitPageKey(page);
        settings->setAudioInitPageKey(audioPage);
        settings->show();
    }

    // ISignInSide
    void signOut(bool keepAutoLogin) override {
        if (LoginImpl* login = VelmoraApp::loginImpl()) login->logout(keepAutoLogin);
    }
};

// Holds no data and looks up the application on each call, so a single object can stand for all
// seven interfaces and be installed while VelmoraApp is still being constructed.
TopServices g_topServices;

}  // namespace

// Each interface that TopServices implements has its own install line. One added to the class
// needs a line here too, or its callers will not reach it.
void VelmoraApp::installServices() {
    CoreServices::install(&g_topServices);
    MeetingSide::install(&g_topServices);
    TopSide::install(&g_topServices);
    HomeActions::install(&g_topServices);
    HomeSide::install(&g_topServices);
    SettingsSide::install(&g_topServices);
    SignInSide::install(&g_topServices);
}

// Only queues the pointer. The list is guarded by gcMutex, so data can be added from a thread
// other than the one that sweeps.
void VelmoraApp::addGcData(VelmoraGcData* data) {
    std::lock_guard<std::mutex> lock(d->gcMutex);
    d->gcList.push_back(data);
}

// The count is right at the moment of the lock; another thread may add data before the caller
// looks at it.
size_t VelmoraApp::gcPending() const {
    std::lock_guard<std::mutex> lock(d->gcMutex);
    return d->gcList.size();
}

void VelmoraApp::sweepGarbage() { d->sweepGarbage(false); }

// Keeps handlePendingLaunchLink() from opening the welcome window when the upgrade check finishes
// without a launch link waiting.
void VelmoraApp::clearShowWelcomeAfterUpgrade() { d->showWelcomeAfterUpgrade = false; }

void VelmoraApp::checkUpgrade() {
    d->upgradeImpl.startCheck();
    if (d->systemTray) d->systemTray->hideIcon();
}

void VelmoraApp::quitApp() {
    // The support page goes while the application is still whole. The destructor makes the same
    // call for exits that do not pass through here, so destroyInstance() has to bear being called
    // twice.
    ConversationsPage::destroyInstance();
    QCoreApplication::quit();
}

// Despite its name, `enabled` is the number of message boxes waiting in the queue, as sent by
// queuedCountChanged. That signal is connected in the constructor, before the tray exists, which
// is why the tray is tested here.
void VelmoraApp::setTrayMenuEnabled(int enabled) {
    if (d && d->systemTray) d->systemTray->setMessageBoxCount(enabled);
}

// Empty when the program was started without an argument, and again once the link has been handed
// on.
QString VelmoraApp::pendingLaunchLink() const { return d->pendingLaunchLink; }

QString VelmoraApp::dataDirectory() { return AppServices::dataDirectory(); }

// Needs the meeting process to exist, as its controller and meeting object are used without
// creating them. Of the objects made here, the tray is the one that gets this application as its
// parent.
void VelmoraApp::createWindowsAndConnect() {
    QCoreApplication::setApplicationName("Velmora");
    // The program goes on in the tray with no window open, so closing the last window must not end
    // the event loop; leaving is the work of quitApp().
    QGuiApplication::setQuitOnLastWindowClosed(false);
    d->welcomeContainer = new WelcomeContainer;
    d->joinMeetingDialog = new JoinMeetingDialog;
    d->systemTray = new VLSystemTray(this);
    d->r7StartMeetingUi = new R7StartMeetingUI;
    d->webUrlMeet = new WebUrlMeet;
    if (MeetingController* manager = d->meetingProcess->controller()) {
        manager->setR7StartMeetingUi(d->r7StartMeetingUi);
    }
    // The chooser window is read from d when a device is asked for, not now, and a cleared d gives
    // the chooser a null window.
    d->meetingProcess->setDeviceChooser([this] { return R7DeviceChooser::choose(d ? d->r7StartMeetingUi : nullptr); });
    // The IM presence: 2 while in a meeting, 1 otherwise.
    d->meetingProcess->meetingImpl()->setPresenceHandler([](int state) {
        if (ImBizService* im = ImBizService::getInstance()) im->userSetState(state);
    });
    R7AppContext::setInformationBox(&g_entryBoxes);
    EntryMessageBox::setPresenter(EntryInformationBox::presenter());
    // This connection stays for the whole run and is made before the one in slot_lookedup(). Qt
    // calls slots in the order of connection, so the launch link or welcome window is handled
    // before the tray icon is shown. Later checks come through here too and find nothing left to
    // do.
    connect(singletonReciver::getInstance(), &singletonReciver::sgl_checkUpgradeFinish, this,
            [this] { handlePendingLaunchLink(); });
    VLSignaler* hub = VLSignaler::getInstance();
    VLSignalerGuard& guard = d->signalerGuard;
    guard.connect(hub, &VLSignaler::sig_ui_statusChange, this, &VelmoraApp::slot_ui_statusChange);
    guard.connect(hub, &VLSignaler::sig_loginResponse, this, &VelmoraApp::slot_loginResponse);
    guard.connect(hub, &VLSignaler::sig_logoutResponse, this, &VelmoraApp::slot_logoutResponse);
    guard.connect(hub, &VLSignaler::sig_system_userQuitApp, this, &VelmoraApp::slot_systemUserQuitApp);
    guard.connect(hub, &VLSignaler::sig_systemTrayMenuShow, this, &VelmoraApp::slot_systemTrayMenuShow);
    connect(this, &QGuiApplication::lastWindowClosed, this, &VelmoraApp::slot_lastWindowClosed);
    connect(ImTblDevice::getInstance(), &ImTblDevice::loginImSucess, this, &VelmoraApp::slot_loginImSucess);
    // The queued connection carries messages from other threads over to the UI thread. It also
    // delays those sent from the UI thread itself, so a target is not called back from inside its
    // own postToUiThread() call.
    connect(this, &VelmoraApp::signal_toUIThread, this, &VelmoraApp::slot_toUIThread, Qt::QueuedConnection);
}

// The central switch for what the user sees. The tray and the meeting process are told each status
// first, then the matching window is shown. A case may emit a new status, in which case this slot
// runs again before the outer call has finished.
void VelmoraApp::slot_ui_statusChange(const StatusChange& sc) {
    qCDebug(lcApp) << "VelmoraApp::slot_ui_statusChange";
    if (d->systemTray) d->systemTray->setUiStatus(sc.status);
    if (d->meetingProcess) d->meetingProcess->setUiStatus(sc.status);
    switch (sc.status) {
        case UiNormal:
            qCInfo(lcApp) << "ui change to normal.";
            if (d->welcomeContainer->isVisible()) d->welcomeContainer->hide();
            if (VlMainWinMgr* mainWin = VlMainWinMgr::getInstance()) mainWin->show();
            break;
        case UiMeetingList:
            qCInfo(lcApp) << "ui change to meetinglist.";
            break;
        case UiLinkmanList:
            qCInfo(lcApp) << "ui change to linkmanlist.";
            break;
        case UiWelcome:
            qCInfo(lcApp) << "ui change to welcome.";
            showWelcomeState(sc);
            break;
        case UiMeeting:
            qCInfo(lcApp) << "ui change to meeting";
            break;
        case UiJoinMeeting:
            if (isLogin()) {
                d->joinMeetingDialog->prepareShow();
                d->joinMeetingDialog->showAndActivate();
            } else {
                // Without a sign-in the join request becomes a welcome status with subStatus 4,
                // which WelcomePage() turns into page 2. It is emitted, so the tray and the
                // meeting process hear of UiJoinMeeting first and then of UiWelcome.
                StatusChange welcome(UiWelcome, false, false);
                welcome.subStatus = 4;
                emit VLSignaler::getInstance()->sig_ui_statusChange(welcome);
            }
            break;
        case UiWelcomeJoin: {
            // Shown as a welcome state of its own, device chooser closed too.
            StatusChange welcome(UiWelcome, false, false);
            welcome.subStatus = 4;
            // Called directly and not emitted, so for the tray and the meeting process the status
            // stays UiWelcomeJoin. The window is brought up before the join widget gets its two
            // texts and starts the join.
            showWelcomeState(welcome);
            d->welcomeContainer->joinMeetingWidget()->fillAndJoin(sc.joinText1, sc.joinText2);
            break;
        }
        case UiThirdLogin:
            qCInfo(lcApp) << "ui change to ThirdLogin";
            d->runThirdLogin(sc);
            break;
        default:
            qCInfo(lcApp) << "ui change to unknow.";
            break;
    }
}

void VelmoraApp::showWelcomeState(const StatusChange& sc) {
    // A device chooser still open belongs to a start that the welcome window
    // replaces: it closes without an answer.
    if (MeetingController* manager = meetingManager(this)) {
        // The cast gives null when the controller has no chooser, and then there is nothing to
        // close.
        if (auto* chooser = qobject_cast<R7StartMeetingUI*>(manager->getR7StartMeetingUi())) chooser->closeSilently();
    }
    d->showWelcome(WelcomePage(sc.subStatus, d->welcomeContainer), sc.autoLogin, sc.keepOpenOnClose);
}

// A successful answer is only half of the sign-in: it starts the IM service, and the main window
// waits for slot_loginImSucess(). A failure shows the server's message in a box.
void VelmoraApp::slot_loginResponse(bool success, QString message, bool third) {
    qCDebug(lcApp) << "VelmoraApp::slot_loginResponse";
    if (success) {
        ImBizService::getInstance()->init();
        return;
    }
    MessageBoxInfo info;
    info.id = 4;
    info.title = Translated("VL10522", "Velmora");
    info.text = message;  // shown as plain text, whatever the server sent
    // After a failed third login the welcome window comes back once the box has been answered. In
    // the other case no callback is set and the box just closes.
    if (third) {
        info.callback = [](MessageBoxReply) {
            emit VLSignaler::getInstance()->sig_ui_statusChange(StatusChange(UiWelcome, false, false));
        };
    }
    MessageboxManage::getInstance()->showInformation(info);
}

// Second half of the sign-in, run when the IM service is signed in too. The meeting call object,
// the meeting lists and the search history are prepared before UiNormal brings up the main window.
// A failure is ignored here.
void VelmoraApp::slot_loginImSucess(bool success) {
    if (!success) return;
    if (VlMainWinMgr* mainWin = VlMainWinMgr::getInstance())
        if (VlMainWinImpl* impl = mainWin->mainWinImpl()) impl->createMeetingCall();
    if (VlMeetingListMgr* lists = VlMeetingListMgr::getInstance()) lists->loadAll();
    if (VlSearchMgr* search = VlSearchMgr::getInstance()) search->loadSearchHistorical();
    ConversationsPage::onImLoginSuccess();
    StatusChange normal(UiNormal);
    normal.subStatus = 3;
    emit VLSignaler::getInstance()->sig_ui_statusChange(normal);
    // Comes after the UiNormal status, so that a web link kept waiting for the sign-in goes on
    // from the normal state and not from the welcome window.
    if (d->webUrlMeet) d->webUrlMeet->resumePending();
}

// The server's success flag is not looked at: the user is signed out locally whatever the answer
// was. User data, support page, meeting details and contacts are cleared before the welcome status
// goes out.
void VelmoraApp::slot_logoutResponse(bool /*success*/, bool autoLogin) {
    qCDebug(lcApp) << "VelmoraApp::slot_logoutResponse";
    if (LoginUserMgr* mgr = LoginUserMgr::getInstance()) mgr->logout();
    ConversationsPage::onLogout();
    if (VlScheduleMeetingDetailMgr* detail = VlScheduleMeetingDetailMgr::getInstance()) detail->close();
    ImContactsMgr::clear();
    StatusChange welcome(UiWelcome, autoLogin, true);
    // WelcomePage() turns 0 into page 1, so the page saved by the welcome window is not used after
    // a sign-out.
    welcome.subStatus = 0;
    emit VLSignaler::getInstance()->sig_ui_statusChange(welcome);
}

void VelmoraApp::slot_systemUserQuitApp() {
    qCInfo(lcApp) << "VelmoraApp::slot_systemUserQuitApp()";
    MeetingController* manager = meetingManager(this);
    // During a meeting the quit is put off: the meeting window is asked to close, and the flag
    // lets the end of the meeting finish the quit. Without a meeting, a controller or a window the
    // program quits right away.
    if (d->dataContainer.IsInMeeting() && manager && manager->meetingWindow()) {
        manager->meetingWindow()->close();
        manager->setQuitAfterClose(true);
        return;
    }
    if (d->webService) d->webService->StopAsyncThread();
    emit VLSignaler::getInstance()->sig_userAboutQuickWinClose();
    quitApp();
}

// The way out for SIGTERM and SIGINT, where nobody may be there to answer a question. Unlike
// slot_systemUserQuitApp() it does not ask for a meeting window to exist.
void VelmoraApp::quitWithoutAsking() {
    qCDebug(lcApp) << "VelmoraApp::quitWithoutAsking";
    MeetingController* manager = meetingManager(this);
    if (d->dataContainer.IsInMeeting() && manager) {
        // As if the leave question had been answered yes; the meeting's end
        // then quits.
        manager->setQuitAfterClose(true);
        // Both flags are set before the signal, because a slot connected directly runs inside the
        // emit and has to find them already set.
        manager->setCloseRequested(true);
        emit VLSignaler::getInstance()->sig_meeting_closeRequest();
        return;
    }
    // Reached outside a meeting, or in one without a controller. In both cases that slot has no
    // window to close and quits at once.
    slot_systemUserQuitApp();
}

void VelmoraApp::slot_systemTrayMenuShow(bool isShow) {
    if (d->systemTray) d->systemTray->showMenu(isShow);
}

// Only logs, since closing the last window does not end the program.
void VelmoraApp::slot_lastWindowClosed() { qCDebug(lcApp) << "VelmoraApp::slot_lastWindowClosed"; }

void VelmoraApp::slot_networkchange(int state) {
    // 0 the connection is lost, 1 it is back; other values say nothing.
    constexpr int kNetworkToastMs = 5000;
    if (state == 0) {
        VLToast::getInstance()->showToast(
            CVLLanguageManager::getInstance()->text(QStringLiteral("VL10395"), QStringLiteral("网络连接似乎已断开")),
            kNetworkToastMs);
    } else if (state == 1) {
        VLToast::getInstance()->showToast(
            CVLLanguageManager::getInstance()->text(QStringLiteral("VL10397"), QStringLiteral("网络连接已恢复！")),
            kNetworkToastMs);
    }
}

// `target` and `msg` are plain pointers used some time after they were posted, so both have to
// stay valid until this call. With a null target the message is passed to nobody.
void VelmoraApp::slot_toUIThread(MsgHandler* target, void* msg) {
    VL_ASSERT_UI_THREAD();
    if (target) target->HandleMessage(msg);
}

// Second stage of the start, entered when the host lookup from init() is done. Without a host the
// program offers a box and nothing else; with one it starts the device service and the link
// listener and then the upgrade check.
void VelmoraApp::slot_lookedup(QHostInfo hostInfo) {
    if (hostInfo.error() != QHostInfo::NoError) {
        qCWarning(lcApp) << "network error: the web service host cannot be resolved:" << hostInfo.errorString();
        MessageBoxInfo info;
        info.id = 1;
        info.title = Translated("VL10522", "Velmora");
        info.text = Translated("VL10393", "网络异常");
        // The quit waits for the answer to the box, so the user can read why the program ends. The
        // welcome window is closed first.
        info.callback = [this](MessageBoxReply) {
            if (d->welcomeContainer) d->welcomeContainer->rejectAndClose();
            quitApp();
        };
        MessageboxManage::getInstance()->showInformation(info);
        return;
    }
    R7::R7BizService::getInstance()->init();
    d->webUrlMeet->startListener();
    d->webUrlMeet->setLoginImpl(&d->loginImpl);
    // The check may finish at any time after this, even before control
    // returns here: the gate goes on from the finish signal, with no nested
    // loop that a finish could have missed.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        connect(singletonReciver::getInstance(), &singletonReciver::sgl_checkUpgradeFinish, this, [this, connection] {
            if (d->systemTray) d->systemTray->showIcon();
            // Makes this a one-time connection, so a later upgrade check does not run it again.
            // The handle sits in a shared pointer because the lambda is built before connect()
            // returns the handle it needs.
            QObject::disconnect(*connection);
        });
    qCDebug(lcApp) << "VelmoraApp checkUpgrade";
    checkUpgrade();
}

// Runs at each finish of an upgrade check and acts on one thing at most: a launch link wins over
// the welcome window. With a link waiting, the first finish clears both the link and the flag, so
// a second finish does nothing.
void VelmoraApp::handlePendingLaunchLink() {
    if (!d->pendingLaunchLink.isEmpty()) {
        d->showWelcomeAfterUpgrade = false;
        // Copied and cleared before it is processed, so that another finish signal arriving during
        // the processing cannot open the same link twice.
        const QString link = d->pendingLaunchLink;
        d->pendingLaunchLink.clear();
        d->webUrlMeet->webUrlProcess(link);
    } else if (d->showWelcomeAfterUpgrade) {
        d->showWelcomeAfterUpgrade = false;
        emit VLSignaler::getInstance()->sig_ui_statusChange(StatusChange(UiWelcome, true, false));
    }
}

// Can be called from a worker thread, since the queued signal does the change of thread. Without
// an application object the message is dropped without notice, and the caller is not told.
void postToUiThread(MsgHandler* target, void* msg) {
    if (VelmoraApp* app = VelmoraApp::instance()) emit app->signal_toUIThread(target, msg);
}
