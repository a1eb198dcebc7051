// The widget library's list view against QListView on the same 10,000 rows:
// insert with one refresh, sort by a text key, filter with a wildcard, and a
// full scroll pass one row a step with every step rendered into an image.
// QListView runs on a QStandardItemModel behind a QSortFilterProxyModel with
// uniform row heights. After the runs the pairs are printed with their
// ratios (goals: insert, sort, filter <= 1.0x; scroll <= 1.5x).
//
// Own main: the widgets need a QApplication (offscreen) before any run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "vlclock/vlmanualclock.h"
#include "widgets/vllistvidewdelegate.h"
#include "widgets/vllistview.h"
#include "widgets/vllistviewdata.h"

namespace {

// Each benchmark builds one of two fixtures, Kit or Baseline, which hold a view, its rows and a
// target image. Both fill from the same Names() order, and each operation is timed together with a
// render, so deferred view work is counted. CollectingReporter keeps the time of each finished run
// under its run name, and main looks the names up in pairs once all runs are over. The scroll run
// also leaves its cell count in g_cellCount for the last printed line.
constexpr int kRows = 10000;
constexpr int kRowHeight = 30;
constexpr int kViewWidth = 300;
constexpr int kViewHeight = 400;

// Display names in a shuffled order, the same for both sides.
const std::vector<QString>& Names() {
    static const std::vector<QString> names = [] {
        std::vector<QString> n;
        n.reserve(kRows);
        // Zero-padding to five digits makes text order equal number order: 7 becomes "Participant
        // 00007" and sorts before "Participant 00012".
        for (int i = 0; i < kRows; ++i) n.push_back(QStringLiteral("Participant %1").arg(i, 5, 10, QLatin1Char('0')));
        // The fixed seed gives the same shuffle on every run of one build, so results stay
        // comparable.
        std::shuffle(n.begin(), n.end(), std::mt19937(42));
        return n;
    }();
    return names;
}

// The converted expression is anchored at both ends, so a pattern needs its own stars to match
// inside a name.
QRegularExpression Wildcard(const QString& pattern) {
    return QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                              QRegularExpression::CaseInsensitiveOption);
}

class NameItem : public VLListViewData {
public:
    explicit NameItem(const QString& name) : m_name(name) {}
    QString key() const override { return m_name; }
    // The cast is unchecked: every item in the list must be a NameItem. QString's operator<
    // compares code units without regard to locale, as the proxy's sort does by default.
    bool lessThan(VLListViewData* other) override { return m_name < static_cast<NameItem*>(other)->m_name; }
    const QString& name() const { return m_name; }

private:
    QString m_name;
};

class NameDelegate : public VLListVidewDelegate {
public:
    QWidget* createItemWidget() override {
        auto* cell = new QLabel;
        cell->setFixedSize(kViewWidth, kRowHeight);
        return cell;
    }
    // Relies on createItemWidget having made the cell a QLabel. Only the text is set here, since
    // the size was fixed at creation.
    void setItemWidgetByData(VLListViewData* data, QWidget* cell) override {
        static_cast<QLabel*>(cell)->setText(static_cast<NameItem*>(data)->name());
    }
};

// The kit: delegate and view, shown in an offscreen host.
struct Kit {
    Kit() {
        host.resize(kViewWidth + 40, kViewHeight + 40);
        view = new VLListView(&host);
        view->setDelegate(&delegate);
        view->setGeometry(0, 0, kViewWidth, kViewHeight);
        host.show();
        view->show();
    }
    // Appends without clearing, so a caller that refills must call clearData first, as BM_Sort_Kit
    // does. The signal is emitted once, after the last row.
    void fill() {
        for (const QString& name : Names()) delegate.addData(new NameItem(name), false);
        emit delegate.dataChanged();
    }
    // Paints synchronously into the image, so the drawing cost falls inside the timed stretch
    // although no event loop runs.
    void render() { view->render(&image); }

    // Declared before host on purpose: members die in reverse order, so host deletes its child
    // view while the delegate still exists.
    NameDelegate delegate;
    QWidget host;
    VLListView* view = nullptr;
    QImage image{kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied};
};

// The baseline: QListView over a proxy over a standard model.
struct Baseline {
    Baseline() {
        proxy.setSourceModel(&model);
        // The proxy now sorts when sort() is called, not whenever the source model changes.
        proxy.setDynamicSortFilter(false);
        view = new QListView(&host);
        view->setUniformItemSizes(true);
        view->setModel(&proxy);
        view->setGeometry(0, 0, kViewWidth, kViewHeight);
        host.resize(kViewWidth + 40, kViewHeight + 40);
        host.show();
        view->show();
    }
    void fill() {
        QList<QStandardItem*> items;
        items.reserve(kRows);
        for (const QString& name : Names()) {
            auto* item = new QStandardItem(name);
            item->setSizeHint(QSize(kViewWidth, kRowHeight));
            items.append(item);
        }
        // One appendRows call inserts the whole batch as a single model change, and the model
        // takes ownership of the items.
        model.invisibleRootItem()->appendRows(items);
    }
    void render() { view->render(&image); }

    // Model and proxy stand before host, so the view goes first, then the proxy, then the model it
    // reads from.
    QStandardItemModel model;
    QSortFilterProxyModel proxy;
    QWidget host;
    QListView* view = nullptr;
    QImage image{kViewWidth, kViewHeight, QImage::Format_ARGB32_Premultiplied};
};

int g_cellCount = 0;

void BM_Insert_Kit(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto kit = std::make_unique<Kit>();
        state.ResumeTiming();
        kit->fill();
        kit->render();
        state.PauseTiming();
        // Destroyed while the timer is paused, so freeing the rows does not count as insertion.
        kit.reset();
        state.ResumeTiming();
    }
}

void BM_Insert_QListView(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto base = std::make_unique<Baseline>();
        state.ResumeTiming();
        base->fill();
        base->render();
        state.PauseTiming();
        base.reset();
        state.ResumeTiming();
    }
}

void BM_Sort_Kit(benchmark::State& state) {
    Kit kit;
    kit.fill();
    for (auto _ : state) {
        state.PauseTiming();
        // Refilling restores the shuffled order; otherwise later iterations would sort rows that
        // are already in order.
        kit.delegate.clearData(false);
        kit.fill();
        state.ResumeTiming();
        kit.delegate.sortData(true);
        kit.render();
    }
}

void BM_Sort_QListView(benchmark::State& state) {
    Baseline base;
    base.fill();
    for (auto _ : state) {
        state.PauseTiming();
        // Column -1 returns the proxy to the source model's order, which is the shuffled one,
        // without refilling.
        base.proxy.sort(-1);
        state.ResumeTiming();
        base.proxy.sort(0, Qt::AscendingOrder);
        base.render();
    }
}

// Two patterns in turn, so that every iteration filters anew.
const QString kPatterns[2] = {QStringLiteral("*12*"), QStringLiteral("*7?3*")};

void BM_Filter_Kit(benchmark::State& state) {
    // Declared before the kit so that it outlives it.
    VLManualClock clock;
    Kit kit;
    kit.fill();
    int turn = 0;
    for (auto _ : state) {
        // Even turns use "*12*", which 299 of the 10,000 names match, and odd turns "*7?3*", which
        // 199 match; 00713 passes only the second.
        const QRegularExpression pattern = Wildcard(kPatterns[turn++ % 2]);
        kit.delegate.filterData(
            [&pattern](VLListViewData* d) { return pattern.match(static_cast<NameItem*>(d)->name()).hasMatch(); });
        // Moves the manual clock past the filter delay, so the timing holds no real waiting. It
        // must stay in this iteration, because the filter's lambda refers to the local pattern.
        clock.advance(VLListVidewDelegate::kFilterDelayMs);
        kit.render();
    }
}

void BM_Filter_QListView(benchmark::State& state) {
    Baseline base;
    base.fill();
    int turn = 0;
    for (auto _ : state) {
        // The proxy filters at once on column 0, so no clock is needed here.
        base.proxy.setFilterRegularExpression(Wildcard(kPatterns[turn++ % 2]));
        base.render();
    }
}

void BM_Scroll_Kit(benchmark::State& state) {
    Kit kit;
    kit.fill();
    QScrollBar* bar = kit.view->verticalScrollBar();
    for (auto _ : state) {
        for (int value = 0; value <= bar->maximum(); value += kRowHeight) {
            bar->setValue(value);
            kit.render();
        }
        bar->setValue(0);
    }
    g_cellCount = kit.view->cellCount();
}

void BM_Scroll_QListView(benchmark::State& state) {
    Baseline base;
    base.fill();
    // QListView puts off its layout after a model change; rendering forces it before the loop
    // reads the bar's maximum.
    base.render();
    QScrollBar* bar = base.view->verticalScrollBar();
    // In per-item mode the bar counts rows, so a step of 1 is one row; in per-pixel mode one row
    // is 30.
    const int step = base.view->verticalScrollMode() == QAbstractItemView::ScrollPerItem ? 1 : kRowHeight;
    for (auto _ : state) {
        for (int value = 0; value <= bar->maximum(); value += step) {
            bar->setValue(value);
            base.render();
        }
        bar->setValue(0);
    }
}

// The figures of the runs by name, in milliseconds.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Aggregates such as means are left out, and with repetitions the last one overwrites
            // the earlier ones. The value is in the run's own unit, milliseconds for all
            // benchmarks registered here.
            if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

BENCHMARK(BM_Insert_Kit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert_QListView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort_Kit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort_QListView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter_Kit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter_QListView)->Unit(benchmark::kMillisecond);
// A fixed iteration count adds "/iterations:2" to the run name, so changing it means changing the
// names in main's pairs too.
BENCHMARK(BM_Scroll_Kit)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Scroll_QListView)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
    // Must precede QApplication, which picks its platform on construction; the final 0 keeps a
    // value already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    struct Pair {
        const char* what;
        const char* kit;
        const char* qt;
        double goal;
    };
    const Pair pairs[] = {
        {"insert 10000 + one refresh", "BM_Insert_Kit", "BM_Insert_QListView", 1.0},
        {"sort by name", "BM_Sort_Kit", "BM_Sort_QListView", 1.0},
        {"filter (wildcard)", "BM_Filter_Kit", "BM_Filter_QListView", 1.0},
        {"scroll pass, one row a step, rendered", "BM_Scroll_Kit/iterations:2", "BM_Scroll_QListView/iterations:2",
         1.5},
    };
    std::printf("\n%-40s %12s %12s %8s %6s\n", "list view, 10000 rows", "VLListView", "QListView", "ratio", "goal");
    for (const Pair& p : pairs) {
        auto k = reporter.times.find(p.kit);
        auto q = reporter.times.find(p.qt);
        // A pair is skipped if either side did not run, for example under a benchmark filter.
        if (k == reporter.times.end() || q == reporter.times.end()) continue;
        // A kit time of 3 ms against 2 ms prints 1.50x. The goal is only printed and does not
        // affect the exit code.
        std::printf("%-40s %9.3f ms %9.3f ms %7.2fx %5.1fx\n", p.what, k->second, q->second,
                    q->second > 0 ? k->second / q->second : 0.0, p.goal);
    }
    std::printf("cells in the view's pool: %d (view %d px, rows %d px)\n", g_cellCount, kViewHeight, kRowHeight);
    return 0;
}
