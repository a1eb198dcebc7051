// Committing the schedule form: the checks in their order, the bodies the
// local REST server records for an add and an update, the times sent in UTC
// across daylight-saving changes, what each result announces, results of
// another login or meeting, and the IM notices about the edited meeting.
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include "home/inviterlistmodel.h"
#include "home/schedulemeetingdetailimpl.h"
#include "home/schedulemeetingimpl.h"
#include "home/vlmeetingaddhttp.h"
#include "home/vlmeetingupdatehttp.h"
#include "im/imbizservice.h"
#include "im/meetinginfo.h"
#include "im/meetingrepeatinfo.h"
#include "schedulefixture.h"
#include "shell/cvllanguagemanager.h"
#include "shell/vlerrormessage.h"
#include "shell/vlsignaler.h"

using scheduletest::ScheduleTest;
using scheduletest::utc;
using scheduletest::waitUntil;

namespace {

// Builds the expected text with the language manager's own lookup, so the comparison does not
// hinge on which language is set.
QString msg(const char* key, const char* fallback) {
    return CVLLanguageManager::getInstance()->text(QString::fromLatin1(key), QString::fromUtf8(fallback));
}

// Each character is one QChar but three bytes in UTF-8, so 40 of them are 120 bytes. The cases use
// 40 as the longest accepted title of this kind; one more ideograph, or a single "x", is refused.
QString ideographs(int n) { return QString(n, QChar(0x4F1A)); }

// Adds the local REST server and a signed-in user to the schedule fixture. Server and managers
// live as long as the suite, while the sign-in and the list of recorded requests are renewed for
// each test.
class CommitTest : public ScheduleTest {
protected:
    // A static function of this name hides the one in the base class, so the base has to be called
    // explicitly. It goes first because it creates the login manager and database that signing in
    // builds on.
    static void SetUpTestSuite() {
        ScheduleTest::SetUpTestSuite();
        ASSERT_NO_FATAL_FAILURE(startPeer());
    }
    // Runs in the opposite order to the set-up: the server and its thread pool are let go while
    // the managers and the database still exist.
    static void TearDownTestSuite() {
        stopPeer();
        ScheduleTest::TearDownTestSuite();
    }
    void SetUp() override {
        ScheduleTest::SetUp();
        resttest::RestPeerHarness::Reset();
        ASSERT_EQ(signIn("alice", "alice-demo"), 0);
        // Signing in talks to the same server. Clearing its requests here lets a test claim that
        // nothing was sent, or count its own requests from zero.
        resttest::RestPeerHarness::peer->ClearRequests();
    }
    // Commits and waits for the form to settle.
    static bool commitAndWait(ScheduleMeetingImpl& form, const QString& name, const char* start, const char* end,
                              const char* zone, const QString& desc, MeetingInfo* info) {
        QSignalSpy loading(&form, &ScheduleMeetingImpl::loadingChanged);
        // A refused commit has nothing to wait for, so it returns false at once. Callers that
        // assert true therefore cover both a refusal and a reply that does not arrive in time.
        if (!form.commit(name, QString::fromLatin1(start), QString::fromLatin1(end), QString::fromLatin1(zone), desc,
                         info))
            return false;
        // Relies on commit() having switched loading on before it returned; otherwise the
        // condition would hold at once and the test would read results too early.
        return waitUntil([&] { return !form.loading(); });
    }
};

}  // namespace

TEST_F(CommitTest, ChecksRunInOrderAndStopBeforeAnythingIsSent) {
    // Now is 2030-01-15 10:07 UTC, London in winter.
    const QString fine = QStringLiteral("Budget");
    // One character over the limit: a description of 300 passes in the "10:06" row below, while
    // 301 is refused.
    const QString longDesc(301, QLatin1Char('d'));
    // Several rows break more than one rule, so the message shows which check comes first: start
    // format, end format, title, description, start after now, end after start. With 41 ideographs
    // and an end of "11:60" the complaint is about the end; with a valid end it is about the
    // title.
    const struct {
        QString name;
        const char* start;
        const char* end;
        QString desc;
        const char* key;  // null: stops without a message
        const char* fallback;
    } cases[] = {
        {fine, "2030-1-15 11:00", "bad", "", "VL10456", "请输入正确的开始时间"},
        {fine, "2030-01-15 11:00 ", "2030-01-15 12:00", "", "VL10456", "请输入正确的开始时间"},
        {fine, "2030-01-15 24:00", "2030-01-15 12:00", "", "VL10456", "请输入正确的开始时间"},
        {fine, "2030-02-30 11:00", "2030-03-01 12:00", "", "VL10456", "请输入正确的开始时间"},
        // 01:30 never happens in London on that night.
        {fine, "2030-03-31 01:30", "2030-03-31 03:00", "", "VL10456", "请输入正确的开始时间"},
        {ideographs(41), "2030-01-15 11:00", "2030-01-15 11:60", "", "VL10457", "请输入正确的结束时间"},
        {ideographs(41), "2030-01-15 11:00", "2030-01-15 12:00", longDesc, "VL10080", "会议主题名称过长"},
        {ideographs(40) + "x", "2030-01-15 09:00", "2030-01-15 12:00", "", "VL10080", "会议主题名称过长"},
        {ideographs(40), "2030-01-15 09:00", "2030-01-15 12:00", longDesc, nullptr, ""},
        {ideographs(40), "2030-01-15 10:06", "2030-01-15 12:00", QString(300, QLatin1Char('d')), "VL10216",
         "开始时间必须大于当前时间"},
        {fine, "2030-01-15 11:00", "2030-01-15 11:00", "", "VL10388", "结束时间必须大于开始时间"},
        {fine, "2030-01-15 11:00", "2030-01-15 10:59", "", "VL10388", "结束时间必须大于开始时间"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " / " + c.end);
        // A new form per case, without initMeetingTime(): the checks work on the arguments of
        // commit() alone, and no error of an earlier case is counted.
        ScheduleMeetingImpl form;
        QSignalSpy errors(&form, &ScheduleMeetingImpl::sigErrorMsg);
        EXPECT_FALSE(form.commit(c.name, QString::fromLatin1(c.start), QString::fromLatin1(c.end),
                                 QStringLiteral("Europe/London"), c.desc, nullptr));
        EXPECT_FALSE(form.loading());
        // An overlong description stops the commit without any message, so the false return value
        // is the only sign of it. The start in that row is also past, which shows that the
        // description is checked before the clock.
        if (c.key == nullptr) {
            EXPECT_EQ(errors.count(), 0);
        } else {
            ASSERT_EQ(errors.count(), 1);
            EXPECT_EQ(errors.at(0).at(0).toString(), msg(c.key, c.fallback));
        }
    }
    // Checked once after the loop: a request sent by any of the cases would still be in the list.
    EXPECT_TRUE(resttest::RestPeerHarness::peer->Requests().empty());
}

TEST_F(CommitTest, AnAddSendsUtcTimesAndTheRuleOnlyWhenRepeating) {
    // Start and end are read in the zone of their row: 10:30 in Tokyo is 01:30 UTC. On the October
    // night 01:30 to 02:30 spans two real hours, since the first is still summer time (00:30 UTC)
    // and the second is already winter time (02:30 UTC).
    const struct {
        const char* start;  // London wall clock
        const char* end;
        const char* zone;
        bool repeat;
        const char* startUtc;
        const char* endUtc;
        const char* code;  // null: no zone code sent
    } cases[] = {
        {"2030-07-01 10:30", "2030-07-01 11:00", "Europe/London", false, "2030-07-01 09:30:00", "2030-07-01 10:00:00",
         "085"},
        {"2030-01-16 10:30", "2030-01-16 11:15", "Asia/Tokyo", true, "2030-01-16 01:30:00", "2030-01-16 02:15:00",
         "235"},
        // Twice that night: the earlier (summer-time) one.
        {"2030-10-27 01:30", "2030-10-27 02:30", "Europe/London", false, "2030-10-27 00:30:00", "2030-10-27 02:30:00",
         "085"},
        // A zone Qt does not know: the times count as UTC and no code is sent.
        {"2030-01-16 10:30", "2030-01-16 11:30", "Mars/Base", false, "2030-01-16 10:30:00", "2030-01-16 11:30:00",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.zone);
        // Drops the requests of the previous case so that exactly one add can be expected below.
        resttest::RestPeerHarness::peer->ClearRequests();
        ScheduleMeetingImpl form;
        form.initMeetingTime(0, QString(), QDateTime(), QDateTime());
        MeetingInfo info;
        info.setIsRepeat(c.repeat);
        // The rule is filled in for the single meetings too. Its absence from their request then
        // proves that the repeat flag decides, not whether a rule is present.
        info.repeatRule()->setFreq(MeetingRepeatInfo::WEEKLY);
        info.repeatRule()->setInterval(2);
        // One flag per weekday, indexed by the enum. Setting MO and WE must come out as
        // "BYDAY=MO,WE" in the rule string.
        QVector<bool> days(7, false);
        days[MeetingRepeatInfo::MO] = days[MeetingRepeatInfo::WE] = true;
        info.repeatRule()->setByday(days);
        QSignalSpy done(&form, &ScheduleMeetingImpl::sigHttpSuccessed);
        ASSERT_TRUE(commitAndWait(form, "Budget", c.start, c.end, c.zone, "Quarterly", &info));
        EXPECT_EQ(done.count(), 1);
        const auto sent = bodies("/cli/meeting/add");
        // Asserted and not merely expected, because front() on an empty vector is undefined.
        ASSERT_EQ(sent.size(), 1u);
        const QJsonObject& b = sent.front();
        EXPECT_EQ(b.value("roomName").toString(), "Budget");
        EXPECT_EQ(b.value("roomDesc").toString(), "Quarterly");
        EXPECT_EQ(b.value("roomType").toString(), c.repeat ? "2" : "0");
        EXPECT_EQ(b.value("isRepeatRule").toString(), c.repeat ? "2" : "1");
        // An add leaves the key out when the meeting does not repeat, unlike an update, which
        // sends it empty.
        EXPECT_EQ(b.contains("repeatRule"), c.repeat);
        if (c.repeat) {
            EXPECT_EQ(b.value("repeatRule").toString(), "WEEKLY;INTERVAL=2;BYDAY=MO,WE");
        }
        EXPECT_EQ(b.value("startTime").toString(), c.startUtc);
        EXPECT_EQ(b.value("endTime").toString(), c.endUtc);
        // A missing key and an empty string both read as "" through toString(), so the presence of
        // the key is checked separately.
        EXPECT_EQ(b.contains("timeZoneCode"), c.code != nullptr);
        if (c.code != nullptr) {
            EXPECT_EQ(b.value("timeZoneCode").toString(), c.code);
        }
    }
}

TEST_F(CommitTest, AnAddAnnouncesAndOpensTheDetailWhileAnUpdateAnnouncesNothing) {
    VlScheduleMeetingDetailMgr* detail = VlScheduleMeetingDetailMgr::getInstance();
    // The signaler is shared by the whole process, so this spy sees announcements from both forms
    // below.
    QSignalSpy hub(VLSignaler::getInstance(), &VLSignaler::sig_meeting_scheduleResponse);
    QSignalSpy detailShown(detail, &VlQuickWinMgr::signalShow);
    ScheduleMeetingImpl add;
    add.initMeetingTime(0, QString(), QDateTime(), QDateTime());
    MeetingInfo info;
    info.setIsRepeat(true);
    info.repeatRule()->setFreq(MeetingRepeatInfo::DAILY);
    info.repeatRule()->setInterval(1);
    ASSERT_TRUE(commitAndWait(add, "Stand-up", "2030-01-16 09:00", "2030-01-16 09:15", "Europe/London", "", &info));
    ASSERT_EQ(hub.count(), 1);
    // Taking the entry out empties the spy, so the later count of 0 speaks for the edit alone.
    const QList<QVariant> args = hub.takeFirst();
    EXPECT_TRUE(args.at(0).toBool());
    EXPECT_TRUE(args.at(1).toBool());
    EXPECT_EQ(args.at(2).toString(), QString());
    // The fourth argument carries the id the server gave the new meeting. The edit below needs it
    // to address the same meeting.
    const uint roomId = args.at(3).toUInt();
    EXPECT_NE(roomId, 0u);
    EXPECT_TRUE(args.at(4).toBool());
    EXPECT_EQ(detail->roomId(), roomId);
    // Accepts either sign that the window opened: the show signal was seen, or the window is in
    // its shown state.
    EXPECT_GE(detailShown.count() + (detail->showState() ? 1 : 0), 1);

    // Edit the new meeting: no longer repeating, an empty description.
    resttest::RestPeerHarness::peer->ClearRequests();
    ScheduleMeetingImpl edit;
    const QDateTime start = QDateTime::fromSecsSinceEpoch(utc("2030-01-16 09:00"), Qt::UTC);
    // The non-zero id turns the next commit into an update. The 900 seconds are the meeting's
    // original 15 minutes.
    edit.initMeetingTime(roomId, QStringLiteral("085"), start, start.addSecs(900));
    // A default MeetingInfo does not repeat. Since the stored meeting repeats daily, the update
    // has to carry an explicit empty rule, and likewise an empty description, instead of leaving
    // the keys out.
    MeetingInfo plain;
    QSignalSpy editDone(&edit, &ScheduleMeetingImpl::sigHttpSuccessed);
    ASSERT_TRUE(commitAndWait(edit, "Stand-up", "2030-01-16 09:30", "2030-01-16 09:45", "Europe/London", "", &plain));
    EXPECT_EQ(editDone.count(), 1);
    EXPECT_EQ(hub.count(), 0);
    const auto sent = bodies("/cli/meeting/update");
    ASSERT_EQ(sent.size(), 1u);
    const QJsonObject& b = sent.front();
    // Going through QVariant accepts the id whether the body holds it as a number or as a string.
    EXPECT_EQ(b.value("roomId").toVariant().toUInt(), roomId);
    EXPECT_TRUE(b.contains("roomDesc"));
    EXPECT_EQ(b.value("roomDesc").toString(), "");
    EXPECT_EQ(b.value("isRepeatRule").toString(), "1");
    EXPECT_TRUE(b.contains("repeatRule"));
    EXPECT_EQ(b.value("repeatRule").toString(), "");
    EXPECT_EQ(b.value("startTime").toString(), "2030-01-16 09:30:00");
    EXPECT_EQ(b.value("timeZoneCode").toString(), "085");
    EXPECT_FALSE(b.contains("roomType"));
}

// A saved edit is told to the IM server, which sends the owner the notice
// that makes an open detail window reload.
TEST_F(CommitTest, AnUpdateIsToldToTheImServerForTheOwner) {
    // Plays the IM server's side of the connection. Port 0 lets the system choose a free port, so
    // tests running side by side do not collide.
    QTcpServer im;
    ASSERT_TRUE(im.listen(QHostAddress::LocalHost, 0));
    QSignalSpy hub(VLSignaler::getInstance(), &VLSignaler::sig_meeting_scheduleResponse);
    ScheduleMeetingImpl add;
    add.initMeetingTime(0, QString(), QDateTime(), QDateTime());
    MeetingInfo first;
    ASSERT_TRUE(commitAndWait(add, "Old topic", "2030-01-16 09:00", "2030-01-16 09:15", "Europe/London", "", &first));
    ASSERT_EQ(hub.count(), 1);
    const uint roomId = hub.first().at(3).toUInt();
    // Set after the add has finished, so the line read below belongs to the edit.
    resttest::RestPeerHarness::peer->SetImEventsPort(im.serverPort());
    ScheduleMeetingImpl edit;
    const QDateTime start = QDateTime::fromSecsSinceEpoch(utc("2030-01-16 09:00"), Qt::UTC);
    edit.initMeetingTime(roomId, QStringLiteral("085"), start, start.addSecs(900));
    MeetingInfo plain;
    // The result is kept instead of asserted here, because a failing assertion would leave the
    // test before the port is reset below.
    const bool committed =
        commitAndWait(edit, "New topic", "2030-01-16 09:30", "2030-01-16 09:45", "Europe/London", "", &plain);
    QByteArray line;
    // The server may accept the connection while the wait runs the event loop, so pending
    // connections are looked at first; waitForNewConnection() then gives the socket up to 50 ms
    // per round.
    if (committed && waitUntil([&] { return im.hasPendingConnections() || im.waitForNewConnection(50); })) {
        QTcpSocket* told = im.nextPendingConnection();
        // TCP may deliver the text in pieces, so a whole line is awaited before readLine(). The
        // socket belongs to the server object and is deleted with it.
        waitUntil([&] { return told->canReadLine() || told->waitForReadyRead(50); });
        line = told->readLine();
    }
    resttest::RestPeerHarness::peer->SetImEventsPort(0);
    ASSERT_TRUE(committed);
    // 1025 is the message type on which the window manager reloads an edited meeting, as the
    // notice test further down shows.
    EXPECT_EQ(line, QStringLiteral("meeting 1025 %1 1001\n").arg(roomId).toLatin1());
}

// Scheduling invites nobody: the new meeting's detail lists no invitee
// until the user invites someone.
TEST_F(CommitTest, ANewMeetingHasNoInviteesUntilSomeoneIsInvited) {
    QSignalSpy hub(VLSignaler::getInstance(), &VLSignaler::sig_meeting_scheduleResponse);
    ScheduleMeetingImpl add;
    add.initMeetingTime(0, QString(), QDateTime(), QDateTime());
    MeetingInfo info;
    ASSERT_TRUE(commitAndWait(add, "Review", "2030-01-16 09:00", "2030-01-16 09:30", "Europe/London", "", &info));
    ASSERT_EQ(hub.count(), 1);
    const uint roomId = hub.takeFirst().at(3).toUInt();
    // A separate detail object, filled by load(), so the title and invitees do not come from the
    // form that created the meeting.
    ScheduleMeetingDetailImpl detail;
    detail.load(roomId);
    ASSERT_TRUE(waitUntil([&] { return !detail.loading(); }));
    EXPECT_EQ(detail.meetingInfo()->title(), QStringLiteral("Review"));
    // The count and the model are exposed separately, so both have to agree that the list is
    // empty.
    EXPECT_EQ(detail.inviterCount(), 0);
    EXPECT_EQ(detail.inviterModel()->rowCount(), 0);
}

TEST_F(CommitTest, ServerErrorsShowTheirTextAndUnblockTheForm) {
    // Set after SetUp() has signed in, so the failure hits the commit and not the login.
    resttest::RestPeerHarness::peer->SetFault(restpeer::Fault::Status500);
    ScheduleMeetingImpl form;
    form.initMeetingTime(0, QString(), QDateTime(), QDateTime());
    QSignalSpy errors(&form, &ScheduleMeetingImpl::sigErrorMsg);
    QSignalSpy done(&form, &ScheduleMeetingImpl::sigHttpSuccessed);
    // commit() still returns true, because the request did go out; the failure arrives later as an
    // error signal and the end of loading. The null MeetingInfo shows that a commit can be sent
    // without one.
    ASSERT_TRUE(commitAndWait(form, "Budget", "2030-01-16 09:00", "2030-01-16 10:00", "Europe/London", "", nullptr));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_FALSE(errors.at(0).at(0).toString().isEmpty());
    EXPECT_EQ(done.count(), 0);
}

TEST_F(CommitTest, ResultsOfAnotherLoginOrMeetingAreIgnoredButUnblock) {
    // The key code ties a result to a login. The slots compare it with the current one, so it must
    // not be empty for the "mine" rows to mean anything.
    const QString mine = VlHomeHttp::currentKeyCode();
    ASSERT_FALSE(mine.isEmpty());
    // An add result counts if the login matches; an update result must also name the edited
    // meeting, 77. The column `acted` says whether the result may have effects beyond ending the
    // loading state.
    const struct {
        bool add;
        const char* keyCode;  // null: the current one
        int roomId;
        int result;
        bool acted;
    } cases[] = {
        {true, "someone-else", 0, 0, false},   {true, nullptr, 0, 0, true},    {true, nullptr, 0, 5, true},
        {false, "someone-else", 77, 0, false}, {false, nullptr, 78, 0, false}, {false, nullptr, 77, 0, true},
        {false, nullptr, 77, 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.add << " " << (c.keyCode ? c.keyCode : "mine") << " " << c.roomId);
        ScheduleMeetingImpl form;
        form.initMeetingTime(c.add ? 0 : 77, QStringLiteral("085"), QDateTime::currentDateTimeUtc(),
                             QDateTime::currentDateTimeUtc());
        // The slots are called directly with no request behind them, so the loading state is set
        // by hand to see them clear it.
        form.setLoading(true);
        QSignalSpy errors(&form, &ScheduleMeetingImpl::sigErrorMsg);
        QSignalSpy done(&form, &ScheduleMeetingImpl::sigHttpSuccessed);
        QSignalSpy hub(VLSignaler::getInstance(), &VLSignaler::sig_meeting_scheduleResponse);
        const QString key = c.keyCode ? QString::fromLatin1(c.keyCode) : mine;
        if (c.add) {
            VlMeetingAdd record;
            record.param.keyCode = key;
            record.response.roomId = 9001;
            form.slotScheduleMeetingResult(c.result, QVariant::fromValue(record));
        } else {
            VlMeetingUpdate record;
            record.param.keyCode = key;
            record.param.roomId = c.roomId;
            form.slotMeetingUpdateResult(c.result, QVariant::fromValue(record));
        }
        // Holds for ignored results as well: a form that skipped this for a foreign result would
        // stay blocked.
        EXPECT_FALSE(form.loading());
        EXPECT_EQ(errors.count(), c.acted && c.result != 0 ? 1 : 0);
        if (c.acted && c.result != 0) {
            // The literal 5 matches the one non-zero result in the table; a row with another error
            // code would need c.result here.
            EXPECT_EQ(errors.at(0).at(0).toString(), VLErrorMessage::WebServiceResultToMsg(5));
        }
        EXPECT_EQ(done.count(), c.acted && c.result == 0 ? 1 : 0);
        // A successful add is announced on the shared signaler too, while a successful update is
        // announced by the form alone.
        EXPECT_EQ(hub.count(), c.add && c.acted && c.result == 0 ? 1 : 0);
    }
}

TEST_F(ScheduleTest, ImNoticesAboutTheEditedMeetingReloadOrClose) {
    // For the open meeting, 1025 reloads and 1027, 1028 and 1030 close; the other types, another
    // room or success == false do nothing. The last row has bit 40 set on top of 77: cut to 32
    // bits it would equal 77 and close the wrong meeting, so the ids must be compared in full
    // width.
    const struct {
        bool success;
        int type;
        quint64 room;
        bool reload;
        bool close;
    } cases[] = {
        {true, 1025, 77, true, false},   {true, 1027, 77, false, true},   {true, 1028, 77, false, true},
        {true, 1030, 77, false, true},   {true, 1024, 77, false, false},  {true, 1026, 77, false, false},
        {true, 1029, 77, false, false},  {true, 1025, 78, false, false},  {true, 1027, 78, false, false},
        {false, 1025, 77, false, false}, {false, 1030, 77, false, false}, {true, 1027, 77 | (1ull << 40), false, false},
    };
    // Set once for all rows, so a notice that closes the window must leave the room id in place;
    // otherwise the rows after it would not match.
    mgr()->setRoomId(77);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.room << " " << c.success);
        QSignalSpy reload(mgr(), &VlScheduleMeetingWinMgr::meetingInfoChanged);
        QSignalSpy close(mgr(), &VlQuickWinMgr::signalClose);
        Im::User::Meeting2Info info;
        info.set_room_id(c.room);
        // The counts are read straight after the emit with no event loop in between, so the
        // manager has to react within the signal itself.
        emit ImBizService::getInstance()->sgl_recvMeetingMsg(c.success, static_cast<Im::Base::MsgType>(c.type), info);
        EXPECT_EQ(reload.count(), c.reload ? 1 : 0);
        if (c.reload) {
            EXPECT_EQ(reload.at(0).at(0).toULongLong(), 77u);
        }
        EXPECT_EQ(close.count(), c.close ? 1 : 0);
    }
    // A new meeting has no id: a notice without one leaves it alone.
    mgr()->setRoomId(0);
    QSignalSpy close(mgr(), &VlQuickWinMgr::signalClose);
    // No room id is set on this notice, and the manager's own id is 0. Comparing the two alone
    // could count as a match, so an id of 0 has to be excluded.
    Im::User::Meeting2Info none;
    emit ImBizService::getInstance()->sgl_recvMeetingMsg(true, Im::Base::MSG_TYPE_MEETING_1030, none);
    EXPECT_EQ(close.count(), 0);
}

// SetUp() leaves the id at 0, so 5 is a change, the second 5 is not, and going back to 0 is: two
// signals.
TEST_F(ScheduleTest, RoomIdAnnouncesOnlyAChange) {
    QSignalSpy changed(mgr(), &VlScheduleMeetingWinMgr::roomIdChanged);
    mgr()->setRoomId(5);
    mgr()->setRoomId(5);
    mgr()->setRoomId(0);
    EXPECT_EQ(changed.count(), 2);
}
