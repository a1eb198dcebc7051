// The participants model: rows, index, roles, count and the ordering rule,
// with Qt's model tester watching every change.
#include "panels/qml/participantsmodel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QSignalSpy>
#include <memory>

#include "panels/qml/participantsmgr.h"
#include "panels/qml/qmlpanelsenv.h"
#include "panelsroom.h"

namespace {

// The defaults, right 2 and state 0, give rows that tie on both, so a test states just what it
// wants to differ.
ParticipantsModelData Row(qulonglong id, const QString& name, uchar right = 2, uchar state = 0) {
    ParticipantsModelData d;
    d.setUserId(id);
    d.setDisplayName(name);
    d.setUserRight(right);
    d.setDataState(state);
    return d;
}

// Reads through index and data as a view would, so the result reflects the model's row order and
// its display name role.
QStringList Names(const ParticipantsModel& m) {
    QStringList out;
    for (int i = 0; i < m.rowCount(); ++i) out << m.data(m.index(i), ParticipantsModel::DisplayNameRole).toString();
    return out;
}

class ParticipantsModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The model takes no container itself; the panels' environment supplies it. The local user
        // added to this room is what the sorting test depends on.
        QmlPanelsEnv::setContainer(&room);
        // Attached while the model is still empty, so it follows the changes from the first row
        // on. In this mode it logs a broken model rule as a warning and lets the test go on.
        tester =
            std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    // The tester goes before the model it watches, and the environment drops its pointer before
    // room is destroyed with the fixture.
    void TearDown() override {
        tester.reset();
        QmlPanelsEnv::setContainer(nullptr);
    }

    PanelsContainer room;
    ParticipantsModel model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(ParticipantsModelTest, NewModelIsEmptyAndAnswersNothing) {
    EXPECT_EQ(0, model.rowCount());
    EXPECT_EQ(0, model.count());
    // An empty model has no valid index for row 0, and asking for data with it yields an invalid
    // variant.
    EXPECT_FALSE(model.data(model.index(0), ParticipantsModel::UserIdRole).isValid());
    EXPECT_FALSE(model.removeParticipantAt(0));
    EXPECT_FALSE(model.removeParticipant(5));
    EXPECT_FALSE(model.updateParticipant(Row(5, "x")));
    EXPECT_FALSE(model.setParticipantData(5, ParticipantsModel::DisplayNameRole, "y"));
}

TEST_F(ParticipantsModelTest, RolesAreTheElevenNamedOnesOnly) {
    const QHash<int, QByteArray> roles = model.roleNames();
    // The numbers run from Qt::UserRole + 1, which is 257, to Qt::UserRole + 11. QML delegates use
    // the names, so a changed name or number breaks their bindings.
    const QList<QPair<int, QByteArray>> expected = {
        {257, "userId"},     {258, "displayName"},    {259, "headColor"},     {260, "terminalType"},
        {261, "userRight"},  {262, "dataState"},      {263, "wbMarkRight"},   {264, "audioState"},
        {265, "videoState"}, {266, "hasAudioDevice"}, {267, "hasVideoDevice"}};
    ASSERT_EQ(expected.size(), roles.size());
    for (const auto& e : expected) EXPECT_EQ(e.second, roles.value(e.first)) << e.first;

    // The id needs more than 32 bits: cut to 32 it would read back as 1. Likewise an audio state
    // of 255 would come back as -1 if it passed through a signed byte.
    ParticipantsModelData d = Row(0x1'0000'0001ULL, "Amy", 3, 2);
    d.setHeadColor("#123456");
    d.setTerminalType(7);
    d.setWbMarkRight(1);
    d.setAudioState(255);
    d.setVideoState(4);
    d.setHasAudioDevice(true);
    model.addParticipant(d);
    const QModelIndex at = model.index(0);
    EXPECT_EQ(QVariant::fromValue<qulonglong>(0x1'0000'0001ULL), model.data(at, 257));
    EXPECT_EQ(QVariant("Amy"), model.data(at, 258));
    EXPECT_EQ(QVariant("#123456"), model.data(at, 259));
    EXPECT_EQ(QVariant(7), model.data(at, 260));
    EXPECT_EQ(QVariant(3), model.data(at, 261));
    EXPECT_EQ(QVariant(2), model.data(at, 262));
    EXPECT_EQ(QVariant(1), model.data(at, 263));
    EXPECT_EQ(QVariant(255), model.data(at, 264));
    EXPECT_EQ(QVariant(4), model.data(at, 265));
    EXPECT_EQ(QVariant(true), model.data(at, 266));
    // The video device was not set, so this differs from the audio device's true and shows that
    // the two roles are not mixed up.
    EXPECT_EQ(QVariant(false), model.data(at, 267));
    EXPECT_FALSE(model.data(at, Qt::DisplayRole).isValid());
    // One past the last role, 267.
    EXPECT_FALSE(model.data(at, 268).isValid());
}

TEST_F(ParticipantsModelTest, AddRemoveAndResetKeepCountAndIndex) {
    QSignalSpy counts(&model, &ParticipantsModel::countChanged);
    model.addParticipant(Row(1, "a"));
    model.addParticipant(Row(2, "b"));
    model.addParticipant(Row(3, "c"));
    EXPECT_EQ(3, model.count());
    EXPECT_TRUE(model.removeParticipant(2));
    EXPECT_EQ(QStringList({"a", "c"}), Names(model));
    // The rebuilt index reaches the row that moved up.
    EXPECT_TRUE(model.setParticipantData(3, ParticipantsModel::DisplayNameRole, "C"));
    EXPECT_EQ(QStringList({"a", "C"}), Names(model));
    // Two rows are left, so row 2 is just past the end. The call is refused and sends no count
    // signal.
    EXPECT_FALSE(model.removeParticipantAt(2));
    model.clearParticipants();
    EXPECT_EQ(0, model.rowCount());
    EXPECT_FALSE(model.removeParticipant(1));
    // Three adds, one removal and one clear make five signals; the two refused removals add none.
    ASSERT_EQ(5, counts.count());
    EXPECT_EQ(0, counts.last().at(0).toInt());
}

TEST_F(ParticipantsModelTest, ADuplicateIdAddsARowAndTheIndexFollowsTheNewer) {
    model.addParticipant(Row(9, "old"));
    model.addParticipant(Row(9, "new"));
    EXPECT_EQ(2, model.count());
    // The index holds one row for an id, and the second add pointed id 9 at row 1. Removing that
    // row rebuilds the index, so the older row 0 can be reached again.
    EXPECT_TRUE(model.setParticipantData(9, ParticipantsModel::HeadColorRole, "red"));
    EXPECT_EQ(QVariant("red"), model.data(model.index(1), ParticipantsModel::HeadColorRole));
    EXPECT_TRUE(model.removeParticipantAt(1));
    EXPECT_TRUE(model.setParticipantData(9, ParticipantsModel::HeadColorRole, "blue"));
    EXPECT_EQ(QVariant("blue"), model.data(model.index(0), ParticipantsModel::HeadColorRole));
}

TEST_F(ParticipantsModelTest, UpdatesLeaveTheIndexUnderTheOldId) {
    model.addParticipant(Row(1, "a"));
    model.addParticipant(Row(2, "b"));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The row now carries id 10, but the index still maps 1 to row 0 because an update does not
    // touch it. Looking for 10 therefore fails below, while 1 still finds the row.
    EXPECT_TRUE(model.updateParticipantAt(0, Row(10, "ten")));
    ASSERT_EQ(1, changed.count());
    // Replacing a whole row reports all eleven roles, whichever values differ.
    EXPECT_EQ(11, changed.at(0).at(2).value<QVector<int>>().size());
    EXPECT_FALSE(model.updateParticipant(Row(10, "x")));
    EXPECT_TRUE(model.updateParticipant(Row(1, "again")));  // still reaches row 0
    EXPECT_EQ(QStringList({"again", "b"}), Names(model));
    // Changing the id through its role leaves the index alone as well: the row says 20 and is
    // still found under 1.
    EXPECT_TRUE(model.setParticipantData(1, ParticipantsModel::UserIdRole, 20));
    EXPECT_FALSE(model.setParticipantData(20, ParticipantsModel::DisplayNameRole, "y"));
    // The removal rebuilds the index from the ids the rows hold now, so 20 becomes known and 1 is
    // forgotten.
    EXPECT_TRUE(model.removeParticipant(2));  // rebuilds the index
    EXPECT_TRUE(model.setParticipantData(20, ParticipantsModel::DisplayNameRole, "twenty"));
    EXPECT_FALSE(model.setParticipantData(1, ParticipantsModel::DisplayNameRole, "y"));
}

TEST_F(ParticipantsModelTest, SetParticipantDataConvertsAndAlwaysReportsTheRole) {
    model.addParticipant(Row(1, "a"));
    struct Case {
        int role;
        QVariant value;
        QVariant expected;  // invalid: the role sets nothing
    };
    // Values go through QVariant's conversions: the text "3" becomes 3, "loud" is no number and
    // gives 0, and 258 is cut to one byte, 258 - 256 = 2. The last two roles set nothing, yet the
    // call returns true and reports the role.
    const std::vector<Case> cases = {
        {ParticipantsModel::UserRightRole, QVariant(QStringLiteral("3")), QVariant(3)},
        {ParticipantsModel::AudioStateRole, QVariant(QStringLiteral("loud")), QVariant(0)},
        {ParticipantsModel::VideoStateRole, QVariant(258), QVariant(2)},
        {ParticipantsModel::HasVideoDeviceRole, QVariant(1), QVariant(true)},
        {ParticipantsModel::HeadColorRole, QVariant(12), QVariant(QStringLiteral("12"))},
        {Qt::DisplayRole, QVariant(5), QVariant()},
        {300, QVariant(5), QVariant()},
    };
    for (const Case& c : cases) {
        // A new spy for each case, so the count of one belongs to this call alone.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        EXPECT_TRUE(model.setParticipantData(1, c.role, c.value)) << c.role;
        ASSERT_EQ(1, changed.count()) << c.role;
        EXPECT_EQ(QVector<int>({c.role}), changed.at(0).at(2).value<QVector<int>>());
        if (c.expected.isValid()) {
            EXPECT_EQ(c.expected, model.data(model.index(0), c.role)) << c.role;
        }
    }
}

TEST_F(ParticipantsModelTest, ValuesNotifyOnlyWhenTheyChange) {
    ParticipantsModelData d;
    QSignalSpy names(&d, &ParticipantsModelData::displayNameChanged);
    QSignalSpy rights(&d, &ParticipantsModelData::userRightChanged);
    d.setDisplayName("a");
    d.setDisplayName("a");
    d.setUserRight(2);  // the initial value
    EXPECT_EQ(1, names.count());
    EXPECT_EQ(0, rights.count());

    // Copying takes the values but not the parent, so a copy belongs to whoever made it.
    ParticipantsModelData copy(d);  // no parent, no signal
    EXPECT_EQ(nullptr, copy.parent());
    EXPECT_EQ(QStringLiteral("a"), copy.displayName());
    ParticipantsModelData other = Row(4, "a", 3);
    QSignalSpy ids(&copy, &ParticipantsModelData::userIdChanged);
    QSignalSpy copyNames(&copy, &ParticipantsModelData::displayNameChanged);
    QSignalSpy copyRights(&copy, &ParticipantsModelData::userRightChanged);
    // Assignment compares field by field: the id changes and the right goes from 2 to 3, so both
    // notify. The name is "a" on both sides and stays quiet.
    copy = other;
    EXPECT_EQ(1, ids.count());
    EXPECT_EQ(0, copyNames.count());
    EXPECT_EQ(1, copyRights.count());
}

TEST_F(ParticipantsModelTest, SortOrdersByLocalRightStateAndName) {
    // The local user's id matches the row with id 100, which is how the sort recognises that row.
    room.AddUser(100, u"Zed", true);
    struct Entry {
        qulonglong id;
        QString name;
        uchar right;
        uchar state;
    };
    // Added in an order that the rule must undo.
    const std::vector<Entry> rows = {
        {1, "", 2, 0},      {2, QString::fromUtf8("张三"), 2, 0},
        {3, "bob", 2, 0},   {4, "Bob", 2, 0},
        {5, "Amy", 2, 1},   {6, "Yan", 3, 0},
        {100, "Zed", 2, 0},
    };
    for (const Entry& e : rows) model.addParticipant(Row(e.id, e.name, e.right, e.state));
    // The spies start after the adds, so they see nothing but the sort.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    QSignalSpy counts(&model, &ParticipantsModel::countChanged);
    model.sortParticipants();
    // Zed leads as the local user, then Yan with right 3, then Amy with state 1. The rest tie on
    // right and state and go by name: Bob before bob, the Chinese name after the Latin ones and
    // the empty name last.
    EXPECT_EQ(QStringList({"Zed", "Yan", "Amy", "Bob", "bob", QString::fromUtf8("张三"), ""}), Names(model));
    // The sort rewrites the rows in place and reports one change over rows 0 to 6. There is no
    // reset or layout change, so views keep their rows and get new content for them.
    ASSERT_EQ(1, changed.count());
    EXPECT_EQ(0, changed.at(0).at(0).toModelIndex().row());
    EXPECT_EQ(6, changed.at(0).at(1).toModelIndex().row());
    EXPECT_EQ(0, reset.count());
    EXPECT_EQ(0, layout.count());
    EXPECT_EQ(0, counts.count());
    // The index follows the new order.
    EXPECT_TRUE(model.setParticipantData(4, ParticipantsModel::HeadColorRole, "x"));
    // Id 4 is Bob, now in row 3, although it was added as the fourth row among others in a
    // different order.
    EXPECT_EQ(QVariant("x"), model.data(model.index(3), ParticipantsModel::HeadColorRole));
}

TEST_F(ParticipantsModelTest, NamesWithReadingsComeInPinyinOrder) {
    // 王 (wang) after 李 (li) after 安 (an); Latin names before all three.
    const QStringList added = {QString::fromUtf8("王五"), QString::fromUtf8("李四"), "zz", QString::fromUtf8("安")};
    // The rows share the default right and state, and this room has no local user, so the name
    // alone decides.
    for (int i = 0; i < added.size(); ++i) model.addParticipant(Row(static_cast<qulonglong>(i + 1), added.at(i)));
    model.sortParticipants();
    EXPECT_EQ(QStringList({"zz", QString::fromUtf8("安"), QString::fromUtf8("李四"), QString::fromUtf8("王五")}),
              Names(model));
}

TEST_F(ParticipantsModelTest, SortOfOneRowEmitsNothing) {
    model.addParticipant(Row(1, "a"));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // With a single row there is nothing to reorder, so not even a data change is reported.
    model.sortParticipants();
    EXPECT_EQ(0, changed.count());
}

TEST(ParticipantsMgrTest, OwnsOneEmptyModel) {
    ParticipantsMgr* mgr = ParticipantsMgr::createInstance();
    ParticipantsModel* model = mgr->participantsModel();
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(mgr, model->parent());
    EXPECT_EQ(0, model->rowCount());
    // A QPointer turns null when its object is destroyed, so the model's end can be checked
    // without touching the dead object. As a child of the manager, the model goes with it.
    QPointer<ParticipantsModel> watch(model);
    ParticipantsMgr::destroyInstance();
    EXPECT_TRUE(watch.isNull());
}

}  // namespace
