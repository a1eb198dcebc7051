// The chats at scale.
// BM_HistoryToStart: a stored 10,000-message chat paged back to its first
// message, 20 at a time, through the chat window's view-model, the IM chat
// adapter, the store and the message model, against a bare QSqlQuery reading
// the same pages into the same records (goal: at most 3 times the bare time).
// BM_RowsFindTheirContact: 1,000 chat rows each resolving its contact among
// 5,000 through the contacts model, against a bare QHash lookup (goal: at
// most 2). Rounds interleave both sides; the ratio is the median of the
// per-round ratios, printed with both medians.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>
#include <limits>
#include <vector>

#include "../support/benchcore.h"
#include "contacts/chatscontentimpl.h"
#include "contacts/chatscontentmodel.h"
#include "contacts/chatsdatamgr.h"
#include "contacts/chatslistmodel.h"
#include "contacts/chatslistmodeldata.h"
#include "contacts/imcontactsmodel.h"
#include "contacts/imcontactsmodeldata.h"
#include "database/imdatabase.h"
#include "database/localstore.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "support/privateenv.h"

namespace {

// These ids run through the seeding, both readers and the store's file name, so seedStore,
// pageThroughModel and pageBare must use the same pair. kPeer is 4294967301, above the 32-bit
// range: code that narrowed it would turn it into 5 and find no chat.
constexpr quint64 kMe = 1000;
constexpr quint64 kPeer = (quint64(1) << 32) + 5;
constexpr int kMessages = 10000;
constexpr int kRounds = 7;

// The function-local static runs the lambda on the first call only, so each benchmark can call
// this first and they share one application object. It is never deleted and lives until the
// process ends.
void ensureApp() {
    static QCoreApplication* app = [] {
        // Set up before the application object and before any store path is asked for, so the
        // seeding below writes where this call has pointed it.
        UsePrivateHomeOutsideCTest("bench_chats");
        // QCoreApplication keeps a reference to argc and the argv pointer for its whole life, so
        // these are static and not locals of the lambda.
        static int argc = 1;
        static char name[] = "bench_chats";
        static char* argv[] = {name, nullptr};
        return new QCoreApplication(argc, argv);
    }();
    (void)app;
}

// Takes its vector by value so that sorting leaves the caller's samples in round order. With 7
// samples it returns the sorted element 3, with 21 element 10; an even count would give the upper
// of the two middle values, and an empty one gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The logged-in user's store holding one conversation of kMessages.
QString seedStore() {
    ensureApp();
    LoginUserMgr* mgr = LoginUserMgr::createInstance();
    ImDatabase* db = ImDatabase::createInstance();
    // Rows left by an earlier run would upset the exact count of kMessages that both readers abort
    // on, so the old file goes before the user is set and the batch is saved.
    QFile::remove(LocalStore::folder(false) + QStringLiteral("/imdb_%1.db").arg(kMe));
    LoginUser u;
    u.setUserId(kMe);
    mgr->setLoginUser(u);
    QVector<ImChatMsgDetail> msgs;
    for (int i = 1; i <= kMessages; ++i) {
        ImChatMsgDetail m;
        // Every third message is ours: 3333 sent by kMe and 6667 by kPeer, so a page has to merge
        // both directions.
        const bool mine = i % 3 == 0;
        m.setSrcUserId(mine ? kMe : kPeer);
        m.setDestUserId(mine ? kPeer : kMe);
        // Ids run from 1 to kMessages without gaps, and both readers rely on that: reaching id 1
        // is how they know they are at the start of the chat.
        m.setMsgId(static_cast<quint64>(i));
        m.setMsgTime(1600000000 + static_cast<quint64>(i));
        m.setMsgType(0);
        m.setMsgSource(0);
        m.setMsgContent(QStringLiteral("message number %1 with some words in it").arg(i));
        m.setLocalMsgUuid(QStringLiteral(" "));
        msgs.append(m);
    }
    if (!db->saveChatMsgs(msgs)) std::abort();
    return db->path();
}

double pageThroughModel() {
    ChatsDataMgr* mgr = ChatsDataMgr::createInstance();
    ChatsListModel* list = mgr->chatsListModel();
    // Each round has to begin with no messages loaded. If the content model still held id 1 from
    // the round before, the loop below would end at once and time nothing.
    list->clear();
    ChatsListModelData row;
    row.setClientId(kPeer);
    list->appendChat(row);
    ChatsContentImpl* content = mgr->chatsContentImpl();
    ChatsContentModel* messages = list->contentModelById(kPeer, 0);
    const double start = benchcore::ThreadCpuNs();
    int pages = 0;
    // At 20 messages a page the start is reached after 500 calls. The page bound stops the loop if
    // a load brings nothing new, and the count check after it then aborts instead of reporting a
    // false time.
    while (messages->firstMsgId() != 1 && pages <= kMessages / 20 + 1) {
        content->loadHistoryChatsMsg(static_cast<qint64>(kPeer), 0, 1);
        ++pages;
    }
    const double spent = benchcore::ThreadCpuNs() - start;
    if (messages->count() != kMessages) std::abort();
    list->clear();
    return spent;
}

// Reads the same file over its own named connection and returns the time spent. Opening the
// connection is left out of that time, while preparing the statement for each page is counted.
double pageBare(const QString& path) {
    const QString name = QStringLiteral("bench_chats_bare");
    double spent = 0;
    {
        // The handle and its queries live in this inner block because removeDatabase must be
        // called only once nothing uses the connection any more.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) std::abort();
        QVector<ImChatMsgDetail> all;
        const double start = benchcore::ThreadCpuNs();
        // Zero means no bound yet, so the first page starts from the newest message.
        quint64 upper = 0;
        for (;;) {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            // The two halves of a conversation (his, ours to him), each read
            // down its id order from the page's bound, as a store would.
            q.prepare(
                QStringLiteral(
                    "SELECT * FROM (SELECT %1 FROM UserChatMsg WHERE SRCUSERID=? AND MSGSOURCE=0 AND MSGID<=? ORDER BY "
                    "MSGID DESC LIMIT 20) UNION SELECT * FROM (SELECT %1 FROM UserChatMsg WHERE SRCUSERID=? AND "
                    "MSGSOURCE=0 AND DESTUSERID=? AND MSGID<=? ORDER BY MSGID DESC LIMIT 20) ORDER BY MSGID DESC LIMIT "
                    "20")
                    .arg(QStringLiteral("SRCUSERID,MSGID,MSGTIME,MSGTYPE,MSGCONTENT,MSGSOURCE,SRCUSER_DEVICETYPE,"
                                        "MEETINGID,GROUPID,DESTUSERID,LOCALMSGGUID")));
            // SQLite integers are signed 64-bit, so the largest qint64 admits every id on the
            // first page.
            const qint64 bound = upper == 0 ? std::numeric_limits<qint64>::max() : static_cast<qint64>(upper);
            q.addBindValue(static_cast<qint64>(kPeer));
            q.addBindValue(bound);
            q.addBindValue(static_cast<qint64>(kMe));
            q.addBindValue(static_cast<qint64>(kPeer));
            q.addBindValue(bound);
            if (!q.exec()) std::abort();
            // Each half of the query is limited to 20 because a whole page could come from one
            // side. The value indexes below follow the order of the selected columns.
            QVector<ImChatMsgDetail> page;
            while (q.next()) {
                ImChatMsgDetail m;
                m.setSrcUserId(q.value(0).toULongLong());
                m.setMsgId(q.value(1).toULongLong());
                m.setMsgTime(q.value(2).toULongLong());
                m.setMsgType(q.value(3).toInt());
                m.setMsgContent(q.value(4).toString());
                m.setMsgSource(q.value(5).toInt());
                m.setSrcUserDeviceType(q.value(6).toInt());
                m.setMeetingId(q.value(7).toULongLong());
                m.setGroupId(q.value(8).toULongLong());
                m.setDestUserId(q.value(9).toULongLong());
                m.setLocalMsgUuid(q.value(10).toString());
                page.append(m);
            }
            if (page.isEmpty()) break;
            all += page;
            // Rows come newest first, so the last one is the oldest: page one holds 10000 down to
            // 9981 and the next bound is 9980. Stopping at id 1 matters, since a bound of 0 would
            // read as no bound and start again from the newest.
            const quint64 first = page.last().msgId();
            if (first <= 1) break;
            upper = first - 1;
        }
        spent = benchcore::ThreadCpuNs() - start;
        if (all.size() != kMessages) std::abort();
    }
    QSqlDatabase::removeDatabase(name);
    return spent;
}

void BM_HistoryToStart(benchmark::State& state) {
    const QString path = seedStore();
    for (auto _ : state) {
        std::vector<double> ours, bare, ratio;
        for (int r = 0; r < kRounds; ++r) {
            const double a = pageThroughModel();
            const double b = pageBare(path);
            ours.push_back(a);
            bare.push_back(b);
            // Pairs the two times of one round, so the median of these need not equal ours_ms
            // divided by bare_ms.
            ratio.push_back(a / b);
        }
        state.counters["ours_ms"] = median(ours) / 1e6;
        state.counters["bare_ms"] = median(bare) / 1e6;
        state.counters["ratio"] = median(ratio);
    }
}
BENCHMARK(BM_HistoryToStart)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RowsFindTheirContact(benchmark::State& state) {
    ensureApp();
    constexpr int kContacts = 5000;
    constexpr int kRows = 1000;
    ImContactsModel model;
    QHash<quint64, int> bareIndex;
    std::vector<QString> bareNames;
    for (int i = 0; i < kContacts; ++i) {
        ImContactsModelData c;
        // Ids step by 3, from 3000000000 to 3000014997, so they are not list positions and don't
        // fit a signed 32-bit integer.
        c.setUserId(quint64(3000000000) + quint64(i) * 3);
        c.setRemarkName(QStringLiteral("friend %1").arg(i));
        model.appendContact(&c);
        bareIndex.insert(c.userId(), i);
        bareNames.push_back(c.remarkName());
    }
    std::vector<quint64> rows;
    // Since 4999 is one less than kContacts, the rows visit contacts 0, 4999, 4998 and so on down
    // to 4001: 1,000 different ones, all present.
    for (int i = 0; i < kRows; ++i) rows.push_back(quint64(3000000000) + quint64((i * 4999) % kContacts) * 3);
    for (auto _ : state) {
        std::vector<double> ours, bare, ratio;
        // One pass over the rows is short, so 21 rounds are taken to steady the median.
        for (int r = 0; r < kRounds * 3; ++r) {
            double t0 = benchcore::ThreadCpuNs();
            int found = 0;
            for (quint64 id : rows) {
                const ImContactsModelData* c = model.findModelDataById(id);
                found += c != nullptr && !c->remarkName().isEmpty();
            }
            const double a = benchcore::ThreadCpuNs() - t0;
            t0 = benchcore::ThreadCpuNs();
            for (quint64 id : rows) {
                const auto it = bareIndex.constFind(id);
                if (it == bareIndex.constEnd()) continue;
                // Copies the name out and tests it for emptiness, to match what the model side
                // does with its result.
                const QString name = bareNames[static_cast<size_t>(it.value())];
                found += !name.isEmpty();
            }
            const double b = benchcore::ThreadCpuNs() - t0;
            // Both loops add to found, and using it here keeps the compiler from dropping them as
            // dead code.
            benchmark::DoNotOptimize(found);
            ours.push_back(a);
            bare.push_back(b);
            ratio.push_back(a / b);
        }
        // Microseconds for a whole pass of 1,000 rows, not for one lookup.
        state.counters["ours_us"] = median(ours) / 1e3;
        state.counters["bare_us"] = median(bare) / 1e3;
        state.counters["ratio"] = median(ratio);
    }
}
BENCHMARK(BM_RowsFindTheirContact)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
