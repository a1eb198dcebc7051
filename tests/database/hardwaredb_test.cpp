/*
 * Checks the hardware store, which keeps its records both in a cache and in Hardware.db, and the
 * value type it stores. The store tests create the single instance and load it before use; the
 * cache then decides whether a change reaches the file. Rows are read back from the file apart
 * from the cache, so the two can be compared where they differ and where they must stay in step.
 */
#include <QSignalSpy>

#include "storefixture.h"

namespace {

HardwareDetail dev(int id, const QString& name, qlonglong added = 0, int type = HardwareDetail::Bramble) {
    HardwareDetail d;
    d.setHardwareType(static_cast<HardwareDetail::HardwareType>(type));
    d.setHardwareId(id);
    d.setHardwareName(name);
    d.setAddTimestamp(added);
    return d;
}

class HardwareDbTest : public StoreTest {
protected:
    QString file() const { return LocalStore::folder(false) + "/Hardware.db"; }
    int rows() const { return peek(file(), "SELECT count(*) FROM Hardware").toInt(); }
};

}  // namespace

// Assignment emits a signal only for a value that changes: desk to hall gives one name signal, the
// unchanged id 3 none, and self-assignment nothing more.
TEST(HardwareDetailValue, CopiesSilentlyAndAssignsThroughTheSetters) {
    HardwareDetail a = dev(3, "desk", 99);
    HardwareDetail b(a);
    EXPECT_EQ(3, b.hardwareId());
    EXPECT_EQ(nullptr, b.parent());
    HardwareDetail c = dev(3, "desk", 99);
    QSignalSpy name(&c, &HardwareDetail::hardwareNameChanged);
    QSignalSpy id(&c, &HardwareDetail::hardwareIdChanged);
    c = dev(3, "hall", 99);
    EXPECT_EQ(1, name.count());
    EXPECT_EQ(0, id.count());
    c = c;
    EXPECT_EQ(1, name.count());
}

TEST_F(HardwareDbTest, InstanceLifeAndOneRowPerTypeAndId) {
    EXPECT_EQ(nullptr, HardwareDB::getInstance());
    HardwareDB* db = HardwareDB::createInstance();
    ASSERT_TRUE(db->isOpen());
    EXPECT_EQ(db, HardwareDB::createInstance());
    db->load();
    db->insert(dev(1, "O'Brien's room", 100));
    db->insert(dev(1, "renamed", 200));  // cached: nothing runs
    // Duplicates are dropped against the cache and within the list: id 1 is cached and 2 comes
    // twice, so just 2 and 3 are added, making three rows.
    db->insertList({dev(2, "two"), dev(2, "two again"), dev(1, "one again"), dev(3, "'); DROP TABLE Hardware; --")});
    EXPECT_EQ(3, rows());
    HardwareDetail out;
    ASSERT_TRUE(db->find(1, 1, out));
    EXPECT_EQ(QStringLiteral("O'Brien's room"), out.hardwareName());
    EXPECT_EQ(100, out.addTimestamp());
    EXPECT_FALSE(db->find(1, 9, out));
    EXPECT_EQ(3, db->devicesOfType(1).size());

    db->update(dev(9, "absent"));  // not cached: nothing
    db->update(dev(1, "\"quoted\" \\ name"));
    ASSERT_TRUE(db->find(1, 1, out));
    EXPECT_EQ(0, out.addTimestamp());  // the cache takes the given record
    EXPECT_EQ(100, peek(file(), "SELECT ADDTIME FROM Hardware WHERE HWID=1").toLongLong());  // the file keeps it
    // The first of two entries for one id wins, and the uncached 8 adds no row.
    db->updateList({dev(2, "deux"), dev(2, "zwei"), dev(8, "absent")});
    EXPECT_EQ(QStringLiteral("deux"), peek(file(), "SELECT HWNAME FROM Hardware WHERE HWID=2").toString());

    EXPECT_TRUE(db->remove(1, 42));  // not cached
    EXPECT_TRUE(db->remove(1, 1));
    EXPECT_TRUE(db->removeList({dev(2, ""), dev(2, ""), dev(3, "")}));
    EXPECT_TRUE(db->devicesOfType(1).isEmpty());
    EXPECT_EQ(0, rows());
    HardwareDB::destroyInstance();
    EXPECT_EQ(nullptr, HardwareDB::getInstance());
    HardwareDB::destroyInstance();
}

TEST_F(HardwareDbTest, LoadKeepsTheLaterOfTwoRowsAndSkipsDamagedNumbers) {
    ASSERT_TRUE(QDir().mkpath(LocalStore::folder(false)));
    makeDb(file(), {"CREATE TABLE Hardware (HWTYPE INTEGER NOT NULL,HWID INTEGER NOT NULL,HWNAME TEXT,ADDTIME INTEGER)",
                    "INSERT INTO Hardware VALUES(1, 5, 'old', 1), (1, 5, 'new', 2), (1, 'six', 'text id', 3), "
                    "(7, 8, 'unknown type', 4), (1, 9, NULL, NULL)"});
    HardwareDB* db = HardwareDB::createInstance();
    db->load();
    const QMap<int, HardwareDetail> m = db->devicesOfType(1);
    // Of five rows, the two for id 5 share one entry, 'six' is skipped and type 7 is not under
    // type 1, which leaves 5 and 9.
    ASSERT_EQ(2, m.size());
    EXPECT_EQ(QStringLiteral("new"), m.value(5).hardwareName());
    EXPECT_EQ(QString(), m.value(9).hardwareName());
    EXPECT_EQ(5, rows());  // an old file keeps every row
    EXPECT_EQ(1, peek(file(), "PRAGMA user_version").toInt());
}

TEST_F(HardwareDbTest, AFailedBatchLeavesFileAndCacheAsTheyWere) {
    HardwareDB* db = HardwareDB::createInstance();
    db->load();
    db->insert(dev(1, "kept"));
    // A trigger makes the second row of the batch fail.
    {
        // Uses the store's own connection, found by file name; the block ends the handle and the
        // query before the store goes on.
        QSqlDatabase c = QSqlDatabase::database("Hardware.db");
        QSqlQuery q(c);
        ASSERT_TRUE(
            q.exec("CREATE TRIGGER no_four BEFORE INSERT ON Hardware WHEN NEW.HWID = 4 BEGIN SELECT "
                   "RAISE(ABORT, 'refused'); END"));
    }
    // Device 3 is accepted before 4 is refused, so its row must be rolled back and the cache must
    // not hold it.
    db->insertList({dev(3, "three"), dev(4, "four")});
    EXPECT_FALSE(db->contains(1, 3));
    EXPECT_EQ(1, rows());
    EXPECT_TRUE(m_log.saw("INSERT INTO Hardwares failed."));
}
