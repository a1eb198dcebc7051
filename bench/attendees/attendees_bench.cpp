// 1000 attendees entering the attendee panel: each entry through the
// delegate's and the panel's slots as the controller's signal delivers it,
// then the one deferred sort and one refresh of the list. Latin names and
// Chinese names (pinyin order) are timed apart. Own main: the widgets need a
// QApplication (offscreen).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <vector>

#include "attendees/attendeeservices.h"
#include "attendees/presentlistdelegate.h"
#include "attendees/presentlistui.h"
#include "conference/containerstub.h"
#include "conference/usermanager.h"
#include "widgets/vllistview.h"

namespace {

// Gives the attendee code a real user manager. The manager is a member, so the pointer handed out
// is valid only while this container lives.
class BenchContainer : public ContainerStub {
public:
    IUserManager* GetUserManager() override { return &users; }
    CUserManager users;
};

std::vector<RoomUserInfo> People(int n, bool chinese) {
    std::vector<RoomUserInfo> out;
    const char16_t family[] = u"\u674e\u5f20\u738b\u5218\u9648\u6768\u8d75\u9ec4";
    for (int i = 0; i < n; ++i) {
        RoomUserInfo r;
        r.UserID = static_cast<DWORD>(2000 + i);
        // The first person alone gets 3; Enter also makes this one the local user.
        r.Right = i == 0 ? 3 : 2;
        r.Audio.State = static_cast<BYTE>(i % 3);
        r.Audio.HasAudio = 1;
        if (chinese) {
            // For i = 1 this takes family[1], family[7] and U+4E25. The first character repeats
            // every 8 people and the last every 500, so names are distinct for up to 1000 people.
            r.DisplayName = std::u16string(1, family[i % 8]) + std::u16string(1, family[(i * 7) % 8]) +
                            std::u16string(1, static_cast<char16_t>(u'\u4e00' + (i * 37) % 500));
        } else {
            // Multiplying by 7919 scatters the numbers (0, 7919, 15838, ...), so people do not
            // enter in name order. They stay distinct up to 100000 people.
            r.DisplayName = u"Attendee " + QString::number((i * 7919) % 100000).toStdU16String();
        }
        out.push_back(r);
    }
    return out;
}

void Enter(benchmark::State& state, bool chinese) {
    BenchContainer container;
    std::vector<RoomUserInfo> people = People(static_cast<int>(state.range(0)), chinese);
    // The manager knows everyone before timing starts; the loop measures only the panel's side. At
    // least one person is needed for front() below.
    for (RoomUserInfo& r : people) container.users.AddUser(r);
    container.users.SetLocalUserID(people.front().UserID);
    AttendeeServices::setContainer(&container);
    for (auto _ : state) {
        // A new panel each time makes every iteration start from an empty list; its construction
        // and destruction are therefore timed too.
        PresentListUI panel;
        panel.resize(300, 480);
        PresentListDelegate* list = panel.listDelegate();
        for (RoomUserInfo& r : people) {
            list->slot_userEnter(r);
            panel.userEnterSlot(r);
        }
        // The loop does not return to the event loop, so the sort and the refresh are called
        // directly.
        list->sortData(true);
        panel.listView()->dataChangedImpl();
        benchmark::DoNotOptimize(list->userCount());
    }
    // Clears the shared pointer before the local container goes out of scope.
    AttendeeServices::setContainer(nullptr);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_AttendeesEnter_Latin(benchmark::State& state) { Enter(state, false); }
void BM_AttendeesEnter_Chinese(benchmark::State& state) { Enter(state, true); }

BENCHMARK(BM_AttendeesEnter_Latin)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AttendeesEnter_Chinese)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin when constructed. The 0 keeps
    // a value already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
