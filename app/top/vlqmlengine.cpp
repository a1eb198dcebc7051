/*
 * Sets up the shared QML engine and fixes the orders in which the managers seen by QML are
 * created, published and destroyed. The calls belong in one sequence: createQmlSingletons, the
 * engine and its setup, the window documents, and, once the engine is deleted,
 * destroyQmlSingletons. Three lists of names are handed to a single registry, which the
 * subsystems' register functions fill on first use. The first engine constructed is also the one
 * that instance() and the window managers know.
 */
#include "top/vlqmlengine.h"

#include <QDebug>
#include <QOpenGLContext>
#include <QQmlContext>
#include <QQuickWindow>
#include <QStringList>

#include "contacts/contactsqml.h"
#include "devices/devicesqml.h"
#include "home/homeqml.h"
#include "invite/inviteqml.h"
#include "panels/qml/qmlpanelsqml.h"
#include "settings/settingsqml.h"
#include "shell/qmlregistry.h"
#include "shell/shellqml.h"
#include "shell/vlquickwinmgr.h"
#include "tools/toolsqml.h"
#include "top/topqml.h"
#include "top/velmoraapp.h"
#include "upgrade/upgradeqml.h"
#include "widgets/widgetsqml.h"

namespace {

// Points at the first engine constructed, without owning it. It returns to null when that engine
// is destroyed, and the next engine constructed can then take its place.
VlQmlEngine* g_engine = nullptr;

// The in-meeting panels' names come from their own table.
QString panelManager(const QmlPanelName& name) { return QString::fromLatin1(name.manager); }
QString panelProperty(const QmlPanelName& name) { return QString::fromLatin1(name.property); }

// The program's orders. Made first: what the others lean on (style,
// language, screen, configuration, account).
const QStringList& creationOrder() {
    // Built on the first call and shared afterwards. It holds the same forty names as
    // destructionOrder, so a manager added here needs an entry there too. Before moving one
    // forward, check that nothing it uses while being constructed now comes later.
    static const QStringList order = {
        QStringLiteral("qmlControlsStyle"),
        QStringLiteral("VlLanguage"),
        QStringLiteral("VlScreen"),
        QStringLiteral("SystemInfoAbout"),
        QStringLiteral("ConfigMgr"),
        QStringLiteral("VlWebMgr"),
        QStringLiteral("LoginUserMgr"),
        QStringLiteral("VlSystemSettingMgr"),
        QStringLiteral("VlAudioTestMgr"),
        QStringLiteral("VlMeetingListMgr"),
        QStringLiteral("VlHistoricalMeetingInfoMgr"),
        QStringLiteral("VlScheduleMeetingDetailMgr"),
        QStringLiteral("VlInvitationMgr"),
        QStringLiteral("VlMeetingInfoMgr"),
        QStringLiteral("VlChoseSharingScreenMgr"),
        QStringLiteral("VlMeetingStatus"),
        QStringLiteral("VlNoLoginInvitationMgr"),
        QStringLiteral("ImContactsMgr"),
        QStringLiteral("VlMainWinMgr"),
        QStringLiteral("VlAboutWinMgr"),
        QStringLiteral("VlAddContactsWinMgr"),
        QStringLiteral("VlContactsDetailWinMgr"),
        QStringLiteral("VlScheduleMeetingWinMgr"),
        QStringLiteral("VlAddBrambleDeviceWinMgr"),
        QStringLiteral("VlBrambleDeviceWinMgr"),
        QStringLiteral("BrambleDeviceMgr"),
        QStringLiteral("SendEmailMgr"),
        QStringLiteral("VlIntercomWinMgr"),
        panelManager(qmlpanels::kParticipantsWindow),
        panelManager(qmlpanels::kParticipants),
        QStringLiteral("VlSearchMgr"),
        QStringLiteral("VlGoogleCalendarWinMgr"),
        QStringLiteral("VlLocalCalendarWinMgr"),
        QStringLiteral("VlOutlookCalendarWinMgr"),
        panelManager(qmlpanels::kPollsWindow),
        panelManager(qmlpanels::kPollTipsWindow),
        panelManager(qmlpanels::kPolls),
        QStringLiteral("ChatsContentWinMgr"),
        QStringLiteral("ChatsDataMgr"),
        QStringLiteral("RecurringMeetingDetailWinMgr"),
    };
    return order;
}

// Close to the reverse of creation.
const QStringList& destructionOrder() {
    // Dependents go before what they lean on: RecurringMeetingDetailWinMgr, created last, goes
    // first, and qmlControlsStyle, created first, goes last. It is not an exact mirror:
    // VlScheduleMeetingWinMgr is created after VlMainWinMgr and also destroyed after it. Walking
    // creationOrder backwards would therefore give a different order.
    static const QStringList order = {
        QStringLiteral("RecurringMeetingDetailWinMgr"),
        QStringLiteral("ChatsDataMgr"),
        QStringLiteral("ChatsContentWinMgr"),
        panelManager(qmlpanels::kPolls),
        panelManager(qmlpanels::kPollsWindow),
        panelManager(qmlpanels::kPollTipsWindow),
        QStringLiteral("VlOutlookCalendarWinMgr"),
        QStringLiteral("VlLocalCalendarWinMgr"),
        QStringLiteral("VlGoogleCalendarWinMgr"),
        QStringLiteral("VlSearchMgr"),
        panelManager(qmlpanels::kParticipants),
        panelManager(qmlpanels::kParticipantsWindow),
        QStringLiteral("VlIntercomWinMgr"),
        QStringLiteral("SendEmailMgr"),
        QStringLiteral("BrambleDeviceMgr"),
        QStringLiteral("VlBrambleDeviceWinMgr"),
        QStringLiteral("VlAddBrambleDeviceWinMgr"),
        QStringLiteral("VlContactsDetailWinMgr"),
        QStringLiteral("VlAddContactsWinMgr"),
        QStringLiteral("VlAboutWinMgr"),
        QStringLiteral("VlMainWinMgr"),
        QStringLiteral("ImContactsMgr"),
        QStringLiteral("VlNoLoginInvitationMgr"),
        QStringLiteral("VlMeetingStatus"),
        QStringLiteral("VlScheduleMeetingDetailMgr"),
        QStringLiteral("VlChoseSharingScreenMgr"),
        QStringLiteral("VlMeetingInfoMgr"),
        QStringLiteral("VlInvitationMgr"),
        QStringLiteral("VlScheduleMeetingWinMgr"),
        QStringLiteral("VlHistoricalMeetingInfoMgr"),
        QStringLiteral("VlMeetingListMgr"),
        QStringLiteral("VlAudioTestMgr"),
        QStringLiteral("VlSystemSettingMgr"),
        QStringLiteral("LoginUserMgr"),
        QStringLiteral("VlWebMgr"),
        QStringLiteral("ConfigMgr"),
        QStringLiteral("SystemInfoAbout"),
        QStringLiteral("VlScreen"),
        QStringLiteral("VlLanguage"),
        QStringLiteral("qmlControlsStyle"),
    };
    return order;
}

// The context properties as the program publishes them.
const QStringList& propertyOrder() {
    // QML finds these by exact string, so a spelling such as O_ChoseShringScreenMgr has to stay
    // the same here and in the documents; a mismatch shows only when a document runs, not at
    // compile time.
    static const QStringList order = {
        QStringLiteral("O_vlTranslucent"),
        QStringLiteral("O_Style"),
        QStringLiteral("O_VlLan"),
        QStringLiteral("O_SysInfo"),
        QStringLiteral("O_HisMeetingMgr"),
        QStringLiteral("O_SystemSettingMgr"),
        QStringLiteral("O_InvitationMgr"),
        QStringLiteral("O_MeetingInfoMgr"),
        QStringLiteral("O_AudioTestMgr"),
        QStringLiteral("O_ChoseShringScreenMgr"),
        QStringLiteral("O_ScheduleMeetingDetailMgr"),
        QStringLiteral("O_vlMeetingStatus"),
        QStringLiteral("O_vlMeetingListMgr"),
        QStringLiteral("O_vlScreen"),
        QStringLiteral("O_NoLoginInvitationMgr"),
        QStringLiteral("O_ImContactsMgr"),
        QStringLiteral("O_ConfigMgr"),
        QStringLiteral("O_LoginUserMgr"),
        QStringLiteral("O_vlMainWinMgr"),
        QStringLiteral("O_vlAboutWinMgr"),
        QStringLiteral("O_vlAddcontactsWinMgr"),
        QStringLiteral("O_vlContactsDetailWinMgr"),
        QStringLiteral("O_vlScheduleMeetingWinMgr"),
        QStringLiteral("O_BrambleDeviceMgr"),
        QStringLiteral("O_vlAddBrambleDeviceWinMgr"),
        QStringLiteral("O_vlBrambleDeviceWinMgr"),
        QStringLiteral("O_SendEmailMgr"),
        QStringLiteral("O_vlIntercomWinMgr"),
        panelProperty(qmlpanels::kParticipantsWindow),
        panelProperty(qmlpanels::kParticipants),
        QStringLiteral("O_SearchMgr"),
        QStringLiteral("O_WebMgr"),
        QStringLiteral("O_GoogleCalendarWinMgr"),
        QStringLiteral("O_LocalCalendarWinMgr"),
        QStringLiteral("O_OutlookCalendarWinMgr"),
        panelProperty(qmlpanels::kPollsWindow),
        panelProperty(qmlpanels::kPollTipsWindow),
        panelProperty(qmlpanels::kPolls),
        QStringLiteral("O_ChatsContentWinMgr"),
        QStringLiteral("O_ChatsDataMgr"),
        QStringLiteral("O_RecurringMeetingDetailWinMgr"),
    };
    return order;
}

// Each subsystem lists its own types, managers and properties.
const QmlRegistry& registry() {
    // The lambda runs once, on first use, and the result is const from then on, so type
    // registration, creation, publishing and destruction all read the same tables.
    static const QmlRegistry all = [] {
        QmlRegistry r;
        registerShellQml(r);
        registerWidgetsQml(r);
        registerInviteQml(r);
        registerSettingsQml(r);
        registerHomeQml(r);
        registerToolsQml(r);
        registerContactsQml(r);
        registerTopQml(r);
        registerDevicesQml(r);
        registerUpgradeQml(r);
        registerQmlPanelsQml(r);
        return r;
    }();
    return all;
}

}  // namespace

VlQmlEngine::VlQmlEngine(QObject* parent) : QQmlApplicationEngine(parent) {
    // Only the first engine announces itself. Another one constructed while it lives works on its
    // own, but instance() and the window managers keep to the first.
    if (g_engine == nullptr) {
        g_engine = this;
        VlQuickWinMgr::setEngine(this);
    }
    // Without an application object the lookups still find this engine.
    VelmoraApp::installServices();
}

VlQmlEngine::~VlQmlEngine() {
    // A second engine going away must not clear the pointers to the first. This body runs before
    // the base class is destroyed, so the window managers let go of the engine while it is still
    // whole.
    if (g_engine == this) {
        g_engine = nullptr;
        VlQuickWinMgr::setEngine(nullptr);
    }
}

VlQmlEngine* VlQmlEngine::instance() { return g_engine; }

void VlQmlEngine::setup() {
    // Without OpenGL (offscreen, or a display without GL) the first frame of
    // a QML window would abort the program: the scene graph draws in
    // software then, as the Windows build falls back to its software GL.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        // Qt accepts a scene graph backend only before the first QQuickWindow is made, so setup
        // has to precede every window document. A QT_QUICK_BACKEND set in the environment wins and
        // skips the test. A valid shared context already shows that OpenGL works; otherwise a
        // throwaway context is tried, and only its failure selects software drawing.
        const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
        QOpenGLContext probe;
        if (!(shared != nullptr && shared->isValid()) && !probe.create())
            QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    }
    // All three steps come before a document is loaded, because its imports and bindings are
    // resolved against what they set up.
    registerTypes();
    addImportPaths();
    setContextProperties();
}

void VlQmlEngine::registerTypes() {
    // QML types belong to the process and not to one engine, so the flag is static and a later
    // engine finds them registered already.
    static bool registered = false;
    if (registered) return;
    registered = true;
    registry().registerTypes();
}

void VlQmlEngine::addImportPaths() {
    // Qt puts each added path at the front of its list, so these are searched from the bottom up:
    // Meeting first, Styles last. The order matters where two directories offer a module of the
    // same name.
    static const char* const kPaths[] = {
        "qrc:/VlQml/VlQml/Styles",
        "qrc:/VlQml/VlQml/Controls",
        "qrc:/VlQml/VlQml/Globle",
        "qrc:/VlQml",
        "qrc:/VlQml/VlQml/About",
        "qrc:/VlQml/VlQml/Calendar",
        "qrc:/VlQml/VlQml/Chats",
        "qrc:/VlQml/VlQml/Contract",
        "qrc:/VlQml/VlQml/Home",
        "qrc:/VlQml/VlQml/Intercom",
        "qrc:/VlQml/VlQml/Invitation",
        "qrc:/VlQml/VlQml/OngoingMeeting",
        "qrc:/VlQml/VlQml/Bramble",
        "qrc:/VlQml/VlQml/Polls",
        "qrc:/VlQml/VlQml/RecurringMeeting",
        "qrc:/VlQml/VlQml/ScheduleMeeting",
        "qrc:/VlQml/VlQml/Search",
        "qrc:/VlQml/VlQml/Setting",
        "qrc:/VlQml/VlQml",
        "qrc:/VlQml/VlQml/Meeting",
    };
    for (const char* path : kPaths) addImportPath(QString::fromLatin1(path));
}

// Contexts of loaded documents descend from the root context, so a property set here is visible in
// the windows this engine loads.
void VlQmlEngine::setContextProperties() { registry().setContextProperties(*rootContext(), propertyOrder()); }

void createQmlSingletons() { registry().createSingletons(creationOrder()); }

// With the engine already gone, no binding is left that could evaluate against a deleted manager.
void destroyQmlSingletons() { registry().destroySingletons(destructionOrder()); }
