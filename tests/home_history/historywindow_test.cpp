// The past-meeting window's view-model and manager against the local REST
// server: which past meeting shows, the tab totals, an empty room, a load
// that replaces another, results of another login or past meeting, errors,
// more rows; and when the manager asks a shown window to reload.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "../home/homefixtures.h"
#include "historyfixture.h"
#include "home/attendeeslistmodel.h"
#include "home/historicalmeetingattendeeshttpimpl.h"
#include "home/historicalmeetingcontent.h"
#include "home/historicalmeetinginfoimpl.h"
#include "home/historicalmeetinglisthttpimpl.h"
#include "home/inviterlistmodel.h"
#include "home/meetinglistmodel.h"
#include "home/msglistmodel.h"
#include "home/vlhistoricalmeetinginfomgr.h"
#include "im/meetinghttptypes.h"
#include "im/meetinginfo.h"

namespace historytest {
namespace {

// Drives the view-model without QML. Each case makes its own HistoricalMeetingInfoImpl, starts
// load() and lets waitUntil() bring in the answers, or calls a result slot directly to play an
// answer the server would not give. What counts is then read from the models, the signals and the
// requests the server saw.
class HistoryWindowTest : public HistoryTest {
protected:
    // Loads and waits until the list and the three first pages are in.
    bool loadAndSettle(HistoricalMeetingInfoImpl& impl, const QString& roomNo, const QString& roomId) {
        // Both conditions are needed: loading() is also false before a load and after an empty
        // one. An empty room therefore runs into the timeout, and such cases wait for
        // signalNoMeetingHisRecord. On an instance that already has rows, only loading() tells the
        // new load from the old.
        impl.load(roomNo, roomId);
        return waitUntil([&] { return !impl.loading() && impl.meetingListModel()->rowCount() > 0; });
    }
};

// The expected row is the id's distance from kFirstRoomId. Row 249 comes with the third page of
// 100, so the choice can only be made once the whole list is in. An id that is not found, or none,
// falls back to row 0.
TEST_F(HistoryWindowTest, TheChosenPastMeetingShowsElseTheFirst) {
    const struct {
        const char* name;
        QString roomId;
        int row;
    } cases[] = {
        {"chosen", QString::number(kFirstRoomId + 4), 4},
        {"last page", QString::number(kFirstRoomId + 249), 249},
        {"not in the room", QStringLiteral("42"), 0},
        {"no id", QString(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The message time checked below is formatted as local time, so the zone is fixed before
        // the view-model exists.
        hometest::ScopedTimeZone zone("UTC");
        HistoricalMeetingInfoImpl impl;
        QSignalSpy index(&impl, &HistoricalMeetingInfoImpl::curIndexChanged);
        ASSERT_TRUE(loadAndSettle(impl, kRoomNo, c.roomId));
        EXPECT_EQ(impl.meetingListModel()->rowCount(), 250);
        EXPECT_EQ(impl.curIndex(), c.row);
        // How often the index is announced is left open; only the last value has to be right. The
        // assertion also keeps last() from being called on an empty spy.
        ASSERT_GE(index.count(), 1);
        EXPECT_EQ(index.last().at(0).toInt(), c.row);
        const MeetingInfo* shown = impl.historicalMeetingContent()->meetingInfo();
        EXPECT_EQ(shown->roomId(), kFirstRoomId + c.row);
        // Titles count from 1 and rows from 0: row 249 has id 500250 and the title "Past meeting
        // 250".
        EXPECT_EQ(shown->title(), QString("Past meeting %1").arg(c.row + 1));
        // This is the id really shown, not the one asked for: a load for "42" reports 500001.
        EXPECT_EQ(impl.realLoadRoomId(), QString::number(kFirstRoomId + c.row));

        // Totals from dataTotal, while only the first page of rows is there.
        HistoricalMeetingContent* content = impl.historicalMeetingContent();
        // The total and the row count differ on purpose: 45 attendees exist and 30 fit on the
        // first page. Counting rows for the tab title would show 30.
        EXPECT_EQ(content->attendeesCount(), 45);
        EXPECT_EQ(content->attendeesModel()->rowCount(), 30);
        EXPECT_EQ(content->inviterCount(), 3);
        EXPECT_EQ(content->msgCount(), 3);
        EXPECT_EQ(content->msgModel()->data(content->msgModel()->index(0), 260).toString(), "01/01/1970 00:00");
        // The third invitee's name contains the number of the past meeting, for example
        // "invitee249.2", so this also proves that the rows belong to the row chosen.
        EXPECT_EQ(content->inviterModel()->data(content->inviterModel()->index(2), 257).toString(),
                  QString("invitee%1.2").arg(c.row));
    }
}

TEST_F(HistoryWindowTest, AnEmptyRoomClosesTheWindow) {
    HistoricalMeetingInfoImpl impl;
    QSignalSpy none(&impl, &HistoricalMeetingInfoImpl::signalNoMeetingHisRecord);
    impl.load(kEmptyRoomNo, QString());
    // The signal is the only thing to wait for, because an empty room adds no rows.
    ASSERT_TRUE(waitUntil([&] { return none.count() > 0; }));
    EXPECT_FALSE(impl.loading());
    EXPECT_EQ(impl.meetingListModel()->rowCount(), 0);
    // Without a record there is no room id to ask content for, so the load ends with the list.
    EXPECT_TRUE(sent("/cli/meeting/get").empty());
}

TEST_F(HistoryWindowTest, ANewLoadCancelsTheOldOneWhoseLateResultIsOnlyLogged) {
    // Set before the load, so the first request stays unanswered and its wrapper is still running
    // when the second load comes.
    peer()->SetFault(restpeer::Fault::Stall);
    HistoricalMeetingInfoImpl impl;
    impl.load(kRoomNo, QString());
    // The pointer is used again after the second load() call, so the view-model must keep a
    // replaced wrapper alive beyond that call.
    HistoricalMeetingListHttpImpl* first = impl.listHttp();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(waitUntil([&] { return sent("/cli/meeting/records").size() == 1; }));
    // The first load's answer was already on its way when the second load came.
    MeetingRecordsHttpApiParam param;
    // Login key and room number are both the current ones, so the checks for another login or room
    // would let this result through. Only the cancel can keep it out.
    param.keyCode = HistoricalMeetingHttp::currentKeyCode();
    param.loginRoomNo = kRoomNo;
    MeetingRecordsHttpApiResponse stale;
    stale.pageData.resize(1);
    // An id outside the range that starts at 500001, so one leaked record can be told apart
    // afterwards.
    stale.pageData[0].roomId = 999;
    stale.pageData[0].loginRoomNo = kRoomNo;
    // No further page, so this one answer completes the run instead of sending another request.
    stale.nextPage = false;
    first->OnHttpApiActionResult(0, param, stale);
    peer()->SetFault(restpeer::Fault::None);
    impl.load(kRoomNo, QString());
    EXPECT_TRUE(first->isCanceled());
    EXPECT_NE(impl.listHttp(), first);
    ASSERT_TRUE(waitUntil([&] { return !impl.loading() && impl.meetingListModel()->rowCount() > 0; }));
    // Gives anything still queued from the first load its chance to arrive before its absence is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(impl.meetingListModel()->rowCount(), 250);
    EXPECT_FALSE(impl.meetingListModel()->roomIdExist(999));
}

TEST_F(HistoryWindowTest, ResultsOfAnotherLoginOrPastMeetingAreDropped) {
    HistoricalMeetingInfoImpl impl;
    ASSERT_TRUE(loadAndSettle(impl, kRoomNo, QString()));
    HistoricalMeetingContent* content = impl.historicalMeetingContent();
    const int rowsBefore = impl.meetingListModel()->rowCount();

    // Each of the two results is wrong in one field only, first the key and then the room number,
    // so both checks are tried separately. The slot is called as the list wrapper's signal would
    // call it.
    MeetingRecordsHttpApiParam oldLogin;
    oldLogin.keyCode = QStringLiteral("key-of-an-earlier-login");
    oldLogin.loginRoomNo = kRoomNo;
    QVector<HttpApiRoomInfo> records(1);
    records[0].roomId = 777;
    impl.slotMeetingListHttpActionResult(0, QVariant::fromValue(records), QVariant::fromValue(oldLogin));
    MeetingRecordsHttpApiParam otherRoom;
    otherRoom.keyCode = HistoricalMeetingHttp::currentKeyCode();
    otherRoom.loginRoomNo = QStringLiteral("123");
    impl.slotMeetingListHttpActionResult(0, QVariant::fromValue(records), QVariant::fromValue(otherRoom));
    // Still 250: an accepted result would have left 1 row if it replaced the list, or 251 if it
    // was appended.
    EXPECT_EQ(impl.meetingListModel()->rowCount(), rowsBefore);

    // The load had no id, so the first past meeting is the one shown, and a result for
    // kFirstRoomId + 7 belongs to another.
    MeetingGetHttpApiParam otherMeeting;
    otherMeeting.keyCode = HistoricalMeetingHttp::currentKeyCode();
    otherMeeting.roomId = kFirstRoomId + 7;  // not the one shown
    otherMeeting.pageNo = 1;
    QVector<AttendeesInfo> rows(2);
    impl.slotAttendeeHttpActionResult(0, QVariant::fromValue(rows), QVariant::fromValue(otherMeeting));
    // Starts from the previous parameters, then corrects the meeting and breaks the key, so that
    // the key is the only reason left to drop it.
    MeetingGetHttpApiParam oldKey = otherMeeting;
    oldKey.roomId = kFirstRoomId;
    oldKey.keyCode = QStringLiteral("key-of-an-earlier-login");
    impl.slotAttendeeHttpActionResult(0, QVariant::fromValue(rows), QVariant::fromValue(oldKey));
    EXPECT_EQ(content->attendeesModel()->rowCount(), 30);
    EXPECT_EQ(content->attendeesCount(), 45);
}

TEST_F(HistoryWindowTest, ErrorsShowATextAndEndLoading) {
    HistoricalMeetingInfoImpl impl;
    QSignalSpy errors(&impl, &HistoricalMeetingInfoImpl::signLoadError);
    peer()->SetFault(restpeer::Fault::Status500);
    impl.load(kRoomNo, QString());
    ASSERT_TRUE(waitUntil([&] { return errors.count() > 0; }));
    // Only the presence of a text is checked, so the wording can change without touching this
    // case.
    EXPECT_FALSE(errors.at(0).at(0).toString().isEmpty());
    EXPECT_FALSE(impl.loading());

    // A failed first page of one tab ends loading while the others are out.
    peer()->SetFault(restpeer::Fault::None);
    // The same instance is used again, which shows that a failed load does not block the next one.
    ASSERT_TRUE(loadAndSettle(impl, kRoomNo, QString()));
    MeetingGetHttpApiParam failed;
    failed.keyCode = HistoricalMeetingHttp::currentKeyCode();
    failed.roomId = kFirstRoomId;
    failed.pageNo = 1;
    // Plays the moment when the first pages are still out. The parameters name the current login,
    // the shown meeting and page 1, so the failure is taken as belonging to this view.
    impl.setLoading(true);
    impl.slotInviterHttpActionResult(-1, QVariant::fromValue(QVector<InviterInfo>()), QVariant::fromValue(failed));
    EXPECT_FALSE(impl.loading());
    // One from the status 500 and one from the failed tab; the good load between them added none.
    EXPECT_EQ(errors.count(), 2);
    EXPECT_EQ(impl.historicalMeetingContent()->inviterModel()->rowCount(), 3);  // rows shown stay
}

// 45 attendees at 30 a page leave 15 for the second page, while the 3 invitees fit on their first.
// So more can be loaded for one tab and not for the other.
TEST_F(HistoryWindowTest, MoreAttendeesAppendTheNextPage) {
    HistoricalMeetingInfoImpl impl;
    ASSERT_TRUE(loadAndSettle(impl, kRoomNo, QString()));
    AttendeesListModel* rows = impl.historicalMeetingContent()->attendeesModel();
    EXPECT_TRUE(impl.loadAttendeesMoreEnable());
    EXPECT_FALSE(impl.loadInviterIMoreEnable());
    ASSERT_TRUE(impl.loadAttendeesMore());
    ASSERT_TRUE(waitUntil([&] { return rows->rowCount() == 45 && !impl.loading(); }));
    // Row 44 is the last of the 45, counted from 0. Finding "Attendee 0.44" there shows that page
    // two was added behind page one.
    EXPECT_EQ(rows->data(rows->index(44), 257).toString(), "Attendee 0.44");
    EXPECT_FALSE(impl.loadAttendeesMoreEnable());
    EXPECT_EQ(impl.historicalMeetingContent()->attendeesCount(), 45);
}

TEST_F(HistoryWindowTest, LoadContentOfAnUnknownIdChangesNothing) {
    HistoricalMeetingInfoImpl impl;
    ASSERT_TRUE(loadAndSettle(impl, kRoomNo, QString::number(kFirstRoomId + 2)));
    peer()->ClearRequests();
    // The result is true although nothing is loaded, so callers cannot use it to learn whether the
    // id was found.
    EXPECT_TRUE(impl.loadContent(kRoomNo, QStringLiteral("31337")));
    EXPECT_EQ(impl.curIndex(), 2);
    EXPECT_EQ(impl.historicalMeetingContent()->meetingInfo()->roomId(), kFirstRoomId + 2);
    EXPECT_FALSE(impl.loading());
    EXPECT_TRUE(sent("/cli/meeting/get").empty());
    // Before any load there is no list to page.
    HistoricalMeetingInfoImpl fresh;
    EXPECT_FALSE(fresh.loadMore());
    EXPECT_FALSE(fresh.loadMoreEnable());
}

// The view-model is destroyed after each round, and the second opening asks for everything again:
// 2 times 3 list pages and 2 times 3 first pages make 6 and 6. Waiting for each load to settle
// keeps a round from ending with requests unsent.
TEST_F(HistoryWindowTest, NothingIsCachedBetweenOpenings) {
    for (int opening = 0; opening < 2; ++opening) {
        HistoricalMeetingInfoImpl impl;
        ASSERT_TRUE(loadAndSettle(impl, kRoomNo, QString()));
    }
    EXPECT_EQ(sent("/cli/meeting/records").size(), 6u);
    EXPECT_EQ(sent("/cli/meeting/get").size(), 6u);
}

// Needs no REST server, only the manager. The singleton is made anew for each case so that room
// number, chairman and show state do not carry over.
class HistoryManagerTest : public ::testing::Test {
protected:
    void SetUp() override { m_mgr = VlHistoricalMeetingInfoMgr::createInstance(); }
    void TearDown() override { VlHistoricalMeetingInfoMgr::destroyInstance(); }
    // Borrowed from the singleton, which destroyInstance() ends; not to be deleted here.
    VlHistoricalMeetingInfoMgr* m_mgr = nullptr;
};

// The room number is announced last, so whoever reacts to it already reads the new chairman and
// room id.
TEST_F(HistoryManagerTest, SetMeetingInfoSetsChairmanRoomIdThenRoomNo) {
    QStringList order;
    QObject::connect(m_mgr, &VlHistoricalMeetingInfoMgr::chairmanChanged, [&] { order << "chairman"; });
    QObject::connect(m_mgr, &VlHistoricalMeetingInfoMgr::roomIdChanged, [&] { order << "roomId"; });
    QObject::connect(m_mgr, &VlHistoricalMeetingInfoMgr::roomNoChanged, [&] { order << "roomNo"; });
    MeetingInfo info;
    // Through a signed 32-bit integer this id would come back as -294967295.
    info.setRoomId(4000000001u);  // above the signed range
    info.setNum(QStringLiteral("660001"));
    info.setHost(QStringLiteral("Alice Demo"));
    m_mgr->setMeetingInfo(&info);
    EXPECT_EQ(order, (QStringList{"chairman", "roomId", "roomNo"}));
    EXPECT_EQ(m_mgr->roomId(), 4000000001u);
    // Same room again: roomNo does not announce, the other two do.
    order.clear();
    m_mgr->setMeetingInfo(&info);
    EXPECT_EQ(order, (QStringList{"chairman", "roomId"}));
    // Hiding clears roomNo and chairman silently, so the next opening announces.
    m_mgr->setShowState(true);
    m_mgr->setShowState(false);
    EXPECT_TRUE(m_mgr->roomNo().isEmpty());
    EXPECT_TRUE(m_mgr->chairman().isEmpty());
    // Hiding keeps the room id. It was announced above even when unchanged, so it needs no
    // clearing for the next opening.
    EXPECT_EQ(m_mgr->roomId(), 4000000001u);
    order.clear();
    m_mgr->setMeetingInfo(&info);
    EXPECT_EQ(order, (QStringList{"chairman", "roomId", "roomNo"}));
}

TEST_F(HistoryManagerTest, OnlyAShownWindowIsAskedToReload) {
    m_mgr->setRoomNo(QStringLiteral("660001"));
    QSignalSpy refresh(m_mgr, &VlHistoricalMeetingInfoMgr::signalRefresh);
    Im::User::Meeting2Info notice;
    notice.set_meeting_id(123);  // another meeting: not compared
    const struct {
        const char* name;
        bool shown;
        bool success;
        int type;
        int refreshes;
    } imCases[] = {
        {"ended, shown", true, true, 1027, 1},
        {"other notice", true, true, 1026, 0},
        {"failed notice", true, false, 1027, 0},
        {"hidden", false, true, 1027, 0},
    };
    for (const auto& c : imCases) {
        SCOPED_TRACE(c.name);
        refresh.clear();
        m_mgr->setShowState(c.shown);
        // Set again after the show state, because hiding clears the number. Otherwise the "hidden"
        // row could pass on account of the empty number rather than the hidden window.
        m_mgr->setRoomNo(QStringLiteral("660001"));
        m_mgr->refreshEx(c.success, static_cast<Im::Base::MsgType>(c.type), notice);
        EXPECT_EQ(refresh.count(), c.refreshes);
        if (c.refreshes) {
            // The signal carries the manager's room number, not the meeting id of the notice.
            EXPECT_EQ(refresh.at(0).at(0).toString(), "660001");
        }
    }
    const struct {
        const char* name;
        bool shown;
        const char* roomNo;
        int refreshes;
    } removeCases[] = {
        {"this room", true, "660001", 1},
        {"another room", true, "660002", 0},
        {"hidden", false, "660001", 0},
    };
    for (const auto& c : removeCases) {
        SCOPED_TRACE(c.name);
        refresh.clear();
        m_mgr->setShowState(c.shown);
        m_mgr->setRoomNo(QStringLiteral("660001"));
        // Returns true in all three rows, also when no refresh is signalled, so the result says
        // nothing about a reload.
        EXPECT_TRUE(m_mgr->forceRefresh(QString::fromLatin1(c.roomNo), 1));
        EXPECT_EQ(refresh.count(), c.refreshes);
        MeetingStopResponse stop;
        // This response holds the room number as an integer, so "660001" is converted and the
        // manager has to compare it with its own string.
        stop.roomNo = QString::fromLatin1(c.roomNo).toInt();
        // Cleared between the two ways in, so that each is held to the expected count by itself.
        refresh.clear();
        m_mgr->refresh(stop);
        EXPECT_EQ(refresh.count(), c.refreshes);
    }
}

}  // namespace
}  // namespace historytest
