// The row models of a past meeting's tabs and the conversion of the server's
// records into rows: roles, bounds, count announcements, the inviter name
// and the chat time text (seconds, or milliseconds above 10^11).
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "../home/homefixtures.h"
#include "home/attendeeslistmodel.h"
#include "home/historicalmeetingattendeeshttpimpl.h"
#include "home/historicalmeetingcontent.h"
#include "home/historicalmeetinginviterhttpimpl.h"
#include "home/historicalmeetingmsghttpimpl.h"
#include "home/inviterlistmodel.h"
#include "home/msglistmodel.h"
#include "im/meetinginfo.h"

namespace {

// Checks the list models behind a past meeting's tabs, the conversion of server records into rows,
// and the content object that holds the meeting's details. Model tests append rows and read them
// back by role number, through cell for existing rows and through Probe for rows outside the
// model. Conversion tests fill a record by hand and call the static toRow and timeText, so they
// need no server or signed-in user.
template <typename Model>
QVariant cell(const Model& model, int row, int role) {
    return model.data(model.index(row, 0), role);
}

TEST(HistoryRowModels, RolesAndValues) {
    AttendeesListModel attendees;
    // The tester is attached before the first append, so it watches the insertion itself. In Fatal
    // mode a breach of Qt's model rules ends the run instead of failing one check.
    QAbstractItemModelTester attendeesChecked(&attendees, QAbstractItemModelTester::FailureReportingMode::Fatal);
    attendees.append({QStringLiteral("Alice"), 1, QStringLiteral("alice@x.test")});
    InviterListModel inviters;
    QAbstractItemModelTester invitersChecked(&inviters, QAbstractItemModelTester::FailureReportingMode::Fatal);
    inviters.append({QStringLiteral("Bob"), QStringLiteral("bob@x.test")});
    MsgListModel msgs;
    QAbstractItemModelTester msgsChecked(&msgs, QAbstractItemModelTester::FailureReportingMode::Fatal);
    msgs.append({QStringLiteral("Carol"), QStringLiteral("carol@x.test"), QStringLiteral("hi"),
                 QStringLiteral("01/01/1970 00:00")});

    // Numbers start at Qt::UserRole + 1, which is 257. The same number means different things in
    // different models: 258 is the role of an attendee, the email of an inviter and the text of a
    // message. Reordering the roles of a model breaks these checks.
    const QHash<int, QByteArray> attendeeRoles{{257, "name"}, {258, "role"}, {259, "email"}};
    const QHash<int, QByteArray> inviterRoles{{257, "name"}, {258, "email"}};
    const QHash<int, QByteArray> msgRoles{{257, "name"}, {258, "msg"}, {259, "email"}, {260, "time"}};
    EXPECT_EQ(attendees.roleNames(), attendeeRoles);
    EXPECT_EQ(inviters.roleNames(), inviterRoles);
    EXPECT_EQ(msgs.roleNames(), msgRoles);

    // The host mark is a number, not a text.
    EXPECT_EQ(cell(attendees, 0, 258).type(), QVariant::Int);
    EXPECT_EQ(cell(attendees, 0, 258).toInt(), 1);
    EXPECT_EQ(cell(attendees, 0, 257).toString(), "Alice");
    EXPECT_EQ(cell(attendees, 0, 259).toString(), "alice@x.test");
    EXPECT_EQ(cell(inviters, 0, 258).toString(), "bob@x.test");
    EXPECT_EQ(cell(msgs, 0, 258).toString(), "hi");
    EXPECT_EQ(cell(msgs, 0, 259).toString(), "carol@x.test");
    EXPECT_EQ(cell(msgs, 0, 260).toString(), "01/01/1970 00:00");
}

// Reaches rows that index() would refuse, as a stale delegate index can.
template <typename Model>
struct Probe : Model {
    // createIndex does no bounds check, but it is protected, hence the subclass. The this-> is
    // needed because the base class depends on the template parameter.
    QModelIndex raw(int row) const { return this->createIndex(row, 0); }
};

template <typename Model, typename Row>
void expectOutsideInvalid(int lastRole) {
    Probe<Model> model;
    // One default row makes row 0 the only valid one, so the cases below try both neighbours, -1
    // and 1.
    model.append(Row());
    const struct {
        int row;
        int role;
    } cases[] = {{-1, 257}, {1, 257}, {0, lastRole + 1}, {0, 261}, {0, Qt::DisplayRole}};
    // The role cases take the first number past the model's own, one past the largest model, and
    // DisplayRole. With lastRole 258 the first is 259, which is valid in the other two models but
    // not here; with 260 the first two cases are both 261.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " role " << c.role);
        EXPECT_FALSE(model.data(model.raw(c.row), c.role).isValid());
    }
    // Shows that the same kind of index does give a value inside the bounds, so the invalid
    // results above are not just a model that answers nothing.
    EXPECT_TRUE(model.data(model.raw(0), lastRole).isValid());
}

TEST(HistoryRowModels, OutsideRowsAndRolesAreInvalid) {
    expectOutsideInvalid<AttendeesListModel, AttendeesInfo>(259);
    expectOutsideInvalid<InviterListModel, InviterInfo>(258);
    expectOutsideInvalid<MsgListModel, MsgInfo>(260);
    // A new attendee row is not the host.
    AttendeesListModel attendees;
    // A default row has role 2, while a host has role 1, so a row whose role was left unset does
    // not show as host.
    attendees.append(AttendeesInfo());
    EXPECT_EQ(cell(attendees, 0, 258).toInt(), 2);
}

TEST(HistoryRowModels, CountIsAnnouncedOnEveryAppendAndOnClear) {
    InviterListModel model;
    QAbstractItemModelTester checked(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy counts(&model, &InviterListModel::countChanged);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    for (int i = 0; i < 30; ++i) model.append({QString::number(i), QString()});
    // Stops the test here on a wrong count, because last() needs at least one recorded signal.
    ASSERT_EQ(counts.count(), 30);
    // The signal carries the count after the append, so the thirtieth says 30.
    EXPECT_EQ(counts.last().at(0).toInt(), 30);
    EXPECT_EQ(model.getCount(), 30);
    model.clear();
    model.clear();  // already empty: still a reset and a zero count
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(counts.last().at(0).toInt(), 0);
    EXPECT_EQ(model.rowCount(), 0);
    model.setCount(99);  // only announces the real count
    EXPECT_EQ(counts.last().at(0).toInt(), 0);
}

TEST(HistoryRowConversion, InviterNameAndAttendeeRole) {
    HttpApiMeetingAttendee host;
    host.name = "Alice Demo";
    host.email = "alice@demo.velmora.test";
    // The host flag 1 becomes role 1 in the row, the value the attendee model gives out under role
    // 258.
    host.isHost = 1;
    const AttendeesInfo row = HistoricalMeetingAttendeesHttpImpl::toRow(host);
    EXPECT_EQ(row.name, "Alice Demo");
    EXPECT_EQ(row.role, 1);
    EXPECT_EQ(row.email, "alice@demo.velmora.test");

    // The REST client composes the display name; the row takes it as is.
    HttpApiMeetingInviter inviter;
    // The row's name is taken from remarkName.
    inviter.remarkName = "Bob B";
    inviter.email = "bob@demo.velmora.test";
    const InviterInfo inv = HistoricalMeetingInviterHttpImpl::toRow(inviter);
    EXPECT_EQ(inv.name, "Bob B");
    EXPECT_EQ(inv.email, "bob@demo.velmora.test");
}

TEST(HistoryRowConversion, ChatTimeTextSecondsOrMilliseconds) {
    const struct {
        const char* zone;
        uint64_t createTime;
        const char* text;
    } cases[] = {
        {"UTC", 0, "01/01/1970 00:00"},
        {"UTC", 1700000000ULL, "14/11/2023 22:13"},
        {"UTC", 1700000060000ULL, "14/11/2023 22:14"},  // milliseconds
        {"UTC", 100000000000ULL, "16/11/5138 09:46"},   // 10^11 itself: seconds
        {"UTC", 100000000001ULL, "03/03/1973 09:46"},   // above: milliseconds
        {"Asia/Tokyo", 0, "01/01/1970 09:00"},          // local time
        {"America/New_York", 1700000000ULL, "14/11/2023 17:13"},
    };
    // The text drops the seconds: 1700000000 is 22:13:20 and reads 22:13. A value above 10^11 is
    // divided by 1000 first, so 100000000001 becomes 100000000 seconds, in March 1973, while 10^11
    // itself is still read as seconds and lands in the year 5138. The limit is therefore
    // exclusive.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zone << " " << c.createTime);
        // Declared inside the loop, so one case's zone ends before the next begins. It has to
        // stand before timeText, which gives local time: 0 reads 09:00 in Tokyo.
        hometest::ScopedTimeZone zone(c.zone);
        EXPECT_EQ(HistoricalMeetingMsgHttpImpl::timeText(c.createTime), c.text);
        HttpApiMeetingChatMsg msg;
        msg.srcusername = "Carol";
        msg.email = "carol@demo.velmora.test";
        msg.content = "hello";
        msg.createTime = c.createTime;
        const MsgInfo row = HistoricalMeetingMsgHttpImpl::toRow(msg);
        // toRow must give the same text as timeText does for the same record time.
        EXPECT_EQ(row.time, c.text);
        EXPECT_EQ(row.name, "Carol");
        EXPECT_EQ(row.msg, "hello");
        EXPECT_EQ(row.email, "carol@demo.velmora.test");
    }
}

TEST(HistoryContent, MeetingInfoIsCopiedAndAnnouncedAsItsOwn) {
    HistoricalMeetingContent content;
    QList<MeetingInfo*> changed;
    // Connected before setMeetingInfo, so the one announcement it makes is caught.
    QObject::connect(&content, &HistoricalMeetingContent::meetingInfoChanged,
                     [&](MeetingInfo* info) { changed << info; });
    MeetingInfo given;
    given.setRoomId(42);
    given.setTitle(QStringLiteral("Review"));
    content.setMeetingInfo(&given);
    ASSERT_EQ(changed.count(), 1);
    // The signal carries the content's own object, not the one passed in, so a receiver that keeps
    // the pointer does not depend on the caller's object.
    EXPECT_EQ(changed.at(0), content.meetingInfo());
    EXPECT_NE(content.meetingInfo(), &given);
    EXPECT_EQ(content.meetingInfo()->roomId(), 42u);
    EXPECT_EQ(content.meetingInfo()->title(), "Review");
    // A later change to the source must not show in the copy. The caller is free to alter its
    // object once setMeetingInfo has returned.
    given.setTitle(QStringLiteral("Changed later"));
    EXPECT_EQ(content.meetingInfo()->title(), "Review");
    // Totals announce every write, changed or not.
    QSignalSpy totals(&content, &HistoricalMeetingContent::attendeesCountChanged);
    content.setAttendeesCount(5);
    content.setAttendeesCount(5);
    // Two writes of 5 give two signals; a setter that skipped equal values would give one.
    EXPECT_EQ(totals.count(), 2);
}

}  // namespace
