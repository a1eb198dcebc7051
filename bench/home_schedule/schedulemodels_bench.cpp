// The schedule window's choice lists built at start-up against the set of
// zone ids Qt reads for the same start-up (goal: <= 1.2x). Both are wall
// times on the UI thread; the lists are built from the shipped tables, which
// the store's open has already read.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimeZone>
#include <cstdio>

#include "database/cvelmoradb.h"
#include "database/timezonedata.h"
#include "database/timezonetables.h"
#include "home/schedulemeetingtimemodel.h"
#include "home/vlschedulemeetingwinmgr.h"
#include "support/privateenv.h"

namespace {

void ensureApp() {
    static QCoreApplication* app = [] {
        UsePrivateHomeOutsideCTest("bench_home_schedule");
        static int argc = 1;
        static char name[] = "bench_home_schedule";
        static char* argv[] = {name, nullptr};
        return new QCoreApplication(argc, argv);
    }();
    (void)app;
}

double msSince(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

void BM_FillModelsVersusZoneIds(benchmark::State& state) {
    ensureApp();
    // Qt reads its zone list once per process: the baseline is that first,
    // cold call, as at start-up.
    QElapsedTimer cold;
    cold.start();
    const QList<QByteArray> ids = QTimeZone::availableTimeZoneIds();
    benchmark::DoNotOptimize(ids.size());
    const double zonesMs = msSince(cold);
    CVelmoraDb::getInstance()->open();
    TimeZoneData::getInstance();
    fillAvailableTimeZoneIds();
    for (auto _ : state) {
        const int runs = 20;
        double fillMs = 0;
        int rows = 0;
        for (int r = 0; r < runs; ++r) {
            VlScheduleMeetingWinMgr* mgr = VlScheduleMeetingWinMgr::createInstance();
            QElapsedTimer t;
            t.start();
            mgr->fillModels();
            fillMs += msSince(t);
            rows = mgr->timeZoneModel()->rowCount();
            VlScheduleMeetingWinMgr::destroyInstance();
        }
        fillMs /= runs;
        const double ratio = zonesMs > 0 ? fillMs / zonesMs : 0;
        state.counters["fill_models_ms"] = fillMs;
        state.counters["available_ids_cold_ms"] = zonesMs;
        state.counters["ratio"] = ratio;
        state.counters["zone_rows"] = rows;
        std::printf("fill_models_ms: %.3f ms, available_ids_cold_ms: %.3f ms, ratio %.2f (%d zone rows)\n", fillMs,
                    zonesMs, ratio, rows);
    }
    CVelmoraDb::getInstance()->close();
}
BENCHMARK(BM_FillModelsVersusZoneIds)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
