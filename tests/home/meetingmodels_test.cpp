// The flat meeting model and the day-grouped model: roles and their values,
// lookups among duplicates, bad rows, clearing; groups by local day with the
// running meetings first, in order of arrival, duplicates kept, totals.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QMetaProperty>
#include <QSignalSpy>

#include "home/meetinglistmodel.h"
#include "home/vlmeetinglistgroupmodel.h"
#include "homefixtures.h"
#include "im/meetinginfo.h"
#include "im/meetingrepeatinfo.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"

namespace {

using hometest::localSeconds;
using hometest::room;

// Reaches indexes outside the rows, as a view holding a stale one would.
struct ProbeModel : MeetingListModel {
    using MeetingListModel::createIndex;
};

// Goes through loadFromDetail, the same path a server record takes, so status, group and repeat
// rule are filled as they would be in the lists.
MeetingInfo infoOf(const HttpApiRoomInfo& record) {
    MeetingInfo info;
    info.loadFromDetail(record);
    return info;
}

TEST(MeetingListModelTest, RolesGiveTheMeetingWithTimesInUnixSeconds) {
    MeetingListModel model;
    // Checks the model's signals and indexes as rows change and aborts on a broken rule. It is
    // attached while the model is empty, so that it sees the insertion too.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    HttpApiRoomInfo record = room(17, 1, 1700000000, "Weekly", "Plans", "Bob Demo");
    record.owner = 1002;
    record.attendUrl = QStringLiteral("https://rest.velmora.test/j/880017");
    record.timeZoneCode = QStringLiteral("085");
    record.realStartTime = 1700000100;
    record.realEndTime = 1700003700;
    record.isRepeat = true;
    record.repeatRule.freq = 1;
    record.repeatRule.interval = 2;
    const MeetingInfo info = infoOf(record);
    model.append(&info);

    const QModelIndex index = model.index(0);
    // Role 271 is left out of the table because its value is an object, which has no useful text
    // form. It is checked on its own below.
    const struct {
        int role;
        const char* name;
        QVariant value;
    } cases[] = {
        {257, "roomId", 17u},
        {258, "userId", 1002ull},
        {259, "meetingStatus", 1},
        {260, "roomNum", QStringLiteral("880017")},
        {261, "theme", QStringLiteral("Weekly")},
        {262, "desc", QStringLiteral("Plans")},
        {263, "host", QStringLiteral("Bob Demo")},
        {264, "url", QStringLiteral("https://rest.velmora.test/j/880017")},
        {265, "timeZone", QStringLiteral("085")},
        {266, "hopeStartTime", 1700000000ull},
        {267, "hopeEndTime", 1700003600ull},
        {268, "startTime", 1700000100ull},
        {269, "endTime", 1700003700ull},
        {270, "isRepeat", true},
        {272, "grouByStatus", MeetingInfo::GBS_Ongoing},
        {273, "isHostMeeting", false},
    };
    const QHash<int, QByteArray> names = model.roleNames();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(names.value(c.role), QByteArray(c.name));
        const QVariant value = model.data(index, c.role);
        // Compared as text, so an enum, an int and an unsigned number with the same value count as
        // equal. No expected text is empty, so a role without a value still fails.
        EXPECT_EQ(value.toString(), c.value.toString());
    }
    EXPECT_EQ(names.value(271), QByteArray("repeatInfo"));
    auto* rule = qobject_cast<MeetingRepeatInfo*>(model.data(index, 271).value<QObject*>());
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->property("freq").toInt(), 1);
    EXPECT_EQ(rule->property("interval").toInt(), 2);
    // Roles 257 to 273 make 17, so the model offers no names beyond those checked here, not even
    // Qt's default ones.
    EXPECT_EQ(names.size(), 17);
}

TEST(MeetingListModelTest, DuplicatesBadRowsAndClear) {
    ProbeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Two meetings share room id 9 with another between them, so the first and the last match sit
    // in different rows, 0 and 2.
    const MeetingInfo first = infoOf(room(9, 0, 1000, "First"));
    const MeetingInfo other = infoOf(room(3, 0, 2000, "Other"));
    const MeetingInfo second = infoOf(room(9, 0, 3000, "Second"));
    model.append(&first);
    model.append(&other);
    model.append(&second);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.count(), 3);

    MeetingInfo found;
    // With duplicates the two searches differ: lookup gives the one added last, findByRoomId the
    // first, and rowOfRoomId agrees with the latter. Swapping one for the other changes which
    // meeting a caller gets.
    ASSERT_TRUE(model.lookup(9, &found));
    EXPECT_EQ(found.title(), QStringLiteral("Second"));
    ASSERT_TRUE(model.findByRoomId(9, &found));
    EXPECT_EQ(found.title(), QStringLiteral("First"));
    EXPECT_EQ(model.rowOfRoomId(9), 0);
    EXPECT_EQ(model.rowOfRoomId(4), -1);
    EXPECT_FALSE(model.lookup(4, &found));
    EXPECT_EQ(model.at(3), nullptr);
    EXPECT_TRUE(model.roomIdExist(3));

    // Rows -1 and 3 lie just outside the valid 0 to 2. The public index function would give an
    // invalid index for them, so createIndex is used to make data itself check the row. Role 256
    // is one below the first role.
    EXPECT_FALSE(model.data(model.createIndex(-1, 0), 257).isValid());
    EXPECT_FALSE(model.data(model.createIndex(3, 0), 257).isValid());
    EXPECT_FALSE(model.data(model.index(0), 256).isValid());

    QSignalSpy count(&model, &MeetingListModel::countChanged);
    QSignalSpy cleared(&model, &MeetingListModel::signalClear);
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    ASSERT_EQ(count.count(), 1);
    EXPECT_EQ(count.at(0).at(0).toInt(), 0);
    EXPECT_EQ(cleared.count(), 1);
    // The search by id must be emptied along with the rows, or it would go on reporting meetings
    // that are gone.
    EXPECT_FALSE(model.roomIdExist(3));
    EXPECT_FALSE(model.roomIdExist(9));
}

TEST(MeetingInfoTest, AssignmentSignalsOnlyChangesAndCopiesTheRule) {
    HttpApiRoomInfo record = room(5, 0, 1000, "Title");
    record.isRepeat = true;
    record.repeatRule.freq = 3;
    record.repeatRule.interval = 4;
    const MeetingInfo source = infoOf(record);
    MeetingInfo target;
    // The target gets the source's title beforehand, so the assignment changes the room id but not
    // the title. One signal and none are expected accordingly.
    target.setTitle(QStringLiteral("Title"));
    QSignalSpy title(&target, &MeetingInfo::titleChanged);
    QSignalSpy roomId(&target, &MeetingInfo::roomIdChanged);
    target = source;
    EXPECT_EQ(title.count(), 0);
    EXPECT_EQ(roomId.count(), 1);
    EXPECT_EQ(target.repeatRule()->property("freq").toInt(), 3);
    EXPECT_EQ(target.repeatRule()->property("interval").toInt(), 4);
    const MeetingInfo copy(source);
    EXPECT_EQ(copy.roomId(), 5u);
    EXPECT_EQ(copy.repeatRule()->property("interval").toInt(), 4);
    // A copy needs a rule object of its own. With a shared pointer, a change to one meeting's rule
    // would show in the other, and the pointer could outlive its owner.
    EXPECT_NE(copy.repeatRule(), source.repeatRule());
}

// The list group follows the record's status; an unknown status keeps the
// group it had.
TEST(MeetingInfoTest, GroupFollowsTheStatusAndAnUnknownOneKeepsIt) {
    MeetingInfo info;
    EXPECT_EQ(info.groupByStatus(), MeetingInfo::GBS_Schedule);
    // The cases run in this order on one object, each starting from the group the last one left.
    // Status 5 gives Schedule at first but Ongoing after status 1, and -1 keeps Historial after
    // status 3.
    const struct {
        int status;
        MeetingInfo::GroupByStatus group;
    } cases[] = {
        {5, MeetingInfo::GBS_Schedule},   {1, MeetingInfo::GBS_Ongoing},  {5, MeetingInfo::GBS_Ongoing},
        {2, MeetingInfo::GBS_Historial},  {0, MeetingInfo::GBS_Schedule}, {3, MeetingInfo::GBS_Historial},
        {-1, MeetingInfo::GBS_Historial},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        info.loadFromDetail(room(5, c.status, 1000, "Title"));
        EXPECT_EQ(info.groupByStatus(), c.group);
    }
    // The enum has to be known to the meta-object by its key names, which is what lets QML and
    // other callers through properties use it.
    const QMetaProperty group = info.metaObject()->property(info.metaObject()->indexOfProperty("groupByStatus"));
    EXPECT_TRUE(group.isEnumType());
    EXPECT_STREQ(group.enumerator().valueToKey(MeetingInfo::GBS_Historial), "GBS_Historial");
}

// The rule, the host flag and the group signal on every assignment; the rule
// is copied into the meeting's own, whose pointer never changes.
TEST(MeetingInfoTest, RuleHostAndGroupSignalOnEveryAssignment) {
    // QSignalSpy can record arguments only of types the meta-type system knows, so both are
    // registered before the spies are made.
    qRegisterMetaType<MeetingRepeatInfo*>();
    qRegisterMetaType<MeetingInfo::GroupByStatus>();
    MeetingInfo info;
    MeetingRepeatInfo* own = info.repeatRule();
    QSignalSpy rule(&info, &MeetingInfo::repeatRuleChanged);
    QSignalSpy host(&info, &MeetingInfo::isHostMeetingChanged);
    QSignalSpy group(&info, &MeetingInfo::groupByStatusChanged);
    // Hands the meeting its own rule back. Copying a rule onto itself must leave it intact, here
    // still DAILY, and must signal even so.
    info.setRepeatRule(own);
    info.setIsHostMeeting(false);
    info.setGroupByStatus(MeetingInfo::GBS_Schedule);
    EXPECT_EQ(rule.count(), 1);
    EXPECT_EQ(host.count(), 1);
    EXPECT_EQ(group.count(), 1);
    EXPECT_EQ(own->freq(), MeetingRepeatInfo::DAILY);

    MeetingRepeatInfo given;
    given.setFreq(MeetingRepeatInfo::YEARLY);
    given.setInterval(3);
    // Set through the property system, as QML would do it. The values are copied from the given
    // rule, and the signal carries the meeting's own pointer, so the local rule may go out of
    // scope afterwards.
    ASSERT_TRUE(info.setProperty("repeatRule", QVariant::fromValue(&given)));
    EXPECT_EQ(info.repeatRule(), own);
    EXPECT_EQ(own->freq(), MeetingRepeatInfo::YEARLY);
    EXPECT_EQ(own->interval(), 3);
    EXPECT_EQ(rule.count(), 2);
    EXPECT_EQ(rule.at(1).at(0).value<MeetingRepeatInfo*>(), own);

    // Assigning a meeting signals all three once more, even unchanged.
    MeetingInfo same(info);
    info = same;
    EXPECT_EQ(rule.count(), 3);
    EXPECT_EQ(host.count(), 2);
    EXPECT_EQ(group.count(), 2);
}

// With nobody signed in the host flag is not the record's to decide.
TEST(MeetingInfoTest, HostFlagIsLeftAloneWhileNobodyIsSignedIn) {
    HttpApiRoomInfo record = room(5, 0, 1000, "Title");
    record.owner = 1002;
    // Both starting values are tried, since a flag forced to false would go unnoticed if it began
    // as false. At this point there is no login manager at all.
    for (bool before : {false, true}) {
        SCOPED_TRACE(before);
        MeetingInfo info;
        info.setIsHostMeeting(before);
        info.loadFromDetail(record);
        EXPECT_EQ(info.isHostMeeting(), before);
    }
    // Now a manager exists but its user has no id yet. This must count as nobody signed in too,
    // and not as a user who differs from owner 1002.
    LoginUserMgr::createInstance();
    for (bool before : {false, true}) {
        MeetingInfo info;
        info.setIsHostMeeting(before);
        info.loadFromDetail(record);
        EXPECT_EQ(info.isHostMeeting(), before) << "a manager without a user";
    }
    LoginUserMgr::getInstance()->loginUser()->setUserId(1002);
    MeetingInfo mine;
    mine.loadFromDetail(record);
    EXPECT_TRUE(mine.isHostMeeting());
    // The same object is loaded again with another owner, so the flag must be taken back from true
    // to false and not merely set when it matches.
    record.owner = 1003;
    mine.loadFromDetail(record);
    EXPECT_FALSE(mine.isHostMeeting());
    // The manager is global, so it is removed to leave later tests without a login.
    LoginUserMgr::destroyInstance();
}

// Member order matters here: the zone is set before the model is built and restored after it is
// gone, and the tester is destroyed before the model it watches.
class GroupModelTest : public ::testing::Test {
protected:
    GroupModelTest() : m_tester(&m_model, QAbstractItemModelTester::FailureReportingMode::Fatal) {}
    QStringList titles() const {
        QStringList list;
        for (int row = 0; row < m_model.rowCount(); ++row) list << m_model.data(m_model.index(row), 257).toString();
        return list;
    }
    // Gives the model inside a group. An absent row yields no object and therefore null, so a test
    // should check the pointer before using it.
    MeetingListModel* items(int row) const {
        return qobject_cast<MeetingListModel*>(m_model.data(m_model.index(row), 258).value<QObject*>());
    }
    hometest::ScopedTimeZone m_zone{"Asia/Tokyo"};
    VlMeetingListGroupModel m_model;
    QAbstractItemModelTester m_tester;
};

TEST_F(GroupModelTest, DaysInArrivalOrderRunningFirstDuplicatesKept) {
    // The later day is added first. The groups are expected in that same order, which shows that
    // the model does not sort by date and relies on the order in which the server sends.
    const QDate day1(2026, 3, 10);
    const QDate day2(2026, 3, 9);
    m_model.addMeeting(room(1, 0, localSeconds(day1, 9, 0), "A"));
    m_model.addMeeting(room(2, 0, localSeconds(day2, 9, 0), "B"));
    m_model.addMeeting(room(3, 0, localSeconds(day1, 18, 0), "C"));
    // Arrives fourth and belongs to the second day, but goes into the "meeting" group at row 0
    // because of status 1. The day groups move down by one row.
    m_model.addMeeting(room(4, 1, localSeconds(day2, 7, 0), "Running"));
    m_model.addMeeting(room(1, 0, localSeconds(day1, 9, 0), "A again"));
    EXPECT_EQ(titles(), (QStringList{"meeting", "2026-03-10", "2026-03-09"}));
    ASSERT_NE(items(1), nullptr);
    EXPECT_EQ(items(1)->rowCount(), 3);
    EXPECT_EQ(items(1)->at(0)->title(), QStringLiteral("A"));
    EXPECT_EQ(items(1)->at(1)->title(), QStringLiteral("C"));
    EXPECT_EQ(items(1)->at(2)->title(), QStringLiteral("A again"));
    EXPECT_EQ(m_model.totalGrouCount(), 3);
    // Both entries with room id 1 count, and so does the running meeting: three on the first day,
    // one on the second and one running.
    EXPECT_EQ(m_model.totalItemCount(), 5);

    MeetingInfo found;
    ASSERT_TRUE(m_model.findGroupItemInfo(1, &found));
    EXPECT_EQ(found.title(), QStringLiteral("A again"));
    QList<MeetingInfo*> all;
    // The return value is the number of groups, 3, while the list receives the 5 meetings. They
    // come group by group, so the running one is first although it was added fourth.
    EXPECT_EQ(m_model.collectMeetings(all), 3);
    EXPECT_EQ(all.size(), 5);
    EXPECT_EQ(all.first()->title(), QStringLiteral("Running"));
}

TEST_F(GroupModelTest, DayFollowsTheComputersZoneNearMidnight) {
    // 2026-03-10 23:30 in Tokyo is 2026-03-10 14:30 UTC.
    const uint64_t lateEvening = localSeconds(QDate(2026, 3, 10), 23, 30);
    HttpApiRoomInfo record = room(1, 0, lateEvening);
    record.timeZoneCode = QStringLiteral("001");  // the meeting's own zone does not count
    m_model.addMeeting(record);
    {
        // Overrides the fixture's Tokyo zone for this block alone. When it ends, the destructor
        // puts Tokyo back for the last meeting.
        hometest::ScopedTimeZone utc("UTC");
        m_model.addMeeting(room(2, 0, lateEvening + 3600));       // 15:30 UTC, same day
        m_model.addMeeting(room(3, 0, lateEvening + 10 * 3600));  // 00:30 UTC next day
    }
    EXPECT_EQ(titles(), (QStringList{"2026-03-10", "2026-03-11"}));
    m_model.addMeeting(room(4, 0, lateEvening + 3600));  // Tokyo: 00:30 next day
    // Room 4 joins room 3 under 2026-03-11, although the two were added in different zones. The
    // day is worked out when a meeting is added, and existing groups are not regrouped when the
    // zone changes.
    EXPECT_EQ(items(1)->rowCount(), 2);
}

TEST_F(GroupModelTest, PastMeetingsGroupByRealStart) {
    // Set before the meeting is added, so that its group is chosen by the real start. Planned for
    // 1 January but begun on 2 January, it is listed under the 2nd.
    m_model.setGroupBy(VlMeetingListGroupModel::ByRealStart);
    HttpApiRoomInfo record = room(1, 2, localSeconds(QDate(2026, 1, 1), 10, 0));
    record.realStartTime = localSeconds(QDate(2026, 1, 2), 10, 0);
    m_model.addMeeting(record);
    EXPECT_EQ(titles(), QStringList{"2026-01-02"});
}

TEST_F(GroupModelTest, ClearKeepsTheItemTotalAndFindMissLeavesTargetAlone) {
    m_model.addMeeting(room(1, 0, 1700000000));
    m_model.addMeeting(room(2, 0, 1800000000));
    QSignalSpy items(&m_model, &VlMeetingListGroupModel::totalItemCountChanged);
    QSignalSpy groups(&m_model, &VlMeetingListGroupModel::totalGrouCountChanged);
    // Clearing drops the groups and signals their count once, but leaves the item total at 2
    // without a signal. The next meeting makes it 3, so the total is no measure of the rows now
    // shown.
    m_model.clear();
    EXPECT_EQ(m_model.rowCount(), 0);
    EXPECT_EQ(m_model.totalGrouCount(), 0);
    EXPECT_EQ(m_model.totalItemCount(), 2);
    EXPECT_EQ(items.count(), 0);
    EXPECT_EQ(groups.count(), 1);
    m_model.addMeeting(room(3, 0, 1700000000));
    EXPECT_EQ(m_model.totalItemCount(), 3);

    MeetingInfo target;
    target.setTitle(QStringLiteral("untouched"));
    // A miss must not write to the target, so a caller can keep its old values when the search
    // returns false.
    EXPECT_FALSE(m_model.findGroupItemInfo(99, &target));
    EXPECT_EQ(target.title(), QStringLiteral("untouched"));
    EXPECT_FALSE(m_model.data(m_model.index(0), 259).isValid());
}

}  // namespace
