// The past-meeting REST wrappers against the local REST server: the bodies
// they send, the list wrapper's run over every page (and where it stops when
// the server keeps claiming a next page), cancel against a result being
// appended, and the page wrappers' rows and busy rules.
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QVector>
#include <algorithm>
#include <atomic>
#include <thread>

#include "../home/homefixtures.h"
#include "historyfixture.h"
#include "home/historicalmeetingattendeeshttpimpl.h"
#include "home/historicalmeetinginviterhttpimpl.h"
#include "home/historicalmeetinglisthttpimpl.h"
#include "home/historicalmeetingmsghttpimpl.h"
#include "im/meetinghttptypes.h"

namespace historytest {
namespace {

using Paging = restpeer::RoomHistory::Paging;

// Adds nothing to the fixture but a suite name. The cases drive the wrappers directly: set the
// room, call request() with a page, then read httpApiActionResult, whose arguments are the code (0
// for success), the rows as a QVector and the request's parameters.
class HistoryWrappersTest : public HistoryTest {};

// The body is compared as whole text, so the four-space indent, the order of the keys and the
// closing newline all count. The page wrappers' bodies further down are compact, on a single line.
std::string recordsBody(int page) {
    return "{\n    \"loginRoomNo\": \"660001\",\n    \"pageNo\": " + std::to_string(page) +
           ",\n    \"pageSize\": 100\n}\n";
}

// 250 records at 100 a page come as 100, 100 and 50, collected by one wrapper and reported once.
TEST_F(HistoryWrappersTest, TwoHundredFiftyPastMeetingsTakeThreeRequestsAndOneOrderedResult) {
    HistoricalMeetingListHttpImpl list;
    QSignalSpy done(&list, &HistoricalMeetingHttp::httpApiActionResult);
    list.setRoomNo(kRoomNo);
    ASSERT_TRUE(list.request(1));
    EXPECT_TRUE(list.busy());
    EXPECT_FALSE(list.request(2));  // refused while the run is out
    ASSERT_TRUE(waitUntil([&] { return done.count() > 0; }));
    // A second report, if one were queued, would arrive here and break the count of one.
    QCoreApplication::processEvents();
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.at(0).at(0).toInt(), 0);
    const QVector<HttpApiRoomInfo> records = done.at(0).at(1).value<QVector<HttpApiRoomInfo>>();
    ASSERT_EQ(records.size(), 250);
    // The ids must run on across page borders, for example row 100 as the first of page two. The
    // assertion stops at the first gap instead of printing up to 250 failures.
    for (int i = 0; i < records.size(); ++i) ASSERT_EQ(records[i].roomId, kFirstRoomId + i) << i;
    EXPECT_EQ(records.front().roomName, "Past meeting 1");
    const MeetingRecordsHttpApiParam param = done.at(0).at(2).value<MeetingRecordsHttpApiParam>();
    EXPECT_EQ(param.loginRoomNo, kRoomNo);
    // The parameters given with the result are those of the last request of the run, not of the
    // first.
    EXPECT_EQ(param.pageNo, 3);
    EXPECT_FALSE(list.busy());
    EXPECT_EQ(list.dataTotal(), 250);
    EXPECT_EQ(list.pageTotal(), 3);
    EXPECT_FALSE(list.nextPage());

    const auto hits = sent("/cli/meeting/records");
    ASSERT_EQ(hits.size(), 3u);
    for (int page = 1; page <= 3; ++page) EXPECT_EQ(hits[page - 1].body, recordsBody(page));
}

TEST_F(HistoryWrappersTest, ARoomWithoutKeptHistoryGetsOnlyItsOwnHeldMeetings) {
    // Past meetings of two rooms and an upcoming one of the first: the records
    // of a room are its held meetings, not the user's whole list.
    std::vector<restpeer::SeedMeeting> seeds;
    // Captures the seeds by reference and appends one meeting per call, so the list is handed to
    // the server only after the last call. Starts differ by a minute per id, and only type 2, the
    // held meetings, gets real start and end times.
    auto add = [&](int type, uint32_t id, const char* number, const char* status) {
        restpeer::SeedMeeting s;
        s.listType = type;
        s.roomId = id;
        s.number = number;
        s.name = "Seeded";
        s.ownerId = 1001;
        s.ownerName = "Alice Demo";
        s.status = status;
        s.hopeStartMs = 1700000000000LL + id * 60000LL;
        s.hopeEndMs = s.hopeStartMs + 3600000;
        if (type == 2) {
            s.realStartMs = s.hopeStartMs;
            s.realEndMs = s.hopeEndMs;
        }
        seeds.push_back(s);
    };
    // Of the four, 7102 belongs to another room and 7103 is not held yet, which leaves 7101 and
    // 7104 for room 771001.
    add(2, 7101, "771001", "2");
    add(2, 7102, "772002", "2");
    add(1, 7103, "771001", "0");
    add(2, 7104, "771001", "2");
    peer()->SetSeededMeetings(seeds);
    HistoricalMeetingListHttpImpl list;
    QSignalSpy done(&list, &HistoricalMeetingHttp::httpApiActionResult);
    list.setRoomNo("771001");
    ASSERT_TRUE(list.request(1));
    ASSERT_TRUE(waitUntil([&] { return done.count() > 0; }));
    ASSERT_EQ(done.at(0).at(0).toInt(), 0);
    QList<qint64> ids;
    for (const HttpApiRoomInfo& r : done.at(0).at(1).value<QVector<HttpApiRoomInfo>>())
        ids << static_cast<qint64>(r.roomId);
    // Sorted because this case is about which meetings come back, not in which order.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<qint64>{7101, 7104}));
}

TEST_F(HistoryWrappersTest, PagingStopsWhereTheServerCannotBeTrusted) {
    // The run ends at the first of several limits. With the next-page flag set beyond pageTotal it
    // still stops after page 3. With empty pages claiming more, the fourth request brings no rows
    // and ends it. With full pages for ever only kMaxPages stops it, and everything collected by
    // then, 100 rows a page, is still reported.
    const struct {
        const char* name;
        Paging paging;
        size_t requests;
        int records;
    } cases[] = {
        {"honest", Paging::Honest, 3, 250},
        {"next page past pageTotal", Paging::NextPastTotal, 3, 250},
        {"empty pages claiming more", Paging::EmptyTail, 4, 250},
        {"full pages for ever", Paging::Endless, HistoricalMeetingListHttpImpl::kMaxPages,
         HistoricalMeetingListHttpImpl::kMaxPages * 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the room's history for this round; the requests are cleared as well, since they
        // are counted from zero below.
        peer()->SetRoomHistory({room(kRoomNo, 250, c.paging)});
        peer()->ClearRequests();
        HistoricalMeetingListHttpImpl list;
        QSignalSpy done(&list, &HistoricalMeetingHttp::httpApiActionResult);
        list.setRoomNo(kRoomNo);
        ASSERT_TRUE(list.request(1));
        ASSERT_TRUE(waitUntil([&] { return done.count() > 0; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(done.count(), 1);
        EXPECT_EQ(done.at(0).at(1).value<QVector<HttpApiRoomInfo>>().size(), c.records);
        EXPECT_EQ(sent("/cli/meeting/records").size(), c.requests);
        EXPECT_FALSE(list.busy());
    }
}

TEST_F(HistoryWrappersTest, AFailedPageEndsTheRunWithTheCode) {
    peer()->SetFault(restpeer::Fault::Status500);
    HistoricalMeetingListHttpImpl list;
    QSignalSpy done(&list, &HistoricalMeetingHttp::httpApiActionResult);
    list.setRoomNo(kRoomNo);
    ASSERT_TRUE(list.request(1));
    ASSERT_TRUE(waitUntil([&] { return done.count() > 0; }));
    EXPECT_NE(done.at(0).at(0).toInt(), 0);
    // A failed run reports the code together with an empty list.
    EXPECT_TRUE(done.at(0).at(1).value<QVector<HttpApiRoomInfo>>().isEmpty());
    EXPECT_FALSE(list.busy());
    // No page came in to say that the list has ended, so the flag still stands.
    EXPECT_TRUE(list.nextPage());
}

// A successful answer of 100 rows that is also the last page: pageTotal is 1 and nextPage is
// false. One delivery therefore completes a run and sends no further request, which lets the cases
// below feed a wrapper by hand.
MeetingRecordsHttpApiResponse fullPage(int pageNo) {
    MeetingRecordsHttpApiResponse page;
    page.pageNo = pageNo;
    page.pageSize = 100;
    page.dataTotal = 100;
    page.pageTotal = 1;
    page.nextPage = false;
    page.pageData.resize(100);
    return page;
}

// The answer fed in is a success with a full page, so the cancel is the only reason for it to be
// ignored.
TEST_F(HistoryWrappersTest, ACancelledWrapperOnlyLogsItsLateResult) {
    HistoricalMeetingListHttpImpl list;
    QSignalSpy done(&list, &HistoricalMeetingHttp::httpApiActionResult);
    list.setRoomNo(kRoomNo);
    list.cancel();
    EXPECT_TRUE(list.isCanceled());
    EXPECT_FALSE(list.request(1));  // not used again
    MeetingRecordsHttpApiParam param;
    param.loginRoomNo = kRoomNo;
    // The message handler is a plain function pointer, so its lambda cannot capture a local. A
    // static can be used without capture, but it keeps its content when the case is repeated,
    // hence the clear().
    static QStringList lines;
    lines.clear();
    // Debug output of this category has to be switched on, or the line would be filtered out
    // before it reaches the handler.
    QLoggingCategory::setFilterRules(QStringLiteral("velmora.home.debug=true"));
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { lines << text; });
    list.OnHttpApiActionResult(0, param, fullPage(1));
    // Put back before the checks, so that their own output does not end up in the list.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    QCoreApplication::processEvents();
    EXPECT_EQ(done.count(), 0);
    EXPECT_EQ(list.recordCount(), 0);
    EXPECT_TRUE(lines.contains("HistoricalMeetingListHttpImpl::OnHttpApiActionResult cancel"))
        << lines.join('\n').toStdString();
}

// A result being appended on a pool thread while the owner cancels: after
// both, nothing may be left collected and nothing reported after the cancel.
TEST_F(HistoryWrappersTest, CancelAndAppendDoNotRace) {
    // Shared by all rounds and only read by the worker, so neither needs a lock.
    MeetingRecordsHttpApiParam param;
    param.loginRoomNo = kRoomNo;
    const MeetingRecordsHttpApiResponse page = fullPage(1);
    // Which thread gets in first is up to the scheduler; many rounds make it likely that both
    // orders and some overlaps occur.
    for (int round = 0; round < 200; ++round) {
        HistoricalMeetingListHttpImpl list;
        // Atomic, because the lambda below may run on the worker thread while this one writes
        // afterCancel.
        std::atomic<int> emitted{0};
        std::atomic<bool> afterCancel{false};
        std::atomic<bool> late{false};
        // Connected directly, so the lambda runs inside the emit, on the emitting thread. A queued
        // call would wait for the event loop, which no round runs, and a late report would go
        // unseen.
        QObject::connect(
            &list, &HistoricalMeetingHttp::httpApiActionResult, &list,
            [&](int, QVariant, QVariant) {
                ++emitted;
                if (afterCancel) late = true;
            },
            Qt::DirectConnection);
        std::atomic<bool> go{false};
        std::thread worker([&] {
            // The worker spins until released, so that the time needed to start a thread does not
            // let cancel() win every round.
            while (!go) {
            }
            list.OnHttpApiActionResult(0, param, page);
        });
        go = true;
        list.cancel();
        // Set only after cancel() has returned, so a report made before or during the cancel is
        // allowed. One still running at that point could already read true, so cancel() has to
        // wait for it.
        afterCancel = true;
        // Joined before anything is read and before the list goes out of scope, since the worker
        // holds references to it and to the flags.
        worker.join();
        // Must be 0 whoever was first: rows appended before the cancel are dropped, and those
        // coming after it are refused.
        ASSERT_EQ(list.recordCount(), 0) << "round " << round;
        ASSERT_FALSE(late) << "round " << round;
        ASSERT_LE(emitted.load(), 1);
    }
}

TEST_F(HistoryWrappersTest, PageWrappersSendTheirBodiesAndGiveRows) {
    hometest::ScopedTimeZone zone("UTC");
    HistoricalMeetingAttendeesHttpImpl attendees;
    HistoricalMeetingInviterHttpImpl inviters;
    HistoricalMeetingMsgHttpImpl msgs;
    QSignalSpy attendeesDone(&attendees, &HistoricalMeetingHttp::httpApiActionResult);
    QSignalSpy invitersDone(&inviters, &HistoricalMeetingHttp::httpApiActionResult);
    QSignalSpy msgsDone(&msgs, &HistoricalMeetingHttp::httpApiActionResult);
    const QString id = QString::number(kFirstRoomId + 4);
    // Works through the base class, as the calls are the same for the three wrappers. The room
    // number is set too, though the bodies below name only the room id.
    for (HistoricalMeetingHttp* http : std::initializer_list<HistoricalMeetingHttp*>{&attendees, &inviters, &msgs}) {
        http->setRoomNo(kRoomNo);
        http->setRoomId(id);
        ASSERT_TRUE(http->request(1));
    }
    ASSERT_TRUE(waitUntil([&] { return attendeesDone.count() && invitersDone.count() && msgsDone.count(); }));

    const auto gets = sent("/cli/meeting/get");
    ASSERT_EQ(gets.size(), 3u);
    std::vector<std::string> bodies;
    for (const auto& r : gets) bodies.push_back(r.body);
    // The three requests may reach the server in any order. Their bodies differ only in type, so
    // sorting puts them in a fixed one.
    std::sort(bodies.begin(), bodies.end());
    // The id was set as a string but is sent as a number, 500001 + 4 = 500005, while type is sent
    // as a quoted string.
    EXPECT_EQ(bodies, (std::vector<std::string>{
                          "{\"roomId\":500005,\"type\":\"1\",\"pageNo\":1,\"pageSize\":30}",
                          "{\"roomId\":500005,\"type\":\"2\",\"pageNo\":1,\"pageSize\":30}",
                          "{\"roomId\":500005,\"type\":\"3\",\"pageNo\":1,\"pageSize\":30}",
                      }));

    const QVector<AttendeesInfo> people = attendeesDone.at(0).at(1).value<QVector<AttendeesInfo>>();
    ASSERT_EQ(people.size(), 30);
    EXPECT_EQ(people[0].name, "Attendee 4.0");
    EXPECT_EQ(people[0].role, 1);
    EXPECT_EQ(people[1].role, 0);
    EXPECT_EQ(people[1].email, "attendee4.1@demo.velmora.test");
    // The total counts all 45 attendees although 30 rows came, and so a next page is still open.
    EXPECT_EQ(attendees.dataTotal(), 45);
    EXPECT_TRUE(attendees.nextPage());

    const QVector<InviterInfo> invited = invitersDone.at(0).at(1).value<QVector<InviterInfo>>();
    ASSERT_EQ(invited.size(), 3);
    // The three invitees come with differently formed names, and each must end up as one display
    // name, in the server's order.
    const char* const names[] = {"Remark 4.0", "First1 Last1", "invitee4.2"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(invited[i].name, names[i]) << i;

    const QVector<MsgInfo> chat = msgsDone.at(0).at(1).value<QVector<MsgInfo>>();
    ASSERT_EQ(chat.size(), 3);
    // Day before month, in the zone fixed at the top of the case.
    const char* const times[] = {"01/01/1970 00:00", "14/11/2023 22:14", "14/11/2023 22:15"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(chat[i].time, times[i]) << i;
    EXPECT_EQ(chat[1].name, "Attendee 4.1");
    EXPECT_EQ(chat[1].msg, "Message 4.1");
    EXPECT_EQ(msgsDone.at(0).at(2).value<MeetingGetHttpApiParam>().roomId, kFirstRoomId + 4);
}

TEST_F(HistoryWrappersTest, AFirstPageReplacesARunningRequestOtherPagesAreRefused) {
    peer()->SetFault(restpeer::Fault::Stall);
    HistoricalMeetingAttendeesHttpImpl attendees;
    QSignalSpy done(&attendees, &HistoricalMeetingHttp::httpApiActionResult);
    attendees.setRoomId(QString::number(kFirstRoomId));
    ASSERT_TRUE(attendees.request(1));
    // Page 2 cannot replace a running request, because only a first page starts the list over.
    EXPECT_FALSE(attendees.request(2));
    // The first request must have reached the stalled server before the fault is lifted, or it
    // might be answered normally.
    ASSERT_TRUE(waitUntil([&] { return sent("/cli/meeting/get").size() == 1; }));
    // Changing the room leaves the request already sent as it was; the new id goes out with the
    // next request().
    attendees.setRoomId(QString::number(kFirstRoomId + 1));
    ASSERT_TRUE(attendees.request(1));  // replaces the stalled one
    peer()->SetFault(restpeer::Fault::None);
    ASSERT_TRUE(waitUntil([&] { return done.count() > 0; }));
    // Give a late answer to the replaced request the chance to show up.
    waitUntil([&] { return sent("/cli/meeting/get").size() >= 2 && !attendees.busy(); });
    QCoreApplication::processEvents();
    ASSERT_EQ(done.count(), 1);
    // The id in the parameters and the attendee's name both show that the one report belongs to
    // the second request and not to the replaced one.
    EXPECT_EQ(done.at(0).at(2).value<MeetingGetHttpApiParam>().roomId, kFirstRoomId + 1);
    EXPECT_EQ(done.at(0).at(1).value<QVector<AttendeesInfo>>().front().name, "Attendee 1.0");
}

TEST_F(HistoryWrappersTest, AFailedPageKeepsThePageAndGivesNoRows) {
    HistoricalMeetingAttendeesHttpImpl attendees;
    QSignalSpy done(&attendees, &HistoricalMeetingHttp::httpApiActionResult);
    attendees.setRoomId(QString::number(kFirstRoomId));
    ASSERT_TRUE(attendees.request(1));
    ASSERT_TRUE(waitUntil([&] { return done.count() == 1; }));
    // Set only after page one has arrived, so that the failure hits page two.
    peer()->SetFault(restpeer::Fault::Status500);
    ASSERT_TRUE(attendees.request(attendees.pageNo() + 1));
    ASSERT_TRUE(waitUntil([&] { return done.count() == 2; }));
    EXPECT_NE(done.at(1).at(0).toInt(), 0);
    EXPECT_TRUE(done.at(1).at(1).value<QVector<AttendeesInfo>>().isEmpty());
    // The page number moves on only with a successful answer, so request(pageNo() + 1) asks for
    // page 2 again instead of skipping to 3.
    EXPECT_EQ(attendees.pageNo(), 1);
    EXPECT_FALSE(attendees.busy());
}

}  // namespace
}  // namespace historytest
