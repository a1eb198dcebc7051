// The upgrade from offer to installer: the prompt, Upgrade, a download over
// TLS that drops and resumes, the checks, the stand-in installer started
// with its silent arguments (it logs them and the launcher call it would
// make), and the program's normal quit. Then the same road on to the new
// client: the installer stages its files, waits for the quitting client and
// starts velmorastarter beside them, which completes the staged set and
// starts the new client with the link in the installer's trailer; an
// installer killed before that leaves the old client as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "database/cvelmoradb.h"
#include "httppeer.h"
#include "readbytes.h"
#include "shell/singletonreciver.h"
#include "shell/vlsignaler.h"
#include "support/eventwait.h"
#include "upgrade/upgradeimpl.h"
#include "velmora_test_paths.h"
#include "vlclock/vlmanualclock.h"
#include "widgetkit/runguard.h"

namespace {

// The client's upgrade, trusting the test CA, with no meeting open.
void Prepare(UpgradeImpl& impl) {
    impl.downloader()->setCaFile(QString::fromStdString(testpaths::TlsDir("/ca.pem")));
    UpgradeImpl::Hooks hooks;
    hooks.meetingWindowVisible = [] { return false; };
    hooks.inMeeting = [] { return false; };
    impl.setHooks(hooks);
}

// The server's offer of 2.0.1 at `address`, with the checksum of
// `installer`, reaching the client.
void Offer(UpgradeImpl& impl, const std::string& address, const QByteArray& installer) {
    UpgradeData offer;
    offer.code = "0";
    offer.versionNum = "2.0.1";
    offer.adress = QString::fromStdString(address);
    offer.upgrade = "0";
    offer.checksum = QString::fromLatin1(QCryptographicHash::hash(installer, QCryptographicHash::Md5).toHex());
    singletonReciver::getInstance()->setUpgradeData(offer);
    impl.OnNeedUpdate(2, false);
}

TEST(UpgradeEndToEnd, OfferDropResumeInstallAndQuit) {
    ASSERT_TRUE(CVelmoraDb::getInstance()->open());
    const QByteArray installer = Read(QString::fromStdString(testpaths::DataDir("/upgrade/velmora-test-installer.sh")));
    ASSERT_GT(installer.size(), 1000);
    httppeer::HttpPeer peer;
    std::string error;
    ASSERT_TRUE(peer.Start(0));
    ASSERT_TRUE(peer.StartTls(testpaths::TlsDir("/server.pem"), 0, &error)) << error;
    httppeer::Route route;
    route.body = installer.toStdString();
    route.sendBytes = 1000;
    peer.SetRoute("/Velmora.run", route);

    QTemporaryDir program;
    QTemporaryDir logs;
    const QString log = logs.filePath("installer.log");
    qputenv("VELMORA_INSTALL_DIR", program.path().toUtf8());
    qputenv("VELMORA_INSTALLER_LOG", log.toUtf8());
    {
        QFile installed(program.filePath("Velmora"));
        ASSERT_TRUE(installed.open(QIODevice::WriteOnly));
        installed.write("old client");
    }

    // A complete installer left by an earlier run would be installed at once.
    QFile::remove(downloadClient::installerPath("2.0.1"));
    VLManualClock clock;
    UpgradeImpl impl;
    Prepare(impl);
    QSignalSpy quit(VLSignaler::getInstance(), &VLSignaler::sig_system_userQuitApp);

    // Published as plain http: fetched over verified https all the same;
    // with a checksum it may run.
    Offer(impl, "http://127.0.0.1:" + std::to_string(peer.TlsPort()) + "/Velmora.run", installer);
    ASSERT_TRUE(impl.prompt()->isVisible());

    impl.prompt()->upgradeButton()->click();
    EXPECT_TRUE(singletonReciver::getInstance()->isUpgrading());
    EXPECT_FALSE(impl.prompt()->isVisible());
    EXPECT_TRUE(impl.progress()->isVisible());
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return peer.Requests().size() == 1 && impl.downloader()->transfer()->isFinished(); }));
    route.sendBytes = -1;
    peer.SetRoute("/Velmora.run", route);
    clock.advance(5000);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !quit.isEmpty(); }));
    EXPECT_EQ("bytes=1000-", peer.Ranges().back());
    EXPECT_FALSE(impl.progress()->isVisible());

    // The installer runs on its own; its log tells what it did.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Read(log).contains("would start"); }));
    const QString text = QString::fromUtf8(Read(log));
    EXPECT_TRUE(text.contains("arguments /VERYSILENT /NORESTART")) << text.toStdString();
    EXPECT_TRUE(text.contains("would start: velmorastarter \"InstalledRun " +
                              QFileInfo(downloadClient::installerPath("2.0.1")).canonicalFilePath() + "\""))
        << text.toStdString();
    EXPECT_EQ(QByteArray("old client"), Read(program.filePath("Velmora")));
    EXPECT_TRUE(QFile::exists(program.filePath("velmora-version_vlupdatetemp")));
    EXPECT_EQ(1, quit.size());
}

class UpgradeThroughLauncher : public ::testing::Test {
protected:
    static constexpr const char* kLink = "velmora://join?meeting=8812&pwd=s3cret";

    void SetUp() override {
        ASSERT_TRUE(CVelmoraDb::getInstance()->open());
        ASSERT_TRUE(program.isValid() && payload.isValid() && logs.isValid());
        // The installed client: an old one that logs how it was started.
        Write(program.filePath("Velmora"), "#!/bin/sh\nprintf 'old %s\\n' \"$*\" >>\"$(dirname \"$0\")/argv.log\"\n");
        Write(program.filePath("libvelmoraapp.so"), "old library");
        ASSERT_TRUE(QFile::copy(QString::fromStdString(testpaths::BinDir("/velmorastarter")),
                                program.filePath("velmorastarter")));
        for (const char* name : {"Velmora", "velmorastarter"})
            QFile::setPermissions(program.filePath(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // What the installer brings: the stand-in client and a library.
        ASSERT_TRUE(QFile::copy(QString::fromStdString(testpaths::BinDir("/launcher_stubclient")),
                                payload.filePath("Velmora")));
        Write(payload.filePath("libvelmoraapp.so"), "new library");

        // The installer as published: the stand-in script with the start
        // argument block and its length tag at the end.
        installer = Read(QString::fromStdString(testpaths::DataDir("/upgrade/velmora-test-installer.sh")));
        ASSERT_GT(installer.size(), 1000);
        const QByteArray block = QByteArray("{\"09BDA4B6-764C-4c02-976E-1197CBC981B2\"=\"") + kLink + "\"}";
        installer += block + "|\"599BCED7-4FE4-40b3-BDB6-02642A7FEB38\"::" + QByteArray::number(block.size()) + "\"\n";

        ASSERT_TRUE(peer.Start(0));
        std::string error;
        ASSERT_TRUE(peer.StartTls(testpaths::TlsDir("/server.pem"), 0, &error)) << error;
        httppeer::Route route;
        route.body = installer.toStdString();
        peer.SetRoute("/Velmora.run", route);

        qputenv("VELMORA_INSTALL_DIR", program.path().toUtf8());
        qputenv("VELMORA_INSTALLER_LOG", logs.filePath("installer.log").toUtf8());
        qputenv("VELMORA_INSTALLER_PAYLOAD", payload.path().toUtf8());
        // velmorastarter finds its libraries in the build.
        qputenv("LD_LIBRARY_PATH", QByteArray::fromStdString(testpaths::BinDir()));
        QFile::remove(downloadClient::installerPath("2.0.1"));
    }

    static void Write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString Log() const { return QString::fromUtf8(Read(logs.filePath("installer.log"))); }
    // Every file under the program folder, hidden ones too, by relative path.
    QStringList ProgramFiles() const {
        QStringList names;
        QDirIterator it(program.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) names << QDir(program.path()).relativeFilePath(it.next());
        names.sort();
        return names;
    }

    // Offers 2.0.1 over TLS with the installer's checksum, clicks Upgrade
    // and waits until the client quits; the installer then runs on its own.
    void UpgradeAndQuit() {
        VLManualClock clock;
        UpgradeImpl impl;
        Prepare(impl);
        QSignalSpy quit(VLSignaler::getInstance(), &VLSignaler::sig_system_userQuitApp);
        Offer(impl, "https://127.0.0.1:" + std::to_string(peer.TlsPort()) + "/Velmora.run", installer);
        ASSERT_TRUE(impl.prompt()->isVisible());
        impl.prompt()->upgradeButton()->click();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !quit.isEmpty(); }));
        EXPECT_EQ(1, quit.size());
        EXPECT_EQ(installer, Read(downloadClient::installerPath("2.0.1")));
    }

    // The installer has staged its files and waits for the client's guard.
    void ExpectStagedAndWaiting() {
        ASSERT_TRUE(testsupport::WaitUntil([&] { return Log().contains("waiting for the client to end"); }))
            << Log().toStdString();
        const QString log = Log();
        EXPECT_TRUE(log.contains("arguments /VERYSILENT /NORESTART")) << log.toStdString();
        EXPECT_FALSE(log.contains("starting: velmorastarter")) << log.toStdString();
        EXPECT_EQ(Read(payload.filePath("Velmora")), Read(program.filePath("Velmora_vlupdatetemp")));
        EXPECT_EQ(QByteArray("new library"), Read(program.filePath("libvelmoraapp.so_vlupdatetemp")));
        EXPECT_EQ(QByteArray("old library"), Read(program.filePath("libvelmoraapp.so")));
        EXPECT_TRUE(Read(program.filePath("Velmora")).startsWith("#!/bin/sh"));
        EXPECT_FALSE(QFile::exists(program.filePath("argv.log")));
    }

    QTemporaryDir program;
    QTemporaryDir payload;
    QTemporaryDir logs;
    QByteArray installer;
    httppeer::HttpPeer peer;
};

TEST_F(UpgradeThroughLauncher, TheLauncherCompletesTheSetAndStartsTheNewClientWithTheLink) {
    RunGuard client(QStringLiteral("{EAC91550-EB06-462d-81B9-456F13FBDDA3}"));
    ASSERT_TRUE(client.tryToRun());
    UpgradeAndQuit();
    ExpectStagedAndWaiting();

    // The client's process ends: its guard goes.
    client.release();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Log().contains("velmorastarter ended"); })) << Log().toStdString();
    const QString path = QFileInfo(downloadClient::installerPath("2.0.1")).canonicalFilePath();
    EXPECT_TRUE(Log().contains("starting: velmorastarter \"InstalledRun " + path + "\"")) << Log().toStdString();
    EXPECT_TRUE(Log().contains("velmorastarter ended with 0")) << Log().toStdString();

    // The new client, started with the trailer's link: the stand-in logs
    // its one argument as hexadecimal bytes.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Read(program.filePath("argv.log")).endsWith('\n'); }));
    EXPECT_EQ("1 [" + QByteArray(kLink).toHex() + "]\n", Read(program.filePath("argv.log")));
    EXPECT_EQ(Read(payload.filePath("Velmora")), Read(program.filePath("Velmora")));
    EXPECT_EQ(QByteArray("new library"), Read(program.filePath("libvelmoraapp.so")));
    // The whole set replaced: nothing staged or moved aside is left.
    EXPECT_EQ(QStringList({"Velmora", "argv.log", "libvelmoraapp.so", "velmorastarter"}), ProgramFiles());
}

TEST_F(UpgradeThroughLauncher, AnInstallerKilledBeforeTheLauncherLeavesTheOldClientWorking) {
    RunGuard client(QStringLiteral("{EAC91550-EB06-462d-81B9-456F13FBDDA3}"));
    ASSERT_TRUE(client.tryToRun());
    UpgradeAndQuit();
    ExpectStagedAndWaiting();

    // The installer this test's client started is killed while it waits.
    const QString log = Log();
    const int at = log.indexOf("\npid ");
    ASSERT_GE(at, 0) << log.toStdString();
    const pid_t pid = static_cast<pid_t>(log.mid(at + 5, log.indexOf('\n', at + 1) - at - 5).toInt());
    ASSERT_GT(pid, 1);
    ASSERT_EQ(0, ::kill(pid, SIGKILL));
    // Gone, or a zombie until its new parent reaps it.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        const QByteArray stat = Read(QString("/proc/%1/stat").arg(pid));
        return stat.isEmpty() || stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
    }));
    client.release();

    EXPECT_FALSE(Log().contains("starting: velmorastarter")) << Log().toStdString();
    EXPECT_EQ(QByteArray("old library"), Read(program.filePath("libvelmoraapp.so")));
    EXPECT_EQ(QStringList({"Velmora", "Velmora_vlupdatetemp", "libvelmoraapp.so", "libvelmoraapp.so_vlupdatetemp",
                           "velmorastarter"}),
              ProgramFiles());
    // The old client still starts and runs.
    QProcess old;
    old.start(program.filePath("Velmora"), {QString::fromLatin1(kLink)});
    ASSERT_TRUE(old.waitForFinished(20000));
    EXPECT_EQ(QProcess::NormalExit, old.exitStatus());
    EXPECT_EQ(0, old.exitCode());
    EXPECT_EQ("old " + QByteArray(kLink) + "\n", Read(program.filePath("argv.log")));
}

}  // namespace
