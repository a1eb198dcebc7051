// The road of a join against the local conference server on loopback: wall
// time from the join request (Excute) to the success notification, next to
// one request/reply round trip on the room session measured in the same run
// through the same engine (writer, Kvlink32 session, server, event sink), and
// the messages exchanged per join. Goal: a join within 10 round trips and
// under 50 ms on loopback.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "actions_join/joinengine.h"
#include "conferencepeer.h"
#include "velmora_test_paths.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The sink's window needs a Qt event loop; the settings go to a private home.
void EnsureApp() {
    static int argc = 1;
    static char name[] = "bench_actions";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance()) return;
    const QByteArray home = QDir::temp().filePath("velmora-actions-bench").toLocal8Bit();
    QDir().mkpath(QString::fromLocal8Bit(home));
    setenv("HOME", home.constData(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QCoreApplication app(argc, argv);
}

void BM_JoinToSuccess(benchmark::State& state) {
    EnsureApp();
    IComponentFactory* host = joinengine::MakePluginHost(testpaths::BinDir());
    conferencepeer::ConferencePeerConfig config;
    std::string error;
    config.Parse(R"({"rooms": [{"id": 5001, "number": 88000001, "name": "Bench"}]})", &error);
    auto peer = std::make_unique<conferencepeer::ConferencePeer>(host, config);
    if (!host || !peer->Start(conferencepeer::Options())) {
        state.SkipWithError("the server did not start");
        return;
    }
    {
        joinengine::JoinEngine engine;
        if (!engine.Init(host, peer->AddrLink(), u"Bench Guest")) {
            state.SkipWithError("the engine did not start");
            return;
        }
        double joinMs = 0;
        double rttMs = 0;
        double worstJoinMs = 0;
        double loginSessionMs = 0;  // request to the front-server session's creation
        double grantMs = 0;         // 30014 sent to the room session's creation
        double roomLoginMs = 0;     // 6501 sent to its reply 6601
        double mediaMs = 0;         // 6601 to the media login's answer (success)
        uint64_t received = 0;
        uint64_t sent = 0;
        int64_t joins = 0;
        for (auto _ : state) {
            const uint64_t received0 = peer->FramesReceived();
            const uint64_t sent0 = peer->FramesSent();
            const auto t0 = Clock::now();
            const bool joined = engine.Join(88000001);
            const auto t1 = Clock::now();
            if (!joined) {
                state.SkipWithError(("the join failed: " + engine.notify.Ending()).c_str());
                break;
            }
            const joinengine::StartupRecorder& n = engine.notify;
            loginSessionMs += Ms(n.TimeOf("State 257") - t0);
            grantMs += Ms(n.TimeOf("State 3") - n.TimeOf("State 257"));
            roomLoginMs += Ms(n.TimeOf("State 5") - n.TimeOf("State 3"));
            mediaMs += Ms(n.TimeOf("Result 0 4") - n.TimeOf("State 5"));
            received += peer->FramesReceived() - received0;
            sent += peer->FramesSent() - sent0;
            // One request and its reply on the room session just opened.
            const auto r0 = Clock::now();
            const bool answered = engine.Barrier();
            const auto r1 = Clock::now();
            if (!answered) {
                state.SkipWithError("no reply to the round trip");
                break;
            }
            state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
            joinMs += Ms(t1 - t0);
            worstJoinMs = std::max(worstJoinMs, Ms(t1 - t0));
            rttMs += Ms(r1 - r0);
            ++joins;
            engine.action->Cancel();
            joinengine::WaitUntil([&] { return peer->RoomMembers(5001).empty(); });
        }
        if (joins > 0) {
            const double n = static_cast<double>(joins);
            state.counters["join_ms"] = joinMs / n;
            state.counters["join_ms_worst"] = worstJoinMs;
            state.counters["roundtrip_ms"] = rttMs / n;
            state.counters["join_per_roundtrip"] = joinMs / rttMs;  // goal: at most 10
            state.counters["phase_login_session_ms"] = loginSessionMs / n;
            state.counters["phase_grant_room_session_ms"] = grantMs / n;
            state.counters["phase_room_login_ms"] = roomLoginMs / n;
            state.counters["phase_media_ms"] = mediaMs / n;
            state.counters["msgs_to_server"] = static_cast<double>(received) / n;
            state.counters["msgs_from_server"] = static_cast<double>(sent) / n;
        }
    }
    peer.reset();
    host->Release();
}
BENCHMARK(BM_JoinToSuccess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
