// The meeting lists' two hot paths against their baselines in the same run:
// 1000 meetings into the day-grouped model against building the same
// MeetingInfo objects alone (goal <= 2x), and the meeting search over 2000
// loaded meetings against a plain case-insensitive contains over the joined
// texts (goal <= 3x), the search also against a 16.7 ms frame.
//
// Own main: the models want a QApplication.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QList>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "home/meetinglistmodel.h"
#include "home/vlmeetinglistgroupmodel.h"
#include "home/vlmeetinglisthistoricalimpl.h"
#include "home/vlmeetinglistmgr.h"
#include "home/vlmeetinglistscheduleimpl.h"
#include "home/vlmeetinglistsearchimpl.h"
#include "im/meetinginfo.h"

namespace {

// Matches only the description text "Weekly review N of the plans", where N is i % 97. N qualifies
// when it is 7 or 70 to 79, so of 1000 records 11 match through 7 and 100 through 70 to 79, which
// makes 111.
const QString kKey = QStringLiteral("review 7");

// The output depends only on the arguments, so two benchmarks that ask for the same count and
// first id work on equal input. Room ids run on from firstId without gaps.
std::vector<HttpApiRoomInfo> records(int count, uint32_t firstId) {
    std::vector<HttpApiRoomInfo> list;
    list.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        HttpApiRoomInfo r;
        r.roomId = firstId + static_cast<uint32_t>(i);
        r.owner = 1000 + static_cast<uint64_t>(i % 7);
        // One record in fifty gets status 1, so 20 of 1000 do.
        r.status = i % 50 == 0 ? 1 : 0;
        r.loginRoomNo = QString::number(880000 + i);
        r.roomName = QStringLiteral("Team meeting %1").arg(i);
        r.roomDesc = QStringLiteral("Weekly review %1 of the plans and the numbers").arg(i % 97);
        r.ownerDisplayName = QStringLiteral("Host %1").arg(i % 7);
        r.timeZoneCode = QStringLiteral("085");
        r.attendUrl = QStringLiteral("https://rest.velmora.test/j/%1").arg(880000 + i);
        // Starts lie 5400 s apart and 86400 / 5400 = 16, so 1000 records spread over roughly 63
        // days and the model gets many groups of moderate size.
        r.hopeStartTime = 1800000000ULL + static_cast<uint64_t>(i) * 5400;  // about 16 a day
        r.hopeEndTime = r.hopeStartTime + 3600;
        r.realStartTime = r.hopeStartTime;
        list.push_back(r);
    }
    return list;
}

// The records are built before the loop, so a pass costs only creating, loading and destroying
// 1000 MeetingInfo objects one at a time.
void BM_MeetingInfo_Build1k(benchmark::State& state) {
    const std::vector<HttpApiRoomInfo> list = records(1000, 1);
    for (auto _ : state) {
        for (const HttpApiRoomInfo& r : list) {
            MeetingInfo info;
            info.loadFromDetail(r);
            benchmark::DoNotOptimize(info.roomId());
        }
    }
}

void BM_GroupModel_Add1k(benchmark::State& state) {
    const std::vector<HttpApiRoomInfo> list = records(1000, 1);
    for (auto _ : state) {
        // A new model per pass, since one kept across passes would be handed the same room ids
        // again. Its construction and destruction are therefore part of the measured time.
        VlMeetingListGroupModel model;
        // Set while the model is still empty, so the grouping is chosen before the first meeting
        // arrives.
        model.setGroupBy(VlMeetingListGroupModel::ByPlannedStart);
        for (const HttpApiRoomInfo& r : list) model.addMeeting(r);
        benchmark::DoNotOptimize(model.rowCount());
    }
}

// The two lists of the home window filled with 1000 meetings each.
void fillLists() {
    // Both search benchmarks call this, and the library may run a benchmark function several times
    // to settle its iteration count. The flag keeps the lists at one filling for the whole
    // process.
    static bool filled = false;
    if (filled) return;
    filled = true;
    VlMeetingListMgr* lists = VlMeetingListMgr::createInstance();
    for (const HttpApiRoomInfo& r : records(1000, 1)) lists->getScheduleImpl()->getScheduleGroupModel()->addMeeting(r);
    // Ids 5000 to 5999 stay clear of the 1 to 1000 used in the schedule list; the texts are the
    // same in both.
    for (const HttpApiRoomInfo& r : records(1000, 5000))
        lists->getHistoricalImpl()->getHistoricalGroupModel()->addMeeting(r);
}

void BM_Search_2k(benchmark::State& state) {
    fillLists();
    VlMeetingListSearchImpl* search = VlMeetingListMgr::getInstance()->getSearchImpl();
    for (auto _ : state) {
        // The row count is read straight after the call, so the time covers what search() does
        // before it returns.
        search->search(0, kKey);
        benchmark::DoNotOptimize(search->getSearchListModel()->rowCount());
    }
    state.counters["hits"] = search->getSearchListModel()->rowCount();
}

void BM_PlainContains_2k(benchmark::State& state) {
    fillLists();
    VlMeetingListMgr* lists = VlMeetingListMgr::getInstance();
    // The pointers are gathered once, ahead of the timed loop, so a pass pays only for joining the
    // three texts and matching them.
    QList<MeetingInfo*> meetings;
    lists->getScheduleImpl()->getScheduleGroupModel()->collectMeetings(meetings);
    lists->getHistoricalImpl()->getHistoricalGroupModel()->collectMeetings(meetings);
    for (auto _ : state) {
        int hits = 0;
        for (const MeetingInfo* m : meetings)
            if ((m->title() + m->desc() + m->host()).contains(kKey, Qt::CaseInsensitive)) ++hits;
        benchmark::DoNotOptimize(hits);
    }
}

// Prints to the console as usual and also keeps each benchmark's time under its name, from which
// main() works out the ratios after the run.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Aggregates such as mean and median are left out. With repetitions the same name
            // comes again and the last time stays. The value is in the unit the benchmark was
            // registered with.
            if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

// The four registrations share the millisecond unit because main() prints the collected numbers as
// ms without converting them.
BENCHMARK(BM_MeetingInfo_Build1k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupModel_Add1k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainContains_2k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search_2k)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Has to come before the QApplication, which picks its platform plugin when constructed. The
    // final 0 keeps a value already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The lists' debug lines would be timed with them.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg) std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    // Qt takes its own options out of argc and argv first, then the benchmark library does the
    // same; whatever is left after both counts as unrecognized and ends the program with 1.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    struct Pair {
        const char* what;
        const char* ours;
        const char* base;
        double goal;
    };
    // The names must equal the registered function names, as they are the keys into the reporter's
    // times.
    const Pair pairs[] = {
        {"1000 meetings into the group model", "BM_GroupModel_Add1k", "BM_MeetingInfo_Build1k", 2.0},
        {"search over 2000 meetings", "BM_Search_2k", "BM_PlainContains_2k", 3.0},
    };
    std::printf("\n%-40s %12s %12s %8s %6s\n", "meetings home", "ours", "baseline", "ratio", "goal");
    for (const Pair& p : pairs) {
        auto o = reporter.times.find(p.ours);
        auto b = reporter.times.find(p.base);
        // A --benchmark_filter can leave out one side of a pair; no ratio is printed then.
        if (o == reporter.times.end() || b == reporter.times.end()) continue;
        // With 3 ms against a baseline of 2 ms this prints 1.50x beside the goal. The goal is only
        // shown: the exit code does not depend on it.
        std::printf("%-40s %9.3f ms %9.3f ms %7.2fx %5.1fx\n", p.what, o->second, b->second,
                    b->second > 0 ? o->second / b->second : 0.0, p.goal);
    }
    auto s = reporter.times.find("BM_Search_2k");
    if (s != reporter.times.end())
        std::printf("search over 2000 meetings: %.3f ms against a 16.7 ms frame (%.2f of a frame)\n", s->second,
                    s->second / 16.7);
    // Done while the QApplication still exists, as it is destroyed only when main() returns.
    VlMeetingListMgr::destroyInstance();
    return 0;
}
