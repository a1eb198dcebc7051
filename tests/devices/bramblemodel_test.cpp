// The device list model under QAbstractItemModelTester: its order, its index
// from id to row and the signals each operation sends.
#include "devices/bramblemodel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <functional>

namespace {

// Builds one entry from plain values. The state is a number cast to the enum, so a case can use
// whatever value it needs.
BrambleModelData row(int id, const char* name, int state, qlonglong added) {
    BrambleModelData d;
    d.setBrambleId(id);
    d.setBrambleName(QString::fromUtf8(name));
    d.setBrambleStatus(static_cast<BrambleModelData::BrambleStatus>(state));
    d.setAddTimestamp(added);
    return d;
}

// "id:name:state" top first.
QStringList rows(const BrambleModel& m) {
    QStringList out;
    for (int i = 0; i < m.rowCount(); ++i) {
        // The roles are written as numbers here and throughout the tests, so a shift in the
        // model's enum is caught and not followed.
        const QModelIndex at = m.index(i);
        out << QStringLiteral("%1:%2:%3")
                   .arg(at.data(257).toInt())
                   .arg(at.data(258).toString())
                   .arg(at.data(259).toInt());
    }
    return out;
}

TEST(BrambleModel, RolesAndOutOfRangeReads) {
    BrambleModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The numbers start one above Qt::UserRole, which is 256. QML reads the rows by these names,
    // so they are as fixed as the numbers.
    EXPECT_EQ(m.roleNames(),
              (QHash<int, QByteArray>{{257, "brambleId"}, {258, "brambleName"}, {259, "brambleStatus"}}));
    m.appendRows({row(123456789, "Room A", 3, 1)});
    const QModelIndex at = m.index(0);
    EXPECT_EQ(at.data(257), QVariant(123456789));
    EXPECT_EQ(at.data(258), QVariant(QStringLiteral("Room A")));
    EXPECT_EQ(at.data(259), QVariant(3));
    // One past the last role, and a standard role the model does not serve: both give an invalid
    // value.
    EXPECT_FALSE(at.data(260).isValid());
    EXPECT_FALSE(at.data(Qt::DisplayRole).isValid());
    // Row 1 does not exist in a model of one row, so the index is invalid and so is the value read
    // through it.
    EXPECT_FALSE(m.index(1).data(257).isValid());
}

// Each case starts from the rows given, runs one operation and checks the
// rows, the result and the signals (what changed, for which roles).
struct Case {
    const char* name;
    // Appended before the spies are attached, so these rows do not count as inserted.
    QVector<BrambleModelData> start;
    // Returns the result of the operation under test, or true where it has none.
    std::function<bool(BrambleModel&)> op;
    QStringList rows;
    bool result;
    int dataChanged;        // dataChanged signals
    QVector<int> roles;     // roles of the last one
    int inserted, removed;  // rowsInserted / rowsRemoved signals
};

TEST(BrambleModel, OperationsTable) {
    const Case cases[] = {
        {"sort: newest first, same millisecond by ascending id",
         {row(30, "c", 0, 5), row(20, "b", 0, 9), row(10, "a", 0, 5)},
         [](BrambleModel& m) {
             // Time 9 puts 20 on top. Rows 30 and 10 share time 5, so the lower id goes first. The
             // whole sort is announced as one dataChanged for all roles, with no rows inserted or
             // removed.
             m.sortRows();
             return true;
         },
         {"20:b:0", "10:a:0", "30:c:0"},
         true,
         1,
         {257, 258, 259},
         0,
         0},
        {"appendRow stays at the end until sorted",
         {row(10, "a", 0, 1)},
         [](BrambleModel& m) {
             // Its time of 99 would put it on top, but appending does not sort.
             m.appendRow(row(20, "b", 0, 99));
             return true;
         },
         {"10:a:0", "20:b:0"},
         true,
         0,
         {},
         1,
         0},
        {"updateRows takes names and states, never the add time or the order",
         {row(10, "a", 0, 9), row(20, "b", 0, 5)},
         [](BrambleModel& m) {
             // The new times, 100 and 0, would turn the order round if they were taken over. The
             // two signals are one for the whole update and one for the sort, which signals even
             // though no row moves.
             m.updateRows({row(20, "B", 3, 100), row(10, "A", 1, 0)});
             m.sortRows();
             return true;
         },
         {"10:A:1", "20:B:3"},
         true,
         2,
         {257, 258, 259},
         0,
         0},
        {"updateRows of unknown ids signals {258, 259} and changes nothing",
         {row(10, "a", 0, 1)},
         [](BrambleModel& m) {
             // The one signal is sent although no row matches, so a listener cannot take it as
             // proof of a change.
             m.updateRows({row(99, "x", 2, 1)});
             return true;
         },
         {"10:a:0"},
         true,
         1,
         {258, 259},
         0,
         0},
        {"updateRows of nothing signals nothing",
         {row(10, "a", 0, 1)},
         [](BrambleModel& m) {
             m.updateRows({});
             return true;
         },
         {"10:a:0"},
         true,
         0,
         {},
         0,
         0},
        {"setDataById of a listed id changes one role of its row",
         {row(10, "a", 0, 2), row(20, "b", 0, 1)},
         [](BrambleModel& m) { return m.setDataById(20, 259, 4); },
         {"10:a:0", "20:b:4"},
         true,
         1,
         {259},
         0,
         0},
        {"setDataById of an unknown id is false and silent",
         {row(10, "a", 0, 1)},
         [](BrambleModel& m) { return m.setDataById(11, 258, QStringLiteral("x")); },
         {"10:a:0"},
         false,
         0,
         {},
         0,
         0},
        {"removeById of an unknown id is true and silent",
         {row(10, "a", 0, 1)},
         [](BrambleModel& m) { return m.removeById(11); },
         {"10:a:0"},
         true,
         0,
         {},
         0,
         0},
        {"removeById keeps the index right for the rows after it",
         {row(10, "a", 0, 3), row(20, "b", 0, 2), row(30, "c", 0, 1)},
         [](BrambleModel& m) { return m.removeById(20) && m.setDataById(30, 258, QStringLiteral("C")); },
         {"10:a:0", "30:C:0"},
         true,
         1,
         {258},
         0,
         1},
        {"removeRowAt outside the rows is false",
         {row(10, "a", 0, 1)},
         [](BrambleModel& m) { return m.removeRowAt(1) || m.removeRowAt(-1); },
         {"10:a:0"},
         false,
         0,
         {},
         0,
         0},
        {"clear and sort of an empty model, sort of one row: silent",
         {},
         [](BrambleModel& m) {
             // Of these five calls only appendRow() with a real row may signal, which accounts for
             // the single insertion.
             m.clearRows();
             m.sortRows();
             m.appendRows({});
             m.appendRow(row(10, "a", 0, 1));
             m.sortRows();
             return true;
         },
         {"10:a:0"},
         true,
         0,
         {},
         1,
         0},
        {"clearRows removes all in one removal",
         {row(10, "a", 0, 1), row(20, "b", 0, 1)},
         [](BrambleModel& m) {
             m.clearRows();
             // The false result shows that the index from id to row was emptied along with the
             // rows.
             return m.setDataById(10, 258, QStringLiteral("x"));
         },
         {},
         false,
         0,
         {},
         0,
         1},
    };
    // A new model for each case keeps rows and signals of one case out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrambleModel m;
        // Attached while the model is empty, so the appending of the start rows is checked as
        // well.
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
        m.appendRows(c.start);
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
        EXPECT_EQ(c.op(m), c.result);
        EXPECT_EQ(rows(m), c.rows);
        EXPECT_EQ(changed.count(), c.dataChanged);
        // Without a signal there is no last entry to read. The roles are the third argument of
        // dataChanged.
        if (!changed.isEmpty()) {
            EXPECT_EQ(changed.last()[2].value<QVector<int>>(), c.roles);
        }
        EXPECT_EQ(inserted.count(), c.inserted);
        EXPECT_EQ(removed.count(), c.removed);
    }
}

TEST(BrambleModelData, SettersSignalOnlyChangesAndAssignmentGoesThroughThem) {
    BrambleModelData a = row(10, "a", 1, 5);
    QSignalSpy name(&a, &BrambleModelData::brambleNameChanged);
    QSignalSpy id(&a, &BrambleModelData::brambleIdChanged);
    // The name is already "a", so nothing may be signalled.
    a.setBrambleName(QStringLiteral("a"));
    EXPECT_EQ(name.count(), 0);
    // Only the name differs from what the object holds, so assignment signals the name once and
    // leaves the id silent.
    a = row(10, "b", 1, 5);
    EXPECT_EQ(name.count(), 1);
    EXPECT_EQ(id.count(), 0);
    const BrambleModelData copy(a);
    EXPECT_EQ(copy.brambleName(), QStringLiteral("b"));
    EXPECT_EQ(copy.parent(), nullptr);
}

}  // namespace
