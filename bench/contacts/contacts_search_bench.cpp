// The contacts search kept open over 5,000 contacts: a presence push of 500
// states (patched in place, then the search run again) and one keystroke
// (a longer key), against the bare form of the same rerun: a
// case-insensitive QString::contains over the rows into a cleared
// QStandardItemModel. Rounds interleave the two; the benchmark reports the
// median of the per-round ratios (goal: at most 2) beside both medians.
#include <benchmark/benchmark.h>

#include <QStandardItemModel>
#include <algorithm>
#include <vector>

#include "../support/benchcore.h"
#include "contacts/imcontactsimpl.h"
#include "contacts/imcontactsmgr.h"
#include "contacts/imcontactsmodel.h"
#include "contacts/imcontactsmodeldata.h"
#include "contactsscale.h"

namespace {

using contactsbench::kContacts;
using contactsbench::kRounds;
using contactsbench::kStates;
using contactsbench::median;

struct Row {
    quint64 id;
    QString name;
    QString email;
};

// Each name holds "Al" and a digit from i % 7, which fixes the hit counts: the key "al" matches
// all 5,000 rows, while "al3" matches only those with i % 7 == 3, which is 714.
std::vector<Row> rows() {
    std::vector<Row> out;
    quint32 seed = 777;
    for (int i = 0; i < kContacts; ++i) {
        seed = seed * 1103515245u + 12345u;
        out.push_back({quint64(3000000000) + quint64(i), QStringLiteral("Name %1 Al%2").arg(seed % 100000).arg(i % 7),
                       QStringLiteral("user%1@example%2.org").arg(i).arg(i % 13)});
    }
    return out;
}

// The bare rerun: every row whose name, else address, holds the key.
void bareSearch(const QStandardItemModel& source, QStandardItemModel* results, const QString& key) {
    // Drops and deletes the items of the previous search, so results do not pile up between runs.
    results->clear();
    for (int r = 0; r < source.rowCount(); ++r) {
        const QModelIndex i = source.index(r, 0);
        // The address is read only when the name does not match, so a row that matches on both is
        // still added once.
        if (i.data(Qt::UserRole + 3).toString().contains(key, Qt::CaseInsensitive) ||
            i.data(Qt::UserRole + 2).toString().contains(key, Qt::CaseInsensitive)) {
            auto* item = new QStandardItem;  // owned by the model
            // Only four roles are copied: the id, address and name, and role 8, which the push
            // changes.
            item->setData(i.data(Qt::UserRole + 1), Qt::UserRole + 1);
            item->setData(i.data(Qt::UserRole + 2), Qt::UserRole + 2);
            item->setData(i.data(Qt::UserRole + 3), Qt::UserRole + 3);
            item->setData(i.data(Qt::UserRole + 8), Qt::UserRole + 8);
            results->appendRow(item);
        }
    }
}

void BM_SearchFollowsPushAndKeystroke(benchmark::State& state) {
    benchcore::App("bench_contacts");
    const std::vector<Row> list = rows();
    ImContactsMgr* mgr = ImContactsMgr::createInstance();
    for (const Row& r : list) {
        ImContactsModelData d;
        d.setUserId(r.id);
        d.setRemarkName(r.name);
        d.setEmail(r.email);
        d.setUstate(0);
        mgr->allContactsModel()->appendContact(&d);
    }
    // Filled once, in list order, and kept for all rounds, so row i here is list[i] and the push
    // below needs no lookup by id.
    QStandardItemModel bare;
    for (const Row& r : list) {
        auto* item = new QStandardItem;  // owned by the model
        item->setData(r.id, Qt::UserRole + 1);
        item->setData(r.email, Qt::UserRole + 2);
        item->setData(r.name, Qt::UserRole + 3);
        item->setData(0, Qt::UserRole + 8);
        bare.appendRow(item);
    }
    QStandardItemModel bareResults;
    ImContactsImpl* impl = mgr->contactsImpl();
    const QString key = QStringLiteral("al");
    const QString longer = QStringLiteral("al3");
    for (auto _ : state) {
        std::vector<double> ours, plain, ratio;
        for (int round = 0; round < kRounds; ++round) {
            // Alternates 1, 2, 1 and so on, while contacts start at 0. Each push therefore changes
            // all 500 states; a repeated value would let setData return early and make the bare
            // side look cheaper.
            const int state1 = 1 + round % 2;
            ImUserStateMap push;
            for (int i = 0; i < kStates; ++i)
                push.insert(list[static_cast<size_t>(i) * (kContacts / kStates)].id,
                            static_cast<Im::ImUserStateType>(state1));
            // Reopens the search on the short key before the clock starts, since the previous
            // round left it on the longer one.
            impl->searchContacts(0, key);
            double t0 = benchcore::ThreadCpuNs();
            // Only the longer key is searched by name in this stretch. The rerun for the short key
            // belongs to the push itself, which is why the bare side below runs both searches by
            // hand.
            mgr->slotContactsStateChange(push);
            impl->searchContacts(0, longer);
            const double a = benchcore::ThreadCpuNs() - t0;

            // The bare side gets the same untimed preparation, so both timed parts start with the
            // short key's results in place.
            bareSearch(bare, &bareResults, key);
            t0 = benchcore::ThreadCpuNs();
            // With a stride of 10 this patches rows 0 to 4990, the same contacts that the push map
            // names.
            for (int i = 0; i < kStates; ++i)
                bare.setData(bare.index(i * (kContacts / kStates), 0), state1, Qt::UserRole + 8);
            bareSearch(bare, &bareResults, key);
            bareSearch(bare, &bareResults, longer);
            const double b = benchcore::ThreadCpuNs() - t0;
            ours.push_back(a);
            plain.push_back(b);
            ratio.push_back(a / b);
            benchmark::DoNotOptimize(impl->searchContactsModel()->rowCount() + bareResults.rowCount());
        }
        state.counters["search_ours_ms"] = median(ours) / 1e6;
        state.counters["search_bare_ms"] = median(plain) / 1e6;
        state.counters["search_ratio"] = median(ratio);
    }
    // Comes after the last use of mgr and impl, both obtained from this instance.
    ImContactsMgr::destroyInstance();
}
BENCHMARK(BM_SearchFollowsPushAndKeystroke)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
