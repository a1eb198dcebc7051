// The program as the user starts it: fresh home, a profile pointing at
// 127.0.0.1, the welcome window, one instance, orderly quit on SIGTERM and
// SIGINT, and the start-up failures.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include "velmora_test_paths.h"
#include "waitscale.h"

namespace {

const QString kBin = QString::fromStdString(testpaths::BinDir());

class Road : public ::testing::Test {
protected:
    void SetUp() override {
        const QString base = QString::fromLocal8Bit(qgetenv("VELMORA_TEST_HOME"));
        ASSERT_FALSE(base.isEmpty()) << "VELMORA_TEST_HOME must name a scratch folder";
        m_home = base + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        QDir(m_home).removeRecursively();
        QDir().mkpath(m_home + "/run");
        QFile::setPermissions(m_home + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("HOME", m_home);
        m_env.insert("XDG_CONFIG_HOME", m_home + "/.config");
        m_env.insert("XDG_DATA_HOME", m_home + "/.local/share");
        m_env.insert("XDG_RUNTIME_DIR", m_home + "/run");
        // Sanitizer builds: Qt's own end-of-process leaks are not the program's.
        m_env.insert("LSAN_OPTIONS",
                     QString::fromStdString("fast_unwind_on_malloc=0:suppressions=" + testpaths::QtLsanSupp()));
        // The road is followed by the debug lines, which are on and reach the
        // terminal only with this switch.
        m_env.insert("VELMORA_DEBUG_OUTPUT", "1");
        m_env.remove("QT_LOGGING_RULES");
    }

    void WriteProfile(const QString& web = QString()) {
        QProcess tool;
        tool.setProcessEnvironment(m_env);
        QStringList args{"--front", "127.0.0.1:1089"};
        if (!web.isNull()) args << "--web" << web;
        tool.start(kBin + "/velmora-profile", args);
        ASSERT_TRUE(tool.waitForFinished(20000));
        ASSERT_EQ(0, tool.exitCode()) << tool.readAllStandardError().toStdString();
    }

    // Starts the program; its debug output is collected in m_err.
    void Start(QProcess& p, const QStringList& args = {}, const QString& program = kBin + "/Velmora") {
        p.setProcessEnvironment(m_env);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(program, args);
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    bool WaitForLine(QProcess& p, QString& err, const QString& line, int ms = 30000 * testsupport::kWaitScale) {
        QElapsedTimer timer;
        timer.start();
        while (!err.contains(line)) {
            if (timer.elapsed() > ms || p.state() == QProcess::NotRunning) return false;
            p.waitForReadyRead(100);
            err += QString::fromUtf8(p.readAllStandardError());
        }
        return true;
    }

    // Every line of the host's logs under the private home.
    QString LogText() const {
        QString trace;
        QDirIterator it(m_home, {"*.log"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly)) trace += QString::fromUtf8(f.readAll());
        }
        return trace;
    }

    QString Finish(QProcess& p, QString err) {
        EXPECT_TRUE(p.waitForFinished(30000 * testsupport::kWaitScale));
        return err + QString::fromUtf8(p.readAllStandardError());
    }

    QString m_home;
    QProcessEnvironment m_env;
};

}  // namespace

TEST_F(Road, WelcomeWindowThenOneInstanceThenSigtermQuitsInOrder) {
    WriteProfile();
    QProcess velmora;
    Start(velmora);
    QString err;
    ASSERT_TRUE(WaitForLine(velmora, err, "ui change to welcome.")) << err.toStdString();

    QFile maps(QString("/proc/%1/maps").arg(velmora.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QString mapped = QString::fromUtf8(maps.readAll());
    EXPECT_TRUE(mapped.contains(kBin + "/Nexel32.so"));
    EXPECT_TRUE(mapped.contains(kBin + "/Kvlink32.so"));
    EXPECT_FALSE(mapped.contains("WebEngine"));

    QProcess second;
    Start(second);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(QProcess::NormalExit, second.exitStatus());
    EXPECT_EQ(0, second.exitCode());
    EXPECT_FALSE(second.readAllStandardError().contains("start to init framework"));

    ::kill(static_cast<pid_t>(velmora.processId()), SIGTERM);
    err = Finish(velmora, err);
    EXPECT_EQ(QProcess::NormalExit, velmora.exitStatus());
    EXPECT_EQ(0, velmora.exitCode());
    const QStringList order{"start to init framework", "ui change to welcome.", "VelmoraApp::slot_systemUserQuitApp()",
                            "VelmoraAppPrivate::releaseFramework release log end.",
                            "shut down: the application's parts are released"};
    int at = -1;
    for (const QString& line : order) {
        const int next = err.indexOf(line, at + 1);
        EXPECT_GT(next, at) << line.toStdString() << "\n" << err.toStdString();
        at = next;
    }
    // The configuration was saved on the way out.
    EXPECT_TRUE(QFile::exists(m_home + "/.config/Velmora/registry/HKEY_CURRENT_USER/software/velmora/"
                                       "velmoradesktop/login/.values"));
    // The host's log holds the program's trace lines in order.
    const QString trace = LogText();
    const int success = trace.indexOf("VelmoraAppPrivate::initFrameWork init framework frame env success.");
    const int destructor = trace.indexOf("VelmoraApp destructor");
    const int release = trace.indexOf("VelmoraAppPrivate::releaseFramework");
    EXPECT_NE(-1, success) << trace.toStdString();
    EXPECT_LT(success, destructor);
    EXPECT_LT(destructor, release);
}

// A user's terminal shows warnings only. The log file keeps the info lines
// and the trace logger's own; debug lines are off unless asked for, and then
// go to the log file too.
TEST_F(Road, InfoLinesGoToTheLogFileAndDebugLinesOnlyWhenAskedFor) {
    m_env.remove("VELMORA_DEBUG_OUTPUT");
    struct Case {
        const char* rules;
        bool debugInLog;
    };
    for (const Case& c : {Case{nullptr, false}, Case{"velmora.*.debug=true", true}}) {
        SCOPED_TRACE(c.rules ? c.rules : "default rules");
        QDir(m_home).removeRecursively();
        QDir().mkpath(m_home + "/run");
        QFile::setPermissions(m_home + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (c.rules) m_env.insert("QT_LOGGING_RULES", c.rules);
        WriteProfile();
        QProcess velmora;
        Start(velmora);
        QElapsedTimer timer;
        timer.start();
        while (!LogText().contains("ui change to welcome.") && timer.elapsed() < 30000 * testsupport::kWaitScale &&
               velmora.state() == QProcess::Running) {
            velmora.waitForReadyRead(100);
        }
        ASSERT_TRUE(LogText().contains("ui change to welcome.")) << LogText().toStdString();
        ::kill(static_cast<pid_t>(velmora.processId()), SIGTERM);
        const QString err = Finish(velmora, QString());
        EXPECT_EQ(0, velmora.exitCode());
        for (const char* line : {"ui change to welcome.", "VelmoraApp::slot_systemUserQuitApp()", "argc:"})
            EXPECT_FALSE(err.contains(line)) << line << " reached the terminal:\n" << err.toStdString();
        const QString log = LogText();
        EXPECT_TRUE(log.contains("velmora.app: VelmoraApp::slot_systemUserQuitApp()")) << log.toStdString();
        EXPECT_TRUE(log.contains("VelmoraAppPrivate::initFrameWork init framework frame env success."));
        EXPECT_EQ(c.debugInLog, log.contains("velmora.app: VelmoraApp checkUpgrade")) << log.toStdString();
    }
}

TEST_F(Road, SigintQuitsNormallyToo) {
    WriteProfile();
    QProcess velmora;
    Start(velmora);
    QString err;
    ASSERT_TRUE(WaitForLine(velmora, err, "ui change to welcome.")) << err.toStdString();
    ::kill(static_cast<pid_t>(velmora.processId()), SIGINT);
    err = Finish(velmora, err);
    EXPECT_EQ(QProcess::NormalExit, velmora.exitStatus());
    EXPECT_EQ(0, velmora.exitCode());
    EXPECT_TRUE(err.contains("VelmoraAppPrivate::releaseFramework release log end."));
}

TEST_F(Road, WithoutTheHostBesideItTheProgramEndsWithMinusOne) {
    WriteProfile();
    const QString lonely = m_home + "/lonely";
    QDir().mkpath(lonely);
    ASSERT_TRUE(QFile::copy(kBin + "/Velmora", lonely + "/Velmora"));
    // Its libraries still come from the build; the host is only looked for
    // beside the program, never on the library path or in the working folder.
    m_env.insert("LD_LIBRARY_PATH", kBin);
    QProcess velmora;
    velmora.setWorkingDirectory(kBin);
    Start(velmora, {}, lonely + "/Velmora");
    const QString err = Finish(velmora, QString());
    EXPECT_EQ(QProcess::NormalExit, velmora.exitStatus());
    EXPECT_EQ(255, velmora.exitCode());
    EXPECT_TRUE(err.contains("fail to init framework frame env.")) << err.toStdString();
    EXPECT_TRUE(err.contains("init framework fail"));
}

TEST_F(Road, ALaunchLinkIsHandedOverOnceAndNeverLogged) {
    WriteProfile();
    // "Show my devices" while nobody is signed in asks for the welcome
    // window; the link's password must never reach the log.
    const QString link = "velmora://Y21kPTY7YWNjb3VudFB3ZD1zM2NyZXRwdw==";
    QProcess velmora;
    Start(velmora, {link});
    QString err;
    ASSERT_TRUE(WaitForLine(velmora, err, "ui change to welcome.")) << err.toStdString();
    ::kill(static_cast<pid_t>(velmora.processId()), SIGTERM);
    err = Finish(velmora, err);
    EXPECT_EQ(1, err.count("WebUrlMeet::webUrlProcess"));
    EXPECT_FALSE(err.contains("s3cretpw")) << "the link's password reached the log";
    EXPECT_FALSE(err.contains("Y21kPTY7YWNjb3VudFB3ZD1zM2NyZXRwdw==")) << "the link reached the log";
}

// The gate's box waits for the user (test_app_gate answers it in-process);
// here the program is still there to be ended, and ends cleanly.
TEST_F(Road, AnUnresolvableWebServiceStopsTheProgramAtTheGate) {
    WriteProfile("http:///");
    QProcess velmora;
    Start(velmora);
    QString err;
    ASSERT_TRUE(WaitForLine(velmora, err, "network error")) << err.toStdString();
    EXPECT_EQ(QProcess::Running, velmora.state());
    ::kill(static_cast<pid_t>(velmora.processId()), SIGTERM);
    err = Finish(velmora, err);
    EXPECT_EQ(QProcess::NormalExit, velmora.exitStatus());
    EXPECT_EQ(0, velmora.exitCode());
    EXPECT_FALSE(err.contains("ui change to welcome."));
}
