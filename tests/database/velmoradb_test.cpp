/*
 * These tests follow velmora.db from the shipped file to the user's own copy and the table classes
 * that work on it. The ShippedFile cases read the built file directly, while the VelmoraDbTest
 * cases drive CVelmoraDb::open(), which copies the shipped file, refreshes an older copy or starts
 * an empty store. The table classes are shared instances working on that one open store, so what
 * they cache can outlast a case and they need open() before they can read or write. Results are
 * often checked a second time through peek(), whose separate connection sees only what has really
 * reached the file.
 */
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlRecord>
#include <QTemporaryDir>

#include "database/emotiontable.h"
#include "database/meetingeetable.h"
#include "database/r7devicetable.h"
#include "database/timezonetables.h"
#include "database/upgradetable.h"
#include "storefixture.h"
#include "velmora_test_paths.h"

namespace {

// Hashes the whole content, so a change of a single byte shows. A file that can't be opened gives
// an empty array.
QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Every row of every table, in a stable order, as text.
QStringList dump(const QString& path) {
    QStringList out;
    {
        // The inner block ends the connection object and its queries before removeDatabase()
        // below; Qt warns about a connection still in use otherwise.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dump"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery t(db);
            // Sorting by name makes the result independent of the order in which the tables were
            // created.
            t.exec(QStringLiteral("SELECT name, sql FROM sqlite_master ORDER BY name"));
            QStringList tables;
            while (t.next()) {
                out << t.value(1).toString();
                // An index has no rows to select, so only its CREATE text is kept. The rows of
                // sqlite_sequence are SQLite's own AUTOINCREMENT counters, not content.
                if (!t.value(1).toString().startsWith(QLatin1String("CREATE INDEX")) &&
                    t.value(0).toString() != QLatin1String("sqlite_sequence"))
                    tables << t.value(0).toString();
            }
            for (const QString& name : tables) {
                QSqlQuery q(db);
                // A table name can't be a bound value, so it is put into the text; it comes from
                // the file's own schema.
                q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(name));
                while (q.next()) {
                    QStringList row;
                    // NULL and empty text both become an empty string, so the dump doesn't tell
                    // them apart.
                    for (int i = 0; i < q.record().count(); ++i) row << q.value(i).toString();
                    out << name + QLatin1Char('|') + row.join(QLatin1Char('|'));
                }
            }
            QSqlQuery v(db);
            // The version is kept in the file's header and not in a table, so it needs a query of
            // its own.
            if (v.exec(QStringLiteral("PRAGMA user_version")) && v.next()) out << v.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("dump"));
    return out;
}

}  // namespace

TEST(ShippedFile, HoldsTheExactTablesTheUpgradeRowEmoticonsAndZones) {
    const QString db = shippedDb();
    ASSERT_TRUE(QFileInfo(db).isFile()) << db.toStdString();
    // SQLite keeps the text of a CREATE TABLE statement, so even a changed default or conflict
    // clause makes this comparison fail.
    EXPECT_EQ(QStringLiteral("CREATE TABLE r7device(Id INTEGER PRIMARY KEY ASC ON CONFLICT FAIL NOT NULL UNIQUE, "
                             "username TEXT NOT NULL ON CONFLICT FAIL DEFAULT '', r7id INT NOT NULL ON CONFLICT "
                             "FAIL)"),
              peek(db, "SELECT sql FROM sqlite_master WHERE name='r7device'").toString());
    EXPECT_EQ(QStringLiteral("CREATE TABLE upgrade(promptUpgrade BOOL NOT NULL, LastVersion TEXT DEFAULT 00, "
                             "LastNoPromptVersion TEXT DEFAULT 00)"),
              peek(db, "SELECT sql FROM sqlite_master WHERE name='upgrade'").toString());
    EXPECT_EQ(1, peek(db, "SELECT count(*) FROM upgrade").toInt());
    // The ids 201 to 235 are 35 values, and each is tied to its place in the group: id 202 must
    // have sort 2.
    EXPECT_EQ(35, peek(db,
                       "SELECT count(*) FROM emotion WHERE groupname='default' AND id BETWEEN 201 AND 235 "
                       "AND id = 200 + sort")
                      .toInt());
    EXPECT_EQ(QStringLiteral(":/emotion/image/expression/ok.gif"),
              peek(db, "SELECT qrc_path FROM emotion WHERE id=202").toString());
    EXPECT_EQ(QStringLiteral("鼓掌"), peek(db, "SELECT tooltip FROM emotion WHERE id=235").toString());
    EXPECT_EQ(QStringLiteral("Europe/London"),
              peek(db, "SELECT iana_id FROM t_time_zone WHERE time_zone_code='085'").toString());
    EXPECT_EQ(QStringLiteral("GMT Standard Time"),
              peek(db, "SELECT time_zone_name FROM t_win_time_zone WHERE time_zone_code='085'").toString());
    // Counts the Windows zones that have no partner in t_time_zone or a different IANA id there.
    // The IS NULL test is needed because comparing NULL with <> is never true, so a missing
    // partner would go uncounted.
    EXPECT_EQ(0, peek(db,
                      "SELECT count(*) FROM t_win_time_zone w LEFT JOIN t_time_zone t USING(time_zone_code) "
                      "WHERE t.iana_id IS NULL OR t.iana_id <> w.iana_id")
                     .toInt());
    // A file without a set version reads as 0, the same as an old copy, so the shipped one must be
    // at least 1 to count as newer.
    EXPECT_GE(peek(db, "PRAGMA user_version").toInt(), 1);
}

TEST(ShippedFile, OurToolMakesTheSameFileAsTheSqliteShell) {
    QTemporaryDir dir;
    const QString out = dir.filePath("tool.db");
    // execute() waits for the tool to end and returns its exit code; a tool that can't start or
    // crashes gives a negative value, so 0 means it ran through.
    ASSERT_EQ(0, QProcess::execute(QString::fromStdString(testpaths::SqldbTool()),
                                   {QString::fromStdString(testpaths::ShippedSql()), out}));
    const QStringList made = dump(out);
    // Two failed dumps would be equal as well, so the size is checked before the comparison.
    ASSERT_GT(made.size(), 100);
    // The contents are compared and not the bytes, because two programs may lay out the pages of
    // equal databases differently.
    EXPECT_EQ(dump(shippedDb()), made);
}

// Leaves the store closed after set-up, so that a case can first choose the shipped path or put an
// old copy in place.
class VelmoraDbTest : public StoreTest {};

TEST_F(VelmoraDbTest, FirstOpenCopiesTheShippedFileOwnerOnlyAndLeavesItUntouched) {
    const QByteArray before = digest(shippedDb());
    CVelmoraDb* db = CVelmoraDb::getInstance();
    ASSERT_TRUE(db->open());
    const QString copy = db->path();
    EXPECT_EQ(LocalStore::folder(false) + "/velmora.db", copy);
    EXPECT_TRUE(copy.contains("/Velmora/database/"));
    // The mask picks the bits to compare, because permissions() can also report what the current
    // user may do, which would break an exact match.
    EXPECT_EQ(QFileDevice::ReadOwner | QFileDevice::WriteOwner,
              QFileInfo(copy).permissions() &
                  (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                   QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther));
    const QFileDevice::Permissions folder = QFileInfo(LocalStore::folder(false)).permissions();
    EXPECT_FALSE(folder & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther));
    // A write through a table class must land in the copy: the shipped file's digest stays the
    // same and the copy shows 9.9.
    ASSERT_TRUE(UpgradeTable::getInstance()->setLastVersion("9.9"));
    EXPECT_EQ(before, digest(shippedDb()));
    EXPECT_EQ(QStringLiteral("9.9"), peek(copy, "SELECT LastVersion FROM upgrade").toString());
}

TEST_F(VelmoraDbTest, OpeningTwiceKeepsOneConnectionAndCloseRemovesIt) {
    CVelmoraDb* db = CVelmoraDb::getInstance();
    ASSERT_TRUE(db->open());
    // Written between the two opens, so a second open() that replaced the copy or its rows could
    // be noticed below.
    ASSERT_TRUE(UpgradeTable::getInstance()->setPromptUpgrade(false));
    ASSERT_TRUE(db->open());
    EXPECT_EQ(1, QSqlDatabase::connectionNames().count("velmora.db"));
    EXPECT_EQ(1, peek(db->path(), "SELECT count(*) FROM sqlite_master WHERE name IN ('r7device')").toInt());
    // Starts with the opposite of the expected value, so a read that returns true without filling
    // it would fail.
    bool prompt = true;
    ASSERT_TRUE(UpgradeTable::getInstance()->promptUpgrade(prompt));
    EXPECT_FALSE(prompt);
    db->close();
    EXPECT_FALSE(QSqlDatabase::contains("velmora.db"));
    EXPECT_FALSE(UpgradeTable::getInstance()->promptUpgrade(prompt));  // logged refusal, no crash
}

TEST_F(VelmoraDbTest, UpgradeStateAndDeviceRowsRoundTripEveryText) {
    ASSERT_TRUE(CVelmoraDb::getInstance()->open());
    UpgradeTable* up = UpgradeTable::getInstance();
    R7DeviceTable* r7 = R7DeviceTable::getInstance();
    // A text of 1 << 20, that is 1048576, characters shows that long values aren't cut.
    const QString big(1 << 20, QChar('x'));
    for (const QString& text :
         {QString("O'Brien"), QString("\""), QString("\\"), QString("'); DROP TABLE x; --"), QString(), big}) {
        // The marker differs from every text tried, so a read that leaves out untouched is caught,
        // for the empty text too.
        QString out = "unset";
        ASSERT_TRUE(up->setLastVersion(text));
        ASSERT_TRUE(up->lastVersion(out));
        EXPECT_EQ(text, out);
        ASSERT_TRUE(up->setLastNoPromptVersion(text));
        ASSERT_TRUE(up->lastNoPromptVersion(out));
        EXPECT_EQ(text, out);
        // The empty case matters here: username is NOT NULL, and a comparison with NULL finds no
        // row, so a null QString has to be stored and searched as empty text.
        ASSERT_TRUE(r7->addDevice(text, 7));
        QVector<R7DeviceRow> rows;
        ASSERT_TRUE(r7->devices(text, rows));
        ASSERT_EQ(1, rows.size()) << text.left(20).toStdString();
        EXPECT_EQ(7, rows[0].r7id);
        ASSERT_TRUE(r7->removeDevice(7));
    }
    ASSERT_TRUE(r7->addDevice("a", 1));
    ASSERT_TRUE(r7->addDevice("a", 2));
    ASSERT_TRUE(r7->addDevice("b", 2));
    QVector<R7DeviceRow> rows;
    ASSERT_TRUE(r7->devices("a", rows));
    ASSERT_EQ(2, rows.size());
    EXPECT_EQ(2, rows[0].r7id);  // newest first
    // Removal goes by device id alone: 2 was added for both "a" and "b", so b's list is empty
    // afterwards.
    ASSERT_TRUE(r7->removeDevice(2));
    ASSERT_TRUE(r7->devices("b", rows));
    EXPECT_TRUE(rows.isEmpty());
}

TEST_F(VelmoraDbTest, WithoutAShippedFileAnEmptyStoreStartsAndZonesFallBack) {
    QTemporaryDir dir;
    // The path lies in a fresh temporary folder, so no such file exists. open() must still
    // succeed.
    CVelmoraDb::setShippedPath(dir.filePath("none.db"));
    ASSERT_TRUE(CVelmoraDb::getInstance()->open());
    TimeZoneData::getInstance();
    TimeZoneData::reloadIfLoaded();
    EXPECT_TRUE(TimeZoneData::getInstance()->allTimeZones().isEmpty());
    // Without zone rows the code still falls back to 085, but there is no IANA id to go with it,
    // so both id lookups are empty.
    EXPECT_EQ(QStringLiteral("085"), currentTimeZoneCode());
    EXPECT_EQ(QString(), currentIanaTimeZoneId());
    EXPECT_EQ(QString(), ianaIdForTimeZone("085"));
    // The user's tables exist, empty; the upgrade state has no row to change.
    bool prompt = false;
    // Setter and getter both return true although there is no row, and the flag just set isn't
    // kept. The result says that the statement ran, not that a state was stored.
    EXPECT_TRUE(UpgradeTable::getInstance()->setPromptUpgrade(true));
    EXPECT_TRUE(UpgradeTable::getInstance()->promptUpgrade(prompt));
    EXPECT_FALSE(prompt);
    QList<EmotionInfo> emos;
    // The last argument asks for a new query; the shared instance could otherwise answer from a
    // group loaded in an earlier case.
    EXPECT_TRUE(EmotionTable::getInstance()->loadGroup("default", emos, true));
    EXPECT_TRUE(emos.isEmpty());
    EXPECT_TRUE(m_log.saw("no shipped file"));
}

TEST_F(VelmoraDbTest, ANewerShippedFileRefreshesFilledTablesAndKeepsUserRows) {
    // An old copy (version 0) with the user's rows and a stale emoticon.
    ASSERT_TRUE(QDir().mkpath(LocalStore::folder(false)));
    const QString copy = LocalStore::folder(false) + "/velmora.db";
    // No user_version is set, which leaves it at 0, and the zone tables are absent, so the refresh
    // has to bring them in as well.
    makeDb(copy,
           {"CREATE TABLE r7device(Id INTEGER PRIMARY KEY ASC ON CONFLICT FAIL NOT NULL UNIQUE, username TEXT NOT "
            "NULL ON CONFLICT FAIL DEFAULT '', r7id INT NOT NULL ON CONFLICT FAIL)",
            "CREATE TABLE upgrade(promptUpgrade BOOL NOT NULL, LastVersion TEXT DEFAULT 00, LastNoPromptVersion "
            "TEXT DEFAULT 00)",
            "CREATE TABLE emotion(id INTEGER PRIMARY KEY, groupname TEXT, sort INTEGER, qrc_path TEXT, tooltip TEXT)",
            "CREATE TABLE meetingee(id INTEGER PRIMARY KEY AUTOINCREMENT, username TEXT, meetingee TEXT)",
            "INSERT INTO r7device(username, r7id) VALUES('a', 11), ('b', 12)",
            "INSERT INTO upgrade VALUES(0, '3.1', '3.2')",
            "INSERT INTO emotion VALUES(999, 'default', 1, 'old.gif', 'old')",
            "INSERT INTO meetingee(username, meetingee) VALUES('a', 'x@y.z')"});
    ASSERT_TRUE(CVelmoraDb::getInstance()->open());
    EXPECT_EQ(2, peek(copy, "SELECT count(*) FROM r7device").toInt());
    EXPECT_EQ(QStringLiteral("3.1"), peek(copy, "SELECT LastVersion FROM upgrade").toString());
    // Still one row: the shipped file's own upgrade row is neither added to the user's nor put in
    // its place.
    EXPECT_EQ(1, peek(copy, "SELECT count(*) FROM upgrade").toInt());
    EXPECT_EQ(1, peek(copy, "SELECT count(*) FROM meetingee").toInt());
    // Exactly 35 shows that the table is replaced and not merged; with the stale emoticon 999 kept
    // it would be 36.
    EXPECT_EQ(35, peek(copy, "SELECT count(*) FROM emotion").toInt());
    EXPECT_EQ(peek(shippedDb(), "SELECT count(*) FROM t_time_zone"), peek(copy, "SELECT count(*) FROM t_time_zone"));
    EXPECT_EQ(peek(shippedDb(), "PRAGMA user_version"), peek(copy, "PRAGMA user_version"));
    EXPECT_TRUE(m_log.saw("refreshed from version 0"));
}

TEST_F(VelmoraDbTest, AFailedRefreshRollsBackAndIsLogged) {
    // A "newer" shipped file that lacks the Windows zone table.
    QTemporaryDir dir;
    const QString shipped = dir.filePath("velmora.db");
    // Version 9 has to be above that of the copy made below, or no refresh would be tried. The
    // emotion table is complete, so the failure comes from the missing table alone.
    makeDb(shipped, {"CREATE TABLE emotion(id INTEGER PRIMARY KEY, groupname TEXT, sort INTEGER, qrc_path TEXT, "
                     "tooltip TEXT)",
                     "CREATE TABLE t_time_zone(time_zone_code TEXT, time_zone_name TEXT, time_zone_desc TEXT, "
                     "time_zone_gmt TEXT, iana_id TEXT, lan_id TEXT)",
                     "CREATE TABLE upgrade(promptUpgrade BOOL NOT NULL, LastVersion TEXT, LastNoPromptVersion TEXT)",
                     "INSERT INTO emotion VALUES(1, 'default', 1, 'n.gif', 'n')", "PRAGMA user_version = 9"});
    ASSERT_TRUE(QDir().mkpath(LocalStore::folder(false)));
    const QString copy = LocalStore::folder(false) + "/velmora.db";
    // The copy is put in place by hand before open(), so that opening finds a full store to
    // refresh and doesn't make a first copy of the broken file.
    QFile::copy(shippedDb(), copy);
    CVelmoraDb::setShippedPath(shipped);
    // A failed refresh doesn't fail the open; the store goes on with its old rows.
    ASSERT_TRUE(CVelmoraDb::getInstance()->open());
    EXPECT_TRUE(m_log.saw("rolled back"));
    // A refresh kept halfway would leave the single emoticon of the new file here.
    EXPECT_EQ(35, peek(copy, "SELECT count(*) FROM emotion").toInt());  // not half-refreshed
    // The version rolls back together with the rows, so the copy isn't marked as holding content
    // it never got.
    EXPECT_EQ(peek(shippedDb(), "PRAGMA user_version"), peek(copy, "PRAGMA user_version"));
}

TEST_F(VelmoraDbTest, EmoticonsAreCachedPerGroupAndFoundById) {
    ASSERT_TRUE(CVelmoraDb::getInstance()->open());
    EmotionTable* t = EmotionTable::getInstance();
    QList<EmotionInfo> list;
    ASSERT_TRUE(t->loadGroup("default", list, true));
    ASSERT_EQ(35, list.size());
    EXPECT_EQ(201, list.first().id);
    EXPECT_EQ(QStringLiteral("NO"), list.first().tooltip);
    EXPECT_EQ(235, list.last().id);
    // The count is compared with later values and not with a fixed number, because the shared
    // instance may already have run queries in earlier cases.
    const int queries = t->queryCount();
    ASSERT_TRUE(t->loadGroup("default", list, false));
    // With false as the last argument a loaded group comes from memory, so the count stands still;
    // true adds exactly one query.
    EXPECT_EQ(queries, t->queryCount());
    ASSERT_TRUE(t->loadGroup("default", list, true));
    EXPECT_EQ(queries + 1, t->queryCount());
    EmotionInfo e;
    // The marker shows that a failed search leaves the caller's object alone: 300 lies outside the
    // ids 201 to 235.
    e.id = -5;
    EXPECT_FALSE(t->findEmotion("default", 300, e, false));
    EXPECT_EQ(-5, e.id);
    ASSERT_TRUE(t->findEmotion("default", 212, e, false));
    EXPECT_EQ(QStringLiteral(":/emotion/image/expression/qiang.gif"), e.qrc_path);
    // An unknown group is a success with no rows, and the 35 entries still in the list from before
    // are cleared. The SQL in the name is taken as plain text.
    ASSERT_TRUE(t->loadGroup("O'Brien'); DROP TABLE emotion; --", list, true));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(35, peek(CVelmoraDb::getInstance()->path(), "SELECT count(*) FROM emotion").toInt());
}

TEST_F(VelmoraDbTest, InviteesAreWrittenWhenAddedAndDeduplicated) {
    ASSERT_TRUE(CVelmoraDb::getInstance()->open());
    MeetingeeTable* t = MeetingeeTable::getInstance();
    const QString user = QStringLiteral("o'brien@example.com");
    auto entry = [&](const QString& m) {
        MeetingeeInfo e;
        e.username = user;
        e.meetingee = m;
        return e;
    };
    // Of the three entries two share an address, so two are added. The returned list holds only
    // the new ones, and is empty when all are known.
    const QList<MeetingeeInfo> added =
        t->addInvitees(user, {entry("a@x.y"), entry("a@x.y"), entry("'); DROP TABLE meetingee; --")});
    EXPECT_EQ(2, added.size());
    EXPECT_TRUE(t->addInvitees(user, {entry("a@x.y")}).isEmpty());
    EXPECT_TRUE(t->addInvitees(user, {}).isEmpty());
    // Stored at once: a run that never reaches save() keeps them.
    const QString copy = CVelmoraDb::getInstance()->path();
    EXPECT_EQ(2, peek(copy, "SELECT count(*) FROM meetingee WHERE username='o''brien@example.com'").toInt());
    EXPECT_EQ(0, t->unsavedCount());
    // With nothing waiting, save() succeeds and writes no row a second time, as the count below
    // shows.
    EXPECT_TRUE(t->save());
    EXPECT_EQ(2, peek(copy, "SELECT count(*) FROM meetingee").toInt());
    QList<MeetingeeInfo> list;
    ASSERT_TRUE(t->load(user, list, true));
    ASSERT_EQ(2, list.size());
    // The apostrophe sorts before the letter a, so this entry comes first although it was added
    // last.
    EXPECT_EQ(QStringLiteral("'); DROP TABLE meetingee; --"), list[0].meetingee);  // ordered by address
}

TEST_F(VelmoraDbTest, InviteesThatCouldNotBeWrittenAreKeptForSave) {
    // This case doesn't open the store at first, and set-up has closed it, so the write below has
    // nowhere to go.
    MeetingeeTable* t = MeetingeeTable::getInstance();
    MeetingeeInfo e;
    e.username = "later@x.y";
    e.meetingee = "b@x.y";
    // The store is closed: the write fails, the entry waits in memory.
    EXPECT_EQ(1, t->addInvitees(e.username, {e}).size());
    EXPECT_EQ(1, t->unsavedCount());
    ASSERT_TRUE(CVelmoraDb::getInstance()->open());
    // Once the store is open, save() writes what was kept back and empties the waiting list.
    EXPECT_TRUE(t->save());
    EXPECT_EQ(0, t->unsavedCount());
    EXPECT_EQ(
        1,
        peek(CVelmoraDb::getInstance()->path(), "SELECT count(*) FROM meetingee WHERE username='later@x.y'").toInt());
}
