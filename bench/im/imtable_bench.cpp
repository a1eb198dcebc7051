// The contacts table: 10,000 friends in 100 pages written through the table
// against the same rows by bare Qt Sql in the same transactions (one per
// page), the same run; the whole download from the local IM server for
// reference; and a 5,000-entry presence push against bare updates.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "config/confconfig.h"
#include "im/imbizservice.h"
#include "im/immicroservice.h"
#include "im/imshellhooks.h"
#include "im/imtbldevice.h"
#include "impeer.h"
#include "shell/shellservices.h"
#include "velmora_test_paths.h"

namespace {

// 100 pages of 100 make the 10,000 friends; the item counts and the server's friend list are
// derived from these two constants.
constexpr int kPages = 100;
constexpr int kPageSize = 100;
constexpr quint64 kOwner = 1001;

// Creates the application only if the process has none yet, because Qt allows just one at a time.
// The arguments are static since the application refers to them for as long as it lives.
void ensureApp() {
    static int argc = 1;
    static char name[] = "bench_im";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);  // lives for the process
}

// Replaces the shell's answers with fixed ones: the given user is signed in, or nobody when it is
// 0. Message boxes are swallowed, so none can hold up a run.
void signedInAs(quint64 user) {
    ImShellHooks& h = ImShellHooks::instance();
    h.isLogin = [user] { return user != 0; };
    h.userId = [user] { return user; };
    h.showBox = [](const MessageBoxCustomInfo&, bool) {};
}

// Friends are numbered through all pages by n = p * 100 + i: entry 7 of page 3 is n = 307, with
// user id 500307 and timestamp 308. The ids are unique and without gaps, which presence() relies
// on to hit existing rows.
std::vector<Im::User::FriendGetListRsp> pages() {
    std::vector<Im::User::FriendGetListRsp> out(kPages);
    for (int p = 0; p < kPages; ++p) {
        for (int i = 0; i < kPageSize; ++i) {
            const int n = p * kPageSize + i;
            Im::User::FriendInfo* f = out[p].add_friend_info();
            f->set_user_id(500000 + n);
            f->set_email("friend" + std::to_string(n) + "@demo.velmora.test");
            f->set_first_name("First" + std::to_string(n));
            f->set_last_name("Last");
            f->set_timestamp(n + 1);
            f->set_fstate(1);
            f->set_ustate(0);
        }
    }
    return out;
}

// USERID as INTEGER PRIMARY KEY is SQLite's own row key, so the lookups by user id below need no
// further index.
const char kCreate[] =
    "CREATE TABLE IF NOT EXISTS CONTACTS (USERID INTEGER PRIMARY KEY NOT NULL,EMAIL TEXT NOT NULL ,FIRSTNAME "
    "TEXT,LASTNAME TEXT,REMAKNAME TEXT,TIMESTAMP INTEGER NOT NULL ,FSTATE INTEGER NOT NULL ,USTATE INTEGER NOT NULL "
    ",LASTMSG TEXT,NEWMSGCOUNT INTEGER NOT NULL ,NEWMSGTIME INTEGER NOT NULL ,IS_HIDE INTEGER NOT NULL ,CREATETIME "
    "INTEGER NOT NULL DEFAULT 0)";

// Returns an open connection to an empty contacts table in a new file. The connection name is
// reused on later calls, and the connection is closed first because a new database name only takes
// effect at the next open.
QSqlDatabase freshBare(const QString& path) {
    QFile::remove(path);
    QSqlDatabase db = QSqlDatabase::contains("bare") ? QSqlDatabase::database("bare", false)
                                                     : QSqlDatabase::addDatabase("QSQLITE", "bare");
    db.close();
    db.setDatabaseName(path);
    db.open();
    QSqlQuery(db).exec(kCreate);
    return db;
}

// The old file is removed before the open, so rows of an earlier iteration are not carried over.
void freshTable(const QString& path) {
    ImTblDevice* t = ImTblDevice::getInstance();
    QFile::remove(path);
    t->openDataBase(path, "bench_table");
    t->createContanctsTable();
}

void BM_TablePages(benchmark::State& state) {
    ensureApp();
    signedInAs(kOwner);
    QTemporaryDir dir;
    const auto all = pages();
    ImTblDevice* t = ImTblDevice::getInstance();
    for (auto _ : state) {
        // Making the file and the table and copying the pages stay outside the measured time; what
        // remains is one slot call per page.
        state.PauseTiming();
        freshTable(dir.filePath("table.db"));
        // The slot is given modifiable pages, so each iteration works on its own copy and the
        // originals stay the same.
        auto copy = all;
        state.ResumeTiming();
        for (auto& page : copy) t->slot_getFriendList(true, page);
    }
    // Counts 10,000 rows per iteration, so the reported rate is rows per second and compares
    // directly with the bare variant.
    state.SetItemsProcessed(state.iterations() * kPages * kPageSize);
}
BENCHMARK(BM_TablePages)->Unit(benchmark::kMillisecond);

// The baseline looks each id up and then inserts it, with one transaction per page. The table
// starts empty and the ids are unique, so the lookup finds nothing, but its cost is included.
void BM_BareSqlPages(benchmark::State& state) {
    ensureApp();
    QTemporaryDir dir;
    const auto all = pages();
    for (auto _ : state) {
        state.PauseTiming();
        QSqlDatabase db = freshBare(dir.filePath("bare.db"));
        state.ResumeTiming();
        // Both statements are prepared inside the timed part, but once per iteration and not once
        // per row.
        QSqlQuery exists(db);
        exists.prepare("SELECT USERID FROM CONTACTS WHERE USERID = ?");
        QSqlQuery insert(db);
        insert.prepare(
            "INSERT INTO CONTACTS(USERID,EMAIL,FIRSTNAME,LASTNAME,REMAKNAME,TIMESTAMP,FSTATE,USTATE,LASTMSG,"
            "NEWMSGCOUNT,NEWMSGTIME,IS_HIDE,CREATETIME) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)");
        for (const auto& page : all) {
            db.transaction();
            for (const Im::User::FriendInfo& f : page.friend_info()) {
                exists.addBindValue(static_cast<qint64>(f.user_id()));
                exists.exec();
                const bool found = exists.next();
                // Ends the select before it is run again for the next friend and before the page
                // is committed.
                exists.finish();
                if (found) continue;
                // Values are bound by position, so the thirteen calls must keep the column order
                // of the INSERT. After exec() the positions start again at the first.
                insert.addBindValue(static_cast<qint64>(f.user_id()));
                insert.addBindValue(QString::fromStdString(f.email()));
                insert.addBindValue(QString::fromStdString(f.first_name()));
                insert.addBindValue(QString::fromStdString(f.last_name()));
                insert.addBindValue(QString::fromStdString(f.remark_name()));
                insert.addBindValue(static_cast<qint64>(f.timestamp()));
                insert.addBindValue(f.fstate());
                insert.addBindValue(f.ustate());
                insert.addBindValue(QString(""));
                insert.addBindValue(0);
                insert.addBindValue(0);
                insert.addBindValue(0);
                insert.addBindValue(static_cast<qint64>(f.create_time()));
                insert.exec();
            }
            db.commit();
        }
    }
    state.SetItemsProcessed(state.iterations() * kPages * kPageSize);
}
BENCHMARK(BM_BareSqlPages)->Unit(benchmark::kMillisecond);

// The whole road: 100 pages asked one after the other from the local server.
void BM_DownloadFromServer(benchmark::State& state) {
    ensureApp();
    ImPeerConfig config;
    QString error;
    config.Load(QString::fromStdString(testpaths::DemoConfig()), &error);
    // The configured friends give way to 10,000 with the same ids and timestamps as in pages().
    config.friends.clear();
    for (int n = 0; n < kPages * kPageSize; ++n) {
        ImPeerFriend f;
        f.userId = kOwner;
        f.friendId = 500000 + n;
        f.timestamp = n + 1;
        config.friends << f;
    }
    ImPeer peer(config);
    // Port 0 lets the system choose a free one; the service address below is therefore built from
    // peer.port() after the start.
    peer.start(0);
    CConfConfig conf;
    conf.LoadConfig(nullptr);
    // The provider refers to the local conf, so it must be withdrawn by the reset() at the end,
    // before conf goes out of scope.
    ShellServices::setCoreConfigProvider([&conf] { return &conf; });
    LoginParam p;
    conf.ReadLoginParam(p);
    p.ImServiceAddr = QStringLiteral("127.0.0.1:%1").arg(peer.port()).toStdU16String();
    p.ImUseTls = 0;  // the local server's plain port
    p.UserPwd = "alice-demo";
    p.SavePwd = 1;
    conf.WriteLoginParam(p);
    signedInAs(kOwner);
    ImTblDevice* t = ImTblDevice::getInstance();
    for (auto _ : state) {
        state.PauseTiming();
        // Removes the owner's database file so that the friends saved in the round before are not
        // there when the next download begins.
        QDir(ImTblDevice::databaseFolder()).remove(ImTblDevice::fileNameOf(kOwner));
        int ends = 0;
        // The slot counts into a variable of this iteration, which is why it is disconnected again
        // before the iteration ends.
        auto c = QObject::connect(t, &ImTblDevice::updateContantEnd, [&] { ++ends; });
        state.ResumeTiming();
        ImBizService::getInstance()->init();
        // Events are processed until the table reports the end of the update; the 60 s limit keeps
        // the loop from running forever if that signal does not come.
        QDeadlineTimer deadline(60000);
        while (ends == 0 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        state.PauseTiming();
        QObject::disconnect(c);
        ImBizService::getInstance()->logout();
        // The timer has to be running again when the loop body ends, as the library stops it
        // itself after the last iteration.
        state.ResumeTiming();
    }
    ShellServices::reset();
    state.SetItemsProcessed(state.iterations() * kPages * kPageSize);
}
BENCHMARK(BM_DownloadFromServer)->Unit(benchmark::kMillisecond)->Iterations(3);

// States go 0, 1, 2 in turn, for the same ids that pages() starts with. Those friends begin with
// state 0, so a first push of 5000 brings a new state to 3333 of them, and a repeated push brings
// the same states again.
Im::User::UserStateInfos presence(int n) {
    Im::User::UserStateInfos s;
    for (int i = 0; i < n; ++i) {
        auto* e = s.add_state_info();
        e->set_userid(500000 + i);
        e->set_ustate(i % 3);
    }
    return s;
}

void BM_TablePresencePush(benchmark::State& state) {
    ensureApp();
    signedInAs(kOwner);
    QTemporaryDir dir;
    freshTable(dir.filePath("table.db"));
    ImTblDevice* t = ImTblDevice::getInstance();
    auto all = pages();
    // 50 pages of 100 friends are stored once before the loop, which gives exactly the 5000 rows
    // that the push addresses.
    for (int p = 0; p < 50; ++p) t->slot_getFriendList(true, all[p]);
    const auto push = presence(5000);
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = push;
        state.ResumeTiming();
        t->slot_userSyncState(true, copy);
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_TablePresencePush)->Unit(benchmark::kMillisecond);

// The baseline for the push: 5000 updates by primary key through one prepared statement, in a
// single transaction per iteration.
void BM_BareSqlPresence(benchmark::State& state) {
    ensureApp();
    QTemporaryDir dir;
    QSqlDatabase db = freshBare(dir.filePath("bare.db"));
    {
        QSqlQuery insert(db);
        // Names just the columns that are NOT NULL and have no default; the rest stay NULL, or 0
        // for CREATETIME.
        insert.prepare(
            "INSERT INTO CONTACTS(USERID,EMAIL,TIMESTAMP,FSTATE,USTATE,NEWMSGCOUNT,NEWMSGTIME,IS_HIDE) "
            "VALUES(?,'e',1,1,0,0,0,0)");
        db.transaction();
        for (int i = 0; i < 5000; ++i) {
            insert.addBindValue(500000 + i);
            insert.exec();
        }
        db.commit();
    }
    const auto push = presence(5000);
    for (auto _ : state) {
        QSqlQuery update(db);
        update.prepare("UPDATE CONTACTS SET USTATE = ? WHERE USERID = ?");
        // Without the explicit transaction SQLite would commit each of the 5000 updates on its
        // own, and those commits would dominate the time.
        db.transaction();
        for (const auto& e : push.state_info()) {
            update.addBindValue(e.ustate());
            update.addBindValue(static_cast<qint64>(e.userid()));
            update.exec();
        }
        db.commit();
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_BareSqlPresence)->Unit(benchmark::kMillisecond);

}  // namespace
