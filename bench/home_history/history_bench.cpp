// The past meetings of a room with 1 000 entries: the list wrapper's run of
// ten 100-record pages into one result, against one bare request for the
// same 1 000 records (the target is at most 1.5 times the bare request);
// the paired run prints the median ratio.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "home/historicalmeetinglisthttpimpl.h"
#include "im/homerestenv.h"
#include "im/meetinghttptypes.h"
#include "rest/basehttprequest.h"
#include "rest/threadpool.h"
#include "rest/uchttpapikeymgr.h"
#include "restpeer.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "velmora_test_paths.h"

namespace {

// Both the number of records the server is given and the number each full run must return; at 100
// a page it takes ten pages.
constexpr int kMeetings = 1000;
const char* const kRoomNo = "660001";

// The application is created on the first call and lives until the process ends. QCoreApplication
// keeps referring to argc and argv, which is why they are static too.
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "bench_home_history";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Brings up the local server, points the HTTP classes at it, signs in and starts the worker pool.
// The order matters: each step uses what the ones before have set up. Members are destroyed in
// reverse order, so the pool goes before the server.
struct Env {
    std::unique_ptr<restpeer::RestPeer> peer;
    std::unique_ptr<CThreadPool> pool;
    Env() {
        // The network classes and the event loop used in signIn() need an application object.
        App();
        QFile file(QString::fromStdString(testpaths::DemoConfig()));
        file.open(QIODevice::ReadOnly);
        const std::string text = file.readAll().toStdString();
        conferencepeer::ConferencePeerConfig config;
        restpeer::RestPeerOptions options;
        config.Parse(text, nullptr);
        options.Parse(text, nullptr);
        peer = std::make_unique<restpeer::RestPeer>(config, options);
        peer->Start(nullptr);
        restpeer::RoomHistory room;
        room.loginRoomNo = kRoomNo;
        room.meetings = kMeetings;
        peer->SetRoomHistory({room});
        const QString ca = QString::fromStdString(peer->CaFile());
        CBaseHttpRequest::SetTransportSettings(ca, 64 * 1024 * 1024);
        // The port is asked from the running server, so the root addresses can only be built after
        // Start().
        const std::string root = "https://127.0.0.1:" + std::to_string(peer->TlsPort());
        CHttpApiAction::InitRootUrl(root + "/api", root + "/local");
        // Taken from the same options the server was constructed with, so both sides use equal
        // positions. They must be set before signIn(), which calls cryptoAuth().
        UcHttpApiKeyMgr::setCryptoAuthPositions(options.cryptoAuthPos1, options.cryptoAuthPos2);
        signIn(ca);
        pool = std::make_unique<CThreadPool>(4);
        // A plain pointer is handed over; Env keeps the ownership.
        HomeRestEnv::setThreadPool(pool.get());
    }

    // Logs in with Qt's own network classes, waits in a local event loop for the answer, and
    // stores the user id and keys in the two process-wide managers. RunBareRequest() later takes
    // its key code from there.
    void signIn(const QString& ca) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        // The server's own CA is added to the system's, so that its certificate can be verified.
        ssl.setCaCertificates(ssl.caCertificates() + QSslCertificate::fromPath(ca));
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(QStringLiteral("https://127.0.0.1:%1/api/cli/user/login").arg(peer->TlsPort())));
        request.setSslConfiguration(ssl);
        request.setRawHeader("Content-Type", "application/json");
        const QJsonObject body{{"loginName", "alice"},
                               {"password", "alice-demo"},
                               {"type", "1"},
                               {"venderSign", "00000000000000000000000000000000"}};
        QNetworkReply* reply = manager.post(request, QJsonDocument(body).toJson());
        QEventLoop loop;
        // Connecting after post() misses nothing: the reply finishes through the event loop, which
        // runs only from exec() on.
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QJsonObject data = QJsonDocument::fromJson(reply->readAll()).object().value("data").toObject();
        reply->deleteLater();
        // Going through QVariant accepts the id both as a JSON number and as a string of digits.
        const qint64 userId = data.value("userId").toVariant().toLongLong();
        const QString keyCode = data.value("keyCode").toString();
        UcHttpApiKeyMgr* keys =
            UcHttpApiKeyMgr::getInstance() ? UcHttpApiKeyMgr::getInstance() : UcHttpApiKeyMgr::createInstance();
        keys->setUserId(userId);
        // The second key is not sent as such: it is computed from the user id, the key code and
        // the time_key of the answer.
        keys->setKeyPair(keyCode, UcHttpApiKeyMgr::cryptoAuth(userId, keyCode, data.value("time_key").toString()));
        LoginUserMgr::createInstance();
        LoginUser user;
        user.setUserId(static_cast<qulonglong>(userId));
        user.setKeyCode(keyCode);
        LoginUserMgr::getInstance()->setLoginUser(user);
    }
};

// Each benchmark calls this before its timed loop, so starting the server and signing in happen
// once and stay out of the measured times.
Env& SharedEnv() {
    static Env env;
    return env;
}

// Carries one record count from the thread that delivers a result to the thread that waits for it.
// It serves a single request, since m_done is never set back; each run makes a new one.
class Waiter {
public:
    void Done(int records) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_records = records;
        m_done = true;
        // Notifying with the lock still held keeps Wait() from returning, and the Waiter on the
        // caller's stack from being destroyed, before this call is made.
        m_changed.notify_all();
    }
    int Wait() {
        std::unique_lock<std::mutex> lock(m_lock);
        // The predicate covers a result that came before the wait began as well as spurious
        // wake-ups.
        m_changed.wait(lock, [&] { return m_done; });
        return m_records;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    // Kept apart from the count, because 0 records is a possible result too.
    bool m_done = false;
    int m_records = 0;
};

// The list wrapper's whole run of pages; the number of records it handed on.
int RunListWrapper() {
    Waiter waiter;
    HistoricalMeetingListHttpImpl list;
    // The slot has to run in the emitting thread. This thread blocks in Wait() without an event
    // loop, so a call queued to it would never be delivered and the wait would not end.
    QObject::connect(
        &list, &HistoricalMeetingHttp::httpApiActionResult, &list,
        [&](int, QVariant info, QVariant) { waiter.Done(info.value<QVector<HttpApiRoomInfo>>().size()); },
        Qt::DirectConnection);
    list.setRoomNo(QString::fromLatin1(kRoomNo));
    list.request(1);
    return waiter.Wait();
}

// Passes the size of the received page to a Waiter. The cast holds because the receiver is
// attached only to a CMeetingRecordsHttpApiAction.
class BareReceiver : public IHttpApiActionNotify {
public:
    explicit BareReceiver(Waiter* waiter) : m_waiter(waiter) {}
    void OnHttpApiActionResult(int, const HttpApiParam&, const HttpApiResponse& resp) override {
        m_waiter->Done(static_cast<int>(static_cast<const MeetingRecordsHttpApiResponse&>(resp).pageData.size()));
    }

private:
    Waiter* m_waiter;
};

// One bare request for a page of `pageSize` records; the records received.
int RunBareRequest(Env& env, int pageSize) {
    // Declared before the receiver and the action so that it is destroyed last; each of the three
    // is used by the one after it.
    Waiter waiter;
    BareReceiver receiver(&waiter);
    CMeetingRecordsHttpApiAction action;
    action.SetThreadPool(env.pool.get());
    action.SetNotify(&receiver);
    MeetingRecordsHttpApiParam param;
    // Needs the login user that Env's constructor has stored.
    param.keyCode = LoginUserMgr::getInstance()->loginUser()->keyCode();
    param.loginRoomNo = QString::fromLatin1(kRoomNo);
    param.pageSize = pageSize;
    // The parameters are passed by address and stay alive on this stack until Wait() has returned.
    action.Execute(&param);
    return waiter.Wait();
}

void BM_PastMeetingsThroughListWrapper(benchmark::State& state) {
    SharedEnv();
    for (auto _ : state)
        if (RunListWrapper() != kMeetings) state.SkipWithError("short result");
}
// Real time is used because this thread mostly sleeps in Wait(), so its CPU time would say little
// about the length of a run.
BENCHMARK(BM_PastMeetingsThroughListWrapper)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PastMeetingsOneBareRequest(benchmark::State& state) {
    Env& env = SharedEnv();
    const int pageSize = static_cast<int>(state.range(0));
    for (auto _ : state)
        if (RunBareRequest(env, pageSize) != pageSize) state.SkipWithError("short result");
}
// 1000 records match the wrapper's total; 100 is the size of one of its pages and shows what a
// single page costs.
BENCHMARK(BM_PastMeetingsOneBareRequest)->Arg(kMeetings)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both roads in turn on the same server, so that load on the machine falls
// on both; the counter is the median of the per-round ratios (goal <= 1.5).
void BM_PastMeetingsWrapperVersusBare(benchmark::State& state) {
    Env& env = SharedEnv();
    using Clock = std::chrono::steady_clock;
    std::vector<double> ratios;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const int wrapped = RunListWrapper();
        // One clock reading ends the wrapper's run and starts the bare one. With 30 ms and then 25
        // ms the round's ratio is 1.2.
        const Clock::time_point middle = Clock::now();
        const int bare = RunBareRequest(env, kMeetings);
        const Clock::time_point end = Clock::now();
        if (wrapped != kMeetings || bare != kMeetings) state.SkipWithError("short result");
        ratios.push_back(std::chrono::duration<double>(middle - start).count() /
                         std::chrono::duration<double>(end - middle).count());
    }
    if (!ratios.empty()) {
        // Only the middle element has to be in its place, so a full sort is not needed. With 21
        // ratios that is index 10, with ten values on either side.
        std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2), ratios.end());
        state.counters["ratio_vs_bare"] = ratios[ratios.size() / 2];
    }
}
// The fixed odd number of rounds gives the median a true middle value.
BENCHMARK(BM_PastMeetingsWrapperVersusBare)->Iterations(21)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
