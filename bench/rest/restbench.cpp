// REST client figures: queued join reports over TLS through the pool (one
// manager per worker) against one long-lived manager with 4 in flight, and a
// 1000-item meeting page read once with RapidJSON against the road of
// parsing with Qt, writing back and parsing again; and how soon a cancel ends
// a request the server never answers.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "rest/basehttprequest.h"
#include "rest/httpapijson.h"
#include "rest/httpapimeetinginfo.h"
#include "rest/meetingstatehttpapiactions.h"
#include "rest/threadpool.h"
#include "rest/uchttpapikeymgr.h"
#include "restpeer.h"
#include "velmora_test_paths.h"

namespace {

// Owns the local test server. The constructor reads the demo configuration once, gives the same
// text to both option parsers and starts the server, so a Peer is running as soon as it exists.
struct Peer {
    std::unique_ptr<restpeer::RestPeer> peer;
    std::string keyCode;
    std::string privateAuth;
    Peer() {
        QFile file(QString::fromStdString(testpaths::DemoConfig()));
        file.open(QIODevice::ReadOnly);
        const std::string text = file.readAll().toStdString();
        conferencepeer::ConferencePeerConfig config;
        restpeer::RestPeerOptions options;
        config.Parse(text, nullptr);
        options.Parse(text, nullptr);
        peer = std::make_unique<restpeer::RestPeer>(config, options);
        peer->Start(nullptr);
    }
};

// The server starts on the first call and is shared by the benchmarks until the process ends, so a
// setting changed on it by one benchmark stays in force for the next.
Peer& SharedPeer() {
    static Peer peer;
    return peer;
}

// Network replies and event loops need an application object. The arguments are static because
// QCoreApplication holds references to them.
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "bench_rest";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Signs in with one raw exchange so that the join reports are authorised.
void SignIn(QNetworkAccessManager& manager, const QSslConfiguration& ssl, int port) {
    QNetworkRequest request(QUrl(QStringLiteral("https://127.0.0.1:%1/api/cli/user/login").arg(port)));
    request.setSslConfiguration(ssl);
    request.setRawHeader("Content-Type", "application/json");
    QJsonObject body{{"loginName", "alice"},
                     {"password", "alice-demo"},
                     {"type", "1"},
                     {"venderSign", "00000000000000000000000000000000"}};
    // post returns at once and the exchange runs inside the event loop below. The finished signal
    // is connected before the loop starts, so it cannot be missed.
    QNetworkReply* reply = manager.post(request, QJsonDocument(body).toJson());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // A missing field in the chain gives an empty object rather than an error, so a refused
    // sign-in shows up here as user id 0 and an empty key code.
    const QJsonObject data = QJsonDocument::fromJson(reply->readAll()).object().value("data").toObject();
    reply->deleteLater();
    const qint64 userId = data.value("userId").toVariant().toLongLong();
    const QString keyCode = data.value("keyCode").toString();
    // The keys go into the shared key manager, which BM_JoinReportsOneManager reads through
    // getInstance for its headers. Sign-in therefore has to come before the reports.
    UcHttpApiKeyMgr* keys = UcHttpApiKeyMgr::createInstance();
    keys->setUserId(userId);
    keys->setKeyPair(keyCode, UcHttpApiKeyMgr::cryptoAuth(userId, keyCode, data.value("time_key").toString()));
}

// Lets the benchmark thread sleep until a given number of results has come in from the pool. The
// arguments of a result are not looked at, so one counts whatever its outcome.
class Counter : public IHttpApiActionNotify {
public:
    void OnHttpApiActionResult(int, const HttpApiParam&, const HttpApiResponse&) override {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_count;
        // Notifying under the lock keeps a waiter from returning from WaitFor, and destroying this
        // object, before the call is done.
        m_changed.notify_all();
    }
    void WaitFor(int count) {
        std::unique_lock<std::mutex> lock(m_lock);
        // The condition is tested before sleeping and after each wake-up, so results that came in
        // before the wait are counted and a spurious wake-up does no harm.
        m_changed.wait(lock, [&]() { return m_count >= count; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_count = 0;
};

void BM_JoinReportsThroughPool(benchmark::State& state) {
    App();
    Peer& peer = SharedPeer();
    const QString ca = QString::fromStdString(peer.peer->CaFile());
    CBaseHttpRequest::SetTransportSettings(ca, 16 * 1024 * 1024);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    // The peer's CA is added to the default ones so that its certificate can be verified in the
    // TLS handshake.
    ssl.setCaCertificates(ssl.caCertificates() + QSslCertificate::fromPath(ca));
    QNetworkAccessManager manager;
    SignIn(manager, ssl, peer.peer->TlsPort());
    const std::string root = "https://127.0.0.1:" + std::to_string(peer.peer->TlsPort());
    CHttpApiAction::InitRootUrl(root + "/api", root + "/local");
    // The pool outlives the iterations, so starting its workers is not paid for in each one. Four
    // workers match the four requests in flight in BM_JoinReportsOneManager.
    CThreadPool pool(4);
    for (auto _ : state) {
        Counter counter;
        CMeetingJoinHttpApiAction action;
        action.SetThreadPool(&pool);
        action.SetNotify(&counter);
        MeetingJoinHttpApiParam param;
        param.roomId = 5001;
        param.userId = 1001;
        for (int i = 0; i < 100; ++i) action.Execute(&param);
        // The counter, the action and the parameters are locals of this iteration, so it must not
        // end before the hundredth result has been delivered.
        counter.WaitFor(100);
    }
}
// The work is done on the pool's threads while this one sleeps, so its own CPU time would say
// little; wall time is used.
BENCHMARK(BM_JoinReportsThroughPool)->Unit(benchmark::kMillisecond)->UseRealTime();

// From a cancel on another thread to the end of a request the server never
// answers (a 30 s time-out that the cancel cuts short).
void BM_CancelEndsAStalledRequest(benchmark::State& state) {
    App();
    Peer& peer = SharedPeer();
    CBaseHttpRequest::SetTransportSettings(QString::fromStdString(peer.peer->CaFile()), 16 * 1024 * 1024);
    const QString url = QStringLiteral("https://127.0.0.1:%1/api/cli/meeting/list").arg(peer.peer->TlsPort());
    QMap<QString, QString> headers;
    headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    // Set on the shared server, so it is taken back after the loop; otherwise the join reports of
    // the next benchmark would stall too.
    peer.peer->SetFault(restpeer::Fault::Stall);
    for (auto _ : state) {
        // Forgets the request of the last iteration, which would otherwise satisfy WaitForRequests
        // at once and let the cancel come before the new request had arrived.
        peer.peer->ClearRequests();
        CBaseHttpRequest request;
        request.init(15, 30);
        std::chrono::steady_clock::time_point cancelled;
        // The request below blocks the benchmark thread, so the cancel has to come from another
        // one. It waits up to 30 s for the server to see the request, and takes the time just
        // before the cancel so that the call itself is counted.
        std::thread canceller([&] {
            peer.peer->WaitForRequests(1, 30000);
            cancelled = std::chrono::steady_clock::now();
            request.cancel();
        });
        request.request(url, headers, QStringLiteral("{}"));
        const auto ended = std::chrono::steady_clock::now();
        // Joining comes before cancelled is read, since the other thread writes it, and before
        // request is destroyed, since that thread uses it.
        canceller.join();
        state.SetIterationTime(std::chrono::duration<double>(ended - cancelled).count());
    }
    peer.peer->SetFault(restpeer::Fault::None);
}
BENCHMARK(BM_CancelEndsAStalledRequest)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// Posting and the finished handlers run on this one thread inside the event loop, so sent and done
// need no lock.
void BM_JoinReportsOneManager(benchmark::State& state) {
    App();
    Peer& peer = SharedPeer();
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setCaCertificates(ssl.caCertificates() +
                          QSslCertificate::fromPath(QString::fromStdString(peer.peer->CaFile())));
    QNetworkAccessManager manager;
    SignIn(manager, ssl, peer.peer->TlsPort());
    UcHttpApiKeyMgr* keys = UcHttpApiKeyMgr::getInstance();
    const QUrl url(QStringLiteral("https://127.0.0.1:%1/api/cli/meeting/join").arg(peer.peer->TlsPort()));
    for (auto _ : state) {
        int sent = 0;
        int done = 0;
        QEventLoop loop;
        // A std::function rather than a plain lambda, so that the body can call itself by name
        // from the finished handler.
        std::function<void()> sendOne = [&]() {
            QNetworkRequest request(url);
            request.setSslConfiguration(ssl);
            request.setRawHeader("Content-Type", "application/json");
            request.setRawHeader("Authorization", keys->keyCode().toUtf8());
            request.setRawHeader("PrivateAuth", keys->privateAuth().toUtf8());
            QNetworkReply* reply = manager.post(request, QByteArray(MeetingStateRequestBody(5001, 1001).c_str()));
            ++sent;
            // reply is captured by value because it is a local of sendOne, which has returned by
            // the time the signal comes. The rest is captured by reference and lives until the
            // loop has quit.
            QObject::connect(reply, &QNetworkReply::finished, [&, reply]() {
                reply->readAll();
                // The reply is the sender of the signal being handled, so its deletion is left to
                // the event loop.
                reply->deleteLater();
                // Each finish sends one more, keeping four in flight: after finish 1 five are
                // sent, after finish 96 all 100. Finishes 97 to 99 send nothing and the hundredth
                // ends the loop.
                if (++done == 100)
                    loop.quit();
                else if (sent < 100)
                    sendOne();
            });
        };
        for (int i = 0; i < 4; ++i) sendOne();
        loop.exec();
    }
}
BENCHMARK(BM_JoinReportsOneManager)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string ThousandItemPage() {
    QJsonArray items;
    for (int i = 0; i < 1000; ++i) {
        // The two times are written as doubles, which hold whole numbers of this size exactly, and
        // lie 3600000 ms, one hour, apart. Every tenth item, from item 0 on, has isRepeat "2", so
        // 100 of the 1000 do.
        items.append(QJsonObject{{"roomId", 5000 + i},
                                 {"owner", 1001},
                                 {"status", "1"},
                                 {"loginRoomNo", QString::number(880000 + i)},
                                 {"roomName", QStringLiteral("Meeting %1").arg(i)},
                                 {"roomDesc", "Weekly sync"},
                                 {"timeZoneCode", "085"},
                                 {"attendUrl", QStringLiteral("https://rest.velmora.test/j/%1").arg(i)},
                                 {"ownerDisplayName", "Alice Demo"},
                                 {"hopeStartTime", 1700000000000.0 + i},
                                 {"hopeEndTime", 1700003600000.0 + i},
                                 {"isRepeat", i % 10 == 0 ? "2" : "1"},
                                 {"repeatRule", "WEEKLY;INTERVAL=1;BYDAY=MO,WE"}});
    }
    QJsonObject data{{"pageNo", 1}, {"pageSize", 1000}, {"dataTotal", 1000}, {"pageTotal", 1}, {"pageData", items}};
    return QJsonDocument(QJsonObject{{"code", "0"}, {"message", "ok"}, {"data", data}}).toJson().toStdString();
}

void BM_PageReadOnce(benchmark::State& state) {
    const std::string text = ThousandItemPage();
    for (auto _ : state) {
        rapidjson::Document reply;
        QString message;
        // Fills reply from the text; ReplyDataObject then picks out the data part that the page
        // reader works on.
        ValidateReplyEnvelope(reply, text, message);
        HttpApiMeetingPage page;
        ReadHttpApiMeetingPage(ReplyDataObject(reply), page);
        benchmark::DoNotOptimize(page.pageData.size());
    }
}
BENCHMARK(BM_PageReadOnce)->Unit(benchmark::kMillisecond);

// Parse with Qt, write back indented, parse again, then read: the three
// steps a reply would otherwise go through.
void BM_PageReadParseWriteParse(benchmark::State& state) {
    const std::string text = ThousandItemPage();
    for (auto _ : state) {
        const QJsonDocument first = QJsonDocument::fromJson(QByteArray::fromStdString(text));
        // Indenting adds white space that the second parser has to skip, which is part of the cost
        // of this road.
        const QByteArray written = first.toJson(QJsonDocument::Indented);
        rapidjson::Document reply;
        reply.Parse(written.constData(), static_cast<size_t>(written.size()));
        HttpApiMeetingPage page;
        ReadHttpApiMeetingPage(ReplyDataObject(reply), page);
        benchmark::DoNotOptimize(page.pageData.size());
    }
}
BENCHMARK(BM_PageReadParseWriteParse)->Unit(benchmark::kMillisecond);

}  // namespace
