// A guest join through the meeting controller (join request on the signal hub
// to the join response: loading screen, driver, start-up action, in-meeting
// action) against the core's start-up action alone, both on one local
// conference server on loopback, taken in turns in the same run. Goal: the
// controller's join costs at most 1.2 times the action's.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "actions_join/joinengine.h"
#include "conferencepeer.h"
#include "entry/entrymessagebox.h"
#include "meeting/meetingprocess.h"
#include "shell/vlsignaler.h"
#include "velmora_test_paths.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Widgets of the controller need an application; settings go to a private home.
void EnsureApp() {
    // Static because QApplication keeps a reference to argc and uses argv for as long as it lives.
    static int argc = 1;
    static char name[] = "bench_entry";
    static char* argv[] = {name, nullptr};
    // An application that already exists is kept, and the environment is then left untouched.
    if (QCoreApplication::instance()) return;
    const QByteArray home = QDir::temp().filePath("velmora-entry-bench").toLocal8Bit();
    QDir().mkpath(QString::fromLocal8Bit(home));
    // The variables have to be set before the application is constructed, because Qt picks its
    // platform plugin at that moment.
    setenv("HOME", home.constData(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(argc, argv);
}

// Number and id must match the room in the JSON configuration below: joins use the number, while
// the member checks use the id.
constexpr int kRoomNumber = 88000001;
constexpr DWORD kRoomId = 5001;

void BM_JoinRequestToResponse(benchmark::State& state) {
    EnsureApp();
    // Message boxes are swallowed and their replies are not called, so no dialog can stall an
    // unattended run.
    EntryMessageBox::setPresenter([](int, const QString&, const QString&, bool, EntryMessageBox::Reply) {});
    IComponentFactory* host = joinengine::MakePluginHost(testpaths::BinDir());
    conferencepeer::ConferencePeerConfig config;
    std::string error;
    config.Parse(R"({"rooms": [{"id": 5001, "number": 88000001, "name": "Bench"}]})", &error);
    auto peer = host ? std::make_unique<conferencepeer::ConferencePeer>(host, config) : nullptr;
    if (!peer || !peer->Start(conferencepeer::Options())) {
        state.SkipWithError("the server did not start");
        if (host) host->Release();
        return;
    }
    {
        // The controller's engine and the bare action's engine are alike.
        joinengine::JoinEngine viaController;
        joinengine::JoinEngine bare;
        if (!viaController.Init(host, peer->AddrLink(), u"Bench Guest") ||
            !bare.Init(host, peer->AddrLink(), u"Bench Guest")) {
            state.SkipWithError("the engines did not start");
            return;
        }
        // The join request names a room and a guest but no server, so address and port go into the
        // controller's configuration before the process is initialised. Each record is read first
        // so that its other fields are written back unchanged.
        LoginParam login;
        viaController.config.ReadLoginParam(login);
        login.SetServerAddr = 1;
        login.LastServerAddr = u"127.0.0.1";
        viaController.config.WriteLoginParam(login);
        NetworkParam net;
        viaController.config.ReadNetParam(net);
        net.SetServerPort = 1;
        net.ServerPort = peer->Port();
        viaController.config.WriteNetParam(net);
        auto process = std::make_unique<MeetingProcess>();
        process->init(&viaController.container, &viaController.sink, nullptr);
        // Work the controller asks to have run later is dropped, so it cannot fall into a timed
        // stretch.
        process->setDelayRunner([](int, std::function<void()>) {});

        double controllerMs = 0;
        double actionMs = 0;
        int64_t joins = 0;
        for (auto _ : state) {
            // A fresh spy for each join, connected before the request is emitted: an answer sent
            // during the emit is still caught, and an older answer cannot be counted.
            QSignalSpy answers(VLSignaler::getInstance(), &VLSignaler::sig_meeting_joinResponse);
            const auto t0 = Clock::now();
            emit VLSignaler::getInstance()->sig_meeting_joinRequest(MeetingRequest(kRoomNumber, "Bench Guest", {}));
            const bool answered = joinengine::WaitUntil([&] { return answers.count() > 0; });
            const auto t1 = Clock::now();
            // The test of answered comes first because an empty spy has no entry 0 to read.
            if (!answered || !answers.at(0).at(0).value<MeetingResponse>().success) {
                // SkipWithError does not leave the loop by itself, hence the break.
                state.SkipWithError("the controller's join failed");
                break;
            }
            emit VLSignaler::getInstance()->sig_meeting_closeRequest();
            // Waits, off the clock, until the server sees the room empty, so that the bare join
            // meets the same state as the controller's did.
            joinengine::WaitUntil([&] { return peer->RoomMembers(kRoomId).empty(); });

            const auto a0 = Clock::now();
            const bool joined = bare.Join(kRoomNumber);
            const auto a1 = Clock::now();
            if (!joined) {
                state.SkipWithError(("the action's join failed: " + bare.notify.Ending()).c_str());
                break;
            }
            bare.action->Cancel();
            joinengine::WaitUntil([&] { return peer->RoomMembers(kRoomId).empty(); });

            // The framework's own time covers the controller's join alone, in seconds; the bare
            // join and both departures are left out.
            state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
            controllerMs += Ms(t1 - t0);
            actionMs += Ms(a1 - a0);
            ++joins;
        }
        // Skips the averages when the first join failed, which would otherwise divide by zero.
        if (joins > 0) {
            const double n = static_cast<double>(joins);
            state.counters["controller_join_ms"] = controllerMs / n;
            state.counters["action_join_ms"] = actionMs / n;
            // A ratio of totals, which equals the ratio of the means: 330 ms against 300 ms gives
            // 1.1.
            state.counters["controller_per_action"] = controllerMs / actionMs;  // goal: at most 1.2
        }
        // The process was given pointers into viaController, so it goes while that engine still
        // exists.
        process.reset();
    }
    EntryMessageBox::setPresenter({});
    // The server was built on host, so it is destroyed before the host is released.
    peer.reset();
    host->Release();
}
BENCHMARK(BM_JoinRequestToResponse)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
