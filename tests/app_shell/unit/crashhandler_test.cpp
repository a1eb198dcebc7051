// The crash handler: counted install, and real crashes in a child process
// whose report must name the crashing function.
#include "shell/crashhandler.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "velmora_test_paths.h"

namespace {

// Checks the process-wide crash handler in two ways. One test installs it twice in this process
// and reads the SIGSEGV disposition back through sigaction, to show that the handler stays until
// the last uninstall. The parameterised test starts a separate probe program that dies by a given
// signal, since a real crash would end the test program too, and then reads the UTF-16 report
// files left in a temporary folder. The two helpers convert between QString and the raw bytes of
// those files.
QString Utf16Le(const QByteArray& bytes) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

QByteArray ToUtf16Le(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

}  // namespace

TEST(CrashHandler, InstallsAreCountedAndTheLastUninstallRestores) {
    struct sigaction before {};
    // With a null new action sigaction just reports the current disposition, so the state before
    // the first install is recorded without being changed.
    sigaction(SIGSEGV, nullptr, &before);
    QTemporaryDir dir;
    installCrashHandler(dir.path().toUtf8().constData());
    installCrashHandler(dir.path().toUtf8().constData());
    EXPECT_EQ(2, crashHandlerInstallCount());
    uninstallCrashHandler();
    struct sigaction now {};
    sigaction(SIGSEGV, nullptr, &now);
    // One of the two installs is still open here, so the handler must still be in place.
    EXPECT_TRUE(now.sa_flags & SA_SIGINFO);
    // An alternate stack lets the handler run after a stack overflow, when the normal stack has no
    // room left for it.
    EXPECT_TRUE(now.sa_flags & SA_ONSTACK);
    uninstallCrashHandler();
    sigaction(SIGSEGV, nullptr, &now);
    EXPECT_EQ(before.sa_handler, now.sa_handler);
    EXPECT_EQ(0, crashHandlerInstallCount());
    uninstallCrashHandler();  // one too many: no effect
    EXPECT_EQ(0, crashHandlerInstallCount());
}

struct CrashCase {
    const char* mode;
    int signal;
    const char* function;
    // The number in this line is the signal in hexadecimal: SIGSEGV is 11, so the report says
    // 0000000B.
    const char* codeLine;
};

class CrashReport : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashReport, NamesTheCrashingFunctionAndAppends) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer takes the crash signals itself";
#endif
    const CrashCase c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Reports of this second and the next few exist already: the crash must
    // append to whichever it writes.
    const QDateTime start = QDateTime::currentDateTime();
    const QString marker = "earlier report\r\n";
    // Covers the start second and the five after it. A report written later would go to a new file
    // without the marker and fail the check for appending.
    for (int s = 0; s < 6; ++s) {
        const QDateTime t = start.addSecs(s);
        // The day is taken from t and not from start, so a run across midnight prepares the next
        // day's folder as well.
        const QString day = dir.path() + "/" + t.toString("yyyy-MM-dd");
        QDir().mkpath(day);
        QFile f(day + "/crashprobe-" + t.toString("HH-mm-ss") + ".RPT");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ToUtf16Le(marker));
    }
    QProcess probe;
    probe.start(QString::fromStdString(testpaths::CrashProbe()), {dir.path(), c.mode});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(QProcess::CrashExit, probe.exitStatus());
    EXPECT_EQ(c.signal, probe.exitCode());  // killed by the same signal: the default action ran

    QString report;
    QDirIterator it(dir.path(), {"*.RPT"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = Utf16Le(f.readAll());
        // An untouched file holds just the 16 characters of the marker, so a longer one is where
        // the probe wrote.
        if (text.size() > marker.size()) {
            EXPECT_TRUE(text.startsWith(marker)) << "not appended";
            report = text.mid(marker.size());
        }
    }
    ASSERT_FALSE(report.isEmpty()) << "no report written";
    EXPECT_TRUE(report.startsWith("//=====")) << report.left(80).toStdString();
    EXPECT_TRUE(report.contains(QString::fromUtf8("年"))) << "local time line";
    EXPECT_TRUE(report.contains(c.codeLine)) << report.toStdString();
    EXPECT_TRUE(report.contains("Fault address:  ")) << report.toStdString();
    EXPECT_TRUE(report.contains("\r\nRegisters:\r\nRAX:")) << report.toStdString();
    EXPECT_TRUE(report.contains("CS:RIP:")) << report.toStdString();
    EXPECT_TRUE(report.contains("\r\nCall stack:\r\n")) << report.toStdString();
    // The leading space and the +0x after the name pin the whole symbol, so a longer name that
    // contains it does not match.
    EXPECT_TRUE(report.contains(QString(" ") + c.function + "+0x")) << report.toStdString();
    EXPECT_TRUE(report.contains("crashprobe")) << "module path of the frames";
    EXPECT_TRUE(report.endsWith("\r\n\r\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CrashReport,
    ::testing::Values(CrashCase{"null", SIGSEGV, "crashNullDereference", "Exception code: 0000000B SIGSEGV"},
                      CrashCase{"abort", SIGABRT, "crashAbort", "Exception code: 00000006 SIGABRT"},
                      CrashCase{"overflow", SIGSEGV, "crashRecurse", "Exception code: 0000000B SIGSEGV"}),
    [](const auto& info) { return std::string(info.param.mode); });
