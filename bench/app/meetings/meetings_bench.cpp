// Ten joins and leaves in one client run, then a minute at home: the
// client's memory (PSS) after each leave and its idle CPU at home. The
// application object runs in this process as the program starts it, against
// the local conference (with its media server), REST and IM servers of
// `make run`, also in this process. Prints figures; the targets are PSS after
// the tenth leave within 10% of that after the second, and idle CPU at home
// under 0.5% of a core (the UI thread and the whole process are both shown;
// the whole includes the servers). The scripted participant's camera is in
// every meeting, as in `make run`.
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "../tests/app_shell/roadprofile.h"
#include "../tests/app_shell/welcomeinput.h"
#include "conference/iconfdatacontainer.h"
#include "conferencepeer.h"
#include "entry/weburlmeet.h"
#include "login/welcomecontainer.h"
#include "mediapeer.h"
#include "meeting/cmeetingmanager.h"
#include "meeting/meetingui.h"
#include "nexel32/host.h"
#include "shell/qmlresources.h"
#include "shell/velmoraapp.h"
#include "shell/vlmainwinmgr.h"
#include "shell/vlsignaler.h"
#include "support/procstat.h"
#include "velmora_test_paths.h"

namespace {

constexpr int kJoins = 10;
constexpr int kWaitMs = 30000;
constexpr int kIdleSeconds = 60;

bool WaitUntil(const std::function<bool()>& done, int ms = kWaitMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

using procstat::CpuTicks;
using procstat::PssKb;
using procstat::Switches;
using procstat::ThreadTicks;

bool InMeetingOnScreen(IConfDataContainer* container) {
    CMeetingManager* manager = VelmoraApp::meetingManager();
    MeetingUI* ui = manager ? manager->getMeetingUi() : nullptr;
    return container->IsInMeeting() && ui != nullptr && ui->isVisible();
}

}  // namespace

int main(int, char** argv) {
    QTemporaryDir scratch;
    if (!scratch.isValid()) return 2;
    const QByteArray home = scratch.path().toLocal8Bit();
    QDir().mkpath(scratch.path() + "/run");
    QFile::setPermissions(scratch.path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("HOME", home.constData(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").constData(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/run").constData(), 1);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);

    roadtest::DemoConfig demo;
    if (!roadtest::ReadDemoConfig(demo)) return 2;
    const conferencepeer::ConferencePeerConfig& config = demo.conference;
    const int number = config.rooms.front().number;
    const auto& host = config.accounts.front();

    nexel32::HostOptions hostOptions;
    hostOptions.pluginFolders = {testpaths::BinDir()};
    IComponentFactory* factory = nullptr;
    if (FAILED(nexel32::CreateComponentFactory(hostOptions, &factory))) return 2;
    auto media = std::make_unique<mediapeer::MediaPeer>();
    if (!media->Start(0)) return 2;
    auto conference = std::make_unique<conferencepeer::ConferencePeer>(factory, config);
    conferencepeer::Options serverOptions;
    serverOptions.mediaAddr = "MEDIA:127.0.0.1:" + std::to_string(media->Port());
    if (!conference->Start(serverOptions)) return 2;
    std::string error;
    auto rest = std::make_unique<restpeer::RestPeer>(config, demo.rest);
    if (!rest->Start(&error)) return 2;

    int rc = 0;
    {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
        initQmlResources();
        int appArgc = 1;
        VelmoraApp app(appArgc, argv);
        std::unique_ptr<ImPeer> im = roadtest::StartTlsImPeer(demo.text);
        if (!im || !roadtest::WriteLocalProfile(*rest, *im, conference->Port()) || !app.init()) return 3;
        IConfDataContainer* container = VelmoraApp::dataContainer();

        // The scripted participant of `make run` sits in the demo meeting with
        // its test-pattern camera, so every join shows and decodes its video.
        QProcess participant;
        if (!roadtest::StartParticipant(participant, scratch.path() + "/participant", conference->Port(), number,
                                        60000))
            return 4;

        // Sign in on the welcome window as a user does.
        WelcomeContainer* welcome = VelmoraApp::welcomeContainer();
        if (!WaitUntil([welcome] { return welcome->isVisible(); })) {
            fprintf(stderr, "no welcome window\n");
            return 4;
        }
        roadtest::OpenLoginPage(welcome);
        roadtest::FillSignInFields(welcome, QString::fromStdString(host.email), QString::fromStdString(host.password));
        QTest::keyClick(welcome->windowHandle(), Qt::Key_Return);
        if (!WaitUntil([] {
                return VelmoraApp::isLogin() && VlMainWinMgr::getInstance() && VlMainWinMgr::getInstance()->showState();
            })) {
            fprintf(stderr, "the sign-in did not reach the home window\n");
            return 4;
        }
        const long signedIn = PssKb();

        std::vector<long> pss;
        const QByteArray link =
            "velmora://" + ("cmd=1;roomNum=" + QByteArray::number(number) + ";nickname=Ann").toBase64();
        QElapsedTimer all;
        all.start();
        for (int i = 0; i < kJoins; ++i) {
            VelmoraApp::webUrlMeet()->webUrlProcess(QString::fromLatin1(link));
            if (!WaitUntil([container] { return InMeetingOnScreen(container); })) {
                fprintf(stderr, "join %d: no meeting window\n", i + 1);
                return 5;
            }
            // Leave as the yes to the leave question does.
            CMeetingManager* manager = VelmoraApp::meetingManager();
            QPointer<MeetingUI> ui = manager->getMeetingUi();
            manager->setCloseRequested(true);
            emit VLSignaler::getInstance()->sig_meeting_closeRequest();
            if (!WaitUntil([&] { return ui.isNull() && !container->IsInMeeting(); })) {
                fprintf(stderr, "leave %d: the meeting did not end\n", i + 1);
                return 5;
            }
            // Deferred deletions and the collector's sweep run before counting.
            WaitUntil([] { return false; }, 1500);
            pss.push_back(PssKb());
            printf("after leave %2d: PSS %ld kB\n", i + 1, pss.back());
            fflush(stdout);
        }
        printf("signed in, before the first join: PSS %ld kB\n", signedIn);
        printf("%d joins and leaves in %.1f s\n", kJoins, all.elapsed() / 1000.0);
        const double ratio = static_cast<double>(pss.back()) / static_cast<double>(pss.at(1));
        printf("PSS after leave 2: %ld kB, after leave %d: %ld kB, ratio %.3f (target at most 1.10)\n", pss.at(1),
               kJoins, pss.back(), ratio);

        // A minute at home, signed in, nothing to do.
        const QString self = QStringLiteral("/proc/self/stat");
        const QString ui = QStringLiteral("/proc/self/task/%1/stat").arg(getpid());
        const QString uiStatus = QStringLiteral("/proc/self/task/%1/status").arg(getpid());
        const long long processBefore = CpuTicks(self);
        const long long uiBefore = CpuTicks(ui);
        const long long wakeBefore = Switches(uiStatus);
        const auto threadsBefore = ThreadTicks();
        const double seconds = procstat::IdleFor(kIdleSeconds);
        const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
        const double processPct = 100.0 * (CpuTicks(self) - processBefore) / tick / seconds;
        const double uiPct = 100.0 * (CpuTicks(ui) - uiBefore) / tick / seconds;
        printf(
            "idle at home for %.0f s: UI thread %.2f%% of a core, %.1f wake-ups/s; whole process (servers "
            "included) %.2f%% (target under 0.5%%)\n",
            seconds, uiPct, (Switches(uiStatus) - wakeBefore) / seconds, processPct);
        // The threads that were busy, busiest first.
        procstat::PrintBusyThreads(threadsBefore, ThreadTicks(), seconds, 8);
        fflush(stdout);
        participant.terminate();
        participant.waitForFinished(kWaitMs);
        im.reset();
    }
    rest.reset();
    conference->Stop();
    conference.reset();
    media->Stop();
    media.reset();
    factory->Release();
    return rc;
}
