// Each store opened on a damaged or unusual file: a logged refusal or a
// recovery, never a crash; a damaged file is moved aside, never deleted.
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <functional>

#include "database/emotiontable.h"
#include "database/upgradetable.h"
#include "storefixture.h"

namespace {

// Part of the imdb file name, and repeated as the literal 4242 for DESTUSERID in the rows built
// below, so the two must change together.
constexpr quint64 kUser = 4242;

// The test's switch puts each state on disk before the store opens; a new value needs a branch
// there and a row in its case table.
enum class Damage {
    Missing,
    ZeroBytes,
    RandomBytes,
    Truncated,
    OverwrittenPage,
    Directory,
    ReadOnly,
    Locked,
    WrongColumns,
    BadNumbers
};

// One store as data and callbacks, so that a single test body serves the three of them. The
// callbacks fetch the instance when they run and hold no pointer, because reopening Hardware
// destroys the old object.
struct Store {
    const char* name;
    QString file;
    QStringList wrongColumns;  // a file whose table lacks columns
    QStringList badNumbers;    // rows with NULL or text in number columns
    // Has to come out larger than three 4096-byte pages, which the truncated case asserts, so that
    // cutting or overwriting it hits real content.
    QStringList filled;        // a valid file of several pages
    std::function<bool(StoreTest&)> open;
    std::function<bool()> usable;  // a write and a read back
    std::function<void()> readAll;
    std::function<void()> close;
};

// Puts the inserts in one transaction, since SQLite would otherwise commit each row by itself.
// QString::arg replaces each %1 in the text, so for the chat rows i = 3 gives 7, 3, 3, with
// message id and time alike.
QStringList manyRows(const QString& create, const QString& insert, int n) {
    QStringList s{create, "BEGIN"};
    for (int i = 1; i <= n; ++i) s << insert.arg(i);
    s << "COMMIT";
    return s;
}

// The inserts below name no columns, so their values follow this order. SQLite gives INT64 integer
// affinity, yet stores text that is no number as text, which is how 'text' gets into MSGID.
const char* const kChatCreate =
    "CREATE TABLE UserChatMsg (SRCUSERID INT64 NOT NULL,MSGID INT64 NOT NULL,MSGTIME INT64 NOT NULL,MSGTYPE INTEGER "
    "NOT NULL,MSGCONTENT TEXT,MSGSOURCE INTEGER NOT NULL,SRCUSER_DEVICETYPE INTEGER,MEETINGID INT64,GROUPID "
    "INT64,DESTUSERID INT64,LOCALMSGGUID TEXT DEFAULT(' '),PRIMARY KEY "
    "(SRCUSERID,MSGID,MSGTIME,MSGSOURCE,DESTUSERID,LOCALMSGGUID))";

// The order is fixed: BadNumbersAreSkippedNotMisread takes Hardware as [1] and imdb as [2].
std::vector<Store> stores() {
    const QString folder = LocalStore::folder(false);
    std::vector<Store> s;
    s.push_back(
        {"velmora.db",
         folder + "/velmora.db",
         {"CREATE TABLE emotion(id INTEGER, picture TEXT)"},
         {"CREATE TABLE emotion(id INTEGER PRIMARY KEY, groupname TEXT, sort INTEGER, qrc_path TEXT, tooltip TEXT)",
          "INSERT INTO emotion VALUES(NULL, 'g', 1, 'a', 'null id'), (5, 'g', 'two', 'b', 'text sort')",
          "CREATE TABLE r7device(Id INTEGER PRIMARY KEY, username TEXT, r7id INT)",
          "INSERT INTO r7device VALUES(1, 'u', 'not a number'), (2, 'u', NULL), (3, 'u', 7)",
          "PRAGMA user_version = 1000"},
         manyRows("CREATE TABLE upgrade(promptUpgrade BOOL NOT NULL, LastVersion TEXT, LastNoPromptVersion TEXT)",
                  "INSERT INTO upgrade VALUES(1, 'version %1 with some padding text to fill pages', '00')", 2000),
         [](StoreTest&) { return CVelmoraDb::getInstance()->open(); },
         [] {
             QString v;
             return UpgradeTable::getInstance()->setLastVersion("O'Brien") &&
                    UpgradeTable::getInstance()->lastVersion(v);
         },
         [] {
             QList<EmotionInfo> e;
             EmotionTable::getInstance()->loadGroup("g", e, true);
             TimeZoneData::reloadIfLoaded();
         },
         [] { CVelmoraDb::getInstance()->close(); }});
    s.push_back(
        {"Hardware.db",
         folder + "/Hardware.db",
         {"CREATE TABLE Hardware (HWTYPE INTEGER, NAME TEXT)"},
         {"CREATE TABLE Hardware (HWTYPE INTEGER NOT NULL,HWID INTEGER NOT NULL,HWNAME TEXT,ADDTIME INTEGER)",
          "INSERT INTO Hardware VALUES(1, 'x', 'text id', 1), (1, 2, NULL, 'text time'), (1, 3, 'ok', NULL)",
          "PRAGMA user_version = 1"},
         manyRows("CREATE TABLE Hardware (HWTYPE INTEGER NOT NULL,HWID INTEGER NOT NULL,HWNAME TEXT,ADDTIME INTEGER)",
                  "INSERT INTO Hardware VALUES(1, %1, 'device with a long name to fill pages', 0)", 2000),
         [](StoreTest&) {
             // createInstance hands back an existing object, so the old one goes first to make
             // this a real open of the file.
             HardwareDB::destroyInstance();
             return HardwareDB::createInstance()->isOpen();
         },
         [] {
             HardwareDB* db = HardwareDB::getInstance();
             HardwareDetail d;
             d.setHardwareType(HardwareDetail::Bramble);
             d.setHardwareId(99999);
             d.setHardwareName("O'Brien");
             db->insert(d);
             return db->contains(1, 99999);
         },
         [] { HardwareDB::getInstance()->load(); },
         [] { HardwareDB::destroyInstance(); }});
    s.push_back(
        {"imdb",
         folder + QStringLiteral("/imdb_%1.db").arg(kUser),
         {"CREATE TABLE UserChatMsg (SRCUSERID INT64, MSGID INT64)"},
         {kChatCreate,
          "INSERT INTO UserChatMsg VALUES(7, 'text', 1, 1, 'a', 0, 0, 0, 0, 4242, ''), (7, 2, 2, 1, 'b', 0, NULL, "
          "NULL, NULL, 4242, ''), (7, 3, 3, 'kind', 'c', 0, 'dev', 'm', 'g', 4242, NULL)",
          "PRAGMA user_version = 1"},
         manyRows(kChatCreate,
                  "INSERT INTO UserChatMsg VALUES(7, %1, %1, 1, 'message text to fill pages', 0, 0, 0, 0, 4242, '')",
                  2000),
         [](StoreTest&) {
             // open() does nothing on a store that is already open, so closing first makes it read
             // the file under test.
             ImDatabase::getInstance()->close();
             return ImDatabase::getInstance()->open();
         },
         [] {
             ImChatMsgDetail m;
             m.setSrcUserId(7);
             m.setMsgId(99999);
             m.setDestUserId(kUser);
             m.setMsgContent("O'Brien");
             // minMsgId gives 0 when it finds no message. On a fresh store the answer is 99999, on
             // the filled file 1, and both pass.
             return ImDatabase::getInstance()->saveChatMsg(m) && ImDatabase::getInstance()->minMsgId(7, 0) != 0;
         },
         [] {
             QVector<ImChatMsgDetail> out;
             ImDatabase::getInstance()->queryChatMsgs(7, 0, 0, 20, out);
             QVector<ImNewChatMsg> c;
             ImDatabase::getInstance()->queryNewChatMsgDetails(c, out);
         },
         [] { ImDatabase::getInstance()->close(); }});
    return s;
}

// A negative offset creates or empties the file; otherwise ReadWrite keeps the bytes around the
// written range. The return type is void because ASSERT_TRUE needs it.
void writeBytes(const QString& path, const QByteArray& bytes, qint64 at = -1) {
    QFile f(path);
    ASSERT_TRUE(f.open(at < 0 ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::ReadWrite));
    if (at >= 0) f.seek(at);
    f.write(bytes);
}

QByteArray noise(int n) {
    QRandomGenerator gen(1234);
    QByteArray b(n, '\0');
    for (char& c : b) c = static_cast<char>(gen.bounded(256));
    return b;
}

QByteArray readAllOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DamagedTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        login(kUser);
        // Login opens the user's imdb file, so it is closed before its folder is removed from
        // under it.
        ImDatabase::getInstance()->close();
        QDir(LocalStore::folder(false)).removeRecursively();
        ASSERT_FALSE(LocalStore::folder(true).isEmpty());
    }
};

struct Case {
    Damage damage;
    const char* name;
    bool movedAside;  // the file is moved aside and a new store started
    // Compared with the result of open and with a write and read afterwards. Locked is the one
    // case that expects false, and there a log line is required.
    bool usable;      // the store works after the open
};

}  // namespace

TEST_F(DamagedTest, EachStoreRefusesOrRecoversAndNeverDeletes) {
    // SQLite takes a zero-byte file for a new empty database, so nothing needs moving. Missing
    // columns make the table unusable and send the file aside, while bad values in a table of the
    // right shape leave it in place.
    const Case cases[] = {
        {Damage::Missing, "missing", false, true},
        {Damage::ZeroBytes, "zero bytes", false, true},
        {Damage::RandomBytes, "random bytes", true, true},
        {Damage::Truncated, "truncated", true, true},
        {Damage::OverwrittenPage, "overwritten page", true, true},
        {Damage::Directory, "directory in its place", true, true},
        {Damage::ReadOnly, "read-only", false, true},
        {Damage::Locked, "locked", false, false},
        {Damage::WrongColumns, "wrong columns", true, true},
        {Damage::BadNumbers, "NULL or text in number columns", false, true},
    };
    for (const Store& s : stores()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(s.name) + ": " + c.name);
            s.close();
            // Also clears files moved aside in the round before, which would otherwise count for
            // this one.
            QDir(LocalStore::folder(false)).removeRecursively();
            LocalStore::folder(true);
            m_log.lines.clear();
            // Declared outside the switch so that the lock lasts through the open and the checks.
            std::unique_ptr<QSqlDatabase> locker;
            switch (c.damage) {
                case Damage::Missing:
                    break;
                case Damage::ZeroBytes:
                    writeBytes(s.file, QByteArray());
                    break;
                case Damage::RandomBytes:
                    writeBytes(s.file, noise(64 * 1024));
                    break;
                case Damage::Truncated: {
                    makeDb(s.file, s.filled);
                    const qint64 size = QFileInfo(s.file).size();
                    ASSERT_GT(size, 3 * 4096);
                    // The first half stays, header included, so the start still looks like a
                    // database.
                    QFile(s.file).resize(size / 2);
                    break;
                }
                case Damage::OverwrittenPage:
                    makeDb(s.file, s.filled);
                    // Replaces bytes 4096 to 8191 and leaves the header at the start of the file
                    // intact, so the damage shows only further in.
                    writeBytes(s.file, noise(4096), 4096);
                    break;
                case Damage::Directory:
                    // The inner folder keeps the directory from being empty, so a plain rmdir
                    // can't clear the path.
                    ASSERT_TRUE(QDir().mkpath(s.file + "/inside"));
                    break;
                case Damage::ReadOnly:
                    makeDb(s.file, s.filled);
                    QFile::setPermissions(s.file, QFileDevice::ReadOwner);
                    break;
                case Damage::Locked: {
                    makeDb(s.file, s.filled);
                    // A connection under its own name is separate from the store's, so its
                    // exclusive lock shuts the store out.
                    locker.reset(new QSqlDatabase(QSqlDatabase::addDatabase("QSQLITE", "locker")));
                    locker->setDatabaseName(s.file);
                    ASSERT_TRUE(locker->open());
                    QSqlQuery q(*locker);
                    ASSERT_TRUE(q.exec("BEGIN EXCLUSIVE"));
                    break;
                }
                case Damage::WrongColumns:
                    makeDb(s.file, s.wrongColumns);
                    break;
                case Damage::BadNumbers:
                    makeDb(s.file, s.badNumbers);
                    break;
            }
            // Taken before the open, which may replace the file. A directory leaves it empty, and
            // the comparison below is then skipped.
            const QByteArray before = QFileInfo(s.file).isFile() ? readAllOf(s.file) : QByteArray();
            const bool opened = s.open(*this);
            s.readAll();
            const QStringList aside = filesLike(QFileInfo(s.file).fileName() + ".damaged-");
            EXPECT_EQ(c.movedAside, !aside.isEmpty());
            if (c.movedAside && !aside.isEmpty() && !before.isEmpty()) {
                EXPECT_EQ(before, readAllOf(LocalStore::folder(false) + "/" + aside.first()));  // kept whole
            }
            EXPECT_EQ(c.usable, opened);
            EXPECT_EQ(c.usable, s.usable());
            if (!c.usable) {
                EXPECT_FALSE(m_log.lines.empty());
                EXPECT_TRUE(QFileInfo(s.file).isFile());  // a locked file is left where it is
            }
            if (locker) {
                locker->rollback();
                locker->close();
                // Qt wants no QSqlDatabase object left when a connection is removed, so the
                // pointer is reset first.
                locker.reset();
                QSqlDatabase::removeDatabase("locker");
            }
            s.close();
        }
    }
}

TEST_F(DamagedTest, BadNumbersAreSkippedNotMisread) {
    const QString folder = LocalStore::folder(false);
    makeDb(folder + "/Hardware.db", stores()[1].badNumbers);
    HardwareDB* hw = HardwareDB::createInstance();
    hw->load();
    EXPECT_EQ((QList<int>{2, 3}), hw->devicesOfType(1).keys());  // a text id is skipped
    EXPECT_EQ(0, hw->devicesOfType(1).value(2).addTimestamp());  // a text time reads as none

    // SetUp closed the file that login had opened, so the open below is the first to see these
    // rows.
    makeDb(folder + QStringLiteral("/imdb_%1.db").arg(kUser), stores()[2].badNumbers);
    ASSERT_TRUE(ImDatabase::getInstance()->open());
    QVector<ImChatMsgDetail> out;
    ASSERT_TRUE(ImDatabase::getInstance()->queryChatMsgs(7, 0, 0, 20, out));
    ASSERT_EQ(2, out.size());  // the row with a text id is skipped
    EXPECT_EQ(3u, out[0].msgId());
    EXPECT_EQ(0, out[0].msgType());  // text in a number column reads as 0
    EXPECT_EQ(0u, out[1].meetingId());
}
