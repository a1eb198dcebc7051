// 500 participants enter a meeting, 25 of them with a camera: the time the
// controller spends on the UI thread, every event-loop turn the entries cause
// included, against the bare controller with no receivers, in the same run.
// Two receiver sets: a list-like stand-in, and the real ones - the meeting
// window, the attendee panel and the main video area (tiles on stand-in
// render and streaming components), once without and once with the
// application style sheet that the client applies at start. Printed side by
// side with their ratios (goal <= 3 for the real receivers).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHash>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "attendees/attendeeservices.h"
#include "conference/confmsgprocessor.h"
#include "conference/containerstub.h"
#include "conference/fakesessionmanager.h"
#include "conference/usermanager.h"
#include "config/confconfig.h"
#include "im/vlmeetingstatus.h"
#include "meeting/cmeetingmanager.h"
#include "shell/guicommon.h"
#include "video/videofakes.h"
#include "vlclock/vlmanualclock.h"

namespace {

constexpr int kParticipants = 500;
constexpr int kWithCamera = 25;

enum class Receivers { None, StandIn, Real, RealWithSheets };

struct Container : ContainerStub {
    Container() {
        config.InitConfig();
        writer.Init(&sessions);
        writer.SetSessionID(5);
    }
    IConfConfig* GetConfig() override { return &config; }
    IUserManager* GetUserManager() override { return &users; }
    IConfMsgWriter* GetMsgWriter() override { return &writer; }
    RoomInfo* GetCurrentRoomInfo() override { return &room; }
    IVideoRenderManager* GetLocalRenderManager(int) override { return &render; }
    IVideoRenderManager* GetRemoteRenderManager() override { return &render; }
    IMultiAVMP* GetMultiAVMP() override { return &media; }
    void SetInMeeting(bool in) override { inMeeting = in; }
    bool IsInMeeting() override { return inMeeting; }
    CConfConfig config;
    CUserManager users;
    FakeSessionManager sessions;
    CConfMsgProcessor writer;
    RoomInfo room;
    FakeRender render;
    FakeMedia media;
    bool inMeeting = false;
};

// Without the real video area every camera stands in as taken.
class Manager : public CMeetingManager {
public:
    explicit Manager(bool realArea) : m_realArea(realArea) {}
    int addUserVideoToAll(DWORD userId, BYTE channelId) override {
        return m_realArea ? CMeetingManager::addUserVideoToAll(userId, channelId) : 1;
    }

private:
    bool m_realArea;
};

// What an attendee list keeps per participant.
class ListReceiver : public QObject {
public:
    QHash<DWORD, std::u16string> names;
    QHash<DWORD, int> videos;
};

std::vector<RoomUserInfo> Participants() {
    std::vector<RoomUserInfo> out;
    for (int i = 0; i < kParticipants; ++i) {
        RoomUserInfo u;
        u.UserID = 100 + i;
        u.Right = 2;
        u.DisplayName = u"participant " + std::u16string(1, char16_t(u'a' + i % 26));
        u.Name = u.DisplayName;
        if (i % (kParticipants / kWithCamera) == 0) {
            VideoChannel c;
            c.MediaID = 1;
            c.State = 2;
            u.VideoChannels.AddChannel(c);
        }
        out.push_back(u);
    }
    return out;
}

// Runs every event the entries left behind, and every debounce of the
// widget kit (list sorts and refreshes, toasts) as if a second had passed.
void DrainEventLoop() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (VLManualClock* clock = VLManualClock::current()) clock->advance(1000);
    }
}

// The timed part on its own, so a profiler can collect just it
// (valgrind --tool=callgrind --toggle-collect='*EnterAll*').
__attribute__((noinline)) void EnterAll(CMeetingManager& manager, const std::vector<RoomUserInfo>& people) {
    for (const RoomUserInfo& u : people) manager.OnUserEnter(u);
    DrainEventLoop();
}

void RunEntries(benchmark::State& state, Receivers receivers) {
    const std::vector<RoomUserInfo> people = Participants();
    // The client's look: its application sheet, as set once at start.
    if (receivers == Receivers::RealWithSheets) {
        if (!GuiCommon::setAppQss(qApp, QStringLiteral("QTVelmora.qss"))) state.SkipWithError("no application sheet");
        receivers = Receivers::Real;
    } else {
        qApp->setStyleSheet(QString());
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto container = std::make_unique<Container>();
        container->users.SetLocalUserID(1);
        RoomUserInfo local;
        local.UserID = 1;
        local.Right = 3;
        container->users.AddUser(local);
        for (RoomUserInfo u : people) container->users.AddUser(u);
        auto manager = std::make_unique<Manager>(receivers == Receivers::Real);
        manager->SetContainer(container.get());
        ListReceiver list;
        if (receivers == Receivers::Real) {
            AttendeeServices::setContainer(container.get());
            AttendeeServices::setMeetingSignals(manager.get());
        }
        if (receivers != Receivers::None) manager->initMeeting();
        if (receivers == Receivers::StandIn) {
            QObject::connect(manager.get(), &CMeetingManager::userEnter, &list,
                             [&list](RoomUserInfo& u) { list.names.insert(u.UserID, u.DisplayName); });
            QObject::connect(manager.get(), &CMeetingManager::userVideoState, &list,
                             [&list](DWORD id, BYTE s, BYTE) { list.videos[id] = s; });
        }
        DrainEventLoop();
        state.ResumeTiming();
        EnterAll(*manager, people);
        state.PauseTiming();
        if (receivers != Receivers::None) manager->releaseMeeting();
        manager.reset();
        AttendeeServices::setMeetingSignals(nullptr);
        AttendeeServices::setContainer(nullptr);
        container.reset();
        DrainEventLoop();
        state.ResumeTiming();
    }
}

void BM_EnterBareController(benchmark::State& state) { RunEntries(state, Receivers::None); }
void BM_EnterStandInReceivers(benchmark::State& state) { RunEntries(state, Receivers::StandIn); }
void BM_EnterWithReceivers(benchmark::State& state) { RunEntries(state, Receivers::Real); }
void BM_EnterWithReceiversAndSheets(benchmark::State& state) { RunEntries(state, Receivers::RealWithSheets); }
BENCHMARK(BM_EnterBareController)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterStandInReceivers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterWithReceivers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterWithReceiversAndSheets)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

void PrintRatio(const RatioReporter& reporter, const char* name, bool goal) {
    const auto ours = reporter.times.find(name);
    const auto base = reporter.times.find("BM_EnterBareController");
    if (ours == reporter.times.end() || base == reporter.times.end() || base->second <= 0) return;
    const double ratio = ours->second / base->second;
    std::printf("%-28s %10.3f ms  vs %-24s %10.3f ms  ratio %.2f%s\n", ours->first.c_str(), ours->second,
                base->first.c_str(), base->second, ratio,
                goal ? (ratio <= 3.0 ? " (goal <= 3.00)" : " (goal <= 3.00)  OVER GOAL") : "");
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    VlMeetingStatus::createInstance();
    VLManualClock clock;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    PrintRatio(reporter, "BM_EnterStandInReceivers", false);
    PrintRatio(reporter, "BM_EnterWithReceivers", true);
    PrintRatio(reporter, "BM_EnterWithReceiversAndSheets", true);
    VlMeetingStatus::destroyInstance();
    return 0;
}
