// The poll pages and the poll tip under QtQuickTest (offscreen, software
// scene graph), on the real polls service and window managers, against the
// local REST server with alice signed in as the host of the demo room.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>
#include <cstdio>
#include <vector>

#include "../support/collectedwrappers.h"
#include "../support/restsignin.h"
#include "im/homerestenv.h"
#include "im/vlmeetingstatus.h"
#include "panels/qml/pollsimpl.h"
#include "panels/qml/pollslaunchmodel.h"
#include "panels/qml/pollslistitemmodeldata.h"
#include "panels/qml/pollslistmodel.h"
#include "panels/qml/pollsoptionmodel.h"
#include "panels/qml/pollstipsimpl.h"
#include "panels/qml/pollstipswinmgr.h"
#include "panels/qml/pollswinmgr.h"
#include "panels/qml/qmlpanelsenv.h"
#include "pollsqmlenv.h"
#include "qml/qmlresources.h"
#include "qmlpanels/panelsroom.h"
#include "rest/basehttprequest.h"
#include "rest/httpapiaction.h"
#include "rest/threadpool.h"
#include "rest/uchttpapikeymgr.h"
#include "restpeer.h"
#include "shell/loginusermgr.h"
#include "support/privateenv.h"
#include "support/qmltestshell.h"
#include "velmora_test_paths.h"

namespace {
// The collector set in applicationAvailable appends here. cleanupTestCase passes the list to
// DisposeCollected only after the thread pool is deleted.
std::vector<VelmoraGcData*> g_collected;
}

// This object keeps no position of its own, so "since the last call" rests on what Sent() hands
// over. Each text goes from UTF-8 to QString so that QML can compare it.
QStringList PollsQmlEnv::sent() {
    QStringList out;
    for (const std::string& s : m_room->Sent()) out << QString::fromStdString(s);
    return out;
}

void PollsQmlEnv::resetPolls(int nextId) { m_peer->ResetPolls(nextId); }

// Matches the end of the path, in the order the requests are held, so "/add" finds any path that
// finishes that way and an empty pathEnd finds each request. A body that is not a JSON object
// still adds an empty map, which keeps the length equal to the number of matches.
QVariantList PollsQmlEnv::bodies(const QString& pathEnd) const {
    QVariantList out;
    const std::string end = pathEnd.toStdString();
    for (const auto& r : m_peer->Requests()) {
        // The length test has to come first: the sizes are unsigned, so with a path shorter than
        // the ending the subtraction would wrap and compare would throw out_of_range.
        if (r.path.size() < end.size() || r.path.compare(r.path.size() - end.size(), end.size(), end) != 0) continue;
        out.append(QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object().toVariantMap());
    }
    return out;
}

void PollsQmlEnv::clearRequests() { m_peer->ClearRequests(); }

// Qt Quick Test invokes these slots by name, so renaming one silently turns it off.
// applicationAvailable builds the world, qmlEngineAvailable hands it to QML and cleanupTestCase
// takes it down.
class PollsQmlSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        initQmlResources();
        qmlRegisterType<PollsListModel>("VlImpl", 1, 0, "PollsListModel");
        qmlRegisterType<PollsOptionModel>("VlImpl", 1, 0, "PollsOptionModel");
        qmlRegisterType<PollsLaunchModel>("VlImpl", 1, 0, "PollsLaunchModel");
        qmlRegisterType<PollsListItemModelData>("VlImpl", 1, 0, "PollsListItemModelData");
        qmlRegisterType<PollsTipsImpl>("VlImpl", 1, 0, "PollsTipsImpl");
        qmltest::CreateShell();
        // Set before the sign-ins below, so data handed to the collector from the first request on
        // is kept.
        HomeRestEnv::setCollector([](VelmoraGcData* data) { g_collected.push_back(data); });
        LoginUserMgr::createInstance();
        VlMeetingStatus* status = VlMeetingStatus::createInstance();
        status->setIsInMeeting(true);
        status->setCurRoomId(5001);
        status->setIsHost(true);
        m_room.AddUser(1001, u"Alice Demo", true, u"alice@demo.velmora.test");
        QmlPanelsEnv::setContainer(&m_room);
        // The order matters: startPeer creates m_pool, and the && chain keeps the sign-ins from
        // running with a null pool. A failure does not stop the run; it reaches QML as
        // O_PollsReady.
        m_ready = startPeer() && resttest::SignIn(m_pool, "alice", "alice-demo") == 0 &&
                  resttest::UcSignIn(m_pool, "alice@demo.velmora.test", "alice-demo") == 0;
        if (!m_ready) std::fprintf(stderr, "polls qml: set-up failed\n");
        PollsImpl::createInstance();
        PollsWinMgr::createInstance();
        PollsTipsWinMgr::createInstance();
    }

    void qmlEngineAvailable(QQmlEngine* engine) {
        QQmlContext* root = qmltest::ExposeShell(engine, {"qrc:/VlQml/VlQml/Polls"});
        root->setContextProperty("O_PollsImpl", PollsImpl::getInstance());
        root->setContextProperty("O_PollsWinMgr", PollsWinMgr::getInstance());
        root->setContextProperty("O_PollsTipsWinMgr", PollsTipsWinMgr::getInstance());
        root->setContextProperty("O_vlMeetingStatus", VlMeetingStatus::getInstance());
        // Parented to the engine and deleted with it, unlike the singletons above. After a failed
        // set-up m_peer can be null, and its peer methods dereference it, so QML has to look at
        // O_PollsReady before calling them.
        root->setContextProperty("O_PollsTest", new PollsQmlEnv(m_peer, &m_room, engine));
        root->setContextProperty("O_PollsReady", m_ready);
    }

    // Takes down the users before what they use: window managers, then PollsImpl, then the pool,
    // then the server.
    void cleanupTestCase() {
        PollsTipsWinMgr::destroyInstance();
        PollsWinMgr::destroyInstance();
        PollsImpl::destroyInstance();
        // Lifts a fault that a test left set before the pool is deleted, while requests may still
        // be under way.
        if (m_peer != nullptr) m_peer->SetFault(restpeer::Fault::None);
        // The pool goes before the peer so that its tasks do not outlive the server they talk to.
        // After a failed set-up both pointers may be null, which delete accepts.
        delete m_pool;
        m_pool = nullptr;
        HomeRestEnv::setThreadPool(nullptr);
        testgc::DisposeCollected(g_collected);
        delete m_peer;
        m_peer = nullptr;
        UcHttpApiKeyMgr::destroyInstance();
        HomeRestEnv::setCollector(nullptr);
        QmlPanelsEnv::setContainer(nullptr);
        VlMeetingStatus::destroyInstance();
        LoginUserMgr::destroyInstance();
        qmltest::DestroyShell();
    }

private:
    bool startPeer() {
        QFile file(QString::fromStdString(testpaths::DemoConfig()));
        if (!file.open(QIODevice::ReadOnly)) return false;
        const std::string text = file.readAll().toStdString();
        conferencepeer::ConferencePeerConfig config;
        restpeer::RestPeerOptions options;
        std::string error;
        if (!config.Parse(text, &error) || !options.Parse(text, &error)) return false;
        // Stored in the member before Start, so cleanupTestCase also frees a peer that failed to
        // start.
        m_peer = new restpeer::RestPeer(config, options);
        if (!m_peer->Start(&error)) return false;
        m_pool = new CThreadPool(4);
        HomeRestEnv::setThreadPool(m_pool);
        if (UcHttpApiKeyMgr::getInstance() == nullptr) UcHttpApiKeyMgr::createInstance();
        UcHttpApiKeyMgr::setCryptoAuthPositions(options.cryptoAuthPos1, options.cryptoAuthPos2);
        CBaseHttpRequest::SetTransportSettings(QString::fromStdString(m_peer->CaFile()), 16 * 1024 * 1024);
        // The port is read only after Start has succeeded, so the root URLs cannot be built
        // earlier.
        const std::string base = "https://127.0.0.1:" + std::to_string(m_peer->TlsPort());
        CHttpApiAction::InitRootUrl(base + "/api", base + "/local");
        UcHttpApiKeyMgr::getInstance()->reset();
        return true;
    }

    bool m_ready = false;
    PanelsContainer m_room;
    restpeer::RestPeer* m_peer = nullptr;
    CThreadPool* m_pool = nullptr;
};

int main(int argc, char** argv) {
    UsePrivateHomeOutsideCTest(argv[0]);
    // The last argument 0 keeps a value already in the environment, so a run on a real display can
    // be forced from outside. Both variables must be set before the application object exists,
    // since Qt reads the platform when creating it.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_QUICK_BACKEND", "software", 0);
    PollsQmlSetup setup;
    return quick_test_main_with_setup(argc, argv, "velmora_qmlpanels_qml", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "pollsqml_main.moc"
