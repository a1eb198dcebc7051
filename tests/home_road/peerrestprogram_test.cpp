// The REST server program of `make run` cleans up after itself: the folder
// it makes for its test CA goes when it ends, however it is ended.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "../support/eventwait.h"
#include "../support/waitscale.h"
#include "velmora_test_paths.h"

namespace {

// The ways the server is made to end: its standard input is closed, or it receives SIGTERM or
// SIGINT.
enum class End { InputClosed, Term, Interrupt };

TEST(PeerRestProgram, RemovesItsCaFolderWhenItEnds) {
    for (End end : {End::InputClosed, End::Term, End::Interrupt}) {
        SCOPED_TRACE(static_cast<int>(end));
        // A fresh folder per round, passed as TMPDIR, so whatever the server leaves behind can be
        // told from other programs' files.
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        QProcess server;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        server.setProcessEnvironment(env);
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Port 0 lets the system choose a free port, so the test does not collide with a running
        // server.
        server.start(QString::fromStdString(testpaths::PeerRest()),
                     {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--config"),
                      QString::fromStdString(testpaths::DemoConfig())});
        ASSERT_TRUE(server.waitForStarted(testsupport::kRoadWaitMs));
        QString caFile;
        QElapsedTimer timer;
        timer.start();
        // Stops when the path is read, time runs out or the server dies; the 200 ms wait keeps the
        // last two noticed promptly.
        while (caFile.isEmpty() && timer.elapsed() < testsupport::kRoadWaitMs && server.state() == QProcess::Running) {
            if (!server.canReadLine()) server.waitForReadyRead(200);
            while (server.canReadLine()) {
                const QString line = QString::fromUtf8(server.readLine()).trimmed();
                // "CAFILE " is 7 characters long, so mid(7) leaves the bare path: "CAFILE
                // /tmp/x/ca.pem" gives "/tmp/x/ca.pem".
                if (line.startsWith(QLatin1String("CAFILE "))) caFile = line.mid(7);
            }
        }
        ASSERT_FALSE(caFile.isEmpty());
        const QString folder = QFileInfo(caFile).absolutePath();
        EXPECT_TRUE(folder.startsWith(tmp.path())) << folder.toStdString();
        EXPECT_TRUE(QFileInfo::exists(caFile));

        switch (end) {
            case End::InputClosed:
                server.closeWriteChannel();
                break;
            case End::Term:
                ::kill(static_cast<pid_t>(server.processId()), SIGTERM);
                break;
            case End::Interrupt:
                ::kill(static_cast<pid_t>(server.processId()), SIGINT);
                break;
        }
        ASSERT_TRUE(server.waitForFinished(testsupport::kRoadWaitMs));
        // A process killed by an unhandled signal reports CrashExit, so this shows that the server
        // caught the signal and left by itself.
        EXPECT_EQ(QProcess::NormalExit, server.exitStatus());
        EXPECT_EQ(0, server.exitCode());
        EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
        // Stricter than the folder check: nothing else may remain in the temporary directory
        // either.
        EXPECT_TRUE(QDir(tmp.path()).isEmpty());
    }
}

}  // namespace
