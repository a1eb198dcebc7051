// The upgrade from offer to installer: the prompt, Upgrade, a download over
// TLS that drops and resumes, the checks, the stand-in installer started
// with its silent arguments (it logs them and the launcher call it would
// make), and the program's normal quit.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "database/cvelmoradb.h"
#include "httppeer.h"
#include "shell/vlsignaler.h"
#include "support/eventwait.h"
#include "upgrade/singletonreciver.h"
#include "upgrade/upgradeimpl.h"
#include "velmora_test_paths.h"
#include "widgets/vlmanualclock.h"

namespace {

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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
    impl.downloader()->setCaFile(QString::fromStdString(testpaths::TlsDir("/ca.pem")));
    UpgradeImpl::Hooks hooks;
    hooks.meetingWindowVisible = [] { return false; };
    hooks.inMeeting = [] { return false; };
    impl.setHooks(hooks);
    QSignalSpy quit(VLSignaler::getInstance(), &VLSignaler::sig_system_userQuitApp);

    UpgradeData offer;
    offer.code = "0";
    offer.versionNum = "2.0.1";
    // Published as plain http: fetched over verified https all the same;
    // with a checksum it may run.
    offer.adress = QString::fromStdString("http://127.0.0.1:" + std::to_string(peer.TlsPort()) + "/Velmora.run");
    offer.upgrade = "0";
    offer.checksum = QString::fromLatin1(QCryptographicHash::hash(installer, QCryptographicHash::Md5).toHex());
    singletonReciver::getInstance()->setUpgradeData(offer);
    impl.OnNeedUpdate(2, false);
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

}  // namespace
