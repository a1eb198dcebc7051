// Installer download figures: 64 MiB from the local download server over
// loopback TLS, through the download thread (ranged GET, checks, appending
// to the file) against a bare QNetworkAccessManager GET written into a file,
// both then taking the file's MD5. The two run interleaved; medians, their
// ratio (goal: at most 1.2) and the peak resident memory are printed. A
// second figure has the server drop the connection every 8 MiB, so that the
// download resumes eight times.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "httppeer.h"
#include "shell/singletonreciver.h"
#include "upgrade/downloadclient.h"
#include "velmora_test_paths.h"

namespace {

// Compare serves one generated body under two routes, one of which can be cut off after a given
// number of bytes, and times the download client and a bare network manager in turn for five
// rounds. Both timers stop only once the finished file has been hashed, so reading it back counts
// on each side. The client is steered through singletonReciver: the upgrade data goes in before
// the start, and its finish signal ends the wait. App has to come first, as Qt's event loops and
// networking need an application object.
constexpr long long kSize = 64LL * 1024 * 1024;
constexpr int kRounds = 5;

// The statics create one application on the first call and return it afterwards. argc and argv are
// static too, because the application keeps referring to them.
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "bench_upgrade";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// A fixed seed gives the same bytes in every run, with unsigned arithmetic wrapping at 32 bits.
// Each byte is taken from bits 16 to 23, since the low bits of such a generator repeat quickly.
// From 7 the first state is 3429651764, whose shifted value 52332 leaves the byte 108.
std::string Body() {
    std::string body(static_cast<size_t>(kSize), '\0');
    unsigned state = 7;
    for (char& c : body) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    return body;
}

// Hashes straight from the file, without holding 64 MiB in memory. An empty result means that the
// file could not be opened, which the callers report as "no file".
QString Md5(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QCryptographicHash md5(QCryptographicHash::Md5);
    md5.addData(&f);
    return QString::fromLatin1(md5.result().toHex());
}

// On Linux ru_maxrss is in KiB. It is the highest value the whole process has reached and never
// falls, so it includes the served body, both sides and any benchmark run earlier.
long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The download thread, driven by its controller with a short retry.
double ThroughClient(const std::string& url) {
    UpgradeData data;
    // Has to match the version passed to installerPath below, which is how the finished file is
    // found for hashing.
    data.versionNum = "9.9";
    data.adress = QString::fromStdString(url);
    singletonReciver::getInstance()->setUpgradeData(data);
    downloadClient client;
    client.setCaFile(QString::fromStdString(testpaths::TlsDir("/ca.pem")));
    // Every dropped connection can cost this wait, so a longer one would inflate the figure with
    // drops.
    client.setRetryInterval(10);
    QEventLoop loop;
    // Connected before the download starts, so that the finish signal has a receiver from the
    // beginning.
    QObject::connect(singletonReciver::getInstance(), &singletonReciver::sgl_downloadFinish, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    client.startDownload();
    loop.exec();
    const QString digest = Md5(downloadClient::installerPath("9.9"));
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    // Sent after the time is taken, so whatever its receivers do stays out of the figure.
    emit singletonReciver::getInstance()->sgl_checkUpgradeFinish(false);
    if (digest.isEmpty()) std::fprintf(stderr, "no file\n");
    return ms;
}

// A bare manager GET into a file.
double ThroughBareManager(const std::string& url, const QString& path) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    // The test authority is added to the default ones; without it the TLS handshake with the local
    // server would fail verification.
    QList<QSslCertificate> all = ssl.caCertificates();
    all.append(QSslCertificate::fromPath(QString::fromStdString(testpaths::TlsDir("/ca.pem"))));
    ssl.setCaCertificates(all);
    QElapsedTimer timer;
    timer.start();
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    request.setSslConfiguration(ssl);
    QFile file(path);
    // Truncate drops the previous round's content, as all rounds write to the same path.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QNetworkReply* reply = manager.get(request);
    // Writes the data as it arrives, so the body does not build up in the reply.
    QObject::connect(reply, &QNetworkReply::readyRead, [&] { file.write(reply->readAll()); });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // Picks up anything still unread when the reply finished. Closing the file then flushes it,
    // which has to happen before Md5 opens it by its path.
    file.write(reply->readAll());
    file.close();
    delete reply;
    const QString digest = Md5(path);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (digest.isEmpty()) std::fprintf(stderr, "no file\n");
    return ms;
}

void Compare(benchmark::State& state, long long dropEvery) {
    App();
    // Static, so both benchmarks share one body and generate it only once.
    static const std::string body = Body();
    httppeer::HttpPeer peer;
    std::string error;
    peer.Start(0);
    if (!peer.StartTls(testpaths::TlsDir("/server.pem"), 0, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    httppeer::Route route;
    route.body = body;
    peer.SetRoute("/whole.run", route);
    // Set after /whole.run has been registered, as the limit is meant for the client's route; the
    // bare manager has no way to resume.
    route.sendBytes = dropEvery;
    peer.SetRoute("/installer.run", route);
    QTemporaryDir dir;
    const QString barePath = dir.filePath("bare.bin");
    for (auto _ : state) {
        std::vector<double> client;
        std::vector<double> bare;
        for (int i = 0; i < kRounds; ++i) {
            client.push_back(ThroughClient(peer.TlsBaseUrl() + "/installer.run"));
            bare.push_back(ThroughBareManager(peer.TlsBaseUrl() + "/whole.run", barePath));
        }
        const double c = Median(client);
        const double b = Median(bare);
        state.counters["client_ms"] = c;
        state.counters["bare_ms"] = b;
        state.counters["ratio"] = c / b;
        state.counters["peak_MiB"] = static_cast<double>(PeakKiB()) / 1024.0;
        std::printf("%s: download thread %.1f ms, bare manager %.1f ms, ratio %.2f (goal <= 1.20), peak %.1f MiB\n",
                    dropEvery > 0 ? "drop every 8 MiB" : "one request", c, b, c / b,
                    static_cast<double>(PeakKiB()) / 1024.0);
    }
    peer.Stop();
}

// A value that is not positive stands for no forced drop, and the printed label then reads "one
// request".
void BM_Installer64MiB(benchmark::State& state) { Compare(state, -1); }
void BM_Installer64MiBDropEvery8MiB(benchmark::State& state) { Compare(state, 8LL * 1024 * 1024); }

}  // namespace

// One iteration is enough, because Compare runs its five rounds inside it.
BENCHMARK(BM_Installer64MiB)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Installer64MiBDropEvery8MiB)->Iterations(1)->Unit(benchmark::kMillisecond);
