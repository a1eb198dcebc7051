// The scheduled-meeting detail and the recurring meetings against the local
// REST server: invited users page by page, loading until the last awaited
// answer, the window manager's reloads and closes on notices, the meeting
// number as the meeting window writes it, calendar copies, the recurring
// list, cancelling a repetition (the bytes sent, a refused cancel) and the
// recurring detail window's reactions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <functional>
#include <ostream>
#include <vector>

#include "../support/collectedwrappers.h"
#include "../support/restpeerharness.h"
#include "../support/restsignin.h"
#include "home/inviterlistmodel.h"
#include "home/meetinglistmodel.h"
#include "home/recurringmeetingdetailimpl.h"
#include "home/recurringmeetingdetailwinmgr.h"
#include "home/recurringmeetinglistimpl.h"
#include "home/schedulemeetingdetailimpl.h"
#include "home/vlmeetinginfomgr.h"
#include "home/vlmeetinglisthistoricalimpl.h"
#include "home/vlmeetinglistmgr.h"
#include "home/vlmeetinglistscheduleimpl.h"
#include "home/vlmeetingupdatehttp.h"
#include "home/vlschedulemeetingdetailmgr.h"
#include "home/vlschedulemeetingwinmgr.h"
#include "im/homerestenv.h"
#include "im/imbizservice.h"
#include "im/meetinghttptypes.h"
#include "im/meetinginfo.h"
#include "im/vlmeetingstatus.h"
#include "invite/vlgooglecalendarwinmgr.h"
#include "invite/vlinvitationmgr.h"
#include "invite/vllocalcalendarwinmgr.h"
#include "invite/vloutlookcalendarwinmgr.h"
#include "rest/gcdisposal.h"
#include "rest/userloginbosshttpapiaction.h"
#include "restpeer.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "shell/meetingnumbertext.h"
#include "shell/vlsignaler.h"

// GoogleTest finds PrintTo by argument-dependent lookup, so it must sit in the namespace of
// QString. The macros open that namespace when Qt is built inside one and expand to nothing
// otherwise. With it, a failed comparison prints readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// Upper limit in milliseconds for one wait, used both by waitUntil and by the waits on signal
// spies.
constexpr int kWaitMs = 10000;
constexpr uint kAliceRoom = 5001;      // alice hosts it, single
constexpr uint kRecurringRoom = 5002;  // alice hosts it, weekly

bool waitUntil(const std::function<bool()>& done) { return testsupport::WaitUntil(done, kWaitMs); }

// Builds the message that the notice signal carries. The meeting id can be left out by tests whose
// manager compares only the room id.
Im::User::Meeting2Info notice(quint64 roomId, quint64 meetingId = 0) {
    Im::User::Meeting2Info info;
    info.set_room_id(roomId);
    info.set_meeting_id(meetingId);
    return info;
}

// The REST server, its thread pool and the window managers created in SetUpTestSuite live for the
// whole suite. The list and detail managers are rebuilt for each test, so whatever a test changes
// in the longer-lived objects has to be undone in SetUp or TearDown.
class HomeDetailTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The harness must be running first: s_pool refers to the harness's own pointer, and its
        // value is read on the next line.
        ASSERT_NO_FATAL_FAILURE(resttest::RestPeerHarness::Start());
        HomeRestEnv::setThreadPool(s_pool);
        // Objects handed to the collector are only stored here. They stay alive until the suite
        // ends, when DisposeCollected takes the list.
        HomeRestEnv::setCollector([](VelmoraGcData* data) { s_collected.push_back(data); });
        LoginUserMgr::createInstance();
        VlMeetingStatus::createInstance();
        VlMeetingInfoMgr::createInstance();
        VlScheduleMeetingWinMgr::createInstance();
        VlInvitationMgr::createInstance();
        VlGoogleCalendarWinMgr::createInstance();
        VlLocalCalendarWinMgr::createInstance();
        VlOutlookCalendarWinMgr::createInstance();
    }
    static void TearDownTestSuite() {
        // The collected objects are disposed of first, then the environment lets go of the pool
        // and the collector, and the managers go in reverse order of creation. The harness stops
        // last because the pool comes from it.
        testgc::DisposeCollected(s_collected);
        HomeRestEnv::setThreadPool(nullptr);
        HomeRestEnv::setCollector(nullptr);
        VlOutlookCalendarWinMgr::destroyInstance();
        VlLocalCalendarWinMgr::destroyInstance();
        VlGoogleCalendarWinMgr::destroyInstance();
        VlInvitationMgr::destroyInstance();
        VlScheduleMeetingWinMgr::destroyInstance();
        VlMeetingInfoMgr::destroyInstance();
        VlMeetingStatus::destroyInstance();
        LoginUserMgr::destroyInstance();
        resttest::RestPeerHarness::Stop();
    }
    void SetUp() override {
        // Server state and meeting status are put back before signing in. The recorded requests
        // are cleared after it, so that sent() reports only what the test itself causes, and the
        // managers are created with alice already logged in.
        resttest::RestPeerHarness::Reset();
        s_peer->SetSeededInvitees(kAliceRoom, 0);
        VlMeetingStatus::getInstance()->reset();
        ASSERT_EQ(signIn("alice", "alice-demo"), 0);
        s_peer->ClearRequests();
        m_lists = VlMeetingListMgr::createInstance();
        m_detailMgr = VlScheduleMeetingDetailMgr::createInstance();
        m_recurringMgr = RecurringMeetingDetailWinMgr::createInstance();
    }
    // The per-test managers go in reverse order of creation. The running-meeting probe and the
    // show states belong to objects that outlive the test, so they are put back by hand; a window
    // left shown would satisfy a later check for the wrong reason.
    void TearDown() override {
        RecurringMeetingDetailWinMgr::destroyInstance();
        VlScheduleMeetingDetailMgr::destroyInstance();
        VlMeetingListMgr::destroyInstance();
        HomeRestEnv::setRunningMeetingProbe(nullptr);
        for (VlQuickWinMgr* mgr : std::initializer_list<VlQuickWinMgr*>{
                 VlMeetingInfoMgr::getInstance(), VlScheduleMeetingWinMgr::getInstance(),
                 VlInvitationMgr::getInstance(), VlGoogleCalendarWinMgr::getInstance(),
                 VlLocalCalendarWinMgr::getInstance(), VlOutlookCalendarWinMgr::getInstance()})
            mgr->setShowState(false);
    }

    static int signIn(const char* name, const char* password) {
        return resttest::SignIn(s_pool, name, password,
                                QString::fromLatin1(name) + QStringLiteral("@demo.velmora.test"));
    }

    // Returns the recorded requests whose path ends in the given text, in the order they were
    // recorded, so a prefix in front of the path does not matter. The length is compared first
    // because the subtraction is unsigned and would wrap around for a shorter path.
    static std::vector<restpeer::RecordedRequest> sent(const std::string& path) {
        std::vector<restpeer::RecordedRequest> hits;
        for (const auto& r : s_peer->Requests())
            if (r.path.size() >= path.size() && r.path.compare(r.path.size() - path.size(), path.size(), path) == 0)
                hits.push_back(r);
        return hits;
    }

    // Key of the current login. Answers carry the key they were requested with, and the tests use
    // this one to build answers that count.
    static QString keyCode() { return LoginUserMgr::getInstance()->loginUser()->keyCode(); }

    // These are references to the harness's pointers, not copies, so they follow the values set
    // when the harness starts even though they are bound earlier.
    static inline restpeer::RestPeer*& s_peer = resttest::RestPeerHarness::peer;
    static inline CThreadPool*& s_pool = resttest::RestPeerHarness::pool;
    static std::vector<VelmoraGcData*> s_collected;
    VlMeetingListMgr* m_lists = nullptr;
    VlScheduleMeetingDetailMgr* m_detailMgr = nullptr;
    RecurringMeetingDetailWinMgr* m_recurringMgr = nullptr;
};

std::vector<VelmoraGcData*> HomeDetailTest::s_collected;

// ---- scheduled-meeting detail ----

TEST_F(HomeDetailTest, FortyFiveInviteesCountFortyFiveAndPageTwoAppendsFifteen) {
    // 45 invitees at 30 to a page make two pages, 30 rows and then 15. The number is set before
    // load because the first page is requested there.
    s_peer->SetSeededInvitees(kAliceRoom, 45);
    ScheduleMeetingDetailImpl detail;
    detail.load(kAliceRoom);
    EXPECT_TRUE(detail.loading());
    ASSERT_TRUE(waitUntil([&] { return !detail.loading(); }));
    // The count is the total reported by the server, not the number of loaded rows: it is 45
    // already while the model holds 30.
    EXPECT_EQ(detail.inviterCount(), 45);
    InviterListModel* rows = detail.inviterModel();
    ASSERT_EQ(rows->rowCount(), 30);
    EXPECT_EQ(rows->data(rows->index(0), InviterListModel::NameRole).toString(), "Guest 1");
    EXPECT_EQ(rows->data(rows->index(29), InviterListModel::EmailRole).toString(), "guest30@guests.velmora.test");
    EXPECT_EQ(detail.meetingInfo()->roomId(), kAliceRoom);
    EXPECT_EQ(detail.meetingInfo()->num(), "88000001");
    EXPECT_TRUE(detail.meetingInfo()->isHostMeeting());

    detail.loadInviterMore();
    EXPECT_TRUE(detail.loading());
    // The refusal shows only in the number of requests: a second call that got through would make
    // three below instead of two.
    detail.loadInviterMore();  // refused while the page is on its way
    ASSERT_TRUE(waitUntil([&] { return !detail.loading(); }));
    ASSERT_EQ(rows->rowCount(), 45);
    EXPECT_EQ(detail.inviterCount(), 45);
    EXPECT_EQ(rows->data(rows->index(44), InviterListModel::NameRole).toString(), "Guest 45");

    detail.loadInviterMore();  // the last page said no next page
    // Loading is checked right after the call, without waiting, so it shows that no request was
    // started.
    EXPECT_FALSE(detail.loading());
    const auto pages = sent("/cli/meeting/get");
    ASSERT_EQ(pages.size(), 2u);
    // The body is compared as exact text, so the order of the fields and the quoted type count
    // too, not only the values.
    EXPECT_EQ(pages[1].body, "{\"roomId\":5001,\"type\":\"2\",\"pageNo\":2,\"pageSize\":30}");
}

TEST_F(HomeDetailTest, LoadingStaysOnUntilTheLastAwaitedAnswerOfTheRoom) {
    // No pool: nothing goes out, the answers are handed in by hand.
    HomeRestEnv::setThreadPool(nullptr);
    ScheduleMeetingDetailImpl detail;
    // The pool comes back as soon as the object is built, so only this detail object works without
    // one and later tests find the environment as before.
    HomeRestEnv::setThreadPool(s_pool);
    QSignalSpy errors(&detail, &ScheduleMeetingDetailImpl::signLoadError);
    detail.load(kAliceRoom);

    // The param part repeats what was asked for, room and login key; these decide whether an
    // answer belongs to the current load.
    auto detailAnswer = [](uint roomId, const QString& key) {
        VlMeetingDetail d;
        d.param.roomId = roomId;
        d.param.keyCode = key;
        d.response.meetingInfo.roomId = roomId;
        return QVariant::fromValue(d);
    };
    // Each of the three invitees has a different name source filled in, so the names checked at
    // the end show how a row gets its text.
    auto inviterAnswer = [](uint roomId, const QString& key) {
        VlMeetingInviter v;
        v.param.roomId = roomId;
        v.param.keyCode = key;
        v.response.pageNo = 1;
        v.response.dataTotal = 3;
        v.response.inviterList.resize(3);
        v.response.inviterList[0].remarkName = "Remark";
        v.response.inviterList[1].email = "nobody@velmora.test";
        v.response.inviterList[2].firstName = "Ann";
        v.response.inviterList[2].lastName = "Lee";
        return QVariant::fromValue(v);
    };
    // The detail fails; the invitees are still out.
    detail.slotMeetingDetailHttpActionResult(20001, detailAnswer(kAliceRoom, keyCode()));
    // A failed answer still counts as an answer. Two were awaited, one has arrived, so loading
    // stays on while the error is reported at once.
    EXPECT_TRUE(detail.loading());
    EXPECT_EQ(errors.count(), 1);
    // Answers of an earlier login or an earlier room do not count.
    detail.slotInviterHttpActionResult(0, inviterAnswer(kAliceRoom, "an-earlier-login"));
    detail.slotInviterHttpActionResult(0, inviterAnswer(4242, keyCode()));
    // Neither foreign answer may end the loading or add rows: the first has the right room with a
    // wrong key, the second the right key with a wrong room.
    EXPECT_TRUE(detail.loading());
    EXPECT_EQ(detail.inviterModel()->rowCount(), 0);
    detail.slotInviterHttpActionResult(0, inviterAnswer(kAliceRoom, keyCode()));
    // This was the last awaited answer, so loading ends although the detail itself failed.
    EXPECT_FALSE(detail.loading());
    EXPECT_EQ(detail.inviterCount(), 3);
    const InviterListModel* rows = detail.inviterModel();
    const QStringList names = {rows->data(rows->index(0), InviterListModel::NameRole).toString(),
                               rows->data(rows->index(1), InviterListModel::NameRole).toString(),
                               rows->data(rows->index(2), InviterListModel::NameRole).toString()};
    // A remark name is shown as it is, an invitee with only an e-mail address gets the part before
    // the @, and first and last name are joined with a space.
    EXPECT_EQ(names, QStringList({"Remark", "nobody", "Ann Lee"}));
    EXPECT_TRUE(detail.meetingInfo()->title().isEmpty());  // the failed detail leaves the fields blank
}

TEST_F(HomeDetailTest, SetRoomIdAlwaysAnnouncesAndReloadsOnlyTheShownRoom) {
    QSignalSpy changed(m_detailMgr, &VlScheduleMeetingDetailMgr::roomIdChanged);
    m_detailMgr->setRoomId(kAliceRoom);
    m_detailMgr->setRoomId(kAliceRoom);
    // Setting the same room twice gives two signals. The signal doubles as the request to reload,
    // so suppressing it for an equal value would lose a refresh.
    EXPECT_EQ(changed.count(), 2);

    changed.clear();
    // The result is true in all three calls, whether or not a reload follows; only the signal
    // count tells them apart.
    EXPECT_TRUE(m_detailMgr->refreshIfShowing(kAliceRoom));  // hidden
    m_detailMgr->setShowState(true);
    EXPECT_TRUE(m_detailMgr->refreshIfShowing(4242));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(m_detailMgr->refreshIfShowing(kAliceRoom));
    EXPECT_EQ(changed.count(), 1);

    changed.clear();
    // Hiding sets the room to 0 without the signal, since announcing it would look like a request
    // to load room 0.
    m_detailMgr->setShowState(false);  // hiding forgets the room quietly
    EXPECT_EQ(m_detailMgr->roomId(), 0u);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(HomeDetailTest, MeetingNoticesReloadCloseOrAreIgnored) {
    enum Outcome { Reload, Close, Nothing };
    // Types 1024 to 1026 reload, 1027, 1028 and 1030 close, and 1029 does neither. The ids with
    // high bits guard the comparison width: 4294972297 is 2^32 + 5001, and cut to 32 bits it would
    // pass for room 5001.
    const struct {
        int type;
        quint64 roomId;
        bool success;
        Outcome outcome;
    } cases[] = {
        {1024, kAliceRoom, true, Reload},
        {1025, kAliceRoom, true, Reload},
        {1026, kAliceRoom, true, Reload},
        {1027, kAliceRoom, true, Close},
        {1028, kAliceRoom, true, Close},
        {1030, kAliceRoom, true, Close},
        {1029, kAliceRoom, true, Nothing},
        {1024, (quint64{1} << 32) | kAliceRoom, true, Nothing},  // same low bits, high bits set
        {1027, (quint64{1} << 63) | kAliceRoom, true, Nothing},
        {1027, kAliceRoom, false, Nothing},
        {1025, 4242, true, Nothing},
    };
    // The window is not shown in this test, so the notices are matched by room id alone, unlike
    // refreshIfShowing.
    m_detailMgr->setRoomId(kAliceRoom);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " room " << c.roomId << " success " << c.success);
        // New spies for each row start counting at zero, so one notice cannot hide behind the
        // signals of the one before.
        QSignalSpy reloads(m_detailMgr, &VlScheduleMeetingDetailMgr::roomIdChanged);
        QSignalSpy closes(m_detailMgr, &VlQuickWinMgr::signalClose);
        emit ImBizService::getInstance()->sgl_recvMeetingMsg(c.success, static_cast<Im::Base::MsgType>(c.type),
                                                             notice(c.roomId));
        // Read directly after the emit with no event loop in between, so the manager has to react
        // within the emit itself.
        EXPECT_EQ(reloads.count(), c.outcome == Reload ? 1 : 0);
        EXPECT_EQ(closes.count(), c.outcome == Close ? 1 : 0);
        // A close notice only asks the window to close. The room is forgotten later, when the
        // window is hidden.
        EXPECT_EQ(m_detailMgr->roomId(), kAliceRoom);
    }
}

// Three sources can close the window: a stop response, a cancelled meeting and a declined one.
// Each is first sent for room 4242, which must have no effect, and then for the shown room.
TEST_F(HomeDetailTest, StopCancelAndDeclineCloseOnlyTheirRoom) {
    m_detailMgr->setRoomId(kAliceRoom);
    QSignalSpy closes(m_detailMgr, &VlQuickWinMgr::signalClose);
    MeetingStopResponse other;
    other.roomId = 4242;
    emit VLSignaler::getInstance()->sig_meeting_stopResponse(other);
    emit m_lists->getScheduleImpl()->signalCancelMeeting(4242);
    emit m_lists->getScheduleImpl()->signalRefuseMeeting(4242);
    EXPECT_EQ(closes.count(), 0);
    MeetingStopResponse stopped;
    // The stop response holds the room as a signed int while the manager uses an unsigned id,
    // hence the cast.
    stopped.roomId = static_cast<int>(kAliceRoom);
    emit VLSignaler::getInstance()->sig_meeting_stopResponse(stopped);
    emit m_lists->getScheduleImpl()->signalCancelMeeting(kAliceRoom);
    emit m_lists->getScheduleImpl()->signalRefuseMeeting(kAliceRoom);
    EXPECT_EQ(closes.count(), 3);
}

TEST_F(HomeDetailTest, NumberIsGroupedByTheMeetingWindowsRule) {
    // A dash follows the third and the sixth digit and the rest stays together, so 8 digits end in
    // a group of two and 10 in a group of four. No dash is put at the end of "123". Text with
    // anything but digits, a minus sign included, comes back unchanged.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"123456789", "123-456-789"},
        {"12345678", "123-456-78"},
        {"1234567890", "123-456-7890"},
        {"12345", "123-45"},
        {"123", "123"},
        {"", ""},
        {"12a456789", "12a456789"},
        {"-12345", "-12345"},
    };
    ScheduleMeetingDetailImpl detail;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(detail.groupedNumber(QString::fromLatin1(c.in)), QString::fromLatin1(c.out));
    }
    // The meeting window's own entry gives the same text.
    EXPECT_EQ(groupMeetingNumber(123456789), detail.groupedNumber("123456789"));
    // The number goes through its text form, where the minus sign keeps it from being grouped.
    EXPECT_EQ(groupMeetingNumber(-5), "-5");
}

TEST_F(HomeDetailTest, CalendarCopiesAreSingleOccurrences) {
    ScheduleMeetingDetailImpl detail;
    MeetingInfo weekly;
    weekly.setTitle("Weekly sync");
    // The repeat flag has to be on at the start, or the copies would be single meetings without
    // anything having been cleared.
    weekly.setIsRepeat(true);
    detail.setMeetingInfo(&weekly);
    detail.syncGoogleCalendar(30);
    detail.syncLocalCalendar();
    detail.syncOutlookCalendar();
    EXPECT_EQ(VlGoogleCalendarWinMgr::getInstance()->reminderMinutes(), 30);
    // Each calendar manager has its own meeting object, so all three are checked. The title shows
    // that the copy was really filled and that the cleared flag is not just that of an empty
    // meeting.
    for (MeetingInfo* copy :
         {VlGoogleCalendarWinMgr::getInstance()->meetingInfo(), VlLocalCalendarWinMgr::getInstance()->meetingInfo(),
          VlOutlookCalendarWinMgr::getInstance()->meetingInfo()}) {
        EXPECT_EQ(copy->title(), "Weekly sync");
        EXPECT_FALSE(copy->isRepeat());
    }
    EXPECT_TRUE(detail.meetingInfo()->isRepeat());  // the shown meeting keeps its rule
    EXPECT_TRUE(VlOutlookCalendarWinMgr::getInstance()->showState());
}

TEST_F(HomeDetailTest, EditOpensTheRunningMeetingsWindowOrTheFormWithAnUnsignedId) {
    ScheduleMeetingDetailImpl detail;
    // The probe answers for running meetings and says yes only for room 5001. TearDown removes it
    // again, because it is set on the shared environment.
    HomeRestEnv::setRunningMeetingProbe([](uint32_t id) { return id == kAliceRoom; });
    detail.edit(kAliceRoom);
    EXPECT_TRUE(VlMeetingInfoMgr::getInstance()->showState());
    // A running meeting opens its information window, and the edit form must stay closed.
    EXPECT_FALSE(VlScheduleMeetingWinMgr::getInstance()->showState());

    detail.edit(4294967295L);  // the top id stays positive
    EXPECT_TRUE(VlScheduleMeetingWinMgr::getInstance()->showState());
    // 4294967295 is the largest 32-bit unsigned value. Passed through a signed 32-bit type it
    // would be -1 and reach the 64-bit room id as 18446744073709551615.
    EXPECT_EQ(VlScheduleMeetingWinMgr::getInstance()->roomId(), 4294967295ULL);

    detail.invite(kAliceRoom);
    EXPECT_EQ(VlInvitationMgr::getInstance()->roomId(), kAliceRoom);
}

// ---- recurring meetings ----

TEST_F(HomeDetailTest, RecurringListLoadsAndAFirstPageReplacesIt) {
    RecurringMeetingListImpl* list = m_lists->getRecurringImpl();
    MeetingListModel* model = list->getRecurringMeetingListModel();
    list->load();
    ASSERT_TRUE(waitUntil([&] { return model->rowCount() > 0; }));
    // Taken as the reference for the second load: if a first page were appended, the count would
    // come out at twice this number.
    const int rows = model->rowCount();
    EXPECT_TRUE(model->roomIdExist(kRecurringRoom));
    EXPECT_FALSE(model->roomIdExist(kAliceRoom));
    EXPECT_FALSE(list->loadMoreEnable());
    list->load();
    // The first load already left loadMoreEnable false, so the second recorded request is what
    // shows that the reload went out.
    ASSERT_TRUE(waitUntil([&] { return sent("/cli/meeting/list").size() == 2 && !list->loadMoreEnable(); }));
    ASSERT_TRUE(waitUntil([&] { return model->rowCount() == rows; }));
    // Pending events are run once more before the final count, so rows that arrive late would
    // still be noticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(model->rowCount(), rows);

    // details() of a listed meeting fills the window's manager; of another it opens nothing.
    EXPECT_TRUE(list->details(4242));
    // The call for room 4242 returned true although the meeting is not listed, so the show state
    // has to be checked to see that nothing opened.
    EXPECT_FALSE(m_recurringMgr->showState());
    EXPECT_TRUE(list->details(kRecurringRoom));
    EXPECT_EQ(m_recurringMgr->roomNo(), "88000002");
    EXPECT_EQ(m_recurringMgr->roomId(), kRecurringRoom);
    EXPECT_TRUE(m_recurringMgr->showState());

    list->clear();
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(HomeDetailTest, CancellingTheRepetitionSendsASingleMeeting) {
    RecurringMeetingListImpl* list = m_lists->getRecurringImpl();
    QSignalSpy cancelled(list, &RecurringMeetingListImpl::signalCancelRepeat);
    // A true result only says that the request was started. The outcome comes later through
    // signalCancelRepeat or signalCancelRepeatFailed.
    ASSERT_TRUE(list->cancel(kRecurringRoom, "Weekly", 1700003600, 1700007200, "085", "Notes"));
    ASSERT_TRUE(cancelled.wait(kWaitMs));
    EXPECT_EQ(cancelled.at(0).at(0).toUInt(), kRecurringRoom);
    const auto updates = sent("/cli/meeting/update");
    ASSERT_EQ(updates.size(), 1u);
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(updates[0].body)).object();
    EXPECT_EQ(body.value("roomId").toInt(), static_cast<int>(kRecurringRoom));
    EXPECT_EQ(body.value("isRepeatRule").toString(), "1");
    // Asserted separately because a missing key also reads as an empty string: the rule must be
    // sent, and sent empty.
    ASSERT_TRUE(body.contains("repeatRule"));
    EXPECT_EQ(body.value("repeatRule").toString(), "");
    EXPECT_EQ(body.value("timeZoneCode").toString(), "085");
    EXPECT_EQ(body.value("roomName").toString(), "Weekly");
    EXPECT_EQ(body.value("roomDesc").toString(), "Notes");
    // 1700003600 is 23:13:20 UTC on 14 November 2023. The seconds are cut to 00, and the end time
    // one hour later falls on the next day.
    EXPECT_EQ(body.value("startTime").toString(), "2023-11-14 23:13:00");
    EXPECT_EQ(body.value("endTime").toString(), "2023-11-15 00:13:00");

    // The server now lists it as a single meeting.
    MeetingListModel* model = list->getRecurringMeetingListModel();
    list->load();
    // SetUp cleared the requests and nothing earlier in this test loads the list, so one list
    // request means that this load went out.
    ASSERT_TRUE(waitUntil([&] { return sent("/cli/meeting/list").size() == 1 && !list->loadMoreEnable(); }));
    ASSERT_TRUE(waitUntil([&] { return !model->roomIdExist(kRecurringRoom); }));

    // Weekly again, for the cases that list it.
    VlMeetingUpdateHttp restore;
    // The spy is set up before the request, and the test waits for the answer, so the weekly rule
    // is back on the server before it ends.
    QSignalSpy restored(&restore, &VlMeetingUpdateHttp::sigMeetingUpdateResult);
    MeetingInfo weekly;
    weekly.setIsRepeat(true);
    restore.request(kRecurringRoom, "Weekly", "", "", "", "", &weekly);
    ASSERT_TRUE(restored.wait(kWaitMs));
    // The first argument is the result code; 0 is success.
    EXPECT_EQ(restored.at(0).at(0).toInt(), 0);
}

TEST_F(HomeDetailTest, ARefusedCancelIsNotReportedAsDone) {
    RecurringMeetingListImpl* list = m_lists->getRecurringImpl();
    QSignalSpy cancelled(list, &RecurringMeetingListImpl::signalCancelRepeat);
    QSignalSpy failed(list, &RecurringMeetingListImpl::signalCancelRepeatFailed);
    // The call still returns true: the client does not know that the room is missing, and the
    // refusal comes from the server.
    ASSERT_TRUE(list->cancel(4242, "Nobody's", 1700003600, 1700007200, "085", ""));  // no such meeting
    ASSERT_TRUE(failed.wait(kWaitMs));
    EXPECT_EQ(failed.at(0).at(0).toUInt(), 4242u);
    // The second argument carries the text of the failure and must not be empty.
    EXPECT_FALSE(failed.at(0).at(1).toString().isEmpty());
    EXPECT_EQ(cancelled.count(), 0);

    // A result of another login changes nothing at all.
    VlMeetingUpdate other;
    other.param.roomId = kRecurringRoom;
    // Code 0 and an existing room would make this a success, so the foreign key is the only reason
    // for it to be ignored.
    other.param.keyCode = "an-earlier-login";
    list->slotCancelRepeatResult(0, QVariant::fromValue(other));
    EXPECT_EQ(cancelled.count(), 0);
    EXPECT_EQ(failed.count(), 1);
}

TEST_F(HomeDetailTest, RecurringDetailManagerReactsOnlyWhileShown) {
    m_recurringMgr->setMeeting("88000002", kRecurringRoom, "Alice Demo");
    RecurringMeetingListImpl* list = m_lists->getRecurringImpl();
    // The notice names the same room in every row; what must agree is its meeting id with the
    // shown number 88000002. A successful result and a shown window are needed as well, and each
    // of the last three rows breaks one of these conditions.
    const struct {
        bool shown;
        bool success;
        quint64 meetingId;
        bool refresh;
    } cases[] = {
        {true, true, 88000002, true},
        {true, true, 88000001, false},
        {true, false, 88000002, false},
        {false, true, 88000002, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "shown " << c.shown << " success " << c.success << " " << c.meetingId);
        // The qualified call runs the base class version and skips any override. Hiding through
        // the manager itself empties the room number, so the hidden row would then be ignored for
        // lack of a meeting and not because the window is hidden.
        m_recurringMgr->VlQuickWinMgr::setShowState(c.shown);
        if (c.shown) m_recurringMgr->setMeeting("88000002", kRecurringRoom, "Alice Demo");
        QSignalSpy refreshes(m_recurringMgr, &RecurringMeetingDetailWinMgr::signalRefresh);
        QSignalSpy cancels(m_recurringMgr, &RecurringMeetingDetailWinMgr::signalCancelRepeat);
        emit ImBizService::getInstance()->sgl_recvMeetingMsg(c.success, Im::Base::MSG_TYPE_MEETING_1029,
                                                             notice(kRecurringRoom, c.meetingId));
        EXPECT_EQ(refreshes.count(), c.refresh ? 1 : 0);
        emit list->signalCancelRepeat(kRecurringRoom);
        // A cancelled repetition is passed on whenever the window is shown, whatever became of the
        // notice before it.
        EXPECT_EQ(cancels.count(), c.shown ? 1 : 0);
        MeetingStopResponse stopped;
        // This manager matches a stop response by room number; the room id is left unset here.
        stopped.roomNo = 88000002;
        emit VLSignaler::getInstance()->sig_meeting_stopResponse(stopped);
        emit m_lists->getHistoricalImpl()->signalHistoricalMeetingRemove("88000002", kRecurringRoom);
        // The stop response and the removal from the history add one refresh each while shown. The
        // first row therefore ends at 3, the second and third at 2, and the hidden one at 0.
        EXPECT_EQ(refreshes.count(), (c.refresh ? 1 : 0) + (c.shown ? 2 : 0));
    }
}

TEST_F(HomeDetailTest, ReopeningTheSameRecurringMeetingAnnouncesItAgain) {
    QSignalSpy numbers(m_recurringMgr, &RecurringMeetingDetailWinMgr::roomNoChanged);
    QSignalSpy hosts(m_recurringMgr, &RecurringMeetingDetailWinMgr::chairmanChanged);
    m_recurringMgr->setMeeting("88000002", kRecurringRoom, "Alice Demo");
    m_recurringMgr->setMeeting("88000002", kRecurringRoom, "Alice Demo");
    // The number signals only a change, the host name every set. Opening the same meeting twice in
    // a row thus gives one signal and two.
    EXPECT_EQ(numbers.count(), 1);  // only a change
    EXPECT_EQ(hosts.count(), 2);    // every set
    m_recurringMgr->setShowState(true);
    m_recurringMgr->setShowState(false);
    // Hiding empties the number without a signal. That makes the next setMeeting a change again,
    // from empty to 88000002, so a reopened window is told to load.
    EXPECT_TRUE(m_recurringMgr->roomNo().isEmpty());
    EXPECT_EQ(numbers.count(), 1);
    m_recurringMgr->setMeeting("88000002", kRecurringRoom, "Alice Demo");
    EXPECT_EQ(numbers.count(), 2);
}

TEST_F(HomeDetailTest, StartingDuringAMeetingIsRefused) {
    RecurringMeetingDetailImpl detail;
    QSignalSpy errors(&detail, &RecurringMeetingDetailImpl::signLoadError);
    // The refusal depends only on this shared flag, not on which meeting is running.
    VlMeetingStatus::getInstance()->setIsInMeeting(true);
    detail.start("88000002");
    ASSERT_EQ(errors.count(), 1);
    // The leading space is part of the expected text.
    EXPECT_EQ(errors.at(0).at(0).toString(), " The meeting is in progress, you can not do this now.");
    VlMeetingStatus::getInstance()->setIsInMeeting(false);
    detail.start("88000002");  // no meeting entry in this program: nothing, and no refusal
    // The count stays at the one error from before, so the second start was not refused.
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(detail.currentMeetingInfo(), nullptr);
    EXPECT_NE(detail.meetingInfoImpl(), nullptr);
}

}  // namespace
