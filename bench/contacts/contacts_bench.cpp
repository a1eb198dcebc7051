// The contact list at scale: 5,000 friends appended and sorted into the
// contacts model, then a presence push of 500 states patched in place,
// against a 13-role QStandardItemModel given the same rows already in sorted
// order and the same 500 states by setData (rows found through a QHash).
// Rounds interleave the two; each benchmark reports the median of the
// per-round ratios (goal: at most 2 for each step) beside both medians.
#include <benchmark/benchmark.h>

#include <QHash>
#include <QStandardItemModel>
#include <algorithm>
#include <memory>
#include <vector>

#include "../support/benchcore.h"
#include "contacts/imcontactsmodel.h"
#include "contacts/imcontactsmodeldata.h"
#include "contactsscale.h"

namespace {

using contactsbench::kContacts;
using contactsbench::kRounds;
using contactsbench::kStates;
using contactsbench::median;

struct Friend {
    quint64 id;
    QString email;
    QString name;
};

// Builds the same list on each call, since the seed restarts at 12345. Ids step by 7 from
// 2,000,000,000, so they are unique, and names come out unsorted, which leaves the model's sort
// real work.
std::vector<Friend> friends() {
    std::vector<Friend> out;
    out.reserve(kContacts);
    quint32 seed = 12345;
    for (int i = 0; i < kContacts; ++i) {
        // The quint32 product wraps modulo 2^32, as the generator needs. The first turn gives
        // 3554416254; shifted right by 16 that is 54236, and 54236 % 26 is 0, so the letter is 'a'
        // and the name "aname 16254".
        seed = seed * 1103515245u + 12345u;
        const QChar first = QChar('a' + static_cast<int>((seed >> 16) % 26));
        out.push_back({quint64(2000000000) + quint64(i) * 7, QStringLiteral("user%1@example.org").arg(i),
                       QString(first) + QStringLiteral("name %1").arg(seed % 100000)});
    }
    return out;
}

// Both figures are thread CPU nanoseconds; the report divides them by 1e6 for milliseconds.
struct Times {
    double fill = 0;
    double push = 0;
};

Times runModel(const std::vector<Friend>& list) {
    ImContactsModel model;
    const double t0 = benchcore::ThreadCpuNs();
    for (const Friend& f : list) {
        ImContactsModelData row;
        row.setUserId(f.id);
        row.setEmail(f.email);
        row.setRemarkName(f.name);
        row.setUstate(0);
        model.appendContact(&row);
    }
    // Sorting counts towards the fill, because the bare model is handed rows already in order.
    model.sortContacts();
    const double t1 = benchcore::ThreadCpuNs();
    // The stride is 5000 / 500 = 10, so the push touches list entries 0, 10 and so on up to 4990,
    // each found by id.
    for (int i = 0; i < kStates; ++i)
        model.setDataById(list[static_cast<size_t>(i) * (kContacts / kStates)].id, ImContactsModel::UstateRole, 1);
    const double t2 = benchcore::ThreadCpuNs();
    benchmark::DoNotOptimize(model.rowCount());
    return {t1 - t0, t2 - t1};
}

// Expects sorted rows and does no sorting itself. The row numbers kept in the hash stay valid
// because rows are only appended.
Times runBare(const std::vector<Friend>& sorted) {
    QStandardItemModel model;
    QHash<quint64, int> rowOf;
    const double t0 = benchcore::ThreadCpuNs();
    for (const Friend& f : sorted) {
        auto* item = new QStandardItem;  // owned by the model
        // The roles are set before the item joins the model, so these calls raise no change
        // signals there.
        item->setData(f.id, Qt::UserRole + 1);
        item->setData(f.email, Qt::UserRole + 2);
        item->setData(f.name, Qt::UserRole + 3);
        item->setData(QString(), Qt::UserRole + 4);
        item->setData(QString(), Qt::UserRole + 5);
        item->setData(0, Qt::UserRole + 6);
        item->setData(1, Qt::UserRole + 7);
        item->setData(0, Qt::UserRole + 8);
        item->setData(0, Qt::UserRole + 9);
        item->setData(QStringLiteral("#00AEFF"), Qt::UserRole + 10);
        item->setData(false, Qt::UserRole + 11);
        item->setData(f.name.left(1).toUpper(), Qt::UserRole + 12);
        item->setData(false, Qt::UserRole + 13);
        // Must come before appendRow: the current count is the index the new item will take, 0 for
        // the first.
        rowOf.insert(f.id, model.rowCount());
        model.appendRow(item);
    }
    const double t1 = benchcore::ThreadCpuNs();
    for (int i = 0; i < kStates; ++i) {
        const int row = rowOf.value(sorted[static_cast<size_t>(i) * (kContacts / kStates)].id);
        model.setData(model.index(row, 0), 1, Qt::UserRole + 8);
    }
    const double t2 = benchcore::ThreadCpuNs();
    benchmark::DoNotOptimize(model.rowCount());
    return {t1 - t0, t2 - t1};
}

void BM_ContactsVersusStandardModel(benchmark::State& state) {
    benchcore::App("bench_contacts");
    const std::vector<Friend> list = friends();
    std::vector<Friend> sorted = list;
    // Uses the model's own comparison, and a stable sort keeps friends with equal names in their
    // generated order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Friend& a, const Friend& b) { return ImContactsModel::lessThan(a.name, b.name); });
    for (auto _ : state) {
        std::vector<double> fillRatio, pushRatio, fillOurs, fillBare, pushOurs, pushBare;
        for (int r = 0; r < kRounds; ++r) {
            const Times ours = runModel(list);
            const Times bare = runBare(sorted);
            fillOurs.push_back(ours.fill);
            fillBare.push_back(bare.fill);
            pushOurs.push_back(ours.push);
            pushBare.push_back(bare.push);
            // Dividing within a round lets a slowdown that hits both runs largely cancel out.
            fillRatio.push_back(ours.fill / bare.fill);
            pushRatio.push_back(ours.push / bare.push);
        }
        state.counters["fill_ours_ms"] = median(fillOurs) / 1e6;
        state.counters["fill_bare_ms"] = median(fillBare) / 1e6;
        state.counters["fill_ratio"] = median(fillRatio);
        state.counters["push_ours_ms"] = median(pushOurs) / 1e6;
        state.counters["push_bare_ms"] = median(pushBare) / 1e6;
        state.counters["push_ratio"] = median(pushRatio);
    }
}
// One iteration is enough, as the nine rounds inside it are the repetition.
BENCHMARK(BM_ContactsVersusStandardModel)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
