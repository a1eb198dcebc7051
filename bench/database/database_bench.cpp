// The local stores on the UI thread: every figure is a wall time of work done
// there. Each benchmark measures its case and its baseline and prints both
// with the ratio; the history benchmark prints its slowest single query,
// which must stay under one 16 ms frame.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTimeZone>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "database/cvelmoradb.h"
#include "database/imdatabase.h"
#include "database/localstore.h"
#include "database/timezonedata.h"
#include "database/timezonetables.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "support/privateenv.h"

namespace {

constexpr quint64 kMe = 1000;

void ensureApp() {
    static QCoreApplication* app = [] {
        UsePrivateHomeOutsideCTest("bench_database");
        static int argc = 1;
        static char name[] = "bench_database";
        static char* argv[] = {name, nullptr};
        return new QCoreApplication(argc, argv);
    }();
    (void)app;
}

// A fresh store for user id.
ImDatabase* freshStore(quint64 user) {
    ensureApp();
    LoginUserMgr* mgr = LoginUserMgr::createInstance();
    if (mgr->isLogin()) mgr->logout();
    ImDatabase* db = ImDatabase::createInstance();
    QFile::remove(LocalStore::folder(false) + QStringLiteral("/imdb_%1.db").arg(user));
    LoginUser u;
    u.setUserId(user);
    mgr->setLoginUser(u);
    return db;
}

ImChatMsgDetail message(quint64 peer, quint64 id, bool mine) {
    ImChatMsgDetail m;
    m.setSrcUserId(mine ? kMe : peer);
    m.setDestUserId(mine ? peer : kMe);
    m.setMsgId(id);
    m.setMsgTime(1600000000 + id);
    m.setMsgType(1);
    m.setMsgContent(QStringLiteral("message number %1 with some ordinary text").arg(id));
    return m;
}

double msSince(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

void report(benchmark::State& state, const char* what, double caseMs, const char* baseName, double baseMs) {
    const double ratio = baseMs > 0 ? caseMs / baseMs : 0;
    state.counters[what] = caseMs;
    state.counters[baseName] = baseMs;
    state.counters["ratio"] = ratio;
    std::printf("%s: %.3f ms, %s: %.3f ms, ratio %.2f\n", what, caseMs, baseName, baseMs, ratio);
}

// 10,000 messages in one batch against 10,000 single saves (goal: >= 10x).
void BM_SaveBatchVersusSingles(benchmark::State& state) {
    QVector<ImChatMsgDetail> msgs;
    for (quint64 i = 1; i <= 10000; ++i) msgs << message(1 + i % 50, i, i % 3 == 0);
    for (auto _ : state) {
        ImDatabase* db = freshStore(kMe);
        QElapsedTimer t;
        t.start();
        db->saveChatMsgs(msgs);
        const double batch = msSince(t);
        db = freshStore(kMe);
        t.restart();
        for (const ImChatMsgDetail& m : msgs) db->saveChatMsg(m);
        const double singles = msSince(t);
        report(state, "singles_ms", singles, "batch_ms", batch);
        state.counters["speedup"] = batch > 0 ? singles / batch : 0;
    }
}
BENCHMARK(BM_SaveBatchVersusSingles)->Iterations(1)->Unit(benchmark::kMillisecond);

// Fills one conversation of n messages (a third of them ours).
void fillConversation(ImDatabase* db, quint64 peer, int n) {
    QVector<ImChatMsgDetail> msgs;
    msgs.reserve(n);
    for (int i = 1; i <= n; ++i) msgs << message(peer, static_cast<quint64>(i), i % 3 == 0);
    db->saveChatMsgs(msgs);
}

// Mean and worst of pages at several depths (newest, middle, oldest).
void pageTimes(ImDatabase* db, quint64 peer, int n, double& mean, double& worst) {
    const quint64 bounds[] = {0, static_cast<quint64>(n / 2), 40, static_cast<quint64>(n - 100)};
    worst = 0;
    double sum = 0;
    int runs = 0;
    for (int r = 0; r < 20; ++r) {
        for (quint64 b : bounds) {
            QVector<ImChatMsgDetail> page;
            QElapsedTimer t;
            t.start();
            db->queryChatMsgs(peer, 0, b, 20, page);
            const double ms = msSince(t);
            sum += ms;
            worst = std::max(worst, ms);
            ++runs;
        }
    }
    mean = sum / runs;
}

// A 20-message page in a 100k-message conversation against one in a
// 1k-message conversation (goal: <= 2x).
void BM_HistoryPageDeepConversation(benchmark::State& state) {
    for (auto _ : state) {
        ImDatabase* db = freshStore(kMe);
        fillConversation(db, 7, 100000);
        fillConversation(db, 8, 1000);
        double bigMean = 0, bigWorst = 0, smallMean = 0, smallWorst = 0;
        pageTimes(db, 7, 100000, bigMean, bigWorst);
        pageTimes(db, 8, 1000, smallMean, smallWorst);
        report(state, "page_100k_ms", bigMean, "page_1k_ms", smallMean);
        state.counters["slowest_ms"] = std::max(bigWorst, smallWorst);
        std::printf("slowest single page query: %.3f ms\n", std::max(bigWorst, smallWorst));
    }
}
BENCHMARK(BM_HistoryPageDeepConversation)->Iterations(1)->Unit(benchmark::kMillisecond);

// Chat history of 10,000 messages: every store operation the chat window
// runs, the slowest single query printed (goal: under 16 ms).
void BM_ChatHistorySlowestQuery(benchmark::State& state) {
    for (auto _ : state) {
        ImDatabase* db = freshStore(kMe);
        fillConversation(db, 7, 10000);
        double worst = 0;
        const char* worstName = "";
        auto timed = [&](const char* name, const std::function<void()>& f) {
            QElapsedTimer t;
            t.start();
            f();
            const double ms = msSince(t);
            if (ms > worst) {
                worst = ms;
                worstName = name;
            }
        };
        for (quint64 below = 0; below < 10000; below += 500) {
            QVector<ImChatMsgDetail> page;
            timed("queryChatMsgs", [&] { db->queryChatMsgs(7, 0, below == 0 ? 0 : 10000 - below, 20, page); });
        }
        timed("minMsgId", [&] { db->minMsgId(7, 0); });
        timed("finalMsgId", [&] { db->finalMsgId(7, 0); });
        ImChatMsgDetail own = message(7, 0, true);
        own.setLocalMsgUuid(QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
        timed("saveChatMsg", [&] { db->saveChatMsg(own); });
        ImChatMsgDetail found;
        timed("queryChatMsgByGuid", [&] { db->queryChatMsgByGuid(0, own.localMsgUuid(), found); });
        own.setMsgId(20001);
        timed("updateChatMsgId", [&] { db->updateChatMsgId(own); });
        QVector<ImChatMsgDetail> twenty;
        for (quint64 i = 0; i < 20; ++i) twenty << message(7, 30000 + i, false);
        timed("saveChatMsgs(20)", [&] { db->saveChatMsgs(twenty); });
        state.counters["slowest_ms"] = worst;
        std::printf("slowest single query of a 10,000-message history: %s, %.3f ms (frame 16 ms)\n", worstName, worst);
    }
}
BENCHMARK(BM_ChatHistorySlowestQuery)->Iterations(1)->Unit(benchmark::kMillisecond);

// The chat list of 1,000 conversations against a plain read of their
// summaries (goal: <= 5x).
void BM_ChatListVersusPlainRead(benchmark::State& state) {
    for (auto _ : state) {
        ImDatabase* db = freshStore(kMe);
        QVector<ImChatMsgDetail> msgs;
        QVector<ImNewChatMsg> chats;
        for (quint64 c = 1; c <= 1000; ++c) {
            for (quint64 k = 0; k < 10; ++k) msgs << message(c, c * 100 + k, k % 2 == 0);
            ImNewChatMsg n;
            n.setDestId(c);
            n.setDisplayName(QString::number(c));
            n.setLastMsgId(c * 100 + 9);
            chats << n;
        }
        db->saveChatMsgs(msgs);
        db->saveNewChatMsgs(chats);
        double list = 0, plain = 0;
        const int runs = 10;
        for (int r = 0; r < runs; ++r) {
            QVector<ImNewChatMsg> outChats;
            QVector<ImChatMsgDetail> outLast;
            QElapsedTimer t;
            t.start();
            db->queryNewChatMsgDetails(outChats, outLast);
            list += msSince(t);
            t.restart();
            QSqlQuery q(QSqlDatabase::database(QStringLiteral("imdb_%1.db").arg(kMe)));
            q.setForwardOnly(true);
            q.exec(QStringLiteral(
                "SELECT DESTID,DISPLAYNAME,MSGSOURCE,NEWMSGCOUNT,LASTMSGID,LOCALMSGGUID FROM NewChatMsg"));
            QVector<ImNewChatMsg> rows;
            while (q.next()) {
                ImNewChatMsg n;
                n.setDestId(q.value(0).toULongLong());
                n.setDisplayName(q.value(1).toString());
                n.setMsgSource(q.value(2).toInt());
                n.setNewMsgCount(q.value(3).toUInt());
                n.setLastMsgId(q.value(4).toULongLong());
                n.setLocalMsgUuid(q.value(5).toString());
                rows << n;
            }
            plain += msSince(t);
        }
        report(state, "chatlist_ms", list / runs, "plain_read_ms", plain / runs);
    }
}
BENCHMARK(BM_ChatListVersusPlainRead)->Iterations(1)->Unit(benchmark::kMillisecond);

// The start-up open of the shipped database with the time-zone load against
// building the set of available zone ids alone (goal: <= 1.5x).
void BM_StartupOpenVersusZoneIds(benchmark::State& state) {
    ensureApp();
    // Qt reads its zone list once per process: the baseline is that first,
    // cold call, as at start-up (nothing before this benchmark asks for it).
    QElapsedTimer cold;
    cold.start();
    const QList<QByteArray> ids = QTimeZone::availableTimeZoneIds();
    benchmark::DoNotOptimize(ids.size());
    const double zones = msSince(cold);
    // The first open copies the file; start-up then finds the copy.
    CVelmoraDb::getInstance()->open();
    CVelmoraDb::getInstance()->close();
    for (auto _ : state) {
        const int runs = 10;
        double startup = 0;
        for (int r = 0; r < runs; ++r) {
            CVelmoraDb::getInstance()->close();
            QElapsedTimer t;
            t.start();
            CVelmoraDb::getInstance()->open();
            TimeZoneData::getInstance();
            TimeZoneData::reloadIfLoaded();
            fillAvailableTimeZoneIds();
            startup += msSince(t);
        }
        report(state, "open_and_zones_ms", startup / runs, "available_ids_cold_ms", zones);
    }
}
BENCHMARK(BM_StartupOpenVersusZoneIds)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
