// The stand-in installer keeps the installer contract: it stages, never
// overwrites, waits for the client's guard, and names the launcher call it
// would make; killed half-way it leaves the installed files as they were.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "readbytes.h"
#include "support/eventwait.h"
#include "velmora_test_paths.h"
#include "widgetkit/runguard.h"

namespace {

// Runs the installer script as a child shell process against three temporary folders: the program
// folder, the payload and the log. The fixture fills the folders and passes their paths through
// the process environment, which has to be complete before a test calls start. The tests then
// follow the script by polling its log, and judge it by the files it leaves in the program folder.
// TearDown ends a script that is still running.
const QString kScript = QString::fromStdString(testpaths::DataDir("/upgrade/velmora-test-installer.sh"));

// ASSERT_TRUE returns from this helper only, so a failed open marks the test as failed while the
// caller carries on. An existing file is truncated, and the bytes are flushed when f goes out of
// scope.
void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class TestInstaller : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(program.isValid());
        Write(program.filePath("Velmora"), "old client");
        Write(payload.filePath("Velmora"), "new client");
        Write(payload.filePath("libvelmoraapp.so"), "new library");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VELMORA_INSTALL_DIR", program.path());
        env.insert("VELMORA_INSTALLER_LOG", logDir.filePath("installer.log"));
        env.insert("VELMORA_INSTALLER_PAYLOAD", payload.path());
        process.setProcessEnvironment(env);
    }
    void TearDown() override {
        // A failed ASSERT can leave the script running; it is reaped here, before the temporary
        // folders it writes to are removed.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
    QString Log() const { return QString::fromUtf8(Read(logDir.filePath("installer.log"))); }
    void Set(const char* name, const QString& value) {
        // Starts from the environment SetUp stored, so the folder variables survive. It has no
        // effect on a process that is already running.
        QProcessEnvironment env = process.processEnvironment();
        env.insert(name, value);
        process.setProcessEnvironment(env);
    }

    QTemporaryDir program;
    QTemporaryDir payload;
    QTemporaryDir logDir;
    QProcess process;
};

TEST_F(TestInstaller, StagesBesideTheInstalledFilesAndWaitsForTheGuard) {
    RunGuard guard(QStringLiteral("{EAC91550-EB06-462d-81B9-456F13FBDDA3}"));
    // Taken before the script starts; otherwise the script could pass its wait before the checks
    // below look at the staged files.
    ASSERT_TRUE(guard.tryToRun());
    process.start("/bin/sh", {kScript, "/VERYSILENT", "/NORESTART"});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Log().contains("waiting for the client to end"); }));
    EXPECT_EQ(QProcess::Running, process.state());
    EXPECT_EQ(QByteArray("old client"), Read(program.filePath("Velmora")));
    EXPECT_EQ(QByteArray("new client"), Read(program.filePath("Velmora_vlupdatetemp")));
    EXPECT_EQ(QByteArray("new library"), Read(program.filePath("libvelmoraapp.so_vlupdatetemp")));
    EXPECT_FALSE(Log().contains("would start"));
    guard.release();
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(0, process.exitCode());
    const QString log = Log();
    EXPECT_TRUE(log.contains("arguments /VERYSILENT /NORESTART")) << log.toStdString();
    EXPECT_TRUE(
        log.contains("would start: velmorastarter \"InstalledRun " + QFileInfo(kScript).canonicalFilePath() + "\""))
        << log.toStdString();
    EXPECT_EQ(QByteArray("old client"), Read(program.filePath("Velmora")));
}

TEST_F(TestInstaller, KilledHalfWayLeavesOnlyWholeStagedFiles) {
    Set("VELMORA_INSTALLER_PAUSE", "5");
    process.start("/bin/sh", {kScript, "/VERYSILENT", "/NORESTART"});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Log().contains("staged"); }));
    // On Unix this is SIGKILL, so the script gets no chance to tidy up.
    process.kill();
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(QByteArray("old client"), Read(program.filePath("Velmora")));
    for (const QString& name : QDir(program.path()).entryList(QDir::Files | QDir::Hidden)) {
        if (name == "Velmora") continue;
        EXPECT_TRUE(name.endsWith("_vlupdatetemp")) << name.toStdString();
        // 13 is the length of "_vlupdatetemp": "Velmora_vlupdatetemp" has 20 characters, and the
        // first 7 give the payload name "Velmora".
        const QString source = payload.filePath(name.left(name.size() - 13));
        EXPECT_EQ(Read(source), Read(program.filePath(name))) << name.toStdString();
    }
}

}  // namespace
