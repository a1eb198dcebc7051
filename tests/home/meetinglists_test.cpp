// The meeting lists against the local REST server: the bytes each wrapper
// sends, one list request at a time, paging by the page asked for, results
// of an earlier login, the collector's grace period, the upcoming and past
// lists over seeded meetings, the actions on a listed meeting, and the
// detail loader keeping only its latest answer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <functional>
#include <vector>

#include "../support/collectedwrappers.h"
#include "../support/restpeerharness.h"
#include "../support/restsignin.h"
#include "../support/waitscale.h"
#include "home/meetingdetailimpl.h"
#include "home/meetinglistmodel.h"
#include "home/vlcancelmeetinghttp.h"
#include "home/vlmeetingdetailhttp.h"
#include "home/vlmeetinginfomgr.h"
#include "home/vlmeetinginviterhttp.h"
#include "home/vlmeetinglistgroupmodel.h"
#include "home/vlmeetinglisthistoricalimpl.h"
#include "home/vlmeetinglisthttp.h"
#include "home/vlmeetinglistmgr.h"
#include "home/vlmeetinglistscheduleimpl.h"
#include "homefixtures.h"
#include "im/homerestenv.h"
#include "im/meetinghttptypes.h"
#include "im/meetinginfo.h"
#include "im/vlmeetingstatus.h"
#include "invite/vlinvitationmgr.h"
#include "rest/basehttprequest.h"
#include "rest/gcdisposal.h"
#include "rest/threadpool.h"
#include "rest/uchttpapikeymgr.h"
#include "rest/userloginbosshttpapiaction.h"
#include "restpeer.h"
#include "shell/loginuser.h"
#include "shell/loginusermgr.h"
#include "shell/vlsignaler.h"
#include "velmora_test_paths.h"
#include "widgets/meessageboxcell.h"
#include "widgets/vlpushbutton.h"

namespace {

// The limit that waitUntil passes on, 10000 ms times the scale from the test support. It is an
// upper bound for a failing test, not a delay that the tests count on.
constexpr int kWaitMs = 10000 * testsupport::kWaitScale;

// Callers wrap this in ASSERT_TRUE where the next lines read a spy's first entry or a recorded
// request. A timeout then ends the test instead of letting it index an empty list.
bool waitUntil(const std::function<bool()>& done) { return testsupport::WaitUntil(done, kWaitMs); }

// The code under test opens its boxes itself and hands back no pointer, so the box is looked up
// among the top-level widgets. The first visible one wins, and Qt promises no order. A test
// therefore answers one box before it expects another. The result is null when no box is visible.
MeessageBoxCell* shownBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<MeessageBoxCell*>(w); box && box->isVisible()) return box;
    return nullptr;
}

// Run after a click on a box, so that deletions Qt has put off are carried out before shownBox
// searches again.
void flushBoxes() { testsupport::FlushDeferredDeletes(); }

// Seeded meetings: alice (1001) hosts all but the running one of bob.
std::vector<restpeer::SeedMeeting> seeds(int fillers) {
    // Days are counted from the current date, so tomorrow's and later meetings are still ahead
    // whenever the suite runs. The tests work out their expected group titles from the same date.
    const QDate today = QDate::currentDate();
    // Seeds take milliseconds while localSeconds gives seconds. The value is made a signed 64-bit
    // number before it is multiplied by 1000.
    auto ms = [](const QDate& day, int h, int m) {
        return static_cast<int64_t>(hometest::localSeconds(day, h, m)) * 1000;
    };
    std::vector<restpeer::SeedMeeting> list;
    // Type 1 seeds go to the upcoming list and type 2 seeds to the past one, matching the type
    // number the list wrapper sends.
    auto add = [&](int type, uint32_t id, const char* name, const char* status, int64_t start, int64_t owner = 1001,
                   const char* ownerName = "Alice Demo") {
        restpeer::SeedMeeting s;
        s.listType = type;
        s.roomId = id;
        // The meeting number follows from the id: room 601 gets "770601". Tests that start, join
        // or remove a meeting write that number out by hand, so a change of the base must reach
        // them too.
        s.number = std::to_string(770000 + id);
        s.name = name;
        s.ownerId = owner;
        s.ownerName = ownerName;
        s.status = status;
        s.hopeStartMs = start;
        s.hopeEndMs = start + 3600000;
        // Real times are given only to a past meeting that took place. Room 801 with status 2 gets
        // a real start and an end 30 minutes later, while 802 with status 3 keeps the defaults.
        if (type == 2 && std::string(status) != "3") {
            s.realStartMs = start;
            s.realEndMs = start + 1800000;
        }
        list.push_back(s);
    };
    add(1, 601, "Today", "0", ms(today, 10, 0));
    add(1, 602, "Bob's running", "1", ms(today, 8, 0), 1002, "Bob Demo");
    add(1, 603, "Tomorrow", "0", ms(today.addDays(1), 9, 0));
    add(1, 604, "Near midnight", "0", ms(today.addDays(1), 23, 59));
    add(1, 605, "Next year", "0", ms(today.addYears(1), 9, 0));
    // Each filler starts one minute after the one before, all on one day: 35 of them run from 9:00
    // to 9:34 with ids 700 to 734. They push the upcoming list past one page of 30. Keep the
    // number at 60 or below, since minute 60 is no valid QTime.
    for (int i = 0; i < fillers; ++i) add(1, 700 + i, "Filler", "0", ms(today.addDays(3), 9, i));
    add(2, 801, "Held", "2", ms(today.addDays(-1), 9, 0));
    add(2, 802, "Never held", "3", ms(today.addDays(-2), 9, 0));
    // Built without add, so its list type stays at the default. It is there for the detail request
    // by id 901 and does not count in the totals the list tests expect.
    restpeer::SeedMeeting recurring;
    recurring.roomId = 901;
    recurring.number = "770901";
    recurring.name = "Weekly";
    recurring.ownerId = 1001;
    recurring.repeatRule = "WEEKLY;INTERVAL=1;BYDAY=MO";
    list.push_back(recurring);
    return list;
}

// Server, thread pool and managers live for the whole suite, while seeds, login and the list
// manager are renewed for each case. Wrappers collected in one case stay in s_collected until the
// suite ends, so a test that counts them must compare with the size it started from.
class HomeListsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A fatal assertion inside Start would return from Start alone. The macro makes this
        // function return as well, so the lines below do not run without a server and a pool.
        ASSERT_NO_FATAL_FAILURE(resttest::RestPeerHarness::Start());
        HomeRestEnv::setThreadPool(s_pool);
        // Stands in for the application's collector: wrappers are kept here and not deleted, which
        // lets a test ask them whether they are due. TearDownTestSuite disposes of them.
        HomeRestEnv::setCollector([](VelmoraGcData* data) { s_collected.push_back(data); });
        // The clock reads s_now on each call, so a test moves time on by changing that variable
        // and needs no real waiting.
        HomeRestEnv::setClock([] { return s_now; });
        LoginUserMgr::createInstance();
        VlMeetingStatus::createInstance();
        VlMeetingInfoMgr::createInstance();
        VlInvitationMgr::createInstance();
    }
    // The collected wrappers go first, while pool, managers and server still exist. Then the hooks
    // are taken out, the managers are destroyed in the reverse order of their creation, and the
    // server stops last.
    static void TearDownTestSuite() {
        testgc::DisposeCollected(s_collected);
        flushBoxes();
        HomeRestEnv::setThreadPool(nullptr);
        HomeRestEnv::setCollector(nullptr);
        HomeRestEnv::setClock(nullptr);
        VlInvitationMgr::destroyInstance();
        VlMeetingInfoMgr::destroyInstance();
        VlMeetingStatus::destroyInstance();
        LoginUserMgr::destroyInstance();
        resttest::RestPeerHarness::Stop();
    }
    // The order matters: the server is reset before it is seeded, and the login comes before the
    // list manager is created. A failed login ends the set-up at the ASSERT, before there are any
    // lists.
    void SetUp() override {
        resttest::RestPeerHarness::Reset();
        s_peer->SetSeededMeetings(seeds(35));
        VlMeetingStatus::getInstance()->reset();
        ASSERT_EQ(signIn("alice", "alice-demo"), 0);
        // Drops what the sign-in sent, so the tests count their own requests from zero.
        s_peer->ClearRequests();
        m_lists = VlMeetingListMgr::createInstance();
    }
    // The fault is lifted before the list manager goes, so a failed test does not leave the server
    // stalling or refusing the next one. The running-meeting probe is a global hook that one test
    // installs, so it is taken out here as well.
    void TearDown() override {
        s_peer->SetFault(restpeer::Fault::None);
        VlMeetingListMgr::destroyInstance();
        HomeRestEnv::setRunningMeetingProbe(nullptr);
        // Boxes can be left open when an assertion ends a test early. Answering No starts no
        // action, and clearing them keeps the next test's shownBox from finding an old question.
        while (MeessageBoxCell* box = shownBox()) {
            box->noButton()->click();
            flushBoxes();
        }
    }

    static int signIn(const char* name, const char* password) {
        return resttest::SignIn(s_pool, name, password,
                                QString::fromLatin1(name) + QStringLiteral("@demo.velmora.test"));
    }

    // Compares the end of the recorded path, so any prefix in front of it does not matter. The
    // length is checked first because the subtraction is unsigned and would wrap for a shorter
    // path. Hits are copies in the order they were recorded.
    static std::vector<restpeer::RecordedRequest> sent(const std::string& path) {
        std::vector<restpeer::RecordedRequest> hits;
        for (const auto& r : s_peer->Requests())
            if (r.path.size() >= path.size() && r.path.compare(r.path.size() - path.size(), path.size(), path) == 0)
                hits.push_back(r);
        return hits;
    }

    // Role 257 of the grouped model is the group's title: a day such as "2026-03-10", or "meeting"
    // for the running ones. Role 258 gives the model holding the group's meetings.
    static QStringList titles(const VlMeetingListGroupModel* model) {
        QStringList list;
        for (int row = 0; row < model->rowCount(); ++row) list << model->data(model->index(row), 257).toString();
        return list;
    }

    // Both getters go through m_lists at each call, so they follow when a test replaces the
    // manager. Pointers taken from them earlier do not.
    VlMeetingListScheduleImpl* schedule() const { return m_lists->getScheduleImpl(); }
    VlMeetingListHistoricalImpl* historical() const { return m_lists->getHistoricalImpl(); }
    // Loads the upcoming list's first page and waits for it.
    bool loadSchedule() {
        // The item total goes on counting when the list is cleared, so a reload is seen by a rise
        // above the earlier value and not by a fixed number. A page without meetings would make
        // this wait time out.
        const int before = schedule()->getScheduleGroupModel()->totalItemCount();
        schedule()->load();
        return waitUntil([&] { return schedule()->getScheduleGroupModel()->totalItemCount() > before; });
    }

    // These are references to the harness's own pointers, not copies. They show the peer and the
    // pool once Start has set them, although these statics are initialised earlier.
    static inline restpeer::RestPeer*& s_peer = resttest::RestPeerHarness::peer;
    static inline CThreadPool*& s_pool = resttest::RestPeerHarness::pool;
    static std::vector<VelmoraGcData*> s_collected;
    static int64_t s_now;
    VlMeetingListMgr* m_lists = nullptr;
};

std::vector<VelmoraGcData*> HomeListsTest::s_collected;
int64_t HomeListsTest::s_now = 1800000000;

TEST_F(HomeListsTest, WrappersSendTheirBodies) {
    // The constructor argument is the list type and comes back as "type": 2 in the body below.
    // Page 3 is asked for directly, without pages 1 and 2 before it.
    VlMeetingListHttp list(2);
    VlCancelMeetingHttp cancel;
    VlMeetingDetailHttp detail;
    QSignalSpy listDone(&list, &VlMeetingListHttp::httpApiActionResult);
    QSignalSpy cancelDone(&cancel, &VlCancelMeetingHttp::httpApiActionResult);
    QSignalSpy detailDone(&detail, &VlMeetingDetailHttp::httpApiActionResult);
    VlMeetingInviterHttp inviters;
    QSignalSpy invitersDone(&inviters, &VlPageHttp::httpApiActionResult);
    inviters.setRoomId(5001);
    ASSERT_TRUE(list.request(3));
    cancel.request(5001);
    detail.request(5002);
    inviters.request(2);
    // The four requests may finish in any order, so the wait covers them all before any recorded
    // body is looked at.
    ASSERT_TRUE(waitUntil(
        [&] { return listDone.count() && cancelDone.count() && detailDone.count() && invitersDone.count(); }));
    // Bodies are compared byte for byte. The list request is indented JSON with a newline at its
    // end, while the others are compact. The inviter request sends its type as the string "2", the
    // list request as a number.
    const struct {
        const char* path;
        const char* body;
    } cases[] = {
        {"/cli/meeting/list", "{\n    \"pageNo\": 3,\n    \"pageSize\": 30,\n    \"type\": 2\n}\n"},
        {"/cli/meeting/cancel", "{\"roomId\":5001}"},
        {"/cli/meeting/detail", "{\"roomId\":5002}"},
        {"/cli/meeting/get", "{\"roomId\":5001,\"type\":\"2\",\"pageNo\":2,\"pageSize\":30}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto hits = sent(c.path);
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits.front().body, c.body);
    }
    // The second signal argument carries the request's parameters or its response, so a receiver
    // can tell which room or page a result belongs to.
    EXPECT_EQ(cancelDone.at(0).at(1).value<MeetingCancelHttpApiParam>().roomId, 5001);
    EXPECT_EQ(detailDone.at(0).at(1).value<VlMeetingDetail>().response.meetingInfo.roomId, 5002u);
    EXPECT_EQ(invitersDone.at(0).at(1).value<VlMeetingInviter>().param.pageNo, 2);
}

// The seeded meetings the lists show are the ones the detail window opens:
// detail answers each (single and recurring), an unknown room is refused.
TEST_F(HomeListsTest, DetailAnswersEveryListedMeeting) {
    // Result 0 stands for an answered request. The unknown room 999 must come back with 20001 and
    // an empty name, which shows that no meeting data is filled in on refusal.
    const struct {
        uint32_t roomId;
        int result;
        const char* name;
        bool repeats;
    } cases[] = {
        {603, 0, "Tomorrow", false},
        {901, 0, "Weekly", true},
        {999, 20001, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.roomId);
        VlMeetingDetailHttp detail;
        QSignalSpy done(&detail, &VlMeetingDetailHttp::httpApiActionResult);
        detail.request(c.roomId);
        ASSERT_TRUE(waitUntil([&] { return done.count() == 1; }));
        EXPECT_EQ(done.at(0).at(0).toInt(), c.result);
        const HttpApiMeetingInfo info = done.at(0).at(1).value<VlMeetingDetail>().response.meetingInfo;
        EXPECT_EQ(info.roomName, QString::fromLatin1(c.name));
        EXPECT_EQ(info.isRepeat, c.repeats);
        // The seeded rule text "WEEKLY;INTERVAL=1;BYDAY=MO" must arrive parsed, so its frequency
        // can be read on its own.
        if (c.repeats) {
            EXPECT_EQ(info.repeatRule.FormatFreq(), QStringLiteral("WEEKLY"));
        }
    }
}

TEST_F(HomeListsTest, RemoveSendsOnlyTheRoomAndCarriesTheNumberBack) {
    // Loads the list first. Without the meeting in the model, its absence at the end would prove
    // nothing.
    historical()->load();
    ASSERT_TRUE(waitUntil([&] { return historical()->getHistoricalGroupModel()->rowCount() > 0; }));
    QSignalSpy removed(historical(), &VlMeetingListHistoricalImpl::signalHistoricalMeetingRemove);
    // This opens the question and returns with the box still on screen, which is why shownBox can
    // be asked straight away. The request goes out after Yes.
    historical()->delHistorical(QStringLiteral("770801"), 801);
    MeessageBoxCell* box = shownBox();
    ASSERT_NE(box, nullptr);
    box->yesButton()->click();
    ASSERT_TRUE(waitUntil([&] { return removed.count() == 1; }));
    EXPECT_EQ(removed.at(0).at(0).toString(), QStringLiteral("770801"));
    EXPECT_EQ(removed.at(0).at(1).toUInt(), 801u);
    ASSERT_EQ(sent("/cli/meeting/remove").size(), 1u);
    EXPECT_EQ(sent("/cli/meeting/remove").front().body, "{\"roomId\":801}");
    // Page 1 again, without the removed meeting.
    ASSERT_TRUE(waitUntil([&] { return sent("/cli/meeting/list").size() == 2; }));
    // A second wait is needed because the server records the request before its answer has reached
    // the model. A null target asks only whether the meeting is there.
    ASSERT_TRUE(waitUntil([&] { return !historical()->getHistoricalGroupModel()->findGroupItemInfo(801, nullptr); }));
}

TEST_F(HomeListsTest, OneListRequestInFlightAtATime) {
    VlMeetingListHttp list(1);
    QSignalSpy done(&list, &VlMeetingListHttp::httpApiActionResult);
    // Holds back the first answer, so the wrapper is still busy while the next two requests are
    // tried. Both the same page and another one must be refused.
    s_peer->SetFault(restpeer::Fault::Stall);
    EXPECT_TRUE(list.request(1));
    EXPECT_FALSE(list.request(1));
    EXPECT_FALSE(list.request(2));
    ASSERT_TRUE(waitUntil([&] { return sent("/cli/meeting/list").size() == 1; }));
    s_peer->SetFault(restpeer::Fault::None);
    ASSERT_TRUE(waitUntil([&] { return done.count() == 1; }));
    EXPECT_FALSE(list.inFlight());
    // Refused requests are not queued: after the first answer the server has still seen one
    // request. A caller that needs the page must ask again.
    EXPECT_EQ(sent("/cli/meeting/list").size(), 1u);
    EXPECT_TRUE(list.request(2));
}

TEST_F(HomeListsTest, ALateResultOfAnEarlierRequestLeavesTheCurrentOneAlone) {
    VlMeetingListHttp list(1);
    QSignalSpy done(&list, &VlMeetingListHttp::httpApiActionResult);
    s_peer->SetFault(restpeer::Fault::Stall);
    ASSERT_TRUE(list.request(1));  // request 1
    list.clearInFlight();          // logout
    ASSERT_TRUE(list.request(1));  // request 2, held by the server
    // Request 1's answer, already on its way when the flag was cleared.
    MeetingListHttpApiParam old;
    // The hand-made answer carries the current login's key, so it cannot be dropped as belonging
    // to another login. Its request number 1, against the current 2, is what gives it away.
    old.keyCode = LoginUserMgr::getInstance()->loginUser()->keyCode();
    emit list.workerResult(0, QVariant::fromValue(old), QVariant::fromValue(MeetingRecordsHttpApiResponse()),
                           old.keyCode, 1);
    // Lets a queued delivery of that answer happen. Otherwise the checks below could pass just
    // because nothing had arrived yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(done.count(), 0);
    EXPECT_TRUE(list.inFlight());
    EXPECT_FALSE(list.request(2));
    s_peer->SetFault(restpeer::Fault::None);
    // The one result counted here comes after the stall is lifted. Had the old answer cleared the
    // flag, a further request could have run beside request 2.
    ASSERT_TRUE(waitUntil([&] { return done.count() == 1; }));
    EXPECT_FALSE(list.inFlight());
}

TEST_F(HomeListsTest, WithoutAPoolARequestIsRefusedAndNothingStaysInFlight) {
    HomeRestEnv::setThreadPool(nullptr);  // no application either
    VlMeetingListHttp list(1);
    // The pool is back before the request is made, yet the request is refused: what counts is the
    // pool found when the wrapper was built.
    HomeRestEnv::setThreadPool(s_pool);
    EXPECT_FALSE(list.request(1));
    // A flag left set here would make the wrapper turn down all later requests, as no answer would
    // come to clear it.
    EXPECT_FALSE(list.inFlight());
}

TEST_F(HomeListsTest, WithoutACollectorTheListsStillLoad) {
    HomeRestEnv::setCollector(nullptr);  // no application: kept and swept here
    VlMeetingListGroupModel* model = schedule()->getScheduleGroupModel();
    // The outcome is stored and checked after the collector is back in place, so a failed load
    // cannot leave later tests without one.
    const bool loaded = loadSchedule();
    HomeRestEnv::setCollector([](VelmoraGcData* data) { s_collected.push_back(data); });
    EXPECT_TRUE(loaded);
    EXPECT_EQ(model->totalItemCount(), 30);
}

TEST_F(HomeListsTest, FailedPageKeepsThePageNumber) {
    VlMeetingListHttp list(1);
    QSignalSpy done(&list, &VlMeetingListHttp::httpApiActionResult);
    list.request(1);
    ASSERT_TRUE(waitUntil([&] { return done.count() == 1; }));
    EXPECT_EQ(done.at(0).at(0).toInt(), 0);
    EXPECT_EQ(list.paging().pageNo, 1);
    EXPECT_TRUE(list.paging().nextPage);
    s_peer->SetFault(restpeer::Fault::Status500);
    list.request(2);
    ASSERT_TRUE(waitUntil([&] { return done.count() == 2; }));
    EXPECT_NE(done.at(1).at(0).toInt(), 0);
    // The page number moves on with a successful answer only. After page 2 fails it is still 1, so
    // the next attempt asks for page 2 again and skips nothing.
    EXPECT_EQ(list.paging().pageNo, 1);
    EXPECT_FALSE(list.inFlight());
}

TEST_F(HomeListsTest, ResultsOfAnEarlierLoginAreDroppedExceptDetails) {
    VlCancelMeetingHttp cancel;
    VlMeetingListHttp list(1);
    VlMeetingDetailHttp detail;
    QSignalSpy cancelDone(&cancel, &VlCancelMeetingHttp::httpApiActionResult);
    QSignalSpy listDone(&list, &VlMeetingListHttp::httpApiActionResult);
    QSignalSpy detailDone(&detail, &VlMeetingDetailHttp::httpApiActionResult);
    // Nothing from here to the change of the key code runs the event loop, so no result can be
    // handed over under the old login.
    cancel.request(5001);
    list.request(1);
    detail.request(5001);
    // Another login before any result reaches this thread.
    LoginUserMgr::getInstance()->loginUser()->setKeyCode(QStringLiteral("another-login"));
    ASSERT_TRUE(waitUntil([&] { return detailDone.count() == 1; }));
    // A dropped list result must still clear the in-flight flag, or the list could not load under
    // the new login. The cancel has no such flag to check, so its arrival at the server is awaited
    // instead.
    ASSERT_TRUE(waitUntil([&] { return sent("/cli/meeting/cancel").size() == 1 && !list.inFlight(); }));
    EXPECT_EQ(cancelDone.count(), 0);
    EXPECT_EQ(listDone.count(), 0);
}

TEST_F(HomeListsTest, MarkedWrapperIsDeletedSixtySecondsLater) {
    const size_t before = s_collected.size();  // earlier tests' wrappers stay collected
    schedule()->load();
    ASSERT_EQ(s_collected.size() - before, 3u);  // list, cancel, refuse
    // The pointers are copied out because the check goes on after the manager that owned the
    // wrappers is gone. They stay valid since the test's collector deletes nothing.
    const std::vector<VelmoraGcData*> wrappers(s_collected.begin() + static_cast<std::ptrdiff_t>(before),
                                               s_collected.end());
    // Sets the start of the grace period. Marked at 1800000000, a wrapper is not due at 1800000060
    // and is due at 1800000061, so more than 60 seconds must have passed.
    s_now = 1800000000;
    VlMeetingListMgr::destroyInstance();  // the owner goes; its wrappers are marked
    for (VelmoraGcData* w : wrappers) EXPECT_FALSE(w->isNeedDelete());
    s_now += 60;
    for (VelmoraGcData* w : wrappers) EXPECT_FALSE(w->isNeedDelete());
    s_now += 1;
    for (VelmoraGcData* w : wrappers) EXPECT_TRUE(w->isNeedDelete());
    // Gives m_lists a live manager again and TearDown one to destroy.
    m_lists = VlMeetingListMgr::createInstance();
}

TEST_F(HomeListsTest, UpcomingListPagesOfThirtyGroupedByLocalDay) {
    hometest::ScopedTimeZone zone("America/New_York");
    // Seeds again because SetUp worked out the local times in the zone of that moment. In New York
    // the 23:59 meeting would otherwise fall at another hour, perhaps on another day.
    s_peer->SetSeededMeetings(seeds(35));
    VlMeetingListGroupModel* model = schedule()->getScheduleGroupModel();
    EXPECT_FALSE(schedule()->loadMoreEnable());  // before the first load
    // Before a first load this returns true but sends nothing, as the next line checks. The return
    // value alone does not say that a page is on its way.
    EXPECT_TRUE(schedule()->loadMore());
    EXPECT_TRUE(sent("/cli/meeting/list").empty());

    ASSERT_TRUE(loadSchedule());
    EXPECT_EQ(model->totalItemCount(), 30);  // of 40 seeded and one configured room
    const QDate today = QDate::currentDate();
    const QString fmt = QStringLiteral("yyyy-MM-dd");
    // The server sends the soonest first: next year's meeting comes with
    // the second page and opens the last group.
    const QStringList firstPage{"meeting", today.toString(fmt), today.addDays(1).toString(fmt),
                                today.addDays(3).toString(fmt)};
    EXPECT_EQ(titles(model), firstPage);
    EXPECT_TRUE(schedule()->loadMoreEnable());
    schedule()->loadMore();
    // The second page brings the other 11: 30 + 11 = 41. The counts are printed on failure to tell
    // a missing request from a short answer.
    ASSERT_TRUE(waitUntil([&] { return model->totalItemCount() == 41; }))
        << model->totalItemCount() << " " << sent("/cli/meeting/list").size();
    // The groups of page one stay as they were and next year's day is added behind them, so a
    // further page extends the list and does not rebuild it.
    EXPECT_EQ(titles(model), QStringList(firstPage) << today.addYears(1).toString(fmt));
    EXPECT_FALSE(schedule()->loadMoreEnable());
    // The near-midnight meeting sits on its own local day with the morning one.
    auto* tomorrow = qobject_cast<MeetingListModel*>(model->data(model->index(2), 258).value<QObject*>());
    ASSERT_NE(tomorrow, nullptr);
    EXPECT_EQ(tomorrow->rowCount(), 2);
    const auto lists = sent("/cli/meeting/list");
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_NE(lists[1].body.find("\"pageNo\": 2"), std::string::npos);
    EXPECT_NE(lists[1].body.find("\"pageSize\": 30"), std::string::npos);
    EXPECT_EQ(lists[1].body.find("keyWord"), std::string::npos);
}

TEST_F(HomeListsTest, AReplyNamingPageOneDoesNotRestartPaging) {
    VlMeetingListGroupModel* model = schedule()->getScheduleGroupModel();
    ASSERT_TRUE(loadSchedule());
    // With this fault the reply names page 1 whatever page was asked for. Taken at its word, page
    // 2 would be treated as a fresh first page and clear the list.
    s_peer->SetFault(restpeer::Fault::PageNoOne);
    schedule()->loadMore();
    ASSERT_TRUE(waitUntil([&] { return model->totalItemCount() == 41; }));
    EXPECT_EQ(titles(model).first(), QStringLiteral("meeting"));
    EXPECT_EQ(titles(model).size(), 5);  // page one's groups kept, nothing cleared
    // The next page is worked out from the page asked for, 2 + 1 = 3. Counting from the reply's
    // number would ask for page 2 a second time.
    schedule()->loadMore();
    ASSERT_TRUE(waitUntil([&] { return sent("/cli/meeting/list").size() == 3; }));
    EXPECT_NE(sent("/cli/meeting/list")[2].body.find("\"pageNo\": 3"), std::string::npos);
}

TEST_F(HomeListsTest, AnEmptyFirstPageClearsTheList) {
    VlMeetingListGroupModel* model = historical()->getHistoricalGroupModel();
    // Puts one meeting in by hand, so there is something to clear and the total is 1 before the
    // load.
    model->addMeeting(hometest::room(1, 2, 1700000000));
    s_peer->SetSeededMeetings({});
    // The reset is the only thing to wait for here, because an empty page does not raise the item
    // total. The total is still 1 afterwards, although no rows are left.
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    historical()->load();
    ASSERT_TRUE(waitUntil([&] { return reset.count() == 1; }));
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->totalItemCount(), 1);
}

TEST_F(HomeListsTest, PastListShowsUnheldMeetingsByPlannedDayOfTheirRealStart) {
    historical()->load();
    VlMeetingListGroupModel* model = historical()->getHistoricalGroupModel();
    ASSERT_TRUE(waitUntil([&] { return model->totalItemCount() == 2; }));
    MeetingInfo unheld;
    // Status 3 with no real start must still be listed and found, not skipped for lack of a day.
    ASSERT_TRUE(model->findGroupItemInfo(802, &unheld));
    EXPECT_EQ(unheld.meetingStatus(), 3);
    EXPECT_EQ(sent("/cli/meeting/list").front().body,
              "{\n    \"pageNo\": 1,\n    \"pageSize\": 30,\n    \"type\": 2\n}\n");
}

TEST_F(HomeListsTest, ActionsOnAListedMeeting) {
    ASSERT_TRUE(loadSchedule());
    VLSignaler* hub = VLSignaler::getInstance();

    // Start while in a meeting: refused with the message.
    VlMeetingStatus::getInstance()->setIsInMeeting(true);
    // The refusal is a false return together with a message box. The box is answered and flushed
    // before the second try, so the later check for no box is not misled by this one.
    EXPECT_FALSE(schedule()->startMeeting(QStringLiteral("770601")));
    MeessageBoxCell* box = shownBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QString::fromUtf8("会议进行中，暂不能进行此操作。"));
    box->yesButton()->click();
    flushBoxes();
    VlMeetingStatus::getInstance()->setIsInMeeting(false);
    EXPECT_TRUE(schedule()->startMeeting(QStringLiteral("770601")));
    EXPECT_EQ(shownBox(), nullptr);

    // Join: number, display name and e-mail of the signed-in user.
    QSignalSpy join(hub, &VLSignaler::sig_meeting_joinRequest);
    EXPECT_TRUE(schedule()->join(QStringLiteral("770602")));
    ASSERT_EQ(join.count(), 1);
    const MeetingRequest request = join.at(0).at(0).value<MeetingRequest>();
    EXPECT_EQ(request.roomNo, 770602);
    EXPECT_EQ(request.text1, QStringLiteral("Alice Demo"));
    EXPECT_EQ(request.text2, QStringLiteral("alice@demo.velmora.test"));
    EXPECT_FALSE(request.flag);
    // A join goes by the meeting number, so the room id stays at -1.
    EXPECT_EQ(request.roomId, -1);

    // Edit of the running meeting opens the meeting-information window.
    HomeRestEnv::setRunningMeetingProbe([](uint32_t roomId) { return roomId == 602; });
    QSignalSpy infoShown(VlMeetingInfoMgr::getInstance(), &VlQuickWinMgr::signalShow);
    EXPECT_TRUE(schedule()->edit(602));
    EXPECT_EQ(infoShown.count(), 1);

    // Invite: the invitation window is told which meeting it is for.
    VlInvitationMgr::getInstance()->setRoomId(0);
    EXPECT_TRUE(schedule()->invite(603));
    EXPECT_EQ(VlInvitationMgr::getInstance()->roomId(), 603u);

    // Cancel, decline: only after OK, then page 1 again and the signal.
    struct Case {
        const char* name;
        std::function<bool(uint)> act;
        const char* path;
        uint roomId;
        bool ok;
        const char* text;
    };
    QSignalSpy cancelled(schedule(), &VlMeetingListScheduleImpl::signalCancelMeeting);
    QSignalSpy refused(schedule(), &VlMeetingListScheduleImpl::signalRefuseMeeting);
    // The order matters. Answering Cancel leaves the meeting listed, so the same room serves the
    // next case, where OK really takes it off the list. The other way round, the second case would
    // act on a meeting already gone.
    const Case cases[] = {
        {"cancel answered Cancel", [&](uint id) { return schedule()->cancel(id); }, "/cli/meeting/cancel", 601, false,
         "确定取消预约会议？"},
        {"cancel", [&](uint id) { return schedule()->cancel(id); }, "/cli/meeting/cancel", 601, true,
         "确定取消预约会议？"},
        {"decline answered Cancel", [&](uint id) { return schedule()->decline(id); }, "/cli/meeting/refuse", 602, false,
         "确定放弃参加会议？"},
        {"decline", [&](uint id) { return schedule()->decline(id); }, "/cli/meeting/refuse", 602, true,
         "确定放弃参加会议？"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the request count at zero for each case, so that exactly one list request can be
        // expected after OK.
        s_peer->ClearRequests();
        // Both signals are counted together and must rise by one in all. The right signal is then
        // picked by the case's path, and its last entry belongs to this case.
        const int signalsBefore = cancelled.count() + refused.count();
        EXPECT_TRUE(c.act(c.roomId));
        EXPECT_TRUE(sent(c.path).empty());  // nothing before the answer
        MeessageBoxCell* question = shownBox();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->text(), QString::fromUtf8(c.text));
        (c.ok ? question->yesButton() : question->noButton())->click();
        flushBoxes();
        if (!c.ok) {
            // Gives work queued by the click a chance to run before checking that nothing was
            // sent.
            QCoreApplication::processEvents();
            EXPECT_TRUE(sent(c.path).empty());
            EXPECT_EQ(cancelled.count() + refused.count(), signalsBefore);
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return cancelled.count() + refused.count() == signalsBefore + 1; }));
        QSignalSpy& spy = std::string(c.path) == "/cli/meeting/cancel" ? cancelled : refused;
        EXPECT_EQ(spy.last().at(0).toUInt(), c.roomId);
        ASSERT_TRUE(waitUntil([&] { return sent("/cli/meeting/list").size() == 1; }));
        EXPECT_NE(sent("/cli/meeting/list").front().body.find("\"pageNo\": 1"), std::string::npos);
        // Waits for the model as well, since the reload's request is recorded before its answer
        // has replaced the rows.
        ASSERT_TRUE(
            waitUntil([&] { return !schedule()->getScheduleGroupModel()->findGroupItemInfo(c.roomId, nullptr); }));
    }
}

TEST_F(HomeListsTest, ACancelDeclineOrRemoveTheServerDoesNotTakeSaysSo) {
    ASSERT_TRUE(loadSchedule());
    historical()->load();
    ASSERT_TRUE(waitUntil([&] { return historical()->getHistoricalGroupModel()->findGroupItemInfo(801, nullptr); }));
    QSignalSpy cancelled(schedule(), &VlMeetingListScheduleImpl::signalCancelMeeting);
    QSignalSpy refused(schedule(), &VlMeetingListScheduleImpl::signalRefuseMeeting);
    QSignalSpy removed(historical(), &VlMeetingListHistoricalImpl::signalHistoricalMeetingRemove);
    const VlMeetingListGroupModel* upcoming = schedule()->getScheduleGroupModel();
    const VlMeetingListGroupModel* past = historical()->getHistoricalGroupModel();
    struct Case {
        const char* name;
        std::function<bool(uint)> act;
        uint roomId;
        restpeer::Fault fault;
        const VlMeetingListGroupModel* model;
    };
    // All four actions fail and leave their meeting listed, so room 601 can be used twice.
    const Case cases[] = {
        {"cancel, server error", [&](uint id) { return schedule()->cancel(id); }, 601, restpeer::Fault::Status500,
         upcoming},
        {"cancel, connection cut", [&](uint id) { return schedule()->cancel(id); }, 601, restpeer::Fault::CutMidBody,
         upcoming},
        {"decline, server error", [&](uint id) { return schedule()->decline(id); }, 602, restpeer::Fault::Status500,
         upcoming},
        {"remove, server error", [&](uint id) { return historical()->delHistorical(QString::number(770000 + id), id); },
         801, restpeer::Fault::Status500, past},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.act(c.roomId));
        MeessageBoxCell* question = shownBox();
        ASSERT_NE(question, nullptr);
        // The failure is shown in the same kind of box as the question, so the question's text is
        // kept to tell the two apart.
        const QString asked = question->text();
        // The fault is set with the question already open and before Yes, so it hits the action's
        // own request and not the loads above.
        s_peer->SetFault(c.fault);
        question->yesButton()->click();
        flushBoxes();
        MeessageBoxCell* failure = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            failure = shownBox();
            return failure != nullptr && failure->text() != asked;
        }));
        EXPECT_FALSE(failure->text().isEmpty());
        // Lifted before the box is answered, so the next case starts with a server that behaves
        // normally.
        s_peer->SetFault(restpeer::Fault::None);
        failure->yesButton()->click();
        flushBoxes();
        // The sum runs over all cases so far: no success signal may come for a failed action, and
        // the meeting must still be in its list.
        EXPECT_EQ(cancelled.count() + refused.count() + removed.count(), 0);
        EXPECT_TRUE(c.model->findGroupItemInfo(c.roomId, nullptr));
    }
}

TEST_F(HomeListsTest, DetailLoaderKeepsOnlyTheLatestAnswer) {
    MeetingDetailImpl detail;
    QSignalSpy success(&detail, &MeetingDetailImpl::loadSuccessed);
    QSignalSpy loading(&detail, &MeetingDetailImpl::loadingChanged);
    detail.load(5001);
    detail.load(5002);
    // The answer for the first room, arriving late: ignored.
    VlMeetingDetail older;
    older.param.roomId = 5001;
    older.param.keyCode = LoginUserMgr::getInstance()->loginUser()->keyCode();
    older.response.meetingInfo.roomId = 5001;
    older.response.meetingInfo.roomName = QStringLiteral("Stale");
    // The slot is called directly with result 0 and the current login's key, so the room id 5001
    // is the one reason to ignore it. If it were accepted, loading would end early and the title
    // would be "Stale".
    detail.slotMeetingDetailHttpActionResult(0, QVariant::fromValue(older));
    EXPECT_TRUE(detail.loading());
    EXPECT_EQ(success.count(), 0);
    ASSERT_TRUE(waitUntil([&] { return success.count() == 1; }));
    EXPECT_FALSE(detail.loading());
    EXPECT_EQ(detail.meetingInfo()->roomId(), 5002u);
    EXPECT_EQ(detail.meetingInfo()->title(), QStringLiteral("Demo room with password"));
    EXPECT_TRUE(detail.meetingInfo()->isHostMeeting());
    EXPECT_TRUE(detail.meetingInfo()->isRepeat());

    // A failure gives the message and keeps the values.
    QSignalSpy failed(&detail, &MeetingDetailImpl::signLoadError);
    detail.load(424242);
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }));
    EXPECT_FALSE(failed.at(0).at(0).toString().isEmpty());
    EXPECT_FALSE(detail.loading());
    // The room id is the one just asked for, while the title is still that of room 5002. After a
    // failure the two therefore belong to different meetings.
    EXPECT_EQ(detail.meetingInfo()->roomId(), 424242u);
    EXPECT_EQ(detail.meetingInfo()->title(), QStringLiteral("Demo room with password"));
}

}  // namespace
