// velmorastarter itself, in a temporary program folder beside a stand-in
// main program that logs its arguments: the start without an argument, with
// a link and with an installer; the hand-over to a running main program (the
// test holds the single-instance key and listens); staged files completed
// only while the main program is not running.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QNetworkDatagram>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QUdpSocket>

#include "cinstallertrailer.h"
#include "support/eventwait.h"
#include "velmora_test_paths.h"
#include "widgetkit/runguard.h"

namespace {

const QString kRunGuardKey = QStringLiteral("{EAC91550-EB06-462d-81B9-456F13FBDDA3}");

QByteArray hexArg(const QByteArray& a) { return "[" + a.toHex() + "]"; }

class VelmorastarterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString starter = dir.filePath("velmorastarter");
        ASSERT_TRUE(QFile::copy(QString::fromStdString(testpaths::BinDir("/velmorastarter")), starter));
        ASSERT_TRUE(
            QFile::copy(QString::fromStdString(testpaths::BinDir("/launcher_stubclient")), dir.filePath("Velmora")));
        QFile::setPermissions(starter, QFile::ReadOwner | QFile::ExeOwner);
        QFile::setPermissions(dir.filePath("Velmora"), QFile::ReadOwner | QFile::ExeOwner);
    }
    // Runs the launcher to its end; its libraries are found in the build.
    int launch(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LD_LIBRARY_PATH", QString::fromStdString(testpaths::BinDir()));
        p.setProcessEnvironment(env);
        p.setProgram(dir.filePath("velmorastarter"));
        p.setArguments(args);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start();
        // -1 stands for a launcher that did not start or ran longer than 60 seconds, -2 for a
        // crash. Neither can be mistaken for the exit code 0 that the tests expect.
        if (!p.waitForFinished(60000)) return -1;
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    }
    // A log that does not exist reads as empty, which the tests take as "the main program was not
    // started".
    QByteArray stubLog() const {
        QFile f(dir.filePath("argv.log"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QByteArray waitForStub() {
        testsupport::WaitUntil([this] { return stubLog().endsWith('\n'); });
        return stubLog();
    }
    QString installer(const QByteArray& value) {
        const QByteArray block = "{" + QByteArray(CInstallerTrailer::kArgumentKey) + "=\"" + value + "\"}";
        QFile f(dir.filePath("setup.bin"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(20000, 'b') + block + "|" + CInstallerTrailer::kLengthTag +
                "::" + QByteArray::number(block.size()) + "\"tail");
        return f.fileName();
    }
    QTemporaryDir dir;
};

TEST_F(VelmorastarterTest, StartsTheMainProgramBesideItWithItsOneArgument) {
    const QString setup = installer("velmora://from-trailer");
    const struct {
        const char* name;
        // Each string is one argument even with a space in it, so the marker and the installer's
        // path arrive together.
        QStringList args;
        QByteArray logged;
    } cases[] = {
        {"no argument: one empty argument", {}, "1 []\n"},
        {"a link", {"velmora://abc=="}, "1 " + hexArg("velmora://abc==") + "\n"},
        {"an installer's trailer", {"InstalledRun " + setup}, "1 " + hexArg("velmora://from-trailer") + "\n"},
        {"the marker after other text", {"x InstalledRun " + setup}, "1 " + hexArg("velmora://from-trailer") + "\n"},
        {"an installer without a file", {"InstalledRun " + dir.filePath("none")}, "1 []\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dir.filePath("argv.log"));
        ASSERT_EQ(0, launch(c.args));
        EXPECT_EQ(c.logged, waitForStub());
    }
}

TEST_F(VelmorastarterTest, StagedFilesAreCompletedOnlyWhileTheMainProgramIsStopped) {
    QDir().mkpath(dir.filePath("plugins"));
    QFile staged(dir.filePath("plugins/Kvlink32.so_vlupdatetemp"));
    ASSERT_TRUE(staged.open(QIODevice::WriteOnly));
    staged.write("new");
    staged.close();
    {
        // The guard lives only in this block; the key has to be free again for the second launch
        // below.
        RunGuard running(kRunGuardKey);
        ASSERT_TRUE(running.tryToRun());
        ASSERT_EQ(0, launch({}));
        EXPECT_TRUE(QFile::exists(staged.fileName()));
        EXPECT_FALSE(QFile::exists(dir.filePath("plugins/Kvlink32.so")));
        EXPECT_EQ(QByteArray(), stubLog()) << "a running main program is not started again";
    }
    ASSERT_EQ(0, launch({}));
    EXPECT_EQ(QByteArray("1 []\n"), waitForStub());
    EXPECT_FALSE(QFile::exists(staged.fileName()));
    QFile done(dir.filePath("plugins/Kvlink32.so"));
    ASSERT_TRUE(done.open(QIODevice::ReadOnly));
    EXPECT_EQ(QByteArray("new"), done.readAll());
}

// A running main program gets the argument as exactly one datagram on its
// published port; without an argument nothing is sent.
TEST_F(VelmorastarterTest, HandsTheRunningMainProgramItsArgument) {
    RunGuard running(kRunGuardKey);
    ASSERT_TRUE(running.tryToRun());
    QUdpSocket listener;
    // Port 0 lets the system pick a free port, which is then published through the settings.
    ASSERT_TRUE(listener.bind(QHostAddress(QHostAddress::LocalHost), 0));
    {
        // The inner scope destroys the settings object, which writes the port out before the
        // launcher's process reads it.
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "WebUrl", QString());
        settings.setValue("port", listener.localPort());
    }
    const QString setup = installer("velmora://from-trailer");
    QByteArray big = "velmora://\xE4\xB8\xAD\xE6\x96\x87?";
    // The prefix is 17 bytes (10 for the scheme, 6 for two characters, 1 for the question mark),
    // so 4079 fill bytes make exactly 4096.
    big += QByteArray(4096 - big.size(), 'q');
    const struct {
        const char* name;
        QStringList args;
        QByteArray datagram;
    } cases[] = {
        {"a link", {"velmora://abc=="}, "velmora://abc=="},
        {"4 KiB of UTF-8", {QString::fromUtf8(big)}, big},
        {"an installer's trailer", {"InstalledRun " + setup}, "velmora://from-trailer"},
        {"no argument", {}, ""},
        {"an installer without a trailer", {"InstalledRun " + dir.filePath("none")}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The launcher waits until the datagram is taken: it is read while
        // the launcher runs.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LD_LIBRARY_PATH", QString::fromStdString(testpaths::BinDir()));
        p.setProcessEnvironment(env);
        p.start(dir.filePath("velmorastarter"), c.args);
        QList<QByteArray> got;
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            while (listener.hasPendingDatagrams()) got << listener.receiveDatagram().data();
            return p.state() == QProcess::NotRunning;
        }));
        EXPECT_EQ(0, p.exitCode());
        while (listener.hasPendingDatagrams()) got << listener.receiveDatagram().data();
        // An empty entry means no datagram at all; a datagram without contents would still be
        // counted in the list and fail here.
        if (c.datagram.isEmpty()) {
            EXPECT_TRUE(got.isEmpty());
        } else {
            ASSERT_EQ(1, got.size());
            EXPECT_EQ(c.datagram, got[0]);
        }
    }
    EXPECT_EQ(QByteArray(), stubLog());
}

}  // namespace
