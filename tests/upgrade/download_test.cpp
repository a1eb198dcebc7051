// The installer download against the local download server over TLS with
// the test authority: resume after a drop, answers that do not continue the
// file, a size that changes, the checksum, cancelling, and certificates.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include "httppeer.h"
#include "shell/singletonreciver.h"
#include "support/eventwait.h"
#include "upgrade/downloadclient.h"
#include "velmora_test_paths.h"
#include "vlclock/vlmanualclock.h"

namespace {

// Drives the installer download client through a fixture that owns a local server, a manual clock
// and spies on the shared singleton's download signals. SetUp publishes the address and version on
// that singleton, from which the client takes its job, and a test then shapes the server's next
// answer and starts the client. Retries wait on the manual clock, so a test moves time by hand and
// then waits for real network events. Outcomes are read from three places: the signals, the file
// on disk and the requests the server recorded.
constexpr long long kSize = 2000000;

// The seed is fixed, so each run gets the same bytes. Unsigned arithmetic wraps, and each byte is
// bits 16 to 23 of the state: the first state is 3554416254, which gives 0xDC. Varied content lets
// the comparisons notice a part written at the wrong offset, which a uniform body would hide.
std::string Installer() {
    std::string body(static_cast<size_t>(kSize), '\0');
    unsigned state = 12345;
    for (char& c : body) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    return body;
}

class Download : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(peer.Start(0));
        ASSERT_TRUE(peer.StartTls(testpaths::TlsDir("/server.pem"), 0, &error)) << error;
        Serve();
        // The singleton outlives each test, so the whole record is built anew here rather than
        // edited. A checksum set by an earlier test therefore does not carry over.
        UpgradeData data;
        data.versionNum = "1.2";
        data.adress = QString::fromStdString(peer.TlsBaseUrl() + "/Velmora.run");
        singletonReciver::getInstance()->setUpgradeData(data);
        client.setCaFile(QString::fromStdString(testpaths::TlsDir("/ca.pem")));
        path = downloadClient::installerPath("1.2");
    }
    void TearDown() override { peer.Stop(); }

    // Replaces the route, so a call in the middle of a test changes what the next request
    // receives. Without an edit the complete body is served.
    void Serve(const std::function<void(httppeer::Route&)>& edit = {}) {
        httppeer::Route route;
        route.body = body;
        if (edit) edit(route);
        peer.SetRoute("/Velmora.run", route);
    }
    void SetChecksum(const QString& md5) {
        UpgradeData data = singletonReciver::getInstance()->upgradeData();
        data.checksum = md5;
        singletonReciver::getInstance()->setUpgradeData(data);
    }
    // Waits until `n` requests were answered and the transfer has ended.
    bool AnsweredAndIdle(size_t n) {
        // Both conditions are needed: the request count rises before the body has been written,
        // and an idle transfer alone may still be the previous attempt. The count is cumulative
        // over the test, so n includes earlier requests.
        return testsupport::WaitUntil([&] { return peer.Requests().size() >= n && !client.transfer()->isRunning(); });
    }
    QByteArray FileBytes() const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // -1 tells a missing file from an empty one.
    qint64 FileSize() const { return QFileInfo(path).exists() ? QFileInfo(path).size() : -1; }

    const std::string body = Installer();
    // Members are destroyed in reverse order, so the spies and the client go before the clock and
    // the server.
    httppeer::HttpPeer peer;
    VLManualClock clock;
    downloadClient client;
    QString path;
    QSignalSpy finished{singletonReciver::getInstance(), &singletonReciver::sgl_downloadFinish};
    QSignalSpy failed{singletonReciver::getInstance(), &singletonReciver::sgl_downloadFailed};
    QSignalSpy progress{singletonReciver::getInstance(), &singletonReciver::sgl_downloadProgress};
};

TEST_F(Download, ADropResumesFromTheFilesLengthAtTheNextLookup) {
    // The server stops after half of the 2000000 bytes, which leaves a partial file to resume.
    Serve([](httppeer::Route& r) { r.sendBytes = 1000000; });
    ASSERT_TRUE(client.startDownload());
    ASSERT_TRUE(AnsweredAndIdle(1));
    EXPECT_EQ(1000000, FileSize());
    EXPECT_TRUE(finished.isEmpty());
    // Owner-only from the first byte.
    EXPECT_EQ(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner,
              QFileInfo(path).permissions() &
                  (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ReadOther |
                   QFile::WriteGroup | QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther));
    Serve();
    // The next lookup is due 5000 ms after the drop. One millisecond earlier nothing may be sent,
    // and events are processed so that an early request would have its chance to show.
    clock.advance(4999);
    QCoreApplication::processEvents();
    EXPECT_EQ(1u, peer.Requests().size());
    clock.advance(1);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !finished.isEmpty(); }));
    const std::vector<std::string> ranges = peer.Ranges();
    ASSERT_EQ(2u, ranges.size());
    EXPECT_EQ("bytes=0-", ranges[0]);
    EXPECT_EQ("bytes=1000000-", ranges[1]);
    EXPECT_EQ(QByteArray::fromStdString(body), FileBytes());
    EXPECT_TRUE(client.transfer()->isComplete());
    // The bar of the resumed request counts from 0 to the missing part.
    QCoreApplication::processEvents();
    ASSERT_FALSE(progress.isEmpty());
    // 2000000 in total less the 1000000 already on disk leaves 1000000, reported as both the
    // received and the expected amount.
    EXPECT_EQ(1000000, progress.last().at(0).toLongLong());
    EXPECT_EQ(1000000, progress.last().at(1).toLongLong());
}

TEST_F(Download, AWholeFileAnswerToARangeReplacesWhatIsThere) {
    Serve([](httppeer::Route& r) { r.sendBytes = 1000000; });
    ASSERT_TRUE(client.startDownload());
    ASSERT_TRUE(AnsweredAndIdle(1));
    // The server now sends all 2000000 bytes although the client asks from 1000000. Appending them
    // would give 3000000 bytes, so equality with the body shows that the old half was dropped.
    Serve([](httppeer::Route& r) { r.ignoreRange = true; });
    clock.advance(5000);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !finished.isEmpty(); }));
    EXPECT_EQ(QByteArray::fromStdString(body), FileBytes());
}

TEST_F(Download, AnswersThatDoNotContinueTheFileAppendNothingAndAreRetried) {
    struct Case {
        const char* name;
        std::function<void(httppeer::Route&)> edit;
    };
    const Case cases[] = {
        {"404 page", [](httppeer::Route& r) { r = httppeer::HtmlError(404); }},
        {"500 page", [](httppeer::Route& r) { r = httppeer::HtmlError(500); }},
        {"range elsewhere",
         [](httppeer::Route& r) {
             // The status is right for a resume, but the range starts at 0 while the file ends at
             // 1000000, so appending would corrupt it.
             r.status = 206;
             r.contentRange = "bytes 0-1999999/2000000";
         }},
    };
    Serve([](httppeer::Route& r) { r.sendBytes = 1000000; });
    ASSERT_TRUE(client.startDownload());
    ASSERT_TRUE(AnsweredAndIdle(1));
    // The dropped first request counts as one, so the three cases wait for totals of 2, 3 and 4.
    size_t requests = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Serve(c.edit);
        clock.advance(5000);
        ASSERT_TRUE(AnsweredAndIdle(++requests));
        EXPECT_EQ(1000000, FileSize());
        EXPECT_TRUE(finished.isEmpty());
        EXPECT_TRUE(failed.isEmpty());
    }
    // The server mends: the download goes on from where it was.
    Serve();
    clock.advance(5000);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !finished.isEmpty(); }));
    EXPECT_EQ("bytes=1000000-", peer.Ranges().back());
    EXPECT_EQ(QByteArray::fromStdString(body), FileBytes());
}

TEST_F(Download, ASizeThatChangesMidwayDeletesTheFileAndStops) {
    Serve([](httppeer::Route& r) { r.sendBytes = 1000000; });
    ASSERT_TRUE(client.startDownload());
    ASSERT_TRUE(AnsweredAndIdle(1));
    // The first answer belonged to a file of 2000000 bytes. A different total means that the half
    // on disk may come from another file, so it cannot be continued.
    Serve([](httppeer::Route& r) { r.announcedSize = 3000000; });
    clock.advance(5000);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !failed.isEmpty(); }));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !client.transfer()->isRunning(); }));
    EXPECT_EQ(-1, FileSize());
    EXPECT_TRUE(client.isStopped());
    // Four lookup intervals pass, and the count stays at the first request plus the one resume.
    clock.advance(20000);
    QCoreApplication::processEvents();
    EXPECT_EQ(2u, peer.Requests().size());
    EXPECT_TRUE(finished.isEmpty());
}

TEST_F(Download, TheChecksumDecidesWhetherTheFileCounts) {
    const QString good =
        QString::fromLatin1(QCryptographicHash::hash(QByteArray::fromStdString(body), QCryptographicHash::Md5).toHex());
    // The digest is given in upper case to show that the comparison ignores letter case.
    SetChecksum(good.toUpper());
    ASSERT_TRUE(client.startDownload());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !finished.isEmpty(); }));
    EXPECT_TRUE(client.transfer()->isVerified());
    EXPECT_TRUE(client.isDownloaded());

    // The file is unchanged, yet it stops counting as downloaded once the expected digest differs:
    // the answer follows the current upgrade data, not the earlier success.
    SetChecksum(QString(32, '0'));
    EXPECT_FALSE(client.isDownloaded());
    ASSERT_TRUE(client.startDownload());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !failed.isEmpty(); }));
    // The one signal is from the first download; the second must add none.
    EXPECT_EQ(1, finished.size());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !client.transfer()->isRunning(); }));
    EXPECT_EQ(-1, FileSize());
    EXPECT_FALSE(client.transfer()->isVerified());
}

TEST_F(Download, CancelStopsForGoodAndTheNextStartBeginsAtZero) {
    // The delay between chunks keeps the transfer running long enough to be cancelled partway.
    Serve([](httppeer::Route& r) { r.chunkDelayMs = 20; });
    ASSERT_TRUE(client.startDownload());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return FileSize() > 0; }));
    // Emitting this signal with false is what cancels the running download.
    emit singletonReciver::getInstance()->sgl_checkUpgradeFinish(false);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !client.transfer()->isRunning(); }));
    const qint64 partial = FileSize();
    EXPECT_GT(partial, 0);
    EXPECT_LT(partial, kSize);
    // Six lookup intervals pass without a request, so a cancel, unlike a drop, leaves no retry
    // pending.
    clock.advance(30000);
    QCoreApplication::processEvents();
    EXPECT_EQ(1u, peer.Requests().size());
    EXPECT_TRUE(finished.isEmpty());

    Serve();
    ASSERT_TRUE(client.startDownload());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !finished.isEmpty(); }));
    // The partial file was still there, but a fresh start asks from 0; only a retry resumes from
    // the file's length.
    EXPECT_EQ("bytes=0-", peer.Ranges().back());
    EXPECT_EQ(QByteArray::fromStdString(body), FileBytes());
}

TEST_F(Download, APlainHttpAddressIsFetchedOverVerifiedTls) {
    UpgradeData data = singletonReciver::getInstance()->upgradeData();
    // The address names the TLS port with an upper-case plain scheme. The fetch can succeed only
    // if the scheme is changed and the port kept.
    data.adress = QString::fromStdString("HTTP://127.0.0.1:" + std::to_string(peer.TlsPort()) + "/Velmora.run");
    singletonReciver::getInstance()->setUpgradeData(data);
    ASSERT_TRUE(client.startDownload());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !finished.isEmpty(); }));
    EXPECT_EQ(QByteArray::fromStdString(body), FileBytes());
}

TEST_F(Download, AServerTheAuthoritiesDoNotVouchForGetsNothingWritten) {
    // Without the test authority the server's certificate has no trusted issuer. The start itself
    // still returns true, since the refusal comes later, during the handshake.
    client.setCaFile(QString());
    ASSERT_TRUE(client.startDownload());
    // The attempt ends in the handshake: no request reaches the server.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return client.transfer()->isFinished(); }));
    EXPECT_TRUE(peer.Requests().empty());
    EXPECT_EQ(-1, FileSize());
    EXPECT_TRUE(finished.isEmpty());
}

TEST_F(Download, AVersionThatCannotNameAFileDownloadsNothing) {
    // These hold path separators, nothing at all, or letters after the digits. The version becomes
    // part of a file name, so it must be refused before any request is made.
    for (const char* version : {"../x", "1.2/../../y", "", "1.2.run"}) {
        SCOPED_TRACE(version);
        UpgradeData data = singletonReciver::getInstance()->upgradeData();
        data.versionNum = QString::fromLatin1(version);
        singletonReciver::getInstance()->setUpgradeData(data);
        EXPECT_FALSE(client.startDownload());
    }
    // Two lookup intervals show that a refused start has not scheduled a later attempt either.
    clock.advance(10000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(peer.Requests().empty());
}

}  // namespace
