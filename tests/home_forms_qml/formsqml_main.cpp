// The schedule form and the meeting-information window under QtQuickTest
// (offscreen, software scene graph): the schedule form with its real logic
// object against the local REST server with a signed-in user, a fixed clock
// and a fixed computer zone.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

#include "../support/collectedwrappers.h"
#include "../support/restsignin.h"
#include "database/cvelmoradb.h"
#include "database/timezonetables.h"
#include "formsqmlenv.h"
#include "home/meetingdetailimpl.h"
#include "home/meetinginfoimpl.h"
#include "home/schedulemeetingimpl.h"
#include "home/schedulemeetingnotificationmodel.h"
#include "home/schedulemeetingtimemodel.h"
#include "home/vlschedulemeetingwinmgr.h"
#include "im/homerestenv.h"
#include "im/meetinginfo.h"
#include "im/meetingrepeatinfo.h"
#include "qml/qmlresources.h"
#include "rest/basehttprequest.h"
#include "rest/gcdisposal.h"
#include "rest/httpapiaction.h"
#include "rest/threadpool.h"
#include "rest/uchttpapikeymgr.h"
#include "rest/userloginbosshttpapiaction.h"
#include "restpeer.h"
#include "shell/cvllanguagemanager.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "shell/vlsignaler.h"
#include "support/privateenv.h"
#include "support/qmltestshell.h"
#include "velmora_test_paths.h"

namespace {

// Runs the schedule form and the meeting-information window against a local REST server.
// applicationAvailable registers the types, opens the zone tables, fixes clock and zone, starts
// the server and signs in; qmlEngineAvailable then puts the managers and a FormsQmlEnv into the
// QML context, and cleanupTestCase takes everything down. Through FormsQmlEnv the tests read the
// recorded requests, stall the server and move the clock, whose value is shared in g_now.
int64_t g_now = 0;
// Wrappers passed to the collector wait here until cleanupTestCase disposes of them.
std::vector<VelmoraGcData*> g_collected;

int64_t utcSeconds(const QString& text) {
    QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
    // Relabels the parsed wall time as UTC without shifting it. Otherwise the text would count as
    // London time, and "2030-07-01 10:00" would come out as 09:00 UTC because of summer time.
    t.setTimeSpec(Qt::UTC);
    return t.toSecsSinceEpoch();
}

}  // namespace

QVariantList FormsQmlEnv::bodies(const QString& pathEnd) const {
    QVariantList out;
    const std::string end = pathEnd.toStdString();
    for (const auto& r : m_peer->Requests()) {
        // The length is compared first because the sizes are unsigned: a path shorter than the
        // text would make the subtraction wrap round. An empty pathEnd matches every request.
        if (r.path.size() < end.size() || r.path.compare(r.path.size() - end.size(), end.size(), end) != 0) continue;
        // A body that is not a JSON object still takes its place in the list, as an empty map, so
        // the length of the result equals the number of matching requests.
        out.append(QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object().toVariantMap());
    }
    return out;
}

void FormsQmlEnv::clearRequests() { m_peer->ClearRequests(); }

void FormsQmlEnv::setStalled(bool stalled) {
    m_peer->SetFault(stalled ? restpeer::Fault::Stall : restpeer::Fault::None);
}

// Takes effect at the next reading of the clock. Nothing is signalled to QML, so values already
// computed from the old time stay as they are.
void FormsQmlEnv::setNow(const QString& utc) { g_now = utcSeconds(utc); }

QString FormsQmlEnv::text(const QString& key, const QString& fallback) const {
    return CVLLanguageManager::getInstance()->text(key, fallback);
}

void TestMeetingInfoImpl::onTitleChanged(const QString& str) {
    // The raw text is recorded before filtering, so a test can compare what the field sent with
    // the title that came of it. The limit is applied to the filtered text, not to the raw one.
    record(QStringLiteral("onTitleChanged:") + str);
    setTitle(MeetingInfoImpl::limitTitle(MeetingInfoImpl::filterTitle(str)));
}

class FormsQmlSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
        initQmlResources();
        qmlRegisterType<MeetingRepeatInfo>("VlImpl", 1, 0, "MeetingRepeatInfo");
        qmlRegisterType<MeetingInfo>("VlImpl", 1, 0, "MeetingInfo");
        qmlRegisterType<MeetingDetailImpl>("VlImpl", 1, 0, "MeetingDetailImpl");
        qmlRegisterType<ScheduleMeetingImpl>("VlImpl", 1, 0, "ScheduleMeetingImpl");
        qmlRegisterType<ScheduleMeetingTimeModel>("VlImpl", 1, 0, "ScheduleMeetingTimeModel");
        qmlRegisterType<ScheduleMeetingNotificationModel>("VlImpl", 1, 0, "ScheduleMeetingNotificationModel");
        qmlRegisterType<LoginUser>("VlImpl", 1, 0, "LoginUser");
        qmlRegisterType<TestMeetingInfoImpl>("FormsQmlTest", 1, 0, "TestMeetingInfoImpl");
        qmltest::CreateShell();

        // The shipped zone tables, copied into this run's home.
        CVelmoraDb::setShippedPath(QString::fromStdString(testpaths::BinDir("/database/velmora.db")));
        // A failure does not end the set-up here; it is kept in m_ready, which QML reads as
        // O_FormsReady.
        m_ready = CVelmoraDb::getInstance()->open();
        fillAvailableTimeZoneIds();
        VlScheduleMeetingWinMgr::createInstance()->fillModels();
        // The same zone that main puts in TZ, so the zone id the form is told and Qt's local times
        // agree.
        setSystemTimeZoneIdProvider([] { return QByteArray("Europe/London"); });
        g_now = utcSeconds(QStringLiteral("2030-01-15 10:07"));
        // The clock reads g_now at each call, which is how setNow moves the time after set-up.
        HomeRestEnv::setClock([] { return g_now; });
        HomeRestEnv::setCollector([](VelmoraGcData* data) { g_collected.push_back(data); });
        LoginUserMgr::createInstance();
        // The order matters: signIn needs the pool that startPeer makes. A failed step skips the
        // ones after it, so without the zone tables no server is started and m_peer stays null.
        m_ready = m_ready && startPeer() && signIn("alice", "alice-demo");
        if (!m_ready) std::fprintf(stderr, "forms qml: set-up failed\n");
    }

    void qmlEngineAvailable(QQmlEngine* engine) {
        QQmlContext* root =
            qmltest::ExposeShell(engine, {"qrc:/VlQml/VlQml/ScheduleMeeting", "qrc:/VlQml/VlQml/OngoingMeeting"});
        root->setContextProperty("O_vlScheduleMeetingWinMgr", VlScheduleMeetingWinMgr::getInstance());
        root->setContextProperty("O_LoginUserMgr", LoginUserMgr::getInstance());
        // The engine is the parent and deletes this object. m_peer is null if set-up stopped
        // before the server was made, so bodies, clearRequests and setStalled need O_FormsReady to
        // be true.
        m_env = new FormsQmlEnv(m_peer, engine);
        root->setContextProperty("O_FormsTest", m_env);
        root->setContextProperty("O_FormsReady", m_ready);
        root->setContextProperty("O_Signaler", VLSignaler::getInstance());
    }

    void cleanupTestCase() {
        // Answers still held by the server are let go before it stops.
        if (m_peer != nullptr) m_peer->SetFault(restpeer::Fault::None);
        // The pool goes first, then the collected wrappers, and the server last, so the server is
        // still there while its clients are taken down. Deleting a null pool or server after a
        // failed set-up does nothing.
        delete m_pool;
        m_pool = nullptr;
        HomeRestEnv::setThreadPool(nullptr);
        testgc::DisposeCollected(g_collected);
        delete m_peer;
        m_peer = nullptr;
        UcHttpApiKeyMgr::destroyInstance();
        HomeRestEnv::setCollector(nullptr);
        HomeRestEnv::setClock(nullptr);
        setSystemTimeZoneIdProvider(nullptr);
        LoginUserMgr::destroyInstance();
        VlScheduleMeetingWinMgr::destroyInstance();
        CVelmoraDb::getInstance()->close();
        qmltest::DestroyShell();
    }

private:
    // Stops at the first step that fails and returns false. Whatever was made by then stays in
    // m_peer and m_pool for cleanupTestCase to delete; if Start fails, for example, the server
    // object exists but the pool does not.
    bool startPeer() {
        QFile file(QString::fromStdString(testpaths::DemoConfig()));
        if (!file.open(QIODevice::ReadOnly)) return false;
        const std::string text = file.readAll().toStdString();
        conferencepeer::ConferencePeerConfig config;
        restpeer::RestPeerOptions options;
        std::string error;
        // Both objects parse the same text, and both must accept it before the server is built.
        if (!config.Parse(text, &error) || !options.Parse(text, &error)) return false;
        m_peer = new restpeer::RestPeer(config, options);
        if (!m_peer->Start(&error)) return false;
        m_pool = new CThreadPool(4);
        HomeRestEnv::setThreadPool(m_pool);
        if (UcHttpApiKeyMgr::getInstance() == nullptr) UcHttpApiKeyMgr::createInstance();
        // The client takes these positions from the same options the server was built with, so the
        // two sides agree.
        UcHttpApiKeyMgr::setCryptoAuthPositions(options.cryptoAuthPos1, options.cryptoAuthPos2);
        CBaseHttpRequest::SetTransportSettings(QString::fromStdString(m_peer->CaFile()), 16 * 1024 * 1024);
        // The port is asked of the running server, so this has to come after Start.
        const std::string base = "https://127.0.0.1:" + std::to_string(m_peer->TlsPort());
        CHttpApiAction::InitRootUrl(base + "/api", base + "/local");
        UcHttpApiKeyMgr::getInstance()->reset();
        return true;
    }

    // SignIn reports success as 0, which is turned into true here.
    bool signIn(const char* name, const char* password) { return resttest::SignIn(m_pool, name, password) == 0; }

    bool m_ready = false;
    restpeer::RestPeer* m_peer = nullptr;
    CThreadPool* m_pool = nullptr;
    FormsQmlEnv* m_env = nullptr;
};

int main(int argc, char** argv) {
    UsePrivateHomeOutsideCTest(argv[0]);
    setenv("TZ", "Europe/London", 1);
    tzset();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_QUICK_BACKEND", "software", 0);
    FormsQmlSetup setup;
    return quick_test_main_with_setup(argc, argv, "velmora_home_forms_qml", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "formsqml_main.moc"
