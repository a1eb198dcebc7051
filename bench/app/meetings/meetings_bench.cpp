// Ten meetings in one client run, then a minute at home: the client's memory
// (PSS) after each meeting and its idle CPU at home. The application object
// runs in this process as the program starts it; the local conference server
// of `make run` (with its media and whiteboard servers) runs in a process of
// its own, as the script starts it, so that what the server keeps per
// meeting is not counted; the REST and IM servers run in this process.
//
// Each meeting is one the signed-in user hosts (the demo room), with the
// scripted participant's camera in it: a screen share stopped from the
// floating toolbar, the whiteboard shared with a stroke drawn on its board
// and the board closed, a recording of a few seconds, then leave. Prints
// figures; the targets are PSS after the tenth meeting within 5% of that
// after the second and within 20% of that signed in before the first, and
// idle CPU at home under 0.5% of a core (the UI thread and the whole process
// are both shown; the whole includes the REST and IM servers).
//
// BENCH_MEETINGS and BENCH_IDLE (seconds) shorten a run while looking into a
// figure; the targets are read from the full one. BENCH_EXIT_AT_HOME: see
// below.
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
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
#include "actions/iconfrecorder.h"
#include "conference/iconfdatacontainer.h"
#include "conference/iusermanager.h"
#include "login/welcomecontainer.h"
#include "meeting/cmeetingmanager.h"
#include "meeting/meetingui.h"
#include "panels/floatingwindow.h"
#include "panels/sharechooseui.h"
#include "panels/tabcellform.h"
#include "panels/tabwhiteboardform.h"
#include "qml/qmlresources.h"
#include "shell/vlsignaler.h"
#include "sketchpad/iwsketchpad.h"
#include "support/procstat.h"
#include "tools/meetingtoolbar.h"
#include "top/velmoraapp.h"
#include "top/vlmainwinmgr.h"
#include "velmora_test_paths.h"
#include "widgets/vlpushbutton.h"

namespace {

const int kMeetings = qEnvironmentVariableIntValue("BENCH_MEETINGS") > 0
                          ? qEnvironmentVariableIntValue("BENCH_MEETINGS")
                          : 10;
const int kIdleSeconds = qEnvironmentVariableIsSet("BENCH_IDLE") ? qEnvironmentVariableIntValue("BENCH_IDLE") : 60;
constexpr int kWaitMs = 30000;

// Waits in an event loop of its own, as the program's steps run inside
// its loop: deletions deferred by the steps run as they do there.
bool WaitUntil(const std::function<bool()>& done, int ms = kWaitMs) {
    if (done()) return true;
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || timer.elapsed() > ms) loop.quit();
    });
    poll.start();
    loop.exec();
    return done();
}

// Runs the event loop for a while: frames flow, deferred deletions run.
void Spin(int ms) {
    WaitUntil([] { return false; }, ms);
}

using procstat::CpuTicks;
using procstat::PssKb;
using procstat::Switches;
using procstat::ThreadTicks;

bool InMeetingOnScreen(IConfDataContainer* container) {
    auto* manager = qobject_cast<CMeetingManager*>(VelmoraApp::meetingManager());
    MeetingUI* ui = manager ? manager->getMeetingUi() : nullptr;
    return container->IsInMeeting() && ui != nullptr && ui->isVisible();
}

// The conference server as `make run` starts it; its port, 0 when it did not
// start.
int StartConferenceServer(QProcess& server, const QString& log) {
    server.setStandardErrorFile(log);
    server.start(QString::fromStdString(testpaths::BinDir("/peer_conference")),
                 {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--config"),
                  QString::fromStdString(testpaths::DemoConfig())});
    QByteArray said;
    QElapsedTimer timer;
    timer.start();
    while (server.state() != QProcess::NotRunning && timer.elapsed() < kWaitMs) {
        server.waitForReadyRead(50);
        said += server.readAllStandardOutput();
        for (const QByteArray& line : said.split('\n'))
            if (line.startsWith("PORT ") && said.contains("WBPORT ")) return line.mid(5).trimmed().toInt();
    }
    fprintf(stderr, "the conference server did not start: %s\n", said.constData());
    return 0;
}

#define STEP(cond, what)                                      \
    do {                                                      \
        if (!(cond)) {                                        \
            fprintf(stderr, "meeting %d: %s\n", round, what); \
            return false;                                     \
        }                                                     \
    } while (0)

// One hosted meeting: share the screen, share the whiteboard and draw on it,
// record, leave.
bool OneMeeting(int round, IConfDataContainer* container) {
    emit VLSignaler::getInstance()->sig_meeting_startRequest(MeetingRequest());
    STEP(WaitUntil([container] { return InMeetingOnScreen(container); }), "no meeting window");
    auto* manager = qobject_cast<CMeetingManager*>(VelmoraApp::meetingManager());
    STEP(WaitUntil([container] {
             RoomUserInfo me;
             return container->GetUserManager()->GetLocalUser(me) == 1 && me.DataState == 2;
         }),
         "the host was never given the data right");

    // The screen, stopped from the floating toolbar after a few frames.
    manager->getShareChooseUi()->shareScreenBtnClicked();
    STEP(manager->getShareMode() == 2, "the screen share did not start");
    Spin(1500);
    manager->getFloatingWindow()->stopShareBtn()->click();
    STEP(WaitUntil([manager] { return manager->getShareMode() == 0 && manager->getMeetingUi()->isVisible(); }),
         "the screen share did not end");

    // The whiteboard: a stroke across its first board, then the board's close.
    IWSketchpad* board = container->GetWhiteBoard();
    STEP(board && WaitUntil([board] { return board->GetState() == WB_STATE_LOGGED_IN; }),
         "the whiteboard did not sign in");
    manager->getShareChooseUi()->shareWBbtnClicked();
    STEP(manager->getShareMode() == 1, "the whiteboard share did not start");
    TabWhiteBoardForm* tabs = manager->getFloatingWindow()->whiteBoardTabs();
    STEP(WaitUntil([tabs] { return tabs->isVisible() && tabs->tabs().size() == 1; }), "no board");
    QWidget* view = tabs->findChild<QWidget*>(QStringLiteral("WBContainerView"));
    QWidget* page = nullptr;
    STEP(view && WaitUntil([&] { return (page = view->childAt(QPoint(200, 200))) != nullptr; }), "no board page");
    const QPoint from = page->mapFrom(view, QPoint(150, 200));
    QTest::mousePress(page, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 15; ++step) {
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(10 * step, 4 * step)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(page, &move);
    }
    QTest::mouseRelease(page, Qt::LeftButton, {}, from + QPoint(150, 60));
    Spin(500);
    tabs->tabs().first()->closeBtn()->click();
    STEP(WaitUntil([manager] { return manager->getShareMode() == 0 && manager->getMeetingUi()->isVisible(); }),
         "the whiteboard share did not end");

    // A recording of a few seconds.
    MeetingToolbar* toolbar = manager->getMeetingToolbar();
    IConfRecorder* recorder = container->GetRecorder();
    STEP(toolbar && recorder, "no recorder");
    toolbar->recordBtn()->click();
    STEP(WaitUntil([recorder] { return recorder->GetRecordState() == 2; }), "the recording did not start");
    Spin(3000);
    toolbar->recordStopBtn()->click();
    STEP(WaitUntil([recorder] { return recorder->GetRecordState() == 0; }), "the recording did not stop");

    // Leave as the yes to the leave question does.
    QPointer<MeetingUI> ui = manager->getMeetingUi();
    manager->setCloseRequested(true);
    emit VLSignaler::getInstance()->sig_meeting_closeRequest();
    STEP(WaitUntil([&] { return ui.isNull() && !container->IsInMeeting(); }), "the meeting did not end");
    return true;
}

// The heap's blocks in use, in kB: what PSS holds beyond them is pages the
// heap keeps free, libraries and caches outside it.
long HeapInUseKb() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

// The live widgets by class.
std::map<QString, int> WidgetCensus() {
    std::map<QString, int> census;
    for (QWidget* w : QApplication::allWidgets()) ++census[QString::fromLatin1(w->metaObject()->className())];
    return census;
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
    const int number = demo.conference.rooms.front().number;
    const auto& host = demo.conference.accounts.front();
    std::string error;
    auto rest = std::make_unique<restpeer::RestPeer>(demo.conference, demo.rest);
    if (!rest->Start(&error)) return 2;

    int rc = 0;
    {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
        initQmlResources();
        int appArgc = 1;
        VelmoraApp app(appArgc, argv);
        QProcess server;
        const int port = StartConferenceServer(server, scratch.path() + "/peer_conference.log");
        if (port == 0) return 2;
        std::unique_ptr<ImPeer> im = roadtest::StartTlsImPeer(demo.text);
        if (!im || !roadtest::WriteLocalProfile(*rest, *im, port) || !app.init()) return 3;
        IConfDataContainer* container = VelmoraApp::dataContainer();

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
        // The home window's first loads (lists, pictures) go through first.
        Spin(3000);
        const long signedIn = PssKb();
        const long signedInAnon = procstat::PssAnonKb();
        const std::map<QString, int> widgetsSignedIn = WidgetCensus();
        printf("signed in, before the first meeting: PSS %ld kB (anonymous %ld kB, heap in use %ld kB)\n", signedIn,
               signedInAnon, HeapInUseKb());
        fflush(stdout);

        std::vector<long> pss;
        std::vector<long> anon;
        QProcess participant;
        QElapsedTimer all;
        all.start();
        for (int i = 1; i <= kMeetings; ++i) {
            // The scripted participant of `make run` sits in the demo meeting
            // with its test-pattern camera. Its process maps the libraries
            // the client maps, and PSS splits those pages between them: it
            // is ended before each count, as it was before the first.
            if (!roadtest::StartParticipant(participant, scratch.path() + "/participant", port, number, 60000))
                return 4;
            if (!OneMeeting(i, container)) return 5;
            participant.terminate();
            participant.waitForFinished(kWaitMs);
            // Deferred deletions and the collector's sweep run before counting.
            Spin(1500);
            pss.push_back(PssKb());
            anon.push_back(procstat::PssAnonKb());
            printf("after meeting %2d: PSS %ld kB (anonymous %ld kB, heap in use %ld kB), %d widgets\n", i, pss.back(),
                   procstat::PssAnonKb(), HeapInUseKb(), static_cast<int>(QApplication::allWidgets().size()));
            fflush(stdout);
        }
        printf("%d meetings in %.1f s\n", kMeetings, all.elapsed() / 1000.0);
        // Widgets a meeting left behind: more at home than before the first.
        for (const auto& [name, count] : WidgetCensus()) {
            const auto was = widgetsSignedIn.find(name);
            const int before = was == widgetsSignedIn.end() ? 0 : was->second;
            if (count > before)
                printf("  kept at home: %d %s (%d before the first meeting)\n", count, qPrintable(name), before);
        }
        // BENCH_EXIT_AT_HOME ends the process here, without freeing anything:
        // under a heap profiler, all that is still held counts as leaked, and
        // two runs of different lengths tell what each meeting leaves behind.
        if (qEnvironmentVariableIsSet("BENCH_EXIT_AT_HOME")) {
            fflush(stdout);
            participant.kill();
            participant.waitForFinished(kWaitMs);
            server.kill();
            server.waitForFinished(kWaitMs);
            _exit(0);
        }
        // The same for the anonymous part alone: the shared libraries' share
        // of PSS moves with whatever else on the machine maps them.
        const auto targets = [&](const char* what, const std::vector<long>& after, long before) {
            if (after.size() >= 2)
                printf("%s after meeting 2: %ld kB, after meeting %d: %ld kB, ratio %.3f (target at most 1.05)\n", what,
                       after.at(1), kMeetings, after.back(), static_cast<double>(after.back()) / after.at(1));
            printf(
                "%s at home after meeting %d: %ld kB, signed in before the first: %ld kB, ratio %.3f (target at "
                "most 1.20)\n",
                what, kMeetings, after.back(), before, static_cast<double>(after.back()) / before);
        };
        targets("PSS", pss, signedIn);
        targets("anonymous PSS", anon, signedInAnon);
        fflush(stdout);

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
        const double processPct = 100.0 * (CpuTicks(self) - processBefore) / tick / std::max(seconds, 0.001);
        const double uiPct = 100.0 * (CpuTicks(ui) - uiBefore) / tick / std::max(seconds, 0.001);
        printf(
            "idle at home for %.0f s: UI thread %.2f%% of a core, %.1f wake-ups/s; whole process (REST and IM "
            "servers included) %.2f%% (target under 0.5%%)\n",
            seconds, uiPct, (Switches(uiStatus) - wakeBefore) / std::max(seconds, 0.001), processPct);
        // The threads that were busy, busiest first.
        procstat::PrintBusyThreads(threadsBefore, ThreadTicks(), seconds, 8);
        printf("at home after the idle minute: PSS %ld kB\n", PssKb());
        fflush(stdout);
        participant.terminate();
        participant.waitForFinished(kWaitMs);
        im.reset();
        server.closeWriteChannel();
        if (!server.waitForFinished(kWaitMs)) server.kill();
    }
    rest.reset();
    return rc;
}
