// The client alone, as `make run` starts it (its own process, with the
// script's local servers and scripted participant beside it), driven with
// real X input: signed in, a minute at home doing nothing, then ten joins of
// the demo meeting by its number and ten leaves. Prints the client process's
// CPU at home (target under 0.5% of a core) and its PSS after each leave
// (target: after the tenth within 10% of after the second), then ends it with
// SIGTERM. Without a display it runs itself under xvfb-run.
#include <unistd.h>

#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app_shell/makerun/makerunroad.h"
#include "support/procstat.h"

namespace {

using namespace makerun;

// BENCH_IDLE (seconds) and BENCH_JOINS shorten a run while looking into a
// figure; the targets are read from the full one.
const int kIdleSeconds = qEnvironmentVariableIsSet("BENCH_IDLE") ? qEnvironmentVariableIntValue("BENCH_IDLE") : 60;
const int kJoins = qEnvironmentVariableIntValue("BENCH_JOINS") > 0 ? qEnvironmentVariableIntValue("BENCH_JOINS") : 10;

TEST_F(MakeRunRoad, IdleAtHomeAndMemoryOverTenJoins) {
    ASSERT_NO_FATAL_FAILURE(SignIn());
    const QString pid = QString::number(m_client);
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));

    // A minute at home, signed in, nothing to do, once the home window's
    // first loads (lists, pictures) are through.
    procstat::IdleFor(5);
    const QString stat = QStringLiteral("/proc/%1/stat").arg(pid);
    const long long before = procstat::CpuTicks(stat);
    const auto threadsBefore = procstat::ThreadTicks(pid);
    const double seconds = procstat::IdleFor(kIdleSeconds);
    printf("client process idle at home for %.0f s: %.2f%% of a core (target under 0.5%%)\n", seconds,
           100.0 * (procstat::CpuTicks(stat) - before) / tick / seconds);
    procstat::PrintBusyThreads(threadsBefore, procstat::ThreadTicks(pid), seconds, 6);
    printf("signed in, before the first join: PSS %ld kB\n", procstat::PssKb(pid));
    fflush(stdout);

    std::vector<long> pss;
    for (int i = 1; i <= kJoins; ++i) {
        const QString round = QStringLiteral("join-%1").arg(i);
        QString me;
        ASSERT_NO_FATAL_FAILURE(JoinByNumber(round, &me));
        ASSERT_NO_FATAL_FAILURE(Leave(round, me));
        // Deferred deletions and the QML collector's sweep run before counting.
        QEventLoop loop;
        QTimer::singleShot(1500, &loop, &QEventLoop::quit);
        loop.exec();
        pss.push_back(procstat::PssKb(pid));
        printf("after leave %2d: PSS %ld kB\n", i, pss.back());
        fflush(stdout);
    }
    if (pss.size() < 2) return;
    printf("PSS after leave 2: %ld kB, after leave %d: %ld kB, ratio %.3f (target at most 1.10)\n", pss.at(1), kJoins,
           pss.back(), static_cast<double>(pss.back()) / static_cast<double>(pss.at(1)));

    ASSERT_EQ(0, ::kill(static_cast<pid_t>(m_client), SIGTERM));
    ASSERT_TRUE(m_script.waitForFinished(kWaitMs)) << "the client did not end on SIGTERM";
    EXPECT_EQ(0, m_script.exitCode());
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                                   const_cast<char*>("-screen 0 1600x1000x24")};
        for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
        perror("xvfb-run");
        return 2;
    }
    // A private home for the run and its servers, never the user's.
    QTemporaryDir home;
    if (!home.isValid()) return 2;
    // VELMORA_TEST_HOME keeps the run's files (the servers' logs, the
    // client's output) where it says.
    if (qEnvironmentVariableIsEmpty("VELMORA_TEST_HOME"))
        setenv("VELMORA_TEST_HOME", home.path().toLocal8Bit().constData(), 1);
    setenv("HOME", qgetenv("VELMORA_TEST_HOME").constData(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
