/*
 * Brings the core up, keeps its long-lived parts and takes them down again. initFrameWork() starts
 * the host, hands its factory to the data container, then sets up REST, the web service, devices
 * and the meeting process from the stored configuration. wireEngineActions() and setupTray() use
 * the pointers made there, so they come after it. Finished request objects collect in gcList,
 * which a timer empties on the UI thread. releaseFramework() undoes the start-up, and the
 * destructor deletes the windows and the web service.
 */
#include "top/velmoraappprivate.h"

#include <QDebug>
#include <QDir>
#include <QMetaType>
#include <QUrl>
#include <algorithm>
#include <atomic>

#include "config/networkproxy.h"
#include "config/velmoragcdata.h"
#include "devices/r7records.h"
#include "entry/r7startmeetingui.h"
#include "entry/weburlmeet.h"
#include "im/imresponsepkgheader.h"
#include "login/joinmeetingdialog.h"
#include "login/vlthirdloginwidget.h"
#include "login/welcomecontainer.h"
#include "meeting/meetingprocess.h"
#include "nexel32/iwnetwork.h"
#include "panels/qml/fsuint32.h"
#include "qml/qmlresources.h"
#include "rest/basehttprequest.h"
#include "rest/httpapiaction.h"
#include "rest/intercomuserhttpapiaction.h"
#include "rest/threadpool.h"
#include "rest/uchttpapikeymgr.h"
#include "rest/userloginbosshttpapiaction.h"
#include "shell/cvllanguagemanager.h"
#include "shell/frameworkhostloader.h"
#include "shell/logcategories.h"
#include "shell/loginusermgr.h"
#include "shell/meetingcontroller.h"
#include "shell/meetingrecords.h"
#include "shell/vlsignaler.h"
#include "top/velmoraapp.h"
#include "top/vlmainwinmgr.h"
#include "top/vlqmlengine.h"
#include "top/vlsystemtray.h"
#include "upgrade/getclientversionservice.h"
#include "webservice/webservice.h"
#include "widgets/messageboxmanage.h"

// Lets MsgHandler* pass through qRegisterMetaType below, so that the marshal signal can carry the
// pointer in a queued call.
Q_DECLARE_METATYPE(MsgHandler*)

namespace {
// Device components are made once per process, whatever happens to the
// application object.
std::atomic<bool> g_audioDeviceMade{false};
std::atomic<bool> g_videoDeviceMade{false};
}  // namespace

VelmoraAppPrivate::VelmoraAppPrivate(VelmoraApp* q) : q(q) {
    // Finished request objects are deleted here on the UI thread: they may
    // own Qt objects, which must not die on another thread.
    gcTimer.setInterval(500);
    // Only objects that report isNeedDelete() go on a tick; a request still at work stays listed
    // for a later one. With q as context the connection ends when the application object dies.
    QObject::connect(&gcTimer, &QTimer::timeout, q, [this] { sweepGarbage(false); });
    gcTimer.start();
}

// Does not touch threadPool, meetingProcess or qmlEngine: releaseFramework() and
// destroyQmlEngine() delete those and must have run before. The members held by value, such as
// dataContainer and loginImpl, die only after this body has finished.
VelmoraAppPrivate::~VelmoraAppPrivate() {
    gcTimer.stop();
    delete webUrlMeet;
    webUrlMeet = nullptr;
    delete welcomeContainer;
    welcomeContainer = nullptr;
    delete joinMeetingDialog;
    joinMeetingDialog = nullptr;
    delete r7StartMeetingUi;
    r7StartMeetingUi = nullptr;
    // Whatever is still waiting once the workers have stopped has no user left.
    sweepGarbage(true);
    // The version query's answer must not reach for the worker once it is gone.
    GetClientVersionService::getInstance()->withdraw();
    delete webService;
    webService = nullptr;
    // The last line of an orderly shut-down.
    qCDebug(lcApp) << "shut down: the application's parts are released";
}

// Queued connections look up argument types by the name written in the signal, so this must run
// before the first queued emission. The device list is registered twice because a signature may
// spell it with or without its namespace.
void VelmoraAppPrivate::registerMetaTypes() {
    qRegisterMetaType<DWORD>("DWORD");
    qRegisterMetaType<BYTE>("BYTE");
    qRegisterMetaType<UIStatus>("UIStatus");
    qRegisterMetaType<StatusChange>("StatusChange");
    qRegisterMetaType<MeetingRequest>("MeetingRequest");
    qRegisterMetaType<ScheduleRequest>("ScheduleRequest");
    qRegisterMetaType<ScheduleResponse>("ScheduleResponse");
    qRegisterMetaType<MeetingResponse>("MeetingResponse");
    qRegisterMetaType<FS_UINT32>("FS_UINT32");
    qRegisterMetaType<R7::R7DeviceInfoList>("R7DeviceInfoList");
    qRegisterMetaType<R7::R7DeviceInfo>("R7DeviceInfo");
    qRegisterMetaType<MeetingStopResponse>("MeetingStopResponse");
    qRegisterMetaType<ImResponsePkgHeader>("ImResponsePkgHeader");
    // The other argument types of the hub and of the marshal signal, so that
    // each can also be delivered queued.
    qRegisterMetaType<R7::Base::R7StateType>("R7::Base::R7StateType");
    qRegisterMetaType<R7::R7DeviceInfoList>("R7::R7DeviceInfoList");
    qRegisterMetaType<uint64_t>("uint64_t");
    qRegisterMetaType<uint32_t>("uint32_t");
    qRegisterMetaType<MsgHandler*>("MsgHandler*");
}

// Returns false when the host or the container fails to start. After a container failure factory
// stays set, so releaseFramework() still takes its full path and releases the host.
bool VelmoraAppPrivate::initFrameWork() {
    qCInfo(lcApp) << "start to init framework";
    OldClientConfig client;
    config.ReadClientConfig(client);
    const QString exeDir = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    const QString dataDir = VelmoraApp::dataDirectory();

    // The two utf16() pointers reach into exeDir and dataDir; as named locals these outlive the
    // call, which temporaries in an earlier statement would not.
    const HRESULT hr = initFrameworkHost(0, reinterpret_cast<const char16_t*>(exeDir.utf16()),
                                         reinterpret_cast<const char16_t*>(dataDir.utf16()), &factory);
    if (FAILED(hr)) {
        // releaseFramework() takes a null factory as the sign that no host is running and then
        // leaves the core calls out.
        factory = nullptr;
        qCWarning(lcApp) << "fail to init framework frame env." << Qt::hex << static_cast<quint32>(hr);
        return false;
    }
    const std::u16string loggerName = client.ProductName.empty() ? u"VelmoraDesktop" : client.ProductName;
    bindTraceLogger(factory, loggerName.c_str(), 3, 2);
    traceLog("%s init framework frame env success.\n", "VelmoraAppPrivate::initFrameWork");

    eventSink.SetContainer(&dataContainer);
    eventSink.CreateNotifyWnd(nullptr, u"VideoDeviceNotifyWnd");
    // Zero means failure here, unlike the HRESULT above. The container gets postToUiThread so that
    // the core can have its handlers run on the UI thread.
    if (dataContainer.Init(factory, &eventSink, &config, nullptr, nullptr, &postToUiThread) == 0) {
        traceLog("%s data container init failed.\n", "VelmoraAppPrivate::initFrameWork");
        qCWarning(lcApp) << "data container init failed";
        return false;
    }
    dataContainer.SetAppStep(0);

    IConfConfig* cfg = dataContainer.GetConfig();
    LoginParam login;
    NetworkParam net;
    cfg->ReadLoginParam(login);
    cfg->ReadNetParam(net);
    // Switches only the local copy to a direct connection, so the stored proxy type survives for
    // when the proxy is turned on again. MakeLoginAddrLink() below sees the same changed copy.
    if (net.UseProxy == 0) net.ProxyType = WNET_MODE_DIRECT;
    ApplyNetworkProxy(dataContainer.GetNetwork(), net);
    // A stored link is kept as it is; only an empty one is built, and it is written back only if
    // building it worked.
    if (login.ServerAddrLink.empty()) {
        if (cfg->MakeLoginAddrLink(login, net)) cfg->WriteLoginParam(login);
    }

    // The REST client: key positions, vendor signature and transport limits
    // come from the configuration, then the pool and the two roots.
    UcHttpApiKeyMgr::setCryptoAuthPositions(client.CryptoAuthPos1, client.CryptoAuthPos2);
    UserLoginBossHttpApiAction::SetVendorSign(QString::fromStdString(client.VendorSign));
    CIntercomUserHttpApiAction::SetUsersEndpoint(QString::fromStdString(client.Intercom.UsersEndpoint));
    CBaseHttpRequest::SetTransportSettings(QString::fromStdString(login.RestCaFile),
                                           static_cast<qint64>(client.RestMaxReplyBytes));
    // Must exist before wireEngineActions(), which hands this pointer to loginImpl.
    threadPool = new CThreadPool(4);
    CHttpApiAction::InitRootUrl(login.HttpApiRootUrl, login.LocalRootUrl);
    initWebService();
    createDeviceComponents();
    meetingProcess = new MeetingProcess;
    return true;
}

// Uses only the first entry of the ';' separated address list. The container gets the service only
// after Init() has succeeded; on a false return webService is still set, and the destructor
// deletes it.
bool VelmoraAppPrivate::initWebService() {
    webService = new CWebService;
    webService->SetRequestMode(2);
    LoginParam login;
    config.ReadLoginParam(login);
    // A request that never left is tried again; each attempt may wait the
    // full time-out, so a stored count is bounded.
    constexpr uint32_t kMaxWebServiceRetries = 5;
    // A stored count of 8 becomes 5, while 3 stays 3.
    webService->m_dwRetryCount = std::min(login.WebServiceRetryCount, kMaxWebServiceRetries);
    webService->SetCaFile(login.WebServiceCaFile);
    // "a;b" gives "a"; an empty setting gives an empty string, which ends the set-up on the next
    // line.
    const QString first = QString::fromStdU16String(login.WebServiceAddr).split(';').value(0);
    if (first.isEmpty()) return false;
    if (webService->Init(first.toStdString()) == 0) {
        qCWarning(lcApp) << "webservice init faile";
        return false;
    }
    dataContainer.SetGlobalWebService(webService);
    return true;
}

// A flag is set only when its component was really made, so a later call tries again after a
// failure but never makes a second one after a success.
void VelmoraAppPrivate::createDeviceComponents() {
    if (!g_audioDeviceMade.load()) g_audioDeviceMade = dataContainer.CreateAudioDeviceCom() != 0;
    if (!g_videoDeviceMade.load()) g_videoDeviceMade = dataContainer.CreateVideoDeviceCom() != 0;
}

// Passes webService and threadPool as they are now, so it must follow initFrameWork(); earlier
// both would be null.
void VelmoraAppPrivate::wireEngineActions() {
    docImpl.bindContainer(&dataContainer);
    docImpl.registerNotify();
    loginImpl.bindLoginActions(&dataContainer, webService, threadPool);
}

// Needs systemTray, meetingProcess and welcomeContainer in place, as it uses them without a null
// check.
void VelmoraAppPrivate::setupTray() {
    systemTray->init();
    // A click on the icon brings the home window back, once someone is signed in.
    QObject::connect(systemTray, &VLSystemTray::activedByClick, q, [] {
        LoginUserMgr* users = LoginUserMgr::getInstance();
        VlMainWinMgr* mainWin = VlMainWinMgr::getInstance();
        if (users != nullptr && users->isLogin() && mainWin != nullptr) mainWin->show();
    });
    // A second receiver of the same click. With the controller as receiver, Qt drops the
    // connection when the controller is destroyed.
    if (MeetingController* meeting = meetingProcess->controller())
        QObject::connect(systemTray, &VLSystemTray::activedByClick, meeting, &MeetingController::showFromTray);
    systemTray->showIcon();
    welcomeContainer->setLoginImpl(&loginImpl);
    welcomeContainer->setSystemTray(systemTray);
}

// Page 1 gets the quitting close handler even when keepOpenOnClose is true; another page gets it
// only when that is false. For page 0 with keepOpenOnClose true, no handler is set here.
void VelmoraAppPrivate::showWelcome(int page, bool tryAutoLogin, bool keepOpenOnClose) {
    if (!keepOpenOnClose || page == 1) {
        WelcomeContainer* welcome = welcomeContainer;
        VelmoraApp* app = q;
        welcomeContainer->setCloseHandler([welcome, app] {
            welcome->rejectAndClose();
            app->quitApp();
        });
    }
    if (tryAutoLogin) {
        LoginParam login;
        config.ReadLoginParam(login);
        // Automatic login needs both stored flags, since without a saved password there is nothing
        // to sign in with.
        if (login.SavePwd != 0 && login.AutoLogin != 0) welcomeContainer->startAutoLogin();
    }
    welcomeContainer->prepareShow();
    welcomeContainer->showAndActivate();
    welcomeContainer->switchToPage(page);
}

// Runs the login widget and reads its result right after execIt(). Success goes on to loginImpl; a
// cancel returns to the welcome window at once, and an error does so after its message box is
// answered.
void VelmoraAppPrivate::runThirdLogin(const StatusChange& sc) {
    VLThirdLoginWidget widget;
    QMetaObject::Connection finished = QObject::connect(&widget, &VLThirdLoginWidget::finishedLogin, &widget, [&] {
        qCDebug(lcApp) << "third login widget close";
        widget.close();
    });
    // Google wins if both flags are set; with neither, the user goes straight back to the welcome
    // window.
    if (sc.googleLogin) {
        widget.d()->setLoginType(0);
    } else if (sc.facebookLogin) {
        widget.d()->setLoginType(1);
    } else {
        emit VLSignaler::getInstance()->sig_ui_statusChange(StatusChange(UiWelcome, false, false));
        return;
    }
    widget.d()->init();
    widget.d()->execIt();
    QObject::disconnect(finished);
    qCDebug(lcApp) << "check third login success or not ";
    if (widget.d()->success()) {
        // The widget is a local object, so its login info has to be fetched before this function
        // returns.
        loginImpl.startThirdLogin(widget.d()->getLoginInfo());
        return;
    }
    // Captures nothing, so the message box can still call it after this function and its widget
    // are gone. The reply makes no difference.
    const auto backToWelcome = [](MessageBoxReply) {
        emit VLSignaler::getInstance()->sig_ui_statusChange(StatusChange(UiWelcome, false, false));
    };
    if (widget.d()->isCanceled()) {
        backToWelcome(MessageBoxReplyYes);
        return;
    }
    QString message = widget.d()->errorString();
    if (message.isEmpty()) {
        message = CVLLanguageManager::getInstance()->text(QStringLiteral("VL10380"), QStringLiteral("第三方登录失败"));
    }
    MessageBoxInfo info;
    info.id = 4;
    info.title = CVLLanguageManager::getInstance()->text(QStringLiteral("VL10522"), QStringLiteral("Velmora"));
    info.text = message;  // the dialog's error text, shown as plain text
    info.callback = backToWelcome;
    MessageboxManage::getInstance()->showInformation(info);
}

// The singletons come first so that they exist before setup() runs. A repeated call keeps the
// engine already made.
void VelmoraAppPrivate::createQmlEngine() {
    createQmlSingletons();
    if (qmlEngine == nullptr) {
        initQmlResources();
        qmlEngine = new VlQmlEngine;
        qmlEngine->setup();
    }
}

// Reverse order of createQmlEngine(): the singletons outlive the engine that was set up after
// them. Without an engine the delete does nothing.
void VelmoraAppPrivate::destroyQmlEngine() {
    delete qmlEngine;
    qmlEngine = nullptr;
    destroyQmlSingletons();
}

// Runs once; later calls return at the flag. The configuration is saved on both paths, even when
// the host never started.
void VelmoraAppPrivate::releaseFramework() {
    if (frameworkReleased) return;
    frameworkReleased = true;
    config.SaveConfig();
    if (factory == nullptr) {
        delete meetingProcess;
        meetingProcess = nullptr;
        delete threadPool;
        threadPool = nullptr;
        return;
    }
    eventSink.DestroyNotifyWnd();
    traceLog("%s\n", "VelmoraAppPrivate::releaseFramework");
    // The logger was bound through the factory, so it goes before the factory does, and the last
    // traceLog() call must stand above this line.
    releaseTraceLogger();
    // The container was initialised with the factory, so it is released first, then the factory,
    // and the host that supplied it last.
    dataContainer.Release();
    factory->Release();
    uninitFrameworkHost();
    factory = nullptr;
    delete meetingProcess;
    meetingProcess = nullptr;
    delete threadPool;
    threadPool = nullptr;
    // Takes every object, finished or not, so it must come after the pool is deleted; earlier a
    // worker could still be using one.
    sweepGarbage(true);
    qCDebug(lcApp) << "VelmoraAppPrivate::releaseFramework release log end.";
}

// Works in two steps: entries move to a local list under the lock and are deleted after it is
// released. A destructor that adds to gcList would otherwise deadlock, as std::mutex is not
// recursive, and other threads would wait through every delete.
void VelmoraAppPrivate::sweepGarbage(bool all) {
    std::list<VelmoraGcData*> done;
    {
        std::lock_guard<std::mutex> lock(gcMutex);
        for (auto it = gcList.begin(); it != gcList.end();) {
            VelmoraGcData* data = *it;
            // The null test guards the isNeedDelete() call; a null entry leaves the list only when
            // all is true.
            if (all || (data != nullptr && data->isNeedDelete())) {
                done.push_back(data);
                it = gcList.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (VelmoraGcData* data : done) delete data;
}
