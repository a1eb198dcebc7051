// 500 participants enter a meeting, 25 of them with a camera: the time the
// controller spends on the UI thread with its window and a list-like
// receiver connected, against the bare controller with no receivers, in the
// same run. Printed side by side with their ratio (goal <= 3).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHash>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "conference/confmsgprocessor.h"
#include "conference/containerstub.h"
#include "conference/fakesessionmanager.h"
#include "conference/usermanager.h"
#include "config/confconfig.h"
#include "home/vlmeetingstatus.h"
#include "meeting/cmeetingmanager.h"

namespace {

constexpr int kParticipants = 500;
constexpr int kWithCamera = 25;

struct Container : ContainerStub {
    Container() {
        writer.Init(&sessions);
        writer.SetSessionID(5);
    }
    IUserManager* GetUserManager() override { return &users; }
    IConfMsgWriter* GetMsgWriter() override { return &writer; }
    RoomInfo* GetCurrentRoomInfo() override { return &room; }
    void SetInMeeting(bool in) override { inMeeting = in; }
    bool IsInMeeting() override { return inMeeting; }
    CUserManager users;
    FakeSessionManager sessions;
    CConfMsgProcessor writer;
    RoomInfo room;
    bool inMeeting = false;
};

// The video area's part: every camera gets a tile.
class Manager : public CMeetingManager {
public:
    int addUserVideoToAll(DWORD, BYTE) override { return 1; }
};

// What the attendee list keeps per participant.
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

void RunEntries(benchmark::State& state, bool withReceivers) {
    const std::vector<RoomUserInfo> people = Participants();
    for (auto _ : state) {
        state.PauseTiming();
        auto container = std::make_unique<Container>();
        container->users.SetLocalUserID(1);
        RoomUserInfo local;
        local.UserID = 1;
        container->users.AddUser(local);
        for (RoomUserInfo u : people) container->users.AddUser(u);
        auto manager = std::make_unique<Manager>();
        manager->SetContainer(container.get());
        ListReceiver list;
        if (withReceivers) {
            manager->initMeeting();
            QObject::connect(manager.get(), &CMeetingManager::userEnter, &list,
                             [&list](RoomUserInfo& u) { list.names.insert(u.UserID, u.DisplayName); });
            QObject::connect(manager.get(), &CMeetingManager::userVideoState, &list,
                             [&list](DWORD id, BYTE s, BYTE) { list.videos[id] = s; });
        }
        state.ResumeTiming();
        for (const RoomUserInfo& u : people) manager->OnUserEnter(u);
        QCoreApplication::sendPostedEvents();
        state.PauseTiming();
        if (withReceivers) manager->releaseMeeting();
        manager.reset();
        container.reset();
        state.ResumeTiming();
    }
}

void BM_EnterWithReceivers(benchmark::State& state) { RunEntries(state, true); }
void BM_EnterBareController(benchmark::State& state) { RunEntries(state, false); }
BENCHMARK(BM_EnterBareController)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterWithReceivers)->Unit(benchmark::kMillisecond);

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

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    VlMeetingStatus::createInstance();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ours = reporter.times.find("BM_EnterWithReceivers");
    const auto base = reporter.times.find("BM_EnterBareController");
    if (ours != reporter.times.end() && base != reporter.times.end() && base->second > 0) {
        const double ratio = ours->second / base->second;
        std::printf("\n%-28s %10.3f ms  vs %-28s %10.3f ms  ratio %.2f (goal <= 3.00)%s\n", ours->first.c_str(),
                    ours->second, base->first.c_str(), base->second, ratio, ratio <= 3.0 ? "" : "  OVER GOAL");
    }
    VlMeetingStatus::destroyInstance();
    return 0;
}
